#pragma once
// What the fragment viewer's tests share: the stand-in fragment-window library's record of the
// calls, a front end whose superposition copies the combined file and records its calls, and
// the outside structure viewer's registry entries.

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/results/fragment_viewer_calls.h"

namespace trov::app::test {

// The stand-in library's lines so far (it is loaded by the viewer on first use).
inline std::string FragmentWindowRecord() {
    void* library = ::dlopen(FRAGMENT_WINDOW_RECORDER, RTLD_NOW);
    if (!library) return "(no recorder)";
    auto read = reinterpret_cast<const char* (*)()>(::dlsym(library, "FragmentWindowRecord"));
    const std::string record = read ? read() : "(no record)";
    ::dlclose(library);
    return record;
}

inline void ClearFragmentWindowRecord() {
    void* library = ::dlopen(FRAGMENT_WINDOW_RECORDER, RTLD_NOW);
    if (!library) return;
    if (auto clear = reinterpret_cast<void (*)()>(::dlsym(library, "ClearFragmentWindowRecord"))) clear();
    ::dlclose(library);
}

// The record's lines that begin with the call's name.
inline std::vector<std::string> RecordedCalls(const std::string& call) {
    std::vector<std::string> lines;
    std::istringstream in(FragmentWindowRecord());
    for (std::string line; std::getline(in, line);)
        if (line.rfind(call + " ", 0) == 0) lines.push_back(line);
    return lines;
}

// A front end that records its calls; its superposition copies the combined file to the
// superposed one (or fails with the result given).
struct RecordingFrontEnd {
    std::vector<std::vector<std::string>> selectProc, viewFgd, readCqs;
    std::int32_t selectResult = 0;
    std::int32_t viewResult = 0;

    FragmentFrontEndCalls Calls() {
        FragmentFrontEndCalls calls;
        calls.doSelectProc = [this](const std::string& a, const std::string& b, const std::string& c,
                                    const std::string& d, const std::string& e, const std::string& f, std::int32_t g,
                                    std::int32_t h, std::int32_t i) {
            selectProc.push_back({a, b, c, d, e, f, std::to_string(g), std::to_string(h), std::to_string(i)});
            if (selectResult != 0) return selectResult;
            std::error_code ec;
            std::filesystem::copy_file(b, d, std::filesystem::copy_options::overwrite_existing, ec);
            return ec ? 1 : 0;
        };
        calls.viewFgdFile = [this](const std::string& file) {
            viewFgd.push_back({file});
            return viewResult;
        };
        calls.readCqsFile = [this](const std::string& a, const std::string& b, const std::string& c,
                                   const std::string& d) {
            readCqs.push_back({a, b, c, d});
            return 0;
        };
        return calls;
    }
};

// One text value of the program's registry, in its file format.
inline std::string RegistryEntry(const std::string& key, const std::string& name, const std::string& value) {
    std::string quoted;
    for (char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return "[" + key + "]\n\"" + name + "\"=\"" + quoted + "\"\n";
}

}  // namespace trov::app::test
