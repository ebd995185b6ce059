/*
 * Holds one window handle for each linked kind under a single mutex, so threads can read, set and
 * clear a link one at a time.
 */
#include "views/core/linked_groups.h"

#include <array>
#include <mutex>

namespace trov::views {

namespace {
std::mutex gLinkLock;
// Indexed by the numeric value of LinkedKind, so a new kind needs its own slot.
std::array<std::int32_t, 2> gLinked{0, 0};
}  // namespace

std::int32_t LinkedWindowOf(LinkedKind kind) {
    std::lock_guard lock(gLinkLock);
    return gLinked[static_cast<std::size_t>(kind)];
}

void LinkWindow(LinkedKind kind, std::int32_t handle) {
    std::lock_guard lock(gLinkLock);
    gLinked[static_cast<std::size_t>(kind)] = handle;
}

void UnlinkWindow(LinkedKind kind, std::int32_t handle) {
    std::lock_guard lock(gLinkLock);
    if (gLinked[static_cast<std::size_t>(kind)] == handle) gLinked[static_cast<std::size_t>(kind)] = 0;
}

}  // namespace trov::views
