#include "app/core/temp_folder.h"

#include <cstdlib>
#include <system_error>

namespace trov::app {

TempFolder::TempFolder(const std::string& prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::string name = (base / (prefix + "XXXXXX")).string();
    if (mkdtemp(name.data())) path_ = name;
}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);  // never follows links out of the folder
}

}  // namespace trov::app
