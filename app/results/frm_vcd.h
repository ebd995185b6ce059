#pragma once
// frmVCD: the modal dialog in which the user chooses the experimental and calculated VCD
// files, the output folder, the column numbers and the two switches of a VCD comparison. The
// main window reads the controls after it closes with OK and runs the comparison itself.

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trov::app {

// A chosen file name the dialog takes: one ending in ".prn" or ".PRN" exactly.
bool IsVcdFileName(const std::string& name);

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
    QPushButton* cmdGet_ExpVCD_File;
    QPushButton* cmdGet_calcVCD_File;
    QPushButton* cmdOutput;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdGet_ExpVCD_File_Click();
    void cmdGet_calcVCD_File_Click();
    void cmdOutput_Click();

private:
    void chooseFileInto(QLabel* label);
};

}  // namespace trov::app
