#pragma once
// qRunOptions, "Run On...": the three folders of a quality-control run (new sample data,
// reference files, output) and the strictness level it will use, as a form model. The caller
// may preset lblDataLocation, shows it modally and reads doneCancel and the three captions;
// OK and Cancel only hide it. The window (Qt) is a view over this model.
//
//   qRunOptions dialog;                       // loads: reference and output from the settings
//   dialog.lblDataLocation.SetCaption(data);
//   dialog.ShowModal();
//   if (!dialog.doneCancel) reference = dialog.lblKnownLocation.Caption();

#include "app/options/modal_form.h"

namespace trov::app {

class qRunOptions : public ModalForm {
public:
    qRunOptions();

    void cmdOK_Click();
    void cmdCancel_Click();
    // The frame's close button and Escape are Cancel.
    void CloseBox() override { cmdCancel_Click(); }
    // Escape (27) is Cancel, Enter (13) is OK.
    void Form_KeyDown(int keyCode);

    void cmdBrowseData_Click();
    void cmdBrowseKnown_Click();
    void cmdBrowseOutput_Click();

    // True when the dialog was left by Cancel or Escape.
    bool doneCancel = true;

    Control& lblDataLocation;
    Control& lblKnownLocation;
    Control& lblOutputLocation;
    Control& lblStrict;

private:
    void Load();
    // The folder request started on `start` (the home folder where that is no folder); the
    // answer, ending in a separator, replaces the caption; a cancelled request keeps it.
    void Browse(Control& label, const std::string& start);
};

}  // namespace trov::app
