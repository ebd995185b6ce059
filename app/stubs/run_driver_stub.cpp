#include "app/stubs/run_driver_stub.h"

#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/welcome.h"
#include "platform/prompter.h"

namespace trov::app {

std::vector<RequestedRun>& RequestedMultipleDataRuns() {
    static std::vector<RequestedRun> runs;
    return runs;
}

void multiDB::ZTrunMultipleData(std::string& kind) {
    RequestedMultipleDataRuns().push_back({kind, MDIMainValues().mode});
    // A run closes the multi-pattern welcome window when it is still open.
    CloseWelcomeWindow("multiWelcome");
    MsgBox("Sorry, multi-dataset runs are not available in this version.");
    // The run's results window would have shown the main window.
    MDIMain::Instance().show();
}

}  // namespace trov::app
