#pragma once
// The window of an automatic run's set-up: a view over AutoRunOptions. Enter is OK, Escape and
// the close box are Cancel; a frame the automatic-run window hides takes no room.

#include "app/options/qt/sub_dialog_windows.h"
#include "app/runs/auto_run_options.h"

namespace trov::app {

class AutoRunOptionsWindow : public ModalFormWindow {
public:
    AutoRunOptionsWindow(AutoRunOptions& model, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace trov::app
