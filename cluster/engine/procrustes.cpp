#include "cluster/engine/procrustes.h"

namespace trovclus {

void GET_REFERENCE_COORDS(EngineState&, int, RealMatrix&, int, int& status) { status = 0; }

void PROCRUSTES(EngineState& e, const RealMatrix&, RealMatrix&, const RealMatrix&, RealMatrix&, int, int,
                int, int, int& status) {
    status = 0;
    if (!e.Procrustes) return;
    ReportUnavailable(e, "PROCRUSTES");
    status = 1;
}

float MATRIX_NORM(const RealMatrix& a, int n) {
    float sum = 0.0f;
    for (int c = 1; c <= 3; ++c)
        for (int i = 1; i <= n; ++i) sum += a(i, c) * a(i, c);
    return sum;
}

}  // namespace trovclus
