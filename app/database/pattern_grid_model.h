#pragma once
// The model of the database window's list grdDB: the header row "ID", "Pattern Name/ID",
// "Filename" and one row per record (or the one row "(None)"). The rows are the window's
// GridRow values; the header of the column last sorted by is bold.

#include <QAbstractTableModel>

#include <vector>

#include "app/database/core/record_table.h"

namespace trov::app {

class PatternGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<GridRow>& rows() const { return rows_; }
    // Replaces every row.
    void SetRows(std::vector<GridRow> rows);
    void RemoveRow(int row);
    void SetPatternName(int row, const std::string& name);
    // The header of this column is bold, the others normal; -1 for none.
    void SetBoldColumn(int column);

private:
    std::vector<GridRow> rows_;
    int boldColumn_ = -1;
};

}  // namespace trov::app
