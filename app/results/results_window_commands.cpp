// The results windows' shared commands: the re-clustering of the shown run with the window's
// differences (its request and its refresh) as parameters, and the results archive.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QPushButton>

#include <stdexcept>

#include "app/core/kept_folders.h"
#include "app/core/results_archive.h"
#include "app/core/user_paths.h"
#include "app/results/recluster_dialog.h"
#include "app/results/results_window_base.h"
#include "app/shell/mdi_main.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

std::string NowShown() { return QDateTime::currentDateTime().toString("M/d/yyyy h:mm:ss AP").toStdString(); }

}  // namespace

ReclusterOutcome ResultsWindowBase::RedoClustering(ReclusterRequest& request, bool offerBestMethod,
                                                   const ReclusterRefresh& refresh,
                                                   const std::function<void()>& closeViews) {
    const bool quiet = mQuietMode;
    request.quiet = quiet;
    ReclusterHooks hooks;
    AskReclusterChoice(hooks, offerBestMethod);
    hooks.now = NowShown;
    // A tree the dendrogram view saves as it closes is taken over as "dendrogram.dat": the views
    // close before the program writes the new tree, never when the new tree is shown.
    bool viewsClosed = false;
    if (!quiet && closeViews)
        hooks.beforeRun = [&viewsClosed, &closeViews] {
            viewsClosed = true;
            try {
                closeViews();
            } catch (...) {
            }
        };
    // The pointer goes back however the run ends.
    bool pointerOn = false;
    auto busy = hooks.busy;
    hooks.busy = [&pointerOn, busy](bool on) {
        if (busy && on != pointerOn) busy(on);
        pointerOn = on;
    };
    ReclusterOutcome outcome;
    try {
        QApplication::processEvents();
        outcome = Recluster(request, hooks);
    } catch (...) {
        outcome.end = ReclusterEnd::Failed;
    }
    if (pointerOn) hooks.busy(false);
    if (outcome.end == ReclusterEnd::Done && refresh) {
        try {
            refresh(outcome, quiet);
        } catch (...) {
        }
    } else if (outcome.end != ReclusterEnd::Done && viewsClosed) {
        // No new tree: the page comes back on the tree there is.
        try {
            ShowCurrentTab();
        } catch (...) {
        }
    }
    mQuietMode = false;
    return outcome;
}

SaveOutcome ResultsWindowBase::SaveResultsArchiveOf(const std::string& folder) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = "Save Results to Archive";
    request.filter = "Archive Files (*.ptrovarchive)|*.ptrovarchive";
    // An archive's results start beside the archive (their unpack folder goes with the window).
    request.initialFolder = InFolderTheProgramRemoves(folder) ? KeptStartFolder(folder) : HomeFolder().string();
    request.initialName = "savedresults.ptrovarchive";
    request.overwritePrompt = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    // A dialog closed by the program's end was answered by nobody: the results are kept.
    if (!chosen.accepted || chosen.files.empty())
        return KeepResultsAtProgramEnd(folder) ? SaveOutcome::Saved : SaveOutcome::NotSaved;
    if (!IsResultsArchiveName(chosen.files.front())) return SaveOutcome::NotSaved;
    if (SaveResultsArchive(folder, chosen.files.front(), true, true)) return SaveOutcome::Saved;
    // A save that failed as the program ends (a folder that takes no file) leaves nobody to try
    // again: the results are kept where they can be, and said.
    return KeepResultsAtProgramEnd(folder) ? SaveOutcome::Saved : SaveOutcome::NotSaved;
}

std::shared_ptr<DataArchive> ResultsWindowBase::SecondHandle(const DataArchive& database) {
    auto copy = std::make_shared<DataArchive>();
    if (database.fileName().empty() || copy->OpenFile(database.fileName(), false) != 0)
        throw std::runtime_error("the database does not open");
    return copy;
}

void ResultsWindowBase::mnuExit_Click() { MDIMain::Instance().itmExit_Click(); }

void ResultsWindowBase::mnuOptions_Click() { MDIMain::Instance().itmOptions_Click(); }

void ResultsWindowBase::mnuHelpManual_Click() { MDIMain::Instance().itmManual_Click(); }

void ResultsWindowBase::mnuAbout_Click() { MDIMain::Instance().mnuAbout_Click(); }

void ResultsWindowBase::mnuShowSampleImages_Click() {
    cmdViewImage->setVisible(!cmdViewImage->isVisible());
    // The menu toggles its own check mark when triggered; a call of the handler alone turns it.
    if (sender() != mnuShowSampleImages) mnuShowSampleImages->setChecked(!mnuShowSampleImages->isChecked());
}

void ResultsWindowBase::mnuShowGraphicsToolbars_Click() {
    mHideToolbars = mnuShowGraphicsToolbars->isChecked() ? 0 : 1;
    ShowCurrentTab();
}

void ResultsWindowBase::mnuShowGraphKey_Click() {
    if (QAction* key = Menu("mnuShowGraphKey")) mShowGraphKey = key->isChecked();
}

}  // namespace trov::app
