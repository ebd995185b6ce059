#include "app/results/fragment_prep/fragment_run_preparation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

#include "app/core/edition.h"
#include "app/core/given_labels.h"
#include "app/core/helpers.h"
#include "app/core/numeric_file_kind.h"
#include "app/core/run_log.h"
#include "app/core/search_result_files.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/results/fragment_prep/coordinate_copy.h"
#include "app/shell/program_values.h"
#include "fragment/cif_in.h"
#include "fragment/data_input.h"
#include "fragment/frame.h"
#include "fragment/front_calls.h"
#include "fragment/query_file.h"
#include "pattern/io/thousands.h"
#include "pattern/io/workbook.h"
#include "platform/byte_order_mark.h"
#include "platform/column_spread.h"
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

constexpr const char* kNoCifsForATable =
    "\"Select CIFs to include in calculation\" is ticked, but a run on a numeric table or a correlation matrix takes "
    "no CIF files (they join the fragments of a ConQuest search result): none were asked for.";

// A table line's fields: split at tabs, or at single blanks when that gives fewer than three
// and the blanks part more of the line. A label and one value apart by a tab stay two fields:
// split at blanks they were one field that holds a tab.
std::vector<std::string_view> Fields(std::string_view line) {
    auto split = [&line](char separator) {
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
        // Blanks that align the first cell (pandas' to_string) part no cell.
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        std::vector<std::string_view> blanks = split(' ');
        if (blanks.size() > fields.size()) fields = std::move(blanks);
    }
    return fields;
}

// The items joined by ", ".
std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// Tells (and logs) which structures of CIF files the walk left out from the first it did not
// add: that one, the structures after it in its file, and the CIF files after it. A cancelled
// choice leaves out one empty name.
void TellCifsLeftOut(const std::string& first, const std::vector<std::string>& laterInFile,
                     const std::vector<std::string>& laterFiles) {
    std::string text;
    if (first.empty() && laterFiles.empty()) {
        text = "No CIF file was chosen, so no structure of a CIF file is included in the run.";
    } else {
        text = "The structure of " + first + " was left out of the run";
        if (!laterInFile.empty())
            text += std::string(", and so ") +
                    (laterInFile.size() == 1 ? "was the structure after it in that file: "
                                             : "were the structures after it in that file: ") +
                    Listed(laterInFile);
        if (!laterFiles.empty())
            text += std::string(laterInFile.empty() ? ", and so " : "; so ") +
                    (laterFiles.size() == 1 ? "was that of the CIF file after it: "
                                            : "were those of the CIF files after it: ") +
                    Listed(laterFiles);
        text += ".";
    }
    MsgBox(text, MsgStyle::OKOnly, AppTitle());
    LogBoth(text);
}

// A structure of a CIF file: the data block it is read from (its name, and its place in the
// file from 1; 0: the file's first that holds atom sites), how the user is told of it, and its
// name as given in the run's listings: the file's name, and its block where the file holds
// several structures (with the block's place where only that tells it apart).
struct CifStructure {
    std::string block;
    std::int32_t place = 0;
    std::string title;
    std::string given;
};

// The structures of a chosen CIF file, in its order. Each data block that holds atom sites is a
// structure of its own, taken by its place, whatever the names of the blocks; where the file holds
// one block (or cannot be read, which the reader then says), the file is one structure as it
// always was. The blocks that are no structure are said in the run log.
std::vector<CifStructure> CifStructures(const std::string& file) {
    const std::string stem = GetFileNamePart(file.substr(0, file.size() - 4));
    std::string failure;
    const std::vector<fragment::CifStructureBlock> blocks = fragment::ReadCifBlocks(file, failure);
    if (!failure.empty() || blocks.size() <= 1) return {{"", 0, file, stem}};
    const auto structures = std::count_if(blocks.begin(), blocks.end(),
                                          [](const fragment::CifStructureBlock& b) { return b.HoldsAtomSites(); });
    std::vector<CifStructure> found;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const fragment::CifStructureBlock& b = blocks[k];
        const std::string caption = fragment::CifBlockCaption(blocks, k);
        if (!b.HoldsAtomSites()) {
            LogBoth("The data block data_" + b.name +
                    (fragment::CifBlockNeedsItsPlace(blocks, k) ? " (block " + std::to_string(k + 1) + " of the file)"
                                                                : std::string()) +
                    " of " + file +
                    " holds no atom sites (no loop of _atom_site_label and _atom_site_fract_x, y and z), so it is no "
                    "structure and is left out of the run.");
            continue;
        }
        found.push_back({b.name, static_cast<std::int32_t>(k + 1), fragment::CifStructureTitle(file, caption),
                         structures > 1 ? stem + " (" + caption + ")" : stem});
    }
    // No block holds atom sites: the reader says so, as for a file of one block.
    if (found.empty()) return {{"", 0, file, stem}};
    return found;
}

// The names as given of the structures appended to the run's coordinate file, by the labels the
// parameter table gives them: they are the file's last blocks, in their order. Each structure is
// listed by its name as given, also where the label holds it numbered (a CIF named as a hit of
// the search: "ZIPZAP" beside the hit's "ZIPZAP_01"); a name that another row is listed by
// already goes numbered apart, as a table's repeated names do.
GivenLabels StructureNamesByLabel(const std::string& fgd, const std::string& cor,
                                  const std::vector<std::string>& appended) {
    GivenLabels names;
    if (appended.empty()) return names;
    const std::vector<std::string> labels = fragment::BlockLabels(cor, fragment::CountSearchAtoms(fgd));
    if (labels.size() < appended.size()) return names;
    const std::size_t first = labels.size() - appended.size();
    // Every row as it is listed, the hits by their labels: the structures' names are kept apart
    // from them and from each other.
    std::vector<std::string> listed;
    std::vector<std::size_t> rows;
    for (std::size_t b = 0; b < labels.size(); ++b) {
        if (labels[b].empty()) continue;  // left out of the table
        listed.push_back(b < first ? labels[b] : appended[b - first]);
        rows.push_back(b);
    }
    const std::vector<std::string> apart = RowNamesApart(listed);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (rows[k] < first) continue;
        const std::string& label = labels[rows[k]];
        if (apart[k] != label) names[label] = apart[k];
    }
    return names;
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

// The line of the input the last preparation could not read, "line N of FILE".
std::string& RefusedLine() {
    static std::string text;
    return text;
}

// How the last preparation read the user's table.
std::string& ReadingOfTable() {
    static std::string text;
    return text;
}

// Whether the table the last preparation wrote began with a names row.
bool& NamesRowOfTable() {
    static bool namesRow = false;
    return namesRow;
}

// A table's lines as an editor shows them: a UTF-8 byte-order mark before the first is dropped,
// and a table whose lines end in CR alone is parted at those. (A CR within a line of a table that
// has line feeds stays a character of that line.)
std::optional<std::vector<std::string>> ReadTableLines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text(trov::WithoutByteOrderMark(all));
    if (trov::LinesEndInCarriageReturns(text)) std::replace(text.begin(), text.end(), '\r', '\n');
    return trov::SplitTextLines(text);
}

// numpy's comments in a table, as savetxt writes its header and footer ("# " before each line),
// which loadtxt passes over: the lines of them before the first row (after a weights line) and
// after the last. The last before the rows names the columns when it names as many as the rows
// hold values, or one fewer (genfromtxt with names=True takes it so); the others are remarks.
struct SavetxtComments {
    std::vector<std::size_t> remarks;
    std::optional<std::size_t> names;
};

bool SavetxtComment(std::string_view line) {
    return line.starts_with("# ") || line.starts_with("#\t") || line == "#" || line == "#\r";
}

SavetxtComments FindSavetxtComments(const std::vector<std::string>& lines, bool weights) {
    std::vector<std::size_t> filled;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find_first_not_of(" \t\r") != std::string::npos) filled.push_back(i);
    std::size_t from = weights ? 1 : 0, to = filled.size();
    SavetxtComments found;
    std::vector<std::size_t> header;
    while (from < to && SavetxtComment(lines[filled[from]])) header.push_back(filled[from++]);
    while (to > from && SavetxtComment(lines[filled[to - 1]])) found.remarks.push_back(filled[--to]);
    // Comments alone are no table's.
    if (from == to) return {};
    const std::size_t values = trov::ListItems(lines[filled[from]]).size();
    for (std::size_t k = header.size(); k-- > 0;) {
        const std::size_t names = trov::ListItems(std::string_view(lines[header[k]]).substr(1)).size();
        if (!found.names && names > 0 && (names == values || names + 1 == values)) found.names = header[k];
        else found.remarks.push_back(header[k]);
    }
    std::sort(found.remarks.begin(), found.remarks.end());
    return found;
}

// Sets numpy's comments aside (SavetxtComments): the remarks become blank lines, and the names
// line loses its "# ". The names line as written, and a note for the table's reading naming the
// remarks; empty when there are none.
std::pair<std::string, std::string> SetAsideSavetxtComments(std::vector<std::string>& lines, bool weights) {
    const SavetxtComments comments = FindSavetxtComments(lines, weights);
    std::string header, note;
    if (comments.names) {
        header = lines[*comments.names];
        lines[*comments.names].erase(0, std::min<std::size_t>(2, lines[*comments.names].size()));
    }
    for (std::size_t k = 0; k < comments.remarks.size(); ++k) {
        const std::size_t i = comments.remarks[k];
        note += (k == 0 ? "" : k + 1 == comments.remarks.size() ? " and " : ", ") + std::to_string(i + 1);
        lines[i].clear();
    }
    if (!note.empty())
        note = (comments.remarks.size() == 1 ? "line " + note + " is a comment" : "lines " + note + " are comments") +
               " (\"# \" before it, as numpy's savetxt writes its header and footer), passed over as numpy's loadtxt "
               "passes it over";
    return {header, note};
}

// A value in the form the cluster programs read one: the whole item a number, "." the decimal
// point, the exponent marked by E or D. Whether they can hold its size is judged apart.
bool IsNumberItem(std::string_view item) { return trov::IsListRealForm(item); }

// A tab-parted line's cells, blanks around each dropped.
std::vector<std::string> TabCells(std::string_view line) {
    std::vector<std::string> cells;
    for (std::size_t start = 0;;) {
        const std::size_t tab = std::min(line.find('\t'), line.size());
        std::string_view cell = line.substr(start, tab - start);
        const std::size_t first = cell.find_first_not_of(" \r");
        cells.emplace_back(first == std::string_view::npos
                               ? std::string_view()
                               : cell.substr(first, cell.find_last_not_of(" \r") - first + 1));
        if (tab == line.size()) return cells;
        line = line.substr(tab + 1);
    }
}

// Numbers in a table parted by tabs written with commas between groups of three digits
// ("4,790.5", a spreadsheet's "#,##0.0" kept in its text), which the cluster programs would part
// at the commas. Where every number with a comma between digits is so grouped and the table
// writes a decimal point (after the groups or in a number of its own), the commas part thousands,
// as pandas' read_csv(thousands=",") reads them: the cells are written without them, and note says
// so. Where no decimal point tells a comma of thousands from a decimal comma ("1,197"), refusal
// names the first such cell's line; both stay empty for any other table.
struct TableThousands {
    std::string note;
    std::string refusal;
};

TableThousands ReadThousands(std::vector<std::string>& lines, bool weights, bool labels) {
    std::size_t grouped = 0, points = 0, others = 0, firstLine = 0;
    std::string firstCell, digits;
    std::size_t filled = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (BlankLine(lines[i]) || (weights && filled++ == 0) || lines[i].find('\t') == std::string::npos) continue;
        const std::vector<std::string> cells = TabCells(lines[i]);
        for (std::size_t j = labels ? 1 : 0; j < cells.size(); ++j) {
            bool point = false;
            if (pattern::io::GroupedNumber(cells[j], digits, point)) {
                if (grouped++ == 0) {
                    firstLine = i + 1;
                    firstCell = cells[j];
                }
                if (point) ++points;
            } else if (IsNumberItem(cells[j])) {
                if (cells[j].find('.') != std::string::npos) ++points;
            } else {
                for (std::size_t k = 1; k + 1 < cells[j].size(); ++k)
                    if (cells[j][k] == ',' && std::isdigit(static_cast<unsigned char>(cells[j][k - 1])) &&
                        std::isdigit(static_cast<unsigned char>(cells[j][k + 1]))) {
                        ++others;
                        break;
                    }
            }
        }
    }
    TableThousands reading;
    if (grouped == 0 || others > 0) return reading;
    const std::string where = "line " + std::to_string(firstLine) + " holds \"" + firstCell + "\"";
    if (points == 0) {
        reading.refusal = where + ", a number whose comma parts thousands or stands as a decimal comma (" +
                          firstCell + " as " + std::string(firstCell).replace(firstCell.find(','), 1, ".") +
                          "), and no number of the table has a decimal point that tells which.\r\nSave the table "
                          "with its numbers written without commas between thousands and with \".\" as the decimal "
                          "point, and start the run again.";
        return reading;
    }
    for (std::string& line : lines) {
        if (BlankLine(line) || line.find('\t') == std::string::npos || line.find(',') == std::string::npos) continue;
        std::vector<std::string> cells = TabCells(line);
        std::string rewritten;
        for (std::size_t j = 0; j < cells.size(); ++j) {
            bool point = false;
            if (j >= (labels ? 1u : 0u) && pattern::io::GroupedNumber(cells[j], digits, point)) cells[j] = digits;
            rewritten += (j == 0 ? "" : "\t") + cells[j];
        }
        line = rewritten;
    }
    reading.note = "its numbers are written with commas between groups of three digits (" + where +
                   "), read as thousands, as pandas' read_csv(thousands=\",\") reads them";
    return reading;
}

// Joins pandas' column names of two levels, as its to_csv(sep="\t") writes a frame whose columns
// are a MultiIndex (read back by read_csv(header=[0, 1], index_col=0)): the first line names the
// upper level over each column, the second the lower, the second after an empty first cell; then,
// when the index has a name, a line of that name alone. The first line
// becomes the names row, each column named by both levels ("size length") and the index's name
// over the labels; the others are blank. A note for the table's reading; empty for any other table
// (a second line of numbers or values left out alone is a row without its label).
bool MissingValueItem(std::string_view item);

std::string JoinTwoLevelColumnNames(std::vector<std::string>& lines, bool weights) {
    std::vector<std::size_t> filled;
    for (std::size_t i = 0; i < lines.size() && filled.size() < (weights ? 5u : 4u); ++i)
        if (!BlankLine(lines[i])) filled.push_back(i);
    const std::size_t at = weights ? 1 : 0;
    if (filled.size() < at + 3) return {};
    const std::vector<std::string> upper = TabCells(lines[filled[at]]), lower = TabCells(lines[filled[at + 1]]);
    const auto named = [](const std::vector<std::string>& cells) {
        return cells.size() >= 2 && std::none_of(cells.begin() + 1, cells.end(), [](const std::string& c) {
                   return c.empty();
               });
    };
    if (lower.size() != upper.size() || !named(upper) || !named(lower) || !lower.front().empty()) return {};
    if (std::all_of(lower.begin() + 1, lower.end(),
                    [](const std::string& c) { return IsNumberItem(c) || MissingValueItem(c); }))
        return {};
    // The index's name: its first cell alone.
    std::size_t rowsFrom = at + 2;
    std::string corner;
    const std::vector<std::string> index = TabCells(lines[filled[at + 2]]);
    if (index.size() == upper.size() && !index.front().empty() &&
        std::all_of(index.begin() + 1, index.end(), [](const std::string& c) { return c.empty(); })) {
        corner = index.front();
        rowsFrom = at + 3;
    }
    if (rowsFrom >= filled.size() || TabCells(lines[filled[rowsFrom]]).size() != upper.size()) return {};
    std::string names = corner;
    for (std::size_t j = 1; j < upper.size(); ++j) names += "\t" + upper[j] + " " + lower[j];
    const std::string first = std::to_string(filled[at] + 1), second = std::to_string(filled[at + 1] + 1);
    std::string note = "lines " + first + " and " + second + " name the columns in two levels, as pandas writes them "
                       "(read back by read_csv(header=[0, 1])), each column named by both (\"" + upper[1] + " " +
                       lower[1] + "\")";
    if (rowsFrom == at + 3)
        note += ", and line " + std::to_string(filled[at + 2] + 1) + " holds the name of the labels' column (\"" +
                corner + "\") alone";
    lines[filled[at]] = names;
    for (std::size_t k = at + 1; k < rowsFrom; ++k) lines[filled[k]].clear();
    return note;
}

// Whether the cluster programs can hold the number: they keep each value in single precision.
bool HeldByClusterPrograms(std::string_view item) {
    float value = 0.0f;
    return trov::ParseListReal(item, value);
}

// The name of a row and where the rest of it starts: a name in double quotes, all before the
// first tab of a row parted by tabs (blanks around it dropped), or the first word of a row parted
// by blanks when it holds a control character (a carriage return within the line, a vertical
// tab), which the cluster programs would part or keep. None for an empty name, and for a row
// parted by blanks whose first word needs nothing.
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
    if (tab == std::string_view::npos) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::nullopt;
        const std::size_t end = std::min(line.find(' ', start), line.size());
        const std::string_view word = line.substr(start, end - start);
        if (!HoldsControlCharacter(word)) return std::nullopt;
        rest = end;
        return std::string(word);
    }
    if (line.find_first_not_of(" \t", tab) == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = line.substr(0, tab);
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    rest = tab;
    return std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
}

// The values of a row: what follows the label (a name in double quotes, the text before the
// first tab of a line that has one, else its first item), apart at blanks, tabs or commas as the
// cluster programs take them.
std::vector<std::string> ValueItems(std::string_view line, bool labels) {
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
    return items;
}

// The first value of a row that is no number, if any.
std::optional<std::string> FirstNonNumber(std::string_view line, bool labels) {
    for (const std::string& item : ValueItems(line, labels))
        if (!IsNumberItem(item)) return item;
    return std::nullopt;
}

// The first value of a row that is no number the cluster programs can hold, if any.
std::optional<std::string> FirstNotHeld(std::string_view line, bool labels) {
    for (const std::string& item : ValueItems(line, labels))
        if (!IsNumberItem(item) || !HeldByClusterPrograms(item)) return item;
    return std::nullopt;
}

bool RefcodeName(std::string_view name) {
    return name.starts_with("Refcode") || name.starts_with("refcode") || name.starts_with("REFCODE");
}

// How a row lines up as the cluster programs read it: the values after its label, or why the row
// cannot be read as a label and its values (the words after "line N ").
struct RowReading {
    std::size_t values = 0;
    std::string fault;
    // The fault is how the table parts its cells (commas, values joined by commas), which the
    // table saved otherwise mends, rather than this line alone.
    bool partedOtherwise = false;
};

// A text of a row to quote in a message, cut when long.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    return "\"" + std::string(text.substr(0, kLongest)) + (text.size() > kLongest ? "...\"" : "\"");
}

// How a table whose cells are parted otherwise than by tabs or blanks is saved so that it is read.
constexpr const char* kSaveTabSeparated = "Save it as tab-separated text (a spreadsheet's \"Text (Tab delimited)\")";

std::string CommaSeparatedFault(std::string_view row) {
    return "holds " + Quoted(row) +
           ", its cells parted by commas: the table is comma-separated, and a table's cells are parted by tabs or "
           "blanks. " + kSaveTabSeparated + ", where names may hold blanks, and start the run again.";
}

// A line without tabs whose cells the commas part, and whose first cell holds a blank ("Sample 01,
// 1.0, 2.5"): parted at the blanks too, it would lose the name's second word to the values.
bool CommaCellWithBlank(std::string_view line) {
    const std::size_t comma = line.find(',');
    if (line.find('\t') != std::string_view::npos || comma == std::string_view::npos) return false;
    const std::string_view cell = line.substr(0, comma);
    const std::size_t first = cell.find_first_not_of(' ');
    return first != std::string_view::npos && cell.find(' ', first) < cell.find_last_not_of(' ');
}

// Why a row whose item holds commas is not read as written, when the commas part its cells rather
// than stand as decimal commas: a row of cells parted by commas alone (a comma-separated table,
// whose names may hold blanks), or values joined by commas after a tab or blank. Empty otherwise.
// commaCells: the table may be comma-separated (it has no names row parted by tabs or blanks
// alone, which would say how its cells are parted).
std::string CommaJoinedFault(std::string_view row, std::string_view item, bool commaCells) {
    const bool pointed = item.find('.') != std::string_view::npos;
    // Parted by commas into more cells than by blanks: the commas part it ("A 1,0.5,2.1"), not
    // the blanks ("A 1,5 2,1").
    std::size_t words = 0;
    for (std::size_t p = 0; (p = row.find_first_not_of(' ', p)) != std::string_view::npos; p = row.find(' ', p))
        ++words;
    const auto cells = static_cast<std::size_t>(std::count(row.begin(), row.end(), ',')) + 1;
    if (commaCells && row.find('\t') == std::string_view::npos && cells > words) return CommaSeparatedFault(row);
    if (pointed)
        return "holds " + Quoted(item) +
               ", values joined by commas alone: a value needs a tab or a blank after the comma before it. Part the "
               "values by tabs or blanks (a spreadsheet's \"Text (Tab delimited)\" parts them by tabs) and start the "
               "run again.";
    return {};
}

// Why the items of a row, as the cluster programs take them apart (at blanks, tabs and commas,
// a quoted item whole), are not its items apart at blanks and tabs, which is how they count the
// columns: a quote left open, or a comma inside an item. partedOtherwise: set when the commas part
// the row's cells or join its values (CommaJoinedFault).
std::string ItemFault(std::string_view row, const std::vector<std::string_view>& parted, bool commaCells,
                      bool& partedOtherwise) {
    for (const std::string_view item : parted) {
        const char quote = item.front();
        if (quote != '\'' && quote != '"') continue;
        const std::size_t from = static_cast<std::size_t>(item.data() - row.data()) + 1;
        std::size_t close = row.find(quote, from);
        while (close != std::string_view::npos && close + 1 < row.size() && row[close + 1] == quote)
            close = row.find(quote, close + 2);
        if (close == std::string_view::npos)
            return std::string("opens a quote (") + quote +
                   ") that it does not close: the rest of the line would be read as one item.";
    }
    for (const std::string_view item : parted) {
        const std::size_t read = trov::ListItems(item).size();
        if (read != 1 && item.find(',') != std::string_view::npos) {
            if (std::string joined = CommaJoinedFault(row, item, commaCells); !joined.empty()) {
                partedOtherwise = true;
                return joined;
            }
            return SeveralValuesFault(item);
        }
    }
    return "holds quotes or commas that part its items otherwise than its blanks and tabs do.";
}

// The row as the preparation hands it to the cluster programs (its name in the one-word form)
// and how they read it. commaCells: as CommaJoinedFault takes it.
RowReading ReadTableRow(const std::string& line, bool labels, bool commaCells) {
    RowReading row;
    std::size_t rest = 0;
    const std::optional<std::string> given = labels ? GivenName(line, rest) : std::nullopt;
    if (given && line.starts_with('"') && rest < line.size() && line[rest] != ' ' && line[rest] != '\t' &&
        line[rest] != ',') {
        row.fault = "holds the name \"" + *given + "\" in quotes with nothing between it and the value after it.";
        return row;
    }
    const std::size_t tab = line.find('\t');
    const bool quoted = line.starts_with('"');
    if (labels && !given &&
        ((!quoted && tab != std::string::npos && line.find_first_not_of(' ') == tab) ||
         (quoted && trov::ListItems(line).front().find_first_not_of(" \t") == std::string::npos))) {
        row.fault = "has no label: its first cell is empty.";
        return row;
    }
    const std::string written = given ? ClusterReadableLabel(*given) + line.substr(rest) : line;
    std::vector<std::string_view> parted;
    for (std::size_t p = 0; p < written.size();) {
        const std::size_t start = written.find_first_not_of(" \t\r", p);
        if (start == std::string::npos) break;
        p = std::min(written.find_first_of(" \t\r", start), written.size());
        parted.push_back(std::string_view(written).substr(start, p - start));
    }
    const std::vector<std::string> items = trov::ListItems(written);
    if (items.size() != parted.size()) {
        row.fault = ItemFault(written, parted, commaCells, row.partedOtherwise);
        return row;
    }
    row.values = items.size() - (labels && !items.empty() ? 1 : 0);
    return row;
}

// A names row as the fragment cluster program gets it: its cells, and how many of them name a
// column (NamesRowForFragmentProgram).
struct NamesRowCells {
    char separator = '\t';
    std::vector<std::string_view> cells;
    std::size_t named = 0;
    // Its first cell names a column or the labels ("Refcode"), rather than standing empty.
    bool cornerWord = false;
};
NamesRowCells ReadNamesRow(std::string_view names);

// The columns whose values do not vary from row to row (trov::ColumnVaries), which add nothing to
// the distances, as the run log names them: '3 ("Trace")', by the names row where it names every
// column. rowLines: the rows' indices in lines, each holding values values; namesLine: the
// names row's index, none when the table has none.
std::vector<std::string> StillColumns(const std::vector<std::string>& lines, const std::vector<std::size_t>& rowLines,
                                      bool labels, std::size_t values, std::optional<std::size_t> namesLine);

// Why a table written in UTF-16 is refused (its lines as read apart at line feeds); empty for
// any other table.
std::string Utf16Refusal(const std::vector<std::string>& lines, const std::string& table) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (!trov::WrittenInUtf16(text)) return {};
    return "Sorry, " + table + " cannot be clustered: " + WrittenInUtf16Fault("table");
}

// Why a table that is a spreadsheet workbook is refused (pattern::io::WorkbookKind, on its first
// megabyte); empty for any other file.
std::string WorkbookRefusal(const std::string& table) {
    std::ifstream in(table, std::ios::binary);
    std::string head(std::size_t{1} << 20, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    const pattern::io::Workbook kind = pattern::io::WorkbookKind(head);
    if (kind == pattern::io::Workbook::None) return {};
    return "Sorry, " + table + " cannot be clustered: it is " + std::string(pattern::io::WorkbookName(kind)) +
           ", not text, and a workbook is not read.\r\n" + kSaveTabSeparated + " and start the run on that file.";
}

// In a table parted by tabs (its names row, or most of its rows, parted by tabs), a row whose
// cells after its name are empty holds no value, whatever its name holds: "Sample 4<TAB>" is the
// row "Sample 4" with its value left out, not "Sample" and 4. (A table parted by blanks may end
// its lines in a tab.) namesLine: the index of the names row in lines, none when it has none.
void NoValuesInEmptyCells(const std::vector<std::string>& lines, std::optional<std::size_t> namesLine,
                          const std::vector<std::size_t>& rowLines, bool labels, std::vector<RowReading>& rows) {
    auto valuesAfterTab = [&](std::size_t i) {
        const std::size_t tab = lines[i].find('\t');
        return tab != std::string::npos && lines[i].find_first_not_of(" \t\r", tab) != std::string::npos;
    };
    const auto parted = static_cast<std::size_t>(std::count_if(rowLines.begin(), rowLines.end(), valuesAfterTab));
    if (!labels || !((namesLine && valuesAfterTab(*namesLine)) || parted * 2 > rowLines.size())) return;
    for (std::size_t k = 0; k < rows.size() && k < rowLines.size(); ++k) {
        const std::string_view line = lines[rowLines[k]];
        const std::size_t tab = line.find('\t');
        if (rows[k].fault.empty() && tab != std::string_view::npos && !valuesAfterTab(rowLines[k]) &&
            line.substr(0, tab).find_first_not_of(' ') != std::string_view::npos)
            rows[k].values = 0;
    }
}

// A cell that holds nothing: blanks, or nothing in quotes (R writes the cell over the labels as "").
bool EmptyCell(std::string_view cell) {
    const std::size_t first = cell.find_first_not_of(' ');
    if (first == std::string_view::npos) return true;
    cell = cell.substr(first, cell.find_last_not_of(' ') - first + 1);
    return cell == "\"\"" || cell == "''";
}

// A line parted by tabs whose first cell is empty and whose other cells hold something: the names
// row over labelled rows, whatever its names are (wavelengths are numbers). No row lacks its label.
bool EmptyCornerNamesRow(std::string_view line) {
    const std::size_t tab = line.find('\t');
    return tab != std::string_view::npos && EmptyCell(line.substr(0, tab)) &&
           line.find_first_not_of(" \t", tab) != std::string_view::npos;
}

// The column (from 1, as a spreadsheet counts them) of a row's first empty cell between the
// tabs, or else the commas, that part its cells: a value left out, as pandas writes a missing
// value ("1.2,,3.4"). 0 when every cell holds something, or nothing parts the cells so. The
// label's cell is judged apart.
std::size_t EmptyCellColumn(std::string_view line, bool labels) {
    const char separator = line.find('\t') != std::string_view::npos ? '\t'
                           : line.find(',') != std::string_view::npos ? ','
                                                                     : '\0';
    if (separator == '\0') return 0;
    std::size_t column = 0;
    for (std::size_t start = 0;; ++column) {
        const std::size_t end = std::min(line.find(separator, start), line.size());
        const std::string_view cell = line.substr(start, end - start);
        if ((column > 0 || !labels) && cell.find_first_not_of(" \r") == std::string_view::npos) return column + 1;
        if (end == line.size()) return 0;
        start = end + 1;
    }
}

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string_view WithoutBlanksAround(std::string_view text);

// A number as a spreadsheet writes it under a regional format whose decimal separator is a
// comma: a comma in place of the decimal point ("12,1").
bool DecimalCommaNumber(std::string_view cell) {
    const std::size_t comma = cell.find(',');
    if (comma == std::string_view::npos || cell.find(',', comma + 1) != std::string_view::npos) return false;
    std::string pointed(cell);
    pointed[comma] = '.';
    return IsNumberItem(pointed);
}

// How a line reads parted at its semicolons: whether its cells after the first are numbers (one
// at least; an empty cell is a value left out), and whether one is written with a decimal comma.
struct SemicolonCells {
    bool numbers = false;
    bool decimalCommas = false;
};

SemicolonCells ReadSemicolonCells(std::string_view line) {
    SemicolonCells read;
    std::size_t start = line.find(';');
    if (start == std::string_view::npos) return read;
    bool number = false;
    while (start++ < line.size()) {
        const std::size_t end = std::min(line.find(';', start), line.size());
        std::string_view cell = line.substr(start, end - start);
        cell.remove_prefix(std::min(cell.find_first_not_of(" \t\r"), cell.size()));
        cell = cell.substr(0, cell.find_last_not_of(" \t\r") + 1);
        if (IsNumberItem(cell)) {
            number = true;
        } else if (DecimalCommaNumber(cell)) {
            number = read.decimalCommas = true;
        } else if (cell.find_first_of(" \t") != std::string_view::npos &&
                   !(cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')) {
            // A cell that blanks or tabs part: the semicolons stand within a cell of another layout.
            // (A word, as R writes NA or a factor's level, quoted or not, is a cell of its own.)
            return {};
        }
        start = end;
    }
    read.numbers = number;
    return read;
}

// A table whose cells are parted by semicolons, as a spreadsheet exports one under a regional
// format whose decimal separator is a comma (and R's write.csv2): every line from the first row on
// (the first line may name the columns) reads as a first cell and numbers parted at semicolons
// (words among them: NA, a factor's level), which part no values for the cluster programs. The first such line (an index in lines), and whether the table's
// numbers are written with decimal commas; none for any other table. rows: the indices of the
// lines that hold something, from the first line of the table on.
struct SemicolonTable {
    std::size_t line = 0;
    bool decimalCommas = false;
};

std::optional<SemicolonTable> PartedBySemicolons(const std::vector<std::string>& lines,
                                                 const std::vector<std::size_t>& rows) {
    if (rows.size() < 2) return std::nullopt;
    std::optional<SemicolonTable> table;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const SemicolonCells cells = ReadSemicolonCells(lines[rows[k]]);
        if (!cells.numbers) {
            if (k == 0) continue;
            return std::nullopt;
        }
        if (!table) table = SemicolonTable{rows[k], false};
        table->decimalCommas = table->decimalCommas || cells.decimalCommas;
    }
    return table;
}

// A names row parted by commas and blanks (no tab) whose names hold blanks ("Name, Width 1, Width
// 2"): parted at its commas it names the values columns (and the labels' one, or not), but a
// names row without tabs is parted at its blanks. The first name that holds a blank; empty for any
// other names row.
std::string BlankInCommaPartedName(std::string_view names, std::size_t values) {
    if (names.find('\t') != std::string_view::npos || names.find(',') == std::string_view::npos) return {};
    std::vector<std::string_view> cells;
    for (std::size_t start = 0;;) {
        const std::size_t comma = std::min(names.find(',', start), names.size());
        const std::string_view cell = WithoutBlanksAround(names.substr(start, comma - start));
        if (!cell.empty()) cells.push_back(cell);
        if (comma == names.size()) break;
        start = comma + 1;
    }
    if (cells.size() != values && cells.size() != values + 1) return {};
    for (const std::string_view cell : cells)
        if (cell.find(' ') != std::string_view::npos) return std::string(cell);
    return {};
}

// How the table's lines stand before anything is written: whether its first line (after the
// weights line) names the columns; why it cannot be clustered when a later line is no row of
// numbers, a row does not line up with the others, it holds too few rows for the run or more
// than the edition takes; and, for the log, how it was read. A first line whose values are not
// all numbers can only be the names row, whatever its first cell says; so is one whose first cell
// is empty (names that are numbers). A table that begins with
// a "Param" line is taken as it stands.
struct TableLayout {
    bool namesRow = false;
    // The names row was decided by what the table holds (a table the user gave), not by the
    // settings: the preparation takes it so.
    bool decided = false;
    // The first line holds words where values would stand, or cells after an empty first one: it is
    // the names row by what it holds.
    bool wordsRow = false;
    // The values of the first row after the names row.
    std::size_t firstRowValues = 0;
    std::string refusal;
    // Which line named the columns and how many rows were read (a table the user gave).
    std::string reading;
};

// Why the weights line does not weigh the columns of the rows (values each, as line valuesLine
// holds): a weight that is no number, or another count of weights. Empty when it does.
std::string WeightsLineFault(std::string_view line, std::size_t values, std::size_t valuesLine) {
    const std::vector<std::string> weights = trov::ListItems(line);
    for (const std::string& weight : weights)
        if (!IsNumberItem(weight)) return "holds \"" + weight + "\", which is not a number.";
    if (weights.size() == values) return {};
    return "holds " + Counted(weights.size(), "weight", "weights") + " where line " + std::to_string(valuesLine) +
           " holds " + Counted(values, "value", "values") + ".";
}

// A value left out as the writers write one (numpy's and pandas' nan, R's NA, the other words
// pandas reads as missing): a number to the program that wrote it, which no column is named by.
bool MissingValueItem(std::string_view item) {
    for (const std::string_view marker : {"nan", "NaN", "NAN", "-nan", "-NaN", "NA", "N/A", "n/a", "<NA>", "#N/A",
                                          "NULL", "null", "None"})
        if (item == marker) return true;
    return false;
}

// An infinite value as numpy and R write one: a number to them, though no cluster program holds it.
bool InfiniteItem(std::string_view item) {
    if (item.starts_with('-') || item.starts_with('+')) item.remove_prefix(1);
    for (const std::string_view marker : {"inf", "Inf", "INF", "infinity", "Infinity"})
        if (item == marker) return true;
    return false;
}

// A cell that holds no value as a spreadsheet or a lab writes one: a spreadsheet's error
// ("#DIV/0!", "#VALUE!", "#N/A"), a dash or a dot alone, "n.d." and the like, or a value below a
// limit ("<0.05"). No column is named so: a first line holding one among numbers is a row.
bool MarkItem(std::string_view item) {
    if (item.empty()) return false;
    if (item.front() == '#' && item.size() > 2 && (item.back() == '!' || item.back() == '?' || item == "#N/A"))
        return true;
    if (std::none_of(item.begin(), item.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return true;
    if ((item.front() == '<' || item.front() == '>') && item.size() > 1) return true;
    for (const std::string_view mark : {"n.d.", "n.d", "nd", "ND", "N.D.", "n/d", "N/D", "n.a.", "N.A.", "na", "bdl",
                                        "BDL", "b.d.l.", "LOD", "LOQ", "tr", "trace"})
        if (item == mark) return true;
    return false;
}

// What a table's first line (after a weights line) holds that says whether it names the columns,
// as its writer put it there: words where values stand; an empty first cell before names (pandas
// and R over labels without a name); numbers only, one cell fewer than the rows under it hold (R's
// write.table, no cell over the labels); the numbers 0, 1, 2 ... (pandas names so the columns of a
// frame given none, over a table without labels); numbers in quotes over rows whose numbers have
// none (R quotes names); after a word that is no label of the kind of those under it (the labels'
// name, as pandas and R write it over them), numbers naming each column apart; or, without labels,
// numbers going one way far outside the values under them. Else it is a row: its
// first cell a label shaped as the labels under it, or a number (numpy numbers its rows); or a
// row holding a value left out, a spreadsheet's error or a lab's mark where numbers stand.
// IndexName, and RowByLabel (a row labelled by a word without digits, as the labels' name could
// be, whose numbers go one way as names do), are the readings that rest on the first cell's kind
// alone: the run log says how to take the other.
enum class NamesRowBy {
    Row,
    RowByLabel,
    Words,
    EmptyCorner,
    CellShort,
    CountedNames,
    QuotedNames,
    IndexName,
    NumbersApart
};

// A label's first cell as written: before the first tab, else its first item.
std::string LabelCell(std::string_view line) {
    if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos)
        return std::string(WithoutBlanksAround(line.substr(0, tab)));
    const std::vector<std::string> items = trov::ListItems(line);
    return items.empty() ? std::string() : items.front();
}

// A label's kind: how it begins (a number, a capitalised word, capitals, a small letter, anything
// else), whether it holds a digit and whether a blank ("Anna" and "Felix" are alike, "S01" and
// "L-2301" too; "Subject" is no label of the kind of 301, "sample" of "S01", nor "culture" of
// "culture A").
std::tuple<char, bool, bool> LabelKind(std::string_view label) {
    if (label.empty()) return {'o', false, false};
    if (IsNumberItem(label)) return {'9', true, false};
    const bool digits =
        std::any_of(label.begin(), label.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    const bool blank = label.find(' ') != std::string_view::npos;
    const auto c = static_cast<unsigned char>(label.front());
    const bool word = label.size() > 1 && std::islower(static_cast<unsigned char>(label[1]));
    const char lead = std::isdigit(c) ? '9' : std::isupper(c) ? (word ? 'W' : 'U') : std::islower(c) ? 'l' : 'o';
    return {lead, digits, blank};
}

// Whether two labels are of one kind. Codes and file names that hold digits among letters
// ("BT86.raw" and "Cu3Au-1.raw", "S01" and "L-2301") are alike however they begin: the name a
// writer puts over labels holds none.
bool LabelsAlike(std::string_view a, std::string_view b) {
    const std::tuple<char, bool, bool> ka = LabelKind(a), kb = LabelKind(b);
    if (ka == kb) return true;
    return !IsNumberItem(a) && !IsNumberItem(b) && std::get<1>(ka) && std::get<1>(kb);
}

// Whether the first cell of line 1 is of the kind of the labels under it, as the first label of a
// table without a names row is (a quarter of them at least: labels vary, a name over them differs
// from all).
bool LabelledAsTheRowsUnder(const std::vector<std::string>& lines, const std::vector<std::size_t>& filled,
                            std::size_t at) {
    const std::string first = LabelCell(lines[filled[at]]);
    std::size_t alike = 0, rows = 0;
    for (std::size_t k = at + 1; k < filled.size(); ++k, ++rows)
        if (LabelsAlike(LabelCell(lines[filled[k]]), first)) ++alike;
    return alike > 0 && alike * 4 >= rows;
}

// Whether every cell of the line is written in quotes (as R writes names), the quotes kept.
bool AllCellsQuoted(std::string_view line) {
    std::size_t cells = 0, quoted = 0;
    for (std::size_t p = 0; p < line.size();) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == ',' || line[p] == '\r')) ++p;
        if (p >= line.size()) break;
        ++cells;
        if (line[p] == '"') {
            ++quoted;
            const std::size_t close = line.find('"', p + 1);
            p = close == std::string_view::npos ? line.size() : close + 1;
        } else {
            while (p < line.size() && line[p] != ' ' && line[p] != '\t' && line[p] != ',') ++p;
        }
    }
    return cells > 0 && quoted == cells;
}

NamesRowBy FirstLineReading(const std::vector<std::string>& lines, const std::vector<std::size_t>& filled,
                            std::size_t at, bool labels) {
    const std::string& line = lines[filled[at]];
    const std::vector<std::string> items = ValueItems(line, labels);
    bool leftOut = false, marked = false, number = false;
    for (const std::string& item : items) {
        if (IsNumberItem(item)) {
            number = true;
        } else if (MissingValueItem(item) || InfiniteItem(item)) {
            leftOut = true;
        } else if (MarkItem(item)) {
            marked = true;
        } else {
            return NamesRowBy::Words;
        }
    }
    // A row with a value left out, or marked among numbers, refused as such wherever it stands
    // (marks alone may be names: size classes "<2", "<5").
    if (leftOut || (marked && number)) return NamesRowBy::Row;
    if (marked) return NamesRowBy::Words;
    if (labels && EmptyCornerNamesRow(line)) return NamesRowBy::EmptyCorner;
    // The rows of numbers under it, by how many values they hold, as written and as read.
    std::map<std::size_t, std::vector<std::vector<std::string>>> byCount;
    for (std::size_t k = at + 1; k < filled.size(); ++k) {
        std::vector<std::string> cells = ValueItems(lines[filled[k]], labels);
        const bool numbers =
            std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return IsNumberItem(c); });
        if (!cells.empty() && numbers) byCount[cells.size()].push_back(std::move(cells));
    }
    const std::vector<std::vector<std::string>>* written = nullptr;
    for (const auto& [count, held] : byCount)
        if (!written || held.size() > written->size()) written = &held;
    if (!written || written->size() < 2) return NamesRowBy::Row;
    const std::size_t values = written->front().size();
    const std::vector<std::string> cells = trov::ListItems(line);
    // (A cell left empty between tabs is a value left out, not a cell fewer.)
    if (labels && cells.size() == values && EmptyCellColumn(line, false) == 0 &&
        std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return IsNumberItem(c); }))
        return NamesRowBy::CellShort;
    if (items.size() != values) return NamesRowBy::Row;
    std::vector<double> first(values);
    for (std::size_t j = 0; j < values; ++j)
        if (!trov::ParseListReal(items[j], first[j])) return NamesRowBy::Row;
    // Names name each column apart.
    std::vector<double> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return NamesRowBy::Row;
    // The cells of the line that stand over the rows' columns: the label's one too, when it is a
    // number (a table without labels read with them).
    const bool cornerNumber = labels && !cells.empty() && IsNumberItem(cells.front());
    std::vector<std::string> heads = items;
    if (cornerNumber) heads.insert(heads.begin(), cells.front());
    // pandas' names of columns it was given none, over a table without labels: 0, 1, 2 ...
    bool counted = (cornerNumber || !labels) && heads.size() >= 3;
    for (std::size_t j = 0; j < heads.size() && counted; ++j) counted = heads[j] == std::to_string(j);
    if (counted) return NamesRowBy::CountedNames;
    // Numbers in quotes over numbers without: R's names.
    if (AllCellsQuoted(line)) {
        bool bareUnder = true;
        for (std::size_t k = at + 1; k < filled.size() && bareUnder; ++k)
            bareUnder = !AllCellsQuoted(lines[filled[k]]);
        if (bareUnder) return NamesRowBy::QuotedNames;
    }
    bool rising = values >= 2, falling = values >= 2;
    for (std::size_t j = 1; j < values; ++j) {
        rising = rising && first[j] > first[j - 1];
        falling = falling && first[j] < first[j - 1];
    }
    if (labels) {
        // A number as the first cell: a row's label (numpy numbers its rows).
        if (cornerNumber || cells.empty()) return NamesRowBy::Row;
        if (!LabelledAsTheRowsUnder(lines, filled, at)) return NamesRowBy::IndexName;
        // A first cell that could name the labels (a word without digits, as those names are) before
        // numbers that go one way as names do (three at least): the log tells how to take them as
        // names.
        const bool nameLike = !std::get<1>(LabelKind(LabelCell(line)));
        return nameLike && values >= 3 && (rising || falling) ? NamesRowBy::RowByLabel : NamesRowBy::Row;
    }
    // Without labels nothing but the numbers tells: numbers going one way, each far outside the
    // values under it (three rows at least), name the columns.
    if (written->size() < 3 || values < 2 || (!rising && !falling)) return NamesRowBy::Row;
    for (std::size_t j = 0; j < values; ++j) {
        double lo = 0.0, hi = 0.0;
        for (std::size_t k = 0; k < written->size(); ++k) {
            double v = 0.0;
            trov::ParseListReal((*written)[k][j], v);
            lo = k == 0 ? v : std::min(lo, v);
            hi = k == 0 ? v : std::max(hi, v);
        }
        const double span = hi - lo;
        if (first[j] >= lo - span && first[j] <= hi + span) return NamesRowBy::Row;
    }
    return NamesRowBy::NumbersApart;
}

// The column (from 1, the labels' column counted when the rows carry labels) of a row's value item.
std::size_t ItemColumn(std::string_view line, bool labels, const std::string& item) {
    const std::vector<std::string> items = ValueItems(line, labels);
    const auto at = static_cast<std::size_t>(std::find(items.begin(), items.end(), item) - items.begin());
    return at + 1 + (labels ? 1 : 0);
}

// leastRows: the rows the run's cluster program needs to cluster; mostRows: the most it takes,
// 0 for as many as the edition takes. usersTable: the table is the one the user gave (not a
// ConQuest result's parameter table): its rows are counted against the run's needs and the
// limits, its weights line is judged, and its reading is told.
TableLayout LookAtTable(const std::vector<std::string>& lines, const std::string& table, bool weights,
                        bool namesGiven, bool labels, std::size_t leastRows, std::size_t mostRows, bool usersTable,
                        std::optional<bool> chosen = std::nullopt, const std::string& savetxtHeader = {}) {
    TableLayout layout;
    if (layout.refusal = Utf16Refusal(lines, table); !layout.refusal.empty()) return layout;
    if (layout.refusal = WorkbookRefusal(table); !layout.refusal.empty()) return layout;
    // A NUL is no character of text: the fragment cluster program would stop at it, naming no line.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find('\0') == std::string::npos) continue;
        layout.refusal = "Sorry, " + table + " cannot be clustered: line " + std::to_string(i + 1) +
                         " holds NUL characters (bytes of value 0), which no line of text holds: the file is damaged "
                         "or is no text.\r\nSave the table again as tab-separated text (a spreadsheet's \"Text (Tab "
                         "delimited)\"), or correct the line, and start the run again.";
        return layout;
    }
    std::vector<std::size_t> filled;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!BlankLine(lines[i])) filled.push_back(i);
    std::size_t at = weights ? 1 : 0;
    if (at >= filled.size() || std::string_view(lines[filled[at]]).starts_with("Param")) return layout;
    // A "Refcode" names row makes the rows labelled too.
    const std::string_view firstCell = Fields(lines[filled[at]]).front();
    const bool refcode = firstCell == "Refcode" || firstCell == "refcode";
    if (refcode) labels = namesGiven = true;
    // A table the user gave names its columns in line 1 by what that line holds, the same on every
    // road; a choice in the numeric data options against it holds for that run, which says so.
    const NamesRowBy by = savetxtHeader.empty() ? FirstLineReading(lines, filled, at, labels) : NamesRowBy::Words;
    const bool words = by == NamesRowBy::Words;
    // Numbers after an empty first cell: names that are numbers, or a first row without its label.
    const bool numbersUnderEmptyCorner = by == NamesRowBy::EmptyCorner;
    const bool byItself = refcode || (by != NamesRowBy::Row && by != NamesRowBy::RowByLabel);
    if (usersTable) {
        layout.decided = true;
        layout.namesRow = refcode || (chosen ? *chosen : byItself);
        layout.wordsRow = layout.namesRow && by != NamesRowBy::Row;
    } else {
        layout.wordsRow = words || numbersUnderEmptyCorner;
        layout.namesRow = namesGiven || layout.wordsRow;
    }
    const std::size_t namesLine = filled[at] + 1;
    if (layout.namesRow) ++at;

    // A names row parted by blanks alone says that the table is no comma-separated one.
    const bool commaCells = !layout.namesRow || lines[namesLine - 1].find_first_of("\t,") != std::string::npos;
    std::vector<RowReading> rows;
    for (std::size_t k = at; k < filled.size(); ++k)
        rows.push_back(ReadTableRow(lines[filled[k]], labels, commaCells));
    NoValuesInEmptyCells(lines, layout.namesRow ? std::optional<std::size_t>(namesLine - 1) : std::nullopt,
                         std::vector<std::size_t>(filled.begin() + static_cast<std::ptrdiff_t>(at), filled.end()),
                         labels, rows);
    // The values a row must hold: as many as most rows hold (the first row's count among equals),
    // so that the row named is the one that differs.
    std::map<std::size_t, std::size_t> counts;
    for (const RowReading& row : rows)
        if (row.fault.empty()) ++counts[row.values];
    std::size_t expected = 0, most = 0, expectedAt = at;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::size_t n = rows[k].fault.empty() ? counts[rows[k].values] : 0;
        if (n > most) {
            most = n;
            expected = rows[k].values;
            expectedAt = at + k;
        }
    }
    layout.firstRowValues = rows.empty() ? 0 : rows.front().values;

    // A first line refused in the role the tick in the numeric data options gave it against what it
    // holds: the tick is said, not the file blamed.
    auto byTick = [&](std::size_t line) -> std::string {
        if (!usersTable || !chosen || line != namesLine) return {};
        const std::string box = "\"Data file contains variable column names\" in the numeric data options";
        return *chosen ? "\r\nLine " + std::to_string(line) + " was taken as the column names since " + box +
                             " was ticked, though by what it holds it is a row. Leave the box as Run On... offers it "
                             "for this file, unticked, and start the run again."
                       : "\r\nLine " + std::to_string(line) + " was read as a row since " + box +
                             " was left unticked, though by what it holds it names the columns. Leave the box as Run "
                             "On... offers it for this file, ticked, and start the run again.";
    };
    auto refuse = [&](std::size_t line, const std::string& what) {
        if (const std::string tick = byTick(line); !tick.empty()) {
            layout.refusal = "Sorry, " + table + " cannot be clustered: line " + std::to_string(line) + " " + what + tick;
            return;
        }
        layout.refusal = "Sorry, " + table + " cannot be clustered: line " + std::to_string(line) + " " + what +
                         "\r\nOnly the first line of a table may name the columns" +
                         (labels ? std::string(" (when the names are numbers, its first cell is left empty with a tab "
                                               "after it, and the names are parted by tabs too)")
                                 : "") +
                         "; every line after it holds " +
                         (labels ? "a label and then as many numbers as the others"
                                 : "as many numbers as the others and nothing else") +
                         ", one line for each object, parted by tabs or blanks, with \".\" as the decimal point. "
                         "Correct the line and start the run again.";
    };
    // A refusal whose words say how to mend the table, which the rules of its lines would not.
    auto refuseSaying = [&](std::size_t line, const std::string& what) {
        layout.refusal = "Sorry, " + table + " cannot be clustered: line " + std::to_string(line) + " " + what +
                         byTick(line);
    };
    const std::size_t tableStart = weights ? 1 : 0;
    if (const std::optional<SemicolonTable> semicolons =
            PartedBySemicolons(lines, std::vector<std::size_t>(filled.begin() + static_cast<std::ptrdiff_t>(tableStart),
                                                               filled.end()))) {
        const std::string commas = semicolons->decimalCommas ? " and its numbers written with decimal commas" : "";
        refuseSaying(semicolons->line + 1, "holds " + Quoted(lines[semicolons->line]) +
                                               ", its cells parted by semicolons" + commas +
                                               ", where a table's cells are parted by tabs or blanks, with \".\" as "
                                               "the decimal point.\r\n" + kSaveTabSeparated +
                                               (commas.empty() ? "" : " with \".\" as the decimal point") +
                                               " and start the run again.");
        return layout;
    }
    const std::size_t expectedLine = filled[std::min(expectedAt, filled.size() - 1)] + 1;
    // Under a names row parted by commas, a row whose first cell the commas part holds a name with
    // a blank, not a label and a value: the table is comma-separated.
    if (layout.namesRow && lines[namesLine - 1].find('\t') == std::string::npos &&
        lines[namesLine - 1].find(',') != std::string::npos) {
        for (std::size_t k = 0; k < rows.size() && rows[k].fault.empty(); ++k) {
            const std::string& line = lines[filled[at + k]];
            if (!CommaCellWithBlank(line)) continue;
            refuseSaying(filled[at + k] + 1, CommaSeparatedFault(line));
            return layout;
        }
    }
    // The names row names every column, with or without a word over the labels.
    if (layout.namesRow && most > 0) {
        const NamesRowCells names = ReadNamesRow(lines[namesLine - 1]);
        if (names.named != expected && !(names.cornerWord && names.named == expected + 1)) {
            const std::string counts = "names " + Counted(names.named, "column", "columns") + " where line " +
                                       std::to_string(expectedLine) + " holds " + Counted(expected, "value", "values");
            if (const std::string name = BlankInCommaPartedName(lines[namesLine - 1], expected); !name.empty()) {
                refuseSaying(namesLine, "names its columns parted by commas, and the name \"" + name +
                                            "\" holds a blank: a names row without tabs is parted at its blanks, so "
                                            "line " + std::to_string(namesLine) + " " + counts + ".\r\n" +
                                            kSaveTabSeparated + ", where names may hold blanks, and start the run "
                                            "again.");
                return layout;
            }
            refuse(namesLine, counts + ".");
            return layout;
        }
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::size_t line = filled[at + k] + 1;
        if (!rows[k].fault.empty()) {
            if (rows[k].partedOtherwise)
                refuseSaying(line, rows[k].fault);
            else
                refuse(line, rows[k].fault);
        } else if (const std::optional<std::string> item = FirstNotHeld(lines[line - 1], labels)) {
            // A number out of range: the line is right as a row.
            if (MissingValueItem(*item) || InfiniteItem(*item))
                refuseSaying(line, "holds \"" + *item + "\" in column " +
                                       std::to_string(ItemColumn(lines[line - 1], labels, *item)) +
                                       (labels ? " (the labels' column counted)" : "") +
                                       (InfiniteItem(*item)
                                            ? ", an infinite value, which the cluster programs cannot hold"
                                            : ", a value left out, as numpy, pandas and R write a missing value") +
                                       ", where every row holds a number in each column.\r\nFill in the value, or "
                                       "leave the row out, and start the run again.");
            else if (IsNumberItem(*item))
                refuseSaying(line, ValueItemFault(*item) + "\r\nWrite it within that range (its column's values in "
                                                           "other units, say) and start the run again.");
            else
                refuse(line, ValueItemFault(*item));
        } else if (const std::size_t column = rows[k].values != expected && rows[k].values != 0
                                                  ? EmptyCellColumn(lines[line - 1], labels)
                                                  : 0;
                   column != 0) {
            refuseSaying(line, "holds no value in column " + std::to_string(column) +
                                   (labels ? " (the labels' column counted)" : "") +
                                   ": its cell is empty, as a value left out is written, where every row holds a "
                                   "value in each column.\r\nFill in the value, or leave the row out, and start the "
                                   "run again.");
        } else if (rows[k].values == 0) {
            refuse(line, std::string(labels ? "holds no value after its label" : "holds no value") +
                             (lines[line - 1].find(';') != std::string::npos ? " (a semicolon parts no values)." : "."));
        } else if (rows[k].values != expected) {
            refuse(line, "holds " + Counted(rows[k].values, "value", "values") + " where line " +
                             std::to_string(expectedLine) + " holds " + std::to_string(expected) + ".");
        }
        if (!layout.refusal.empty()) return layout;
    }
    if (!usersTable) return layout;
    // Both cluster programs take one weight for each column from the weights line, and refuse
    // the line otherwise.
    if (weights && most > 0) {
        if (std::string fault = WeightsLineFault(lines[filled[0]], expected, expectedLine); !fault.empty()) {
            layout.refusal = "Sorry, " + table + " cannot be clustered: line " + std::to_string(filled[0] + 1) +
                             ", the weights line, " + fault +
                             "\r\nWith the setting \"First line of data file consists of weights\" (DBTusingWeights in "
                             "trov.ini) on, the first line of a table holds one weight, a number, for each column of "
                             "values and nothing else. Correct the line, or turn the setting off, and start the run again.";
            return layout;
        }
    }

    const std::string line1 = "line " + std::to_string(namesLine);
    const std::string ticked = "\"Data file contains variable column names\" in the numeric data options";
    // Where only the first cell's shape told, how to take the other reading.
    const std::string box = "\"Data file contains variable column names\"";
    const std::string otherAsRow =
        "; were it a row, add a names row above it, or leave " + box + " unticked in Run On...'s numeric data options";
    const std::string names =
        layout.namesRow && !savetxtHeader.empty()
            ? line1 + " holds " + Quoted(savetxtHeader) + ", the column names after \"# \" as numpy's savetxt writes "
                      "them, and names the columns"
        : refcode || (layout.namesRow && words)
            ? "line " + std::to_string(namesLine) + " names the columns"
        : layout.namesRow && by == NamesRowBy::CellShort
            ? line1 + " holds only numbers, one cell fewer than the rows under it, and is taken as the column names, "
                      "as a names row is written without a cell over the labels"
        : layout.namesRow && by == NamesRowBy::IndexName
            ? line1 + " holds " + Quoted(WithoutBlanksAround(firstCell)) + ", shaped as none of the labels under it, "
                      "and then only numbers, and is taken as the column names under the labels' name, as pandas and R "
                      "write them" + otherAsRow
        : layout.namesRow && by == NamesRowBy::CountedNames
            ? line1 + " holds only the numbers 0, 1, 2 ... in turn, as pandas names the columns of a frame given no "
                      "names, and is taken as the column names"
        : layout.namesRow && by == NamesRowBy::QuotedNames
            ? line1 + " holds only numbers in quotes over rows whose numbers have none, as R writes column names, and "
                      "is taken as the column names"
        : !layout.namesRow && by == NamesRowBy::RowByLabel
            ? "no line names the columns: " + line1 + " holds " + Quoted(WithoutBlanksAround(firstCell)) +
                  ", shaped as the labels under it, and then only numbers, and is read as a row; were it the column "
                  "names, leave its first cell empty with a tab after it (as pandas writes an index without a name), "
                  "or tick " + box + " in Run On...'s numeric data options"
        : layout.namesRow && by == NamesRowBy::NumbersApart
            ? line1 + " holds " + (labels ? Quoted(WithoutBlanksAround(firstCell)) + " and then" : std::string()) +
                  " only numbers that rise or fall from column to column, each far outside the values under it, and "
                  "is taken as the column names"
        : layout.namesRow && layout.decided && !byItself
            ? line1 + " holds " + (labels ? Quoted(WithoutBlanksAround(firstCell)) + " and then" : std::string()) +
                  " only numbers, as the rows under it do, and is taken as the column names since " + ticked +
                  " was ticked; left as the file reads, " + line1 + " is a row"
        : !layout.namesRow && layout.decided && byItself
            ? line1 + " is read as a row since " + ticked + " was left unticked, though by what it holds it names "
                      "the columns; no line names the columns"
        : layout.namesRow && numbersUnderEmptyCorner
            ? "line " + std::to_string(namesLine) +
                  " holds only numbers after an empty first cell and is taken as the column names, as a names row "
                  "of numbers is written; a row of data has its label in its first cell"
        : layout.namesRow
            ? "line " + std::to_string(namesLine) +
                  " holds " + (labels ? Quoted(WithoutBlanksAround(firstCell)) + " and then" : std::string()) +
                  " only numbers and is taken as the column names, since the setting \"Data file contains "
                  "variable column names\" (DBThaveVariableNames in trov.ini) is on; with it off, line " +
                  std::to_string(namesLine) + " is read as a row"
            : "no line names the columns";
    if (rows.size() < leastRows) {
        layout.refusal = "Sorry, " + table + " cannot be clustered: it holds " +
                         (rows.empty() ? std::string("no row") : Counted(rows.size(), "row", "rows")) +
                         ", and this run needs at least " + std::to_string(leastRows) +
                         " rows, one line for each object (" + names + ").";
        return layout;
    }
    // The edition's limit counts the query line and a names row as the result's count does.
    const std::size_t limit = static_cast<std::size_t>(std::max<int>(MaxPatterns(), 2));
    // The pattern cluster program's own limit counts the rows alone.
    if (mostRows > 0 && mostRows < limit - (layout.namesRow ? 2 : 1) && rows.size() > mostRows) {
        layout.refusal = "Sorry, " + table + " cannot be clustered: it holds " + std::to_string(rows.size()) +
                         " rows (" + names + "), but the pattern cluster program, which clusters this run, can only "
                         "handle " + std::to_string(mostRows) +
                         " rows (with a names row or without one).\r\nSplit the table, or leave rows out, and start "
                         "the run again.";
        return layout;
    }
    if (rows.size() + 1 + (layout.namesRow ? 1 : 0) > limit) {
        const std::string with = std::to_string(limit - 2) + " rows in a table with a names row";
        const std::string without = std::to_string(limit - 1) + " rows in a table without a names row";
        layout.refusal = "Sorry, " + table + " cannot be clustered: it holds " + std::to_string(rows.size()) +
                         " rows (" + names + "), but " + AppTitle() + " can only handle " +
                         (layout.namesRow ? with + " (" + std::to_string(limit - 1) + " in a table without one)"
                                          : without + " (" + std::to_string(limit - 2) + " in a table with one)") +
                         ".\r\nSplit the table, or leave rows out, and start the run again.";
        return layout;
    }
    const std::size_t first = filled[at] + 1, last = filled.back() + 1;
    layout.reading = (weights ? "line " + std::to_string(filled.front() + 1) + " holds the column weights; " : "") +
                     names + "; " + Counted(rows.size(), "row", "rows") + " of " +
                     Counted(expected, "value", "values") + " read (" +
                     (first == last ? "line " + std::to_string(first)
                                    : "lines " + std::to_string(first) + " to " + std::to_string(last)) +
                     ")";
    // Judged as the cluster programs judge them, in whatever units the table is written.
    const std::vector<std::string> still =
        StillColumns(lines, std::vector<std::size_t>(filled.begin() + static_cast<std::ptrdiff_t>(at), filled.end()),
                     labels, expected, layout.namesRow ? std::optional<std::size_t>(namesLine - 1) : std::nullopt);
    if (!still.empty() && still.size() == expected) {
        layout.refusal = "Sorry, " + table + " cannot be clustered: no column of its values varies over its " +
                         Counted(rows.size(), "row", "rows") + " (lines " + std::to_string(first) + " to " +
                         std::to_string(last) + "), so nothing tells the rows apart: a column whose values are alike "
                         "in every row, to the single precision the cluster programs keep, adds nothing to the "
                         "distances.\r\nGive a table whose columns hold what differs between the objects, and start "
                         "the run again.";
        layout.reading.clear();
        return layout;
    }
    for (std::size_t k = 0; k < still.size(); ++k)
        layout.reading += (k == 0 ? (still.size() == 1 ? "; column " : "; columns ")
                           : k + 1 == still.size() ? " and " : ", ") + still[k];
    if (!still.empty())
        layout.reading += still.size() == 1 ? " is left out, as its values do not vary from row to row"
                                            : " are left out, as their values do not vary from row to row";
    return layout;
}

// A type tag, which the fragment cluster program takes for the type of the name before it and
// drops from the names row ("DIST1 (d)" names its column "DIST1").
bool TypeTag(std::string_view word) {
    for (const std::string_view tag : {"(t)", "(T)", "(a)", "(A)", "(d)", "(D)"})
        if (word.starts_with(tag)) return true;
    return false;
}

std::string_view WithoutBlanksAround(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A column's name in the names row as the fragment cluster program keeps it: one word (blanks,
// commas and control characters as "_"), the name inside double quotes, a last word that is a
// type tag kept apart as the type, and a "_" before a word the program would drop as a tag or
// as the word over the labels.
struct ColumnCell {
    std::string written;
    std::string word;
    std::string given;
};

ColumnCell ReadableColumn(std::string_view cell) {
    std::string name(WithoutBlanksAround(cell));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        std::string inner;
        for (std::size_t p = 1; p + 1 < name.size(); ++p) {
            inner += name[p];
            if (name[p] == '"' && name[p + 1] == '"') ++p;
        }
        name = inner;
    }
    std::string tag;
    const std::size_t blank = name.rfind(' ');
    if (blank != std::string::npos && TypeTag(std::string_view(name).substr(blank + 1)) &&
        !WithoutBlanksAround(std::string_view(name).substr(0, blank)).empty()) {
        tag = ClusterReadableLabel(std::string_view(name).substr(blank + 1));
        name = std::string(WithoutBlanksAround(std::string_view(name).substr(0, blank)));
    }
    std::string word = ClusterReadableLabel(name);
    if (TypeTag(word) || RefcodeName(word)) word.insert(0, "_");
    return {tag.empty() ? word : word + " " + tag, word, name};
}

// The columns' names as given, in their order, when one of them had to be altered (none
// otherwise), and the first one altered with what it became.
struct ColumnNames {
    GivenColumnNames given;
    std::pair<std::string, std::string> example;
};

// The names row as the fragment cluster program reads it: the word over the labels is "Refcode",
// which it drops, and each name after it is a column's, one word. A names row without a word
// over the labels gets one.
// Whether a cell of a names row names a column: parted by tabs, a name may hold blanks; parted by
// blanks, a type tag is a word of its own.
bool NamesAColumn(std::string_view cell, char separator) {
    const std::string_view name = WithoutBlanksAround(cell);
    return !EmptyCell(name) && (separator == '\t' || !TypeTag(name));
}

NamesRowCells ReadNamesRow(std::string_view names) {
    NamesRowCells row;
    row.separator = names.find('\t') == std::string_view::npos ? ' ' : '\t';
    // Blanks that align a names row parted by blanks (pandas' to_string) part no cell.
    if (row.separator == ' ') names.remove_prefix(std::min(names.find_first_not_of(' '), names.size()));
    for (std::size_t start = 0;;) {
        // A name in double quotes may hold blanks ("Life Exp", as R writes a names row).
        std::size_t from = start;
        if (row.separator == ' ' && start < names.size() && names[start] == '"') {
            std::size_t close = names.find('"', start + 1);
            while (close != std::string_view::npos && close + 1 < names.size() && names[close + 1] == '"')
                close = names.find('"', close + 2);
            if (close != std::string_view::npos) from = close;
        }
        const std::size_t at = names.find(row.separator, from);
        const std::size_t length = at == std::string_view::npos ? std::string_view::npos : at - start;
        row.cells.push_back(names.substr(start, length));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    for (const std::string_view cell : row.cells)
        if (NamesAColumn(cell, row.separator)) ++row.named;
    row.cornerWord = !EmptyCell(row.cells.front());
    return row;
}

std::vector<std::string> StillColumns(const std::vector<std::string>& lines, const std::vector<std::size_t>& rowLines,
                                      bool labels, std::size_t values, std::optional<std::size_t> namesLine) {
    std::vector<float> lo(values), hi(values);
    for (std::size_t k = 0; k < rowLines.size(); ++k) {
        const std::vector<std::string> items = ValueItems(lines[rowLines[k]], labels);
        for (std::size_t j = 0; j < values && j < items.size(); ++j) {
            float value = 0.0f;
            trov::ParseListReal(items[j], value);
            lo[j] = k == 0 ? value : std::min(lo[j], value);
            hi[j] = k == 0 ? value : std::max(hi[j], value);
        }
    }
    std::vector<std::string> names;
    if (namesLine) {
        const NamesRowCells row = ReadNamesRow(lines[*namesLine]);
        for (const std::string_view cell : row.cells)
            if (NamesAColumn(cell, row.separator)) names.push_back(ReadableColumn(cell).given);
        // A word over the labels names no column.
        if (names.size() == values + 1) names.erase(names.begin());
        if (names.size() != values) names.clear();
    }
    std::vector<std::string> still;
    for (std::size_t j = 0; j < values; ++j)
        if (!trov::ColumnVaries(lo[j], hi[j]))
            still.push_back(std::to_string(j + 1) + (names.empty() ? "" : " (\"" + names[j] + "\")"));
    return still;
}

std::string NamesRowForFragmentProgram(const std::string& names, std::size_t valueCount, ColumnNames& columns) {
    const NamesRowCells read = ReadNamesRow(names);
    const char separator = read.separator;
    const std::vector<std::string_view>& cells = read.cells;
    const std::string_view front = WithoutBlanksAround(cells.front());
    std::string row = RefcodeName(front) ? std::string(front) : "Refcode";
    const std::size_t from = EmptyCell(front) || RefcodeName(front) || read.named != valueCount ? 1 : 0;
    columns = {};
    for (std::size_t k = from; k < cells.size(); ++k) {
        row += separator;
        if (!NamesAColumn(cells[k], separator)) {
            row.append(cells[k]);
            continue;
        }
        const ColumnCell column = ReadableColumn(cells[k]);
        row += column.written;
        columns.given.emplace_back(column.word.substr(0, kColumnLabelWidth), column.given);
        if (column.word != column.given && columns.example.first.empty()) columns.example = {column.given, column.word};
    }
    if (columns.example.first.empty()) columns.given.clear();
    return row;
}

// The two files of a ConQuest search result, found beside the one chosen with their endings in any
// case; empty where one is missing.
struct SearchResultPair {
    std::string fgd, cor;
};

SearchResultPair FindSearchResultPair(const std::string& chosen) {
    SearchResultPair pair;
    for (const std::string_view ending : {".fgd", ".cor"}) {
        const PartnerFile found = FileBesideInAnyCase(chosen, ending);
        // Files whose names differ in case alone: the run log says which one was read.
        if (!found.passedOver.empty())
            LogBoth("The search result " + chosen + " is read from " + found.path + "; " + Listed(found.passedOver) +
                    " beside it, whose name differs in case alone, is not read.");
        (ending == ".fgd" ? pair.fgd : pair.cor) = found.path;
    }
    return pair;
}

// A ConQuest search result is text. Why its FGD or COR file cannot be one, when it holds control
// characters that no text holds; empty when both are text or absent.
std::string NotTextRefusal(const SearchResultPair& pair) {
    for (const char* kind : {"FGD", "COR"}) {
        const std::string& file = kind[0] == 'F' ? pair.fgd : pair.cor;
        std::FILE* f = !file.empty() && Exists(file) ? std::fopen(file.c_str(), "rb") : nullptr;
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
// their place; both cut a label to its first 24 characters, so names that would be cut alike go
// numbered apart; a name that an earlier row has goes numbered as a repeat. Every row so has a
// label no other row has, and the names as given are kept by the label "labels.dat" will hold.
class LabelBook {
public:
    // Every row's name, before the first row is written: the labels are chosen knowing them all.
    void Foresee(const std::vector<const std::string*>& rows) {
        std::vector<std::string> names;
        for (const std::string* row : rows) {
            std::size_t rest = 0;
            if (const std::optional<std::string> name = RowName(*row, rest)) names.push_back(*name);
        }
        shown_ = RowNamesApart(names);
        planned_ = DistinctClusterLabels(shown_);
        next_ = 0;
    }
    // The names as given of a run whose rows this table holds by their labels (a re-run's
    // selection), by those labels.
    void Inherit(GivenLabels names) { inherited_ = std::move(names); }
    // The next row, in the order foreseen, its name in the form the cluster programs read as one
    // item.
    std::string Readable(const std::string& line) {
        std::size_t rest = 0;
        const std::optional<std::string> given = RowName(line, rest);
        if (!given) return line;
        const std::size_t row = next_++;
        const std::string shown = row < shown_.size() ? shown_[row] : *given;
        const std::string readable = ClusterReadableLabel(shown);
        const std::string label = row < planned_.size() ? planned_[row] : CutToWidth(readable, kClusterLabelWidth);
        const auto earlier = inherited_.find(shown);
        Keep(label, earlier != inherited_.end() && label == shown ? earlier->second : shown);
        if (ClusterReadableLabel(*given) != *given && example_.first.empty())
            example_ = {*given, ClusterReadableLabel(*given)};
        if (shown != *given && repeated_.first.empty()) repeated_ = {*given, shown};
        if (label != CutToWidth(readable, kClusterLabelWidth) && numbered_.first.empty()) numbered_ = {shown, label};
        if (std::string_view(line).substr(0, rest) == label) return line;
        return label + line.substr(rest);
    }
    // The names that were altered, by their labels.
    GivenLabels Altered() const {
        GivenLabels altered;
        for (const auto& [label, name] : names_)
            if (name.altered && !name.twice) altered[label] = name.given;
        return altered;
    }
    // The first name that went in one-word form, and as what; empty when none did.
    const std::pair<std::string, std::string>& Example() const { return example_; }
    // The first name numbered apart from names cut alike, and its label; empty when none was.
    const std::pair<std::string, std::string>& Numbered() const { return numbered_; }
    // The first name an earlier row has, and how its row is shown; empty when none was.
    const std::pair<std::string, std::string>& Repeated() const { return repeated_; }

private:
    // A label that stands for two names is left as it is.
    struct Name {
        std::string given;
        bool altered = false;
        bool twice = false;
    };
    // The row's name as given, where the rest of the row starts: the name GivenName finds, else
    // the first item as the cluster programs part it (at a blank, tab or comma), unless it
    // opens a quote.
    static std::optional<std::string> RowName(const std::string& line, std::size_t& rest) {
        if (std::optional<std::string> given = GivenName(line, rest)) return given;
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] == '"' || line[start] == '\'') return std::nullopt;
        rest = std::min(line.find_first_of(" \t,", start), line.size());
        if (rest == start) return std::nullopt;
        return line.substr(start, rest - start);
    }
    void Keep(const std::string& label, const std::string& given) {
        const bool altered = label != given;
        auto [at, added] = names_.try_emplace(label.substr(0, kClusterLabelWidth), Name{given, altered});
        if (!added) {
            if (at->second.given != given) at->second.twice = true;
            at->second.altered = at->second.altered || altered;
        }
    }

    std::vector<std::string> shown_;
    std::vector<std::string> planned_;
    std::size_t next_ = 0;
    GivenLabels inherited_;
    std::map<std::string, Name> names_;
    std::pair<std::string, std::string> example_;
    std::pair<std::string, std::string> numbered_;
    std::pair<std::string, std::string> repeated_;
};

// Says in the run log that names of a kind went to the cluster program in one-word form, with
// the first of them; nothing when none did.
void SayNamesAltered(const char* kind, const std::pair<std::string, std::string>& example) {
    if (example.first.empty()) return;
    WriteReportLine(true, false,
                    std::string(kind) + " names holding blanks or commas go to the cluster program with \"_\" in their "
                                        "place (\"" + NameOnOneLine(example.first) + "\" as \"" + example.second +
                        "\"); the results show the names as given where they can.",
                    false, 0);
}

// Says in the run log that row names the cluster program would cut alike went numbered apart,
// with the first of them; nothing when none did.
void SayNamesNumbered(const std::pair<std::string, std::string>& example) {
    if (example.first.empty()) return;
    WriteReportLine(true, false,
                    "Row names that agree in their first " + std::to_string(kClusterLabelWidth) +
                        " characters, where the cluster program cuts a name, go to it numbered apart (\"" +
                        NameOnOneLine(example.first) + "\" as \"" + example.second +
                        "\"); the results show the names as given.",
                    false, 0);
}

// Says in the run log that row names given to more than one row were numbered as repeats, with
// the first of them; nothing when none was.
void SayNamesRepeated(const std::pair<std::string, std::string>& example) {
    if (example.first.empty()) return;
    WriteReportLine(true, false,
                    "Row names given to more than one row are numbered after their first row, so that each row keeps "
                    "a name of its own (\"" + NameOnOneLine(example.first) + "\" repeated as \"" +
                        NameOnOneLine(example.second) + "\").",
                    false, 0);
}

bool CreateEmpty(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    return std::fclose(f) == 0;
}

// Whether a re-run's table begins with a weights line. The table is the program's own selection
// of its run's rows under that run's matrix header as written: the weights line when the run had
// one, then the title line ("Param..."), then the names row. The settings, read anew for the
// re-run, say nothing of it.
bool SelectionHasWeightsLine(const std::vector<std::string>& lines) {
    std::vector<std::string_view> firstTwo;
    for (const std::string& line : lines) {
        if (BlankLine(line)) continue;
        firstTwo.push_back(line);
        if (firstTwo.size() == 2) break;
    }
    return firstTwo.size() == 2 && !firstTwo[0].starts_with("Param") && firstTwo[1].starts_with("Param");
}

// Steps of the data matrix: the table becomes "generate_matrix.dat" and its copy
// "processed.dat"; the result as PrepareFragmentRun gives it. usersTable: the table is the one the
// user gave, not a ConQuest result's parameter table.
std::int16_t WriteDataMatrix(const std::string& table, const std::string& out, bool countRequested,
                             ControlForm reader, bool usersTable, const GivenLabels& structureNames = {}) {
    Settings& s = Prefs();
    ProgramValues& program = Program();
    const bool structure = StructureEdition();
    // The pattern cluster program reads the rows right after the header values and weights:
    // no query line and no names row, and rows without labels as they stand.
    const bool plain = reader == ControlForm::Pattern;

    // Read before anything is created, so that a table inside the output folder survives.
    std::optional<std::vector<std::string>> lines = Exists(table) ? ReadTableLines(table) : std::nullopt;
    // A re-run's table is the program's own selection, its query line and names row ahead of
    // its labelled rows: it is taken as it stands, whatever the settings say. The pattern
    // cluster program clusters three rows or more, the fragment one two.
    const bool rerun = program.RerunAnalysis;
    const bool weights = rerun ? lines && SelectionHasWeightsLine(*lines) : s.DBTusingWeights == 1;
    // The user's tick against what the table's first line holds, for this table alone.
    const std::optional<bool> chosen = usersTable ? std::exchange(program.NamesRowChosen, std::nullopt) : std::nullopt;
    // numpy's header is read without its "# ", as the names it holds; its other comments are passed over.
    std::string savetxtHeader, savetxtRemarks;
    std::string twoLevels;
    if (lines && !rerun && usersTable) {
        std::tie(savetxtHeader, savetxtRemarks) = SetAsideSavetxtComments(*lines, weights);
        twoLevels = JoinTwoLevelColumnNames(*lines, weights);
    }
    const TableThousands thousands =
        lines && !rerun && usersTable ? ReadThousands(*lines, weights, s.DBThaveLabels == 1) : TableThousands{};
    const TableLayout layout =
        lines && !rerun
            ? LookAtTable(*lines, table, weights, s.DBThaveVariableNames == 1, s.DBThaveLabels == 1,
                          plain ? 3 : 2, plain ? kPatternClusterProgramObjects : 0, usersTable, chosen, savetxtHeader)
            : TableLayout{};
    // A table run of the command line reads no weights line whatever the settings say: the user
    // who set one is told how the first line was taken instead.
    const bool weightsSetAside = std::exchange(program.WeightsSettingSetAside, false) && usersTable;
    const std::string setAside =
        "the setting \"First line of data file consists of weights\" (DBTusingWeights in trov.ini) is on, but a "
        "table run of the command line (trov 5, trov_classify --fragments) reads no weights line: its first line is "
        "read as the names row or a row, and every column weighs alike";
    // A matrix is no table of raw values, whatever road it came by: one file, one reading.
    if (lines && !rerun && usersTable) {
        const SquareMatrixReading matrix = FileSquareMatrix(table);
        if (matrix.kind == SquareMatrixReading::Kind::Similarity) {
            Refusal() = "Sorry, " + table + " is a similarity matrix of " + std::to_string(matrix.objects) +
                        " objects (1 on its diagonal, symmetric), not a table of raw values: clustered as a table, "
                        "its objects would be compared by their similarities to all the others.\r\nA matrix is "
                        "clustered as one from a control file (trov_classify --control FILE, the matrix as a data "
                        "set's location) or from File > Run On... with \"Correlation Matrix\" in the numeric data "
                        "options; a table run (trov 5, trov_classify --fragments) and \"Raw Numeric Data\" take "
                        "tables of raw values.";
            return 1;
        }
        if (const std::string fault = MatrixKindFault(matrix); !fault.empty()) {
            Refusal() = "Sorry, " + table + " " + fault;
            return 1;
        }
        // Read as a table, its numbers would name objects by correlations.
        if (!matrix.mistypedFirst.empty()) {
            Refusal() = "Sorry, " + table + " cannot be clustered: line " + std::to_string(matrix.mistypedFirstLine) +
                        " " + ValueItemFault(matrix.mistypedFirst) + MistypedFirstValueText();
            return 1;
        }
    }
    if (!thousands.refusal.empty()) {
        Refusal() = "Sorry, " + table + " cannot be clustered: " + thousands.refusal;
        return 1;
    }
    // Refused before anything is written, so that nothing is left to cluster.
    if (!layout.refusal.empty()) {
        Refusal() = layout.refusal + (weightsSetAside ? "\r\nNote: " + setAside + "." : std::string());
        return 1;
    }
    if (!layout.reading.empty()) {
        ReadingOfTable() = (weightsSetAside ? setAside + "; " : std::string()) +
                           (savetxtRemarks.empty() ? std::string() : savetxtRemarks + "; ") +
                           (twoLevels.empty() ? std::string() : twoLevels + "; ") +
                           (thousands.note.empty() ? std::string() : thousands.note + "; ") + layout.reading;
        WriteReportLine(true, false, "Table " + table + ": " + ReadingOfTable() + ".", false, 0);
    }
    if (!CreateEmpty(out + "correlations.txt")) return 1;
    MatrixWriter matrix(out + "generate_matrix.dat");
    if (!lines) return 1;
    const std::string workingCopy = out + "dummyfile.dat";
    if (!CopyOver(table, workingCopy)) return 1;

    matrix.Line("1");
    matrix.Line(ListNumber(s.DBTlambdaValue));
    matrix.Line(weights ? "1" : "0");

    std::size_t next = 0;
    auto readLine = [&]() -> const std::string* {
        while (next < lines->size() && BlankLine((*lines)[next])) ++next;
        return next < lines->size() ? &(*lines)[next++] : nullptr;
    };

    std::int32_t count = 1;
    const std::string* first = readLine();
    if (!first) return 1;
    if (weights) {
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

    // What the table says of itself holds for this table alone: the settings stay as the user
    // chose them, for the next table of the run and the runs after it.
    bool namesRow = rerun || (layout.decided ? layout.namesRow : s.DBThaveVariableNames == 1);
    bool labels = rerun || s.DBThaveLabels == 1;
    const std::vector<std::string_view> firstFields = Fields(*first);
    if (firstFields.front() == "Refcode" || firstFields.front() == "refcode") {
        namesRow = true;
        labels = true;
    } else if (layout.namesRow) {
        namesRow = true;
    }
    NamesRowOfTable() = namesRow;
    // Lines of the table ahead of its rows that the plain form leaves out: a "Param" line and
    // the names row.
    int ahead = 0;
    if (structure) {
        if (!namesRow) {
            std::string header = "Refcode";
            for (std::size_t j = 1; j <= firstFields.size(); ++j) header += "\tVAR" + std::to_string(j) + " (A)";
            if (!plain) matrix.Line(header);
        }
        if (plain) ahead = (paramLine ? 1 : 0) + (namesRow ? 1 : 0);
    } else if (namesRow) {
        if (!(first = readLine())) return 1;
    }

    // The labels flag opens the text; in the plain form it is the table's own.
    if (plain && !labels) matrix.Text()[0] = '0';
    // The table's lines from the first on that are no rows: those the plain form leaves out, or
    // those the fragment cluster program passes over where no query line or names row was made.
    int aheadOfRows = !structure ? 0 : plain ? ahead : 2 - (paramLine ? 0 : 1) - (namesRow ? 0 : 1);
    LabelBook book;
    if (labels) {
        std::vector<const std::string*> rows;
        int notRows = aheadOfRows;
        for (std::size_t k = static_cast<std::size_t>(first - lines->data()); k < lines->size(); ++k) {
            if (BlankLine((*lines)[k])) continue;
            if (notRows > 0) --notRows;
            else rows.push_back(&(*lines)[k]);
        }
        book.Foresee(rows);
        // A re-run's selection lies in the run's folder, beside the run's names as given; the
        // structures of CIF files are known by theirs.
        if (rerun) book.Inherit(ReadGivenLabels(fs::path(table).parent_path()));
        else if (!structureNames.empty()) book.Inherit(structureNames);
    }
    ColumnNames columns;
    // The rows so far.
    std::int32_t objects = 0;
    auto asWritten = [&](const std::string& line) {
        if (aheadOfRows > 0) {
            --aheadOfRows;
            return line;
        }
        ++objects;
        return labels ? book.Readable(line) : line;
    };
    const std::string firstRow = asWritten(*first);
    if (ahead > 0) {
        --ahead;
    } else if (labels || plain) {
        const bool names = structure && !plain && layout.wordsRow;
        matrix.Line(names ? NamesRowForFragmentProgram(*first, layout.firstRowValues, columns) : firstRow);
    } else {
        matrix.Line(std::to_string(count - 1) + "\t" + firstRow);
    }
    if (std::count_if(lines->begin(), lines->end(), [](const std::string& l) { return !BlankLine(l); }) < 2) return 1;

    while (const std::string* line = readLine()) {
        ++count;
        const std::string row = asWritten(*line);
        if (ahead > 0) {
            --ahead;
        } else if (labels || plain) {
            matrix.Line(row);
        } else {
            matrix.Line(std::to_string(count - 1) + "\t" + row);
        }
    }

    if (!matrix.Flush()) return 1;
    const GivenLabels altered = book.Altered();
    if (!WriteGivenLabels(out, altered) || !WriteGivenColumnNames(out, columns.given)) return 1;
    SayNamesAltered("Row", book.Example());
    SayNamesNumbered(book.Numbered());
    SayNamesRepeated(book.Repeated());
    SayNamesAltered("Column", columns.example);
    std::error_code ec;
    const std::string processed = out + "processed.dat";
    if (fs::exists(processed, ec) && !fs::equivalent(processed, workingCopy, ec)) fs::remove(processed, ec);
    if (ec) return 1;
    fs::rename(workingCopy, processed, ec);
    if (ec) return 1;
    program.RunInputPath = out + "generate_matrix.dat";

    // The cluster program holds as many objects as the edition's limit: the rows count, not the
    // names row or the query line ahead of them. A table the user gave was counted by its rows
    // before; this is a ConQuest result's or a re-run's. The caller shows it, once.
    if (objects > MaxPatterns()) {
        Refusal() = "Error: there are " + std::to_string(objects) + " fragments, but dTROV can only handle " +
                    std::to_string(MaxPatterns()) + ".";
        return 1;
    }
    return countRequested ? static_cast<std::int16_t>(count) : std::int16_t{0};
}

}  // namespace

std::string EmptyRunInput(const std::string& givenDataPath) {
    const std::string dataPath = FromProgramFolder(givenDataPath);
    std::vector<std::string> files{dataPath};
    if (IsSearchResultName(dataPath))
        files.push_back(FileBesideInAnyCase(dataPath, IsCoordinateFileName(dataPath) ? ".fgd" : ".cor").path);
    for (const std::string& file : files) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        const std::optional<std::vector<std::string>> lines = ReadTableLines(file);
        if (lines && std::all_of(lines->begin(), lines->end(), [](const std::string& l) { return BlankLine(l); }))
            return file;
    }
    return {};
}

std::string ValueItemFault(const std::string& item) {
    if (!IsNumberItem(item)) return "holds \"" + item + "\", which is not a number.";
    if (HeldByClusterPrograms(item)) return {};
    return "holds \"" + item + "\", a number out of the range the cluster programs hold: they keep each value in "
           "single precision, which holds 0 and numbers from about 1.4E-45 to 3.4E+38 in size, either sign.";
}

std::string SeveralValuesFault(std::string_view item) {
    return "holds " + Quoted(item) + ", which is read as " + std::to_string(trov::ListItems(item).size()) +
           " values: values are parted at blanks, tabs and commas, and \".\" is the decimal point.";
}

std::string WrittenInUtf16Fault(const std::string& kind) {
    // A table's cells are parted by tabs or blanks; a matrix's may be parted by commas too.
    return "it is written in UTF-16 (as a spreadsheet saves \"Unicode text\"), and the cluster programs read a " +
           kind + " written in UTF-8 or plain text.\r\nSave the " + kind + " again as " +
           (kind == "table" ? "tab-separated text in UTF-8 or plain text (a spreadsheet's \"Text (Tab delimited)\")"
                            : "UTF-8 or plain text (in a spreadsheet, tab-delimited text or CSV)") +
           " and start the run again.";
}

const std::string& PreparationRefusal() { return Refusal(); }

const std::string& PreparationRefusedLine() { return RefusedLine(); }

const std::string& TableReading() { return ReadingOfTable(); }

bool TableBeganWithNamesRow() { return NamesRowOfTable(); }

bool FirstLineNamesTheColumns(const std::string& table, bool weights, bool labels) {
    std::optional<std::vector<std::string>> lines = ReadTableLines(FromProgramFolder(table));
    if (!lines) return false;
    if (!SetAsideSavetxtComments(*lines, weights).first.empty()) return true;
    if (!JoinTwoLevelColumnNames(*lines, weights).empty()) return true;
    std::vector<std::size_t> filled;
    for (std::size_t i = 0; i < lines->size(); ++i)
        if (!BlankLine((*lines)[i])) filled.push_back(i);
    const std::size_t at = weights ? 1 : 0;
    if (at >= filled.size() || std::string_view((*lines)[filled[at]]).starts_with("Param")) return false;
    const std::string_view firstCell = Fields((*lines)[filled[at]]).front();
    if (firstCell == "Refcode" || firstCell == "refcode") return true;
    const NamesRowBy by = FirstLineReading(*lines, filled, at, labels);
    return by != NamesRowBy::Row && by != NamesRowBy::RowByLabel;
}

FragmentFrontEnd LinkedFragmentFrontEnd() {
    FragmentFrontEnd f;
    f.cifIn = fragment::CallCifInBlock;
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
            return WriteDataMatrix(givenDataPath, asFolder(givenOutputFolder), countRequested, reader, false);

        // From here on relative names are the program folder's, as if it were the current one;
        // the process's current folder itself is left alone.
        const std::string dataPath = FromProgramFolder(givenDataPath);
        const std::string out = asFolder(FromProgramFolder(givenOutputFolder));
        // A search result is known by its ending in any case, its partners beside it likewise.
        const bool searchResult = IsSearchResultName(dataPath);
        const bool fragmentInput = searchResult || !(program.NumericDataMode || numericTable);
        const SearchResultPair pair = searchResult ? FindSearchResultPair(dataPath) : SearchResultPair{};
        if (StructureEdition() && searchResult) {
            // A file that is no text is said first; without its partner the run would read
            // another run's copy in the output folder.
            std::string refused = NotTextRefusal(pair);
            if (refused.empty()) refused = MissingPartnerText(dataPath);
            if (!refused.empty()) {
                Refusal() = std::move(refused);
                return 1;
            }
        }
        std::error_code ec0;
        program.FragmentGeometryPath = out + "search.fgd";
        program.FragmentCoordinatesPath = out + "search.cor";
        if (!pair.fgd.empty() && !CopyOver(pair.fgd, program.FragmentGeometryPath)) return 1;
        // Blank lines after the last hit are nothing, and esds in brackets go: the copy is what
        // every later step reads.
        std::string esds;
        if (!pair.cor.empty() && !fs::equivalent(pair.cor, program.FragmentCoordinatesPath, ec0) &&
            !CopyCoordinateFile(pair.cor, program.FragmentCoordinatesPath, esds))
            return 1;
        if (!esds.empty()) WriteReportLine(true, false, esds, false, 0);
        std::string query = FromProgramFolder(program.QueryFileLocation);
        if (query.empty()) {
            const std::size_t dot = dataPath.rfind('.');
            query = (dot == std::string::npos ? std::string() : dataPath.substr(0, dot + 1)) + "cqs";
            if (!Exists(query)) {
                if (const std::string beside = FileBesideInAnyCase(dataPath, ".cqs").path; !beside.empty()) query = beside;
            }
        }
        if (Exists(query) && !CopyOver(query, out + "search.cqs")) return 1;
        const std::string processedPath = out + "processed.dat";

        std::string table = dataPath;
        // The structures of CIF files the listings show by their names as given.
        GivenLabels structureNames;
        if (StructureEdition() && fragmentInput) {
            FragmentFrontEnd& front = InstalledFrontEnd();
            front.setUp(!program.UnattendedRun && !program.QuietRun);
            const std::string runLog = RunLogFile();
            const std::string lookup = runLog + "lut.dat";
            std::error_code ec;
            if (Exists(lookup)) fs::remove(lookup, ec);
            // A search beyond the limit is refused before anything is mapped, in hits; after
            // the CIF walk again, its structures counted.
            auto tooManyHits = [&program] {
                const std::int32_t hits = fragment::CountCorBlocks(program.FragmentCoordinatesPath);
                if (hits <= fragment::kMaxFragments) return false;
                Refusal() = fragment::TooManyHitsText(hits);
                return true;
            };
            // Too few are refused before the cluster program runs, counted with the CIF files'
            // structures when those are asked for. A file without a hit's header is no search: the
            // mapping names its line.
            auto tooFewHits = [&program, &pair] {
                const std::int32_t hits = fragment::CountCorBlocks(program.FragmentCoordinatesPath);
                if (hits < 1 || hits >= kFewestHits) return false;
                Refusal() = TooFewHitsText(pair.cor, hits);
                return true;
            };
            if (tooManyHits() || (program.IncludeCIFs != 1 && tooFewHits())) return 1;
            std::vector<std::string> appended;
            if (program.IncludeCIFs == 1) {
                const std::vector<std::string> cifs = front.chooseCifFiles();
                auto walked = cifs.begin();
                std::vector<std::string> laterInFile;
                std::string stopped;
                for (; walked != cifs.end() && stopped.empty(); ++walked) {
                    if (!walked->ends_with(".cif")) break;
                    const std::vector<CifStructure> structures = CifStructures(*walked);
                    for (auto structure = structures.begin(); structure != structures.end(); ++structure) {
                        const std::int32_t added = front.cifIn(program.FragmentGeometryPath,
                                                               program.FragmentCoordinatesPath, *walked, runLog, 1,
                                                               structure->block, structure->place);
                        if (program.CIFsTheSame == 0 && Exists(lookup)) fs::remove(lookup, ec);
                        if (added == 0) appended.push_back(structure->given);
                        // Left out for a fault of its own, which its box said: the walk goes on.
                        if (added == 0 || added == fragment::kCifStructureLeftOut) continue;
                        stopped = structure->title;
                        for (++structure; structure != structures.end(); ++structure) laterInFile.push_back(structure->title);
                        break;
                    }
                }
                // The run goes on without what the walk did not add: the user is told which.
                if (!stopped.empty() || walked != cifs.end()) {
                    std::vector<std::string> laterFiles(walked, cifs.end());
                    if (stopped.empty() && !laterFiles.empty()) {
                        stopped = laterFiles.front();
                        laterFiles.erase(laterFiles.begin());
                    }
                    TellCifsLeftOut(stopped, laterInFile, laterFiles);
                }
            }
            if (tooManyHits() || tooFewHits()) return 1;
            structureNames =
                StructureNamesByLabel(program.FragmentGeometryPath, program.FragmentCoordinatesPath, appended);
            // What the mapping writes: an earlier run's, left in the folder until this run
            // starts, would pass for this one's.
            for (const std::string& own : {out + "search_selected.fgd", out + "search_selected.cor", processedPath})
                if (Exists(own)) fs::remove(own, ec);
            const std::int32_t mapped = front.doSymMap(
                program.FragmentGeometryPath, program.FragmentCoordinatesPath, out + "search_selected.fgd",
                out + "search_selected.cor", processedPath, runLog, s.ClusterVerbose ? 1 : 0,
                s.DBTshowAdvancedSymmetryGUI == 0 ? 1 : 0, out + "pre_processing_log.txt", s.DBTcalculationMode);
            // A coordinate file the mapping could not read is named by its line.
            if (mapped != 0 && !pair.cor.empty()) {
                const CoordinateFault fault =
                    CoordinateFileFault(pair.cor, fragment::CountSearchAtoms(program.FragmentGeometryPath));
                if (!fault.empty()) {
                    // A hit of more atoms is ConQuest's export of more than the fragment it found.
                    Refusal() = "Sorry, the ConQuest coordinate file " + pair.cor + " cannot be read: its " +
                                fault.words + "\r\n" +
                                (fault.moreAtoms ? std::string(kHitFragmentOnlyAdvice) + " Then start the run on it."
                                                 : "Export the search result from ConQuest again (its COR and FGD "
                                                   "files) and start the run on it.");
                    RefusedLine() = "line " + std::to_string(fault.line) + " of " + pair.cor;
                }
            }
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

        // CIF files join the fragments of a ConQuest result: a table or a matrix has none to join.
        if (StructureEdition() && !fragmentInput && program.IncludeCIFs == 1)
            WriteReportLine(true, false, kNoCifsForATable, false, 0);

        // A similarity matrix is told by the file's own name ("correlations.txt" as a run copies
        // it, "run_correlations.txt"); the folders it lies in say nothing of what it holds. A
        // table the user chose as raw numeric data is a table, whatever its name.
        if (!numericTable && GetFileNamePart(givenDataPath).find("correlations") != std::string::npos) {
            program.RunInputPath = out + "correlations.txt";
            return 0;
        }
        return WriteDataMatrix(table, out, countRequested, reader, table == dataPath, structureNames);
    } catch (...) {
        return 1;
    }
}

}  // namespace

std::string EmptyRunInputText(const std::string& file) {
    if (IsSearchResultName(file))
        return "Sorry, the file " + file + " is empty, so the ConQuest search result holds no fragment to cluster.\r\n"
               "Export the search result from ConQuest again (its COR and FGD files) and start the run on it.";
    return "Sorry, the table " + file + " is empty: it holds no row to cluster.\r\n"
           "Give a table with one line for each object, a label and then numbers (its first line may name the "
           "columns), and start the run again.";
}

std::int16_t PrepareFragmentRun(const std::string& givenDataPath, const std::string& givenOutputFolder,
                                bool countRequested, bool numericTable, ControlForm reader) {
    Refusal().clear();
    RefusedLine().clear();
    ReadingOfTable().clear();
    NamesRowOfTable() = false;
    // Checked first: the run's own logs lie in that folder and could never say why it failed.
    const std::string out = Program().RerunAnalysis ? givenOutputFolder : FromProgramFolder(givenOutputFolder);
    if (!FolderWritable(out)) {
        // The command line's table run puts its output beside the table.
        std::string folder = out;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        const fs::path beside = fs::path(FromProgramFolder(givenDataPath)).parent_path() / "dTROV_output";
        const bool besideTable = fs::path(folder).lexically_normal() == beside.lexically_normal();
        Refusal() = UnwritableOutputFolderText(
            out, besideTable ? "The output goes to the folder \"dTROV_output\" beside the table: copy the table to a "
                               "folder that can be written and start the run on the copy."
                             : "");
        return 1;
    }
    const std::int16_t result = PrepareInput(givenDataPath, givenOutputFolder, countRequested, numericTable, reader);
    if (result != 0 && Refusal().empty()) {
        if (const std::string empty = EmptyRunInput(givenDataPath); !empty.empty()) Refusal() = EmptyRunInputText(empty);
    }
    return result;
}

}  // namespace trov::app
