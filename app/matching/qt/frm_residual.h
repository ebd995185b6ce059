#pragma once
// frmResidual ("Residual"): how well a fitted mixture explains a sample. The upper graph shows
// the sample (blue) and the calculated pattern of the phases (red), the lower graph the
// difference "Test - Simulated"; the labels show the squared correlation. Both patterns can be
// exported as text and added to the database. The caller makes a new window, calls SetupRes
// once and shows it modally; the work lives in app/matching (residual.h, residual_commands.h).

#include <QDialog>

#include <memory>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/matching/residual.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace trov::graph {
class Graph;
}

namespace trov::app {

class frmResidual : public QDialog {
    Q_OBJECT
public:
    explicit frmResidual(QWidget* parent = nullptr);

    // Fills the window from the phases: the sample is read through a copy, so the caller's keeps
    // its processed profile and peaks.
    void SetupRes(const std::vector<MixturePhase>& phases, const Pattern& sample, DataArchive& database,
                  bool useOriginal);
    // The positive residual as a pattern, read back from a private file that is gone again;
    // null when it could not be written or read.
    std::unique_ptr<Pattern> exportAuto() const;
    const ResidualData& data() const { return data_; }

    void cmdExportRes_Click();
    void cmdExportSim_Click();
    void cmdAddToDatabase_Click();
    void cmdAddCalctoDB_Click();
    void cmdClose_Click();
    void itmZoomOut_Click();

    QLabel* Label6;
    QPushButton* cmdExportSim;
    QPushButton* cmdAddCalctoDB;
    QPushButton* cmdClose;
    QLabel* lblR2;
    QLabel* lblCorrelation;
    QLabel* Label1;
    QLabel* Label2;
    trov::graph::Graph* Graph1;
    QLabel* Label3;
    QPushButton* cmdExportRes;
    QPushButton* cmdAddToDatabase;
    trov::graph::Graph* Graph3;
    QMenu* mnuGraph;
    QAction* itmZoomOut;

private:
    void GraphDrag(float x, float y, float xend, float yend);

    DataArchive* database_ = nullptr;
    ResidualData data_;
};

}  // namespace trov::app
