#pragma once
// A fresh program state for every input of the preparation's harnesses: the delivered edition,
// the default settings, no one at the screen, the logs and the output folder in the scratch
// folder.

#include "app/core/edition.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/results/fragment_prep/fragment_run_preparation.h"
#include "app/shell/program_values.h"
#include "fuzz/fuzz_support.h"

namespace trov::fuzz {

// The output folder, emptied.
inline std::filesystem::path FreshRun(const std::string& edition = "dTROV") {
    static const app::Settings defaults = [] {
        Scratch();
        app::LoadPreferences();
        return app::Prefs();
    }();
    QuietPrompter();
    app::SetEdition(edition, edition);
    app::SetEditionPatternLimit(4000);
    app::SetSystemDecimalSeparator(".");
    app::Prefs() = defaults;
    app::ResetProgramValues();
    app::Program().UnattendedRun = true;
    app::Program().QuietRun = true;
    const std::filesystem::path out = Scratch() / "out";
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    std::filesystem::create_directories(out);
    app::SetRunLogFile(app::RunLogFileIn(out.string()));
    app::SetErrorLogFile(app::ErrorLogFileIn(out.string()));
    return out;
}

}  // namespace trov::fuzz
