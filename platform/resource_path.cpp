/*
 * Builds an ordered list of folders and returns the first path in it that is a regular file. The
 * list is made anew on each call, so a change of the environment variable takes effect at once.
 */
#include "platform/resource_path.h"

#include <dlfcn.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace trov {

namespace {

// The folder of the module (shared library or program) this function was linked into.
std::filesystem::path ModuleFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    // Resolves symbolic links, so the folders are derived from where the module really lies.
    std::filesystem::path module = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path() : module.parent_path();
}

std::vector<std::filesystem::path> CandidateFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* dir = std::getenv("TROV_RESOURCE_DIR"); dir && *dir) folders.emplace_back(dir);
    if (std::filesystem::path module = ModuleFolder(); !module.empty()) {
        // <prefix>/bin or <prefix>/lib, and <prefix>/lib/<multiarch>.
        folders.push_back(module.parent_path() / "share" / "trov");
        // For /usr/lib/x86_64-linux-gnu the line above gives /usr/lib/share/trov and this one
        // /usr/share/trov.
        folders.push_back(module.parent_path().parent_path() / "share" / "trov");
    }
#ifdef TROV_SOURCE_RESOURCE_DIR
    folders.emplace_back(TROV_SOURCE_RESOURCE_DIR);
#endif
    return folders;
}

}  // namespace

std::filesystem::path ResourceFile(std::string_view name) {
    const std::vector<std::filesystem::path> folders = CandidateFolders();
    for (const auto& folder : folders) {
        // The error code keeps an unreadable folder from throwing; the search moves on.
        std::error_code ec;
        std::filesystem::path file = folder / name;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return folders.empty() ? std::filesystem::path(name) : folders.front() / name;
}

}  // namespace trov
