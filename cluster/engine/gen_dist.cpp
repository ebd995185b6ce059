#include "cluster/engine/gen_dist.h"

namespace trovclus {

void GEN_DIST(EngineState& e, RealMatrix&, RealMatrix&, int&, int& status) {
    status = 0;
    if (!e.MatrixGenerated) return;
    ReportUnavailable(e, "GEN_DIST");
    status = 1;
}

void WRITE_LABELS(EngineState&, int) {}

}  // namespace trovclus
