/*
 * Forwards the per-user and home folders to the platform lookups, and lets a path held behind a
 * mutex take the place of the search for the resource folder.
 */
#include "app/core/user_paths.h"

#include "platform/resource_path.h"
#include "platform/user_folder.h"

#include <mutex>
#include <system_error>

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::mutex gResourceMutex;
fs::path gResourceOverride;

}  // namespace

fs::path UserFolder() { return trov::UserFolder(); }

fs::path HomeFolder() { return trov::HomeFolder(); }

fs::path ResourceFolder() {
    {
        // The lock covers the copy of the override into the return value and ends before the
        // platform search runs.
        std::lock_guard lock(gResourceMutex);
        if (!gResourceOverride.empty()) return gResourceOverride;
    }
    return trov::ResourceFolder();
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
