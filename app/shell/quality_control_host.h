#pragma once
// What the quality-control results window asks of the main window: its Options, manual,
// About and Exit commands, and the pattern editor.

#include "app/runs/qt/frm_qdisplay.h"

namespace trov::app {

void ConnectQualityControlWindow(frmQdisplay& window);

}  // namespace trov::app
