#include "app/results/basic_display.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>

#include "app/runs/auto_run.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"

namespace trov::app {

namespace {

AutoDisplay::Variant SingleSet() {
    AutoDisplay::Variant v;
    v.name = "BasicDisplay";
    v.caption = "Results Display";
    v.pages = {1, 2, 3, 4, 7, 8};  // pies, dendrogram, MMDS, PCA, numerical results, log
    v.everyTabClosesViews = true;
    v.deletePieWithoutKnownPhases = true;
    v.stampsStartTime = true;
    v.diffScaleOfFirst = true;
    v.pairUnshifted = true;
    v.rowNamesFromRecords = true;
    v.plainGridCaptions = true;
    v.detachedViews = false;
    v.wellRules = WellLabelRules::SingleSet;
    return v;
}

QPointer<BasicDisplay> gBasic;

}  // namespace

BasicDisplay::BasicDisplay(QWidget* parent) : AutoDisplay(parent, SingleSet()) {
    // Neither sample pictures nor a re-run with the representative patterns here.
    cmdViewImage->hide();
    cmdFrame->hide();  // the frame viewer is the Pattern menu's here
    mnuShowSampleImages->setVisible(false);
    Menu("mnuViewSampleImage")->setVisible(false);
    patternRules.showsSamplePictures = false;
    mnuRerun->setVisible(false);
    pieGroupPickKeepsFlags = true;
    sharesPatternView = true;
    // The panel has the edit button only.
    onePanelButton = true;
    if (QAction* shift = Menu("mnuShowCalcXShift")) shift->setText("Show Calculated X-Shift");
    // No tab shows the 6-D plot or the report here.
    for (const char* name : {"mnuCust3DPlot", "mnuGenerateReport"})
        if (QAction* item = Menu(name)) item->setVisible(false);
    // Nor the archive, the re-clustering, the sample database or the log window: this window's
    // menus do not have them.
    for (const char* name : {"mnuSaveAs", "mnuRedoClustering", "mnuSampleDatabase", "mnuViewLogfile"})
        Menu(name)->setVisible(false);
    Menu("mnuAbout")->setText("About TROV-1D");
    SetUpReviewCommands();
}

BasicDisplay& BasicDisplayWindow() {
    if (!gBasic || IsUnloaded(gBasic)) {
        gBasic = new BasicDisplay;
        MDIMain::Instance().ShowChild(gBasic);
    }
    return *gBasic;
}

BasicDisplay* LoadedBasicDisplayWindow() { return gBasic && !IsUnloaded(gBasic) ? gBasic.data() : nullptr; }

BasicDisplay& ShowBasicDisplayRun(const AutoRunResults& r) {
    if (BasicDisplay* open = LoadedBasicDisplayWindow()) UnloadForm(open);
    BasicDisplay& w = BasicDisplayWindow();
    w.TakeRun(r);
    return w;
}

void InstallBasicDisplayHandOver() {
    SetBasicDisplayHandOver([](const AutoRunResults& r) -> QWidget* { return &ShowBasicDisplayRun(r); });
}

}  // namespace trov::app
