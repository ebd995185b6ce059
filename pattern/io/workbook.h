#pragma once
// Whether a file is a spreadsheet workbook, which no reader of text takes: its bytes read as text
// give lines of packed data that would be judged as rows or points. Judged on the bytes, so that a
// workbook under a text file's name is known, and a text saved under a workbook's name is not.
// Header-only: the main program uses it and the library exports no C++ symbols.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace trov::pattern::io {

enum class Workbook { None, Xlsx, Xls, Ods };

// The workbook the file's bytes (from its start; the first megabyte is enough) are, if any: an
// Office Open XML workbook (a ZIP archive holding parts under "xl/"), an Excel 97-2003 workbook
// (an OLE2 compound file), or an OpenDocument spreadsheet (a ZIP archive whose first part,
// "mimetype", says so).
inline Workbook WorkbookKind(std::string_view bytes) {
    if (bytes.starts_with(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) return Workbook::Xls;
    const std::string_view localHeader("PK\x03\x04", 4);
    auto at16 = [&](std::size_t p) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[p])) |
               static_cast<std::size_t>(static_cast<unsigned char>(bytes[p + 1])) << 8;
    };
    auto at32 = [&](std::size_t p) { return at16(p) | at16(p + 2) << 16; };
    // The parts of the archive from its start, by their local headers.
    std::size_t p = 0;
    for (int part = 0; part < 256 && p + 30 <= bytes.size() && bytes.substr(p, 4) == localHeader; ++part) {
        const std::size_t nameLength = at16(p + 26), extraLength = at16(p + 28);
        if (p + 30 + nameLength > bytes.size()) break;
        const std::string_view name = bytes.substr(p + 30, nameLength);
        const std::size_t data = p + 30 + nameLength + extraLength;
        if (name.starts_with("xl/")) return Workbook::Xlsx;
        if (part == 0 && name == "mimetype" &&
            bytes.substr(std::min(data, bytes.size())).starts_with("application/vnd.oasis.opendocument.spreadsheet"))
            return Workbook::Ods;
        // A part whose sizes follow its data (flag bit 3) is passed by looking for the next header.
        const bool sizesAfter = (at16(p + 6) & 0x08) != 0;
        const std::size_t next = sizesAfter ? bytes.find(localHeader, data) : data + at32(p + 18);
        if (next == std::string_view::npos || next <= p) break;
        p = next;
    }
    return Workbook::None;
}

// The kind of workbook as a user knows it.
inline std::string_view WorkbookName(Workbook kind) {
    switch (kind) {
    case Workbook::Xlsx: return "an Excel workbook (.xlsx)";
    case Workbook::Xls: return "an Excel 97-2003 workbook (.xls)";
    case Workbook::Ods: return "an OpenDocument spreadsheet (.ods)";
    case Workbook::None: break;
    }
    return {};
}

// What to do with a workbook to have its sheet read.
constexpr std::string_view kSaveSheetAsText =
    "save the sheet as tab-separated text (a spreadsheet's \"Text (Tab delimited)\")";

}  // namespace trov::pattern::io
