#pragma once
// The run driver's host in the program: the run window multiDB (made on first use, kept between
// runs, unloaded at the failure end), the set-up dialog's window shown modally, and the windows
// of other parts of the program reached through functions the program sets.

#include <functional>
#include <memory>
#include <string>

#include "app/runs/run_driver.h"

class QWidget;

namespace trov::app {

class QtRunDriverHost : public RunDriverHost {
public:
    QtRunDriverHost();
    ~QtRunDriverHost() override;

    RunWindow& Window() override;
    void SetWindowState(WindowState state) override;
    void BringWindowForward() override;
    void ShowSetupDialog(setupMultipleData& dialog) override;
    QualityControlChoice ShowQualityControlOptions(const std::string& presetDataLocation) override;
    std::string OptionsDataFolder() override { return optionsDataFolder ? optionsDataFolder() : std::string(); }
    void HideMainWindow() override { if (hideMainWindow) hideMainWindow(); }
    void ShowMainWindow() override { if (showMainWindow) showMainWindow(); }
    void CloseWelcomeWindow() override { if (closeWelcomeWindow) closeWelcomeWindow(); }
    void RemoveTrayIcon() override { if (removeTrayIcon) removeTrayIcon(); }
    void EndProgram() override { if (endProgram) endProgram(); }
    void OpenResultsWindow(const RunDescription& run, bool folderMadeByProgram) override {
        if (openResultsWindow) openResultsWindow(run, folderMadeByProgram);
    }
    void OpenQualityControlWindow(DataArchive& database, const std::string& outputFolder,
                                  const std::string& dataLocation) override {
        if (openQualityControlWindow) openQualityControlWindow(database, outputFolder, dataLocation);
    }
    void OpenAutoRunWindow() override { if (openAutoRunWindow) openAutoRunWindow(); }

    // The run window while it is loaded, else null.
    QWidget* LoadedWindow() const;

    std::function<QualityControlChoice(const std::string&)> qualityControlOptions;
    std::function<std::string()> optionsDataFolder;
    std::function<void()> hideMainWindow;
    std::function<void()> showMainWindow;
    std::function<void()> closeWelcomeWindow;
    std::function<void()> removeTrayIcon;
    std::function<void()> endProgram;
    std::function<void(const RunDescription&, bool)> openResultsWindow;
    std::function<void(DataArchive&, const std::string&, const std::string&)> openQualityControlWindow;
    std::function<void()> openAutoRunWindow;
    // Where the run window is shown (the main window's area); a top-level window without it.
    std::function<void(QWidget*)> showWindow;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace trov::app
