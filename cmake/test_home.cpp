// Linked into every test program: Qt keeps its own files (the shader cache, the file dialog's
// state) under the user's XDG folders, so a test run moves them into the private TROV_HOME the
// test already has, and the home folder of whoever runs the suite stays as it was.
#include <cstdlib>
#include <string>

namespace {

const bool kPrivateXdgFolders = [] {
    const char* home = std::getenv("TROV_HOME");
    if (home == nullptr || *home == '\0') return false;
    const std::string base(home);
    setenv("XDG_CONFIG_HOME", (base + "/xdg-config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (base + "/xdg-cache").c_str(), 1);
    return true;
}();

}  // namespace
