#pragma once
// Bounded little-endian reading of binary instrument files, shared by every binary reader
// (RAW, SPC and the main program's OPUS reader). A file is read into memory once; every
// offset, count and length that a file states is checked against its size here, so a
// reader can never touch a byte past the end whatever the header claims.
// Header-only: the main program's core uses it too and the library exports no C++ symbols.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace trov::pattern::io {

// Files larger than this are read up to it; the formats address at most 32-bit offsets and
// the readers' point limits keep every real file far below it.
constexpr std::size_t kMaxBinaryFileBytes = std::size_t{256} << 20;

// Reads a whole file (up to kMaxBinaryFileBytes). Gives 0, or the C library's error number
// when the file cannot be opened or read.
inline int ReadFileBytes(const char* path, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (!path || !*path) return ENOENT;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return errno ? errno : ENOENT;
    int code = 0;
    unsigned char chunk[65536];
    try {
        while (bytes.size() < kMaxBinaryFileBytes) {
            const std::size_t want = std::min(sizeof chunk, kMaxBinaryFileBytes - bytes.size());
            const std::size_t got = std::fread(chunk, 1, want, file);
            bytes.insert(bytes.end(), chunk, chunk + got);
            if (got < want) {
                if (std::ferror(file)) code = errno ? errno : EIO;
                break;
            }
        }
    } catch (...) {
        code = ENOMEM;
    }
    std::fclose(file);
    return code;
}

// Reads at most n bytes from the start of a file (a magic test); empty when it cannot be opened.
inline std::optional<std::string> ReadFilePrefix(const char* path, std::size_t n) {
    if (!path || !*path) return std::nullopt;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return std::nullopt;
    std::string prefix(n, '\0');
    prefix.resize(std::fread(prefix.data(), 1, n, file));
    std::fclose(file);
    return prefix;
}

// A view of a file's bytes with checked random and sequential access.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<unsigned char>& bytes) : data_(bytes.data()), size_(bytes.size()) {}

    std::size_t size() const { return size_; }
    std::size_t pos() const { return pos_; }

    // True when n bytes starting at offset lie inside the data (no overflow for any values).
    bool Has(std::uint64_t offset, std::uint64_t n) const { return offset <= size_ && n <= size_ - offset; }

    // Moves the cursor; false (cursor unchanged) when the position lies past the end.
    bool Seek(std::uint64_t offset) {
        if (offset > size_) return false;
        pos_ = static_cast<std::size_t>(offset);
        return true;
    }
    bool Skip(std::uint64_t n) { return Has(pos_, n) && Seek(pos_ + n); }

    // Little-endian value of type T at an offset; empty when it does not fit.
    template <class T> std::optional<T> At(std::uint64_t offset) const {
        static_assert(std::is_arithmetic_v<T>);
        if (!Has(offset, sizeof(T))) return std::nullopt;
        return Decode<T>(data_ + offset);
    }
    // The same, with a fallback for a value that does not fit.
    template <class T> T AtOr(std::uint64_t offset, T fallback) const { return At<T>(offset).value_or(fallback); }

    // Sequential read at the cursor; the cursor moves only when the value was read.
    template <class T> bool Read(T& value) {
        std::optional<T> v = At<T>(pos_);
        if (!v) return false;
        value = *v;
        pos_ += sizeof(T);
        return true;
    }

    // An 8-bit text that starts at offset and ends at its first NUL, at maxLength bytes or at
    // the end of the data, whichever comes first.
    std::string TextAt(std::uint64_t offset, std::size_t maxLength) const {
        if (offset >= size_) return {};
        const std::size_t n = std::min<std::uint64_t>(maxLength, size_ - offset);
        const char* p = reinterpret_cast<const char*>(data_ + offset);
        return std::string(p, strnlen(p, n));
    }

    // n raw bytes at offset; empty when they do not fit.
    std::optional<std::string_view> BytesAt(std::uint64_t offset, std::uint64_t n) const {
        if (!Has(offset, n)) return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(data_ + offset), static_cast<std::size_t>(n));
    }

private:
    template <class T> static T Decode(const unsigned char* p) {
        using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                  std::conditional_t<sizeof(T) == 2, std::uint16_t,
                  std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
        U u = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
        T value;
        std::memcpy(&value, &u, sizeof(T));
        return value;
    }

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
};

}  // namespace trov::pattern::io
