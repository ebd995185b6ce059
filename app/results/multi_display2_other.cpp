// The multi-set window's peak comparison, the main window's forwarded commands, the reruns on
// part of the data, the difference and shifted pairs of the results grid.
// The files and copies are made in app/results/core (partial_rerun, matching_offsets).
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QTableView>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/qt/frm_difference.h"
#include "app/results/core/partial_rerun.h"
#include "app/results/handler_step.h"
#include "app/results/multi_display2.h"
#include "app/runs/run_driver_entry.h"
#include "app/shell/mdi_main.h"
#include "app/shell/relaunchers.h"
#include "app/shell/startup.h"
#include "app/results/peak_viewer.h"
#include "pattern/similarity_exports.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

void multiDisplay2::WireOtherCommands() {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"mnuViewPeakComparison", [this] { mnuViewPeakComparison_Click(); }},
        {"mnuExit", [this] { mnuExit_Click(); }},
        {"mnuOptions", [this] { mnuOptions_Click(); }},
        {"mnuShowDiffPlot", [this] { mnuShowDiffPlot_Click(); }},
    };
    for (const auto& [name, handler] : commands) {
        QAction* action = Menu(name);
        if (!action) continue;
        // The recorder that stood for the command goes.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [handler] { handler(); });
    }
}

// ---------------------------------------------------------------- other windows

void multiDisplay2::mnuViewPeakComparison_Click() {
    peakViewer& viewer = PeakViewerInstance();
    Step([&] { viewer.setDataSources(*mSampleDB, mPatternLabels, mPatternSelected); });
    Step([&] {
        if (!viewer.parentWidget()) MDIMain::Instance().ShowChild(&viewer);
        else viewer.parentWidget()->show();
        viewer.show();
    });
}

// ---------------------------------------------------------------- reruns on part of the data

namespace {

// Hands the changed run over: the driver runs it again from the match-all on; a run folder the
// program made goes with the rerun's last window, together with the rerun inside it.
void HandOver(const RerunPlan& plan, const ResultsRun& old) {
    CurrentRunDescription() = plan.run;
    if (old.madeByProgram()) MultiRun().rerunRoot = old.outputFolder().string();
    CurrentRunDriverValues().folderMadeByProgram = old.madeByProgram();
    // The closed windows go while the driver runs; its own window must stay meanwhile.
    struct UnderWay {
        bool before = MultiRun().runUnderWay;
        UnderWay() { MultiRun().runUnderWay = true; }
        ~UnderWay() { MultiRun().runUnderWay = before; }
    } underWay;
    const bool autoFiles = true;
    RerunAutoFiles(autoFiles);
    // A rerun that ended before its window took the folder over leaves it to nobody else.
    MultiRun().rerunRoot.clear();
}

}  // namespace

void multiDisplay2::mnuRerunNoAmorph_Click() {
    if (run_->description().numDataSets > 1) {
        MsgBox("Sorry, this option is only available when working with a single dataset");
        return;
    }
    // Said before anything is asked: with none marked there is nothing to leave out.
    const std::int32_t n = mNumPatterns;
    std::vector<std::int16_t> flags;
    try {
        flags = CrystallineFlags(*mSampleDB, n);
    } catch (...) {
        MsgBox(kRerunFailedMessage);
        return;
    }
    bool any = false;
    for (std::size_t i = 1; i < flags.size(); ++i) any = any || flags[i] == 0;
    if (!any) {
        MsgBox("No patterns are marked as non-crystalline in the current display.");
        return;
    }
    const MsgAnswer answer = MsgBox(
        "Are you sure?\nThe entire analysis will be re-run using only patterns not currently marked as amorphous in "
        "the present display.\nYou will be asked to save the results of the current run before continuing.",
        MsgStyle::YesNo);
    if (answer != MsgAnswer::Yes) return;
    // The save question on close stays until the rerun really starts: a refused one leaves it.
    const bool askToSave = AskToSave;
    try {
        saveResultsArchive();
        // An end asked over the save question starts no re-run.
        if (ProgramEndAsked()) return;
        const RerunPlan plan = PlanPartialRerun(run_->description(), RerunKind::NoAmorph, flags, n);
        if (!plan.ok) {
            if (!plan.message.empty()) MsgBox(plan.message);
            return;
        }
        fileloc_trov = plan.outputFolder;
        AskToSave = false;
        HandOver(plan, *run_);
    } catch (...) {
        AskToSave = askToSave;
        MsgBox(kRerunFailedMessage);
    }
}

void multiDisplay2::mnuRerunSelection_Click() {
    // Said before anything is asked or saved: too few picked is no re-run at all.
    if (KeptCount(mPatternSelected, mNumPatterns) < kFewestRerunPatterns) {
        MsgBox(kTooFewSelectedMessage);
        return;
    }
    const MsgAnswer answer = MsgBox(
        "Are you sure?\nThe entire analysis will be re-run using only patterns currently selected in the display.\n"
        "You will be asked to save the results of the current run before continuing.",
        MsgStyle::YesNo);
    Step([] { WriteReportLine(true, false, kRerunSelectionLogLine, false, 0); });
    if (answer != MsgAnswer::Yes) return;
    const bool askToSave = AskToSave;
    try {
        saveResultsArchive();
        // An end asked over the save question starts no re-run.
        if (ProgramEndAsked()) return;
        std::vector<std::int16_t> keep = mPatternSelected;
        const RerunPlan plan = PlanPartialRerun(run_->description(), RerunKind::Selection, keep, mNumPatterns);
        if (!plan.ok) {
            if (!plan.message.empty()) MsgBox(plan.message);
            return;
        }
        fileloc_trov = plan.outputFolder;
        SetRunLogFile(RunLogFileIn(plan.outputFolder));
        WriteReportLine(true, false, kRerunSelectionLogLine, false, 0);
        AskToSave = false;
        HandOver(plan, *run_);
    } catch (...) {
        AskToSave = askToSave;
        MsgBox(kRerunFailedMessage);
    }
}

// ---------------------------------------------------------------- the results grid's pairs

void multiDisplay2::mnuShowDiffPlot_Click() {
    Prefs().UseFilenameForDisplay = true;
    try {
        if (DataSource == "MATRIX" || mZTMode == "MATRIX") return;
        const QModelIndex cell = grdResults->currentIndex();
        if (!cell.isValid()) return;
        // The cell's row and column are the pair's pattern numbers.
        const std::int32_t i = cell.row() + 1, j = cell.column() + 1;
        if (i == j) return;
        const auto first = mSampleDB->GetPattern(i);
        const auto second = mSampleDB->GetPattern(j);
        if (!first || !second) return;
        const float scale = ToSingle(first->item("Scale Factor"));
        if (scale == 0.0f) return;
        const float xScale = 1.0f / scale;
        if (plotDifference) plotDifference(*first, *second, 1.0f, 1.0f, 0, xScale);
        else PlotPatternDifference(*first, *second, 1.0f, 1.0f, 0, xScale, this);
    } catch (...) {
    }
}

void multiDisplay2::ReadMatchingOffsets() {
    const OffsetsRead read = trov::app::ReadMatchingOffsets(fs::path(fileloc_trov) / kOffsetMatrixFile,
                                                            mSampleDB->count(), mShiftCorrected, mOffsets);
    if (OffsetsMessageDue(read)) MsgBox(kOffsetsParseMessage);
}

void multiDisplay2::ShowShiftedPatternPair(std::int32_t first, std::int32_t second) {
    ShowShiftedPatterns(first, second, mOffsets, true);
}

}  // namespace trov::app
