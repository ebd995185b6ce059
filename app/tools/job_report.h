#pragma once
// What both roads of trov_classify print of a finished run: labels, the error log, and whether
// the cluster program failed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trov::app {

// Each object's label: the first blank-separated word of its line of "labels.dat".
std::vector<std::string> ReadLabels(const std::filesystem::path& file);

// The folder's "errorlog.txt" on standard error, its lines indented; nothing when there is none.
void PrintErrorLog(const std::filesystem::path& folder);

// Whether the cluster program failed: it reported -999 clusters or wrote no membership. A
// failure is said on standard error, after what was printed so far.
bool ClusterProgramFailed(std::int32_t clusters, bool wroteMembership);

}  // namespace trov::app
