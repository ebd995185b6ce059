/*
 * Joins the run driver to the program's windows. Installing builds a host, fills its callbacks,
 * builds the driver over that host and last registers the entry function through which runs are
 * started; removing undoes this in the opposite order. Around each run the entry passes the
 * control file path and the re-run flag from the program's values to the driver's, and the flag
 * back again.
 */
#include "app/shell/run_driver_install.h"

#include <QSystemTrayIcon>

#include <memory>

#include "app/core/data_archive.h"
#include "app/options/options_command.h"
#include "app/runs/q_run_options.h"
#include "app/runs/qt/run_driver_host.h"
#include "app/runs/run_driver_entry.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/startup.h"
#include "app/shell/welcome.h"
#include "app/shell/auto_run_host.h"
#include "app/runs/qt/frm_qdisplay.h"
#include "app/shell/quality_control_host.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

// The dialog object outlives its modal showing, so the locations are read from its labels
// afterwards. They are returned even after a cancel; the caller has to look at doneCancel.
QualityControlChoice AskQualityControlOptions(const std::string& preset) {
    qRunOptions dialog;
    if (!preset.empty()) dialog.lblDataLocation.SetCaption(preset);
    dialog.ShowModal();
    return {dialog.doneCancel, dialog.lblDataLocation.Caption(), dialog.lblKnownLocation.Caption()};
}

// The driver and the host that owns its window; removed before the application goes.
std::unique_ptr<QtRunDriverHost> gHost;
// Declared after gHost, so that at process exit too it is destroyed before the host it was built
// over.
std::unique_ptr<RunDriver> gDriver;

}  // namespace

void InstallProgramRunDriver(
    std::function<void(const RunDescription& run, bool folderMadeByProgram, const RunDriverValues& values)>
        openResults) {
    // On a second install the old driver must go first, because the next line destroys the host it
    // was built over.
    gDriver.reset();
    gHost = std::make_unique<QtRunDriverHost>();
    QtRunDriverHost& h = *gHost;
    h.qualityControlOptions = AskQualityControlOptions;
    // The folder is taken from the label's tooltip, not its caption, and is read anew at each
    // call.
    h.optionsDataFolder = [] { return multiOptionsInstance()("lblDataDir").ToolTip(); };
    h.hideMainWindow = [] { MDIMain::Instance().hide(); };
    // Not once the program is ending: its main window is gone then.
    h.showMainWindow = [] {
        if (!ProgramEnded()) MDIMain::Instance().show();
    };
    h.closeWelcomeWindow = [] { CloseWelcomeWindow("multiWelcome"); };
    h.removeTrayIcon = [] {
        if (QSystemTrayIcon* tray = MDIMain::Instance().trayIcon()) tray->hide();
    };
    h.endProgram = [] { EndProgram(); };
    h.showWindow = [](QWidget* window) { MDIMain::Instance().ShowChild(window); };
    // An empty openResults is allowed: a finished run then opens no window.
    h.openResultsWindow = [open = std::move(openResults)](const RunDescription& run, bool made) {
        if (open) open(run, made, CurrentRunDriverValues());
    };
    h.openQualityControlWindow = [](DataArchive& database, const std::string& folder, const std::string& data) {
        auto* window = new frmQdisplay();
        // Connected before the window is shown, so its commands already work when the user can
        // reach them.
        ConnectQualityControlWindow(*window);
        window->SetRunFolderMadeByProgram(CurrentRunDriverValues().folderMadeByProgram);
        window->setDataSources(database, folder, data, false);
        MDIMain::Instance().ShowChild(window);
        window->raise();
    };
    h.openAutoRunWindow = [] {
        // A mode already set is kept: "Auto_Files" stays as it is, and only an empty one becomes
        // "Auto_ArchiveView".
        MDIMainValues().mode = MDIMainValues().mode.empty() ? "Auto_ArchiveView" : MDIMainValues().mode;
        ShowNewAutoDB();
    };
    MainWindowValues& mdi = MDIMainValues();
    gDriver = std::make_unique<RunDriver>(
        h, MainWindowLink{mdi.mode, mdi.ZT_DataSource, mdi.ZT_DataType, mdi.ZT_Report_StartTime,
                          mdi.ZT_Report_UserMachine},
        CurrentRunDriverValues());
    // Captures nothing and reaches the driver through gDriver, so it may be called only while a
    // driver is installed.
    SetRunDriverEntry([](std::string& kind) {
        RunDriverValues& values = CurrentRunDriverValues();
        values.controlFilePath = Program().RunControlFilePath;
        // The re-run launchers set the program's re-run flag; the driver clears it at match-all.
        values.rerunRequested = Program().RerunAnalysis;
        gDriver->ZTrunMultipleData(kind);
        // Copied back so that a flag the driver cleared does not mark the next run as a re-run
        // too.
        Program().RerunAnalysis = values.rerunRequested;
    });
}

void RemoveProgramRunDriver() {
    // The entry goes first because it dereferences gDriver.
    SetRunDriverEntry({});
    gDriver.reset();
    gHost.reset();
}

}  // namespace trov::app
