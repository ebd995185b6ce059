#include "cluster/engine/fuzzy.h"

namespace trovclus {

void FUZZY(EngineState& e, RealMatrix&, int, int, int, float, float, int& errorFlag) {
    ReportUnavailable(e, "FUZZY");
    errorFlag = 1;
}

}  // namespace trovclus
