#pragma once
// frmImportOptions, the modal "Processing Options" dialog shown before an import or a
// re-processing: whether to process the patterns at all and which steps to run. The caller
// creates it, calls SetPatternCount, shows it modally, reads mOK and then the check boxes.

#include <QDialog>

#include "app/database/core/pattern_import.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace trov::app {

class frmImportOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmImportOptions(QWidget* parent = nullptr);

    void SetPatternCount(long count);
    // The five check boxes as the commands read them.
    ProcessingChoices Choices() const;

    bool mOK = false;

    QCheckBox* cbxProcess;
    QGroupBox* frmOptions;  // the frame of the four steps
    QCheckBox* cbxBgSub;
    QCheckBox* cbxSmooth;
    QCheckBox* cbxFindPeaks;
    QCheckBox* cbxNormalise;
    QLabel* lblPrompt;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void UpdateOptionStates();
};

}  // namespace trov::app
