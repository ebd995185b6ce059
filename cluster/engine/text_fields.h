#pragma once
// Small input and layout services: reading the correlation matrix of the pass (with the
// distance conversion and the blend of extra information), reading "extra_info.dat",
// positioning a unit at a line, and the widths and underlines of log headings.

#include <string>
#include <string_view>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// The text without its trailing blanks.
std::string TrimRight(std::string_view text);
// The text cut or filled with blanks to width characters, as a fixed-length text field holds it.
std::string Padded(std::string_view text, std::size_t width);

// Width of a field that shows n after one blank: 0, 2, 3, 4 or 5.
int FIELD_SIZE(int n);
// One line of indent blanks and length hyphens, and an empty line when blankLineAfter != 0.
void UNDERLINE(EngineState& e, int unit, int indent, int length, int blankLineAfter);
// Positions unit so that its next read returns the first line containing key (compared on a
// line's first 200 characters); at the end of the file when no line does.
void FINDLINE(EngineState& e, std::string_view key, int unit);
// How the engine reads "correlations.txt": it takes a file whose first value is below 0.01
// as one of distances d, read as 1 - 2d, and blends in the extra information. The fragment
// cluster program reads the values plainly.
enum class CorrelationReading { Engine, Plain };
// Rows 1..n of "correlations.txt" (unit 21) into the leading n x n block; status 1 when the
// file ends early or holds a value that is no number. A row may go on over several lines.
void READ_CORRELATION_MATRIX(EngineState& e, RealMatrix& matrix, int n, int& status,
                             CorrelationReading reading = CorrelationReading::Engine);
// Weight and items of "extra_info.dat" (unit 37), or the extra data switched off.
void READ_EXTRA(EngineState& e, int n);
// 2 when at least three whole numbers follow the weight, else 1.
int COUNT_FIELDS(EngineState& e, int unit);

}  // namespace trovclus
