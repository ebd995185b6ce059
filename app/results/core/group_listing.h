#pragma once
// The listing of the dendrogram's current groups that the results windows log: a header with
// the cut level, then each group's label and its members by number and name; the two-column
// export of the groups; the setting lists of the six-dimensional plot.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace trov::app {

// The groups of a view, each the pattern numbers of one group in the view's order.
using GroupLists = std::vector<std::vector<std::int32_t>>;

// The labels of groups 1 to groups: "A" to "Z", then the letter of (g - 1) mod 26 followed by
// (g - 1) div 26 ("A1" for 27, "Z1" for 52, "A2" for 53), so that no two groups share one.
std::vector<std::string> GroupLabels(int groups);

// The groups of a view's table of columns (group g's members at table[(g - 1) * stride + k],
// a member below 1 ending a group, a group whose first member is below 1 ending the groups).
// Every entry read is set back to 0, so a table that starts zeroed can be handed to the view
// again without filling n x n entries per call.
GroupLists TakeGroups(std::int32_t* table, std::size_t stride, std::size_t columns);

struct GroupListingResult {
    std::string text;
    int groups = 0;
};

// The listing: level is the view's cut level; name gives a member's name.
GroupListingResult GroupListing(float level, const GroupLists& groups,
                                const std::function<std::string(std::int32_t)>& name);

// "grid.dat": a line name TAB group number CR LF per member, groups in order. The name is the
// member's well code (of the window's form), else its name.
enum class WellCodeForm;
std::string GroupExportText(const GroupLists& groups, const std::function<std::string(std::int32_t)>& name,
                            WellCodeForm form);
std::string GroupExportText(const GroupLists& groups, const std::function<std::string(std::int32_t)>& name);

// The export of the groups: the save request through the prompter ("grid.dat" proposed in
// the folder, "Data Files (*.dat)|*.dat", a prompt before an existing file is replaced), then
// GroupExportText written there whole. A cancel writes nothing; a file that cannot be
// written is left as it was, with a message.
enum class GroupExportEnd { Written, Cancelled, Failed };
GroupExportEnd ExportGroups(const GroupLists& groups, const std::function<std::string(std::int32_t)>& name,
                            WellCodeForm form, const std::string& folder);

// The three setting lists of the six-dimensional plot (ball size, ball colour, ball shape):
// number fields in the first two, text fields in the third, and the colour list ends with a
// separator and "Dendrogram Colours". map[list][position] is the field a position shows.
struct SixDSettingLists {
    std::array<std::vector<std::string>, 3> lists;
    std::array<std::vector<int>, 3> map;
};
struct SettingField {
    std::string name;
    bool isNumber = false;
};
SixDSettingLists Fill6DSettingLists(const std::vector<SettingField>& fields);

}  // namespace trov::app
