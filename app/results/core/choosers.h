#pragma once
// The results windows' small choosers: frmZTcrystOverride offers two choices, frmZTrevertDendro
// the original or the modified tree. The program installs a window for each (a modal dialog
// with the two choice buttons and Cancel); without one they are asked through the prompter, a
// message box whose Yes and No stand for the two choice buttons and Cancel for the close box.

#include <functional>
#include <string>

namespace trov::app {

class frmZTcrystOverride {
public:
    static constexpr const char* kLabel =
        "To override the program assignation, mark this pattern as either Crystalline or Non-crystalline:";
    std::string Label1 = kLabel;
    std::string cmdCryst = "Crystalline";
    std::string cmdNonCryst = "Non-Crystalline";
    bool doneCancel = false;  // closed without a choice
    bool result = false;      // true: cmdCryst chosen

    void Show();
    // The buttons; each ends the showing. The window's close box is Cancel.
    void cmdCryst_Click();
    void cmdNonCryst_Click();
    void cmdCancel_Click();

    // Shows the chooser modally and returns once a button (or the close box) answered it.
    using Shower = std::function<void(frmZTcrystOverride&)>;
    // Gives the previous shower; an empty one leaves the prompter's form.
    static Shower SetShower(Shower shower);
};

class frmZTrevertDendro {
public:
    static constexpr const char* kCaption = "Revert...";
    std::string Label1 =
        "Revert the dendrogram cut-level and clusters to original or last-saved user modified version?";
    bool doneCancel = false;
    bool result = false;  // true: Original, false: Modified

    void Show();
    void cmdOriginal_Click();
    void cmdModified_Click();
    void cmdCancel_Click();

    using Shower = std::function<void(frmZTrevertDendro&)>;
    static Shower SetShower(Shower shower);
};

}  // namespace trov::app
