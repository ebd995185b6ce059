#pragma once
// The three small dialogs that the set-up dialogs open from a check box: the masked-range
// dialog (up to three x-ranges), the sub-range dialog (one x-range to match within) and the
// transform dialog (Fourier or a derivative). Each answers through `canceled` and its
// controls, which the caller reads while the hidden dialog is still loaded. The windows (Qt)
// are views over these models.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/options/modal_form.h"
#include "app/runs/setup_tables.h"

namespace trov::app {

// The base of the three: shown through the modal shower (app/options/modal_form.h), with
// Cancel as the answer until an OK succeeds; the close box is Cancel.
class SmallDialog : public ModalForm {
public:
    using ModalForm::ModalForm;
    bool canceled = true;

    void cmdCancel_Click();
    void CloseBox() override { cmdCancel_Click(); }

protected:
    void OnShowing() override { canceled = true; }
};

class frmAutoRunAdvanced : public SmallDialog {
public:
    frmAutoRunAdvanced();
    // OK refuses, naming the field, while a row the callers read holds a start or end that is
    // no number; otherwise it hides the dialog with `canceled` False.
    void cmdOK_Click();
    // The number of rows the callers read: row 2 only after row 1, row 3 only after 1 and 2.
    int RowsInUse() const;
    // After OK: the rows in use as ranges (flag 1), the rest off (flag -1). A row whose ends are
    // no number stops the taking there.
    void TakeRanges(std::array<RangeSetting, 3>& ranges) const;

    Control& chkRange1;
    Control& chkRange2;
    Control& chkRange3;

private:
    void Row1Changed();
    void Row2Changed();
    void Row3Changed();
};

class frmApplyRange : public SmallDialog {
public:
    frmApplyRange();
    // OK refuses, naming the field, while start or end is no number.
    void cmdOK_Click();
    Control& LabelCaption;
    Control& lblStart;
    Control& lblEnd;
    Control& txtMinRange;
    Control& txtMaxRange;
};

class frmTransform : public SmallDialog {
public:
    frmTransform();
    // OK: a number is rounded (half to even) into the field; orders other than 1 and 2 are
    // refused with a message; a text that is no number does nothing.
    void cmdOK_Click();
    ControlArray& opt1;  // 0 "Fourier Transform", 1 "Derivative - order"
    Control& txtOrder;
};

// The sub-range and transform dialogs stay loaded while the program runs, keeping the last
// entries; the masked-range dialog is made anew for each use.
frmApplyRange& ApplyRangeDialog();
frmTransform& TransformDialog();

// A range field as the callers convert it (regional decimal separator).
std::optional<float> RangeFieldValue(const Control& field);

}  // namespace trov::app
