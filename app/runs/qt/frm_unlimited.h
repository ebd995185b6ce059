#pragma once
// frmUnlimited, the "Pre-screening" window: the reference file, the folder of data files and
// the output folder, how many best matches to return and the minimum value; it shows the
// reference in the shared pattern view, runs the batch screening and lists the returned files
// in its grid; then it copies them, opens the best-results database, or starts an automatic
// run on it. The main window reaches it through PreScreeningHost.

#include <QWidget>

#include <string>

#include "app/runs/batch_screening.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace trov::app {

class PatternViewLibrary;

// What the window asks of the main window.
class PreScreeningHost {
public:
    virtual ~PreScreeningHost() = default;
    // Opens a pattern database in the database window, writable; 0 or the open result.
    virtual int OpenPatternDB(const std::string& path) = 0;
    // Sets the main window to the automatic mode and starts the run: a new automatic-run
    // window, or the multi-dataset driver (with an empty kind) when useDriver.
    virtual void StartAutomaticRun(bool useDriver) = 0;
};

class frmUnlimited : public QWidget, public ScreeningWindow {
    Q_OBJECT
public:
    explicit frmUnlimited(PreScreeningHost& host, PatternViewLibrary& views, QWidget* parent = nullptr);
    ~frmUnlimited() override;

    // The commands, as the buttons run them.
    void Command1_Click();  // reference file
    void Command2_Click();  // data folder
    void Command7_Click();  // output folder
    void cmdOK_Click();     // Start
    void cmdCancel_Click();  // Stop
    void Command3_Click();  // Cancel
    void Command4_Click();  // Copy Results
    void Command5_Click();  // Manual Analysis
    void Command6_Click();  // Auto Analysis

    ScreeningState& state() { return state_; }
    const ScreeningOutcome& lastOutcome() const { return outcome_; }
    bool Unloaded() const { return unloaded_; }

    QGroupBox *Frame1, *Frame2, *Frame3;
    QLabel *lblReference, *lblDataLocation, *lblOutputFolder;
    QPushButton *Command1, *Command2, *Command7;
    QWidget* frmNewGraph;
    QCheckBox* chkRecurse;
    QLabel *Label2, *Label2b;
    QLineEdit *txtMaxBest, *txtMin;
    QPushButton *cmdOK, *cmdCancel, *Command3;
    QLabel *Label1, *lblNumMatched, *lblTotalFileCount, *Label3;
    QProgressBar* pb;
    QTableView* grdDB;
    QStandardItemModel* grdModel;
    QPushButton *Command4, *Command5, *Command6;

    // ScreeningWindow.
    std::string ReferenceFile() override;
    std::string DataFolder() override;
    std::string OutputFolder() override;
    std::string MaxBestText() override;
    void SetMaxBestText(const std::string& text) override;
    std::string MinText() override;
    bool Recursive() override;
    void SetTotalFileCountText(const std::string& text) override;
    void SetNumMatchedText(const std::string& text) override;
    void SetMatchedText(const std::string& text) override;
    void SetProgressMaximum(std::int32_t maximum) override;
    void SetProgressValue(std::int32_t value) override;
    void SetBusy(bool busy) override;
    void SetRunning(bool running) override;
    void AddGridRow(const std::string& row) override;
    void FinishGrid(std::int32_t kept) override;
    void PumpEvents() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setupResultsGrid();
    void createReferenceView();
    void addPatternToView(const Pattern& pattern, std::int32_t index);
    void ChooseFolder(QLabel* label);
    void Unload(bool saveSettings);
    void SaveSettings();

    PreScreeningHost& host_;
    PatternViewLibrary& views_;
    ScreeningState state_;
    ScreeningOutcome outcome_;
    bool unloaded_ = false;
    bool busy_ = false;
};

}  // namespace trov::app
