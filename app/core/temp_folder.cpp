#include "app/core/temp_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The markers this process holds: the folder and the open, locked marker.
struct Hold {
    fs::path folder;
    int fd;
};

std::mutex gHoldMutex;
std::vector<Hold> gHolds;

// Whether the marker in the folder is still the file we hold (the folder may have been removed
// by the window that owned it, and its name taken again since).
bool StillHeld(const Hold& hold) {
    struct stat held {}, now {};
    if (::fstat(hold.fd, &held) != 0) return false;
    if (::lstat((hold.folder / kTempFolderMarker).c_str(), &now) != 0) return false;
    return held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

// Gives up the holds of folders that are gone; with a folder given, that folder's hold too.
void DropHolds(const fs::path* folder) {
    std::lock_guard lock(gHoldMutex);
    std::erase_if(gHolds, [&](const Hold& h) {
        if ((folder && h.folder == *folder) || !StillHeld(h)) {
            ::close(h.fd);
            return true;
        }
        return false;
    });
}

std::string RandomCharacters(std::size_t count) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += kChars[pick(device)];
    return text;
}

// Makes the marker in a folder we have just made and locks it. It is written under another name
// and renamed once locked, so that nobody ever sees the marker unheld.
int MakeHeldMarker(const fs::path& folder) {
    const fs::path part = folder / (std::string(kTempFolderMarker) + ".part");
    const int fd = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(part.c_str(), (folder / kTempFolderMarker).c_str()) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the folder when its marker can be locked; the lock is kept until it is gone.
void RemoveIfAbandoned(const fs::path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return;
    const int fd = ::openat(dir, kTempFolderMarker, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    if (fd < 0) return;  // no marker: not certainly ours, it stays
    struct stat marker {};
    if (::fstat(fd, &marker) == 0 && S_ISREG(marker.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ec;
        fs::remove_all(folder, ec);  // never follows links out of the folder
    }
    ::close(fd);
}

}  // namespace

fs::path TempBaseFolder() {
    const char* base = std::getenv("TMPDIR");
    if (!base || !*base) return "/tmp";
    std::error_code ec;
    const fs::path absolute = fs::absolute(base, ec);
    return ec ? fs::path(base) : absolute;
}

void AnchorTempBaseFolder() {
    const char* base = std::getenv("TMPDIR");
    if (!base || !*base || fs::path(base).is_absolute()) return;
    ::setenv("TMPDIR", TempBaseFolder().c_str(), 1);
}

fs::path MakePrivateFolder(const std::string& prefix) {
    std::string name = (TempBaseFolder() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(name.data())) return {};
    return name;
}

bool IsPrivateFolderName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
    for (char c : name.substr(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

fs::path MakeTempFolder(const std::string& prefix) {
    DropHolds(nullptr);
    const fs::path base = TempBaseFolder();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = base / (prefix + RandomCharacters(6) + ".tmp");
        if (::mkdir(folder.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        const int fd = MakeHeldMarker(folder);
        if (fd < 0) {
            std::error_code ec;
            fs::remove_all(folder, ec);
            return {};
        }
        std::lock_guard lock(gHoldMutex);
        gHolds.push_back({folder, fd});
        return folder;
    }
    return {};
}

void RemoveTempFolder(const fs::path& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    fs::remove_all(folder, ec);  // never follows links out of the folder
    DropHolds(&folder);
}

bool IsTempFolderName(std::string_view name) {
    return name.size() >= 10 && name.starts_with("ptrov_") && name.ends_with(".tmp");
}

fs::path EnclosingTempFolder(const fs::path& inside) {
    fs::path base = TempBaseFolder().lexically_normal();
    if (!base.has_filename()) base = base.parent_path();
    fs::path folder = inside.lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    for (; folder.has_relative_path(); folder = folder.parent_path())
        if (folder.parent_path() == base && IsTempFolderName(folder.filename().string())) return folder;
    return {};
}

void RemoveAbandonedTempFolders(const fs::path& base) {
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
        if (IsTempFolderName(it->path().filename().string())) RemoveIfAbandoned(it->path());
}

TempFolder::TempFolder(const std::string& prefix) : path_(MakeTempFolder(prefix)) {}

TempFolder::~TempFolder() { RemoveTempFolder(path_); }

}  // namespace trov::app
