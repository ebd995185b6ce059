/*
 * Builds a pattern-by-pattern similarity matrix from whole-number items and can list it in the
 * log. Each item's differences are scaled by that item's range over the run, so items measured in
 * different units weigh alike. The squared, scaled differences are summed over the items before
 * one square root turns them into similarities.
 */
#include "cluster/engine/additional_matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/fixed_field.h"

namespace trovclus {

void GENERATE_ADDITIONAL_MATRIX(EngineState& e, int n) {
    // The items are kept for runs within the capacity only (the input check refuses larger).
    if (n < 1 || n > kCapacity) return;
    const int items = std::min(e.ExtraItemCount, e.ExtraItems.rows());
    // The items are used only when there is a column for every pattern of the run.
    const bool haveItems = items >= 1 && e.ExtraItems.cols() >= n;
    e.AdditionalMatrix.Resize(n, n);
    RealMatrix& a = e.AdditionalMatrix;
    if (haveItems) {
        for (int i = 1; i <= items; ++i) {
            // The range of the item over the run, taken from the data themselves.
            float largest = static_cast<float>(e.ExtraItems(i, 1));
            float smallest = largest;
            for (int k = 2; k <= n; ++k) {
                const float v = static_cast<float>(e.ExtraItems(i, k));
                largest = std::max(largest, v);
                smallest = std::min(smallest, v);
            }
            const float range = largest - smallest;
            // A constant item has range 0 and gets factor 0, so it adds nothing and causes no
            // division by zero.
            const float factor = range > 0.0001f ? 1.0f / (range * range) : 0.0f;
            for (int k = 1; k <= n; ++k)
                for (int l = 1; l <= n; ++l) {
                    // Wide integers: the difference is formed without overflow.
                    const double diff = static_cast<double>(e.ExtraItems(i, l)) -
                                        static_cast<double>(e.ExtraItems(i, k));
                    a(l, k) += factor * static_cast<float>(diff * diff);
                }
        }
    }
    for (int k = 1; k <= n; ++k)
        for (int l = 1; l <= n; ++l) a(l, k) = 1.0f - 2.0f * std::sqrt(a(l, k));
    if (e.Debug) {
        e.Log("Generated correlation matrix from additonal numerical information:");
        e.LogBlank();
        constexpr int kPerLine = 30;
        for (int k = 1; k <= n; ++k) {
            trov::FixedLine line;
            for (int l = 1; l <= n; ++l) {
                line.F(a(k, l), 5, 2);
                if (l % kPerLine == 0 || l == n) {
                    e.Log(line.str());
                    line = trov::FixedLine();
                }
            }
        }
    }
}

}  // namespace trovclus
