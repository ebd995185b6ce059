#pragma once
// Stand-ins for the options dialogs until they are built: the controls that other windows
// read and write on the program-wide frmOptions, filled from the settings when it loads,
// and ApplySettings, which checks them, stores them and saves the settings.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace trov::app {

class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);

    // Fills every control from the current settings.
    void LoadSettings();
    // Checks the controls one after the other; a refused value shows its own message and
    // sets failed. When all pass, stores them in the settings and saves the settings.
    void ApplySettings(bool& failed);

    QLineEdit* txtLambda;
    QLineEdit* txtSmoothFactor;
    QLabel* lblPeakThreshold;
    QRadioButton* optdSp;
    QRadioButton* opt2th;
    QRadioButton* optMat;
    QRadioButton* optPat;
    QCheckBox* chkGrid;
    QRadioButton* optFast;
    QRadioButton* optSlow;
    QCheckBox* chkIR;
    QCheckBox* chkHoriz;
    QCheckBox* cbxBgSub;
    QCheckBox* cbxSmooth;
    QCheckBox* cbxFindPeaks;
    QLabel* lblDataDir;
    QLabel* lblOutputDir;
    QLabel* lblknownDir;
    QLineEdit* NumFilesAuto;
    QCheckBox* chkRequireAdmin;
    QCheckBox* chkUseRawScale;
};

// The program-wide instance: the first use loads it, hidden, filled from the settings.
frmOptions& frmOptionsInstance();
bool frmOptionsLoaded();
void UnloadOptions();

// Lets the core read the dialog's live controls (wavelength, d-spacings, smoothing factor, raw
// scale); reading one loads the dialog, hidden, when it is not loaded.
void InstallOptionsAsLiveOptions();

// The options dialog of the database editions, shown modally.
class dbOptions : public QDialog {
    Q_OBJECT
public:
    explicit dbOptions(QWidget* parent = nullptr);
};

}  // namespace trov::app
