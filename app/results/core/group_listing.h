#pragma once
// The listing of the dendrogram's current groups that the results window logs: a header with
// the cut level, then each group's label and its members by number and name.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace trov::app {

// The label of group g (from 1): "A" to "Z", then a letter that restarts at "A" after "Z"
// followed by g / 26 rounded half to even ("A1", ..., "L1", "M2", ...).
std::vector<std::string> GroupLabels(int groups);

struct GroupListingResult {
    std::string text;
    int groups = 0;
};

// The listing from the view's group table: group g's members at table[(g - 1) * stride + k],
// a member below 1 ending a group and a group whose first member is below 1 ending the table.
// level is the view's cut level; name gives a member's name.
GroupListingResult GroupListing(float level, const std::vector<std::int32_t>& table, std::size_t stride,
                                const std::function<std::string(std::int32_t)>& name);

}  // namespace trov::app
