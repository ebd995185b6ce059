#pragma once
// Whether a file given where a table of raw values is read (trov 5, Run On..., trov_classify
// --fragments) is a pattern instead: clustered as a table, each of its points would be an object.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trov::app {

// What a text reads as a pattern: its points, the first and last x as written, and its step.
struct PatternReading {
    bool pattern = false;
    std::size_t points = 0;
    std::string firstX, lastX;
    double step = 0;
};

// A text reads as a pattern when, after any lines of words before them (a header, a names row),
// its lines are points: x and an intensity, or x, an intensity and its esd (parted by blanks,
// tabs, commas or semicolons), at least kPatternPoints of them, x going on in one direction by
// its step (the steps alike within the precision x is written to, a gap of whole steps allowed
// here and there). strongEnding: the file's ending belongs to patterns alone (".xy", ".xye",
// ".prn", ".uxd", ".dpt"); under ".txt" and ".csv", which tables have too, x in whole numbers
// going on by 1 reads as the labels of a table that counts its rows (row numbers, years, codes).
PatternReading ReadAsPattern(std::string_view text, bool strongEnding);

inline constexpr std::size_t kPatternPoints = 20;

// Why a file given as a table is refused because it reads as a pattern: a text file whose ending
// a pattern reader takes (".txt", ".xy", ".xye", ".prn", ".uxd", ".csv", ".dpt", in any case)
// and whose lines read as a pattern (ReadAsPattern). The words name the file, what it holds, and
// that patterns are clustered by trov_classify DATA_FOLDER. Empty when it reads as a table, or
// cannot be read.
std::string PatternGivenAsTableText(const std::string& path);

// Whether a text reads as a table of raw values rather than a pattern: it does not read as a
// pattern under the ending given (ReadAsPattern), and after a first line that may name the columns
// nearly all its lines are rows, a label and then numbers or three numbers at least (parted by
// tabs, blanks, commas or semicolons; two numbers alone are a listing's x and y, and numbers with
// decimal commas a listing for the pattern readers), two rows at least.
bool ReadsAsTable(std::string_view text, bool strongEnding);

// What a file given where patterns are read holds by its content: a similarity matrix
// (ReadSquareMatrix), a table (ReadsAsTable) or neither, judged under its ending as
// PatternGivenAsTableText judges it.
enum class NumericFileContent { Neither, Table, Matrix };
NumericFileContent NumericContentOf(const std::string& path);

// Names of a folder's files in name order, the first five and how many more: "a, b and 3 more".
std::string FolderNamesListed(std::vector<std::string> names);

// What a data folder whose every file reads as a table of raw values or a correlation matrix
// (NumericContentOf), no pattern among them, holds, and which roads take those; said where a run
// found no pattern in it. Empty for any other folder.
std::string TablesFolderText(const std::string& folder);

// Why a folder given where one table file is read (trov 5 FOLDER) is refused, and which road
// takes a folder: the folder of pattern files is clustered by trov_classify DATA_FOLDER.
std::string FolderGivenAsTableText(const std::string& folder);

}  // namespace trov::app
