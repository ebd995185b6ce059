/*
 * Keeps one set of window defaults behind a mutex, written by the store calls and copied into new
 * parameter blocks, and cuts a caller's packed name list into strings.
 */
#include "views/window_params.h"

#include <cstring>
#include <mutex>

namespace trov::views {

namespace {
std::mutex gDefaultsLock;
InitialParams gDefaults;
}  // namespace

InitialParams CurrentInitialParams() {
    std::lock_guard lock(gDefaultsLock);
    return gDefaults;
}

void StoreInitialParams1(float referenceAspect, float initialZoom, std::int32_t viewInt1, std::int32_t viewInt2,
                         bool labelsFromStart, bool swapMouseButtons, bool tiled) {
    std::lock_guard lock(gDefaultsLock);
    // Filled by position, so the values must follow the member order of InitialParams.
    gDefaults = {referenceAspect, initialZoom, viewInt1, viewInt2, labelsFromStart ? 11 : -11, swapMouseButtons ? 1 : 0,
                 tiled ? 1 : 0};
}

void StoreInitialParams(float referenceAspect, float initialZoom, std::int32_t viewInt1, std::int32_t viewInt2) {
    std::lock_guard lock(gDefaultsLock);
    gDefaults.referenceAspect = referenceAspect;
    gDefaults.initialZoom = initialZoom;
    gDefaults.viewInt1 = viewInt1;
    gDefaults.viewInt2 = viewInt2;
}

WindowCreationParams WindowCreationParams::WithDefaults(ResultWindowKind kind) {
    // One copy taken under one lock, so a store on another thread can't mix old and new values
    // here.
    const InitialParams d = CurrentInitialParams();
    WindowCreationParams p;
    p.kind = kind;
    p.referenceAspect = d.referenceAspect;
    p.initialZoom = d.initialZoom;
    p.viewInt1 = d.viewInt1;
    p.viewInt2 = d.viewInt2;
    p.labelLength = d.labelLength;
    p.swapMouseButtons = d.swapMouseButtons;
    p.tiled = d.tiled;
    return p;
}

std::vector<std::string> SplitFileNames(const char* files, std::int32_t count) {
    std::vector<std::string> names;
    if (!files) return names;
    const char* p = files;
    // Nothing marks the list's end, so count must not exceed the names present unless five come
    // first; an empty name counts too.
    while (static_cast<std::int32_t>(names.size()) < count && names.size() < 5) {
        const std::size_t length = std::strlen(p);
        names.emplace_back(p, length);
        // Skips two zero bytes: after "ab" at offset 0, the next name starts at 4.
        p += length + 2;
    }
    return names;
}

}  // namespace trov::views
