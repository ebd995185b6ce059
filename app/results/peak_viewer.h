#pragma once
// peakViewer: the program-wide peak comparison window. A grid with one row per pattern and one
// column per x step, each peak's intensity in its column coloured by band; below it the shared
// pattern view draws the first pattern, and a click on a row adds or takes away its pattern.

#include <QAbstractTableModel>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/results/core/peak_grid.h"

class QTableView;

namespace trov::app {

class DataArchive;
class Pattern;
class PatternViewLibrary;

// The grid for the table view: headers, peak texts, band colours and bold labels as roles.
class PeakGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setGrid(PeakComparisonGrid grid);
    const PeakComparisonGrid& grid() const { return grid_; }
    void setBold(int row, bool bold);
    bool isBold(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    PeakComparisonGrid grid_;
    std::vector<bool> bold_;
};

class peakViewer : public QWidget {
    Q_OBJECT
public:
    explicit peakViewer(PatternViewLibrary& views);
    ~peakViewer() override;

    QTableView* grdResults;
    QWidget* frmNewGraph;
    PeakGridModel* model;

    // The sample database (the caller's: the viewer keeps its own share of the caller's handle,
    // so the file stays open for it after the caller closes or goes), the label of record i at
    // labels[i - 1] and the selection flags (index 0 unused); refills the grid.
    void setDataSources(DataArchive& database, std::vector<std::string>& labels, std::vector<std::int16_t>& selected);
    // Shows that record alone in a new pattern view.
    void FillGraph(std::int32_t record);
    // A click on a row's cell: its pattern drawn or taken away, its label bold while drawn.
    void grdResults_Click(int row);
    // The database the grid shows, null before any.
    DataArchive* database() const { return mSampleDatabase.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RecreatePatternWindow();
    void OverlayPattern(std::int32_t record);
    void AddGraphPattern(const Pattern& pattern, std::int32_t record);

    PatternViewLibrary& views_;
    std::unique_ptr<DataArchive> mSampleDatabase;
};

// The program-wide instance, made on first use over the result-window library.
peakViewer& PeakViewerInstance();

}  // namespace trov::app
