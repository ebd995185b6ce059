#pragma once
// Loading a pattern file into a Pattern (Pattern::LoadFromFile): the reader is chosen from the
// file's name alone, case-sensitively, in a fixed order of extensions.

#include <cstdint>
#include <string>
#include <string_view>

#include "pattern/io/left_out_lines.h"

namespace trov::app {

class Pattern;

enum class PatternFileKind { Pat, Txt, Dsc, Mdi, Raw, Cif, Xrdml, Spc, Opus, Csv, None };

// The reader for a path: ".PAT"/".pat" pattern files; ".TXT"/".txt" text (the calorimetry
// reader when the data type begins with "DSC"); ".MDI"/".mdi"; ".PRN", ".XY", ".XYE", ".UXD"
// (either case) as text; ".RAW"/".raw"; ".CIF"/".cif"; ".XRDML"/".xrdml"; ".SPC"/".spc";
// OPUS spectra, whose file extension begins with a digit (only the file's own extension
// counts, not a point followed by a digit elsewhere in the path); ".CSV"/".csv" and
// ".DPT"/".dpt" as comma-separated values.
PatternFileKind ChoosePatternReader(std::string_view path, std::string_view dataType);

// What a file that gave no profile is, for the kinds the readers leave out: an XRDML file whose
// intensities are in a <counts> element (only an <intensities> element is read); a text file
// of x,y pairs parted by commas (the CSV reader's layout) or of x;y pairs parted by semicolons,
// of 1 to 3 data points, or whose intensities are all 0; and a CSV file without x,y pairs
// parted by a comma (columns parted otherwise are not read) or with 1 to 3 of them; and a file
// whose extension is one the program reads but written in mixed case (".Xy"), which fits no
// reader. A sentence that says so and what is read instead; empty for any other file.
std::string UnreadPatternKindNote(const std::string& path, std::string_view dataType);

// LoadFromFile's status, before any reader runs, for a text pattern whose numbers are written
// with decimal commas where its reader would read each number up to its comma: a ".csv" or
// ".dpt" file, or a file of the two-column text reader while the regional format's decimal
// separator is a point. Nothing is read.
constexpr std::int32_t kDecimalCommasRefused = -11;
// Its status for such a file whose lines are numbers joined by commas alone (5,02,86,0), which
// read both as numbers with decimal commas and as values parted by commas. Nothing is read.
constexpr std::int32_t kCommasReadTwoWays = -12;
// Its status for a text pattern's file that is a spreadsheet workbook (pattern::io::WorkbookKind).
// Nothing is read.
constexpr std::int32_t kWorkbookRefused = -13;
// Its status for a text pattern whose numbers are written with commas between groups of three
// digits ("1,033") while no number in it shows a decimal point: the comma parts thousands or is a
// decimal comma (pattern::io::JudgeThousands). Nothing is read.
constexpr std::int32_t kThousandsReadTwoWays = -14;
// Its status for a text pattern whose lines are out of x order as a whole (a frame sorted by its
// intensities) and of which two share an x: its reader keeps nothing.
constexpr std::int32_t kLinesOutOfXOrder = -15;
// Its status for a text pattern of three columns or more whose column after x goes on steadily as
// an x does (an axis computed from the first) and no column after it holds intensities.
constexpr std::int32_t kNoIntensityColumnRefused = -16;
// Why a file is not read when its bytes are a workbook's (".xlsx", ".xls", ".ods", whatever its
// name), as a sentence that says to save the sheet as text in a file of the ending given
// (".txt" for a pattern); empty for any other file.
std::string WorkbookNote(const std::string& path, std::string_view ending = ".txt");
// Why LoadFromFile refused the file with one of these statuses, as a sentence (the second, the
// thousands' and the x order's name the lines; the first, in a program that follows no regional format, says to write "." as
// the decimal point); empty for any other status.
std::string RefusedTextPatternNote(const std::string& path, std::int32_t status);

// LoadFromFile's status when no reader fits the name (the pattern is then empty).
constexpr std::int32_t kNoReaderForName = 1;
// Its status when the program works in d-spacings and the default wavelength is negative or
// not a number: the message is shown and the pattern keeps what it held.
constexpr std::int32_t kDefaultWavelengthRefused = -1;
constexpr const char* kDefaultWavelengthMessage =
    "Problem with default wavelength; please check the program options dialog.";

// The DSC reader's x and y columns: the settings MTdscXcol and MTdscYcol, read at every load.
// A test may install its own source; null restores the settings.
struct DscColumns {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
using DscColumnsSource = DscColumns (*)();
void SetDscColumnsSource(DscColumnsSource source);

// LoadFromFile shows its one message (OK button only) through the prompter. A test may take the
// message instead; null restores the prompter.
using LoadMessageSink = void (*)(const std::string& text);
void SetLoadMessageSink(LoadMessageSink sink);

// The run log's words on how a text pattern's lines were read (Pattern::LinesLeftOut), the file
// named as given: which column x was read from where the first column is or could be row
// numbers, thousands read where numbers are written with them, lines read in the order of their
// x, and the lines left out, each listed by its number and text with why, the rest counted.
// Empty when there is nothing to say.
std::string LinesLeftOutNote(const std::string& name, const pattern::io::LeftOutLines& lines);
// What the run log says of a pattern whose reader spread its grid across gaps in its data (x
// stored times `stored`): the gaps in the file's x, and that no comparison weighs them. Empty
// without gaps.
std::string UnmeasuredNote(const std::string& name, const Pattern& p, double stored);

}  // namespace trov::app
