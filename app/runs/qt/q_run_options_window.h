#pragma once
// The window of a quality-control run's set-up: a view over qRunOptions. Enter is OK, Escape
// and the close box are Cancel.

#include "app/options/qt/sub_dialog_windows.h"
#include "app/runs/q_run_options.h"

namespace trov::app {

class QRunOptionsWindow : public ModalFormWindow {
public:
    QRunOptionsWindow(qRunOptions& model, QWidget* parent = nullptr);
};

}  // namespace trov::app
