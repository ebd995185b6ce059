/*
 * Gives a database file positional access over a POSIX descriptor. OpenArchiveFile turns the mode
 * into open flags and hands the descriptor to a PosixArchiveFile, which owns it and closes it when
 * destroyed. Reads and writes loop until the whole count is done, since one system call may move
 * fewer bytes than asked.
 */
#include "pattern/archive_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trov::pattern {

ArchiveFile::~ArchiveFile() = default;

namespace {

// A database file opened with a plain descriptor: positional reads and writes need no
// seeks and no care when switching between reading and writing.
class PosixArchiveFile : public ArchiveFile {
public:
    explicit PosixArchiveFile(int fd) : fd_(fd) {}
    ~PosixArchiveFile() override { ::close(fd_); }

    std::int64_t ReadAt(std::int64_t offset, void* data, std::size_t n) override {
        if (offset < 0) return -1;
        std::size_t done = 0;
        auto* p = static_cast<char*>(data);
        while (done < n) {
            ssize_t got = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
            if (got < 0) {
                if (errno == EINTR) continue;
                // Bytes read by earlier rounds are given up: a failure midway gives -1, while the
                // end of the file gives a short count.
                return -1;
            }
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return static_cast<std::int64_t>(done);
    }

    std::int64_t WriteAt(std::int64_t offset, const void* data, std::size_t n) override {
        if (offset < 0) return -1;
        std::size_t done = 0;
        const auto* p = static_cast<const char*>(data);
        while (done < n) {
            ssize_t put = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
            if (put < 0) {
                if (errno == EINTR) continue;
                // An error after part of the data went out gives the bytes written so far, so a
                // caller must compare the result with n: 4096 of 10000 written before an error
                // gives 4096.
                return done > 0 ? static_cast<std::int64_t>(done) : -1;
            }
            if (put == 0) break;
            done += static_cast<std::size_t>(put);
        }
        return static_cast<std::int64_t>(done);
    }

    std::int64_t Size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return -1;
        return static_cast<std::int64_t>(st.st_size);
    }

    bool Truncate(std::int64_t size) override { return size >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<ArchiveFile> OpenArchiveFile(const std::string& path, ArchiveOpenMode mode, int& error) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case ArchiveOpenMode::Read: flags |= O_RDONLY; break;
    case ArchiveOpenMode::ReadWrite: flags |= O_RDWR; break;
    case ArchiveOpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    int fd;
    do {
        // A signal can interrupt the open, so only EINTR is tried again; any other error reaches
        // the caller through error.
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    error = 0;
    return std::make_unique<PosixArchiveFile>(fd);
}

}  // namespace trov::pattern
