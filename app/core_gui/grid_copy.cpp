/*
 * Turns a block of grid cells into tab-separated text and puts it on the clipboard.
 * CopyGridToClipboard wraps the view's model, hidden rows and columns and merge rules in GridCells
 * callbacks and works out the block; GridText then builds the text from the callbacks alone, so it
 * needs no widget.
 */
#include "app/core_gui/grid_copy.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace trov::app {

QString GridText(const GridCells& cells, int r1, int c1, int r2, int c2) {
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    QString out;
    bool firstRow = true;
    for (int r = r1; r <= r2; ++r) {
        // An unset callback counts as "no". A hidden row is skipped before the line feed is added,
        // so it leaves no blank line.
        if (cells.rowHidden && cells.rowHidden(r)) continue;
        if (!firstRow) out += '\n';
        firstRow = false;
        bool firstCell = true;
        for (int c = c1; c <= c2; ++c) {
            if (cells.columnHidden && cells.columnHidden(c)) continue;
            if (!firstCell) out += '\t';
            firstCell = false;
            QString text = cells.text(r, c);
            // The comparison uses the neighbour's own text, even if that neighbour is hidden or
            // outside the block. Three equal merged cells thus copy as the value and two empties,
            // and each empty cell keeps its tab.
            const bool sameAsLeft = cells.mergeRow && cells.mergeRow(r) && c > 0 && cells.text(r, c - 1) == text;
            const bool sameAsAbove = cells.mergeColumn && cells.mergeColumn(c) && r > 0 && cells.text(r - 1, c) == text;
            if (!sameAsLeft && !sameAsAbove) out += text;
        }
    }
    return out;
}

void CopyGridToClipboard(const QTableView& grid, bool wholeGrid, const std::function<bool(int)>& mergeRow,
                         const std::function<bool(int)>& mergeColumn) {
    const QAbstractItemModel* model = grid.model();
    // Without a model the clipboard keeps its content.
    if (!model) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GridCells cells;
    cells.text = [model](int r, int c) { return model->index(r, c).data(Qt::DisplayRole).toString(); };
    cells.rowHidden = [&grid](int r) { return grid.isRowHidden(r) || grid.rowHeight(r) < 2; };
    cells.columnHidden = [&grid](int c) { return grid.isColumnHidden(c) || grid.columnWidth(c) < 2; };
    cells.mergeRow = mergeRow;
    cells.mergeColumn = mergeColumn;
    int r1 = 0, c1 = 0, r2 = model->rowCount() - 1, c2 = model->columnCount() - 1;
    if (!wholeGrid) {
        const QModelIndex current = grid.currentIndex();
        // A grid without a current cell reports -1, which is taken as row or column 0.
        r1 = r2 = std::max(current.row(), 0);
        c1 = c2 = std::max(current.column(), 0);
        if (const QItemSelectionModel* selection = grid.selectionModel()) {
            // The far corner: the selected cell farthest from the current one.
            for (const QModelIndex& index : selection->selectedIndexes()) {
                // Rows and columns are measured separately, so the corner may combine two cells.
                // With (2,1) current and (1,0) to (2,1) selected, it becomes (1,0), and GridText
                // puts the bounds in order.
                if (std::abs(index.row() - r1) > std::abs(r2 - r1)) r2 = index.row();
                if (std::abs(index.column() - c1) > std::abs(c2 - c1)) c2 = index.column();
            }
        }
    }
    // A model without rows or columns gives a bound of -1 for the whole grid, and an empty text is
    // copied.
    QString text = (r2 >= 0 && c2 >= 0) ? GridText(cells, r1, c1, r2, c2) : QString();
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(text);
    QApplication::restoreOverrideCursor();
}

}  // namespace trov::app
