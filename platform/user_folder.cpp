/*
 * Finds the home and settings folders from the environment, with the account database and then "/"
 * as fallbacks for the home folder.
 */
#include "platform/user_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace trov {

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset, so it cannot yield an empty or relative
// folder.
const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

}  // namespace

fs::path UserFolder() {
    if (const char* home = NonEmptyEnv("TROV_HOME")) return fs::path(home);
    if (const char* xdg = NonEmptyEnv("XDG_CONFIG_HOME")) return fs::path(xdg) / "trov";
    return HomeFolder() / ".config" / "trov";
}

fs::path HomeFolder() {
    if (const char* home = NonEmptyEnv("HOME")) return fs::path(home);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return fs::path(pw->pw_dir);
    return fs::path("/");
}

}  // namespace trov
