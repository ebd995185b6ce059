// The results window's data-set tabs, the 6-D plot's setting switches and the Display menu's
// toggles that do more than keep their check mark.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QTabBar>

#include <algorithm>
#include <filesystem>

#include "app/core/data_archive.h"
#include "app/results/core/data_sources.h"
#include "app/results/core/dendrogram_undo.h"
#include "app/results/handler_step.h"
#include "app/results/multi_display2.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

void multiDisplay2::WirePageCommands() {
    connect(TabStrip2, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0) return;
        TabStrip2->setCurrentIndex(index);
        TabStrip2_Click();
    });
    auto rewire = [this](const char* name, std::function<void()> handler) {
        QAction* action = Menu(name);
        if (!action) return;
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [handler] { handler(); });
    };
    rewire("mnuShowPatternKey", [this] { mShowGraphKey = Menu("mnuShowPatternKey")->isChecked(); });
    rewire("mnuShowWellIdent", [this] { mnuShowWellIdent_Click(); });
    // These keep only their check mark, read when the view that uses it is next made.
    for (const char* name : {"mnuShowAmorph", "mnuShowNormalised", "mnuShowProcessed", "mnuShowCalcXShift", "mnuOffsetX",
                             "mnuOffsetY", "mnuUseDendroColours"})
        rewire(name, [] {});
}

int multiDisplay2::DataSetOfTab(int tabIndex) const {
    if (tabIndex < 0 || tabIndex >= TabStrip2->count()) return -1;
    const std::string caption = TabStrip2->tabText(tabIndex).toStdString();
    for (const DatasetTab& t : DatasetTabs(run_->description()))
        if (t.caption == caption) return t.position - 1;
    return -1;
}

void multiDisplay2::TabStrip2_Click() {
    if (TabStrip2->count() == 1) return;
    const RunDescription& run = run_->description();
    const int set = DataSetOfTab(TabStrip2->currentIndex());
    if (set < 0 || set >= static_cast<int>(run.sourceKind.size())) return;
    const std::size_t k = static_cast<std::size_t>(set);
    if (run.sourceKind[k] == "MATRIX" || run.sourceKind[k] == "NUMERIC") return;
    if (run.dataSetUsed[k] != 1) return;
    // The chosen set's database opens before the shown one is let go: a failure keeps it.
    auto db = std::make_unique<DataArchive>();
    if (db->OpenFile(run.sampleDatabase[k], true) != 0) {
        MsgBox("Cannot open the pattern database " + run.sampleDatabase[k] + ".");
        return;
    }
    // The panel names phases from the set's own known phases, not from those of the set before.
    auto known = std::make_unique<DataArchive>();
    bool haveKnown = false;
    if (run.useKnownPhases[k] == 1 && !run.referenceDatabase[k].empty())
        haveKnown = known->OpenFile(run.referenceDatabase[k], true) == 0;
    if (!haveKnown) known = std::make_unique<DataArchive>();
    Step([this] { mSampleDB->CloseArchive(); });
    Step([this] { mReferenceDB->CloseArchive(); });
    mSampleDB = std::move(db);
    mReferenceDB = std::move(known);
    mHaveReferenceDB = haveKnown;
    fileloc_data = run.dataLocation[k];
    mNumPatterns = static_cast<std::int16_t>(mSampleDB->count());

    int shown = 0;
    for (std::size_t i = 1; i < mPatternSelected.size(); ++i) {
        if (mPatternSelected[i] == 0) continue;
        const std::int32_t n = static_cast<std::int32_t>(i);
        ++shown;
        if (shown == 1) {
            Step([&] { UpdatePatternInformation(n, 0); });
            Step([&] { frmNewGraph->move(Px(4440), frmNewGraph->y()); });
            Step([&] { FillGraph(n, 0, 0); });
        } else {
            if (shown == 2) {
                // The second pattern widens the view over the information labels.
                Step([&] {
                    frmNewGraph->setGeometry(Px(120), frmNewGraph->y(), std::max(0, frmPatInfo->width() - Px(240)),
                                             frmNewGraph->height());
                });
                if (mPatternWindow != 0) Step([this] { viewCalls->Resize(mPatternWindow); });
            }
            Step([&] { AddSelectedPattern(n); });
        }
    }
    if (shown == 0) {
        Step([this] { UpdatePatternInformation(1, 0); });
        Step([this] { FillGraph(1, 0, 0); });
    }
}

void multiDisplay2::mnuShowWellIdent_Click() {
    const bool wells = mnuShowWellIdent->isChecked();
    try {
        // Only an existing copy replaces a file, written beside and renamed in.
        SwapIdentityFiles(fs::path(fileloc_trov), wells);
    } catch (...) {
    }
    TabStrip1_Click();
}

}  // namespace trov::app
