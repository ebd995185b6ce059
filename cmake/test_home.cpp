// Linked into every test program: Qt and Mesa keep their own files (the shader cache, the file
// dialog's state) under the user's XDG folders, so a test run moves them beside the private
// TROV_HOME the test already has, and the home folder of whoever runs the suite stays as it was.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

const bool kPrivateXdgFolders = [] {
    const char* home = std::getenv("TROV_HOME");
    if (home == nullptr || *home == '\0') return false;
    const std::filesystem::path base = std::string(home) + ".xdg";
    std::error_code ec;
    // Mesa makes only the last folder of its cache path.
    std::filesystem::create_directories(base / "cache", ec);
    std::filesystem::create_directories(base / "config", ec);
    setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (base / "cache").c_str(), 1);
    return true;
}();

}  // namespace
