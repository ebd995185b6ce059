#pragma once
// dbOptions: the options of the database editions ("dTROV", "macroTROV"), with the settings
// of fragment-geometry and numeric runs. Shown by the Options command of those editions.

#include <string>

#include "app/options/form_model.h"
#include "app/options/option_rules.h"

namespace trov::app {

// Whether the program was started for the quiet numeric-matrix database run: set once by
// the main window's start-up and never cleared. dbOptions shows two numeric-data boxes then.
bool NumericDataMode();
void SetNumericDataMode(bool on);

class dbOptions : public Form {
public:
    dbOptions();

    // The load event: the layout of the edition, then LoadSettings.
    void Load();
    void LoadSettings();
    // As frmOptions::ApplySettings: nothing is stored or saved when a check fails.
    void ApplySettings(bool& checkFailed, CheckReport report = CheckReport::MessageBox);

    std::string PendingDefaultDBPath;
    std::string PendingDBPath;
    int firstPageIndex = 0;

private:
    void WireHandlers();
    void DatabaseLayout();
    CheckOutcome FirstFailedCheck();
    void StoreAll();
};

}  // namespace trov::app
