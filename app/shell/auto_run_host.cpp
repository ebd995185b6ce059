#include "app/shell/auto_run_host.h"

#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/runs/auto_stages.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/stubs/basic_display_stub.h"
#include "app/stubs/display_windows_stub.h"
#include "app/stubs/frm_qdisplay.h"

namespace trov::app {

namespace {

QPointer<AutoDB> gRunning;
std::shared_ptr<AutoRunStages> gStages;
DbDisplayHandOver gDbDisplayHandOver;

// Keeps a run's databases open for as long as the results window that holds it is loaded.
class RunDatabases : public QObject {
public:
    RunDatabases(QObject* window, const AutoRunResults& results)
        : QObject(window), db(results.db), phaseDB(results.phaseDB) {
        setObjectName("RunDatabases");
    }
    std::shared_ptr<DataArchive> db;
    std::shared_ptr<DataArchive> phaseDB;
};

void KeepDatabases(QWidget& window, const AutoRunResults& results) {
    delete window.findChild<RunDatabases*>("RunDatabases", Qt::FindDirectChildrenOnly);
    new RunDatabases(&window, results);
}

void HandOver(DisplayStandIn& window, const AutoRunResults& results) {
    KeepDatabases(window, results);
    StandInEvents().push_back(window.objectName().toStdString() + " setDataSources " + results.runType + " " +
                              results.outputFolder);
    window.show();
}

// The database-edition results window where none is installed.
class DbDisplayStandIn : public DisplayStandIn {
public:
    DbDisplayStandIn() : DisplayStandIn("dbDisplay2", "Results") {}
};

DisplayStandIn& DbDisplay() {
    static QPointer<DisplayStandIn> window;
    if (!window || IsUnloaded(window)) {
        window = new DbDisplayStandIn;
        MDIMain::Instance().ShowChild(window);
    }
    return *window;
}

class ShellHost : public AutoRunHost {
public:
    bool MainWindowVisible() const override { return MDIMain::Instance().isVisible(); }
    void ShowMainWindow() override { MDIMain::Instance().show(); }
    void ShowOptions() override { MDIMain::Instance().itmOptions_Click(); }
    void ShowBasicDisplay(const AutoRunResults& r) override {
        BasicDisplay& window = BasicDisplayInstance();
        window.setDataSources(r.db, r.phaseDB, r.outputFolder, r.dataFolder, r.cutLevel, r.runType, r.allowShift,
                              r.amorphousCount);
        window.show();
    }
    void ShowDbDisplay2(const AutoRunResults& r) override {
        if (!gDbDisplayHandOver) return HandOver(DbDisplay(), r);
        if (QWidget* window = gDbDisplayHandOver(r)) KeepDatabases(*window, r);
    }
    void ShowQDisplay(const AutoRunResults& r) override {
        auto* window = new frmQdisplay();
        if (r.db) window->setDataSources(*r.db, r.outputFolder, r.dataFolder, false);
        KeepDatabases(*window, r);
        MDIMain::Instance().ShowChild(window);
    }
    void ShowAutoDisplay(const AutoRunResults& r) override { HandOver(AutoDisplayInstance(), r); }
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
    UnloadForm(window);
    return window;
}

}  // namespace

void SetDbDisplayHandOver(DbDisplayHandOver handOver) { gDbDisplayHandOver = std::move(handOver); }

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
