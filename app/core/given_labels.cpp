/*
 * Turns the names of rows and columns into labels the cluster programs can read, and maps the
 * labels back to the names as given. DistinctClusterLabels builds its labels from
 * ClusterReadableLabel, CutToWidth and NumberSuffix. The Write functions store pairs of label and
 * name in a folder, and the Read functions load them again for LabelAsGiven and NamesAsGiven. Rows
 * are looked up by label, so different names need different labels; columns are looked up by
 * place.
 */
#include "app/core/given_labels.h"

#include <set>
#include <system_error>

#include "platform/replace_file.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The result is a view into the text, so it lives only as long as that text. Text of blanks alone
// gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
// count as below the blank.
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
        // A file that is already missing sets no error, so having nothing to remove is a success.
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

std::string CutToWidth(std::string_view text, std::size_t width) {
    if (text.size() <= width) return std::string(text);
    auto byte = [text](std::size_t p) { return static_cast<unsigned char>(text[p]); };
    // A byte 10xxxxxx continues a character that began before it, at most three bytes back, with
    // a byte 11xxxxxx that says how many bytes it takes. Bytes 10xxxxxx without one are
    // characters of another encoding (Latin-1's "µ" is 0xB5): the cut may fall between them.
    for (std::size_t start = width; start > 0 && width - start < 3 && (byte(start) & 0xC0) == 0x80;) {
        const unsigned char lead = byte(--start);
        if ((lead & 0xC0) == 0x80) continue;
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // With width 24 and "é" in bytes 23 and 24, start is 23 and 23 + 2 is over 24, so the cut
        // falls at 23.
        if (start + length > width) return std::string(text.substr(0, start));
        break;
    }
    return std::string(text.substr(0, width));
}

std::string NumberSuffix(unsigned number) { return (number < 10 ? "_0" : "_") + std::to_string(number); }

std::vector<std::string> RowNamesApart(const std::vector<std::string>& names) {
    // taken starts with every given name, so a number never makes a name that a later row has:
    // "Sample", "Sample", "Sample_01" become "Sample", "Sample_02", "Sample_01".
    std::set<std::string> taken(names.begin(), names.end()), seen;
    std::map<std::string, unsigned> repeats;
    std::vector<std::string> apart;
    apart.reserve(names.size());
    for (const std::string& name : names) {
        if (seen.insert(name).second) {
            apart.push_back(name);
            continue;
        }
        unsigned& number = repeats[name];
        std::string shown;
        do {
            shown = name + NumberSuffix(++number);
        } while (!taken.insert(shown).second);
        apart.push_back(std::move(shown));
    }
    return apart;
}

std::vector<std::string> DistinctClusterLabels(const std::vector<std::string>& names) {
    // Each name once, in the order of its first row, and the names each cut form stands for.
    std::vector<std::string> distinct;
    std::map<std::string, std::string> labels;
    std::map<std::string, std::vector<std::string>> alike;
    for (const std::string& name : names) {
        // try_emplace puts an empty label in as a mark, so a repeated name is passed over here and
        // gets its label at the end.
        if (!labels.try_emplace(name).second) continue;
        distinct.push_back(name);
        alike[CutToWidth(ClusterReadableLabel(name), kClusterLabelWidth)].push_back(name);
    }
    std::set<std::string> taken;
    // Cut forms that stand for one name stay as they are and are taken first, so that the numbered
    // labels below step round them.
    for (const auto& [cut, group] : alike)
        if (group.size() == 1) {
            labels[group.front()] = cut;
            taken.insert(cut);
        }
    for (const std::string& name : distinct) {
        const std::string cut = CutToWidth(ClusterReadableLabel(name), kClusterLabelWidth);
        const std::vector<std::string>& group = alike[cut];
        // The whole group is numbered when its first name comes up, so its other names are
        // skipped.
        if (group.size() < 2 || group.front() != name) continue;
        // The count runs on through the group: "A B" and "A,B" both read "A_B" and become "A_B_01"
        // and "A_B_02".
        unsigned number = 0;
        for (const std::string& member : group) {
            std::string label;
            do {
                ++number;
                const std::string suffix = NumberSuffix(number);
                // The cut makes room for the suffix: "_01" leaves 21 of the 24 bytes, "_100"
                // leaves 20. A shortened label can meet one of another group, which the test
                // against taken catches.
                label = CutToWidth(cut, kClusterLabelWidth - suffix.size()) + suffix;
            } while (taken.count(label) != 0);
            taken.insert(label);
            labels[member] = label;
        }
    }
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const std::string& name : names) out.push_back(labels[name]);
    return out;
}

GivenLabels ReadGivenLabels(const fs::path& folder) {
    GivenLabels labels;
    // If a label stands twice in the file, its last line wins.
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

bool KeepGivenLabelsOfSet(const fs::path& combination, const std::vector<fs::path>& sets) {
    std::error_code ec;
    if (fs::exists(combination / kGivenLabelsFile, ec)) return true;
    const auto labels = ReadTextLines(combination / "labels.dat");
    if (!labels || labels->empty()) return true;
    for (const fs::path& set : sets) {
        if (set.empty() || !fs::exists(set / kGivenLabelsFile, ec)) continue;
        // Equal lines mean the same labels in the same order, so the set's names fit the
        // combination; the first such set is taken.
        if (ReadTextLines(set / "labels.dat") == labels) return WriteGivenLabels(combination, ReadGivenLabels(set));
    }
    return true;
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
    // Labels past the last kept column stay as they are, and so does one that differs from the
    // label kept for its place.
    for (std::size_t k = 0; k < labels.size() && k < columns.size(); ++k)
        if (Trimmed(labels[k]) == columns[k].first) labels[k] = columns[k].second;
    return labels;
}

}  // namespace trov::app
