#pragma once
// Unpacking a ZIP archive into a folder, safely: entries with absolute names, ".." components or
// links are refused, every file is created new inside the folder, and the archive's own counts
// and sizes are bounded.

#include <cstdint>
#include <filesystem>
#include <string>

namespace trov::app {

enum class UnpackResult {
    Ok,
    CannotOpen,      // not a ZIP archive, or it cannot be read
    RefusedEntry,    // an absolute name, a ".." component or a link
    TooLarge,        // more entries or more bytes than an archive of ours can hold
    WriteFailed,     // a file could not be created or written, or an entry not read (wrong password)
};

struct UnpackLimits {
    std::uint64_t maxEntries = 10000;
    std::uint64_t maxBytes = std::uint64_t{1} << 30;
};

// Unpacks every entry; an empty password means none. Stops at the first failure, leaving what was
// unpacked so far (the caller owns and removes the folder).
UnpackResult UnpackZip(const std::filesystem::path& archive, const std::filesystem::path& folder,
                       const std::string& password = {}, const UnpackLimits& limits = {});

}  // namespace trov::app
