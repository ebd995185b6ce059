#pragma once
// Points $TMPDIR at a folder of the test's own while it lives, so tests that count the files left
// in the temporary folder are not disturbed by other tests running at the same time.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace trov::test {

class PrivateTmpdir {
public:
    PrivateTmpdir() {
        const char* old = getenv("TMPDIR");
        had_ = old != nullptr;
        old_ = old ? old : "";
        std::string pattern = (std::filesystem::temp_directory_path() / "trov_tmp_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        folder_ = pattern;
        setenv("TMPDIR", pattern.c_str(), 1);
    }
    ~PrivateTmpdir() {
        if (had_) setenv("TMPDIR", old_.c_str(), 1);
        else unsetenv("TMPDIR");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    PrivateTmpdir(const PrivateTmpdir&) = delete;
    PrivateTmpdir& operator=(const PrivateTmpdir&) = delete;

private:
    std::filesystem::path folder_;
    bool had_ = false;
    std::string old_;
};

}  // namespace trov::test
