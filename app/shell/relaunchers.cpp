/*
 * Repeats an analysis by setting the shared run values, reloading the preferences, raising the
 * re-run flag, unloading the old results windows and only then starting the run. Each action goes
 * through Step, so a relaunch always reaches its last action, and its caller gets no exception
 * from a failed one.
 */
#include "app/shell/relaunchers.h"

#include <functional>
#include <string>

#include "app/core/settings.h"
#include "app/shell/forms.h"
#include "app/shell/program_values.h"
#include "app/shell/auto_run_host.h"
#include "app/runs/run_driver_entry.h"

namespace trov::app {

namespace {

// Each statement runs even when the one before it failed.
void Step(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
    }
}

void UnloadAll(const char* name) {
    // One Step per window, so a window that fails to unload does not keep the others open.
    for (QWidget* form : LoadedForms(name)) Step([form] { UnloadForm(form); });
}

void RerunToAutoDB(const char* closing, bool numeric) {
    Step([] { MDIMainValues().mode = "Auto"; });
    Step([] { MDIMainValues().ZT_SelectedZenTROV = "TRUE"; });
    if (numeric) Step([] { MDIMainValues().ZT_DataType = "NUMERIC"; });
    Step([] { LoadPreferences(); });
    Step([] { Program().RerunAnalysis = true; });
    UnloadAll(closing);
    Step([] { ShowAutoDB(); });
}

}  // namespace

void RerunAutoNumeric() { RerunToAutoDB("dbDisplay2", true); }

void RerunAutoMode() { RerunToAutoDB("AutoDisplay", false); }

void RerunAutoFiles(const bool& autoFiles) {
    Step([] { MDIMainValues().mode = "Auto"; });
    Step([] { MDIMainValues().ZT_SelectedZenTROV = "TRUE"; });
    Step([] { LoadPreferences(); });
    Step([] { Program().RerunAnalysis = true; });
    Step([] { CloseMultiDatasetWindows(); });
    // The mode is still "Auto" while the preferences load and the windows close; it changes only
    // just before the start.
    if (autoFiles) Step([] { MDIMainValues().mode = "Auto_Files"; });
    Step([] {
        // A named variable because the driver's entry takes the kind by reference; whatever is
        // written to it is dropped.
        std::string kind;
        multiDB::ZTrunMultipleData(kind);
    });
}

void CloseMultiDatasetWindows() { UnloadAll("multiDisplay2"); }

}  // namespace trov::app
