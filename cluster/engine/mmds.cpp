#include "cluster/engine/mmds.h"

#include <cmath>

#include "platform/fixed_field.h"

namespace trovclus {

void MMDS(EngineState& e, RealMatrix&, RealMatrix&, RealMatrix&, RealMatrix&, const RealMatrix&,
          IntVector&, int, int, int&, int, int, bool, int& status) {
    ReportUnavailable(e, "MMDS");
    status = 1;
}

void GEN_DISTANCE_MATRIX(EngineState& e, const RealMatrix& coords, RealMatrix& distances, int n) {
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) distances(i, j) = 0.0f;
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) {
            const float dx = coords(i, 1) - coords(j, 1);
            const float dy = coords(i, 2) - coords(j, 2);
            const float dz = coords(i, 3) - coords(j, 3);
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            distances(i, j) = d;
            distances(j, i) = d;
        }
    if (e.Verbose) {
        e.LogBlank();
        e.Log(" Calculated distance matrix:");
        e.LogBlank();
        constexpr int kPerLine = 12;
        for (int i = 1; i <= n; ++i) {
            trov::FixedLine line;
            for (int j = 1; j <= n; ++j) {
                line.F(distances(i, j), 5, 2);
                if (j % kPerLine == 0 || j == n) {
                    e.Log(line.str());
                    line = trov::FixedLine();
                }
            }
            e.Log(" ");
        }
    }
}

void OUT_MMDS_COORDS_INDSCAL(EngineState& e, const RealMatrix& coords, int n, int unit) {
    for (int i = 1; i <= n; ++i)
        e.Units.Write(unit, trov::FixedLine().F(coords(i, 1), 10, 5).F(coords(i, 2), 10, 5).F(coords(i, 3), 10, 5).str());
    e.KeepFlags[unit] = 1;
}

void OUTPUT_CORRELATIONS(EngineState& e, int&) { ReportUnavailable(e, "OUTPUT_CORRELATIONS"); }

}  // namespace trovclus
