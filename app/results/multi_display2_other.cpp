// The results window's commands that open other windows (matching, the databases, the peak
// comparison, the RAW viewer), the main window's forwarded commands, the reruns on part of
// the data and the difference and shifted pairs of the results grid. The files and copies are
// made in app/results/core (partial_rerun, matching_offsets).
#include <unistd.h>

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
#include "app/core/outside_program.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/core/variant_convert.h"
#include "app/database/db_info.h"
#include "app/matching/qt/frm_difference.h"
#include "app/matching/qt/frm_match.h"
#include "app/results/core/partial_rerun.h"
#include "app/results/handler_step.h"
#include "app/results/multi_display2.h"
#include "app/runs/run_driver_entry.h"
#include "app/shell/mdi_main.h"
#include "app/shell/relaunchers.h"
#include "app/results/peak_viewer.h"
#include "pattern/similarity_exports.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRawViewerKey = "RawViewerProgram";

}  // namespace

void multiDisplay2::WireOtherCommands() {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"mnuMatchAgainstSamplePhases", [this] { mnuMatchAgainstSamplePhases_Click(); }},
        {"mnuMatchAgainstKnownPhases", [this] { mnuMatchAgainstKnownPhases_Click(); }},
        {"mnuOpenPatInRawViewer", [this] { mnuOpenPatInRawViewer_Click(); }},
        {"mnuSampleDatabase", [this] { mnuSampleDatabase_Click(); }},
        {"mnuEditReference", [this] { mnuEditReference_Click(); }},
        {"mnuViewPeakComparison", [this] { mnuViewPeakComparison_Click(); }},
        {"mnuExit", [this] { mnuExit_Click(); }},
        {"mnuOptions", [this] { mnuOptions_Click(); }},
        {"mnuWindowItems", [this] { mnuWindowItems_Click(0); }},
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

void multiDisplay2::mnuMatchAgainstSamplePhases_Click() {
    Prefs().UseFilenameForDisplay = true;
    try {
        // The shown record's own number, not a look-up of its file name.
        const std::int32_t n = mSampleDB->count();
        if (mCurrentRecord > n || mCurrentRecord <= 0 || !mCurrentPattern) {
            MsgBox("Sorry, an error occurred. Unable to display the selected pattern.");
            return;
        }
        std::shared_ptr<DataArchive> database = SecondHandle(*mSampleDB);
        std::shared_ptr<Pattern> sample = mSampleDB->GetPattern(mCurrentRecord);
        if (!sample) throw std::runtime_error("no sample");
        short index = static_cast<short>(mCurrentRecord);
        auto* window = new frmMatch;
        window->setDataSources(sample, database, index);
        MDIMain::Instance().ShowChild(window);
    } catch (...) {
        MsgBox("Sorry, an error occurred. Unable to display the selected pattern.");
    }
}

void multiDisplay2::mnuMatchAgainstKnownPhases_Click() {
    if (!mHaveReferenceDB) return;
    Prefs().UseFilenameForDisplay = true;
    try {
        if (!mCurrentPattern || mCurrentRecord <= 0) throw std::runtime_error("no sample");
        std::string path = (fs::path(fileloc_trov) / "matchXXXXXX.par").string();
        const int fd = mkstemps(path.data(), 4);
        if (fd < 0) throw std::runtime_error("no temporary database");
        ::close(fd);
        // The private database goes with the last window that holds it.
        std::shared_ptr<DataArchive> temp(new DataArchive, [path](DataArchive* db) {
            db->CloseArchive();
            delete db;
            std::error_code ec;
            fs::remove(path, ec);
        });
        if (temp->NewFile(path) != 0) throw std::runtime_error("no temporary database");
        std::shared_ptr<Pattern> sample = mSampleDB->GetPattern(mCurrentRecord);
        if (!sample) throw std::runtime_error("no sample");
        auto nameOf = [](const Pattern& p, const std::string& fallback) {
            std::string name = GetFileNamePart(p.fileName());
            return name.empty() ? fallback : name;
        };
        if (temp->AddPattern(*sample, nameOf(*sample, mSampleDB->itemName(mCurrentRecord))) != 0)
            throw std::runtime_error("the sample was not added");
        for (std::int32_t i = 1; i <= mReferenceDB->count(); ++i) {
            const auto p = mReferenceDB->GetPattern(i);
            if (!p) throw std::runtime_error("a known phase cannot be read");
            if (temp->AddPattern(*p, nameOf(*p, mReferenceDB->itemName(i))) != 0)
                throw std::runtime_error("a known phase was not added");
        }
        temp->Flush();
        if (temp->count() < 1) return;
        short index = static_cast<short>(mCurrentRecord);
        auto* window = new frmMatch;
        window->setDataSources(sample, temp, index);
        MDIMain::Instance().ShowChild(window);
    } catch (...) {
        MsgBox("Sorry, an error occurred. Unable to match against the selected pattern.");
    }
}

void multiDisplay2::mnuOpenPatInRawViewer_Click() {
    try {
        const std::string name = fileloc_data + GetFileNamePart(lblFullPath->text().toStdString());
        const std::string tail = name.size() >= 3 ? name.substr(name.size() - 3) : std::string();
        if (tail != "RAW" && tail != "raw") {
            MsgBox("Sorry, only RAW format data files can be directly opened into RawViewer.");
            return;
        }
        ProgramCall call;
        call.program = ReadPreference(kRawViewerKey, "", SectionDatabase);
        call.arguments = {name};
        if (call.program.empty() || !StartDetachedProgram(call))
            MsgBox(std::string("Sorry, the RAW viewer could not be started. Please name its program in the setting ") +
                   kRawViewerKey + ".");
    } catch (...) {
    }
}

void multiDisplay2::mnuSampleDatabase_Click() {
    std::shared_ptr<DataArchive> database;
    Step([&] { database = SecondHandle(*mSampleDB); });
    if (!database) return;
    auto* window = new DBInfo;
    Step([&] { window->SetDB(database); });
    MDIMain::Instance().ShowChild(window);
}

void multiDisplay2::mnuEditReference_Click() {
    if (!mHaveReferenceDB || mReferenceDB->count() < 1) return;
    std::shared_ptr<DataArchive> database;
    Step([&] { database = SecondHandle(*mReferenceDB); });
    if (!database) return;
    auto* window = new DBInfo;
    Step([&] { window->SetDB(database); });
    MDIMain::Instance().ShowChild(window);
}

void multiDisplay2::mnuViewPeakComparison_Click() {
    peakViewer& viewer = PeakViewerInstance();
    Step([&] { viewer.setDataSources(*mSampleDB, mPatternLabels, mPatternSelected); });
    Step([&] {
        if (!viewer.parentWidget()) MDIMain::Instance().ShowChild(&viewer);
        else viewer.parentWidget()->show();
        viewer.show();
    });
}

void multiDisplay2::mnuExit_Click() { MDIMain::Instance().itmExit_Click(); }

void multiDisplay2::mnuOptions_Click() { MDIMain::Instance().itmOptions_Click(); }

void multiDisplay2::mnuWindowItems_Click(std::int16_t index) { MDIMain::Instance().HitWindowMenu(index); }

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
    const MsgAnswer answer = MsgBox(
        "Are you sure?\nThe entire analysis will be re-run using only patterns not currently marked as amorphous in "
        "the present display.\nYou will be asked to save the results of the current run before continuing.",
        MsgStyle::YesNo);
    if (answer != MsgAnswer::Yes) return;
    try {
        saveResultsArchive();
        AskToSave = false;
        const std::int32_t n = mNumPatterns;
        const std::vector<std::int16_t> flags = CrystallineFlags(*mSampleDB, n);
        bool any = false;
        for (std::size_t i = 1; i < flags.size(); ++i) any = any || flags[i] == 0;
        if (!any) {
            MsgBox("No patterns are marked as non-crystalline in the current display.");
            return;
        }
        const RerunPlan plan = PlanPartialRerun(run_->description(), RerunKind::NoAmorph, flags, n);
        if (!plan.ok) {
            if (!plan.message.empty()) MsgBox(plan.message);
            return;
        }
        fileloc_trov = plan.outputFolder;
        HandOver(plan, *run_);
    } catch (...) {
        MsgBox(kRerunFailedMessage);
    }
}

void multiDisplay2::mnuRerunSelection_Click() {
    const MsgAnswer answer = MsgBox(
        "Are you sure?\nThe entire analysis will be re-run using only patterns currently selected in the display.\n"
        "You will be asked to save the results of the current run before continuing.",
        MsgStyle::YesNo);
    Step([] { WriteReportLine(true, false, kRerunSelectionLogLine, false, 0); });
    if (answer != MsgAnswer::Yes) return;
    try {
        saveResultsArchive();
        AskToSave = false;
        std::vector<std::int16_t> keep = mPatternSelected;
        const RerunPlan plan = PlanPartialRerun(run_->description(), RerunKind::Selection, keep, mNumPatterns);
        if (!plan.ok) {
            if (!plan.message.empty()) MsgBox(plan.message);
            return;
        }
        fileloc_trov = plan.outputFolder;
        SetRunLogFile(RunLogFileIn(plan.outputFolder));
        WriteReportLine(true, false, kRerunSelectionLogLine, false, 0);
        HandOver(plan, *run_);
    } catch (...) {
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
