/*
 * Asks the user to pick one of two choices or cancel, and leaves the answer in doneCancel and
 * result. Show hands the chooser to an installed shower, whose buttons call the click methods, or
 * else asks through a message box.
 */
#include "app/results/core/choosers.h"

#include <utility>

#include "platform/prompter.h"

namespace trov::app {

namespace {

frmZTcrystOverride::Shower& CrystShower() {
    // Built on first call, so a shower can be installed at any point of start-up.
    static frmZTcrystOverride::Shower shower;
    return shower;
}

frmZTrevertDendro::Shower& RevertShower() {
    static frmZTrevertDendro::Shower shower;
    return shower;
}

// Yes and No name the two buttons in the text, as the box shows its own captions.
MsgAnswer Choose(const std::string& label, const std::string& yes, const std::string& no) {
    return MsgBox(label + "\n\nYes: " + yes + "\nNo: " + no, MsgStyle::YesNoCancel | MsgStyle::Question);
}

}  // namespace

frmZTcrystOverride::Shower frmZTcrystOverride::SetShower(Shower shower) {
    // The previous shower is handed back so that the caller can restore it.
    return std::exchange(CrystShower(), std::move(shower));
}

void frmZTcrystOverride::Show() {
    if (CrystShower()) {
        // A window closed without a button counts as Cancel.
        doneCancel = true;
        result = false;
        CrystShower()(*this);
        return;
    }
    const MsgAnswer answer = Choose(Label1, cmdCryst, cmdNonCryst);
    // Yes gives false and true, No gives false and false; any other answer counts as Cancel.
    doneCancel = answer != MsgAnswer::Yes && answer != MsgAnswer::No;
    result = answer == MsgAnswer::Yes;
}

void frmZTcrystOverride::cmdCryst_Click() {
    doneCancel = false;
    result = true;
}

void frmZTcrystOverride::cmdNonCryst_Click() {
    doneCancel = false;
    result = false;
}

// result is not touched, so callers must check doneCancel first.
void frmZTcrystOverride::cmdCancel_Click() { doneCancel = true; }

frmZTrevertDendro::Shower frmZTrevertDendro::SetShower(Shower shower) {
    return std::exchange(RevertShower(), std::move(shower));
}

void frmZTrevertDendro::Show() {
    if (RevertShower()) {
        // Preset to Cancel, for a window closed without a button.
        doneCancel = true;
        result = false;
        RevertShower()(*this);
        return;
    }
    const MsgAnswer answer = Choose(Label1, "Original", "Modified");
    doneCancel = answer != MsgAnswer::Yes && answer != MsgAnswer::No;
    result = answer == MsgAnswer::Yes;
}

void frmZTrevertDendro::cmdOriginal_Click() {
    doneCancel = false;
    result = true;
}

void frmZTrevertDendro::cmdModified_Click() {
    doneCancel = false;
    result = false;
}

void frmZTrevertDendro::cmdCancel_Click() { doneCancel = true; }

}  // namespace trov::app
