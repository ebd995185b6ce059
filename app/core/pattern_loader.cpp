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
#include "app/core/text_pattern_layout.h"
#include "app/core/variant_convert.h"
#include "pattern/io/workbook.h"
#include "pattern/reader_exports.h"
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
    switch (ReadCommas(head).kind) {
    case CommaReading::Kind::DecimalCommas: return kDecimalCommasRefused;
    case CommaReading::Kind::TwoWays: return kCommasReadTwoWays;
    case CommaReading::Kind::AsWritten: break;
    }
    return 0;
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
    case PatternFileKind::Txt: return pattern::LoadTXTLeavingOut(handle_, file, decimalComma, linesLeftOut_);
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
    case PatternFileKind::Csv: return pattern::LoadCSVLeavingOut(handle_, file, linesLeftOut_);
    case PatternFileKind::None: break;
    }
    return kNoReaderForName;
}

std::string LinesLeftOutNote(const std::string& name, const pattern::io::LeftOutLines& lines) {
    const std::string rows =
        lines.rowNumbers ? "The first column of " + name +
                               " numbers its rows (whole numbers going on by whole steps beside an x column, as a "
                               "data frame's index or a listing's point numbers): x and y were read from the two "
                               "columns after it."
                         : std::string();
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
