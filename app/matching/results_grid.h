#pragma once
// The content of the matching window's results grid, as the window's table shows it: one of the
// list layouts (the rows of a match or a mixture analysis) or the match-all matrix, with the sort
// state that outlives one display, the bold column of the last sort, the marks of the first
// column (an overlaid reference "•", an ignored one "X") and the highlighted matrix cells.
//
// Rows and columns count as the grid counts them: row 0 is the header row, the result rows are
// 1 to RowCount() - 1. A list row finds its reference through its last column ("ID"); the
// matrix has no such column (its last column is empty).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/matching/match_all.h"
#include "app/matching/result_layouts.h"

namespace trov::app {

// How one cell is drawn; unset members take the grid's own.
struct CellLook {
    bool bold = false;
    std::optional<std::uint32_t> colour;  // 0x00BBGGRR
    std::string font;                     // font family
    int pointSize = 0;
    bool centred = false;
};

// Column 0's text of a row whose reference is marked as ignored (the overlay mark is kOverlayMark).
inline constexpr const char* kIgnoreMark = "X";

class ResultsGrid {
public:
    enum class Kind { List, Matrix };

    ResultsGrid();

    // The layout of a window that has no results yet: the single match's header and one row
    // "(None)" (its other cells empty).
    void ShowNone();
    // A list layout as the Show procedures leave it: rows as given (already sorted by the
    // layout's column), that column bold, and the sort state set to it, largest first.
    void ShowList(ResultTable table);
    // The match-all matrix (at most 250 patterns).
    void ShowMatrix(MatchAllTable table);

    Kind kind() const { return kind_; }
    int RowCount() const;     // the header row included
    int ColumnCount() const;
    // A cell as shown, numbers with the given decimal separator.
    std::string Text(int row, int column, char separator) const;
    CellLook Look(int row, int column) const;
    // Whether the row is a result row that names a record (its "ID").
    std::string RowId(int row) const;

    // The header click of a list: sorts the result rows by the column, the direction by the
    // toggle rule (a new column starts largest first, the same one turns round); the column
    // becomes the bold one and column 0 is numbered again, which takes every mark away.
    void SortByColumn(int column);
    int sortColumn() const { return sortColumn_; }
    bool sortDescending() const { return sortDescending_; }
    int boldColumn() const { return boldColumn_; }

    // Column 0 of a list row.
    bool HasOverlayMark(int row) const;
    bool HasIgnoreMark(int row) const;
    void MarkOverlaid(int row, std::uint32_t colour);
    void MarkIgnored(int row);
    // The row's position back, in the grid's normal look.
    void Unmark(int row);

    // The x offset an overlay of the row takes: the a0 of its "Offset used" cell ("a0, a1") when
    // the offset layout is shown and offsets were refined for the match (offsetCheck2), or a
    // quantitative layout is shown and offsets were fitted for the mixture (offsetCheck1);
    // otherwise, or when the cell holds no number, 0.
    float OverlayOffset(int row, bool offsetCheck2, bool offsetCheck1) const;

    // What is shown. The list is empty while the matrix is shown, and the other way round.
    const ResultTable& list() const { return list_; }
    const MatchAllTable& matrix() const { return matrix_; }

private:
    bool IsListRow(int row) const;

    Kind kind_ = Kind::List;
    ResultTable list_;
    std::vector<std::optional<CellLook>> marks_;  // column 0's look of each marked list row
    MatchAllTable matrix_;
    int sortColumn_ = 0;
    bool sortDescending_ = false;
    int boldColumn_ = -1;
};

}  // namespace trov::app
