#pragma once
// dbRunOn, "Run On Structural Data...": what an automatic run of the database editions works
// on: one input file (coordinate or fragment geometry file, numeric data or correlation
// matrix, pattern database), the output folder and two options of the fragment preparation.
// The automatic-run window makes one per run:
//
//   dbRunOn dialog;                                   // loads from the settings
//   dialog.lblDataLocation.SetCaption(lastInput);      // optional overrides
//   dialog.ShowModal();
//   if (!dialog.doneCancel) {
//       input = dialog.lblDataLocation.Caption();
//       output = dialog.lblOutputLocation.Caption();
//       savedSearch = dialog.lblCQSlocation.Caption();
//   }
//
// OK checks the choice, takes down the old run output of the folder after asking (the run clears
// it when it starts), remembers input and output as settings, saves them and sets IncludeCIFs,
// CIFsTheSame and UnattendedRun, and clears RerunAnalysis.
// Raw numeric data and correlation matrices (".dat", ".txt") are inputs only in the numeric-data
// mode and the matrix edition; otherwise "File..." and OK refuse them with a message. Such an
// input is marked for the numeric data options (MDIMain's ZT_DataSource and ZT_DataType) when
// File... picks it, or at OK when the dialog kept the one it remembered. A file of any other name
// than a ConQuest result or pattern database (a ".csv" among them) is such an input too; a name
// whose ending is one of those in mixed case is refused with the endings the dialog takes.

#include <functional>
#include <string>

#include "app/core/earlier_run_output.h"
#include "app/options/modal_form.h"

namespace trov::app {

class dbRunOn : public ModalForm {
public:
    dbRunOn();

    void CloseBox() override { (*this)("cmdCancel").Click(); }

    // True from loading on; False only after a successful OK.
    bool doneCancel = true;

    // The old run output of the output folder that OK was allowed to clear; the run clears it
    // once it starts.
    EarlierRunOutput earlierOutput;

    Control& lblDataLocation;
    Control& lblOutputLocation;
    // The saved search (".cqs") that belongs to the input; never shown.
    Control& lblCQSlocation;
    Control& chkIncludeCIF;
    Control& chkCIFsTheSame;

    // How loading hides and closes the database welcome window when it shows (installed by
    // the windows).
    static void SetWelcomeCloser(std::function<void()> closer);

private:
    void Load();
    void cmdGetDatabase_Click();
    void cmdBrowseOutput_Click();
    void cmdOK_Click();

    // The input File... took in this showing.
    std::string pickedInput_;
};

}  // namespace trov::app
