#pragma once
// The program-wide pre-screening window, shown inside the main window without being modal, and
// what it asks of the main window: the database window and the automatic runs.

#include "app/runs/qt/frm_unlimited.h"

namespace trov::app {

// The program-wide instance, loaded on first use and shown inside the main window.
frmUnlimited& ShowUnlimited();
frmUnlimited* LoadedUnlimited();

}  // namespace trov::app
