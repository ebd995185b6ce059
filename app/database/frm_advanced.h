#pragma once
// frmAdvanced ("Manual"): the modal dialog in which the user types known values (density, linear
// absorption coefficient, cell volume, formula mass) that override the pattern editor's
// calculated ones. One instance serves the whole program, so its boxes keep what was typed for
// the next opening; OK and Cancel hide it and leave the answer in done.

#include <QDialog>

#include "app/database/core/cell_information.h"

class QLineEdit;
class QPushButton;

namespace trov::app {

class frmAdvanced : public QDialog {
    Q_OBJECT
public:
    explicit frmAdvanced(QWidget* parent = nullptr);

    int done = 0;  // 1 after OK, 0 after Cancel or the close box
    // The four boxes as typed.
    ManualValues Values() const;

    QLineEdit* txtDens;
    QLineEdit* txtAbsCoeff;
    QLineEdit* txtCellVol;
    QLineEdit* txtFormMass;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The program-wide instance, created on first use; it goes with the program's end.
frmAdvanced& frmAdvancedInstance();

}  // namespace trov::app
