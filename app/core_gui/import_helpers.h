#pragma once
// Helpers of the import and batch windows: sorting a result table by one column (the text-file
// helpers they also use live in app/core/text_files.h).

#include <string>
#include <vector>

#include "app/core/text_files.h"
#include "platform/automation/variant.h"

namespace trov::app {

// A result table addressed as table[column][row].
using ResultTable = std::vector<std::vector<Variant>>;

// Whether a sorts before b: numbers numerically, texts by character codes, every number
// before every text; empty values count as 0.
bool VariantLess(const Variant& a, const Variant& b);

// Sorts the rows first to last ascending by the column sortColumn, exchanging whole rows of
// columns 0 to lastColumn (Hoare's quicksort; the order of equal values is not kept).
void QuickSortTable(ResultTable& table, long sortColumn, long lastColumn, long first, long last);

}  // namespace trov::app
