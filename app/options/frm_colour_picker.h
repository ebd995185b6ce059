#pragma once
// frmColourPicker, "Numerical Results Formatting": how the correlation tables of the results
// windows are highlighted: five thresholds, each with a background colour (0x00BBGGRR, picked
// through the prompter's colour request), colouring on or off, the item limit, and for the
// database editions bold printing of large correlations and the minimum cell size.

#include <cstdint>

#include "app/options/modal_form.h"

namespace trov::app {

class frmColourPicker : public ModalForm {
public:
    frmColourPicker();

    void CloseBox() override { (*this)("cmdCancel").Click(); }

    // True after Cancel; False after an accepted OK and in a new instance.
    bool doneCancel = false;

    // The colour dialog started on `initial`: the colour chosen, or -1 when cancelled.
    // (The owner window and the full-open flag are the windows' business.)
    std::int32_t ShowColorDialog(std::intptr_t owner, bool fullOpen, std::int32_t initial);

    ControlArray& txtColour;
    // The five colour boxes: their background colour is the highlight colour of the row.
    ControlArray& frmColour;

private:
    void cmdOK_Click();
};

// "Set Correlation Matrix Colours" of dbOptions: the database edition's colours, bold and
// cell-size settings; OK stores them and saves the settings file.
void LaunchCorrelationColours();
// "Set Numerical Results Highlighting..." of multiOptions: the multi-dataset colours; OK
// stores them in memory (saved with the next save of all settings).
void LaunchResultsHighlighting();

}  // namespace trov::app
