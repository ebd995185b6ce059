#include "app/core/temp_folder.h"

#include <cstdlib>
#include <system_error>

namespace trov::app {

std::filesystem::path MakePrivateFolder(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string name = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    if (!mkdtemp(name.data())) return {};
    return name;
}

TempFolder::TempFolder(const std::string& prefix) : path_(MakePrivateFolder(prefix)) {}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);  // never follows links out of the folder
}

}  // namespace trov::app
