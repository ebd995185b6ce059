#pragma once
// The joins of a dendrogram file, to tell one tree from another whoever wrote the file (the
// cluster programs, the bookkeeping's copies, a view saving its tree).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/cluster_program.h"
#include "app/results/core/recluster.h"

namespace trov::app::test {

// The join lines (the leaf numbers joined and their level), each as its words joined by single
// blanks, without the title, the levels line (absent from a re-run's tree of the pattern cluster
// program), the leaf count and the leaf labels.
inline std::vector<std::string> DendrogramJoins(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
    std::size_t at = !lines.empty() && lines[0].rfind("TITLE", 0) == 0 ? 1 : 0;
    // The levels line, when there is one, holds decimal points; the leaf count does not.
    if (at < lines.size() && lines[at].find('.') != std::string::npos) ++at;
    if (at >= lines.size()) return {};
    at += 1 + static_cast<std::size_t>(std::stoi(lines[at]));
    std::vector<std::string> joins;
    for (; at < lines.size(); ++at) {
        std::istringstream words(lines[at]);
        std::string join;
        for (std::string w; words >> w;) join += (join.empty() ? "" : " ") + w;
        joins.push_back(join);
    }
    return joins;
}

// The joins of the tree that the cluster program makes of the run in `folder` (a copy: its tree
// is replaced) with the method given, 1 being single link; empty when the program failed.
inline std::vector<std::string> JoinsOfMethod(const std::filesystem::path& folder, std::int32_t method,
                                              int numObjects, ControlForm form, const std::string& program) {
    ReclusterRequest request;
    request.folder = folder;
    request.numObjects = numObjects;
    request.form = form;
    request.program = program;
    if (!RunClusterProgramOnce(folder, ReclusterControl(request, method, false, false, true), form, program)) return {};
    std::ifstream in(folder / "dendrogram.dat", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return DendrogramJoins(text.str());
}

}  // namespace trov::app::test
