// The view loaders the results windows share; each window's settings reach them through
// loaderInputs(), its way of closing a view and of colouring a plot through the hooks. Also the
// report's pictures of those views and the "Generate Report..." command around the writer.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QRadioButton>
#include <QTextEdit>

#include <filesystem>

#include "app/core/cluster_colours.h"
#include "app/core/settings.h"
#include "app/results/core/view_choices.h"
#include "app/results/core/view_loaders.h"
#include "app/results/frm_zt_report_opts.h"
#include "app/results/handler_step.h"
#include "app/results/report_pane.h"
#include "app/results/report_pictures.h"
#include "app/results/results_window_base.h"
#include "app/results/view_creation.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

void ResultsWindowBase::DestroyView(std::int32_t handle) {
    Step([this, handle] { viewCalls->Destroy(handle); });
}

void ResultsWindowBase::ColourViews(const Colouring& colouring, std::int16_t patternCount) {
    ColourPlotFile(colouring, patternCount, PiesPerRow(Prefs().NumOGLPiesPerRow));
}

void ResultsWindowBase::show6DView() {
    try {
        // An empty optional means there is nothing to open, and m6DPlotWindow keeps its handle.
        if (const auto creation = SixDView(loaderInputs())) m6DPlotWindow = CreateResultView(frm6dplot, *creation);
    } catch (...) {
    }
}

void ResultsWindowBase::showValidationView(QWidget* parent, ValidationView view) {
    // The inputs and the message are fetched outside the try, as the catch needs missing; an
    // exception from either call goes to the caller.
    const LoaderInputs in = loaderInputs();
    const std::string missing = MissingResultsMessage(view);
    try {
        const ValidationPreparation prep = PrepareValidationView(in, view);
        // Closes the current view and zeroes its handle, which makes a second call do nothing. It
        // can therefore run at once when the preparation asks for it and again below when a file
        // exists.
        auto replace = [this] {
            if (mAdvancedWindow != 0) {
                DestroyView(mAdvancedWindow);
                mAdvancedWindow = 0;
            }
        };
        if (prep.replaceAtOnce) replace();
        // Reclustering runs before the file is chosen, so the choice sees the folder as the rerun
        // left it. The request is cleared after the rerun; left in place it would start another
        // one the next time such a view is opened.
        if (prep.reclusterFirst && ReclusteringRequested(in.folder)) {
            mQuietMode = true;
            mnuRedoClustering_Click();
            ClearReclusteringRequest(in.folder);
        }
        if (prep.colourSilhouettes) ApplyClusterColoursToSilhouettes(in.folder, in.numPatterns);
        if (prep.colouring) ColourViews(*prep.colouring, in.numPatterns);
        const ValidationChoice choice = ChooseValidationFile(in.folder, view);
        if (choice.colourWarning) MsgBox(kSilhouetteColourWarning);
        if (choice.exists) {
            replace();
            if (choice.usable)
                mAdvancedWindow = CreateResultView(parent ? parent : frmAdvanced, ValidationViewCreation(in, view, choice));
        }
        // Two cases lead to the message: the chosen file is not usable, or no view is open after
        // the attempt. An empty message keeps both silent.
        if ((!choice.usable || mAdvancedWindow == 0) && !missing.empty()) MsgBox(missing);
    } catch (...) {
        if (!missing.empty()) MsgBox(missing);
    }
}

void ResultsWindowBase::showRunLog() {
    Step([this] {
        QFile file(QString::fromStdString((fs::path(fileloc_trov) / "TROVlog.txt").string()));
        // Opened without the Text flag, so the bytes reach the pane with their line ends
        // untouched. If the file cannot be opened, the pane keeps its text and is still shown.
        if (file.open(QIODevice::ReadOnly)) ShowLogFileText(*AutoLogFile, file.readAll());
    });
    AutoLogFile->setVisible(true);
}

std::optional<ReportPicture> ResultsWindowBase::ReportViewPicture(const ReportDataSet& set, const ReportView& view) {
    ReportPictureFrame frame;
    frame.frame = frmGraphics;
    frame.page = Picture1[0]->geometry();
    frame.pane = ReportPane;
    const LoaderInputs in = loaderInputs();
    frame.patternCount = in.numPatterns;
    frame.piesPerRow = PiesPerRow(Prefs().NumOGLPiesPerRow);
    return DrawReportViewPicture(frame, in, set, view);
}

void ResultsWindowBase::GenerateReportCommand(ReportPage& page,
                                              const std::function<void(bool, bool, bool)>& write) {
    auto options = std::make_unique<frmZTreportOpts>(this);
    options->exec();
    if (options->doneCancel) return;
    try {
        // Override cursors stack, so the loops below pop until none is left, including any that
        // the writer pushed and did not restore; both the normal and the failing path need this.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool summaryOnly = options->opt1_0->isChecked();
        const bool graphics = options->chk1->isChecked();
        const bool detail = options->chk2->isChecked();
        // The answers are copied out first because this destroys the dialog; it is gone before the
        // writing starts.
        options.reset();
        write(summaryOnly, graphics, detail);
        page.SaveAutomaticCopy("ZT_Autorun_Report.rtf");
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    } catch (...) {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        MsgBox("Sorry, an error occurred when trying to generate the report.");
    }
}

}  // namespace trov::app
