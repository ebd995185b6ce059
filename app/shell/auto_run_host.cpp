#include "app/shell/auto_run_host.h"

#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPointer>

#include <filesystem>
#include <system_error>

#include "app/core/run_description.h"
#include "app/core_gui/child_window_fit.h"
#include "app/results/core/results_run.h"
#include "app/runs/auto_stages.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/runs/qt/frm_qdisplay.h"
#include "app/shell/quality_control_host.h"

namespace trov::app {

namespace {

namespace fs = std::filesystem;

bool SameFolder(const fs::path& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    if (fs::equivalent(a, fs::path(b), ec)) return true;
    return (a / "").lexically_normal() == (fs::path(b) / "").lexically_normal();
}

QPointer<AutoDB> gRunning;
std::shared_ptr<AutoRunStages> gStages;
DbDisplayHandOver gDbDisplayHandOver;
DbDisplayHandOver gAutoDisplayHandOver;
DbDisplayHandOver gBasicDisplayHandOver;

// Keeps a run's databases open for as long as the results window that holds it is loaded,
// and the run itself: when the window lets the run go (it unloads, or a later run is handed
// to it), a folder the program made for the run goes too, unless a re-run is to use it.
class RunDatabases : public QObject {
public:
    RunDatabases(QObject* window, const AutoRunResults& results)
        : QObject(window), db(results.db), phaseDB(results.phaseDB), run(RunOf(results)) {
        setObjectName("RunDatabases");
    }
    ~RunDatabases() override {
        if (run && !Program().RerunAnalysis) run->DeleteOutputFolder();
    }
    std::shared_ptr<DataArchive> db;
    std::shared_ptr<DataArchive> phaseDB;
    std::shared_ptr<ResultsRun> run;

private:
    static std::shared_ptr<ResultsRun> RunOf(const AutoRunResults& results) {
        RunDescription description = CurrentRunDescription();
        description.outputFolder = results.outputFolder;
        return MakeResultsRun(description, results.outputFolderMadeByProgram);
    }
};

void KeepDatabases(QWidget& window, const AutoRunResults& results) {
    auto* old = window.findChild<RunDatabases*>("RunDatabases", Qt::FindDirectChildrenOnly);
    // The same folder handed over again stays for the new hand-over.
    if (old && old->run && SameFolder(old->run->outputFolder(), results.outputFolder)) old->run.reset();
    delete old;
    new RunDatabases(&window, results);
}

// The results window a hand-over filled and showed keeps the run.
void HandOver(const DbDisplayHandOver& handOver, const AutoRunResults& results) {
    if (!handOver) return;
    if (QWidget* window = handOver(results)) KeepDatabases(*window, results);
}

class ShellHost : public AutoRunHost {
public:
    bool MainWindowVisible() const override { return MDIMain::Instance().isVisible(); }
    void ShowMainWindow() override { MDIMain::Instance().show(); }
    void ShowOptions() override { MDIMain::Instance().itmOptions_Click(); }
    void ShowBasicDisplay(const AutoRunResults& r) override { HandOver(gBasicDisplayHandOver, r); }
    void ShowDbDisplay2(const AutoRunResults& r) override { HandOver(gDbDisplayHandOver, r); }
    void ShowQDisplay(const AutoRunResults& r) override {
        auto* window = new frmQdisplay();
        ConnectQualityControlWindow(*window);
        window->SetRunFolderMadeByProgram(r.outputFolderMadeByProgram);
        // The pipeline's coords.dat is made from its own mmds.dat, which stays.
        if (r.db) window->setDataSources(*r.db, r.outputFolder, r.dataFolder, true);
        KeepDatabases(*window, r);
        MDIMain::Instance().ShowChild(window);
    }
    void ShowAutoDisplay(const AutoRunResults& r) override { HandOver(gAutoDisplayHandOver, r); }
};

ShellHost& Host() {
    static ShellHost host;
    return host;
}

AutoDB* LoadAndRun() {
    if (gRunning) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(gRunning->parentWidget())) frame->raise();
        gRunning->raise();
        return gRunning;
    }
    MDIMain& main = MDIMain::Instance();
    auto* window = new AutoDB(Host(), CurrentAutoRunStages());
    main.ShowChild(window);
    // A window without a layout would open at its frame's smallest size: it takes the whole
    // document area, as the results windows do, so its status and progress show from the start.
    FitIntoDocumentArea(*window);
    gRunning = window;
    StartedAutoRuns().push_back({MDIMainValues().mode, MDIMainValues().ZT_DataType, Program().RerunAnalysis});
    QMenuBar* menus = main.menuBar();
    const bool menusEnabled = menus->isEnabled();
    menus->setEnabled(false);
    try {
        window->Form_Load();
    } catch (...) {
    }
    menus->setEnabled(menusEnabled);
    gRunning = nullptr;
    // A re-run's mark belongs to that run alone: the next run of the session is a new one.
    Program().RerunAnalysis = false;
    UnloadForm(window);
    return window;
}

}  // namespace

void SetDbDisplayHandOver(DbDisplayHandOver handOver) { gDbDisplayHandOver = std::move(handOver); }
void SetAutoDisplayHandOver(DbDisplayHandOver handOver) { gAutoDisplayHandOver = std::move(handOver); }
void SetBasicDisplayHandOver(DbDisplayHandOver handOver) { gBasicDisplayHandOver = std::move(handOver); }

std::shared_ptr<ResultsRun> KeptRun(const QWidget& window) {
    auto* kept = window.findChild<RunDatabases*>("RunDatabases", Qt::FindDirectChildrenOnly);
    return kept ? kept->run : nullptr;
}

AutoDB* ShowNewAutoDB() { return LoadAndRun(); }
AutoDB* ShowAutoDB() { return LoadAndRun(); }
AutoDB* LoadedAutoDB() { return gRunning.data(); }

std::vector<StartedAutoRun>& StartedAutoRuns() {
    static std::vector<StartedAutoRun> runs;
    return runs;
}

AutoRunStages& CurrentAutoRunStages() {
    if (!gStages) gStages = std::make_shared<AutoRunPipelineStages>();
    return *gStages;
}

void SetAutoRunStages(std::shared_ptr<AutoRunStages> stages) { gStages = std::move(stages); }

}  // namespace trov::app
