#pragma once
// "Report Writer Options": summary or detailed report, pictures of the views, the per-sample
// table. A new dialog each time, so it always opens with its design choices.

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace trov::app {

class frmZTreportOpts : public QDialog {
    Q_OBJECT
public:
    explicit frmZTreportOpts(QWidget* parent = nullptr);

    QRadioButton* opt1_0;  // "Summary Report"
    QRadioButton* opt1_1;  // "Detailed Report"
    QCheckBox* chk1;       // graphics
    QCheckBox* chk2;       // detailed sample preparation
    bool doneCancel = true;
};

}  // namespace trov::app
