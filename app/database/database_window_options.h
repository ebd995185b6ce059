#pragma once
// The one place where the database window and the pattern editor meet the program-wide options
// dialog: loading it with the current settings when a window is created, and reading the
// options their commands use.

#include "app/database/core/editor_options.h"
#include "app/database/core/window_options.h"

namespace trov::app {

// Loads the options dialog (hidden) and fills it from the current settings.
void LoadOptionsDialog();
// The options as the dialog shows them now.
DatabaseWindowOptions ReadDatabaseWindowOptions();
// What the pattern editor, the mask-region window and the background view read of the dialog.
EditorOptions ReadEditorOptions();

}  // namespace trov::app
