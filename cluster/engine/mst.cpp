#include "cluster/engine/mst.h"

namespace trovclus {

void MINIMUM_SPANNING_TREE(EngineState& e, RealMatrix&, IntMatrix&, int, int, int) {
    ReportUnavailable(e, "MINIMUM_SPANNING_TREE");
}

}  // namespace trovclus
