#pragma once
// Windows over the dialogs of a run's set-up (the multi-dataset and automatic-run set-ups,
// masked ranges, matching range, transform, numeric data options). InstallRunSetupWindows puts
// them in front of the modal shower that is in place, which keeps showing every other model,
// and lets the multi-dataset set-up close the multi-pattern welcome window.

#include <memory>

#include "app/options/qt/sub_dialog_windows.h"

namespace trov::app {

// The window of one of the set-up's dialogs shown as a ModalFormWindow; null for a model of
// another kind (the multi-dataset set-up has a window of its own).
std::unique_ptr<ModalFormWindow> MakeRunSetupWindow(ModalForm& model, QWidget* parent);

void InstallRunSetupWindows();

}  // namespace trov::app
