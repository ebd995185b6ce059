/*
 * Keeps one set of defaults for the program behind a mutex: a call replaces all the values
 * together, and a reader gets a copy made under the lock, never a mix of two calls.
 */
#include "app/stubs/result_windows_stub.h"

#include <mutex>

namespace trov::app {

namespace {
std::mutex gDefaultsMutex;
ResultWindowDefaults gDefaults;
}  // namespace

void SetInitialParam1(float single1, float single2, std::int32_t whole1, std::int32_t whole2, bool largeFont,
                      std::int32_t whole3, std::int32_t mode) {
    std::lock_guard lock(gDefaultsMutex);
    gDefaults = {single1, single2, whole1, whole2, largeFont ? 11 : -11, whole3, mode};
}

ResultWindowDefaults CurrentResultWindowDefaults() {
    std::lock_guard lock(gDefaultsMutex);
    return gDefaults;
}

}  // namespace trov::app
