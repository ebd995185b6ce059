#pragma once
// AutoRunOptions, the set-up of an automatic run over one folder or file of samples, as a
// form model: the data, known-phase and output locations, the processing boxes, the masked
// ranges and the matching range. OK checks and clears the output folder. The automatic-run
// window presets the locations, shows the dialog and reads the controls after OK; the window
// (Qt) is a view over this model.

#include <string>

#include "app/options/modal_form.h"
#include "app/runs/run_context.h"

namespace trov::app {

class AutoRunOptions : public ModalForm {
public:
    // `main` gives the main window's data source and data type, which the file choice sets.
    explicit AutoRunOptions(MainWindowLink main);

    void Load();
    // OK: refuses an output folder that is the data location or cannot be used, deletes an
    // earlier run's output after the warning, then hides the dialog with `doneCancel` False.
    void cmdOK_Click();
    void cmdCancel_Click();
    // Closing by the frame is Cancel.
    void CloseBox() override { cmdCancel_Click(); }

    void cmdBrowseData_Click();
    void cmdBrowseKnown_Click();
    void cmdBrowseOutput_Click();
    void cmdGetDatabase_Click();
    void cmdNone_Click();

    // True until an OK succeeds (Cancel, Escape and closing by the frame leave it so).
    bool doneCancel = true;
    bool visible = false;
    // The main window's quiet database mode, in which ".pdb" data files are taken.
    bool quietDatabaseRun = false;

    Control& lblDataLocation;
    Control& lblKnownLocation;
    Control& lblOutputLocation;
    Control& chkUseKnown;
    Control& chkIncludeKnown;
    Control& chkBGsub;
    Control& chkSmooth;
    Control& chkShift;
    Control& chkAmorph;
    Control& chkWait;
    Control& txtNumFilesToLoad;
    Control& chkMask;
    Control& chkMatchRange;
    Control& txtMinRange;
    Control& txtMaxRange;

private:
    void chkUseKnown_Click();
    void chkWait_Click();
    void chkIncludeKnown_Click();
    void chkMask_Click();

    MainWindowLink main_;
};

}  // namespace trov::app
