#include "app/core/result_table.h"

#include <utility>

#include "app/core/helpers.h"

namespace trov::app {

namespace {

bool IsText(const Variant& v) { return v.kind() == VT_BSTR; }

double Number(const Variant& v) {
    if (v.isEmpty() || v.isNull()) return 0;
    try {
        return v.toDouble();
    } catch (...) {
        return 0;
    }
}

}  // namespace

bool VariantLess(const Variant& a0, const Variant& b0) {
    const Variant& a = a0.deref();
    const Variant& b = b0.deref();
    const bool ta = IsText(a), tb = IsText(b);
    if (ta && tb) return a.bstr().str() < b.bstr().str();
    if (ta != tb) {
        // An empty value compares as an empty text against a text.
        if (a.isEmpty()) return !b.bstr().str().empty();
        if (b.isEmpty()) return false;
        return tb;  // numbers come before texts
    }
    return Number(a) < Number(b);
}

void QuickSortTable(ResultTable& table, long sortColumn, long lastColumn, long first, long last) {
    const long sum = first + last;
    long middle = sum / 2;  // halves go to the even neighbour
    if (sum % 2 != 0 && middle % 2 != 0) middle += 1;
    const Variant pivot = table[sortColumn][middle];
    long i = first, j = last;
    while (i <= j) {
        YieldToEvents();
        while (VariantLess(table[sortColumn][i], pivot) && i < last) ++i;
        while (VariantLess(pivot, table[sortColumn][j]) && j > first) --j;
        if (i <= j) {
            std::swap(table[sortColumn][i], table[sortColumn][j]);
            for (long c = 0; c <= lastColumn; ++c)
                if (c != sortColumn) std::swap(table[c][i], table[c][j]);
            ++i;
            --j;
        }
    }
    if (first < j) QuickSortTable(table, sortColumn, lastColumn, first, j);
    if (i < last) QuickSortTable(table, sortColumn, lastColumn, i, last);
}

}  // namespace trov::app
