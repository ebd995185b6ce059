#include "app/core/pattern_loader.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "app/core/edition.h"
#include "app/core/held_output.h"
#include "app/core/helpers.h"
#include "app/core/live_options.h"
#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/core/regional_format.h"
#include "app/core/text_pattern_layout.h"
#include "app/core/variant_convert.h"
#include "pattern/io/thousands.h"
#include "pattern/io/workbook.h"
#include "pattern/profile_helpers.h"
#include "pattern/reader_exports.h"
#include "pattern/unmeasured_ranges.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

DscColumnsSource gDscColumns = nullptr;
LoadMessageSink gMessageSink = nullptr;

void ShowLoadMessage(const std::string& text) {
    const LoadMessageSink sink = gMessageSink;
    auto show = [sink, text] {
        if (sink) sink(text);
        else MsgBox(text);
    };
    if (HeldOutput* held = HeldOutputScope::Current()) held->Add(show);
    else show();
}

DscColumns SettingsDscColumns() { return {Prefs().MTdscXcol, Prefs().MTdscYcol}; }

bool EndsWithAny(std::string_view path, std::initializer_list<std::string_view> endings) {
    for (std::string_view e : endings)
        if (path.ends_with(e)) return true;
    return false;
}

// The text after the last point of the file's own name; empty when the name has no point.
std::string_view Extension(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// The file's first bytes, at most limit of them.
std::string Head(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    in.seekg(0);
    std::string text(std::min<std::size_t>(limit, size > 0 ? static_cast<std::size_t>(size) : 0), '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return text;
}

// Text patterns are looked at up to this size: enough lines to judge how their numbers are written.
constexpr std::size_t kLookedAtBytes = std::size_t{1} << 20;

// Numbers written with decimal commas would be read up to their commas, and a line of numbers
// joined by commas alone may mean either: such a file is refused whatever part of it could be
// read. The text reader takes commas for points under a decimal comma; the CSV reader never does.
std::int32_t CommaRefusal(const std::string& head, PatternFileKind kind) {
    if (kind != PatternFileKind::Csv && !(kind == PatternFileKind::Txt && SystemDecimalSeparator() == ".")) return 0;
    // Commas between groups of three digits part thousands where the file writes decimal points.
    switch (pattern::io::JudgeThousands(head, kind == PatternFileKind::Csv).kind) {
    case pattern::io::ThousandsReading::Kind::Read: return 0;
    case pattern::io::ThousandsReading::Kind::TwoWays: return kThousandsReadTwoWays;
    case pattern::io::ThousandsReading::Kind::None: break;
    }
    switch (ReadCommas(head).kind) {
    case CommaReading::Kind::DecimalCommas: return kDecimalCommasRefused;
    case CommaReading::Kind::TwoWays: return kCommasReadTwoWays;
    case CommaReading::Kind::AsWritten: break;
    }
    return 0;
}

// The text readers' own refusals as LoadFromFile's.
std::int32_t ReaderStatus(std::int32_t status) {
    if (status == pattern::io::kLinesNotInXOrder) return kLinesOutOfXOrder;
    if (status == pattern::io::kNoIntensityColumn) return kNoIntensityColumnRefused;
    return status;
}

// A column as the run log names it: its place from 1, and its name where the file gives one.
std::string ColumnWords(const pattern::io::FirstColumnReading& column, std::int32_t k) {
    const auto at = static_cast<std::size_t>(k);
    std::string words = k == 0 ? "first column" : "column " + std::to_string(k + 1);
    if (at < column.names.size() && !column.names[at].empty()) words += " (\"" + column.names[at] + "\")";
    return words;
}

bool TextReader(PatternFileKind kind) {
    return kind == PatternFileKind::Txt || kind == PatternFileKind::Dsc || kind == PatternFileKind::Mdi ||
           kind == PatternFileKind::Csv;
}

}  // namespace

std::string WorkbookNote(const std::string& path, std::string_view ending) {
    const pattern::io::Workbook kind = pattern::io::WorkbookKind(Head(path, kLookedAtBytes));
    if (kind == pattern::io::Workbook::None) return {};
    return "It is " + std::string(pattern::io::WorkbookName(kind)) + ", which is not read as text: " +
           std::string(pattern::io::kSaveSheetAsText) + " in a file whose name ends in \"" + std::string(ending) +
           "\" and give that file.";
}

std::string UnreadPatternKindNote(const std::string& path, std::string_view dataType) {
    switch (ChoosePatternReader(path, dataType)) {
    case PatternFileKind::Xrdml: {
        const std::string text = Head(path, std::size_t{64} << 20);
        if (text.find("<intensities") == std::string::npos && text.find("<counts") != std::string::npos)
            return "It is an XRDML file that keeps its intensities in a <counts> element, which is not read: only "
                   "XRDML files with an <intensities> element are.";
        return {};
    }
    case PatternFileKind::Txt:
        return NoProfileNote(Head(path, kLookedAtBytes), false, SystemDecimalSeparator() != ".");
    case PatternFileKind::Csv: return NoProfileNote(Head(path, kLookedAtBytes), true, false);
    case PatternFileKind::None: {
        // Extensions are matched as written: one of the program's own in mixed case ("e.Xy") fits
        // no reader, and the user is told which spellings are read.
        const std::string extension(Extension(path));
        const std::string lower = Lower(extension);
        for (std::string_view known : {"pat", "txt", "mdi", "prn", "xy", "xye", "uxd", "raw", "cif", "xrdml", "spc",
                                       "csv", "dpt"}) {
            if (lower != known || extension == lower) continue;
            std::string upper = lower;
            for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
            return "Its extension \"." + extension +
                   "\" is not one the program reads: extensions are read in lower or upper case, as \"." + lower +
                   "\" or \"." + upper + "\".";
        }
        return {};
    }
    default: return {};
    }
}

std::string RefusedTextPatternNote(const std::string& path, std::int32_t status) {
    // A program that follows no regional format reads "." alone, whatever the reader; the CSV
    // reader reads x,y pairs parted by a comma.
    if (status == kDecimalCommasRefused && !FollowsRegionalFormat()) {
        const bool csv = ChoosePatternReader(path, "") == PatternFileKind::Csv;
        return "Its numbers are written with decimal commas, which trov_classify never takes for decimal points: "
               "write \".\" as the decimal point" +
               std::string(csv ? ", and a comma between x and y," : "") + " to have it read.";
    }
    if (status == kDecimalCommasRefused)
        return ChoosePatternReader(path, "") == PatternFileKind::Csv
                   ? "Its numbers are written with decimal commas, which the CSV reader never takes for decimal "
                     "points."
                   : "Its numbers are written with decimal commas, which the text reader takes for decimal points "
                     "only under a regional format whose decimal separator is a comma.";
    if (status == kWorkbookRefused) return WorkbookNote(path);
    if (status == kThousandsReadTwoWays) {
        const pattern::io::ThousandsReading reading = pattern::io::JudgeThousands(
            Head(path, kLookedAtBytes), ChoosePatternReader(path, "") == PatternFileKind::Csv);
        std::string line = reading.text;
        if (line.size() > 40) line = line.substr(0, 40) + "...";
        return "Its line " + std::to_string(reading.line) + " (\"" + line + "\") writes \"" + reading.cell +
               "\" with a comma between groups of three digits, and no number in the file is written with a "
               "decimal point: the comma may part thousands or be a decimal comma. Write the numbers without "
               "thousands separators, with \".\" as the decimal point, to have it read.";
    }
    if (status == kLinesOutOfXOrder) {
        // The reader says which lines; it is asked again for a file it refused.
        Pattern again;
        again.LoadFromFile(path, "");
        const pattern::io::LeftOutLines& lines = again.LinesLeftOut();
        if (lines.repeatedLine == 0) return {};
        return "Its lines are not in x order (line " + std::to_string(lines.unorderedLine) + " gives x " +
               lines.unorderedX + " after " + lines.unorderedBefore + "), and lines " +
               std::to_string(lines.repeatedLine) + " and " + std::to_string(lines.repeatedAgain) +
               " both give x " + lines.repeatedX +
               ": which of them goes first, or whether they are one point, the file does not say. Sort its lines "
               "by x, each x once, to have it read.";
    }
    if (status == kNoIntensityColumnRefused) {
        Pattern again;
        again.LoadFromFile(path, "");
        const pattern::io::FirstColumnReading& column = again.LinesLeftOut().firstColumn;
        if (!column.noIntensity) return {};
        const std::string line = column.namesLine > 0 ? ", named in line " + std::to_string(column.namesLine) + "," : "";
        return "Its " + ColumnWords(column, column.axisColumn - 1) + " and its " +
               ColumnWords(column, column.axisColumn) + line +
               " both go on steadily as an x does, and no column after them holds intensities (each goes on as an "
               "x does or is named as uncertainties): which column is the intensity, the file does not say. Write x "
               "and the intensities as its first two columns to have it read.";
    }
    if (status != kCommasReadTwoWays) return {};
    const CommaReading reading = ReadCommas(Head(path, kLookedAtBytes));
    std::string line = reading.text;
    if (line.size() > 40) line = line.substr(0, 40) + "...";
    return "Its line " + std::to_string(reading.line) + " (\"" + line +
           "\") reads both as numbers with decimal commas and as values parted by commas.";
}

void SetDscColumnsSource(DscColumnsSource source) { gDscColumns = source; }
void SetLoadMessageSink(LoadMessageSink sink) { gMessageSink = sink; }

PatternFileKind ChoosePatternReader(std::string_view path, std::string_view dataType) {
    if (EndsWithAny(path, {".PAT", ".pat"})) return PatternFileKind::Pat;
    if (EndsWithAny(path, {".TXT", ".txt"}))
        return dataType.starts_with("DSC") ? PatternFileKind::Dsc : PatternFileKind::Txt;
    if (EndsWithAny(path, {".MDI", ".mdi"})) return PatternFileKind::Mdi;
    if (EndsWithAny(path, {".PRN", ".prn", ".XY", ".xy", ".XYE", ".xye", ".UXD", ".uxd"})) return PatternFileKind::Txt;
    if (EndsWithAny(path, {".RAW", ".raw"})) return PatternFileKind::Raw;
    if (EndsWithAny(path, {".CIF", ".cif"})) return PatternFileKind::Cif;
    if (EndsWithAny(path, {".XRDML", ".xrdml"})) return PatternFileKind::Xrdml;
    if (EndsWithAny(path, {".SPC", ".spc"})) return PatternFileKind::Spc;
    const std::string_view extension = Extension(path);
    if (!extension.empty() && extension.front() >= '0' && extension.front() <= '9') return PatternFileKind::Opus;
    if (EndsWithAny(path, {".CSV", ".csv", ".DPT", ".dpt"})) return PatternFileKind::Csv;
    return PatternFileKind::None;
}

std::int32_t Pattern::LoadFromFile(const std::string& path, const std::string& dataType) {
    if (CurrentLiveOptions().UseDspacings()) {
        // d-spacings need the default wavelength; 0 passes, a negative or unreadable one does not.
        bool usable = true;
        try {
            usable = !(TextToSingle(CurrentLiveOptions().WavelengthText()) < 0);
        } catch (const ConversionError&) {
            usable = false;
        }
        if (!usable) {
            ShowLoadMessage(kDefaultWavelengthMessage);
            return kDefaultWavelengthRefused;
        }
    }
    Clear();
    // A text file's first megabyte is looked at once, before its reader reads it: a workbook's bytes
    // read as text would give lines of packed data, judged as points, and commas may be written two ways.
    if (const PatternFileKind kind = ChoosePatternReader(path, dataType); TextReader(kind)) {
        const std::string head = Head(path, kLookedAtBytes);
        if (pattern::io::WorkbookKind(head) != pattern::io::Workbook::None) return kWorkbookRefused;
        if (const std::int32_t refused = CommaRefusal(head, kind)) return refused;
    }
    const std::int32_t decimalComma = SystemDecimalSeparator() != "." ? 1 : 0;
    const char* file = path.c_str();
    switch (ChoosePatternReader(path, dataType)) {
    case PatternFileKind::Pat: return Pattern_LoadPAT(handle_, file);
    case PatternFileKind::Txt: {
        const std::int32_t status = pattern::LoadTXTLeavingOut(handle_, file, decimalComma, linesLeftOut_);
        return ReaderStatus(status);
    }
    case PatternFileKind::Dsc: {
        const DscColumns columns = gDscColumns ? gDscColumns() : SettingsDscColumns();
        return Pattern_LoadDSC(handle_, file, decimalComma, columns.x, columns.y);
    }
    case PatternFileKind::Mdi: return Pattern_LoadMDI(handle_, file);
    case PatternFileKind::Raw: return LoadRAWFile(handle_, path);
    case PatternFileKind::Cif: return Pattern_LoadCIF(handle_, file);
    case PatternFileKind::Xrdml: return Pattern_LoadXRDML(handle_, path);
    case PatternFileKind::Spc: return Pattern_LoadSPC(handle_, file);
    case PatternFileKind::Opus: return Pattern_LoadOPUS(handle_, path);
    case PatternFileKind::Csv: {
        const std::int32_t status = pattern::LoadCSVLeavingOut(handle_, file, linesLeftOut_);
        return ReaderStatus(status);
    }
    case PatternFileKind::None: break;
    }
    return kNoReaderForName;
}

namespace {

// Why the first column was taken for row numbers, in words true of the file.
std::string RowNumbersWhyText(const pattern::io::FirstColumnReading& column) {
    using Why = pattern::io::RowNumbersWhy;
    const std::string line = "line " + std::to_string(column.namesLine);
    switch (column.why) {
    case Why::EmptyName: return "its name in " + line + " is empty, as a data frame's index is written";
    case Why::IndexName: return line + " names it \"" + column.name + "\"";
    case Why::FewerNames:
        return line + " holds one name fewer than the rows under it hold cells, as a data frame's names line over "
                      "its row names does";
    case Why::Listing:
        return "the file names no columns, and its whole numbers go on by whole steps from " +
               std::string(column.firstRow == 0 ? "0" : "1") + ", as a listing's point numbers do";
    case Why::None: break;
    }
    return {};
}

// What the run log says of the reading of the first column; empty where there is nothing to say.
std::string FirstColumnNote(const std::string& name, const pattern::io::FirstColumnReading& column) {
    if (column.yColumn >= 0) {
        const std::string line = column.namesLine > 0 ? ", named in line " + std::to_string(column.namesLine) : "";
        std::string note = "x and y of " + name + " were read from its " + ColumnWords(column, column.xColumn) +
                           " and its " + ColumnWords(column, column.yColumn) + line + ": its " +
                           ColumnWords(column, column.axisColumn) +
                           " goes on steadily as an x does, beside its " + ColumnWords(column, column.axisColumn - 1) +
                           ", so it holds no intensities";
        if (column.channels) note += ", and x was read from it, the column before it being named as channels";
        if (column.rowNumbers) note += "; the first column numbers its rows (" + RowNumbersWhyText(column) + ")";
        return note + ".";
    }
    if (column.rowNumbers)
        return "The first column of " + name + " numbers its rows (" + RowNumbersWhyText(column) +
               "): x and y were read from the two columns after it.";
    if (!column.xLooksLikeRows) return {};
    const std::string named =
        column.namesLine > 0 ? " (\"" + column.name + "\", line " + std::to_string(column.namesLine) + ")" : "";
    const std::string unmarked =
        column.namesLine > 0 ? "its name is none of a data frame's index or of point numbers"
                             : "the file names no columns, and they count from " + std::to_string(static_cast<long long>(column.firstRow)) +
                                   ", not from 0 or 1 as a listing's point numbers do";
    return "x and y of " + name + " were read from its first two columns: its first column" + named +
           " holds whole numbers going on by whole steps, as row numbers would, but " + unmarked + ".";
}

}  // namespace

// What the run log says of a pattern whose reader spread its grid across gaps in its data: the
// gaps in the file's x, and that no comparison weighs them. Empty without gaps.
std::string UnmeasuredNote(const std::string& name, const Pattern& p, double stored) {
    const auto ranges = ArraySingles(p.item(pattern::kUnmeasuredItem));
    if (!ranges || ranges->size() < 2) return {};
    std::string gaps;
    for (std::size_t k = 0; k + 1 < ranges->size(); k += 2)
        gaps += (k == 0 ? "" : ", ") + RegionalNumberText(static_cast<float>(pattern::HeldValue((*ranges)[k]) / stored)) + " to " +
                RegionalNumberText(static_cast<float>(pattern::HeldValue((*ranges)[k + 1]) / stored));
    return name + " holds no measured points from x " + gaps +
           ": the points its reader placed there are left out of every comparison.";
}

std::string LinesLeftOutNote(const std::string& name, const pattern::io::LeftOutLines& lines) {
    std::string rows = FirstColumnNote(name, lines.firstColumn);
    auto add = [&rows](const std::string& sentence) { rows += (rows.empty() ? "" : " ") + sentence; };
    if (lines.thousandsLine > 0) {
        std::string whole = lines.thousandsCell;
        std::erase(whole, ',');
        add(name + " writes numbers with a comma between groups of three digits (\"" + lines.thousandsCell +
            "\", line " + std::to_string(lines.thousandsLine) + "), and its decimals with a point: the commas were "
            "read as parting thousands (" + whole + ").");
    }
    if (lines.unorderedLine > 0 && lines.repeatedLine == 0)
        add("The lines of " + name + " are not in x order (line " + std::to_string(lines.unorderedLine) +
            " gives x " + lines.unorderedX + " after " + lines.unorderedBefore + "): its " +
            std::to_string(lines.unorderedPoints) + " points were read in the order of their x.");
    for (const pattern::io::LeftOutLines::Range& range : lines.ranges)
        add("A whole range of " + name + " was left out, its x and its points: lines " +
            std::to_string(range.firstLine) + " to " + std::to_string(range.lastLine) + " (x " + range.firstX +
            " to " + range.lastX + ", " + std::to_string(range.points) +
            " points), which go on from each other but not with the points read (x " + lines.readFirstX + " to " +
            lines.readLastX + ").");
    if (lines.empty()) return rows;
    std::string note = (rows.empty() ? std::string() : rows + " ") + "In " + name + " " + std::to_string(lines.count) +
                       (lines.count == 1 ? " line was left out: " : " lines were left out: ");
    for (std::size_t k = 0; k < lines.listed.size(); ++k) {
        const pattern::io::LeftOutLine& line = lines.listed[k];
        if (k > 0) note += "; ";
        note += "line " + std::to_string(line.number) + " \"" + line.text + "\" (" +
                pattern::io::LeftOutWhy(line) + ")";
    }
    const auto more = lines.count - static_cast<std::int32_t>(lines.listed.size());
    if (more > 0) note += "; and " + std::to_string(more) + " more";
    return note + ".";
}

}  // namespace trov::app
