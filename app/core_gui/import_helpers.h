#pragma once
// Helpers of the import and batch windows: finding a file in a folder tree, counting lines,
// cleaning a text file down to plain ASCII and sorting a result table by one column.

#include <string>
#include <vector>

#include "platform/automation/variant.h"

namespace trov::app {

// The first file whose extension (after its last ".") equals extension exactly, searched in
// the folder, then in each subfolder in turn; empty when there is none. A folder that cannot
// be read is reported in a message box and searched no further.
std::string FindFilesInTree(const std::string& folder, const std::string& extension);

// The number of lines of a text file (a last line without line end counts); -1 when the file
// cannot be read or holds more than 32767 lines.
int CountFileLines(const std::string& path);

// Copies a text file keeping only the characters 9 to 127 (tabs, line ends and plain ASCII).
// False when the destination cannot be created; a later failure ends the copy quietly.
bool CopyTextFileAscii(const std::string& source, const std::string& destination);

// A result table addressed as table[column][row].
using ResultTable = std::vector<std::vector<Variant>>;

// Whether a sorts before b: numbers numerically, texts by character codes, every number
// before every text; empty values count as 0.
bool VariantLess(const Variant& a, const Variant& b);

// Sorts the rows first to last ascending by the column sortColumn, exchanging whole rows of
// columns 0 to lastColumn (Hoare's quicksort; the order of equal values is not kept).
void QuickSortTable(ResultTable& table, long sortColumn, long lastColumn, long first, long last);

}  // namespace trov::app
