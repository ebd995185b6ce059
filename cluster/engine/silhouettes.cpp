#include "cluster/engine/silhouettes.h"

namespace trovclus {

void SILHOUETTES(EngineState& e, RealMatrix&, int, int&, int, int& status) {
    ReportUnavailable(e, "SILHOUETTES");
    status = 1;
}

void TIDY_CLUSTER(EngineState& e, int count) {
    auto& list = e.ClusterMemberList;
    if (count < 2 || static_cast<std::size_t>(count) > list.size()) return;
    int label = 1;
    std::int32_t run = list[0].cluster;
    for (int i = 0; i < count; ++i) {
        if (list[static_cast<std::size_t>(i)].cluster != run) {
            run = list[static_cast<std::size_t>(i)].cluster;
            ++label;
        }
        list[static_cast<std::size_t>(i)].cluster = label;
    }
}

}  // namespace trovclus
