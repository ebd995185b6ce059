#include "app/core/user_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::mutex gResourceMutex;
fs::path gResourceOverride;

const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

}  // namespace

fs::path UserFolder() {
    if (const char* home = NonEmptyEnv("TROV_HOME")) return fs::path(home);
    if (const char* xdg = NonEmptyEnv("XDG_CONFIG_HOME")) return fs::path(xdg) / "trov";
    return HomeFolder() / ".config" / "trov";
}

fs::path HomeFolder() {
    if (const char* home = NonEmptyEnv("HOME")) return fs::path(home);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return fs::path(pw->pw_dir);
    return fs::path("/");
}

fs::path ResourceFolder() {
    {
        std::lock_guard lock(gResourceMutex);
        if (!gResourceOverride.empty()) return gResourceOverride;
    }
    std::error_code ec;
    fs::path exeDir = ExecutableFolder();
    if (!exeDir.empty()) {
        fs::path installed = exeDir.parent_path() / "share" / "trov";
        if (fs::is_directory(installed, ec)) return installed;
    }
#ifdef TROV_RESOURCE_DIR
    return fs::path(TROV_RESOURCE_DIR);
#else
    return exeDir;
#endif
}

void SetResourceFolder(const fs::path& folder) {
    std::lock_guard lock(gResourceMutex);
    gResourceOverride = folder;
}

std::string FolderText(const fs::path& folder) {
    std::string text = folder.generic_string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

}  // namespace trov::app
