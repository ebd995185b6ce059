#pragma once
// The rows of the results grid's list layouts, as the match commands hand them to the window and
// the report writers: every cell keeps its value and its number format, so the grid shows it with
// the user's decimal separator and a report writes it with ".", names untouched.
//
// Column 0 holds the row's position after the last sort, columns 1 to the last those of the
// layout; the last column ("ID") holds the record name by which every row finds its reference.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/match_result.h"
#include "app/matching/matching_options.h"

namespace trov::app {

// Column 0's text of a row whose reference is overlaid on the window's graph.
inline constexpr const char* kOverlayMark = "\xE2\x80\xA2";  // "•"

enum class ResultLayout {
    Match,         // single match
    OffsetMatch,   // single match with fitted offsets
    Quantitative,  // mixture analysis, shares as scale percentages
    Weight,        // mixture analysis with weight fractions
};

class ResultCell {
public:
    static ResultCell Text(std::string text);
    static ResultCell Fixed(double value, int decimals);
    // "a0, a1", each number in general format.
    static ResultCell OffsetPair(float a0, float a1);

    std::string Display(char separator) const;
    // The number the shown text reads as; none for a text cell.
    std::optional<double> Number() const;
    bool isText() const { return kind_ == Kind::Text; }

private:
    enum class Kind { Text, Fixed, Pair };
    Kind kind_ = Kind::Text;
    std::string text_;
    double value_ = 0.0;
    int decimals_ = 0;
    float a0_ = 0.0f, a1_ = 0.0f;
};

struct ResultTable {
    ResultLayout layout = ResultLayout::Match;
    std::vector<std::string> headers;             // columns 0 .. last; column 0 empty
    std::vector<std::vector<ResultCell>> rows;    // each holds every column

    std::size_t columns() const { return headers.size(); }
    std::size_t idColumn() const { return headers.size() - 1; }
    std::string Cell(std::size_t row, std::size_t column, char separator) const;
    // The record name of a row ("ID").
    std::string Id(std::size_t row) const;
};

// The column a layout is sorted by when it is shown: "Rank", or the share for the quantitative
// layouts.
std::size_t LayoutSortColumn(ResultLayout layout);

// The offset text a record keeps ("a0, a1" in the user's format) for two fitted coefficients.
std::string OffsetText(float a0, float a1);

// Shows a result set as the Show procedures do: ranks every record with the weights and heap
// sorts the records (in place), fills the layout's rows (the display name; quantitative layouts
// leave out rows without a positive share when hideZeroQuant is set and show "(None)" when no
// row is left), then sorts the rows by the layout's column, largest first, ties by name.
ResultTable ShowResults(ResultLayout layout, MatchResults& records, const MatchResult& weights,
                        const MatchingOptions& options);

// The grid's sort of the result rows by one column (the header row never moves): numbers by
// value, column 1 by name without regard to case, column 0 by its "•" marks; rows that tie
// come by name, A before Z, whatever the direction; a cell that is not a number ties. Column 0
// gets the rows' new positions.
void SortResultRows(ResultTable& table, std::size_t column, bool descending);

}  // namespace trov::app
