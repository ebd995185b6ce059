#include "app/core/given_labels.h"

#include <system_error>

#include "platform/replace_file.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool ControlCharacter(char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7f'; }

// The lines "label<TAB>name" of a names file, in their order; a line without a label is none.
// Read a line at a time: the file may come from an archive padded with millions of empty lines.
GivenColumnNames ReadNames(const fs::path& file) {
    GivenColumnNames names;
    TextLineReader lines(file);
    for (std::string line; lines.Next(line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        names.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return names;
}

bool WriteNames(const fs::path& file, const GivenColumnNames& names) {
    std::error_code ec;
    if (names.empty()) {
        fs::remove(file, ec);
        return !ec;
    }
    std::string text;
    for (const auto& [label, given] : names) text += label + "\t" + NameOnOneLine(given) + "\r\n";
    return ReplaceFileContent(file, text) == 0;
}

}  // namespace

bool HoldsControlCharacter(std::string_view text) {
    for (const char c : text)
        if (ControlCharacter(c)) return true;
    return false;
}

std::string NameOnOneLine(std::string_view name) {
    std::string shown(name);
    for (char& c : shown)
        if (ControlCharacter(c)) c = ' ';
    return shown;
}

std::string ClusterReadableLabel(std::string_view given) {
    std::string label(given);
    for (char& c : label)
        if (c == ' ' || c == ',' || ControlCharacter(c)) c = '_';
    if (!label.empty() && (label.front() == '"' || label.front() == '\'')) label.front() = '_';
    return label;
}

GivenLabels ReadGivenLabels(const fs::path& folder) {
    GivenLabels labels;
    for (auto& [label, given] : ReadNames(folder / kGivenLabelsFile)) labels[label] = std::move(given);
    return labels;
}

GivenColumnNames ReadGivenColumnNames(const fs::path& folder) { return ReadNames(folder / kGivenColumnNamesFile); }

bool WriteGivenLabels(const fs::path& folder, const GivenLabels& labels) {
    return WriteNames(folder / kGivenLabelsFile, GivenColumnNames(labels.begin(), labels.end()));
}

bool WriteGivenColumnNames(const fs::path& folder, const GivenColumnNames& names) {
    return WriteNames(folder / kGivenColumnNamesFile, names);
}

std::string LabelAsGiven(const GivenLabels& labels, std::string_view label) {
    const std::string key(Trimmed(label));
    const auto it = labels.find(key);
    return it == labels.end() ? key : it->second;
}

std::vector<std::string> NamesAsGiven(const fs::path& runFolder, bool variables, std::vector<std::string> labels) {
    if (!variables) {
        const GivenLabels given = ReadGivenLabels(runFolder);
        for (std::string& label : labels)
            if (!label.empty()) label = LabelAsGiven(given, label);
        return labels;
    }
    // A column's label may stand for two names once cut, so the columns go by their place.
    const GivenColumnNames columns = ReadGivenColumnNames(runFolder);
    for (std::size_t k = 0; k < labels.size() && k < columns.size(); ++k)
        if (Trimmed(labels[k]) == columns[k].first) labels[k] = columns[k].second;
    return labels;
}

}  // namespace trov::app
