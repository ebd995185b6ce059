#include "app/core/zip_unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <memory>
#include <string_view>
#include <vector>

namespace trov::app {

namespace {

namespace fs = std::filesystem;

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) close(fd);
    }
};

// The entry's name as a relative path inside the folder; empty when the name must be refused.
// Both "/" and "\" separate components, as archives made on either platform use them.
fs::path SafeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return {};
    if (name.size() >= 2 && name[1] == ':') return {};  // a drive letter
    fs::path relative;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view component = name.substr(start, end - start);
        if (component == "..") return {};
        if (!component.empty() && component != ".") relative /= std::string(component);
        start = end + 1;
    }
    return relative;
}

bool IsLink(zip_t* z, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

}  // namespace

UnpackResult UnpackZip(const fs::path& archive, const fs::path& folder, const std::string& password,
                       const UnpackLimits& limits) {
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> z(zip_open(archive.c_str(), ZIP_RDONLY, &error));
    if (!z) return UnpackResult::CannotOpen;
    const zip_int64_t entries = zip_get_num_entries(z.get(), 0);
    if (entries < 0) return UnpackResult::CannotOpen;
    if (static_cast<std::uint64_t>(entries) > limits.maxEntries) return UnpackResult::TooLarge;

    // Every name is checked before anything is written.
    std::vector<fs::path> targets;
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name || IsLink(z.get(), static_cast<zip_uint64_t>(i))) return UnpackResult::RefusedEntry;
        fs::path relative = SafeRelativePath(name);
        if (relative.empty()) return UnpackResult::RefusedEntry;
        targets.push_back(std::move(relative));
    }

    std::uint64_t written = 0;
    std::vector<char> buffer(1 << 16);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const std::string_view name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
        const fs::path target = folder / targets[static_cast<std::size_t>(i)];
        std::error_code ec;
        if (name.back() == '/' || name.back() == '\\') {
            fs::create_directories(target, ec);
            if (ec) return UnpackResult::WriteFailed;
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (ec) return UnpackResult::WriteFailed;
        const auto index = static_cast<zip_uint64_t>(i);
        std::unique_ptr<zip_file_t, EntryCloser> entry(
            password.empty() ? zip_fopen_index(z.get(), index, 0)
                             : zip_fopen_index_encrypted(z.get(), index, 0, password.c_str()));
        if (!entry) return UnpackResult::WriteFailed;
        // New files only, never through a link.
        FdCloser out{open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
        if (out.fd < 0) return UnpackResult::WriteFailed;
        for (;;) {
            const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (got < 0) return UnpackResult::WriteFailed;
            if (got == 0) break;
            written += static_cast<std::uint64_t>(got);
            if (written > limits.maxBytes) return UnpackResult::TooLarge;
            for (zip_int64_t done = 0; done < got;) {
                const ssize_t n = write(out.fd, buffer.data() + done, static_cast<std::size_t>(got - done));
                if (n <= 0) return UnpackResult::WriteFailed;
                done += n;
            }
        }
    }
    return UnpackResult::Ok;
}

}  // namespace trov::app
