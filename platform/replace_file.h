#pragma once
// Writes a file under a temporary name beside its target and renames it into place only when
// everything was written, so that a failed write never replaces a good file.

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace trov {

class ReplacementFile {
public:
    // A new target gets newFileMode, or the usual mode under the umask when it is negative;
    // a target that exists keeps its mode.
    explicit ReplacementFile(std::filesystem::path target, int newFileMode = -1);
    ~ReplacementFile();  // removes the temporary file unless committed
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the temporary file; 0 or the C library's error number.
    int Open();
    std::FILE* file() const { return file_; }
    // Flushes, closes and renames onto the target; 0 or the C library's error number.
    int Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int newFileMode_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

// The whole text as the target's new content through a ReplacementFile; 0 or the C library's
// error number (the target is then as it was).
int ReplaceFileContent(const std::filesystem::path& target, std::string_view text);

}  // namespace trov
