#pragma once
// The table model of the matching window's results grid: a view of a ResultsGrid, whose row 0
// is the table's header and whose rows 1 and on are the model's rows 0 and on. Cells carry
// their font, colour and alignment as the grid draws them.

#include <QAbstractTableModel>
#include <QFont>

#include "app/matching/results_grid.h"

namespace trov::app {

class MatchGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    MatchGridModel(const ResultsGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The grid was rebuilt or re-sorted.
    void Reset();
    // One grid row (1 and on) changed.
    void RowChanged(int gridRow);
    // The font that cells without a font of their own take.
    void SetBaseFont(const QFont& font) { baseFont_ = font; }

private:
    QVariant Role(int gridRow, int column, int role) const;

    const ResultsGrid& grid_;
    QFont baseFont_;
};

}  // namespace trov::app
