#pragma once
// Stand-in for the VCD comparison dialog until the single-set results windows are built: the
// fields the main window's VCD command reads after it closes, filled from the settings when
// it loads, with buttons that choose the files and the output folder through the prompter.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trov::app {

class frmVCD : public QDialog {
    Q_OBJECT
public:
    explicit frmVCD(QWidget* parent = nullptr);

    // True after Cancel (and when closed another way), false after OK.
    bool doneCancel = true;

    QLabel* lblVCDexpLocation;
    QLabel* lblVCDcalcLocation;
    QLabel* lblOutput;
    QLineEdit* txtExpIntensityColumn;
    QLineEdit* txtCalcVCDColumn;
    QLineEdit* txtNumConfomers;
    QCheckBox* chkMirror;
    QCheckBox* chkScale;
    QPushButton* cmdExpLocation;
    QPushButton* cmdCalcLocation;
    QPushButton* cmdOutputLocation;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

}  // namespace trov::app
