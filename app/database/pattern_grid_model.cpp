/*
 * Holds the rows of a flat three-column table and hands their texts to Qt views. A view pulls
 * cells through data and headerData, while the owner changes the contents through the setters,
 * which alter rows_ or boldColumn_ and send the signals that make views read again. A change to
 * either field without its signal would leave a view showing old contents.
 */
#include "app/database/pattern_grid_model.h"

#include <QFont>

#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

const char* const kHeaders[] = {"ID", "Pattern Name/ID", "Filename"};

}  // namespace

int PatternGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PatternGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant PatternGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const GridRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const std::string& text = index.column() == 0 ? row.id : index.column() == 1 ? row.patternName : row.recordName;
        return ToQString(text);
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant PatternGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section > 2) return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: return QString(kHeaders[section]);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole: {
        QFont font;
        font.setBold(section == boldColumn_);
        return font;
    }
    default: return {};
    }
}

void PatternGridModel::SetRows(std::vector<GridRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void PatternGridModel::RemoveRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    // Qt needs the begin call before the row goes and the end call after it, so that views and
    // persistent indexes can follow.
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void PatternGridModel::SetPatternName(int row, const std::string& name) {
    if (row < 0 || row >= rowCount()) return;
    rows_[static_cast<std::size_t>(row)].patternName = name;
    const QModelIndex cell = index(row, 1);
    emit dataChanged(cell, cell);
}

void PatternGridModel::SetBoldColumn(int column) {
    boldColumn_ = column;
    // The header that was bold and the new one both change, so all three sections are reported.
    emit headerDataChanged(Qt::Horizontal, 0, 2);
}

}  // namespace trov::app
