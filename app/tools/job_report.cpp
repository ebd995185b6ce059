#include "app/tools/job_report.h"

#include <cstdio>
#include <sstream>

#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

std::vector<std::string> ReadLabels(const fs::path& file) {
    std::vector<std::string> labels;
    for (const std::string& line : ReadTextLines(file).value_or(std::vector<std::string>{})) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        labels.push_back(word);
    }
    return labels;
}

void PrintErrorLog(const fs::path& folder) {
    const auto lines = ReadTextLines(folder / "errorlog.txt");
    if (!lines) return;
    std::fprintf(stderr, "Error log %s:\n", (folder / "errorlog.txt").c_str());
    for (const std::string& line : *lines) std::fprintf(stderr, "  %s\n", line.c_str());
}

bool ClusterProgramFailed(std::int32_t clusters, bool wroteMembership) {
    if (clusters != -999 && wroteMembership) return false;
    std::fflush(stdout);
    std::fprintf(stderr, "trov_classify: the cluster program failed (%s)\n",
                 clusters == -999 ? "-999 clusters" : "no membership.dat");
    return true;
}

}  // namespace trov::app
