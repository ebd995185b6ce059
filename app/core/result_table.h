#pragma once
// Result tables of the import and batch runs: rows of values sorted in place by one column.

#include <string>
#include <vector>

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
