#include "cluster/engine/pca.h"

#include <cmath>

namespace trovclus {

void PCA(EngineState& e, RealMatrix&, RealMatrix&, RealMatrix&, RealVector&, RealVector&, RealVector&,
         IntVector&, int, int&, int, int, int& status) {
    ReportUnavailable(e, "PCA");
    status = 1;
}

void RESTORE_DISTANCE(RealMatrix& matrix, const RealMatrix& copy, int n) {
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) matrix(i, j) = 1.0f - std::fabs(copy(i, j));
}

void GENERATE_PCA_COORDS(EngineState&, RealMatrix&, RealMatrix&, RealMatrix&, int) {}

void OUT_PCA_COORDS(EngineState&, const RealMatrix&, int, int, IntVector&, int) {}

}  // namespace trovclus
