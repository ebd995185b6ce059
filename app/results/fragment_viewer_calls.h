#pragma once
// What the fragment viewer and the results window's fragment commands call outside the program's
// own code: the fragment front end's superposition and fragment view (linked; tests may record
// them), and the fragment-window library "zentrovogl_a", which is loaded at run time from the
// program's folder, by absolute path, on first use.

#include <cstdint>
#include <functional>
#include <string>

#include "views/zentrovogl_a/zentrovogl_a.h"

namespace trov::app {

struct FragmentFrontEndCalls {
    // DoSelectProc (fragment definition, combined geometry, chosen definition, superposed
    // fragments, spare, log, three options): 0 when the superposed file was written.
    std::function<std::int32_t(const std::string&, const std::string&, const std::string&, const std::string&,
                               const std::string&, const std::string&, std::int32_t, std::int32_t, std::int32_t)>
        doSelectProc;
    // ViewFGDFile (file): 0 when the fragment view shows it.
    std::function<std::int32_t(const std::string&)> viewFgdFile;
    // ReadCQSFile (file, "", "", ""): as ViewFGDFile.
    std::function<std::int32_t(const std::string&, const std::string&, const std::string&, const std::string&)>
        readCqsFile;
};

const FragmentFrontEndCalls& FrontEndCalls();
// Installs the calls every later command makes (members left empty take the linked ones);
// gives the previous ones.
FragmentFrontEndCalls SetFrontEndCalls(FragmentFrontEndCalls calls);

// The five calls of the fragment-window library.
struct FragmentWindowCalls {
    decltype(&::SetInitialParam1) setInitialParam1 = nullptr;
    decltype(&::CreateFragmentWindow) createFragmentWindow = nullptr;
    decltype(&::ResizeOGLWindow) resizeOGLWindow = nullptr;
    decltype(&::SetVisibleFragments) setVisibleFragments = nullptr;
    decltype(&::DestroyOGLWindow) destroyOGLWindow = nullptr;
};

// The library's file: the program's folder and the library's name, unless a test named another.
std::string FragmentWindowLibraryPath();
// An empty path restores the program's folder.
void SetFragmentWindowLibraryPath(std::string path);

// The library's calls, the library loaded on the first request (and kept). Throws when the path
// is not absolute, the library cannot be loaded or lacks one of the calls; a later request tries
// again.
FragmentWindowCalls LoadFragmentWindowLibrary();

}  // namespace trov::app
