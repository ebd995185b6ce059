/*
 * Compares the peaks of selected samples in a coloured grid and draws the patterns of chosen rows
 * below it. setDataSources builds the grid and draws the first row; after that, a click on a row
 * adds its pattern to the graph or removes it. Bold labels in PeakGridModel record which rows are
 * switched on, so marks and graph must change together. The pattern view is shared with other
 * windows, so its handle is used directly here only after an ownership check.
 */
#include "app/results/peak_viewer.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QPointer>
#include <QResizeEvent>
#include <QTableView>

#include <memory>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/runs/qt/pattern_view_library.h"
#include "app/runs/shared_pattern_view.h"
#include "app/results/core/view_loaders.h"
#include "app/results/viewer_pattern_window.h"
#include "app/shell/forms.h"
#include "platform/automation/variant.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

constexpr int kTwips = 15;  // twips per pixel

QColor BandColour(PeakBand band) {
    switch (band) {
    case PeakBand::Red: return QColor(255, 0, 0);
    case PeakBand::Green: return QColor(0, 255, 0);
    case PeakBand::Cyan: return QColor(0, 255, 255);
    case PeakBand::Yellow: return QColor(255, 255, 0);
    case PeakBand::None: break;
    }
    // PeakBand::None ends up here with an invalid QColor; data() tests for None first and so does
    // not paint with it.
    return {};
}

// QPointer turns null when the window is deleted, so PeakViewerInstance can notice that and create
// a new one.
QPointer<peakViewer> gPeakViewer;

}  // namespace

// ---------------------------------------------------------------- the grid's model

void PeakGridModel::setGrid(PeakComparisonGrid grid) {
    // Rows and bold marks are replaced inside one model reset, so no view reads the new rows with
    // marks of the old length. All rows start unmarked.
    beginResetModel();
    grid_ = std::move(grid);
    bold_.assign(grid_.rows.size(), false);
    endResetModel();
}

void PeakGridModel::setBold(int row, bool bold) {
    // A row outside the grid is ignored, as isBold answers false for it.
    if (row < 0 || static_cast<std::size_t>(row) >= bold_.size()) return;
    bold_[row] = bold;
    // Only column 0 shows the mark, so only that cell's font is announced as changed.
    emit dataChanged(index(row, 0), index(row, 0), {Qt::FontRole});
}

bool PeakGridModel::isBold(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < bold_.size() && bold_[row];
}

int PeakGridModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: Qt asks with a valid parent for the children of a cell, and there are
    // none.
    return parent.isValid() ? 0 : static_cast<int>(grid_.rows.size());
}

int PeakGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.columnCount; }

// Column 0 is the row label; from column 1 on, cells and bands are read with the column number
// itself, without subtracting 1. Each row therefore needs both lists to reach columnCount entries.
// UserRole gives the row's record in every column.
QVariant PeakGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= grid_.rows.size()) return {};
    const PeakComparisonRow& row = grid_.rows[index.row()];
    const int c = index.column();
    if (c < 0 || c >= grid_.columnCount) return {};
    switch (role) {
    case Qt::DisplayRole:
        return c == 0 ? ToQString(row.label) : ToQString(row.cells[c]);
    case Qt::BackgroundRole:
        if (c > 0 && row.bands[c] != PeakBand::None) return QBrush(BandColour(row.bands[c]));
        return {};
    case Qt::FontRole:
        if (c == 0 && isBold(index.row())) {
            QFont f = QFont();
            // The same size as the grid font set in the constructor, so a marked label differs
            // only in weight.
            f.setPointSizeF(6.5);
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::UserRole:
        return row.record;
    default:
        return {};
    }
}

QVariant PeakGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    // A header list shorter than the column count leaves the remaining headings empty.
    if (section < 0 || static_cast<std::size_t>(section) >= grid_.header.size()) return {};
    return ToQString(grid_.header[section]);
}

// ---------------------------------------------------------------- the window

peakViewer::peakViewer(PatternViewLibrary& views) : views_(views) {
    setObjectName("peakViewer");
    setWindowTitle("Peak Viewer");
    model = new PeakGridModel(this);
    grdResults = new QTableView(this);
    grdResults->setObjectName("grdResults");
    grdResults->setModel(model);
    grdResults->verticalHeader()->hide();
    // Selection is switched off because the bold labels already show which rows are chosen.
    grdResults->setSelectionMode(QAbstractItemView::NoSelection);
    grdResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResults->horizontalHeader()->setMinimumSectionSize(20);
    // Cells of 400 twips: a small font keeps a value such as "0.8" and a header such as "10.5" whole.
    QFont small = grdResults->font();
    small.setPointSizeF(6.5);
    grdResults->setFont(small);
    grdResults->horizontalHeader()->setFont(small);
    grdResults->setTextElideMode(Qt::ElideNone);
    grdResults->verticalHeader()->setDefaultSectionSize(20);
    // In pixels the grid covers 8 to 393 from the top (120 / 15, then 5775 / 15 = 385 high), and
    // the graph frame starts at 408, leaving a gap of 15.
    grdResults->setGeometry(120 / kTwips, 120 / kTwips, 16095 / kTwips, 5775 / kTwips);
    frmNewGraph = new QWidget(this);
    frmNewGraph->setObjectName("frmNewGraph");
    frmNewGraph->setGeometry(120 / kTwips, 6120 / kTwips, 16095 / kTwips, 3495 / kTwips);
    connect(grdResults, &QTableView::clicked, this, [this](const QModelIndex& index) { grdResults_Click(index.row()); });
    resize(16275 / kTwips, 9900 / kTwips);
}

peakViewer::~peakViewer() {
    // The shared view lives in this window's frame: it goes with it.
    if (OwnsPatternView(this)) {
        views_.DestroyOGLWindow(patternViewHandle().handle);
        ReleasePatternView(this);
    }
}

void peakViewer::setDataSources(DataArchive& database, std::vector<std::string>& labels,
                                std::vector<std::int16_t>& selected) {
    // The shared handle is kept in a member because later clicks fetch patterns from it, long
    // after this call has returned.
    mSampleDatabase = database.Share();
    if (mSampleDatabase->count() < 1) return;  // the grid stays as it was
    const Settings& s = Prefs();
    PeakComparisonOptions options;
    options.step = s.MTpeakViewerAngleIncrement;
    options.colours = s.MTshowPeakGridColours == 1;
    model->setGrid(MakePeakGrid(*mSampleDatabase, labels, selected, options));
    grdResults->setColumnWidth(0, 1500 / kTwips);
    // Value columns get 400 / 15 = 26 pixels, above the minimum section size of 20; the label
    // column gets 100.
    for (int c = 1; c < model->columnCount(); ++c) grdResults->setColumnWidth(c, 400 / kTwips);
    if (model->rowCount() > 0) {
        // The first row is drawn and marked together. A mark without its pattern would make the
        // first click on that row a removal.
        FillGraph(model->grid().rows.front().record);
        model->setBold(0, true);
    }
}

// Starts a new graph holding one record, while OverlayPattern adds to the graph that is there.
// Records count from 1, so anything lower is ignored.
void peakViewer::FillGraph(std::int32_t record) {
    if (!mSampleDatabase || record < 1) return;
    std::unique_ptr<Pattern> pattern;
    try {
        // A failed read leaves the pointer null. The graph window is still recreated below and
        // then stays empty, so no older pattern is taken for this record.
        pattern = mSampleDatabase->GetPattern(record);
    } catch (...) {
    }
    RecreatePatternWindow();
    if (pattern) AddGraphPattern(*pattern, record);
}

// Passes this window along as the owner, which is what the later OwnsPatternView(this) checks ask
// about.
void peakViewer::RecreatePatternWindow() { RecreateViewerPatternWindow(views_, frmNewGraph, width(), this); }

void peakViewer::AddGraphPattern(const Pattern& pattern, std::int32_t record) {
    AddViewerPattern(views_, pattern, record, record, this);
}

void peakViewer::OverlayPattern(std::int32_t record) {
    if (!mSampleDatabase || record < 1) return;
    std::unique_ptr<Pattern> pattern;
    try {
        pattern = mSampleDatabase->GetPattern(record);
    } catch (...) {
    }
    // If the pattern cannot be read, the graph keeps what it already shows.
    if (pattern) AddGraphPattern(*pattern, record);
}

// Works as a switch: a bold row loses its mark and its pattern, a plain row gains both. Other rows
// keep their state, so several patterns can be overlaid.
void peakViewer::grdResults_Click(int row) {
    if (row < 0 || row >= model->rowCount()) return;
    grdResults->setCurrentIndex(model->index(row, 0));
    // The row knows its record, so a label that repeats or names no record still finds it.
    const std::int32_t record = model->grid().rows[row].record;
    if (model->isBold(row)) {
        model->setBold(row, false);
        // The record number passed when the pattern was added is used again here to pick the one
        // to remove.
        if (OwnsPatternView(this)) views_.RemovePattern(patternViewHandle().handle, record, 0);
    } else {
        model->setBold(row, true);
        OverlayPattern(record);
    }
}

void peakViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width() * kTwips, h = height() * kTwips;
    // A smaller window keeps its last layout.
    if (h <= 10000 || w <= 13000) return;
    const int frameHeight = frmNewGraph->height() * kTwips;
    // The graph keeps its height and the grid takes the rest. At 1100 x 700 pixels, h is 10500 and
    // the frame 3495, leaving 6505, or 433 pixels, for the grid; the frame then starts at 6805 /
    // 15 = 453.
    const int gridHeight = h - frameHeight - 500;
    grdResults->setGeometry(grdResults->x(), grdResults->y(), (w - 300) / kTwips, gridHeight / kTwips);
    frmNewGraph->setGeometry(frmNewGraph->x(), (gridHeight + 300) / kTwips, (w - 300) / kTwips, frmNewGraph->height());
    // Comes after the frame has its new geometry, so the view is told to resize once its host has
    // its final size.
    if (OwnsPatternView(this)) views_.ResizeOGLWindow(patternViewHandle().handle);
}

peakViewer& PeakViewerInstance() {
    // A window that is closed but not yet deleted counts as gone, so a new one replaces it. The
    // returned reference is good only while that window lives; ask again here after a close
    // instead of keeping it.
    if (!gPeakViewer || IsUnloaded(gPeakViewer)) gPeakViewer = new peakViewer(ResultWindowLibrary());
    return *gPeakViewer;
}

}  // namespace trov::app
