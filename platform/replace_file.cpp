/*
 * Writes new content to a temporary file and renames it over the target. Open() comes first, then
 * writes through file(), then Commit(); a ReplacementFile destroyed before a successful Commit()
 * closes and removes its temporary file. ReplaceFileContent runs that sequence for a text held in
 * memory.
 */
#include "platform/replace_file.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace trov {

namespace {

// The process umask without changing it (umask() itself is not thread-safe to query).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    // Used where /proc has no Umask line.
    return 022;
}

}  // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target, int newFileMode)
    : target_(std::move(target)), newFileMode_(newFileMode) {}

ReplacementFile::~ReplacementFile() {
    if (file_) std::fclose(file_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

int ReplacementFile::Open() {
    // Beside the target, hence on the same file system, as rename() requires.
    std::string pattern = target_.string() + ".XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return errno;
    temp_ = pattern;
    struct stat st {};
    const mode_t fresh = newFileMode_ >= 0 ? static_cast<mode_t>(newFileMode_) : (0666 & ~CurrentUmask());
    // mkstemp creates the file with mode 0600, so the wanted mode must be set explicitly.
    mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : fresh;
    ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        int err = errno;
        ::close(fd);
        return err;
    }
    return 0;
}

int ReplacementFile::Commit() {
    if (!file_) return EBADF;
    int err = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) err = errno ? errno : EIO;
    // Closes even after a failed flush; the first error is kept.
    if (std::fclose(file_) != 0 && err == 0) err = errno ? errno : EIO;
    // Keeps the destructor from closing the stream twice.
    file_ = nullptr;
    if (err) return err;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return errno;
    committed_ = true;
    return 0;
}

int ReplaceFileContent(const std::filesystem::path& target, std::string_view text) {
    ReplacementFile out(target);
    if (const int error = out.Open()) return error;
    if (std::fwrite(text.data(), 1, text.size(), out.file()) != text.size()) return errno != 0 ? errno : EIO;
    return out.Commit();
}

}  // namespace trov
