/*
 * Holds what the results grid displays, either a list or the match-all matrix, and answers for it
 * in grid coordinates. Row 0 is the header, so list row r lives at index r - 1 of both list_.rows
 * and marks_, and those two must keep the same length. A mark has two halves, the text in column 0
 * and the look in marks_, which are set together and are both lost when the list is sorted.
 */
#include "app/matching/results_grid.h"

#include "app/matching/number_text.h"

namespace trov::app {

namespace {

constexpr const char* kOffsetHeader = "Offset used";
constexpr std::uint32_t kHighlightColour = 0x000008;  // red 8
constexpr std::uint32_t kIgnoreColour = 0x000004;     // red 4

// ShowResults adds a "(None)" row only to quantitative layouts, so an empty Match table comes back
// with headers alone and gets its row here. Its column 0 stays empty, not "1".
ResultTable NoneTable() {
    MatchResults none;
    ResultTable t = ShowResults(ResultLayout::Match, none, MatchResult{}, MatchingOptions{});
    std::vector<ResultCell> row(t.columns(), ResultCell::Text(""));
    row[1] = ResultCell::Text("(None)");
    t.rows.push_back(std::move(row));
    return t;
}

}  // namespace

ResultsGrid::ResultsGrid() { ShowNone(); }

void ResultsGrid::ShowNone() {
    kind_ = Kind::List;
    list_ = NoneTable();
    marks_.assign(list_.rows.size(), std::nullopt);
    matrix_ = MatchAllTable();
    // Only the bold column is reset. The sort column and direction survive, so the next click is
    // still judged against them.
    boldColumn_ = -1;
}

// Nothing is sorted here: the rows must already be in descending order of the layout's sort
// column. A first click on that column therefore turns the list to ascending.
void ResultsGrid::ShowList(ResultTable table) {
    kind_ = Kind::List;
    list_ = std::move(table);
    marks_.assign(list_.rows.size(), std::nullopt);
    matrix_ = MatchAllTable();
    sortColumn_ = static_cast<int>(LayoutSortColumn(list_.layout));
    sortDescending_ = true;
    boldColumn_ = sortColumn_;
}

void ResultsGrid::ShowMatrix(MatchAllTable table) {
    kind_ = Kind::Matrix;
    matrix_ = std::move(table);
    list_ = ResultTable();
    marks_.clear();
    boldColumn_ = -1;
}

int ResultsGrid::RowCount() const {
    if (kind_ == Kind::Matrix) return matrix_.n() + 1;
    return static_cast<int>(list_.rows.size()) + 1;
}

int ResultsGrid::ColumnCount() const {
    // The two extra columns are the names on the left and an empty one on the right: 3 patterns
    // give 4 rows and 5 columns.
    if (kind_ == Kind::Matrix) return matrix_.n() + 2;
    return static_cast<int>(list_.columns());
}

std::string ResultsGrid::Text(int row, int column, char separator) const {
    if (row < 0 || column < 0 || row >= RowCount() || column >= ColumnCount()) return {};
    if (kind_ == Kind::Matrix) {
        const int n = matrix_.n();
        if (column == n + 1 || (row == 0 && column == 0)) return {};
        if (row == 0) return matrix_.itemNames[static_cast<std::size_t>(column - 1)];
        if (column == 0) return matrix_.itemNames[static_cast<std::size_t>(row - 1)];
        return matrix_.ScoreText(row, column, separator);
    }
    if (row == 0) return list_.headers[static_cast<std::size_t>(column)];
    return list_.Cell(static_cast<std::size_t>(row - 1), static_cast<std::size_t>(column), separator);
}

CellLook ResultsGrid::Look(int row, int column) const {
    CellLook look;
    if (kind_ == Kind::Matrix) {
        if (row >= 1 && column >= 1 && row <= matrix_.n() && column <= matrix_.n() && matrix_.Highlighted(row, column)) {
            look.bold = true;
            look.colour = kHighlightColour;
        }
        return look;
    }
    // A mark's look replaces the bold rule for column 0, so a marked cell keeps its own font and
    // colour even when that column is the bold one.
    if (column == 0 && IsListRow(row) && marks_[static_cast<std::size_t>(row - 1)])
        return *marks_[static_cast<std::size_t>(row - 1)];
    look.bold = column == boldColumn_;
    return look;
}

// The result is also empty for the "(None)" row, so a caller has to test the name before looking
// up a record.
std::string ResultsGrid::RowId(int row) const {
    if (!IsListRow(row)) return {};
    return list_.Id(static_cast<std::size_t>(row - 1));
}

void ResultsGrid::SortByColumn(int column) {
    if (kind_ != Kind::List || column < 0 || column >= ColumnCount()) return;
    if (column != sortColumn_) {
        sortColumn_ = column;
        sortDescending_ = true;
    } else {
        sortDescending_ = !sortDescending_;
    }
    boldColumn_ = column;
    // The sort must run while column 0 still holds the marks, since they are its key when column 0
    // is clicked. The looks are cleared afterwards because they belong to row positions and would
    // otherwise sit on different references.
    SortResultRows(list_, static_cast<std::size_t>(column), sortDescending_);
    marks_.assign(list_.rows.size(), std::nullopt);
}

// Guards the row - 1 indexing of the methods below; the header row and every matrix row fail it.
bool ResultsGrid::IsListRow(int row) const {
    return kind_ == Kind::List && row >= 1 && row <= static_cast<int>(list_.rows.size());
}

bool ResultsGrid::HasOverlayMark(int row) const {
    return IsListRow(row) && list_.rows[static_cast<std::size_t>(row - 1)][0].Display('.') == kOverlayMark;
}

bool ResultsGrid::HasIgnoreMark(int row) const {
    return IsListRow(row) && list_.rows[static_cast<std::size_t>(row - 1)][0].Display('.') == kIgnoreMark;
}

void ResultsGrid::MarkOverlaid(int row, std::uint32_t colour) {
    if (!IsListRow(row)) return;
    list_.rows[static_cast<std::size_t>(row - 1)][0] = ResultCell::Text(kOverlayMark);
    marks_[static_cast<std::size_t>(row - 1)] = CellLook{true, colour, "Arial", 18, true};
}

void ResultsGrid::MarkIgnored(int row) {
    if (!IsListRow(row)) return;
    list_.rows[static_cast<std::size_t>(row - 1)][0] = ResultCell::Text(kIgnoreMark);
    marks_[static_cast<std::size_t>(row - 1)] = CellLook{true, kIgnoreColour, "Arial", 10, true};
}

// The row number is the right text because sorting numbers column 0 by position, starting at 1.
void ResultsGrid::Unmark(int row) {
    if (!IsListRow(row)) return;
    list_.rows[static_cast<std::size_t>(row - 1)][0] = ResultCell::Text(std::to_string(row));
    marks_[static_cast<std::size_t>(row - 1)] = CellLook{};
}

float ResultsGrid::OverlayOffset(int row, bool offsetCheck2, bool offsetCheck1) const {
    if (!IsListRow(row)) return 0.0f;
    std::size_t column = 0;
    // The header text is checked as well as the index, because column 6 is "Para Peaks" and column
    // 7 "ID" in the Match layout. Column 0 stands for no offset column.
    if (list_.columns() > 7 && list_.headers[7] == kOffsetHeader && offsetCheck2) column = 7;
    else if (list_.columns() > 6 && list_.headers[6] == kOffsetHeader && offsetCheck1) column = 6;
    if (column == 0) return 0.0f;
    // "a0, a1": the shift along x is a0.
    const char sep = UserSeparator();
    // Formatting and parsing share one separator, so "0,25, 0,01" is cut to "0,25" and reads as
    // 0.25.
    std::string text = list_.Cell(static_cast<std::size_t>(row - 1), column, sep);
    const std::size_t pair = text.find(", ");
    if (pair != std::string::npos) text.resize(pair);
    const auto a0 = NumberFromText(text, sep);
    return a0 ? static_cast<float>(*a0) : 0.0f;
}

}  // namespace trov::app
