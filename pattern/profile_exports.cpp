// Array and profile exports: the small operations the main program applies to a pattern or to
// an array before the larger analyses.

#include "pattern/profile_exports.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "pattern/numerics.h"
#include "pattern/pattern_handles.h"
#include "pattern/processing_items.h"
#include "pattern/profile_helpers.h"

namespace trov::pattern {

namespace {

// The array of a single or double VARIANT (by reference or in place); null for anything else,
// including a scalar that claims a numeric type.
SafeArray* NumericArray(Variant* v, int& kind) {
    if (!v) return nullptr;
    const Variant& value = v->deref();
    kind = value.vt() & 0x1F;
    if ((kind != VT_R4 && kind != VT_R8) || !value.isArray()) return nullptr;
    return v->array();
}

// Truncation toward zero that stays defined for values outside the 32-bit range.
std::int32_t TruncateToLong(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Resampled to 50 points per x unit over the same range; false when nothing is to be written.
// The step and the count come from the range's held ends, so that a scan on the grid (5 to
// 59.98 at 0.02) is left as it is, and output r stands at start + r / 50 exactly.
bool ResampleTo50(const float* data, std::int32_t n, const PatternRecord& record, std::vector<float>& out) {
    const GridPlacement grid = PlaceOnGrid(n, HeldValue(record.StartAngle()), HeldValue(record.EndAngle()));
    if (!grid.placed) return false;
    out.assign(static_cast<std::size_t>(grid.count), 0.0f);
    ResampleByPolynomialAtStep(data, n, out.data(), static_cast<std::int32_t>(out.size()), grid.step, 5);
    return true;
}

}  // namespace

}  // namespace trov::pattern

using namespace trov;
using namespace trov::pattern;

TALVEX_API float Array_Normalise(Variant* array, float target) {
    try {
        int kind = 0;
        SafeArray* a = NumericArray(array, kind);
        if (!a) return 0.0f;
        const std::int32_t n = a->count();
        auto scale = [&](auto* e) -> float {
            using T = std::remove_pointer_t<decltype(e)>;
            T max = n ? e[0] : T(0), min = max;
            for (std::int32_t i = 1; i < n; ++i) {
                if (e[i] > max) max = e[i];
                if (e[i] < min) min = e[i];
            }
            if (max == T(0)) max = T(1);
            const T factor = max < T(0) ? T(target) / -min : T(target) / max;
            if (std::is_same_v<T, float> && factor == T(1)) return 1.0f;  // bit for bit unchanged
            for (std::int32_t i = 0; i < n; ++i) e[i] *= factor;
            return static_cast<float>(factor);
        };
        return kind == VT_R4 ? scale(a->data<float>()) : scale(a->data<double>());
    } catch (...) {
        return 0.0f;
    }
}

TALVEX_API float Array_FlipX(Variant* array, std::int32_t) {
    try {
        int kind = 0;
        SafeArray* a = NumericArray(array, kind);
        if (a && a->elementSize() == 4) {
            float* e = a->data<float>();
            std::reverse(e, e + a->count());
        }
    } catch (...) {
    }
    return 0.0f;
}

TALVEX_API std::int32_t Array_Normalise_Invert(Variant* array, float target) {
    try {
        int kind = 0;
        SafeArray* a = NumericArray(array, kind);
        if (!a) return 0;
        const std::int32_t n = a->count();
        if (a->elementSize() == 4) {
            float* e = a->data<float>();
            for (std::int32_t i = 0; i < n; ++i) e[i] = target - e[i];
        } else if (n > 0) {
            double* e = a->data<double>();
            const double max = *std::max_element(e, e + n);
            const double factor = static_cast<double>(target) / max;
            for (std::int32_t i = 0; i < n; ++i) e[i] *= factor;
        }
    } catch (...) {
    }
    return 0;
}

TALVEX_API std::int32_t Array_Sort(Variant* array) {
    try {
        int kind = 0;
        SafeArray* a = NumericArray(array, kind);
        if (a && kind == VT_R4 && a->elementSize() == 4) HeapSort(a->data<float>(), static_cast<std::size_t>(a->count()));
    } catch (...) {
    }
    return 0;
}

TALVEX_API void Interpolate_Pattern(PatternHandle h) {
    try {
        PatternRecord* r = RecordOf(h);
        if (!r) return;
        std::int32_t n = 0;
        const float* data = r->Profile(n);
        std::vector<float> out;
        if (data && ResampleTo50(data, n, *r, out))
            StoreFloatArray(*r, "Processed Profile", out.data(), static_cast<std::int32_t>(out.size()));
    } catch (...) {
    }
}

TALVEX_API void Interpolate_VCDPattern(PatternHandle h) {
    try {
        PatternRecord* r = RecordOf(h);
        if (!r) return;
        std::int32_t n = 0;
        const float* data = r->VcdProfile(n, false);
        std::vector<float> out;
        if (data && ResampleTo50(data, n, *r, out))
            StoreFloatArray(*r, "VCD_Profile", out.data(), static_cast<std::int32_t>(out.size()));
    } catch (...) {
    }
}

TALVEX_API void Damp_Pattern(PatternHandle h, std::int32_t mode, std::int32_t limit, float value) {
    try {
        PatternRecord* r = RecordOf(h);
        if (!r) return;
        std::int32_t n = 0;
        float* data = r->ProcessedProfile(n, true);
        if (!data || limit >= n) return;
        // Modes 1 and 2 damp from the first point; any other mode names the first point itself,
        // never one before the array.
        const std::int32_t first = (mode == 1 || mode == 2) ? 0 : std::max(mode, 0);
        for (std::int32_t i = first; i <= limit; ++i) data[i] = value;
        StoreFloatArray(*r, "Processed Profile", data, n);
    } catch (...) {
    }
}

TALVEX_API void Derivative_Pattern(PatternHandle h, std::int32_t order) {
    try {
        PatternRecord* r = RecordOf(h);
        if (!r) return;
        std::int32_t n = 0;
        const float* y = r->ProcessedProfile(n, true);
        if (!y || NextPowerOfTwo(n) < 2) return;
        const std::vector<double> c = SavitzkyGolay(5, 2, 2, std::clamp(order, 1, 2), 4);
        // 1-based: Y(i) is y[i - 1], d[i - 1] the derivative at point i.
        auto Y = [y](std::int32_t i) { return static_cast<double>(y[i - 1]); };
        std::vector<float> d(static_cast<std::size_t>(n), 0.0f);
        for (std::int32_t i = 4; i <= n - 3; ++i)
            d[i - 1] = static_cast<float>(
                (c[0] * Y(i) + c[1] * Y(i - 1) + c[2] * Y(i - 2) + c[4] * Y(i + 1) + c[3] * Y(i + 2)) /
                static_cast<double>(kProcessedStep));
        StoreFloatArray(*r, "Derivative", d.data(), n);
    } catch (...) {
    }
}

TALVEX_API void FourierTransform_Pattern(PatternHandle h) {
    try {
        PatternRecord* r = RecordOf(h);
        if (!r) return;
        std::int32_t n = 0;
        const float* data = r->ProcessedProfile(n, true);
        if (!data || n < 1) return;
        const std::int32_t size = NextPowerOfTwo(n);
        if (size < 2) return;  // one point has no spectrum
        std::vector<float> t(static_cast<std::size_t>(size), 0.0f);
        std::copy(data, data + n, t.begin());
        RealFFT(t.data(), size, -1);
        std::fill(t.begin(), t.begin() + std::min<std::int32_t>(4, size), 0.0f);

        // Power, its running total and its maximum as whole numbers; both saturate at the
        // 32-bit limit rather than wrap.
        std::int32_t counter = 0, maximum = 0;
        for (std::int32_t q = 0; q < size - 1; ++q) {
            t[q] = t[q] * t[q];
            counter = TruncateToLong(static_cast<double>(counter) + t[q]);
            if (static_cast<double>(maximum) < t[q]) maximum = TruncateToLong(t[q]);
        }
        const std::int32_t threshold = TruncateToLong(maximum * 0.01);
        std::int32_t amount = 0;
        for (std::int32_t q = 0; q < n - 1; ++q) {
            if (static_cast<double>(threshold) > t[q]) t[q] = 0.0f;
            else amount = q + 1;
        }
        StoreFloatArray(*r, "Fourier Transform", t.data(), n);
        StoreLong(*r, "Fourier Counter", counter);
        StoreFloat(*r, "Fourier Amount", static_cast<float>(amount));
        StoreLong(*r, "Fourier Datapoints", n);
    } catch (...) {
    }
}
