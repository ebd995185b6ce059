/*
 * Chooses which options dialog opens, sets its administrator box beforehand, and turns apply,
 * cancel and reset into calls on the dialog models. The multiOptions model sits in one file-level
 * pointer, built and loaded by the first multiOptionsInstance call and dropped by
 * UnloadMultiOptions; references to it must not be used after that.
 */
#include "app/options/options_command.h"

#include <memory>

#include "app/core/accounts.h"
#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

std::unique_ptr<multiOptions> gMultiOptions;

}  // namespace

std::optional<OptionsDialogKind> OptionsCommand(bool automaticMenuVisible) {
    if (EditionName() == "dTROV") return OptionsDialogKind::Database;
    if (EditionName() == "mTROV") {
        // Not guarded, but the guard itself is an administrator's to lift.
        multiOptionsInstance()("chkRequireAdmin").SetEnabled(IsAdministrator());
        return OptionsDialogKind::Multi;
    }
    frmOptions& options = frmOptionsInstance();
    // The box is enabled only where the rule applies and the test is passed; with the rule off or
    // the menu hidden it is disabled, even for an administrator.
    if (Prefs().ZTrequireAdmin == 1 && automaticMenuVisible) {
        if (!IsAdministrator()) {
            MsgBox("Sorry, only Administrator-level users can modify program settings.", MsgStyle::OKOnly, AppTitle());
            return std::nullopt;
        }
        options.chkRequireAdmin.SetEnabled(true);
    } else {
        options.chkRequireAdmin.SetEnabled(false);
    }
    return OptionsDialogKind::Options;
}

bool ApplyOptions(frmOptions& dialog) {
    // Starts as true, so an ApplySettings that returns without setting it counts as failed.
    bool checkFailed = true;
    dialog.ApplySettings(checkFailed);
    return !checkFailed;
}

bool ApplyOptions(dbOptions& dialog) {
    bool checkFailed = true;
    dialog.ApplySettings(checkFailed);
    return !checkFailed;
}

bool ApplyOptions(multiOptions& dialog) {
    bool unused = true;
    dialog.ApplySettings(unused);
    // The outcome comes from settingsError; the flag passed in is ignored.
    return !dialog.settingsError;
}

void CancelOptions(frmOptions& dialog) { dialog.LoadSettings(); }

void ResetAllOptions(const std::function<void()>& loadSettings) {
    const MsgAnswer answer = MsgBox(
        "This option cannot be undone!\r\nAre you sure you wish to return all settings to their default values?",
        MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2, AppTitle());
    if (answer != MsgAnswer::Yes) return;
    // The defaults are loaded before they are saved, and the dialog reads them last.
    ResetPreferences(true);
    LoadPreferences();
    SavePreferences();
    loadSettings();
}

multiOptions& multiOptionsInstance() {
    if (!gMultiOptions) {
        // Stored before Load runs, so a nested call during Load gets this model instead of
        // building a second.
        gMultiOptions = std::make_unique<multiOptions>();
        gMultiOptions->Load();
    }
    return *gMultiOptions;
}

bool multiOptionsLoaded() { return gMultiOptions != nullptr; }

void UnloadMultiOptions() { gMultiOptions.reset(); }

}  // namespace trov::app
