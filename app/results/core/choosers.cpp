#include "app/results/core/choosers.h"

#include "platform/prompter.h"

namespace trov::app {

namespace {

// Yes and No name the two buttons in the text, as the box shows its own captions.
MsgAnswer Choose(const std::string& label, const std::string& yes, const std::string& no) {
    return MsgBox(label + "\n\nYes: " + yes + "\nNo: " + no, MsgStyle::YesNoCancel | MsgStyle::Question);
}

}  // namespace

void frmZTcrystOverride::Show() {
    const MsgAnswer answer = Choose(Label1, cmdCryst, cmdNonCryst);
    doneCancel = answer != MsgAnswer::Yes && answer != MsgAnswer::No;
    result = answer == MsgAnswer::Yes;
}

void frmZTrevertDendro::Show() {
    const MsgAnswer answer = Choose(Label1, "Original", "Modified");
    doneCancel = answer != MsgAnswer::Yes && answer != MsgAnswer::No;
    result = answer == MsgAnswer::Yes;
}

}  // namespace trov::app
