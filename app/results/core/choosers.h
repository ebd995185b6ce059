#pragma once
// The results windows' small choosers in their least form, asked through the prompter: a
// message box whose Yes and No stand for the two choice buttons, Cancel for the close box.
// frmZTcrystOverride offers two choices, frmZTrevertDendro the original or the modified tree.

#include <string>

namespace trov::app {

class frmZTcrystOverride {
public:
    std::string Label1;
    std::string cmdCryst = "Crystalline";
    std::string cmdNonCryst = "Non-Crystalline";
    bool doneCancel = false;  // closed without a choice
    bool result = false;      // true: cmdCryst chosen

    void Show();
};

class frmZTrevertDendro {
public:
    std::string Label1 =
        "Revert the dendrogram cut-level and clusters to original or last-saved user modified version?";
    bool doneCancel = false;
    bool result = false;  // true: Original, false: Modified

    void Show();
};

}  // namespace trov::app
