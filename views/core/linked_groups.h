#pragma once
// How a dendrogram window hands its groups to the windows linked to it: after every change of
// its groups it passes each of its items as (item number, group) to the linked pie window and
// to the linked three-dimensional tree window, which take the groups over. One window of each
// of the two kinds is linked at a time, library-wide; it is named by its handle so that a
// window that is gone is never reached.

#include <cstdint>
#include <vector>

namespace trov::views {

// One item of the dendrogram: its number (counted from 1, as reported to the host) and its
// group at the cut (counted from 1).
struct ItemGroup {
    std::int32_t number = 0;
    std::int32_t group = 0;
};

// What a linked window implements. `groups` lists the dendrogram's items in its item order
// (entry k is the leaf drawn (k + 1)-th when the tree was laid out).
class LinkedGroupsReceiver {
public:
    virtual ~LinkedGroupsReceiver() = default;
    // 1 when the groups were taken over; 0 when the list does not fit this window (its item
    // count differs), after which the window drops its link.
    virtual int TakeTreeGroups(const std::vector<ItemGroup>& groups) = 0;
};

enum class LinkedKind { ThreeDTree = 0, Pie = 1 };

// The linked window of a kind (a window handle, 0 when none). Guarded by one lock.
std::int32_t LinkedWindowOf(LinkedKind kind);
void LinkWindow(LinkedKind kind, std::int32_t handle);
// Clears the link only while it still names this window (a window going away).
void UnlinkWindow(LinkedKind kind, std::int32_t handle);

}  // namespace trov::views
