/*
 * Runs sub-dialogs through one shower function held for the whole program, so the form models need
 * not know the window that displays them.
 */
#include "app/options/modal_form.h"

#include <utility>

namespace trov::app {

namespace {

ModalShower gShower;
RankWeightsEditor gRankWeightsEditor;

}  // namespace

ModalForm::ModalForm(std::string name, std::span<const ControlSpec> controls, std::string caption)
    : Form(std::move(name), controls), caption_(std::move(caption)) {}

void ModalForm::ShowModal() {
    OnShowing();
    showing_ = true;
    if (gShower) gShower(*this);
    // Still showing here means that nothing called Hide, because no shower is installed or because
    // it returned early.
    if (showing_) CloseBox();
    // A close box that keeps the dialog open has nobody left to answer it.
    showing_ = false;
}

// A second Hide does nothing, so onHide_ is not called twice for one showing.
void ModalForm::Hide() {
    if (!showing_) return;
    showing_ = false;
    if (onHide_) onHide_();
}

ModalShower SetModalShower(ModalShower shower) { return std::exchange(gShower, std::move(shower)); }

RankWeightsEditor SetRankWeightsEditor(RankWeightsEditor editor) {
    return std::exchange(gRankWeightsEditor, std::move(editor));
}

std::optional<std::array<std::string, 4>> EditRankWeightTexts(const std::array<std::string, 4>& texts) {
    if (!gRankWeightsEditor) return std::nullopt;
    return gRankWeightsEditor(texts);
}

}  // namespace trov::app
