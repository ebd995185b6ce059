/*
 * Adapts the results grid to Qt's model interface without keeping a copy of its cells. Both data
 * and headerData end in Role, which takes a grid row number and reads text and look from the grid
 * at the moment the view asks. The grid is held by reference and has to outlive the model. Since
 * nothing is cached, whoever alters the grid calls Reset or RowChanged afterwards, or the view
 * keeps what it painted before.
 */
#include "app/matching/qt/match_grid_model.h"

#include <QBrush>
#include <QColor>

#include "app/matching/number_text.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

MatchGridModel::MatchGridModel(const ResultsGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

int MatchGridModel::rowCount(const QModelIndex& parent) const {
    // The header row is not counted: a grid of 10 rows gives 9. A valid parent gives 0 because the
    // cells of a table have no children.
    return parent.isValid() ? 0 : grid_.RowCount() - 1;
}

int MatchGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.ColumnCount(); }

QVariant MatchGridModel::Role(int gridRow, int column, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(grid_.Text(gridRow, column, UserSeparator()));
    case Qt::FontRole: {
        const CellLook look = grid_.Look(gridRow, column);
        QFont font = baseFont_;
        if (!look.font.empty()) font.setFamily(ToQString(look.font));
        if (look.pointSize > 0) font.setPointSize(look.pointSize);
        font.setBold(look.bold);
        return font;
    }
    case Qt::ForegroundRole: {
        const CellLook look = grid_.Look(gridRow, column);
        if (!look.colour) return {};
        // Red sits in the lowest byte, so 0x800000 becomes red 0, green 0, blue 128.
        const std::uint32_t c = *look.colour;
        return QBrush(QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                             static_cast<int>((c >> 16) & 0xFF)));
    }
    case Qt::TextAlignmentRole: {
        const CellLook look = grid_.Look(gridRow, column);
        return static_cast<int>(look.centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    }
    default:
        return {};
    }
}

QVariant MatchGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    return Role(index.row() + 1, index.column(), role);
}

QVariant MatchGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    // The header gets no colour from the grid; the view paints it in its own.
    if (role == Qt::ForegroundRole) return {};
    return Role(0, section, role);
}

void MatchGridModel::Reset() {
    beginResetModel();
    endResetModel();
}

void MatchGridModel::RowChanged(int gridRow) {
    // Row 0 is refused as well: it would become model row -1, and dataChanged speaks of body cells
    // only.
    if (gridRow < 1 || gridRow >= grid_.RowCount()) return;
    emit dataChanged(index(gridRow - 1, 0), index(gridRow - 1, columnCount() - 1));
}

}  // namespace trov::app
