#pragma once
// Copying a grid's cells to the clipboard as tab-separated text.

#include <QString>

#include <functional>

class QTableView;

namespace trov::app {

// What the copy reads of a grid; rows and columns count from 0.
struct GridCells {
    std::function<QString(int row, int column)> text;
    std::function<bool(int row)> rowHidden;        // height below 2: skipped
    std::function<bool(int column)> columnHidden;  // width below 2: skipped
    std::function<bool(int row)> mergeRow;         // cells equal to the one on their left copy as empty
    std::function<bool(int column)> mergeColumn;   // cells equal to the one above copy as empty
};

// The block of rows r1..r2 and columns c1..c2 (either order) as text: cells joined by tabs,
// rows by a single line feed (none after the last).
QString GridText(const GridCells& cells, int r1, int c1, int r2, int c2);

// Puts the whole grid, or the block from the current cell to the far corner of the
// selection, on the clipboard. mergeRows/mergeColumns: the rows and columns set to merge.
void CopyGridToClipboard(const QTableView& grid, bool wholeGrid, const std::function<bool(int)>& mergeRow = {},
                         const std::function<bool(int)>& mergeColumn = {});

}  // namespace trov::app
