#pragma once
// A RunDriverHost without a screen: the run window records what the stages show, the set-up
// dialog and qRunOptions are answered by functions, and every window the driver opens or
// program end it asks for is recorded. Tests use it, and so does the main job run from the
// command line, where nobody looks at a window.

#include <functional>
#include <string>
#include <vector>

#include "app/core/run_description.h"
#include "app/runs/recording_run_window.h"
#include "app/runs/run_driver.h"

namespace trov::app {

class RecordingRunDriverHost : public RunDriverHost {
public:
    struct QualityControlWindow {
        std::string database;  // the open sample database's file
        std::string outputFolder;
        std::string dataLocation;
    };

    RunWindow& Window() override { return window; }
    void SetWindowState(WindowState state) override;
    void BringWindowForward() override { ++broughtForward; }
    // Calls answerSetup (nothing: the dialog is cancelled, as closing it would).
    void ShowSetupDialog(setupMultipleData& dialog) override;
    QualityControlChoice ShowQualityControlOptions(const std::string& presetDataLocation) override;
    std::string OptionsDataFolder() override { return optionsDataFolder; }
    void HideMainWindow() override { ++mainWindowHidden; }
    void CloseWelcomeWindow() override { ++welcomeClosed; }
    void RemoveTrayIcon() override { ++trayIconRemoved; }
    void EndProgram() override { ++programEnds; }
    void OpenResultsWindow(const RunDescription& run, bool folderMadeByProgram) override;
    void OpenQualityControlWindow(DataArchive& database, const std::string& outputFolder,
                                  const std::string& dataLocation) override;
    void OpenAutoRunWindow() override { ++autoRunWindows; }

    RecordingRunWindow window;
    std::function<void(setupMultipleData&)> answerSetup;
    std::function<QualityControlChoice(const std::string&)> answerQualityControl;
    std::string optionsDataFolder;

    std::vector<WindowState> windowStates;
    std::vector<std::string> presetDataLocations;
    int setupDialogsShown = 0;
    int broughtForward = 0;
    int mainWindowHidden = 0;
    int welcomeClosed = 0;
    int trayIconRemoved = 0;
    int programEnds = 0;
    int autoRunWindows = 0;
    std::vector<RunDescription> resultsWindows;
    std::vector<bool> resultsFoldersMadeByProgram;
    std::vector<QualityControlWindow> qualityControlWindows;
};

}  // namespace trov::app
