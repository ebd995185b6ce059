#pragma once
// Stand-in for the background-subtraction options dialog until it is built: a modal dialog with
// OK and Cancel that answers through doneCancel as the dialog does. It stores no setting.

#include <QDialog>

class QPushButton;

namespace trov::app {

class frmBGOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmBGOptions(QWidget* parent = nullptr);

    bool doneCancel = true;  // True after Cancel (or the close box), False after OK
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

}  // namespace trov::app
