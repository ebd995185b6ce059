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
#include "app/results/frm_zt_report_opts.h"
#include "app/results/handler_step.h"
#include "app/results/multi_display2.h"
#include "app/results/report_pane.h"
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

namespace {

std::int16_t ItemNumber(const Pattern& p, const char* name) {
    try {
        return static_cast<std::int16_t>(ToSingle(p.item(name)));
    } catch (...) {
        return 0;
    }
}

}  // namespace

void multiDisplay2::WireReportCommands() {
    auto rewire = [this](const char* name, std::function<void()> handler) {
        QAction* action = Menu(name);
        if (!action) return;
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    };
    rewire("mnuGenerateReport", [this] { mnuGenerateReport_Click(); });
    rewire("mnuViewLogfile", [this] { mnuViewLogfile_Click(); });
    rewire("mnuViewErrorLog", [this] { mnuViewErrorLog_Click(); });
    rewire("mnuSaveLogfile", [this] { mnuSaveLogfile_Click(); });
    rewire("mnuPrintLogfile", [this] { mnuPrintLogfile_Click(); });
    rewire("mnuPrintAllLogfile", [this] { mnuPrintAllLogfile_Click(); });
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
    if (!values.kept) {
        values.kept = true;
        values.startTime = MDIMainValues().ZT_Report_StartTime;
        values.userMachine = MDIMainValues().ZT_Report_UserMachine;
        values.endTime = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toStdString();
    }
}

void multiDisplay2::mnuEdit_Click() {
    Step([this] {
        reportPage->UpdateEditMenu(Menu("mnuCut"), Menu("mnuCopy"), Menu("mnuPaste"), QApplication::focusWidget());
    });
}

RunReportInputs multiDisplay2::ReportInputs() {
    RunReportInputs in;
    const ResultsRun::ReportValues& values = run_->reportValues;
    in.startTime = values.startTime;
    in.endTime = values.endTime;
    in.userMachine = values.userMachine;
    in.appTitle = AppTitle();
    in.programVersion = AppVersion();
    const int last = SampleInfoFieldCount();
    for (int k = 0; k <= last && k < kSampleInfoMaxFields; ++k) {
        const SampleInfoField& f = SampleInfoFields()[static_cast<std::size_t>(k)];
        in.fields.push_back({f.name, f.label, f.isNumber, f.high, f.low, f.categories});
    }
    const RunDescription& run = run_->description();
    // The run's data sets and combinations as the window lists them.
    for (const DatasetListEntry& entry : DatasetListEntries(run)) {
        const int i = entry.slot;
        DataSourceChoice choice;
        try {
            choice = ChooseDataSource(run, i);
        } catch (...) {
            continue;
        }
        if (choice.folder.empty() || choice.folder == "/") continue;
        ReportDataSet set;
        set.index = i;
        set.inUse = i >= static_cast<int>(run.dataSetUsed.size()) || run.dataSetUsed[static_cast<std::size_t>(i)] == 1;
        set.label = run.dataTypeName[static_cast<std::size_t>(i)];
        set.folder = choice.folder;
        set.sampleCount = choice.sampleCount > 0 ? choice.sampleCount : 0;
        if (!fs::exists(set.folder / "dendrogram.dat")) {
            in.sets.push_back(std::move(set));
            continue;
        }
        // The set's own records, known phases and mixtures, from its own databases.
        std::vector<std::pair<std::int32_t, std::string>> marked;
        Step([&] {
            if (choice.sampleDatabase.empty()) return;
            DataArchive db;
            if (db.OpenFile(choice.sampleDatabase, false) != 0) return;
            const std::int32_t count = db.count();
            if (set.sampleCount == 0) set.sampleCount = count;
            const SampleInfoTableData& table = SampleInfoTable();
            for (std::int32_t p = 1; p <= count; ++p) {
                std::string name;
                std::int16_t mixture = 0;
                if (auto pattern = db.GetPattern(p)) {
                    name = GetFileNamePart(pattern->fileName());
                    mixture = ItemNumber(*pattern, "possMixture");
                }
                set.recordFileNames.push_back(name);
                if (mixture == 1) marked.emplace_back(p, name);
                std::vector<std::string> row;
                for (int k = 0; k <= last && k < kSampleInfoMaxFields && table.Contains(p, k); ++k)
                    row.push_back(table.at(p, k));
                set.sampleValues.push_back(std::move(row));
            }
            db.CloseArchive();
        });
        Step([&] {
            if (choice.referenceDatabase.empty()) return;
            DataArchive known;
            if (known.OpenFile(choice.referenceDatabase, false) != 0) return;
            set.knownPhasesOpen = true;
            for (std::int32_t k = 1; k <= known.count(); ++k) set.knownPhaseNames.push_back(known.itemName(k));
            known.CloseArchive();
        });
        set.mixturesEnabled = set.knownPhasesOpen;
        Step([&] {
            if (!set.knownPhasesOpen || marked.empty()) return;
            const MixtureTable table =
                ReadMixtureTable(set.folder, static_cast<std::int32_t>(set.recordFileNames.size()),
                                 static_cast<std::int32_t>(set.knownPhaseNames.size()),
                                 {Prefs().ZTminQuantValue, Prefs().ZTmaxQuantError});
            // The dialog lists nobody when it cannot read the results.
            if (!table.complete) return;
            set.mixtures = MixtureReportRows(table, marked, set.knownPhaseNames);
        });
        const std::vector<std::string> labels = ReadPatternLabels(set.folder, nullptr);
        const std::vector<std::string> names = set.recordFileNames;
        set.memberName = [labels, names](std::int32_t m) {
            const auto k = static_cast<std::size_t>(m) - 1;
            if (m >= 1 && k < labels.size() && !labels[k].empty()) return labels[k];
            if (m >= 1 && k < names.size()) return names[k];
            return std::to_string(m);
        };
        in.sets.push_back(std::move(set));
    }
    in.picture = [this](const ReportDataSet& set, const ReportView& view) { return ReportViewPicture(set, view); };
    return in;
}

std::optional<ReportPicture> multiDisplay2::ReportViewPicture(const ReportDataSet& set, const ReportView& view) {
    // The frame takes the page's size, its width divided as the view asks.
    const QRect page = Picture1[0]->geometry();
    // As wide as the report's text can show, so that the full-width pictures need no scrolling.
    const int full = std::max(90, page.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) -
                                      2 * ReportPane->frameWidth() -
                                      2 * static_cast<int>(ReportPane->document()->documentMargin()) - 4);
    const int width = std::max(30, full / std::max(1, view.widthDivisor));
    const int height = std::max(30, page.height());
    frmGraphics->setGeometry(page.x(), page.y(), width, height);
    frmGraphics->show();
    frmGraphics->raise();
    LoaderInputs in = loaderInputs();
    in.folder = set.folder;
    if (set.sampleCount > 0) in.numPatterns = static_cast<std::int16_t>(set.sampleCount);
    std::int32_t handle = 0;
    Step([&] {
        switch (view.number) {
        case 1: {
            const PiePlan plan = PieView(in);
            if (plan.conversion) Convert(*plan.conversion);
            handle = CreateView(frmGraphics, plan.creation);
            break;
        }
        case 2: handle = CreateView(frmGraphics, DendrogramView(in, 0)); break;
        case 3:
        case 4: {
            const PlotPlan plan = PlotView(in, view.number == 3 ? "mmds" : "pca");
            if (plan.colouring) Colour(*plan.colouring);
            handle = CreateView(frmGraphics, plan.creation);
            break;
        }
        case 5: {
            const ValidationChoice choice = ChooseValidationFile(in.folder, ValidationView::Scree);
            if (choice.exists && choice.usable)
                handle = CreateView(frmGraphics, ValidationViewCreation(in, ValidationView::Scree, choice));
            break;
        }
        default: break;
        }
    });
    std::optional<ReportPicture> picture;
    if (handle > 0) {
        // The view fills the frame; its picture is its framebuffer, drawn at that size.
        for (QWidget* child : frmGraphics->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(0, 0, width, height);
        QTemporaryDir folder;
        const QString file = folder.filePath("view.png");
        if (folder.isValid() && SaveWindowPicture(handle, file.toLocal8Bit().constData(), -1) == 1) {
            QFile in(file);
            if (in.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = in.readAll();
                const QImage image = QImage::fromData(bytes, "PNG");
                if (!image.isNull())
                    picture = ReportPicture{image.width(), image.height(),
                                            std::vector<unsigned char>(bytes.begin(), bytes.end())};
            }
        }
        Step([handle] { DestroyOGLWindow(handle); });
    }
    frmGraphics->hide();
    return picture;
}

void multiDisplay2::WriteRunReport(bool summaryOnly, bool includeGraphics, bool includeSamplePrepDetail) {
    // The views close once, in the window's own folder, so an edited tree is recorded where it
    // was drawn; the writer then reads each set's files from the set's own folder.
    Step([this] { TearDownViews(); });
    const RunReportInputs inputs = ReportInputs();
    const std::unique_ptr<ReportSink> sink = reportPage->Sink();
    Step([&] { trov::app::WriteRunReport(*sink, inputs, {summaryOnly, includeGraphics, includeSamplePrepDetail}); });
    Step([this] {
        const std::string folder = ReportPage::AutomaticCopyFolder();
        std::error_code ec;
        if (folder.empty() || !fs::is_directory(folder, ec)) return;
        const QDate today = QDate::currentDate();
        const fs::path copy = fs::path(folder) / ReportBackupName(today.year(), today.month(), today.day());
        fs::remove(copy, ec);
        rtf::SaveRichTextFile(ToQString(copy.string()), *ReportPane->document());
    });
    Step([this] { TabStrip1_Click(); });
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    MsgBox("Report generation is now complete.", MsgStyle::OKOnly, AppTitle());
}

void multiDisplay2::mnuGenerateReport_Click() {
    auto options = std::make_unique<frmZTreportOpts>(this);
    options->exec();
    if (options->doneCancel) return;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool summaryOnly = options->opt1_0->isChecked();
        const bool graphics = options->chk1->isChecked();
        const bool detail = options->chk2->isChecked();
        options.reset();
        WriteRunReport(summaryOnly, graphics, detail);
        reportPage->SaveAutomaticCopy("ZT_Autorun_Report.rtf");
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    } catch (...) {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        MsgBox("Sorry, an error occurred when trying to generate the report.");
    }
}

void multiDisplay2::mnuViewLogfile_Click() {
    // The window's own run's log, not the latest run's.
    if (!ShowLogFileWindow((run_->outputFolder() / "TROVlog.txt").string()))
        MsgBox("Sorry, an error occurred. Unable complete request.");
}

void multiDisplay2::mnuViewErrorLog_Click() {
    if (!ShowLogFileWindow((run_->outputFolder() / "errorlog.txt").string()))
        MsgBox("Sorry, an error occurred. Unable complete request.");
}

void multiDisplay2::mnuSaveLogfile_Click() {
    try {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Save;
        request.title = "Save As";
        request.filter = "Text Files (*.txt)|*.txt";
        request.filterIndex = 1;
        request.initialName = AppTitle() + " Logfile.txt";
        request.initialFolder = Prefs().lastExportPath;
        request.overwritePrompt = true;
        request.pathMustExist = true;
        const FileDialogResult chosen = CurrentPrompter().File(request);
        if (!chosen.accepted || chosen.files.empty()) return;
        // The pane as the plain text its filter and name promise.
        QFile out(ToQString(chosen.files.front()));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        QString text = AutoLogFile->toPlainText();
        text.replace("\n", "\r\n");
        out.write(text.toLocal8Bit());
    } catch (...) {
    }
}

void multiDisplay2::mnuPrintLogfile_Click() {
    try {
        if (QApplication::focusWidget() != AutoLogFile && focusWidget() != AutoLogFile) return;
        PrintPaneWithDialog(*AutoLogFile);
    } catch (...) {
    }
}

void multiDisplay2::mnuPrintAllLogfile_Click() {
    try {
        PrintPaneRange(*AutoLogFile);
    } catch (...) {
    }
}

}  // namespace trov::app
