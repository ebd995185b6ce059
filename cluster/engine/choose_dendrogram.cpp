#include "cluster/engine/choose_dendrogram.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fixed_field.h"

namespace trovclus {

int CHOOSE_DENDROGRAM(EngineState& e, RealMatrix&, RealMatrix&, int, IntVector&, IntMatrix&, int, float&,
                      int, int&, int& errorFlag) {
    ReportUnavailable(e, "CHOOSE_DENDROGRAM");
    errorFlag = 1;
    return 7;
}

void READ_COORDS(EngineState& e, int unit, int n, int header) {
    constexpr std::size_t kFirstColumn = 18;  // columns 19-48 hold x, y and z
    constexpr std::size_t kFieldWidth = 10;
    constexpr int kDecimals = 5;
    if (e.PlotPoints.rows() < n || e.PlotPoints.cols() < 4) e.PlotPoints.Resize(n, 4);
    e.Units.Rewind(unit);
    std::string line;
    if (header == 1) e.Units.ReadLine(unit, line);
    for (int i = 1; i <= n; ++i) {
        if (!e.Units.ReadLine(unit, line)) line.clear();
        line.resize(kFirstColumn + 3 * kFieldWidth, ' ');
        for (int c = 0; c < 3; ++c) {
            const auto value = trov::ReadFixedReal(
                std::string_view(line).substr(kFirstColumn + static_cast<std::size_t>(c) * kFieldWidth, kFieldWidth),
                kDecimals);
            e.PlotPoints(i, c + 1) = value ? static_cast<float>(*value) : 0.0f;
        }
    }
}

void ASSIGN_CLUSTER(EngineState& e, const IntMatrix& labels, int k, int n) {
    if (e.PlotPoints.rows() < n || e.PlotPoints.cols() < 4) e.PlotPoints.Resize(n, 4);
    for (int i = 1; i <= n; ++i) e.PlotPoints(i, 4) = static_cast<float>(std::abs(labels(i, k)));
}

int COUNT_CL(const IntMatrix& labels, int k, int n) {
    std::vector<char> seen(static_cast<std::size_t>(n > 0 ? n : 0) + 1, 0);
    int count = 0;
    for (int i = 1; i <= n; ++i) {
        const int c = std::abs(labels(i, k));
        if (c >= 1 && c <= n && !seen[static_cast<std::size_t>(c)]) {
            seen[static_cast<std::size_t>(c)] = 1;
            ++count;
        }
    }
    return count;
}

}  // namespace trovclus
