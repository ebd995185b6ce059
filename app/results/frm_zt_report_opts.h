#pragma once
// "Report Writer Options": summary or detailed report, pictures of the views, the per-sample
// table. A new dialog each time, so it always opens with its design choices. Closing it by its
// frame (or Escape) is Cancel.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace trov::app {

class frmZTreportOpts : public QDialog {
    Q_OBJECT
public:
    explicit frmZTreportOpts(QWidget* parent = nullptr);

    QLabel* Label1;
    QGroupBox* Frame1;     // "Options"
    QRadioButton* opt1_0;  // "Summary Report"
    QRadioButton* opt1_1;  // "Detailed Report"
    QCheckBox* chk1;       // graphics
    QCheckBox* chk2;       // detailed sample preparation
    QLabel* Label2;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    bool doneCancel = true;

    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;
};

}  // namespace trov::app
