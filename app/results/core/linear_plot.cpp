/*
 * Merges two text files line by line: the points of a regression plot and the sample lines of a
 * pie file, whose third piece replaces the third word of the point. ColourRegressionPlot gathers
 * the result in one string and writes it in a single step at the end, on success and on most
 * failures alike. The small helpers above it do the trimming, splitting and replacing.
 */
#include "app/results/core/linear_plot.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/replace_file.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Tabs are left in place; only blanks and carriage returns go.
std::string TrimEnd(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Split at each single blank, empty pieces kept.
std::vector<std::string> Pieces(const std::string& s) {
    // Two blanks in a row give an empty piece, so "A  B" has three pieces and "B" is the third.
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(' ', from)) != std::string::npos; from = at + 1) out.push_back(s.substr(from, at - from));
    out.push_back(s.substr(from));
    return out;
}

// A pie line read as one field: leading blanks dropped, ended by a comma.
std::string PieField(const std::string& line) {
    std::string s = TrimEnd(line);
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    s = s.substr(b);
    return s.substr(0, s.find(','));
}

void ReplaceAll(std::string& s, const std::string& what, const std::string& by) {
    // An empty search text would match at every position. The search resumes behind the inserted
    // text, so a replacement that contains the search text is not replaced again.
    if (what.empty() || what == by) return;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + by.size())) s.replace(at, what.size(), by);
}

}  // namespace

RegressionColouring ColourRegressionPlot(const fs::path& pieFile, const fs::path& plotFile, const fs::path& outFile,
                                         const fs::path& labelsOld, const std::string& decimalSeparator) {
    std::error_code ec;
    if (!fs::exists(pieFile, ec) || !fs::exists(plotFile, ec)) return RegressionColouring::Missing;
    std::ifstream plot(plotFile, std::ios::binary), pie(pieFile, std::ios::binary);
    std::string text;
    // Failures after this point also write what has been gathered so far, which may be nothing.
    auto finish = [&](RegressionColouring how) {
        ReplaceFileContent(outFile, text);
        return how;
    };
    if (!plot || !pie) return finish(RegressionColouring::Failed);
    std::string line;
    for (int i = 0; i < 5; ++i) {
        if (!std::getline(plot, line)) return finish(RegressionColouring::Failed);
        text += TrimEnd(line) + "\n";
    }
    // Only the existence of this file matters here; it is not opened. If it is absent, the output
    // holds just the header lines.
    if (!fs::exists(labelsOld, ec)) return finish(RegressionColouring::Failed);
    for (std::string pieLine; std::getline(pie, pieLine);) {
        const std::string field = PieField(pieLine);
        if (field.empty() || field.rfind("KEYTAB", 0) == 0) continue;
        // A plot line is taken only once a pie line counts, which keeps the two files in step when
        // pie lines are skipped. Points left over after the last pie line are dropped.
        if (!std::getline(plot, line)) return finish(RegressionColouring::Failed);
        const std::vector<std::string> a = Words(TrimEnd(line));
        const std::vector<std::string> b = Pieces(field);
        if (a.size() < 4 || b.size() < 3) return finish(RegressionColouring::Failed);
        // With the separator ",", the point "1,5 2,5 x P1" and the pie field "S 1 3" become 1.5,
        // 2.5, 3 and P1.
        std::string out = a[0] + "\t" + a[1] + "\t" + b[2] + "\t" + a[3];
        ReplaceAll(out, decimalSeparator, ".");
        text += out + "\n";
    }
    return finish(RegressionColouring::Written);
}

std::string LinearPlotTitle(int x, int y) {
    return "Plot for " + std::to_string(x) + ", " + std::to_string(y) + " (Colours taken from current data dendrogram)";
}

}  // namespace trov::app
