#include "app/core/temp_folder.h"

#include <cctype>
#include <cstdlib>
#include <system_error>

namespace trov::app {

std::filesystem::path TempBaseFolder() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

std::filesystem::path MakePrivateFolder(const std::string& prefix) {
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

TempFolder::TempFolder(const std::string& prefix) : path_(MakePrivateFolder(prefix)) {}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);  // never follows links out of the folder
}

}  // namespace trov::app
