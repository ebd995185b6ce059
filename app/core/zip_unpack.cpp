/*
 * Unpacks a ZIP archive below a folder in two passes: the first splits and judges each entry's
 * name and the file type recorded with it, the second writes the entries that passed. Writing
 * steps from the root's descriptor one path component at a time instead of using full paths, so a
 * link met below the root stops the entry. One writer serves the whole archive, because its
 * running byte total is what the size limit is tested against. The first failed write ends the
 * run.
 */
#include "app/core/zip_unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

namespace trov::app {

std::vector<std::string> PathNames(std::string_view path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        // With no separator left the search gives npos, which min cuts to the length; start then
        // becomes size + 1 and ends the loop. "a//./b\c" gives a, b and c.
        const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
        const std::string_view name = path.substr(start, end - start);
        if (!name.empty() && name != ".") names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

namespace {

namespace fs = std::filesystem;

struct ArchiveCloser {
    // Discarding closes the archive and frees it without writing anything back.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Owns one file descriptor, with -1 for none. A move leaves the source at -1, so the same number
// is not closed twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = o.fd_;
            o.fd_ = -1;
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

UnpackError SystemError(int number, const std::string& what) {
    return {false, number, what + ": " + std::strerror(number)};
}

UnpackError LibzipError(zip_error_t* error) { return {true, zip_error_code_zip(error), zip_error_strerror(error)}; }

// For calls that give a bare code and no error object: a temporary one supplies the text, which is
// copied into the result before the object is finished.
UnpackError LibzipError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    UnpackError e = LibzipError(&error);
    zip_error_fini(&error);
    return e;
}

// An entry as the checks leave it.
struct CheckedEntry {
    std::vector<std::string> parts;  // its path below the folder, component by component
    bool folder = false;
    bool refused = false;
};

// Splits an entry name into its components; false when the name must be refused (absolute, a
// drive, a ".." component).
bool SafeComponents(std::string_view name, std::vector<std::string>& parts) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    // Catches "C:x", which has no separator, as well as "C:\x".
    if (name.size() >= 2 && name[1] == ':') return false;
    parts = PathNames(name);
    // Only a whole component counts: "a/../b" is refused, "a..b" is kept.
    return std::find(parts.begin(), parts.end(), "..") == parts.end();
}

enum class RecordedKind { Ordinary, Link, Special };

// The kind of file the packing system recorded for the entry (only Unix records one).
RecordedKind KindOf(zip_t* z, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) != 0) return RecordedKind::Ordinary;
    if (system != ZIP_OPSYS_UNIX) return RecordedKind::Ordinary;
    // Unix packers put the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, whose type
    // bits 0xA000 mark a link. A type of 0 records no kind and counts as ordinary.
    const mode_t type = (attributes >> 16) & S_IFMT;
    if (type == S_IFLNK) return RecordedKind::Link;
    return type != 0 && type != S_IFREG && type != S_IFDIR ? RecordedKind::Special : RecordedKind::Ordinary;
}

// Names are taken as stored: they come back byte for byte as they were packed, and match what an
// inventory inside the archive says.
CheckedEntry CheckEntry(zip_t* z, zip_uint64_t index, const UnpackOptions& options, std::string& name) {
    const char* stored = zip_get_name(z, index, ZIP_FL_ENC_RAW);
    name = stored ? stored : "";
    CheckedEntry entry;
    const RecordedKind kind = KindOf(z, index);
    // SafeComponents comes first because it also fills parts. A name such as "./" passes it with
    // no parts left; that is refused only under allOrNothing and is otherwise skipped when
    // writing.
    entry.refused = !SafeComponents(name, entry.parts) || kind == RecordedKind::Link ||
                    (options.refuseSpecialFiles && kind == RecordedKind::Special) ||
                    (options.allOrNothing && entry.parts.empty());
    // Read from the stored name, as splitting drops the trailing separator that marks a folder.
    entry.folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    return entry;
}

// Opens (creating) the folder below dir, refusing links on the way.
Fd OpenSubfolder(int dir, const std::string& name) {
    // A name that exists already is left to the open below, which fails when it is a plain file or
    // a link. errno from the failing call is still in place when Write reads it.
    if (::mkdirat(dir, name.c_str(), 0755) != 0 && errno != EEXIST) return Fd();
    return Fd(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Owns neither the archive nor the root descriptor and keeps the options by reference, so all
// three must outlive it.
class EntryWriter {
public:
    EntryWriter(zip_t* z, int root, const UnpackOptions& options) : z_(z), root_(root), options_(options) {}

    UnpackResult Write(zip_uint64_t index, const CheckedEntry& entry, UnpackError& error) {
        // Works on a duplicate, so each folder can be closed as the walk leaves it while root_
        // stays open for the next entry.
        Fd dir(::dup(root_));
        // A file entry needs at least one part, or the subtraction wraps; the caller skips entries
        // with none. "a/b/c.txt" walks a and b, and so does "a/b/".
        const std::size_t folders = entry.folder ? entry.parts.size() : entry.parts.size() - 1;
        for (std::size_t i = 0; i < folders; ++i) {
            Fd next = OpenSubfolder(dir.get(), entry.parts[i]);
            if (next.get() < 0) {
                error = SystemError(errno, entry.parts[i]);
                return UnpackResult::WriteFailed;
            }
            dir = std::move(next);
        }
        if (entry.folder) return UnpackResult::Ok;
        zip_file_t* in = zip_fopen_index(z_, index, 0);
        if (!in) {
            error = LibzipError(zip_get_error(z_));
            return UnpackResult::WriteFailed;
        }
        const UnpackResult copied = Copy(in, dir.get(), entry.parts.back(), error);
        const int closed = zip_fclose(in);
        // An error that shows only at closing fails the entry even after a full copy, while a copy
        // that failed keeps its own error.
        if (copied == UnpackResult::Ok && closed != 0) {
            error = LibzipError(closed);
            return UnpackResult::WriteFailed;
        }
        return copied;
    }

private:
    UnpackResult Copy(zip_file_t* in, int dir, const std::string& name, UnpackError& error) {
        // With O_EXCL a name that exists fails the open, so a file entry stored twice is a write
        // failure. With O_TRUNC the later entry replaces the earlier.
        const int replace = options_.replaceFiles ? O_TRUNC : O_EXCL;
        Fd out(::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | replace, 0644));
        if (out.get() < 0) {
            error = SystemError(errno, name);
            return UnpackResult::WriteFailed;
        }
        for (;;) {
            const zip_int64_t got = zip_fread(in, buffer_.data(), buffer_.size());
            if (got < 0) {
                error = LibzipError(zip_file_get_error(in));
                return UnpackResult::WriteFailed;
            }
            if (got == 0) return UnpackResult::Ok;
            // Counts the bytes really unpacked, over all entries so far, and tests them before
            // they are written: with a limit of 100, reads of 60 and 40 pass and one more byte is
            // too large.
            written_ += static_cast<std::uint64_t>(got);
            if (written_ > options_.limits.maxBytes) return UnpackResult::TooLarge;
            const char* p = buffer_.data();
            for (auto left = static_cast<std::size_t>(got); left > 0;) {
                const ssize_t n = ::write(out.get(), p, left);
                // A write may take less than asked: 40000 of 65536 bytes leaves 25536 for the next
                // round. An interrupted call is repeated from the same place.
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    // A write of 0 bytes sets no errno, so EIO stands for it, and stopping here
                    // keeps the loop from spinning.
                    error = SystemError(n < 0 ? errno : EIO, name);
                    return UnpackResult::WriteFailed;
                }
                p += n;
                left -= static_cast<std::size_t>(n);
            }
        }
    }

    zip_t* z_;
    int root_;
    const UnpackOptions& options_;
    std::uint64_t written_ = 0;
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
};

}  // namespace

UnpackReport UnpackZipEntries(const fs::path& archive, const fs::path& folder, const UnpackOptions& options) {
    UnpackReport report;
    // Returns a copy of the report, with the names refused so far still in it.
    auto fail = [&report](UnpackResult result, UnpackError error = {}) {
        report.result = result;
        report.error = std::move(error);
        return report;
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    const Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.get() < 0) return fail(UnpackResult::WriteFailed, SystemError(errno, folder.string()));
    int code = 0;
    const Archive z(zip_open(archive.c_str(), ZIP_RDONLY, &code));
    if (!z) return fail(UnpackResult::CannotOpen, LibzipError(code));
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0) return fail(UnpackResult::CannotOpen, LibzipError(zip_get_error(z.get())));
    // The count is bounded before it sizes the vector below.
    if (static_cast<std::uint64_t>(count) > options.limits.maxEntries) return fail(UnpackResult::TooLarge);
    if (!options.password.empty()) zip_set_default_password(z.get(), options.password.c_str());

    // Every name is checked before anything is written.
    std::vector<CheckedEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        std::string name;
        entries.push_back(CheckEntry(z.get(), static_cast<zip_uint64_t>(i), options, name));
        if (entries.back().refused) report.refused.push_back(std::move(name));
    }
    if (options.allOrNothing && !report.refused.empty()) return fail(UnpackResult::RefusedEntry);

    EntryWriter writer(z.get(), root.get(), options);
    for (zip_int64_t i = 0; i < count; ++i) {
        const CheckedEntry& entry = entries[static_cast<std::size_t>(i)];
        if (entry.refused || entry.parts.empty()) continue;
        UnpackError error;
        const UnpackResult result = writer.Write(static_cast<zip_uint64_t>(i), entry, error);
        if (result != UnpackResult::Ok) return fail(result, std::move(error));
    }
    // Refusals get this far only without allOrNothing, when the other entries have been written.
    if (!report.refused.empty()) report.result = UnpackResult::RefusedEntry;
    return report;
}

UnpackResult UnpackZip(const fs::path& archive, const fs::path& folder, const std::string& password,
                       const UnpackLimits& limits) {
    // The defaults left in place refuse the archive for one bad entry and never replace a file.
    // The refused names and the error text are dropped with the report.
    UnpackOptions options;
    options.password = password;
    options.limits = limits;
    return UnpackZipEntries(archive, folder, options).result;
}

}  // namespace trov::app
