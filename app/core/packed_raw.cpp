// Pattern::LoadRAWFile: a RAW file read directly, or one packed in a ZIP container, unpacked into
// a private temporary folder that is removed again whatever happens.

#include "app/core/packed_raw.h"

#include <filesystem>

#include "app/core/pattern.h"
#include "app/core/temp_folder.h"
#include "app/core/zip_unpack.h"
#include "pattern/io/byte_reader.h"
#include "pattern/reader_exports.h"

namespace trov::app {

namespace fs = std::filesystem;

std::optional<std::string> RawNameFromInventory(std::string_view inventory) {
    if (inventory.size() < kRawInventoryLength) return std::nullopt;
    std::string_view text = inventory.substr(0, kRawInventoryLength);
    text = text.substr(0, text.find_first_of(std::string_view("\0\t\r\n", 4)));
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    std::string name(text);
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.front() == '/' || (name.size() >= 2 && name[1] == ':')) return std::nullopt;
    for (const fs::path& component : fs::path(name))
        if (component == "..") return std::nullopt;
    return name;
}

std::int32_t Pattern::LoadRAWFile(PatternHandle handle, const std::string& path) {
    constexpr std::int32_t kNotLoaded = 1;
    try {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return kNotLoaded;
        const std::optional<std::string> head = pattern::io::ReadFilePrefix(path.c_str(), 2);
        if (!head) return kNotLoaded;
        if (*head == "RA") return ::Pattern_LoadRAW(handle, path.c_str());
        if (*head != "PK") return kNotLoaded;

        // Unpacked by absolute paths: the process's working folder is never changed.
        const TempFolder folder;
        if (!folder.ok()) return kNotLoaded;
        if (UnpackZip(path, folder.path()) != UnpackResult::Ok) return kNotLoaded;
        const std::optional<std::string> inventory =
            pattern::io::ReadFilePrefix((folder.path() / kRawInventoryFile).c_str(), kRawInventoryLength);
        if (!inventory) return kNotLoaded;
        const std::optional<std::string> name = RawNameFromInventory(*inventory);
        if (!name) return kNotLoaded;
        const fs::path raw = folder.path() / *name;
        if (!fs::is_regular_file(fs::symlink_status(raw, ec))) return kNotLoaded;
        const std::int32_t status = ::Pattern_LoadRAW(handle, raw.c_str());
        // The file read is the packed one, not the unpack folder that goes with this call.
        if (status == 0) fileName(path);
        return status;
    } catch (...) {
        return kNotLoaded;
    }
}

}  // namespace trov::app
