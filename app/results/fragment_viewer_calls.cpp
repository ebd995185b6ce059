/*
 * Holds the outside calls in two ways. The front end's calls sit in one replaceable set that
 * starts as the linked functions and is handed out by reference, so a replacement shows at the
 * next read. The fragment-window library's calls are looked up by name in a file whose path can be
 * overridden, then cached under that path.
 */
#include "app/results/fragment_viewer_calls.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <utility>

#include "app/results/core/protein_tools.h"
#include "fragment/front_calls.h"

namespace trov::app {

namespace {

FragmentFrontEndCalls LinkedCalls() {
    FragmentFrontEndCalls calls;
    calls.doSelectProc = fragment::CallDoSelectProc;
    calls.viewFgdFile = fragment::CallViewFGDFile;
    calls.readCqsFile = fragment::CallReadCQSFile;
    return calls;
}

FragmentFrontEndCalls& Installed() {
    static FragmentFrontEndCalls calls = LinkedCalls();
    return calls;
}

std::string& LibraryPath() {
    static std::string path;
    return path;
}

// Call is deduced from the member passed in, so the cast only checks that the name exists; a
// different signature behind that name goes unnoticed.
template <class Call>
void Resolve(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(::dlsym(library, name));
    if (!call) throw std::runtime_error(std::string("the fragment-window library lacks ") + name);
}

}  // namespace

const FragmentFrontEndCalls& FrontEndCalls() { return Installed(); }

// A default-constructed set puts back all the linked calls, and the returned set can be passed in
// again to undo a change.
FragmentFrontEndCalls SetFrontEndCalls(FragmentFrontEndCalls calls) {
    const FragmentFrontEndCalls linked = LinkedCalls();
    if (!calls.doSelectProc) calls.doSelectProc = linked.doSelectProc;
    if (!calls.viewFgdFile) calls.viewFgdFile = linked.viewFgdFile;
    if (!calls.readCqsFile) calls.readCqsFile = linked.readCqsFile;
    return std::exchange(Installed(), std::move(calls));
}

std::string FragmentWindowLibraryPath() {
    if (!LibraryPath().empty()) return LibraryPath();
    return (std::filesystem::path(ProgramFolder()) / kFragmentWindowLibraryName).string();
}

void SetFragmentWindowLibraryPath(std::string path) { LibraryPath() = std::move(path); }

FragmentWindowCalls LoadFragmentWindowLibrary() {
    // Loaded once per file and never unloaded: its windows may outlive any one viewer.
    static std::map<std::string, FragmentWindowCalls> loaded;
    const std::string path = FragmentWindowLibraryPath();
    // The path is the key, so naming another file loads that one beside the first.
    if (const auto it = loaded.find(path); it != loaded.end()) return it->second;
    // Only a named file is loaded, never one found along a search path.
    if (!std::filesystem::path(path).is_absolute()) throw std::runtime_error("no fragment-window library");
    // RTLD_NOW makes unresolved functions fail here instead of at a later call.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw std::runtime_error("the fragment-window library cannot be loaded");
    FragmentWindowCalls calls;
    try {
        Resolve(library, "SetInitialParam1", calls.setInitialParam1);
        Resolve(library, "CreateFragmentWindow", calls.createFragmentWindow);
        Resolve(library, "ResizeOGLWindow", calls.resizeOGLWindow);
        Resolve(library, "SetVisibleFragments", calls.setVisibleFragments);
        Resolve(library, "DestroyOGLWindow", calls.destroyOGLWindow);
    } catch (...) {
        ::dlclose(library);
        throw;
    }
    // Reached only once all five names are resolved, so the cache holds no partial set.
    loaded.emplace(path, calls);
    return calls;
}

}  // namespace trov::app
