#include "app/runs/run_context.h"

namespace trov::app {

RunValues& CurrentRunValues() {
    static RunValues values;
    return values;
}

}  // namespace trov::app
