#pragma once
// Unpacking a ZIP archive into a folder, safely: entries with absolute names, ".." components or
// links are refused, every file and folder is made below the folder without following a link,
// and the archive's own counts and sizes are bounded. Results archives and packed RAW files both
// unpack through here; they differ only in the options they give.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace trov::app {

// The names along a path stored in an archive, "." and empty ones left out: both "/" and "\"
// separate, as archives made on either platform use them. ".." stays for the caller to judge.
std::vector<std::string> PathNames(std::string_view path);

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

    static constexpr UnpackLimits None() {
        return {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max()};
    }
};

struct UnpackOptions {
    std::string password;  // empty: none
    UnpackLimits limits;
    // All or nothing: every entry is checked before anything is written, and one refused entry
    // (an entry naming the folder itself among them) refuses the archive. Otherwise refused
    // entries are passed over, the others unpacked, and the result is RefusedEntry only when
    // nothing else failed.
    bool allOrNothing = true;
    // FIFOs, devices and sockets recorded by the packing system are refused as links are;
    // otherwise such an entry unpacks as a plain file.
    bool refuseSpecialFiles = false;
    // A file already in the folder is replaced (never through a link); otherwise files are made
    // new only and an existing one is a write failure.
    bool replaceFiles = false;
};

// Why an unpack failed, for a message: libzip's error number and text, or the system's errno
// and "<file or folder>: <its text>".
struct UnpackError {
    bool fromLibzip = false;
    int number = 0;
    std::string description;
};

struct UnpackReport {
    UnpackResult result = UnpackResult::Ok;
    std::vector<std::string> refused;  // the names of the refused entries, as stored
    UnpackError error;                 // set for CannotOpen and WriteFailed
};

// Unpacks the archive into the folder (created when missing). Stops at the first failure, leaving
// what was unpacked so far.
UnpackReport UnpackZipEntries(const std::filesystem::path& archive, const std::filesystem::path& folder,
                              const UnpackOptions& options);

// All or nothing, new files only, within the limits; an empty password means none. The caller
// owns and removes the folder.
UnpackResult UnpackZip(const std::filesystem::path& archive, const std::filesystem::path& folder,
                       const std::string& password = {}, const UnpackLimits& limits = {});

}  // namespace trov::app
