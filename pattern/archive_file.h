#pragma once
// The file under a pattern database, reached by absolute offsets. Tests put a double in its
// place to make single writes fail.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace trov::pattern {

class ArchiveFile {
public:
    virtual ~ArchiveFile();

    // Reads up to n bytes at offset; gives the number read (short at the end of the file),
    // -1 on failure.
    virtual std::int64_t ReadAt(std::int64_t offset, void* data, std::size_t n) = 0;
    // Writes n bytes at offset (beyond the end the file grows); gives the number written,
    // -1 on failure.
    virtual std::int64_t WriteAt(std::int64_t offset, const void* data, std::size_t n) = 0;
    // Current length of the file, -1 on failure.
    virtual std::int64_t Size() = 0;
    // Cuts (or extends) the file to size bytes.
    virtual bool Truncate(std::int64_t size) = 0;
};

enum class ArchiveOpenMode { Read, ReadWrite, Create };

// Opens a file; null with the C library's error number in error on failure. Create makes a
// new empty file (or empties an existing one) open for reading and writing.
using ArchiveFileOpener =
    std::function<std::unique_ptr<ArchiveFile>(const std::string& path, ArchiveOpenMode mode, int& error)>;

// The opener for real files.
std::unique_ptr<ArchiveFile> OpenArchiveFile(const std::string& path, ArchiveOpenMode mode, int& error);

}  // namespace trov::pattern
