#pragma once
// The sub-dialogs of the options dialogs (cluster methods, matching tests, quantitative
// analysis, background subtraction, highlight colours, run-on input) as models: a Form that is
// shown modally and ends its showing by hiding itself. The windows install a shower that puts
// a Qt view over the model and runs its event loop; without one (no screen, the models'
// tests) a showing closes the dialog at once with its close box, which every sub-dialog here
// takes as Cancel.
//
//   frmClusterOpts dialog;           // loads: the title rule has run
//   dialog.CompactLayout();          // the results windows' method frame alone
//   dialog.ShowModal();              // returns once OK or Cancel hid it
//   if (dialog.OK) method = dialog.Value;

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/options/form_model.h"

namespace trov::app {

class ModalForm : public Form {
public:
    ModalForm(std::string name, std::span<const ControlSpec> controls, std::string caption);

    // The window's caption.
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }

    // Shows the dialog modally through the installed shower and returns when it is hidden.
    // A dialog the shower leaves shown is closed with its close box.
    void ShowModal();
    bool Showing() const { return showing_; }
    // Ends the modal showing; the view closes its window.
    void Hide();
    // The window's close button (title bar, Escape).
    virtual void CloseBox() = 0;

    // Told when the dialog hides itself (the view's window ends its event loop).
    void OnHide(std::function<void()> handler) { onHide_ = std::move(handler); }

protected:
    // Runs at the start of every showing, before the window appears.
    virtual void OnShowing() {}

private:
    std::string caption_;
    bool showing_ = false;
    std::function<void()> onHide_;
};

// How a sub-dialog is shown; gives the previous shower (null: close at once).
using ModalShower = std::function<void(ModalForm&)>;
ModalShower SetModalShower(ModalShower shower);

// The rank-weighting dialog of the matching window, which "Set..." of the options dialogs
// borrows: given the four weight texts, the four texts the user confirmed, or nothing after
// Cancel. Installed by the windows; without it the dialog counts as cancelled.
using RankWeightsEditor =
    std::function<std::optional<std::array<std::string, 4>>(const std::array<std::string, 4>&)>;
RankWeightsEditor SetRankWeightsEditor(RankWeightsEditor editor);
std::optional<std::array<std::string, 4>> EditRankWeightTexts(const std::array<std::string, 4>& texts);

}  // namespace trov::app
