#pragma once
// What both roads of trov_classify print of a finished run: labels, the groups, the error log and
// whether the cluster program failed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace trov::app {

// Each object's label: the first blank-separated word of its line of "labels.dat", or the name
// as the table gives it where the folder keeps one for it.
std::vector<std::string> ReadLabels(const std::filesystem::path& file);

// The groups of a finished run as its results window lists them, by the window's own code: the
// dendrogram's groups at the tree's own cut, in the tree's order from the left, named A, B, C...,
// and the cut as the similarity the window shows (1 - the tree's distance, three decimals).
// Without a tree that can be read: the clusters of "membership.dat" in the order of their
// numbers, and 1 - cut.
struct RunGroups {
    std::string cut;
    std::vector<std::pair<std::string, std::vector<std::int32_t>>> groups;  // name, object numbers
};
RunGroups GroupsAsShown(const std::filesystem::path& folder, float cut);

// A line "Group NAME (COUNT): MEMBER ..." per group, after the indent, members by name.
void PrintGroups(const RunGroups& groups, const std::function<std::string(std::int32_t)>& name,
                 const char* indent = "");

// The folder's "errorlog.txt" on standard error, its lines indented; nothing when there is none.
void PrintErrorLog(const std::filesystem::path& folder);

// Whether the cluster program failed: it reported -999 clusters or wrote no membership. A
// failure is said on standard error, after what was printed so far.
bool ClusterProgramFailed(std::int32_t clusters, bool wroteMembership);

}  // namespace trov::app
