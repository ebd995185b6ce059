#pragma once
// multiOptions: the options of the multi-dataset edition "mTROV", with processing, matching
// tests and weights per data type (PXRD, Raman, DSC, Other), quantitative analysis,
// clustering and displays.

#include "app/options/form_model.h"
#include "app/options/option_rules.h"
#include "app/options/options_tabs.h"

namespace trov::app {

class multiOptions : public Form {
public:
    multiOptions();

    // The load event: settingsError True, then LoadSettings.
    void Load();
    void LoadSettings();
    // Checks every box; when all pass, stores the controls, derives the settings that
    // follow from them and saves. checkFailed is neither read nor written: the outcome is
    // settingsError. A failed check stores and saves nothing.
    void ApplySettings(bool& checkFailed, CheckReport report = CheckReport::MessageBox);

    // False after a successful ApplySettings, True after a failed one and after loading.
    bool settingsError = true;
    int firstPageIndex = 0;
    TabStrip strip;

private:
    void WireHandlers();
    CheckOutcome FirstFailedCheck();
    void StoreAll();
    void DeriveSettings();
};

}  // namespace trov::app
