/*
 * Holds the one set of run values of the process and decides whether references count as samples.
 */
#include "app/runs/run_context.h"

#include "app/core/settings.h"

namespace trov::app {

RunValues& CurrentRunValues() {
    static RunValues values;
    return values;
}

bool KnownsInMainCalculation(const MainWindowLink& main) {
    return main.mode == "Auto_qTROV" || Prefs().ZTincludeKnownsInMainCalculation == 1;
}

}  // namespace trov::app
