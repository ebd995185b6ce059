#pragma once
// The pseudo-pie conversion: a dendrogram file cut into groups and written as a pie data file
// ("KEYTABLE" line of group names, then "<label> 1 <group> 1.0" per item in item order). The
// result windows and the cluster colouring both need it; it is free of any window so that the
// result-window library can take it over as it stands.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trov::app {

// The groups of a dendrogram at its cut.
struct DendrogramGroups {
    float cutLevel = 0.0f;
    std::vector<std::string> labels;  // by item number - 1 (at most 31 characters each)
    std::vector<std::int32_t> groups; // by item number - 1, 1-based group numbers
    std::int32_t groupCount = 0;
};

// Reads a dendrogram file (optional "KEYTABLE "/"TITLE " lines; an optional line of cut level
// and two reference levels, recognised by its "."; the item count; one label per item; join
// lines "i j level") and numbers the clusters at the cut from left to right in the tree's leaf
// order. A negative cut level asks for the file's own level (1.0 when it has none). Joins whose
// levels lie within 0.002 form one node. Nothing when the file cannot be read or has no items.
std::optional<DendrogramGroups> DendrogramGroupsAtCut(const std::filesystem::path& dendrogramFile, float cutLevel);

// The pie data file's text for those groups; groups 1 to 30 are named A to Z, A1 to D1.
std::string PieDataText(const DendrogramGroups& groups);

// Writes the pie data file pieFileName into the dendrogram file's folder; the number of items
// written, 0 when the dendrogram cannot be read or the file not written.
std::int32_t WritePseudoPieFile(const std::filesystem::path& dendrogramFile, const std::string& pieFileName,
                                float cutLevel);

// "pseudo_pie.dat" for position 0, "pseudo_pie<position>.dat" for the others.
std::string PseudoPieFileName(int position);

// Converts each dendrogram file in turn (at most five) into the pie data file of its position,
// beside it; false at the first conversion that fails (files written before it stay).
bool WritePseudoPieFiles(const std::vector<std::filesystem::path>& dendrogramFiles, float cutLevel);

}  // namespace trov::app
