// multiDisplay2's report page, the run report with the views' pictures, and the log commands.

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QRadioButton>
#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/sample_info.h"
#include "app/core/variant_convert.h"
#include "app/results/core/results_files.h"
#include "app/core/settings.h"
#include "app/results/core/data_sources.h"
#include "app/results/core/view_choices.h"
#include "app/results/core/view_loaders.h"
#include "app/results/handler_step.h"
#include "app/results/multi_display2.h"
#include "app/results/report_pane.h"
#include "app/results/report_inputs.h"
#include "app/results/report_pictures.h"
#include "app/results/view_creation.h"
#include "app/runs/dataset_mixtures.h"
#include "app/runs/mixture_rows.h"
#include "app/runs/qt/log_window.h"
#include "app/shell/program_values.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/rtf/rtf.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace fs = std::filesystem;

// Rebinds menu actions, found by name, to this window's handlers. A name the menu lacks is
// skipped, so a menu without one of the items still wires the rest. It reads from reportPage
// directly, so the page must exist before this is called.
void multiDisplay2::WireReportCommands() {
    auto rewire = [this](const char* name, std::function<void()> handler) {
        QAction* action = Menu(name);
        if (!action) return;
        // Drops whatever this window had connected to the action before; otherwise one click would
        // run the old handler as well as the new one.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    };
    rewire("mnuGenerateReport", [this] { mnuGenerateReport_Click(); });
    rewire("mnuViewLogfile", [this] { mnuViewLogfile_Click(); });
    rewire("mnuViewErrorLog", [this] { mnuViewErrorLog_Click(); });
    rewire("mnuSaveLogfile", [this] { mnuSaveLogfile_Click(); });
    rewire("mnuPrintLogfile", [this] { mnuPrintLogfile_Click(); });
    rewire("mnuPrintAllLogfile", [this] { mnuPrintAllLogfile_Click(); });
    // The focus widget is looked up at the click, not at wiring, so the cut acts on the control in
    // use at that moment.
    rewire("mnuCut", [this] { reportPage->Cut(QApplication::focusWidget()); });
    rewire("mnuPaste", [this] { reportPage->Paste(QApplication::focusWidget()); });
    // The window's pop-up items of the report act as the page's own.
    for (const char* name : {"mnuCutReport", "mnuPasteReport", "mnuOpenReport", "mnuSaveReport", "mnuPrintReport"})
        rewire(name, [this, name] { reportPage->Item(name)->trigger(); });
    rewire("mnuPrintReportNow", [this] { reportPage->mnuReportPrintAll_Click(); });
    if (auto* edit = menuBar->findChild<QMenu*>("mnuEdit"))
        connect(edit, &QMenu::aboutToShow, this, [this] { mnuEdit_Click(); });
    mnuReportClick = reportPage->mnuReportClick;
    reportPage->exportFolder = Prefs().lastExportPath;
    // The run's times and who ran it, kept with the run for all of its windows.
    ResultsRun::ReportValues& values = run_->reportValues;
    // The first window wired for a run fills these values and later ones leave them alone. The end
    // time is therefore the moment of that first wiring, and a report generated an hour later
    // still prints it.
    if (!values.kept) {
        values.kept = true;
        values.startTime = MDIMainValues().ZT_Report_StartTime;
        values.userMachine = MDIMainValues().ZT_Report_UserMachine;
        values.endTime = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toStdString();
        values.fields = ReportFields();
        values.sampleInfo = RunSampleInfo();
    }
}

// Runs each time the Edit menu is about to open, so the three items are set for the control that
// has the focus then.
void multiDisplay2::mnuEdit_Click() {
    Step([this] {
        reportPage->UpdateEditMenu(Menu("mnuCut"), Menu("mnuCopy"), Menu("mnuPaste"), QApplication::focusWidget());
    });
}

// Collects what the report writer needs, taking times, user and fields from the values kept with
// the run instead of reading them afresh. The picture callback holds this window's pointer, so the
// result must not outlive the window.
RunReportInputs multiDisplay2::ReportInputs() {
    RunReportInputs in;
    const ResultsRun::ReportValues& values = run_->reportValues;
    in.startTime = values.startTime;
    in.endTime = values.endTime;
    in.userMachine = values.userMachine;
    in.appTitle = AppTitle();
    in.programVersion = AppVersion();
    in.fields = values.fields;
    const RunDescription& run = run_->description();
    // The run's data sets and combinations as the window lists them.
    for (const DatasetListEntry& entry : DatasetListEntries(run)) {
        const int i = entry.slot;
        DataSourceChoice choice;
        // A slot whose source cannot be chosen is passed over, and the remaining sets are still
        // reported.
        try {
            choice = ChooseDataSource(run, i);
        } catch (...) {
            continue;
        }
        // Without a usable folder the entry is left out entirely, unlike a set that merely lacks
        // its dendrogram, which is still listed.
        if (choice.folder.empty() || choice.folder == "/") continue;
        ReportDataSet set;
        set.index = i;
        // The size test comes first to guard the index. With four flags, slot 4 counts as in use,
        // while slots 0 to 3 do so only when their flag is 1.
        set.inUse = i >= static_cast<int>(run.dataSetUsed.size()) || run.dataSetUsed[static_cast<std::size_t>(i)] == 1;
        set.label = run.dataTypeName[static_cast<std::size_t>(i)];
        set.folder = choice.folder;
        set.sampleCount = choice.sampleCount > 0 ? choice.sampleCount : 0;
        // No dendrogram file means no results to read: the set goes in with its label, folder and
        // count alone.
        if (!fs::exists(set.folder / "dendrogram.dat")) {
            in.sets.push_back(std::move(set));
            continue;
        }
        ReadReportDataSet(set, choice.sampleDatabase, choice.referenceDatabase, &values.sampleInfo);
        in.sets.push_back(std::move(set));
    }
    in.picture = [this](const ReportDataSet& set, const ReportView& view) { return ReportViewPicture(set, view); };
    return in;
}

// The order matters: views are torn down before the inputs are gathered, the report is written
// before its copy is saved, and the current tab is shown again last because its views were closed
// at the start.
void multiDisplay2::WriteRunReport(bool summaryOnly, bool includeGraphics, bool includeSamplePrepDetail) {
    // The views close once, in the window's own folder, so an edited tree is recorded where it
    // was drawn; the writer then reads each set's files from the set's own folder.
    Step([this] { TearDownViews(); });
    const RunReportInputs inputs = ReportInputs();
    const std::unique_ptr<ReportSink> sink = reportPage->Sink();
    // The qualified name is needed: inside this method the plain name would find the member and
    // not the namespace's function.
    Step([&] { trov::app::WriteRunReport(*sink, inputs, {summaryOnly, includeGraphics, includeSamplePrepDetail}); });
    Step([this] {
        const std::string folder = ReportPage::AutomaticCopyFolder();
        std::error_code ec;
        // This return leaves only the step, so a missing copy folder skips the copy while the tab
        // is still restored. The error code keeps a failed folder check from throwing.
        if (folder.empty() || !fs::is_directory(folder, ec)) return;
        const QDate today = QDate::currentDate();
        // The name is built from the date alone, so a second report on the same day takes the
        // place of the first one's copy.
        const fs::path copy = fs::path(folder) / ReportBackupName(today.year(), today.month(), today.day());
        fs::remove(copy, ec);
        rtf::SaveRichTextFile(ToQString(copy.string()), *ReportPane->document());
    });
    Step([this] { TabStrip1_Click(); });
    // Qt stacks override cursors and this removes one level, before the message box opens, so that
    // a busy cursor set for the report doesn't stay over it.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    MsgBox("Report generation is now complete.", MsgStyle::OKOnly, AppTitle());
}

// The report options arrive through the callback, so nothing is torn down or written unless the
// command calls it.
void multiDisplay2::mnuGenerateReport_Click() {
    GenerateReportCommand(*reportPage, [this](bool summaryOnly, bool graphics, bool detail) {
        WriteRunReport(summaryOnly, graphics, detail);
    });
}

void multiDisplay2::mnuViewLogfile_Click() {
    // The window's own run's log, not the latest run's.
    if (!ShowLogFileWindow((run_->outputFolder() / "TROVlog.txt").string()))
        MsgBox("Sorry, an error occurred. Unable complete request.");
}

// Reads from the run's own output folder, as the log command above does, so a later run's errors
// are not shown here.
void multiDisplay2::mnuViewErrorLog_Click() {
    if (!ShowLogFileWindow((run_->outputFolder() / "errorlog.txt").string()))
        MsgBox("Sorry, an error occurred. Unable complete request.");
}

// The dialog opens in the run's output folder, where its log lies.
void multiDisplay2::mnuSaveLogfile_Click() { SaveLogPaneAs(*AutoLogFile, fileloc_trov); }

}  // namespace trov::app
