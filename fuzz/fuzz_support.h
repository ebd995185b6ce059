#pragma once
// What every harness shares: a private scratch folder for readers that take a path, a prompter
// that answers every box unseen, and a check that stops the run with a message libFuzzer keeps
// beside the input.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "platform/prompter.h"

namespace trov::fuzz {

// One folder per process, removed at exit; $TROV_HOME points into it so nothing reaches the
// user's settings.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "trov_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        const std::filesystem::path made(pattern);
        std::filesystem::create_directories(made / "home");
        setenv("TROV_HOME", (made / "home").c_str(), 1);
        static const std::string keep = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(keep, ec);
        });
        return made;
    }();
    return folder;
}

// Message boxes are answered with their default and logged nowhere.
inline void QuietPrompter() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetPrompter(std::make_shared<UnattendedPrompter>([](const std::string&) {}));
}

inline void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

[[noreturn]] inline void Fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: round trip failed: %s\n", file, line, what.c_str());
    std::abort();
}

}  // namespace trov::fuzz

#define TROV_FUZZ_CHECK(condition, what)                                      \
    do {                                                                      \
        if (!(condition)) ::trov::fuzz::Fail(__FILE__, __LINE__, (what));     \
    } while (0)
