// AutoDisplay's report page, the automatic run's report with the views' pictures, and the log
// and edit commands.

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>

#include <filesystem>
#include <memory>
#include <system_error>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core_gui/grid_copy.h"
#include "app/results/auto_display.h"
#include "app/results/handler_step.h"
#include "app/results/report_inputs.h"
#include "app/results/report_pane.h"
#include "app/results/report_pictures.h"
#include "app/runs/qt/log_window.h"
#include "app/shell/program_values.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/rtf/rtf.h"

namespace trov::app {

namespace fs = std::filesystem;

// The shared report page takes the place of the page's own pane and toolbar.
void AutoDisplay::HostReportPage() {
    // Anything that holds a pointer to the old pane or toolbar is invalid after these two deletes,
    // so the members are pointed at the shared page's widgets straight away. Code that writes
    // through ReportPane, such as ListClusters, then reaches the new page unchanged.
    delete ReportPane;
    delete toolbarReport;  // with its font list
    reportPage = new ReportPage(Picture1[8]);
    ReportPane = reportPage->ReportPane;
    toolbarReport = reportPage->toolbarReport;
    cmbFont = reportPage->cmbFont;
    mnuReportClick = reportPage->mnuReportClick;
    reportPage->exportFolder = Prefs().lastExportPath;
    frmGraphics = new QFrame(client);
    frmGraphics->setObjectName("frmGraphics");
    frmGraphics->setGeometry(0, 0, 8, 8);
    frmGraphics->hide();

    QMenu* edit = menuBar->findChild<QMenu*>("mnuEdit");
    QAction* copy = Menu("mnuCopy");
    mnuCut = new QAction("Cut", this);
    mnuCut->setObjectName("mnuCut");
    mnuCut->setShortcut(QKeySequence("Ctrl+X"));
    mnuPaste = new QAction("Paste", this);
    mnuPaste->setObjectName("mnuPaste");
    mnuPaste->setShortcut(QKeySequence("Ctrl+V"));
    // Cut goes directly before Copy and Paste to the end of the menu. The aboutToShow connection
    // refreshes the three commands each time the menu opens, as what they can do depends on the
    // focus at that moment.
    if (edit) {
        edit->insertAction(copy, mnuCut);
        edit->addAction(mnuPaste);
        connect(edit, &QMenu::aboutToShow, this, [this] { mnuEdit_Click(); });
    }
    mnuViewErrorLog = new QAction("View Error Logfile", this);
    mnuViewErrorLog->setObjectName("mnuViewErrorLog");
    if (auto* window = menuBar->findChild<QMenu*>("mnuWindow")) {
        const QList<QAction*> items = window->actions();
        const int at = static_cast<int>(items.indexOf(Menu("mnuViewLogfile")));
        // insertAction places the new entry before the given action and appends it when given
        // null. With "View Logfile" at position 1 of 4 it goes before item 2; if that entry is
        // last or not found, it goes to the end.
        window->insertAction(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr, mnuViewErrorLog);
    }

    // Looks up the focus when a command runs, not when it is wired. The connections below capture
    // it by value because this local ends with the method.
    auto focused = [this]() -> QWidget* {
        QWidget* focus = QApplication::focusWidget();
        // The control that had the focus in this window when another window is active.
        if (!focus || !isAncestorOf(focus)) focus = focusWidget();
        return focus;
    };
    connect(mnuCut, &QAction::triggered, this, [this, focused] { reportPage->Cut(focused()); });
    connect(mnuPaste, &QAction::triggered, this, [this, focused] { reportPage->Paste(focused()); });
    connect(copy, &QAction::triggered, this, [this] { mnuCopy_Click(); });
    connect(mnuViewErrorLog, &QAction::triggered, this, [this] { mnuViewErrorLog_Click(); });
    connect(Menu("mnuGenerateReport"), &QAction::triggered, this, [this] { mnuMakeReport_Click(); });
    connect(Menu("mnuSaveLogfile"), &QAction::triggered, this, [this] { mnuSaveLogfile_Click(); });
    connect(Menu("mnuCopyLogfile"), &QAction::triggered, this, [this] { mnuCopy_Click(); });
    connect(Menu("mnuCopyReport"), &QAction::triggered, this, [this] { reportPage->Copy(ReportPane); });
    connect(Menu("mnuSaveReport"), &QAction::triggered, this, [this] { reportPage->mnuSaveReport_Click(); });
    connect(Menu("mnuViewLogfile"), &QAction::triggered, this, [this] {
        if (!ShowLogFileWindow((fs::path(fileloc_trov) / "TROVlog.txt").string()))
            MsgBox("Sorry, an error occurred. Unable complete request.");
    });
}

void AutoDisplay::PlaceReportPage() {
    // The test allows a layout pass before HostReportPage has made the page.
    if (reportPage) reportPage->setGeometry(Picture1[8]->rect());
}

void AutoDisplay::mnuEdit_Click() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus)) focus = focusWidget();
    reportPage->UpdateEditMenu(mnuCut, Menu("mnuCopy"), mnuPaste, focus);
}

void AutoDisplay::mnuCopy_Click() {
    try {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !isAncestorOf(focus)) focus = focusWidget();
        // The focus can lie on the table itself or on its viewport, whose parent is the table, so
        // both are tested. Anything else is left to the report page's own copy.
        if (auto* grid = qobject_cast<QTableView*>(focus)) {
            CopyGridToClipboard(*grid, false);
            return;
        }
        if (auto* grid = qobject_cast<QTableView*>(focus ? focus->parentWidget() : nullptr)) {
            CopyGridToClipboard(*grid, false);  // the grid's viewport
            return;
        }
        reportPage->Copy(focus);
    } catch (...) {
    }
}

RunReportInputs AutoDisplay::ReportInputs() {
    RunReportInputs in;
    in.automaticRun = true;
    in.appTitle = AppTitle();
    in.programVersion = AppVersion();
    const std::shared_ptr<ResultsRun> run = ShownRun();
    const SampleInfoTableData* sampleInfo = nullptr;
    if (run) {
        // The run's times and fields, kept with the run so a later run's do not replace them.
        ResultsRun::ReportValues& values = run->reportValues;
        // Only the first report of a run copies the program-wide values; later ones reuse the
        // copy, even if another run has changed those values since. The first report must
        // therefore be built while they still belong to this run.
        if (!values.kept) {
            values.kept = true;
            values.startTime = MDIMainValues().ZT_Report_StartTime;
            values.userMachine = MDIMainValues().ZT_Report_UserMachine;
            values.endTime = MDIMainValues().ZT_Report_EndTime;
            values.fields = ReportFields();
            values.sampleInfo = RunSampleInfo();
        }
        in.startTime = values.startTime;
        in.endTime = values.endTime;
        in.userMachine = values.userMachine;
        in.fields = values.fields;
        // This points into the run object, which the local shared pointer keeps alive until the
        // data set has been read. Without a run it stays null.
        sampleInfo = &values.sampleInfo;
    } else {
        in.startTime = MDIMainValues().ZT_Report_StartTime;
        in.endTime = MDIMainValues().ZT_Report_EndTime;
        in.userMachine = MDIMainValues().ZT_Report_UserMachine;
        in.fields = ReportFields();
    }
    ReportDataSet set;
    set.index = 0;
    set.folder = fs::path(fileloc_trov);
    set.sampleCount = mNumberOfDataFiles;
    // Folder and sample count must be set before this call, which gets the set to complete; only
    // then is the set moved into the inputs.
    ReadReportDataSet(set, SampleDatabase().fileName(), ReferenceDatabase().fileName(), sampleInfo);
    in.sets.push_back(std::move(set));
    // The callback holds this window, so the inputs must not outlive it.
    in.picture = [this](const ReportDataSet& s, const ReportView& view) { return ReportViewPicture(s, view); };
    return in;
}

void AutoDisplay::GenerateReport(bool summaryOnly, bool includeGraphics, bool includeSamplePrepDetail) {
    // The views close once, first, so an edited tree is recorded before the report reads it.
    Step([this] { TearDownViews(); });
    // The inputs are gathered after the views have closed, so they see the files as the recorded
    // edit left them.
    const RunReportInputs inputs = ReportInputs();
    const std::unique_ptr<ReportSink> sink = reportPage->Sink();
    // Cleared for each report, so the closing message names only the sections this one left out.
    reportFailures.clear();
    Step([&] {
        trov::app::WriteRunReport(*sink, inputs, {summaryOnly, includeGraphics, includeSamplePrepDetail},
                                  &reportFailures);
    });
    Step([this] {
        const std::string folder = ReportPage::AutomaticCopyFolder();
        std::error_code ec;
        // The extra copy is optional: no folder set, or one that does not exist, skips it without
        // a message.
        if (folder.empty() || !fs::is_directory(folder, ec)) return;
        const QDate today = QDate::currentDate();
        const fs::path copy = fs::path(folder) / ReportBackupName(today.year(), today.month(), today.day());
        // The name is built from the day alone, so a second report on the same day replaces the
        // first copy. With the error code passed, a file that is not there yet raises no
        // exception.
        fs::remove(copy, ec);
        rtf::SaveRichTextFile(ToQString(copy.string()), *ReportPane->document());
    });
    // The views were closed at the start, so the current tab has to be drawn again.
    Step([this] { TabStrip1_Click(); });
    // Takes one busy cursor off before the message box, so the user does not answer it under a
    // wait cursor.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    MsgBox(ReportCompletionMessage(reportFailures), MsgStyle::OKOnly, AppTitle());
}

void AutoDisplay::mnuMakeReport_Click() {
    // The command supplies the three choices; this window only passes them on to its own report
    // routine.
    GenerateReportCommand(*reportPage, [this](bool summaryOnly, bool graphics, bool detail) {
        GenerateReport(summaryOnly, graphics, detail);
    });
}

// The dialog opens in the run's output folder, where its log lies.
void AutoDisplay::mnuSaveLogfile_Click() { SaveLogPaneAs(*AutoLogFile, fileloc_trov); }

void AutoDisplay::mnuViewErrorLog_Click() {
    // Shows the error log from the run's output folder in the same viewer as the run log, with a
    // message if it cannot be shown.
    if (!ShowLogFileWindow((fs::path(fileloc_trov) / "errorlog.txt").string()))
        MsgBox("Sorry, an error occurred. Unable complete request.");
}

}  // namespace trov::app
