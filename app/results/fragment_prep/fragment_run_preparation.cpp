#include "app/results/fragment_prep/fragment_run_preparation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/core/edition.h"
#include "app/core/given_labels.h"
#include "app/core/helpers.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/shell/program_values.h"
#include "fragment/frame.h"
#include "fragment/front_calls.h"
#include "platform/list_directed.h"
#include "platform/prompter.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The structure editions map fragments by symmetry; the others take every input as a table.
bool StructureEdition() { return AppTitle() == "dTROV" || AppTitle() == "macroTROV"; }

std::vector<std::string> ChooseCifFilesThroughPrompter() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = "Please select CIFs...";
    request.filter = "Crystallographic Information Files (*.cif)|*.cif;";
    request.multiSelect = true;
    request.fileMustExist = true;
    FileDialogResult result = CurrentPrompter().File(request);
    if (!result.accepted || result.files.empty()) return {std::string()};
    return result.files;
}

// The library's dialogs stay with the host in interactive runs and are taken away (their
// launchers then answer "not shown") while a run goes on unattended.
void SetUpLinkedLibrary(bool interactive) {
    static std::shared_ptr<fragment::DialogLaunchers> heldBack;
    static bool holding = false;
    if (!interactive && !holding) {
        heldBack = fragment::SetDialogLaunchers(nullptr);
        holding = true;
    } else if (interactive && holding) {
        fragment::SetDialogLaunchers(std::move(heldBack));
        heldBack.reset();
        holding = false;
    }
}

FragmentFrontEnd& InstalledFrontEnd() {
    static FragmentFrontEnd frontEnd = LinkedFragmentFrontEnd();
    return frontEnd;
}

// A relative name as seen from the program's folder (the per-user folder stands for it).
std::string FromProgramFolder(const std::string& path) {
    if (path.empty()) return path;
    const fs::path name(path);
    return name.is_absolute() ? path : (UserFolder() / name).string();
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

// Copies with overwrite; a copy of a file onto itself is left alone. False when it failed.
bool CopyOver(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) return true;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

void LogBoth(const std::string& text) { WriteReportLine(true, true, text, false, 0); }

// A table line's fields: split at tabs, or at single blanks when that gives fewer than three
// and the blanks part more of the line. A label and one value apart by a tab stay two fields:
// split at blanks they were one field that holds a tab.
std::vector<std::string_view> Fields(std::string_view line) {
    auto split = [line](char separator) {
        std::vector<std::string_view> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t at = line.find(separator, start);
            fields.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
            if (at == std::string_view::npos) return fields;
            start = at + 1;
        }
    };
    std::vector<std::string_view> fields = split('\t');
    if (fields.size() < 3) {
        std::vector<std::string_view> blanks = split(' ');
        if (blanks.size() > fields.size()) fields = std::move(blanks);
    }
    return fields;
}

std::string_view FirstField(std::string_view line) { return Fields(line).front(); }

// Tells (and logs) which CIF files the walk left out, from the first one it did not add; a
// cancelled choice leaves out one empty name.
void TellCifsLeftOut(const std::vector<std::string>& leftOut) {
    std::string text;
    if (leftOut.size() == 1 && leftOut.front().empty()) {
        text = "No CIF file was chosen, so no structure of a CIF file is included in the run.";
    } else {
        text = "The structure of " + leftOut.front() + " was left out of the run";
        if (leftOut.size() == 2) text += ", and so was that of the CIF file after it: " + leftOut[1];
        for (std::size_t i = 1; leftOut.size() > 2 && i < leftOut.size(); ++i)
            text += (i == 1 ? ", and so were those of the CIF files after it: " : ", ") + leftOut[i];
        text += ".";
    }
    MsgBox(text, MsgStyle::OKOnly, AppTitle());
    LogBoth(text);
}

// A line with nothing but blanks and control characters holds no row: it is skipped like an
// empty line, wherever it stands, so that it never becomes a row without values.
bool BlankLine(std::string_view line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) > ' ' && c != '\x7f') return false;
    return true;
}

// Why the last preparation refused its input, for the user.
std::string& Refusal() {
    static std::string text;
    return text;
}

// A value as the cluster programs read one: the whole item a finite number, "." the decimal point.
bool IsNumberItem(std::string_view item) {
    const char* first = item.data();
    const char* last = first + item.size();
    if (first < last && *first == '+') ++first;
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last && first != last && std::isfinite(value);
}

// The name of a row and where the rest of it starts: a name in double quotes, or all before
// the first tab of a row parted by tabs (blanks around it dropped). None for an empty name,
// and for a row parted by blanks, whose name ends at its first blank and so needs nothing.
std::optional<std::string> GivenName(std::string_view line, std::size_t& rest) {
    if (line.starts_with('"')) {
        std::string name;
        for (std::size_t p = 1; p < line.size(); ++p) {
            if (line[p] != '"') {
                name += line[p];
            } else if (p + 1 < line.size() && line[p + 1] == '"') {
                name += '"';
                ++p;
            } else {
                rest = p + 1;
                return name.find_first_not_of(" \t") == std::string::npos ? std::nullopt
                                                                            : std::optional<std::string>(name);
            }
        }
    }
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || line.find_first_not_of(" \t", tab) == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = line.substr(0, tab);
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    rest = tab;
    return std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
}

// The first value of a row that is no number, if any. The values are what follows the label (a
// name in double quotes, the text before the first tab of a line that has one, else its first
// item), apart at blanks, tabs or commas as the cluster programs take them.
std::optional<std::string> FirstNonNumber(std::string_view line, bool labels) {
    std::vector<std::string> items;
    std::size_t rest = 0;
    if (!labels) {
        items = trov::ListItems(line);
    } else if (GivenName(line, rest)) {
        items = trov::ListItems(line.substr(rest));
    } else if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos) {
        items = trov::ListItems(line.substr(tab + 1));
    } else {
        items = trov::ListItems(line);
        if (!items.empty()) items.erase(items.begin());
    }
    for (const std::string& item : items)
        if (!IsNumberItem(item)) return item;
    return std::nullopt;
}

bool RefcodeName(std::string_view name) {
    return name.starts_with("Refcode") || name.starts_with("refcode") || name.starts_with("REFCODE");
}

// How the table's lines stand before anything is written: whether its first line (after the
// weights line) names the columns, and why it cannot be clustered when a later line is no row
// of numbers. A first line whose values are not all numbers can only be the names row, whatever
// its first cell says. A table that begins with a "Param" line is taken as it stands.
struct TableLayout {
    bool namesRow = false;
    // The first line holds words where values would stand: it is the names row by what it holds.
    bool wordsRow = false;
    // The values of the first row after the names row.
    std::size_t firstRowValues = 0;
    std::string refusal;
};

TableLayout LookAtTable(const std::vector<std::string>& lines, const std::string& table, bool weights,
                        bool namesGiven, bool labels) {
    TableLayout layout;
    std::vector<std::size_t> filled;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!BlankLine(lines[i])) filled.push_back(i);
    std::size_t at = weights ? 1 : 0;
    if (at >= filled.size() || std::string_view(lines[filled[at]]).starts_with("Param")) return layout;
    // A "Refcode" names row makes the rows labelled too.
    const std::string_view firstCell = Fields(lines[filled[at]]).front();
    if (firstCell == "Refcode" || firstCell == "refcode") labels = namesGiven = true;
    layout.wordsRow = FirstNonNumber(lines[filled[at]], labels).has_value();
    layout.namesRow = namesGiven || layout.wordsRow;
    if (layout.namesRow) ++at;
    if (at < filled.size()) {
        const std::string_view row = lines[filled[at]];
        const std::size_t tab = labels ? row.find('\t') : std::string_view::npos;
        const std::size_t items = trov::ListItems(tab != std::string_view::npos ? row.substr(tab + 1) : row).size();
        layout.firstRowValues = labels && tab == std::string_view::npos && items > 0 ? items - 1 : items;
    }
    for (; at < filled.size(); ++at) {
        const std::optional<std::string> item = FirstNonNumber(lines[filled[at]], labels);
        if (!item) continue;
        layout.refusal = "Sorry, " + table + " cannot be clustered: line " + std::to_string(filled[at] + 1) +
                         " holds \"" + *item + "\", which is not a number.\r\n" +
                         "Only the first line of a table may name the columns; every line after it holds " +
                         (labels ? "a label and then numbers" : "numbers only") +
                         ", one line for each object, with \".\" as the decimal point. Correct the line and "
                         "start the run again.";
        break;
    }
    return layout;
}

// The names row as the fragment cluster program reads it: the word over the labels is "Refcode",
// which it drops, and each name after it is a column's. A names row without a word over the labels
// gets one.
std::string NamesRowForFragmentProgram(const std::string& names, std::size_t valueCount) {
    const std::vector<std::string_view> fields = Fields(names);
    if (RefcodeName(fields.front())) return names;
    if (fields.front().empty()) return "Refcode" + names;
    std::size_t given = 0;
    for (const std::string_view f : fields)
        if (!f.empty()) ++given;
    if (given == valueCount) return "Refcode\t" + names;
    return "Refcode" + names.substr(fields.front().size());
}

// A ConQuest search result is text. Why its FGD or COR file (stem + ".fgd", ".cor") cannot be one,
// when it holds control characters that no text holds; empty when both are text or absent.
std::string NotTextRefusal(const std::string& stem) {
    for (const char* kind : {"FGD", "COR"}) {
        const std::string file = stem + (kind[0] == 'F' ? ".fgd" : ".cor");
        std::FILE* f = Exists(file) ? std::fopen(file.c_str(), "rb") : nullptr;
        if (!f) continue;
        bool text = true;
        char buffer[65536];
        for (std::size_t got; text && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text = std::none_of(buffer, buffer + got, [](char c) {
                const auto b = static_cast<unsigned char>(c);
                return b < 9 || (b > 13 && b < 32 && b != 26);
            });
        std::fclose(f);
        if (!text)
            return "Sorry, the file " + file + " is not a ConQuest " + kind +
                   " file: it holds bytes that are not text, as COR and FGD files are, so it holds no fragment to "
                   "cluster.\r\nExport the search result from ConQuest again (its COR and FGD files) and start the run "
                   "on it.";
    }
    return {};
}

// "generate_matrix.dat" as it grows; whatever was written is on disk when the writer ends, so a
// failure midway leaves the part written before it.
class MatrixWriter {
public:
    explicit MatrixWriter(std::string path) : path_(std::move(path)) {}
    ~MatrixWriter() { Flush(); }
    MatrixWriter(const MatrixWriter&) = delete;
    MatrixWriter& operator=(const MatrixWriter&) = delete;

    void Line(std::string_view text) {
        text_.append(text);
        text_ += "\r\n";
    }
    std::string& Text() { return text_; }
    bool Flush() {
        if (flushed_) return ok_;
        flushed_ = true;
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f) return ok_ = false;
        ok_ = std::fwrite(text_.data(), 1, text_.size(), f) == text_.size();
        if (std::fclose(f) != 0) ok_ = false;
        return ok_;
    }

private:
    std::string path_;
    std::string text_;
    bool flushed_ = false;
    bool ok_ = false;
};

// The rows' names as the cluster programs get them. Both take a row apart at blanks, tabs and
// commas, so a name holding one (in a row parted by tabs, or in double quotes) goes with "_" in
// their place; the names as given are kept, by the label "labels.dat" will hold.
class LabelBook {
public:
    // The row, its name in the form the cluster programs read as one item.
    std::string Readable(const std::string& line) {
        std::size_t rest = 0;
        const std::optional<std::string> given = GivenName(line, rest);
        last_.clear();
        if (!given) return line;
        const std::string label = ClusterReadableLabel(*given);
        Keep(label, *given);
        last_ = *given;
        if (std::string_view(line).substr(0, rest) == label) return line;
        return label + line.substr(rest);
    }
    // The last row's name, written with a suffix.
    void Suffixed(const std::string& label, const std::string& suffix) {
        if (!last_.empty()) Keep(label + suffix, last_ + suffix);
    }
    // The names that were altered, by their labels.
    GivenLabels Altered() const {
        GivenLabels altered;
        for (const auto& [label, name] : names_)
            if (name.altered && !name.twice) altered[label] = name.given;
        return altered;
    }
    // The first name altered, and as what; empty when none was.
    const std::pair<std::string, std::string>& Example() const { return example_; }

private:
    // A label that stands for two names is left as it is.
    struct Name {
        std::string given;
        bool altered = false;
        bool twice = false;
    };
    void Keep(const std::string& label, const std::string& given) {
        const bool altered = label != given;
        auto [at, added] = names_.try_emplace(label.substr(0, kClusterLabelWidth), Name{given, altered});
        if (!added) {
            if (at->second.given != given) at->second.twice = true;
            at->second.altered = at->second.altered || altered;
        }
        if (altered && example_.first.empty()) example_ = {given, label};
    }

    std::map<std::string, Name> names_;
    std::string last_;
    std::pair<std::string, std::string> example_;
};

bool CreateEmpty(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    return std::fclose(f) == 0;
}

// Steps of the data matrix: the table becomes "generate_matrix.dat" and its copy
// "processed.dat"; the result as PrepareFragmentRun gives it.
std::int16_t WriteDataMatrix(const std::string& table, const std::string& out, bool countRequested,
                             ControlForm reader) {
    Settings& s = Prefs();
    ProgramValues& program = Program();
    const bool structure = StructureEdition();
    // The pattern cluster program reads the rows right after the header values and weights:
    // no query line and no names row, and rows without labels as they stand.
    const bool plain = reader == ControlForm::Pattern;

    // Read before anything is created, so that a table inside the output folder survives.
    const std::optional<std::vector<std::string>> lines = Exists(table) ? ReadTextLines(table) : std::nullopt;
    // A re-run's table is the program's own selection, its query line and names row ahead of
    // the rows: it is taken as it stands.
    const TableLayout layout = lines && !program.RerunAnalysis ? LookAtTable(*lines, table, s.DBTusingWeights == 1, s.DBThaveVariableNames == 1,
                                                   s.DBThaveLabels == 1)
                                     : TableLayout{};
    // Refused before anything is written, so that nothing is left to cluster.
    if (!layout.refusal.empty()) {
        Refusal() = layout.refusal;
        return 1;
    }
    if (!CreateEmpty(out + "correlations.txt")) return 1;
    MatrixWriter matrix(out + "generate_matrix.dat");
    if (!lines) return 1;
    const std::string workingCopy = out + "dummyfile.dat";
    if (!CopyOver(table, workingCopy)) return 1;

    matrix.Line("1");
    matrix.Line(ListNumber(s.DBTlambdaValue));
    matrix.Line(std::to_string(s.DBTusingWeights));

    std::size_t next = 0;
    auto readLine = [&]() -> const std::string* {
        while (next < lines->size() && BlankLine((*lines)[next])) ++next;
        return next < lines->size() ? &(*lines)[next++] : nullptr;
    };

    std::int32_t count = 1;
    const std::string* first = readLine();
    if (!first) return 1;
    if (s.DBTusingWeights == 1) {
        matrix.Line(*first);
        if (!(first = readLine())) return 1;
    }
    const bool paramLine = std::string_view(*first).starts_with("Param");
    if (structure) {
        if (!paramLine) {
            if (!plain) matrix.Line("Parameter Values for Query: 1");
            count = 2;
        }
    } else {
        count = 2;
    }

    const std::vector<std::string_view> firstFields = Fields(*first);
    if (firstFields.front() == "Refcode" || firstFields.front() == "refcode") {
        // For this run only; the settings file keeps its values.
        s.DBThaveVariableNames = 1;
        s.DBThaveLabels = 1;
    } else if (layout.namesRow) {
        s.DBThaveVariableNames = 1;
    }
    // Lines of the table ahead of its rows that the plain form leaves out: a "Param" line and
    // the names row.
    int ahead = 0;
    if (structure) {
        if (s.DBThaveVariableNames == 0 && !program.RerunAnalysis) {
            std::string header = "Refcode";
            for (std::size_t j = 1; j <= firstFields.size(); ++j) header += "\tVAR" + std::to_string(j) + " (A)";
            if (!plain) matrix.Line(header);
        }
        if (plain) ahead = (paramLine ? 1 : 0) + (s.DBThaveVariableNames == 1 ? 1 : 0);
    } else if (s.DBThaveVariableNames == 1) {
        if (!(first = readLine())) return 1;
    }

    const bool labels = s.DBThaveLabels == 1;
    // The labels flag opens the text; in the plain form it is the table's own.
    if (plain && !labels) matrix.Text()[0] = '0';
    // The table's lines from the first on that are no rows: those the plain form leaves out, or
    // those the fragment cluster program passes over where no query line or names row was made.
    int aheadOfRows = !structure ? 0
                      : plain    ? ahead
                                 : 2 - (paramLine ? 0 : 1) -
                                    (s.DBThaveVariableNames == 0 && !program.RerunAnalysis ? 1 : 0);
    LabelBook book;
    auto asWritten = [&](const std::string& line) {
        if (aheadOfRows > 0) {
            --aheadOfRows;
            return line;
        }
        return labels ? book.Readable(line) : line;
    };
    const std::string firstRow = asWritten(*first);
    if (ahead > 0) {
        --ahead;
    } else if (labels || plain) {
        const bool names = structure && !plain && layout.wordsRow;
        matrix.Line(names ? NamesRowForFragmentProgram(*first, layout.firstRowValues) : firstRow);
    } else {
        matrix.Line(std::to_string(count - 1) + "\t" + firstRow);
    }
    std::string previousLabel = labels ? std::string(FirstField(firstRow)) : std::to_string(count - 1);
    int repeat = 0;
    if (std::count_if(lines->begin(), lines->end(), [](const std::string& l) { return !BlankLine(l); }) < 2) return 1;

    while (const std::string* line = readLine()) {
        ++count;
        const std::string row = asWritten(*line);
        const std::vector<std::string_view> fields = Fields(row);
        const std::string label = labels ? std::string(fields.front()) : std::to_string(count - 1);
        if (ahead > 0) {
            --ahead;
        } else if (program.NumericDataMode && label == previousLabel) {
            ++repeat;
            std::string& text = matrix.Text();
            const std::string suffix = (repeat < 10 ? "_0" : "_") + std::to_string(repeat);
            text += label;
            text += suffix;
            book.Suffixed(label, suffix);
            for (std::size_t f = 1; f < fields.size(); ++f) {
                if (fields[f].empty()) continue;
                text += '\t';
                text.append(fields[f]);
            }
            text += "\r\n";
        } else {
            if (labels || plain) {
                matrix.Line(row);
            } else {
                std::string& text = matrix.Text();
                text += label;
                text += '\t';
                text += row;
                text += "\r\n";
            }
            repeat = 0;
        }
        previousLabel = label;
    }

    if (!matrix.Flush()) return 1;
    const GivenLabels altered = book.Altered();
    if (!WriteGivenLabels(out, altered)) return 1;
    if (!book.Example().first.empty()) {
        const auto& [given, label] = book.Example();
        WriteReportLine(true, false,
                        "Row names holding blanks or commas go to the cluster program with \"_\" in their place (\"" +
                            given + "\" as \"" + label + "\"); the results show the names as given where they can.",
                        false, 0);
    }
    std::error_code ec;
    const std::string processed = out + "processed.dat";
    if (fs::exists(processed, ec) && !fs::equivalent(processed, workingCopy, ec)) fs::remove(processed, ec);
    if (ec) return 1;
    fs::rename(workingCopy, processed, ec);
    if (ec) return 1;
    program.RunInputPath = out + "generate_matrix.dat";

    // The limit applies to the row count as the result gives it: a header row and the "Param"
    // or query line count too.
    if (count > MaxPatterns()) {
        MsgBox("Error: there are " + std::to_string(count) + " fragments, but dTROV can only handle " +
                   std::to_string(MaxPatterns()) + ".",
               MsgStyle::OKOnly);
        return 1;
    }
    return countRequested ? static_cast<std::int16_t>(count) : std::int16_t{0};
}

}  // namespace

std::string EmptyRunInput(const std::string& givenDataPath) {
    const std::string dataPath = FromProgramFolder(givenDataPath);
    std::vector<std::string> files{dataPath};
    if (dataPath.ends_with(".fgd") || dataPath.ends_with(".cor")) {
        const std::string stem = dataPath.substr(0, dataPath.size() - 4);
        files.push_back(stem + (dataPath.ends_with(".fgd") ? ".cor" : ".fgd"));
    }
    for (const std::string& file : files) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        const std::optional<std::vector<std::string>> lines = ReadTextLines(file);
        if (lines && std::all_of(lines->begin(), lines->end(), [](const std::string& l) { return BlankLine(l); }))
            return file;
    }
    return {};
}

const std::string& PreparationRefusal() { return Refusal(); }

FragmentFrontEnd LinkedFragmentFrontEnd() {
    FragmentFrontEnd f;
    f.cifIn = fragment::CallCifIn;
    f.doSymMap = fragment::CallDoSymMap;
    f.chooseCifFiles = ChooseCifFilesThroughPrompter;
    f.setUp = SetUpLinkedLibrary;
    return f;
}

FragmentFrontEnd SetFragmentFrontEnd(FragmentFrontEnd frontEnd) {
    const FragmentFrontEnd linked = LinkedFragmentFrontEnd();
    if (!frontEnd.cifIn) frontEnd.cifIn = linked.cifIn;
    if (!frontEnd.doSymMap) frontEnd.doSymMap = linked.doSymMap;
    if (!frontEnd.chooseCifFiles) frontEnd.chooseCifFiles = linked.chooseCifFiles;
    if (!frontEnd.setUp) frontEnd.setUp = linked.setUp;
    return std::exchange(InstalledFrontEnd(), std::move(frontEnd));
}

namespace {

std::int16_t PrepareInput(const std::string& givenDataPath, const std::string& givenOutputFolder,
                          bool countRequested, bool numericTable, ControlForm reader) {
    try {
        ProgramValues& program = Program();
        Settings& s = Prefs();
        auto asFolder = [](std::string folder) {
            if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
            return folder;
        };
        if (program.RerunAnalysis)
            return WriteDataMatrix(givenDataPath, asFolder(givenOutputFolder), countRequested, reader);

        // From here on relative names are the program folder's, as if it were the current one;
        // the process's current folder itself is left alone.
        const std::string dataPath = FromProgramFolder(givenDataPath);
        const std::string out = asFolder(FromProgramFolder(givenOutputFolder));
        const bool fragmentInput =
            dataPath.ends_with(".fgd") || dataPath.ends_with(".cor") || !(program.NumericDataMode || numericTable);
        if (StructureEdition() && (dataPath.ends_with(".fgd") || dataPath.ends_with(".cor"))) {
            if (std::string refused = NotTextRefusal(dataPath.substr(0, dataPath.size() - 4)); !refused.empty()) {
                Refusal() = std::move(refused);
                return 1;
            }
        }
        program.FragmentGeometryPath = out + "search.fgd";
        program.FragmentCoordinatesPath = out + "search.cor";
        const std::string stem = dataPath.size() >= 4 ? dataPath.substr(0, dataPath.size() - 4) : std::string();
        if (Exists(stem + ".fgd") && !CopyOver(stem + ".fgd", program.FragmentGeometryPath)) return 1;
        if (Exists(stem + ".cor") && !CopyOver(stem + ".cor", program.FragmentCoordinatesPath)) return 1;
        std::string query = FromProgramFolder(program.QueryFileLocation);
        if (query.empty()) {
            const std::size_t dot = dataPath.rfind('.');
            query = (dot == std::string::npos ? std::string() : dataPath.substr(0, dot + 1)) + "cqs";
        }
        if (Exists(query) && !CopyOver(query, out + "search.cqs")) return 1;
        const std::string processedPath = out + "processed.dat";

        std::string table = dataPath;
        if (StructureEdition() && fragmentInput) {
            FragmentFrontEnd& front = InstalledFrontEnd();
            front.setUp(!program.UnattendedRun && !program.QuietRun);
            const std::string runLog = RunLogFile();
            const std::string lookup = runLog + "lut.dat";
            std::error_code ec;
            if (Exists(lookup)) fs::remove(lookup, ec);
            if (program.IncludeCIFs == 1) {
                const std::vector<std::string> cifs = front.chooseCifFiles();
                auto walked = cifs.begin();
                for (; walked != cifs.end(); ++walked) {
                    if (!walked->ends_with(".cif")) break;
                    const std::int32_t added =
                        front.cifIn(program.FragmentGeometryPath, program.FragmentCoordinatesPath, *walked, runLog, 1);
                    if (program.CIFsTheSame == 0 && Exists(lookup)) fs::remove(lookup, ec);
                    if (added != 0) break;
                }
                // The run goes on without what the walk did not add: the user is told which.
                if (walked != cifs.end()) TellCifsLeftOut(std::vector<std::string>(walked, cifs.end()));
            }
            // What the mapping writes: an earlier run's, left in the folder until this run
            // starts, would pass for this one's.
            for (const std::string& own : {out + "search_selected.fgd", out + "search_selected.cor", processedPath})
                if (Exists(own)) fs::remove(own, ec);
            const std::int32_t mapped = front.doSymMap(
                program.FragmentGeometryPath, program.FragmentCoordinatesPath, out + "search_selected.fgd",
                out + "search_selected.cor", processedPath, runLog, s.ClusterVerbose ? 1 : 0,
                s.DBTshowAdvancedSymmetryGUI == 0 ? 1 : 0, out + "pre_processing_log.txt", s.DBTcalculationMode);
            if (mapped == 2) {
                MsgBox(kCorParseError, MsgStyle::OKOnly, AppTitle());
                LogBoth(kCorParseError);
                // No matrix was written, so no caller may go on to cluster.
                return 1;
            }
            if (mapped != 0) return -1;
            if (Exists(out + "search_selected.cor")) {
                fs::rename(program.FragmentCoordinatesPath, out + "search_original.cor", ec);
                if (ec) return 1;
                program.FragmentCoordinatesPath = out + "search_selected.cor";
            } else {
                LogBoth(kNoSelectedCorWarning);
            }
            if (!Exists(processedPath)) {
                LogBoth(kNoParameterTableWarning);
                return 1;
            }
            table = processedPath;
        }

        // A similarity matrix is told by the file's own name ("correlations.txt" as a run copies
        // it, "run_correlations.txt"); the folders it lies in say nothing of what it holds. A
        // table the user chose as raw numeric data is a table, whatever its name.
        if (!numericTable && GetFileNamePart(givenDataPath).find("correlations") != std::string::npos) {
            program.RunInputPath = out + "correlations.txt";
            return 0;
        }
        return WriteDataMatrix(table, out, countRequested, reader);
    } catch (...) {
        return 1;
    }
}

}  // namespace

std::string EmptyRunInputText(const std::string& file) {
    if (file.ends_with(".cor") || file.ends_with(".fgd"))
        return "Sorry, the file " + file + " is empty, so the ConQuest search result holds no fragment to cluster.\r\n"
               "Export the search result from ConQuest again (its COR and FGD files) and start the run on it.";
    return "Sorry, the table " + file + " is empty: it holds no row to cluster.\r\n"
           "Give a table with one line for each object, a label and then numbers (its first line may name the "
           "columns), and start the run again.";
}

std::int16_t PrepareFragmentRun(const std::string& givenDataPath, const std::string& givenOutputFolder,
                                bool countRequested, bool numericTable, ControlForm reader) {
    Refusal().clear();
    // Checked first: the run's own logs lie in that folder and could never say why it failed.
    const std::string out = Program().RerunAnalysis ? givenOutputFolder : FromProgramFolder(givenOutputFolder);
    if (!FolderWritable(out)) {
        Refusal() = UnwritableOutputFolderText(out);
        return 1;
    }
    const std::int16_t result = PrepareInput(givenDataPath, givenOutputFolder, countRequested, numericTable, reader);
    if (result != 0 && Refusal().empty()) {
        if (const std::string empty = EmptyRunInput(givenDataPath); !empty.empty()) Refusal() = EmptyRunInputText(empty);
    }
    return result;
}

}  // namespace trov::app
