/*
 * Prepares the combined geometry file from a coordinates file in two passes. The first reads the
 * headers and works out the run label of each fragment; the second copies lines, switching the
 * copying on or off at each header according to the picks. Picks are matched by run label where
 * they are one, else by fragment name, and their text also finds the cluster number. Headers and
 * run labels are parallel lists in file order, so both passes must recognise the same lines as
 * headers.
 */
#include "app/results/core/fragment_viewer_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "app/core/given_labels.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::string TrimRightBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string TrimBlanks(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The integer part of the number the text begins with (blanks before it skipped).
std::optional<int> LeadingInteger(const std::string& text) {
    // "03" gives 3 and "2.7x" gives 2, while "x2" gives nothing. Infinities and values beyond the
    // int range are refused before the cast, whose result would otherwise be undefined.
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value) || std::fabs(value) > 2147483647.0) return std::nullopt;
    return static_cast<int>(std::trunc(value));
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::optional<std::vector<std::string>> lines = ReadTextLines(file);
    if (!lines) throw std::runtime_error("cannot read " + file.string());
    return std::move(*lines);
}

}  // namespace

bool IsFragmentHeader(const std::string& line) { return line.find(kFragmentMarker) != std::string::npos; }

// Fragment 1 goes by the bare reference code; a suffix starts with number 2.
std::string FragmentName(const std::string& refcode, int number) {
    return number <= 1 ? refcode : refcode + NumberSuffix(static_cast<unsigned>(number));
}

// Expects a line that IsFragmentHeader accepts, for without the marker the whole line would become
// the reference code. "ABCDEF **FRAG** 3" gives ABCDEF and 3; trailing blanks go first, or the
// last field would be empty.
FragmentHeader ReadFragmentHeader(const std::string& line) {
    const std::string trimmed = TrimRightBlanks(line);
    const std::size_t blank = trimmed.rfind(' ');
    const std::string last = blank == std::string::npos ? trimmed : trimmed.substr(blank + 1);
    const std::optional<int> number = LeadingInteger(last);
    if (!number) throw std::runtime_error("no fragment number in: " + line);
    FragmentHeader h;
    h.refcode = TrimBlanks(trimmed.substr(0, trimmed.find(kFragmentMarker)));
    h.number = *number;
    h.name = FragmentName(h.refcode, h.number);
    return h;
}

bool SelectedLineMatches(const std::string& line, const FragmentHeader& fragment) {
    const std::string s = TrimBlanks(line);
    // The run labels each fragment by its name, which holds the refcode's own "_" (a user's
    // "my_acid.cif" gives my_acid, my_acid_02): that name is the fragment whatever it holds.
    if (s == fragment.name) return true;
    // The number is parted off at the last "_": the name before it may hold "_" of its own.
    const std::size_t underscore = s.rfind('_');
    int number = 1;
    std::string name = s;
    if (underscore != std::string::npos) {
        // A text after "_" that is no number names no fragment.
        const std::optional<int> k = LeadingInteger(s.substr(underscore + 1));
        if (!k) return false;
        number = *k;
        // Only fragment 1 can still match at this point, since any other would have equalled its
        // full name above. So "ABCDEF_01" is cut to "ABCDEF" and matches fragment 1, whose name
        // bears no number.
        if (fragment.number == 1) name = s.substr(0, underscore);
    }
    return name == fragment.name && number == fragment.number;
}

// Three refcodes "sample_b" become sample_b_01, sample_b_02 and sample_b_03, exactly 11 characters
// each. A refcode longer than 8 characters loses part of its suffix to the cut.
std::vector<std::string> RunLabels(const std::vector<FragmentHeader>& fragments) {
    // As the symmetry mapping names the rows it hands to the cluster program: codes are compared
    // as they stand at each step, so that a renamed code is compared again further on.
    constexpr std::size_t kWidth = 11;
    auto cut = [](const std::string& code) { return TrimRightBlanks(code.substr(0, kWidth)); };
    std::vector<std::string> labels;
    labels.reserve(fragments.size());
    for (const FragmentHeader& f : fragments) labels.push_back(cut(f.refcode));
    // Written as i + 1 so that an empty list does not wrap the unsigned size below zero.
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
        int count = 1;
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            if (labels[j] != labels[i]) continue;
            ++count;
            const std::string digits = count < 100 ? std::string(count < 10 ? "0" : "") + std::to_string(count) : "**";
            labels[j] = cut(labels[j] + "_" + digits);
        }
        // The first of a group is renamed last, because the inner loop compares the later ones
        // with its old text.
        if (count > 1) labels[i] = cut(labels[i] + "_01");
    }
    return labels;
}

std::vector<ClusterEntry> ReadClusterTable(const fs::path& file) {
    std::vector<ClusterEntry> table;
    for (const std::string& line : ReadLines(file)) {
        ClusterEntry e;
        // A line "A", TAB, "1", TAB, "3" gives label A and cluster 3; a line without a TAB serves
        // as both label and cluster.
        e.label = line.substr(0, line.find('\t'));
        const std::size_t tab = line.rfind('\t');
        e.cluster = tab == std::string::npos ? line : line.substr(tab + 1);
        table.push_back(std::move(e));
    }
    return table;
}

int ClusterNumberOf(const std::vector<ClusterEntry>& table, const std::string& label) {
    for (const ClusterEntry& e : table)
        if (e.label == label) return LeadingInteger(e.cluster).value_or(0);
    return 0;
}

std::vector<std::string> WriteSearchFile(const fs::path& coordinates, const fs::path& searchFile,
                                         const std::vector<std::string>* selected,
                                         const std::vector<ClusterEntry>& clusters, std::vector<std::string>* unshown,
                                         const GivenLabels& given) {
    // The coordinates are read and their headers parsed before the output is opened, so an
    // unreadable file or a header without a number throws while the old search file is still
    // intact.
    const std::vector<std::string> lines = ReadLines(coordinates);
    std::vector<FragmentHeader> headers;
    for (const std::string& line : lines)
        if (IsFragmentHeader(line)) headers.push_back(ReadFragmentHeader(line));
    const std::vector<std::string> runLabels = RunLabels(headers);
    std::vector<std::string> picks;
    if (selected)
        for (const std::string& line : *selected) picks.push_back(TrimBlanks(line));
    std::vector<bool> isRunLabel(picks.size()), shown(picks.size());
    // A pick that is a run label must not fall back on names. With two structures both cut to
    // "sample_b", the pick "sample_b_01" would match fragment 1 of each by name, but as a run
    // label it takes the first alone.
    for (std::size_t p = 0; p < picks.size(); ++p)
        isRunLabel[p] = std::find(runLabels.begin(), runLabels.end(), picks[p]) != runLabels.end();

    std::ofstream out(searchFile, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + searchFile.string());
    std::vector<std::string> names;
    // Without a selection, lines before the first header are copied too; with one they are
    // dropped.
    bool copying = selected == nullptr;
    std::size_t fragment = 0;
    for (const std::string& line : lines) {
        if (IsFragmentHeader(line)) {
            const FragmentHeader& h = headers[fragment];
            // The index moves on at each header, picked or not, to stay in step with the two
            // lists.
            const std::string& runLabel = runLabels[fragment++];
            // A structure whose name the header cuts is listed by its name as given; a hit whose
            // name is a structure's name as given ("ZIPZAP" beside ZIPZAP.cif) by its run label
            // ("ZIPZAP_01"), as the grid and the views list it.
            const auto kept = given.find(runLabel);
            const bool taken =
                std::any_of(given.begin(), given.end(), [&h](const auto& g) { return g.second == h.name; });
            const std::string& name = kept != given.end() ? kept->second : taken ? runLabel : h.name;
            if (!selected) {
                names.push_back(name);
            } else {
                // Copying is switched off at each header, so the atom lines of an unpicked
                // fragment do not follow those of a picked one.
                copying = false;
                for (std::size_t p = 0; p < picks.size(); ++p) {
                    if (isRunLabel[p] ? picks[p] != runLabel : !SelectedLineMatches(picks[p], h)) continue;
                    names.push_back(name);
                    // The cluster is looked up by the text of the pick, not by the name listed for
                    // the fragment; a pick missing from the table gets 0.
                    out << TrimRightBlanks(line) << "\r\n"
                        << "CLUS\t" << ClusterNumberOf(clusters, picks[p]) << "\r\n";
                    copying = true;
                    shown[p] = true;
                    // The first matching pick settles it, so a fragment is written once even when
                    // several picks name it. One pick may still match several fragments.
                    break;
                }
                // The header is already written in its trimmed form; going on would write it a
                // second time.
                continue;
            }
        }
        if (copying) out << line << "\r\n";
    }
    // Closing flushes the stream, so a write that fails only then is still caught by the test
    // below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + searchFile.string());
    if (unshown) {
        unshown->clear();
        // Blank lines of the selection are not reported. Without a selection there are no picks
        // and the list ends up empty.
        for (std::size_t p = 0; p < picks.size(); ++p)
            if (!picks[p].empty() && !shown[p]) unshown->push_back(picks[p]);
    }
    return names;
}

std::vector<std::string> BuildSearchFile(const fs::path& folder, const fs::path& coordinates,
                                         std::vector<std::string>* unshown) {
    // Read even when nothing is selected, so an unreadable table throws before "search.dat" is
    // touched.
    const std::vector<ClusterEntry> clusters = ReadClusterTable(folder / "clusters.dat");
    const fs::path selectedFile = folder / "selected.dat";
    std::error_code ec;
    const GivenLabels given = ReadGivenLabels(folder);
    // A missing selection file is passed as null and copies everything, whereas a present file
    // without picks leads to no fragment being written.
    if (!fs::exists(selectedFile, ec))
        return WriteSearchFile(coordinates, folder / "search.dat", nullptr, clusters, unshown, given);
    const std::vector<std::string> selected = ReadLines(selectedFile);
    return WriteSearchFile(coordinates, folder / "search.dat", &selected, clusters, unshown, given);
}

// Picks are joined by ", " and the count chooses the wording: one gives "this picked fragment" and
// "that name", two or more the plural forms.
std::string UnshownPicksMessage(const std::vector<std::string>& unshown, const fs::path& coordinates) {
    if (unshown.empty()) return {};
    std::string names;
    for (const std::string& name : unshown) names += (names.empty() ? "" : ", ") + name;
    return "Sorry, " + std::string(unshown.size() == 1 ? "this picked fragment" : "these picked fragments") +
           " cannot be shown, as the coordinates file " + coordinates.string() + " holds no fragment of " +
           (unshown.size() == 1 ? "that name" : "those names") + ": " + names + ".";
}

}  // namespace trov::app
