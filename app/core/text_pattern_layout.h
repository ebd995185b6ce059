#pragma once
// What the lines of a text pattern file hold, looked at apart from its reader: whether its
// numbers are written with decimal commas, which a reader would read up to the comma, and, for
// a file that gave no profile, what kept the reader from it.

#include <cstdint>
#include <string>
#include <string_view>

namespace trov::app {

// How the commas of a text's numbers read. Only data lines count: lines that begin with a
// number and hold a second one, after a blank, tab, semicolon or "|", or after a comma; headers,
// "#" comments and lines of words do not. A data line with a decimal point ("5.02,86.0",
// "5.02 86.0") counts for points, one whose numbers are parted otherwise and hold a comma between
// digits ("5,02 86,0", "5,02;86,0") for decimal commas, and one of three or more numbers joined
// by commas alone ("5,02,86,0") reads two ways, unless a names line before it parts as many cells
// at its commas ("x,y,z" over "0,100,523", whole numbers as pandas writes them), which reads as
// written. Whichever of them most data lines show decides.
struct CommaReading {
    enum class Kind { AsWritten, DecimalCommas, TwoWays };
    Kind kind = Kind::AsWritten;
    std::int32_t line = 0;  // TwoWays: the first line that reads two ways, from 1 (CR LF ends one line)
    std::string text;       // and what it holds
};
CommaReading ReadCommas(std::string_view text);

// What kept a reader from a text that gave no profile, as a sentence; empty when it is none of
// these. The two-column text reader (csv false; decimalComma: it reads commas as points): lines
// of x,y pairs parted by commas, or of x;y pairs parted by semicolons, 1 to 3 data points, or
// every intensity 0. The CSV reader: no x,y pair parted by a comma, or 1 to 3 of them.
std::string NoProfileNote(std::string_view text, bool csv, bool decimalComma);

}  // namespace trov::app
