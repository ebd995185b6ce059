#pragma once
// The results grid's model: the comparison matrix held as one float array, each cell
// formatted "0.000" only when drawn, the pattern labels as the row and column headers. The
// grid's row 0 and column 0 of the original layout are the view's headers, so model cell
// (i, j) is pattern pair (i + 1, j + 1).

#include <QAbstractTableModel>

#include <optional>
#include <string>
#include <vector>

#include "app/results/core/db_display_state.h"

#include "app/results/core/pattern_panel.h"
#include "app/results/core/results_grid.h"

namespace trov::app {

class ResultsGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultsGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Reads "correlations.txt" and the labels of the folder once.
    void Load(const std::filesystem::path& folder);
    // A result set read elsewhere; an empty label shows the object's number. With a highlight
    // the cells carry its range colour (background) and bold font.
    void Show(DbGridData data, const std::optional<GridHighlight>& highlight = std::nullopt);
    void Clear();
    // The matrix with its own column and row titles and one hidden empty column after them;
    // with bands each drawn cell takes the background of its value's band. A matrix with
    // fewer rows than titles (one too large to hold) shows the titles over the rows it has.
    void ShowResults(CorrelationMatrix matrix, std::vector<std::string> columnNames, std::vector<std::string> rowNames,
                     const std::optional<GridBands>& bands = std::nullopt);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // How the cells are written ("0.000" unless a window sets its own form).
    void SetNumberForm(GridNumberForm form) { numberForm_ = form; }

    // The text of grid cell (r, c) with the titles at 0, as the window's captions use it.
    std::string CellText(int r, int c) const;

private:
    CorrelationMatrix matrix_;
    std::vector<std::string> labels_;
    std::optional<GridHighlight> highlight_;
    std::vector<std::string> rowLabels_;  // empty: the column titles title the rows too
    std::optional<GridBands> bands_;
    int trailingColumns_ = 0;  // the results' hidden last column
    GridNumberForm numberForm_ = GridNumberForm::Fixed3;
};

}  // namespace trov::app
