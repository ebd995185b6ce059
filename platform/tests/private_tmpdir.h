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
    // A new folder, removed again at the end.
    PrivateTmpdir() : PrivateTmpdir(MakeFolder(), true) {}
    // A folder the test already has, left in place.
    explicit PrivateTmpdir(const std::filesystem::path& folder) : PrivateTmpdir(folder, false) {}
    ~PrivateTmpdir() {
        if (had_) setenv("TMPDIR", old_.c_str(), 1);
        else unsetenv("TMPDIR");
        std::error_code ec;
        if (owned_) std::filesystem::remove_all(folder_, ec);
    }
    const std::filesystem::path& path() const { return folder_; }
    PrivateTmpdir(const PrivateTmpdir&) = delete;
    PrivateTmpdir& operator=(const PrivateTmpdir&) = delete;

private:
    PrivateTmpdir(const std::filesystem::path& folder, bool owned) : folder_(folder), owned_(owned) {
        const char* old = getenv("TMPDIR");
        had_ = old != nullptr;
        old_ = old ? old : "";
        setenv("TMPDIR", folder_.c_str(), 1);
    }
    static std::filesystem::path MakeFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trov_tmp_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        return pattern;
    }

    std::filesystem::path folder_;
    bool owned_ = false;
    bool had_ = false;
    std::string old_;
};

}  // namespace trov::test
