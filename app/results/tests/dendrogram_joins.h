#pragma once
// The joins of a dendrogram file, to tell one tree from another whoever wrote the file (the
// cluster programs, the bookkeeping's copies, a view saving its tree).

#include <sstream>
#include <string>
#include <vector>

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

}  // namespace trov::app::test
