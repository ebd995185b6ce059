#include "app/runs/paired_names.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string_view>

#include "app/core/given_labels.h"
#include "platform/replace_file.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}

std::string WithoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The files a row names: those whose whole name it is, else those whose name without extension;
// failing both, the same in the one-word form a name takes to the cluster programs (a row's name
// may reach us only in that form).
std::vector<std::size_t> NamedFiles(const std::vector<std::string>& files, const std::string& row) {
    const std::string name = Folded(Trimmed(row));
    if (name.empty()) return {};
    for (const bool oneWord : {false, true}) {
        std::vector<std::size_t> whole, stem;
        for (std::size_t f = 0; f < files.size(); ++f) {
            const std::string file = Folded(oneWord ? ClusterReadableLabel(files[f]) : files[f]);
            if (file == name) whole.push_back(f);
            else if (WithoutExtension(file) == name) stem.push_back(f);
        }
        if (!whole.empty()) return whole;
        if (!stem.empty()) return stem;
    }
    return {};
}

bool IsFieldSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

std::string FirstField(const std::string& line) {
    const auto first = std::find_if_not(line.begin(), line.end(), IsFieldSeparator);
    return std::string(first, std::find_if(first, line.end(), IsFieldSeparator));
}

}  // namespace

NamePairing PairRowsByName(const std::vector<std::string>& files, const std::vector<std::string>& rows) {
    NamePairing pairing;
    std::vector<std::vector<std::size_t>> named(rows.size());
    bool anyNamed = false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        named[r] = NamedFiles(files, rows[r]);
        anyNamed = anyNamed || !named[r].empty();
    }
    if (!anyNamed) return pairing;

    std::vector<std::size_t> namedBy(files.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string row = "row " + std::to_string(r + 1) + " " + Quoted(Trimmed(rows[r]));
        if (named[r].empty()) {
            pairing.faults.push_back(row + " names no file");
        } else if (named[r].size() > 1) {
            std::string which;
            for (const std::size_t f : named[r]) which += (which.empty() ? "" : ", ") + files[f];
            pairing.faults.push_back(row + " names " + std::to_string(named[r].size()) + " files: " + which);
        } else if (const std::size_t f = named[r].front(); namedBy[f] != rows.size()) {
            pairing.faults.push_back(row + " names " + files[f] + ", as row " + std::to_string(namedBy[f] + 1) +
                                     " does");
        } else {
            namedBy[f] = r;
        }
    }
    // The files left without a row tell where a misnamed row belongs.
    for (std::size_t f = 0; f < files.size(); ++f)
        if (namedBy[f] == rows.size()) pairing.faults.push_back("no row names " + files[f]);
    if (!pairing.faults.empty()) return pairing;
    pairing.byName = true;
    pairing.rowOf = std::move(namedBy);
    return pairing;
}

bool ReadDataMatrixRows(const fs::path& file, std::size_t rows, DataMatrixRows& out) {
    out = {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (in.bad()) return false;
    // The rows come last; blank lines hold none.
    std::size_t first = lines.size();
    for (std::size_t found = 0; first > 0 && found < rows;) {
        --first;
        if (!Trimmed(lines[first]).empty()) ++found;
    }
    std::vector<std::string> kept;
    for (std::size_t k = first; k < lines.size(); ++k)
        if (!Trimmed(lines[k]).empty()) kept.push_back(lines[k]);
    // The labels flag, the lambda and the weights flag come before any row.
    if (kept.size() != rows || first < 3) return false;
    out.head.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
    out.rows = std::move(kept);
    if (Trimmed(out.head.front()) != "1") return true;
    const GivenLabels given = ReadGivenLabels(file.parent_path());
    for (const std::string& row : out.rows) {
        const std::string label = FirstField(row);
        // The names kept as given go by the label as the cluster programs cut it.
        const std::string cut = label.substr(0, kClusterLabelWidth);
        const auto it = given.find(cut);
        out.names.push_back(it == given.end() ? label : it->second);
    }
    return true;
}

bool WriteDataMatrixInOrder(const fs::path& file, const DataMatrixRows& matrix, const std::vector<std::size_t>& rowOf) {
    std::string text;
    for (const std::string& line : matrix.head) text += line + "\r\n";
    for (const std::size_t r : rowOf) {
        if (r >= matrix.rows.size()) return false;
        text += matrix.rows[r] + "\r\n";
    }
    return ReplaceFileContent(file, text) == 0;
}

}  // namespace trov::app
