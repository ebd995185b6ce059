#pragma once
// Windows over the small dialogs of a run's set-up (masked ranges, matching range, transform,
// numeric data options). InstallRunSetupWindows puts them in front of the modal shower that
// is in place, which keeps showing every other model.

#include <memory>

#include "app/options/qt/sub_dialog_windows.h"

namespace trov::app {

// The window of one of the set-up's small dialogs; null for a model of another kind.
std::unique_ptr<ModalFormWindow> MakeRunSetupWindow(ModalForm& model, QWidget* parent);

void InstallRunSetupWindows();

}  // namespace trov::app
