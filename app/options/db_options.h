#pragma once
// dbOptions: the options of the database editions ("dTROV", "macroTROV"), with the settings
// of fragment-geometry and numeric runs. Shown by the Options command of those editions.

#include <string>

#include "app/options/form_model.h"
#include "app/options/option_rules.h"
#include "app/options/options_tabs.h"

namespace trov::app {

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
    TabStrip strip;

private:
    void WireHandlers();
    void DatabaseLayout();
    CheckOutcome FirstFailedCheck();
    void StoreAll();
};

}  // namespace trov::app
