#pragma once
// pTROVFront, "dTROV PDB File Analysis": the front window of the protein edition. It does no
// structure work itself; it sets up the protein tools' environment, starts the chain
// splitter, the format converter and the score-matrix builder, hears of their completion
// through its notifier, and hands a finished score matrix to an automatic numeric run.
// No menu opens it: an owner calls Start_From_Main and shows it, or it loads on its own.

#include <QLabel>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "app/results/core/protein_tools.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProcess;
class QPushButton;
class QRadioButton;

namespace trov::app {

class ProteinNotifier;

// A label that reports a click.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class pTROVFront : public QWidget {
    Q_OBJECT
public:
    explicit pTROVFront(QWidget* parent = nullptr);
    ~pTROVFront() override;

    // Public values read by the automatic run's set-up after a hand-over.
    std::string logname;
    std::string matrixFile;
    std::string OutputDir;

    // For an owner that opens the window itself: no settings file, no notifier, no PATH and
    // HOME set-up by this window.
    void Start_From_Main();
    // The load event: runs once, at the first show (or when called).
    void Load();
    // The unload: writes the settings file when the window loaded on its own.
    void Unload();

    // Appends one line to the log in the current log folder; failures are silent.
    void LogMessage(const std::string& message);
    // Reads (true) or writes (false) "pTROVFront.cfg"; failures are silent.
    void LoadSaveConfig(bool read);

    // Handlers, callable as the controls call them.
    void cmdPDBdir_Click();
    void cmdWorkDir_Click();
    void Check_divid_Click();
    void Check_keep_Click();
    void Option_all_Click();
    void Option_cmp_Click();
    void lblShowAdvanced_Click();
    void Command_split_Click();
    void Command_p2d_Click();
    void Command_mat_Click();
    // A tool's completion notification: operation and status numbers.
    void Notify(int operation, int status);
    // The hand-over of a finished matrix; false when its gate stopped it.
    bool HandOverMatrix(HandOverForm form);

    bool StartedFromMain() const { return startedFromMain_; }
    bool AdvancedShown() const { return advancedShown_; }
    const std::string& ProgramFolderText() const { return programFolder_; }
    // The folder the log is written in at this moment.
    const std::filesystem::path& LogFolder() const { return logFolder_; }
    ProteinNotifier* Notifier() const { return notifier_.get(); }
    // A pause after the builder's start (milliseconds); the wait itself follows the builder.
    int startPauseMs = 0;

    QGroupBox* Frame2;
    QLineEdit* Text_pdbdir;
    QPushButton* cmdPDBdir;
    QLineEdit* Text_workdir;
    QPushButton* cmdWorkDir;
    QPushButton* Command_mat;
    QLabel* lblStatus;
    QGroupBox* Frame3;
    QComboBox* Combo_opt;
    QRadioButton* Option_all;
    QRadioButton* Option_curt;
    QRadioButton* Option_cmp;
    QLineEdit* Text_chain;
    QLineEdit* Text_sco;
    QGroupBox* Frame1;
    QCheckBox* chkdTROV;
    QCheckBox* Check_divid;
    QCheckBox* Check_keep;
    QPushButton* Command_p2d;
    QGroupBox* Frame5;
    QPushButton* Command_split;
    ClickableLabel* lblShowAdvanced;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Initial_Controls();
    void ChooseFolder(QLineEdit* box, bool pdbFolder);
    void StartTool(ProteinTool tool, const std::vector<std::string>& arguments);
    void SetPdbRoot(const std::string& folder);
    void Pause(int milliseconds);

    std::unique_ptr<ProteinNotifier> notifier_;
    std::unique_ptr<QProcess> builder_;
    std::filesystem::path logFolder_;
    std::string programFolder_;
    bool startedFromMain_ = false;
    bool advancedShown_ = false;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool analysisUnderway_ = false;
    bool handedOverDuringWait_ = false;
};

// The protein front window made last, while it is loaded; null otherwise. The automatic
// run's set-up reads its matrixFile and OutputDir after a hand-over.
pTROVFront* LoadedProteinFront();

}  // namespace trov::app
