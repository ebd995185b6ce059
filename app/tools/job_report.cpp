/*
 * Turns the files a finished run leaves in its folder into console text. Groups are taken from the
 * dendrogram or, failing that, from the membership list, and hold object numbers only; the
 * caller's name function turns these into words at printing time. Results go to standard output,
 * the error log and the failure notice to standard error. Nothing is kept between calls.
 */
#include "app/tools/job_report.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "app/core/given_labels.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/results/core/view_choices.h"
#include "platform/text_lines.h"
#include "views/core/tree_scene.h"

namespace trov::app {

namespace fs = std::filesystem;

std::vector<std::string> ReadLabels(const fs::path& file) {
    std::vector<std::string> labels;
    const GivenLabels given = ReadGivenLabels(file.parent_path());
    // A blank line still adds an entry, so entry k (from 0) stays with line k + 1 of the file.
    for (const std::string& line : ReadTextLines(file).value_or(std::vector<std::string>{})) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        labels.push_back(LabelAsGiven(given, word));
    }
    return labels;
}

RunGroups GroupsAsShown(const fs::path& folder, float cut) {
    RunGroups out;
    float treeCut = cut;
    const auto tree = views::TreeFileGroups(folder / "dendrogram.dat", -1.0f, &treeCut);
    if (!tree.empty()) {
        out.cut = ListedCutLevel(treeCut);
        for (std::size_t g = 0; g < tree.size(); ++g)
            out.groups.emplace_back(RepeatedLetterGroupName(static_cast<int>(g + 1)), tree[g]);
        return out;
    }
    out.cut = ListedCutLevel(cut);
    // The map sorts by cluster number, and names follow position, not number: clusters 2, 5 and 7
    // become the first, second and third group. Members keep their file order.
    std::map<long, std::vector<std::int32_t>> byNumber;
    for (const std::string& line : ReadTextLines(folder / "membership.dat").value_or(std::vector<std::string>{})) {
        std::istringstream in(line);
        long object = 0, cluster = 0;
        // A line that does not start with two whole numbers is skipped.
        if (in >> object >> cluster) byNumber[cluster].push_back(static_cast<std::int32_t>(object));
    }
    for (auto& [number, members] : byNumber)
        out.groups.emplace_back(RepeatedLetterGroupName(static_cast<int>(out.groups.size() + 1)), std::move(members));
    return out;
}

void PrintGroups(const RunGroups& groups, const std::function<std::string(std::int32_t)>& name, const char* indent) {
    for (const auto& [group, members] : groups.groups) {
        std::printf("%sGroup %s (%zu):", indent, group.c_str(), members.size());
        for (const std::int32_t m : members) std::printf(" %s", name(m).c_str());
        std::printf("\n");
    }
}

void PrintErrorLog(const fs::path& folder) {
    const auto lines = ReadTextLines(folder / "errorlog.txt");
    if (!lines) return;
    std::fprintf(stderr, "Error log %s:\n", (folder / "errorlog.txt").c_str());
    for (const std::string& line : *lines) std::fprintf(stderr, "  %s\n", line.c_str());
}

bool ClusterProgramFailed(std::int32_t clusters, bool wroteMembership) {
    if (clusters != -999 && wroteMembership) return false;
    // Flushes buffered results first, so that the notice follows them where both streams share one
    // destination.
    std::fflush(stdout);
    std::fprintf(stderr, "trov_classify: the cluster program failed (%s)\n",
                 clusters == -999 ? "-999 clusters" : "no membership.dat");
    return true;
}

}  // namespace trov::app
