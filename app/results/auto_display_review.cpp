// The automatic-run results windows' part of the review commands: the re-run that takes the
// most representative patterns as known phases, and the single-set window's menu states and
// wording. The commands themselves are the results-window base's.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/core/data_archive.h"
#include "app/core/run_log.h"
#include "app/results/auto_display.h"
#include "app/results/basic_display.h"
#include "app/runs/auto_run.h"
#include "app/shell/relaunchers.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMrpFailure = "Sorry, an error occurred. Unable to retrieve the MRP list.";

}  // namespace

std::int16_t AutoDisplay::listMostRepresentativePatterns(std::int32_t hwnd, bool rerun) {
    if (hwnd == 0) return 0;
    const std::int16_t listed = listMRPs(hwnd, rerun);
    if (!rerun || listed != 1) return listed;
    try {
        std::int32_t added = 0;
        {
            DataArchive mrps;
            if (mrps.OpenFile(MrpDatabasePath(), false) == 0) added = mrps.count();
            mrps.CloseArchive();
        }
        if (added < 1) {
            SetRunReferenceLocation("");
            return 0;
        }
        const std::string folder = (fs::path(fileloc_trov) / "MRP_rerun").string();
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder)) throw std::runtime_error("the folder was not made");
        // The next run's known phases are the MRPs, its data this run's own samples.
        SetRunReferenceLocation(MrpDatabasePath());
        SetRunDataLocation(SampleDatabase().fileName());
        SetRunOutputFolder(folder);
        SetRunLogFile(RunLogFileIn(folder));
        WriteReportLine(true, false,
                        "Re-running analysis using Most Representative Patterns as known phases.\r\nOutput saved in " +
                            folder,
                        false, 0);
        if (rerunStart) rerunStart();
        else RerunAutoMode();
        return 1;
    } catch (...) {
        MsgBox(kMrpFailure);
        return -1;
    }
}

void AutoDisplay::ShowKnownPhaseCommands() {
    for (const char* name : {"mnuListMixtures", "mnuOverrideMixture", "mnuEditReference"})
        if (QAction* item = Menu(name)) item->setEnabled(mHaveKnownPhases);
    // The shown sample's own nearest phase switches this one on.
    if (!mHaveKnownPhases)
        if (QAction* item = Menu("mnuEditNearPhase")) item->setEnabled(false);
    if (reviewRules.mixtureOverrideOff)
        if (QAction* item = Menu("mnuOverrideMixture")) item->setEnabled(false);
}

void BasicDisplay::SetUpReviewCommands() {
    reviewRules.mrpNameFirst = true;
    reviewRules.mixtureOverrideOff = true;
    // Both stay disabled as the window is designed, with or without known phases.
    QAction* quit = Menu("mnuExit");
    quit->setShortcut(QKeySequence("Ctrl+Q"));
    quit->setEnabled(false);
    if (QAction* mixture = Menu("mnuOverrideMixture")) mixture->setEnabled(false);
}

}  // namespace trov::app
