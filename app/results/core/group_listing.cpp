/*
 * Passes a view's dendrogram groups on as log text, as an export file and, separately, as the
 * choices for plot settings. TakeGroups drains the view's integer table into a GroupLists, which
 * GroupListing and GroupExportText then walk in order. A group has no stored identity: its letter
 * label and its exported number both come from its position in that list, so reordering the list
 * renames the groups. ExportGroups wraps the export text in a save dialog and a whole-file write.
 * Fill6DSettingLists shares no data with the rest.
 */
#include "app/results/core/group_listing.h"

#include "app/results/core/view_choices.h"
#include "app/results/core/well_labels.h"
#include "platform/prompter.h"
#include "platform/replace_file.h"

namespace trov::app {

std::vector<std::string> GroupLabels(int groups) {
    std::vector<std::string> labels;
    // A negative count is clamped to 0, because its conversion to size_t would ask for an enormous
    // reservation.
    labels.reserve(static_cast<std::size_t>(groups > 0 ? groups : 0));
    for (int g = 1; g <= groups; ++g) {
        // For g = 30, 29 mod 26 is 3 and 29 div 26 is 1, which gives "D1".
        std::string label(1, static_cast<char>('A' + (g - 1) % 26));
        if (g > 26) label += std::to_string((g - 1) / 26);
        labels.push_back(std::move(label));
    }
    return labels;
}

GroupLists TakeGroups(std::int32_t* table, std::size_t stride, std::size_t columns) {
    GroupLists groups;
    if (!table || stride == 0) return groups;
    bool ended = false;
    for (std::size_t g = 0; g < columns; ++g) {
        std::int32_t* column = table + g * stride;
        std::vector<std::int32_t> members;
        bool closed = false;  // a member below 1 ends the group
        // The scan goes on to the first 0 even after the group has closed, so that leftovers are
        // cleared too: 5, 3, -1, 7, 0 yields the members 5 and 3 and zeroes four entries.
        for (std::size_t k = 0; k < stride && column[k] != 0; ++k) {
            if (column[k] < 1) closed = true;
            else if (!closed && !ended) members.push_back(column[k]);
            column[k] = 0;
        }
        // Columns behind the last group are still visited, but only to be cleared.
        if (ended) continue;
        if (members.empty()) ended = true;
        else groups.push_back(std::move(members));
    }
    return groups;
}

GroupListingResult GroupListing(float level, const GroupLists& groups,
                                const std::function<std::string(std::int32_t)>& name) {
    GroupListingResult out;
    out.text = DendrogramGroupsText(level, "\r\n\r\n");
    const std::vector<std::string> labels = GroupLabels(static_cast<int>(groups.size()));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        out.text += "Group " + labels[g] + ":\r\n";
        for (const std::int32_t m : groups[g]) {
            const std::string digits = std::to_string(m);
            // Numbers are right-aligned to four places: 37 gets two blanks, 12345 none. The size
            // test keeps the unsigned subtraction from wrapping.
            const std::string fill(digits.size() < 4 ? 4 - digits.size() : 0, ' ');
            out.text += "Sample # " + fill + digits + ":\t" + name(m) + ". \r\n";
        }
        out.text += "\n";
    }
    out.groups = static_cast<int>(groups.size());
    return out;
}

std::string GroupExportText(const GroupLists& groups, const std::function<std::string(std::int32_t)>& name) {
    return GroupExportText(groups, name, WellCodeForm::TailThenPair);
}

std::string GroupExportText(const GroupLists& groups, const std::function<std::string(std::int32_t)>& name,
                            WellCodeForm form) {
    std::string text;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const std::int32_t m : groups[g]) {
            std::string n = name(m);
            const std::string code = WellCodeFromFileName(n, form);
            // A name that yields no well code is exported unchanged.
            if (!code.empty()) n = code;
            text += n + "\t" + std::to_string(g + 1) + "\r\n";
        }
    return text;
}

GroupExportEnd ExportGroups(const GroupLists& groups, const std::function<std::string(std::int32_t)>& name,
                            WellCodeForm form, const std::string& folder) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = "Export Pattern Clusters";
    request.filter = "Data Files (*.dat)|*.dat";
    request.initialFolder = folder;
    request.initialName = "grid.dat";
    request.overwritePrompt = true;
    request.pathMustExist = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    // An accepted dialog without a file counts as a cancel, which also guards the front() below.
    if (!chosen.accepted || chosen.files.empty()) return GroupExportEnd::Cancelled;
    const std::string& file = chosen.files.front();
    if (ReplaceFileContent(std::filesystem::path(file), GroupExportText(groups, name, form)) != 0) {
        MsgBox("Sorry, the groups could not be written to " + file + ".");
        return GroupExportEnd::Failed;
    }
    return GroupExportEnd::Written;
}

SixDSettingLists Fill6DSettingLists(const std::vector<SettingField>& fields) {
    SixDSettingLists out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int field = static_cast<int>(i);
        if (fields[i].isNumber) {
            for (int list : {0, 1}) {
                out.lists[static_cast<std::size_t>(list)].push_back(fields[i].name);
                out.map[static_cast<std::size_t>(list)].push_back(field);
            }
        } else {
            out.lists[2].push_back(fields[i].name);
            out.map[2].push_back(field);
        }
    }
    // These two entries have no counterpart in map[1]. With three number fields, positions 3 and 4
    // of the colour list are beyond the map, so a position must be checked against the map's size
    // before it is looked up.
    out.lists[1].push_back("------------------------");
    out.lists[1].push_back("Dendrogram Colours");
    return out;
}

}  // namespace trov::app
