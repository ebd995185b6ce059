#include "cluster/engine/count_clusters.h"

namespace trovclus {

void GET_RANGE(EngineState&, int&, int&, int, int) {}

void CUT(EngineState& e, RealMatrix&, int, std::array<int, 21>&, int& entry, int&, int&, int&,
         int& status, int, std::string_view) {
    entry = 3;
    ReportUnavailable(e, "CUT");
    status = 1;
}

}  // namespace trovclus
