/*
 * Keeps the text files of one results folder in step with the dendrogram: its group lists, the
 * archived and numbered copies of its tree, and the labelled copies the windows show. Groups
 * travel as a GroupTable or as vectors of object numbers, trees as vectors of lines.
 * RecordDendrogramEdit drives a take-over: its first hook runs while the edit is still on disk,
 * then TakeTreeOver swaps the files, then the log is written. Nothing is remembered between calls,
 * so the files found in the folder decide which path is taken.
 */
#include "app/results/core/dendrogram_bookkeeping.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "app/core/given_labels.h"
#include "app/core/run_log.h"
#include "app/results/core/dendrogram_undo.h"
#include "app/results/core/view_choices.h"
#include "platform/replace_file.h"
#include "platform/text_lines.h"
#include "views/core/tree_scene.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The error_code form does not throw; a path that cannot be examined counts as absent.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

void Remove(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

bool Rename(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

// Without overwrite_existing a target already there would make the copy fail.
bool CopyOver(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Writes the lines beside the target and renames them into place, so that a failed write
// leaves the old file as it was.
bool WriteLinesInPlace(const fs::path& target, const std::vector<std::string>& lines) {
    // concat extends the full name, so "pie.dat" is written as "pie.dat.new" in the same folder
    // and the rename need not cross volumes.
    const fs::path beside = fs::path(target).concat(".new");
    {
        // Binary mode keeps Windows from turning the "\r\n" written below into "\r\r\n". The block
        // ends before the rename, so the file is closed by then.
        std::ofstream out(beside, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (const std::string& line : lines) out << line << "\r\n";
        if (!out) {
            // Closed first because Windows does not delete a file that is still open this way.
            out.close();
            Remove(beside);
            return false;
        }
    }
    if (Rename(beside, target)) return true;
    Remove(beside);
    return false;
}

// The count line's number; fallback when the line holds none.
int LeafCount(const std::string& field, int fallback) {
    // from_chars does not skip blanks itself. "  12 x" gives 12, since what follows the digits is
    // ignored; "x" or a number too large for int gives the fallback.
    std::size_t p = 0;
    while (p < field.size() && field[p] == ' ') ++p;
    int c = 0;
    const auto [next, ec] = std::from_chars(field.data() + p, field.data() + field.size(), c);
    if (ec != std::errc() || next == field.data() + p) return fallback;
    return c;
}

std::vector<std::string> ReadTree(const fs::path& file, const DendrogramFileRules& rules) {
    if (!rules.wholeLines) return ReadTextFields(file);
    std::optional<std::vector<std::string>> lines = ReadTextLines(file);
    // An unreadable file and an empty one both come back as no lines, which callers test with
    // empty().
    return lines ? std::move(*lines) : std::vector<std::string>{};
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The index-numbered copy of a tree's lines; empty when the tree has no content.
std::vector<std::string> IndexLines(const std::vector<std::string>& tree, const DendrogramFileRules& rules) {
    std::vector<std::string> lines;
    if (tree.empty() || tree[0].empty()) return lines;
    // A tree is an optional title, two head lines, the leaf lines, then the joins. p walks through
    // these parts in that order.
    std::size_t p = 0;
    if (StartsWith(tree[0], "TITLE")) {
        lines.push_back("TITLE ");
        ++p;
    }
    std::string countField;
    // After the loop countField holds the second head line, the one with the number of leaves.
    for (int i = 0; i < 2 && p < tree.size(); ++i, ++p) {
        lines.push_back(tree[p]);
        countField = tree[p];
    }
    const int c = LeafCount(countField, rules.recordCount);
    // Each leaf line gives way to its position: with a count of 3 the next three become " 1 ", " 2
    // " and " 3 ". A count larger than the tree stops at its end, and a count below 1 leaves the
    // remaining lines as they are.
    for (int k = 1; k <= c && p < tree.size(); ++k, ++p) lines.push_back(" " + std::to_string(k) + " ");
    for (; p < tree.size(); ++p) lines.push_back(tree[p]);
    return lines;
}

// Whether a tree holds the labels and joins its count line promises.
bool WholeTree(const std::vector<std::string>& tree, const DendrogramFileRules& rules) {
    std::size_t p = !tree.empty() && StartsWith(tree[0], "TITLE") ? 1 : 0;
    // p now counts the title, if any, and the two head lines, so tree[p - 1] is the count line.
    p += 2;
    if (tree.size() < p) return false;
    const long n = LeafCount(tree[p - 1], rules.recordCount);
    if (n < 1) return false;
    // n leaves are joined by n - 1 joins, 2n - 1 lines together. A titled tree of 3 leaves needs 3
    // + 5 = 8 lines; extra lines are accepted.
    return tree.size() >= p + static_cast<std::size_t>(2 * n - 1);
}

void ErrorLine(const std::string& text) { WriteReportLine(false, true, text, false, 0); }

// No value means the file could not be opened, while an empty file gives an empty string.
// TakeTreeOver needs the difference to know whether to restore a backup or remove it.
std::optional<std::string> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace

std::vector<std::string> ReadTextFields(const fs::path& file, std::size_t maxFields) {
    std::vector<std::string> fields;
    std::ifstream in(file, std::ios::binary);
    if (!in) return fields;
    // Read as it is parsed, never whole: only the fields taken are held.
    std::streambuf& text = *in.rdbuf();
    constexpr int kEnd = std::char_traits<char>::eof();
    // sgetc looks at the next character without taking it and sbumpc takes it, so each loop below
    // can stop on a separator and leave it for the code after it.
    const auto peek = [&text] { return text.sgetc(); };
    const auto skip = [&text] { text.sbumpc(); };
    while (fields.size() < maxFields && peek() != kEnd) {
        while (peek() == ' ' || peek() == '\t') skip();
        std::string field;
        if (peek() == '"') {
            skip();
            // Commas and line ends inside the quotes belong to the field. The next quote closes
            // it, as there is no escape for a quote, and the text from there to the separator is
            // dropped.
            for (int c = peek(); c != kEnd && c != '"'; c = peek()) {
                field += static_cast<char>(c);
                skip();
            }
            if (peek() == '"') skip();
            while (peek() != kEnd && peek() != ',' && peek() != '\n') skip();
        } else {
            for (int c = peek(); c != kEnd && c != ',' && c != '\n'; c = peek()) {
                field += static_cast<char>(c);
                skip();
            }
            // The line feed ended the field, so the carriage return of a CR LF is still on it.
            // Other trailing characters, blanks included, stay.
            if (!field.empty() && field.back() == '\r') field.pop_back();
        }
        fields.push_back(std::move(field));
        const int ended = peek();
        // A line end that closes the file adds no field: "a,b\r\n" gives "a" and "b", because the
        // outer loop finds the end of the file next.
        if (ended == kEnd) break;
        skip();  // the comma or line end
        // A comma right before a line end ends one field, not two.
        if (ended == ',' && (peek() == '\n' || peek() == '\r')) {
            // Takes the line end that follows the comma, so "a,\r\nb" gives "a" and "b" without an
            // empty field between them.
            if (peek() == '\r') skip();
            if (peek() != kEnd) skip();
        }
    }
    return fields;
}

// Outside the table the answer is 0, the same value that marks the end of a group.
std::int32_t GroupTable::at(int member, int group) const {
    if (member < 1 || group < 1 || member > n_ || group > n_) return 0;
    // Groups lie one after another, n_ cells each: with n_ = 4, member 2 of group 3 is cell 2 * 4
    // + 1 = 9. Code that fills the table through data() must keep to this order.
    return cells_[static_cast<std::size_t>(group - 1) * n_ + (member - 1)];
}

void GroupTable::set(int member, int group, std::int32_t object) {
    if (member < 1 || group < 1 || member > n_ || group > n_) return;
    cells_[static_cast<std::size_t>(group - 1) * n_ + (member - 1)] = object;
}

// The side is the total number of members, so no group can be too long: groups of 2 and 3 make a 5
// x 5 table. An empty group leaves a 0 as its first member, which Groups() reads as the end of the
// table.
GroupTable GroupTable::Of(const std::vector<std::vector<std::int32_t>>& groups) {
    int n = 0;
    for (const auto& members : groups) n += static_cast<int>(members.size());
    GroupTable table(n);
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t j = 0; j < groups[g].size(); ++j)
            table.set(static_cast<int>(j + 1), static_cast<int>(g + 1), groups[g][j]);
    return table;
}

std::vector<std::vector<std::int32_t>> GroupTable::Groups() const {
    std::vector<std::vector<std::int32_t>> out;
    // The bound by n_ matters for a full table, where no 0 follows the last group or member.
    for (int g = 1; g <= n_ && at(1, g) >= 1; ++g) {
        std::vector<std::int32_t> members;
        for (int j = 1; j <= n_ && at(j, g) >= 1; ++j) members.push_back(at(j, g));
        out.push_back(std::move(members));
    }
    return out;
}

std::string RepeatedLetterGroupName(int group) {
    if (group < 1) return {};
    // Group 26 is "Z"; group 27 has 26 / 26 + 1 = 2 letters and remainder 0, so it is "AA", and 28
    // is "BB", not "AB".
    const int repeat = (group - 1) / 26 + 1;
    return std::string(static_cast<std::size_t>(repeat), static_cast<char>('A' + (group - 1) % 26));
}

ClusterListing ClusterListingText(float cut, const GroupTable& groups,
                                  const std::function<std::string(int group)>& groupName,
                                  const std::function<std::string(std::int32_t object)>& label) {
    ClusterListing out;
    out.text = "The current clusters at cut-level " + ListedCutLevel(cut) + ":\r\n\r\n";
    const auto all = groups.Groups();
    for (std::size_t g = 0; g < all.size(); ++g) {
        out.text += "Group " + groupName(static_cast<int>(g + 1)) + " (" + std::to_string(all[g].size()) + "):\r\n";
        for (const std::int32_t k : all[g]) {
            const std::string digits = std::to_string(k);
            // Object 42 gets three blanks. The test keeps the unsigned subtraction from wrapping
            // around for numbers of more than five digits.
            const std::string fill(digits.size() < 5 ? 5 - digits.size() : 0, ' ');
            out.text += "Sample # " + fill + digits + ":\t" + label(k) + "\r\n";
        }
        out.text += "\n";
    }
    out.groups = static_cast<int>(all.size());
    return out;
}

// Without groups this writes an empty file, where WriteUpdateFile removes its own.
bool WriteClustersFile(const fs::path& file, const GroupTable& groups,
                       const std::function<std::string(std::int32_t object)>& label) {
    std::vector<std::string> lines;
    const auto all = groups.Groups();
    for (std::size_t g = 0; g < all.size(); ++g)
        for (const std::int32_t k : all[g]) lines.push_back(label(k) + "\t" + std::to_string(g + 1));
    return WriteLinesInPlace(file, lines);
}

std::string ClusterListingMessage(const std::string& text) {
    if (text.empty() || text.size() >= 1024) return "List of sample groups has been added to the logfile.";
    return text;
}

int WriteUpdateFile(const fs::path& folder, const GroupTable& groups, const std::string& fileName) {
    return WriteUpdateFile(folder, groups.Groups(), fileName);
}

int WriteUpdateFile(const fs::path& folder, const std::vector<std::vector<std::int32_t>>& all,
                    const std::string& fileName) {
    const fs::path file = folder / fileName;
    Remove(file);
    int lines = 0;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (std::size_t g = 0; g < all.size(); ++g)
            for (const std::int32_t k : all[g]) {
                out << k << "    " << (g + 1) << "\r\n";
                ++lines;
            }
    }
    // Comes after the block so that the stream is closed before the file is removed.
    if (lines == 0) Remove(file);
    return lines;
}

int WriteUpdateFileOfTree(const fs::path& folder, const fs::path& treeFile,
                          std::vector<std::vector<std::int32_t>>* groupsOut, float* cutOut, const std::string& fileName) {
    // The -1 asks for the cut the tree file carries itself; the cut used comes back through
    // cutOut, which may be null.
    const auto groups = views::TreeFileGroups(treeFile, -1.0f, cutOut);
    if (groupsOut) *groupsOut = groups;
    return WriteUpdateFile(folder, groups, fileName);
}

// Picks the same source as TakeTreeOver, so when called before the take-over it lists the groups
// of the tree about to be taken over.
RecordedTreeGroups WriteUpdateFileOfRecordedTree(const fs::path& folder) {
    const fs::path edited = folder / "tree_mod.dat";
    RecordedTreeGroups out;
    WriteUpdateFileOfTree(folder, Exists(edited) ? edited : folder / "dendrogram.dat", &out.groups, &out.cut);
    return out;
}

std::string WithLogLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Only a line feed without a carriage return before it gets one: "a\nb\r\n" becomes
        // "a\r\nb\r\n". The test for position 0 comes first so that nothing before the text is
        // read.
        if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) out += '\r';
        out += text[at];
    }
    return out;
}

void AppendLogLines(const fs::path& log, const std::vector<std::string>& lines) {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    // A text of several lines (a group listing, whose groups end in a line feed alone) goes in
    // with each of its lines ended as the log's own lines are.
    for (const std::string& line : lines) out << WithLogLineEnds(line) << "\r\n";
}

bool WriteIndexDendrogram(const fs::path& from, const fs::path& to, const DendrogramFileRules& rules) {
    const std::vector<std::string> lines = IndexLines(ReadTree(from, rules), rules);
    if (lines.empty()) return false;
    return WriteLinesInPlace(to, lines);
}

namespace {

// Takes the edited tree over as "dendrogram.dat"; false when nothing was replaced.
bool TakeTreeOver(const fs::path& folder, const DendrogramBookkeepingNames& names, const DendrogramFileRules& rules) {
    const fs::path dendrogram = folder / "dendrogram.dat";
    const fs::path treeMod = folder / "tree_mod.dat";
    const fs::path log = folder / names.logFile;
    // Without an edit, as after new data, the current dendrogram is its own source and is archived
    // and rewritten by the same steps.
    const bool edit = Exists(treeMod);
    const fs::path source = edit ? treeMod : dendrogram;
    const std::vector<std::string> edited = ReadTree(source, rules);
    // An empty, unreadable or cut-short edit replaces nothing.
    if (edited.empty() || edited[0].empty() || (rules.wholeTreeOnly && !WholeTree(edited, rules))) {
        // A refused edit is removed, since its mere presence would start another take-over at the
        // next call of RecordDendrogramEdit.
        if (edit) Remove(treeMod);
        ErrorLine("The dendrogram " + source.string() + " is empty or incomplete and was not taken over.");
        return false;
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < edited.size(); ++i) {
        if (i == 0 && StartsWith(edited[0], "TITLE")) {
            if (rules.keepTitleWord) lines.push_back("TITLE ");
        } else {
            lines.push_back(edited[i]);
        }
    }
    // The replaced tree is kept as a copy first; should the new tree not go in, the copy's
    // earlier content comes back.
    const bool hadTree = Exists(dendrogram);
    // The first take-over fills dendrogram_original.dat, which is never overwritten here
    // afterwards; later ones reuse dendrogram_modified.dat for the tree replaced last.
    const fs::path original = folder / "dendrogram_original.dat";
    const bool first = !Exists(original);
    const fs::path backup = first ? original : folder / "dendrogram_modified.dat";
    // Read before the copy overwrites it, as this is the only source for putting the backup back.
    const std::optional<std::string> backupBefore = ReadBytes(backup);
    if (hadTree && !ReplaceByCopy(dendrogram, backup)) {
        ErrorLine("Unable to keep a copy of " + dendrogram.string() + " as " + backup.string() + ".");
        return false;
    }
    if (ReplaceFileContent(dendrogram, JoinLines(lines)) != 0) {
        if (hadTree) {
            // With no earlier content the backup was created just now, so undoing it means
            // removing it.
            if (backupBefore) ReplaceFileContent(backup, *backupBefore);
            else Remove(backup);
        }
        ErrorLine("Unable to write " + dendrogram.string() + ".");
        return false;
    }
    if (hadTree) AppendLogLines(log, {"", (first ? names.originalSaved : names.previousSaved) + backup.string()});
    // The edit goes only once its content stands in dendrogram.dat; after a failed write above it
    // is still there for another try.
    if (edit) Remove(treeMod);
    const fs::path wells = folder / "dendrogram_wells.dat";
    if (Exists(wells)) ReplaceByCopy(dendrogram, wells);
    // The new tree is in place from here on, so a failure with the index copies still answers
    // true. The index is built from the lines written, with the title already treated by the
    // rules.
    const std::vector<std::string> index = IndexLines(lines, rules);
    if (index.empty()) return true;
    const fs::path indexFile = folder / "dendrogram_index.dat";
    // If the old index cannot be kept, the index and the clean copy stay as they are.
    if (Exists(indexFile) && !ReplaceByCopy(indexFile, folder / "dendrogram_index_old.dat")) return true;
    if (ReplaceFileContent(indexFile, JoinLines(index)) != 0) return true;
    ReplaceByCopy(indexFile, folder / "dendrogram_clean.dat");
    return true;
}

}  // namespace

bool RecordDendrogramEdit(const fs::path& folder, bool newData, bool& initialGroups, float& userTreeCutoff,
                          const DendrogramBookkeepingHooks& hooks, const DendrogramBookkeepingNames& names,
                          const DendrogramFileRules& rules) {
    const fs::path dendrogram = folder / "dendrogram.dat";
    const fs::path log = folder / names.logFile;
    const bool takeOver = newData || Exists(folder / "tree_mod.dat");
    if (takeOver) {
        // Must come before TakeTreeOver, which removes tree_mod.dat, so that the hook can still
        // read the edited tree.
        if (hooks.writeUpdateFile) hooks.writeUpdateFile();
        TakeTreeOver(folder, names, rules);
        if (hooks.pseudoPie) hooks.pseudoPie(dendrogram);
    } else {
        // The user's cut is reset only when there is neither new data nor an edit; a take-over
        // leaves it alone.
        userTreeCutoff = 0;
    }
    if (initialGroups) AppendLogLines(log, {"", names.initialGroups});
    if (takeOver || initialGroups) {
        std::vector<std::string> lines{""};
        // The first listing is announced by the initial text alone, even after a take-over.
        // Clearing the flag makes later calls log the user's change with its time instead.
        if (!initialGroups) lines.push_back(names.userChanged + (hooks.now ? hooks.now() : std::string()));
        else initialGroups = false;
        lines.push_back(names.listing);
        AppendLogLines(log, lines);
        // The hook adds the groups themselves, so it follows the line that announces them.
        if (hooks.listGroups) hooks.listGroups();
    }
    return takeOver;
}

bool WriteViewNames(const fs::path& folder, const std::vector<std::string>& labels,
                    const std::vector<std::string>& names) {
    std::string text;
    // names may be shorter than labels or empty; labels without a partner get no line.
    for (std::size_t k = 0; k < labels.size() && k < names.size(); ++k) {
        const std::string name = NameOnOneLine(names[k]);
        const std::size_t first = name.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        // Cuts the blanks at both ends: "  Oak 1 " has its first other character at 2 and its last
        // at 6, so 5 characters are taken.
        const std::string shown = name.substr(first, name.find_last_not_of(' ') - first + 1);
        if (shown != labels[k] && !labels[k].empty()) text += labels[k] + "\t" + shown + "\r\n";
    }
    const fs::path file = folder / trov::views::kItemNamesFile;
    if (!text.empty()) return ReplaceFileContent(file, text) == 0;
    std::error_code ec;
    fs::remove(file, ec);
    // Removing a file that is not there sets no error, so having no names to keep counts as
    // success.
    return !ec;
}

// Expects pie.dat and dendrogram.dat in their numbered form, because they are moved to the index
// names as they stand. A second run on the same folder would put labelled files there.
bool WriteLabelledResultFiles(const fs::path& folder, const std::vector<std::string>& labels,
                              const std::vector<std::string>& names) {
    const std::size_t n = labels.size();
    if (n == 0) return true;
    if (!WriteViewNames(folder, labels, names)) return false;
    std::vector<std::string> indexes;
    for (std::size_t k = 1; k <= n; ++k) indexes.push_back(std::to_string(k) + "\t" + labels[k - 1]);
    const fs::path indexesFile = folder / "indexes.dat";
    Remove(indexesFile);
    if (!WriteLinesInPlace(indexesFile, indexes)) return false;
    // The window shows no dendrogram and no pies for so few objects.
    if (n < 3) return true;

    const fs::path pie = folder / "pie.dat";
    if (Exists(pie)) {
        const fs::path pieIndex = folder / "pie_index.dat";
        Remove(pieIndex);
        if (!Rename(pie, pieIndex)) return false;
        // Its head and a line per object are all it is made of.
        const std::vector<std::string> fields = ReadTextFields(pieIndex, n + 1);
        if (fields.empty()) return false;
        std::vector<std::string> lines{fields[0]};
        for (std::size_t k = 1; k <= n && k < fields.size(); ++k) {
            // Leading blanks are already dropped by ReadTextFields, so the first blank ends the
            // object number. It is kept with the rest: "7 0.2 0.8" with label "X" becomes "X 0.2
            // 0.8".
            const std::size_t blank = fields[k].find(' ');
            lines.push_back(labels[k - 1] + (blank == std::string::npos ? fields[k] : fields[k].substr(blank)));
        }
        if (!WriteLinesInPlace(pie, lines)) return false;
    }

    const fs::path dendrogram = folder / "dendrogram.dat";
    if (!Exists(dendrogram)) return true;
    const fs::path index = folder / "dendrogram_index.dat";
    const fs::path wells = folder / "dendrogram_wells.dat";
    Remove(index);
    Remove(wells);
    if (!Rename(dendrogram, index)) return false;
    // At most a title, the head, a label per object and the joins between them.
    const std::vector<std::string> fields = ReadTextFields(index, 2 * n + 2);
    // The limit of 2n + 2 fields is 1 title, 2 head lines, n labels and n - 1 joins: 8 for three
    // objects.
    if (fields.empty()) return false;
    std::vector<std::string> lines;
    std::size_t p = 0;
    lines.push_back(fields[p++]);
    // With a title one more line is copied here, so that p stands on the first leaf line after the
    // next step either way.
    if (StartsWith(fields[0], "TITLE") && p < fields.size()) lines.push_back(fields[p++]);
    if (p < fields.size()) lines.push_back(fields[p++]);
    // The label goes in by position; the number in the leaf line is not looked at. The leaves must
    // therefore stand in object order.
    for (std::size_t k = 1; k <= n && p < fields.size(); ++k, ++p) lines.push_back(labels[k - 1]);
    for (std::size_t j = 1; j < n && p < fields.size(); ++j, ++p) lines.push_back(fields[p]);
    if (!WriteLinesInPlace(dendrogram, lines)) return false;
    if (!CopyOver(dendrogram, wells)) return false;
    // Reached only when there is a dendrogram; a folder with pies alone gets no pie_wells.dat.
    if (Exists(pie) && !CopyOver(pie, folder / "pie_wells.dat")) return false;
    return true;
}

}  // namespace trov::app
