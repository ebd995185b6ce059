#include "cluster/engine/dendrogram.h"

namespace trovclus {

void DENDROGRAM(EngineState& e, int&, RealMatrix&, RealMatrix&, RealMatrix&, IntVector&, IntMatrix&, int,
                float&, int, float&, int, int, int, int& status, int) {
    ReportUnavailable(e, "DENDROGRAM");
    status = 1;
}

}  // namespace trovclus
