#include "cluster/engine/indscal.h"

namespace trovclus {

void SINDSCAL(EngineState& e, RealMatrix&, RealMatrix&, RealMatrix&, int, int& status) {
    if (!e.MultiDataSetRun) return;
    ReportUnavailable(e, "SINDSCAL");
    status = 1;
}

}  // namespace trovclus
