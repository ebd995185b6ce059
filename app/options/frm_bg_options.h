#pragma once
// frmBGOptions, "Background Subtraction Options": the eight parameters of the background model
// (window size, jump tolerance, retry window, retries, retry factor, interpolation factor,
// degrees per segment, segment overlap). The pattern editor shows it modally and then
// re-processes its pattern whatever the answer:
//
//   frmBGOptionsInstance().ShowModal();   // fills from the settings at every showing
//
// On OK the eight settings hold the entered values when ShowModal returns ("Save values as
// defaults" also writes the settings file); on Cancel or the close box they are unchanged.

#include <array>

#include "app/options/modal_form.h"

namespace trov::app {

class frmBGOptions : public ModalForm {
public:
    frmBGOptions();

    void CloseBox() override { (*this)("cmdCancel").Click(); }

    // True after Cancel (or the close box) of the last showing; OK leaves it as it was.
    bool doneCancel = false;

protected:
    void OnShowing() override;

private:
    void cmdOK_Click();
};

// The program-wide dialog of the pattern editor, made at its first use.
frmBGOptions& frmBGOptionsInstance();

}  // namespace trov::app
