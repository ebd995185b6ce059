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

}  // namespace

std::string ClusterReadableLabel(std::string_view given) {
    std::string label(given);
    for (char& c : label)
        if (c == ' ' || c == '\t' || c == ',') c = '_';
    if (!label.empty() && (label.front() == '"' || label.front() == '\'')) label.front() = '_';
    return label;
}

GivenLabels ReadGivenLabels(const fs::path& folder) {
    GivenLabels labels;
    // A line at a time: the file may come from an archive padded with millions of empty lines.
    TextLineReader file(folder / kGivenLabelsFile);
    for (std::string line; file.Next(line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        labels[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return labels;
}

bool WriteGivenLabels(const fs::path& folder, const GivenLabels& labels) {
    const fs::path file = folder / kGivenLabelsFile;
    std::error_code ec;
    if (labels.empty()) {
        fs::remove(file, ec);
        return !ec;
    }
    std::string text;
    for (const auto& [label, given] : labels) {
        std::string shown = given;
        for (char& c : shown)
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        text += label + "\t" + shown + "\r\n";
    }
    return ReplaceFileContent(file, text) == 0;
}

std::string LabelAsGiven(const GivenLabels& labels, std::string_view label) {
    const std::string key(Trimmed(label));
    const auto it = labels.find(key);
    return it == labels.end() ? key : it->second;
}

}  // namespace trov::app
