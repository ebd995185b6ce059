#include "app/core/pattern_loader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/core/edition.h"
#include "app/core/held_output.h"
#include "app/core/live_options.h"
#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the numbers of the text's data lines are written with decimal commas: numbers such
// as "0,29" and none with a decimal point.
bool HasDecimalCommas(const std::string& text) {
    int commas = 0, points = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        for (std::size_t k = first + 1; k + 1 < line.size(); ++k) {
            if (!IsDigit(line[k - 1]) || !IsDigit(line[k + 1])) continue;
            if (line[k] == ',') ++commas;
            if (line[k] == '.') ++points;
        }
    }
    return commas >= 2 && points == 0;
}

// Whether a line of the text holds an x,y pair as the CSV reader reads one: a first token
// (up to white space) of two numbers parted by a comma.
bool HasCommaPairs(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string token;
        if (!(words >> token) || token.front() == '#') continue;
        float x = 0, y = 0;
        if (std::sscanf(token.c_str(), "%f,%f", &x, &y) == 2) return true;
    }
    return false;
}

}  // namespace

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
        if (SystemDecimalSeparator() == "." && HasDecimalCommas(Head(path, std::size_t{1} << 20)))
            return "Its numbers are written with decimal commas, which the text reader takes for decimal points "
                   "only under a regional format whose decimal separator is a comma.";
        return {};
    case PatternFileKind::Csv:
        if (!HasCommaPairs(Head(path, std::size_t{1} << 20)))
            return "Its lines hold no x,y pairs parted by a comma, the only layout in which a CSV file is read.";
        return {};
    default: return {};
    }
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
    case PatternFileKind::Csv: return Pattern_LoadCSV(handle_, file, 0, 0);
    case PatternFileKind::None: break;
    }
    return kNoReaderForName;
}

std::string LinesLeftOutNote(const std::string& name, const pattern::io::LeftOutLines& lines) {
    if (lines.empty()) return {};
    std::string note = "In " + name + " " + std::to_string(lines.count) +
                       (lines.count == 1 ? " line was left out: " : " lines were left out: ");
    for (std::size_t k = 0; k < lines.listed.size(); ++k) {
        const pattern::io::LeftOutLine& line = lines.listed[k];
        if (k > 0) note += "; ";
        note += "line " + std::to_string(line.number) + " \"" + line.text + "\" (" +
                std::string(pattern::io::LeftOutReasonText(line.reason)) + ")";
    }
    const auto more = lines.count - static_cast<std::int32_t>(lines.listed.size());
    if (more > 0) note += "; and " + std::to_string(more) + " more";
    return note + ".";
}

}  // namespace trov::app
