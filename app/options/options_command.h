#pragma once
// The main window's Options command and the buttons outside the pages of the three options
// dialogs (OK, Apply, Cancel, reset), without the windows: which dialog opens for the edition
// under which administrator rule, what each button does to the model and the settings, and
// how long each dialog's model lives.

#include <functional>
#include <optional>

#include "app/options/db_options.h"
#include "app/options/frm_options.h"
#include "app/options/multi_options.h"
#include "app/options/options_commands.h"

namespace trov::app {

// The dialog the Options command opens: dbOptions in "dTROV", multiOptions in "mTROV",
// frmOptions otherwise. With ZTrequireAdmin 1 and the "Automatic Analysis" menu visible,
// frmOptions opens only for a user who passes the administrator test; anybody else is told
// "Sorry, only Administrator-level users can modify program settings." and nothing opens.
// The administrator box of the dialog that opens can be changed only by a user who passed the
// test (also in multiOptions, which the rule does not guard).
std::optional<OptionsDialogKind> OptionsCommand(bool automaticMenuVisible);

// OK and Apply: the dialog's ApplySettings; true when every check passed (OK then closes).
bool ApplyOptions(frmOptions& dialog);
bool ApplyOptions(dbOptions& dialog);
bool ApplyOptions(multiOptions& dialog);

// Cancel of frmOptions: its controls go back to the settings, so that no window reads edits
// the user cancelled.
void CancelOptions(frmOptions& dialog);

// "Reset All..." / "Reset Prefs..": asks first; Yes deletes the settings file, so every
// setting takes its default, saves them and reloads the dialog; No changes nothing.
void ResetAllOptions(const std::function<void()>& loadSettings);

// multiOptions lives from the first Options command until a Cancel; a successful OK keeps it
// (hidden) with what it shows.
multiOptions& multiOptionsInstance();
bool multiOptionsLoaded();
void UnloadMultiOptions();

}  // namespace trov::app
