#pragma once
// frmZTMatchOpts, "Matching Options": which of the four similarity tests the automatic and
// multi-dataset runs use and with which weights, the x-axis offsets of a match, the rank
// cut-off for known phases and the rules for non-crystalline samples. It fills itself from the
// settings when it is made; its OK stores the shift type and the smoothing factor itself, the
// launcher the rest.

#include "app/options/modal_form.h"

namespace trov::app {

class frmZTMatchOpts : public ModalForm {
public:
    frmZTMatchOpts();

    void CloseBox() override { (*this)("cmdCancel").Click(); }

    // True after an OK that passed every check; False after Cancel and in a new instance.
    bool success = false;

    ControlArray& Check1;

private:
    void LoadFromSettings();
    void ShowWeightStates();
    void ShowOffsetStates();
    void cmdOK_Click();
};

// The launcher of "Matching..." (frmOptions, dbOptions) and "Matching Options..." (the
// "TROV-1D Pro" page): on an accepted OK the tests, weights, cut-offs, offsets and Fourier
// settings take the dialog's values at once; after Cancel nothing changes.
void LaunchMatchOptions();

}  // namespace trov::app
