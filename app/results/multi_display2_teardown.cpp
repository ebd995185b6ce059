// The results window's view tear-down with the dendrogram bookkeeping, the undo of saved
// dendrogram changes, the manual cut level and the re-clustering. The file work is shared with
// the other results windows (app/results/core); here the window's views and menus are wired.
#include <QAction>
#include <QApplication>
#include <QDateTime>

#include <optional>
#include <system_error>

#include "app/core/cluster_program.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/results/core/dendrogram_undo.h"
#include "app/results/core/group_listing.h"
#include "app/results/core/recluster.h"
#include "app/results/recluster_dialog.h"
#include "app/results/core/selection_rerun.h"
#include "app/results/handler_step.h"
#include "app/results/multi_display2.h"
#include "app/runs/cluster_launch.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::string NowShown() { return QDateTime::currentDateTime().toString("M/d/yyyy h:mm:ss AP").toStdString(); }

}  // namespace

void multiDisplay2::WireDendrogramCommands() {
    auto rewire = [this](const char* name, void (multiDisplay2::*handler)()) {
        QAction* action = Menu(name);
        if (!action) return;
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    rewire("mnuUndoDendroEdits", &multiDisplay2::mnuUndoUserChanges_Click);
    rewire("mnuSetCutLevel", &multiDisplay2::mnuSetCutLevelManually_Click);
    rewire("mnuChangeClusterMethod", &multiDisplay2::mnuRedoClustering_Click);
    WirePageCommands();
}

int multiDisplay2::GroupTableSize() const { return mNumPatterns > 0 ? mNumPatterns : MaxPatterns(); }

void multiDisplay2::TearDownViews() {
    if (mPieWindow > 0) Step([this] { DestroyOGLWindow(mPieWindow); });
    mPieWindow = 0;
    if (mTreeWindow > 0) {
        Step([this] {
            // The view fills one kept table and hands back lists: no n x n table per tear-down.
            float level = 0;
            mGroups = viewCalls->Groups(mTreeWindow, static_cast<std::size_t>(GroupTableSize()), level);
        });
        Step([this] { ListGroups(true, false, false, false, false); });
        // Closing the view is when an edited tree is saved as "tree_mod.dat".
        Step([this] { DestroyOGLWindow(mTreeWindow); });
        mTreeWindow = 0;
        Step([this] { RecordDendrogramChange(false); });
    }
    for (std::int32_t* slot : {&m3DPlotWindow, &m6DPlotWindow, &m2DPlotWindow, &mAdvancedWindow, &mPatternWindow}) {
        if (*slot > 0) Step([slot] { DestroyOGLWindow(*slot); });
        *slot = 0;
    }
}

void multiDisplay2::RecordDendrogramChange(bool forceChanged) {
    const fs::path folder(fileloc_trov);
    DendrogramBookkeepingHooks hooks;
    hooks.writeUpdateFile = [this, folder, forceChanged] {
        // A forced change records a tree no view showed: the groups of the last view belong
        // to the previous tree, and a quiet re-clustering would take them as membership.
        // The recorded tree's own groups go in its place.
        if (forceChanged) {
            const RecordedTreeGroups recorded = WriteUpdateFileOfRecordedTree(folder);
            // The log lists the same groups.
            if (!recorded.groups.empty()) {
                const GroupListingResult listing =
                    GroupListing(recorded.cut, recorded.groups, [this](std::int32_t m) { return ListedName(m); });
                mGroupListing = listing.text;
                mNumberOfClusters = static_cast<std::int16_t>(listing.groups);
            }
            return;
        }
        if (WriteUpdateFile(folder, mGroups) == 0 && !mGroups.empty() && !mGroups.front().empty())
            MsgBox("Warning: unable to update silhouette cluster information for latest changes. Silhouette display "
                   "will be out of date.");
    };
    hooks.listGroups = [this] {
        if (!mGroupListing.empty()) AppendLogLines(fs::path(fileloc_trov) / "TROVlog.txt", {"", mGroupListing});
        ApplyDendrogramColours();
    };
    hooks.now = NowShown;
    if (trov::app::RecordDendrogramEdit(folder, forceChanged, mGroupsPending, mUserTreeCutoff, hooks) && !forceChanged)
        treeChangeUnarchived_ = true;
}

void multiDisplay2::mnuUndoUserChanges_Click() {
    Record("mnuUndoUserChanges_Click");
    UndoDendrogramWithViews([this] { TearDownViews(); }, [this] { RecordDendrogramChange(true); },
                            [this] { TabStrip1_Click(); });
}

void multiDisplay2::mnuSetCutLevelManually_Click() {
    Record("mnuSetCutLevelManually_Click");
    if (mTreeWindow == 0) {
        MsgBox("Please switch to the Dendrogram view to use this option.");
        return;
    }
    const int n = GroupTableSize();
    float cut = 0;
    Step([&] {
        cut = static_cast<float>(n);
        mGroups = viewCalls->Groups(mTreeWindow, static_cast<std::size_t>(n), cut);
    });
    const float shown = ShownCutLevel(cut);
    const std::optional<std::string> answer =
        CurrentPrompter().Input({"Please enter a numeric value between 0 and 1:", AppTitle(), CutLevelText(shown)});
    const CutLevelAnswer decided = AnswerCutLevel(shown, answer);
    if (decided.action == CutLevelAnswer::Action::Redraw) {
        Step([this] { TearDownViews(); });
        Step([this] { Timer2_Timer(); });
        Step([&] { displayDendrogram(nullptr, 0, decided.cut); });
    } else if (decided.action == CutLevelAnswer::Action::Refuse) {
        MsgBox("Please enter a numeric value between 0 and 1.");
    }
}

ReclusterRequest multiDisplay2::ReclusterRequestOfShownSet() const {
    const Settings& p = Prefs();
    const RunDescription& run = run_->description();
    ReclusterRequest r;
    r.folder = fs::path(fileloc_trov);
    r.numObjects = mNumPatterns;
    r.quiet = mQuietMode;
    r.clusterType = p.ClusterType;
    r.clusterMethod = mLastClusterMethod > 0 ? mLastClusterMethod : p.ClusterType;
    r.silhouetteLow = p.ZTsilCutoffLow;
    r.silhouetteHigh = p.ZTsilCutoffHigh;
    // The shown set's own kind decides the program, not the main window's last data type.
    const std::size_t set = static_cast<std::size_t>(mDataSet);
    const bool numeric = mCombinedDataset == 0 && set < run.sourceKind.size() && run.sourceKind[set] == "NUMERIC";
    r.form = numeric ? ControlForm::Fragment : ControlForm::Pattern;
    r.program = numeric ? kFragmentClusterProgram : kPatternClusterProgram;
    r.noProcrustes = p.ZTuseProcrustes == 0 ? 1 : 0;
    r.noProcrustesScaling = p.ZTuseProcrustesScaling == 0 ? 1 : 0;
    // This folder's last cluster count, not that of the last clustering anywhere.
    const auto last = ReadClusteringResultFile(r.folder, numeric ? "NUMERIC" : "PXRD");
    r.lastClusterCount = last ? last->clusters : 0;
    return r;
}

void multiDisplay2::mnuRedoClustering_Click() {
    Record("mnuRedoClustering_Click");
    ReclusterRequest request = ReclusterRequestOfShownSet();
    const bool quiet = mQuietMode;
    const ReclusterOutcome outcome = RedoClustering(request, false, [&](const ReclusterOutcome& done, bool) {
        if (!quiet) mLastClusterMethod = request.clusterMethod;
        if (done.result) CurrentClusterRunValues().clusterViewHint = static_cast<std::int16_t>(done.result->viewIndicator);
        mGroupsPending = true;
        // The tree is cut where the program cut it, before its copies and groups are made.
        if (done.result) Step([&] { GiveTreeItsCut(fs::path(fileloc_trov), done.result->cutLevel); });
        // The labels of the set go back into the new tree and pie files.
        mLabelsFromFile = true;
        Step([this] { WriteWellIndexFiles(); });
        if (!quiet) {
            // A tree the user has not yet kept, as a cut set on the screen is.
            reclusteredTreeUnasked_ = true;
            Step([this] { RecordDendrogramChange(true); });
            Step([this] { TabStrip1_Click(); });
        }
    }, [this] { TearDownViews(); });
    if (!quiet && outcome.end != ReclusterEnd::Done) mLastClusterMethod = request.clusterMethod;
}

}  // namespace trov::app
