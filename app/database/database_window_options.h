#pragma once
// The one place where the database window meets the program-wide options dialog: loading it with
// the current settings when a window is created, and reading the options its commands use.

#include "app/database/core/window_options.h"

namespace trov::app {

// Loads the options dialog (hidden) and fills it from the current settings.
void LoadOptionsDialog();
// The options as the dialog shows them now.
DatabaseWindowOptions ReadDatabaseWindowOptions();

}  // namespace trov::app
