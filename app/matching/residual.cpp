/*
 * Sums the phases of a mixture on the sample's grid, subtracts the sum from the sample and turns
 * the results into export text. ComputeResidual fills a ResidualData, which the text functions
 * then read; they rebuild x from its start and Step instead of storing it for each point.
 * PatternDifference and DifferenceFileText do the same for two patterns. Patterns stored with
 * different factors are brought to one x scale before their points are paired, because pairing is
 * by index.
 */
#include "app/matching/residual.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/core/preprocess_pattern.h"
#include "app/core/variant_convert.h"
#include "pattern/stored_factor.h"
#include "app/core/patterns_at_one_x.h"
#include "app/matching/number_text.h"
#include "app/matching/peak_matching.h"

namespace trov::app {

namespace {

// Back to the unprocessed profile, normalised and resampled: no background, smoothing or peaks.
void ResetToOriginal(Pattern& p) {
    float jump = 0.0f;
    // The seventh argument, 0, asks for normalising; jump is needed for the call but its value is
    // not used.
    PreprocessPattern(false, p, 0.0f, false, false, false, 0, 0.0f, jump);
}

std::string Line(const std::string& x, char gap, const std::string& y) { return x + gap + y + "\r\n"; }

}  // namespace

// Takes the means in a first pass and the sums of deviations in a second. For {1,2,3} and {2,4,6}
// the sums are saa 2, sbb 8 and sab 4, which gives 16 / 16 = 1.
std::optional<float> SquaredCorrelation(const std::vector<float>& a, const std::vector<float>& b) {
    const std::size_t m = std::min(a.size(), b.size());
    if (m == 0) return std::nullopt;
    double meanA = 0.0, meanB = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= static_cast<double>(m);
    meanB /= static_cast<double>(m);
    double saa = 0.0, sbb = 0.0, sab = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        const double da = a[i] - meanA, db = b[i] - meanB;
        saa += da * da;
        sbb += db * db;
        sab += da * db;
    }
    const double denominator = saa * sbb;
    // Written as a negated comparison so that NaN is refused along with 0, which a constant array
    // gives.
    if (!(denominator > 0.0) || !std::isfinite(denominator) || !std::isfinite(sab)) return std::nullopt;
    return static_cast<float>(sab * sab / denominator);
}

CorrelationTexts CorrelationLabels(std::optional<float> r2, char separator) {
    if (!r2) return {"Correlation Coeff.: n/a", "R**2: n/a"};
    // The root has no sign, so an opposite trend also shows a positive coefficient: an r2 of 0.81
    // gives 0.900 and 0.810.
    return {"Correlation Coeff.: " + FixedText(std::sqrt(std::max(0.0f, *r2)), 3, separator),
            "R**2: " + FixedText(*r2, 3, separator)};
}

float DisplayScaleFactor(const Pattern& pattern) {
    try {
        const Variant v = pattern.item("Scale Factor");
        if (v.deref().isNull() || v.deref().isEmpty()) return 1.0f;
        const float f = ToSingle(v);
        // The result is finite and above 0 on every path, which CalculatedFileText relies on when
        // it divides by it.
        return f > 0.0f && std::isfinite(f) ? f : 1.0f;
    } catch (...) {
        return 1.0f;
    }
}

std::vector<float> ShownProfile(const Pattern& pattern) {
    try {
        Variant v = pattern.ProcessedProfile();
        // The plain profile is tried only when the processed one is null or empty; a processed
        // value of another kind gives an empty result, not the plain profile.
        if (v.deref().isNull() || v.deref().isEmpty()) v = pattern.profile();
        auto values = ArraySingles(v);
        return values ? std::move(*values) : std::vector<float>{};
    } catch (...) {
        return {};
    }
}

double ResidualData::Step() const {
    const std::size_t n = sample.size();
    // n points have n - 1 gaps: 11 points from 10 to 20 give a step of 1. Fewer than two points
    // give 0, which also keeps the unsigned n - 1 from wrapping at n = 0.
    return n > 1 ? (static_cast<double>(end) - start) / static_cast<double>(n - 1) : 0.0;
}

ResidualData ComputeResidual(const std::vector<MixturePhase>& phases, const Pattern& sample,
                             const DataArchive& database, bool useOriginal) {
    ResidualData out;
    out.start = sample.StartAngle();
    out.end = sample.EndAngle();
    out.scaleFactor = DisplayScaleFactor(sample);
    if (useOriginal) {
        Pattern copy;
        if (copy.Copy(sample)) {
            ResetToOriginal(copy);
            out.sample = ShownProfile(copy);
        }
    }
    // Also the fallback when the copy failed or the reset left no profile, so useOriginal may
    // still end up comparing the processed profile.
    if (out.sample.empty()) out.sample = ShownProfile(sample);
    const std::size_t n = out.sample.size();
    out.calculated.assign(n, 0.0f);
    const double step = out.Step();
    const double sampleFactor = StoredFactor(sample);

    for (const MixturePhase& phase : phases) {
        std::unique_ptr<Pattern> p;
        try {
            p = database.GetPattern(phase.record);
        } catch (...) {
            // A record that cannot be read is left out of the sum; the other phases still count.
            continue;
        }
        if (!p) continue;
        // The phase on the sample's grid, whatever factor it was stored with.
        const double own = StoredFactor(*p);
        float storedStart = p->StartAngle(), storedEnd = p->EndAngle();
        if (useOriginal) ResetToOriginal(*p);
        std::vector<float> profile = ShownProfile(*p);
        // Values and range are replaced together, because the shift below is derived from the
        // range and applied to the values.
        if (own != sampleFactor && !profile.empty()) {
            pattern::SeriesAtFactor at = pattern::ReadAtFactor(profile.data(), static_cast<std::int32_t>(profile.size()),
                                                               storedStart, storedEnd, own, sampleFactor);
            profile = std::move(at.y);
            storedStart = at.start;
            storedEnd = at.end;
        }
        const float phaseStart = storedStart + phase.offset;
        const float phaseEnd = storedEnd + phase.offset;
        if (profile.empty() || n == 0) continue;
        // Ranges that merely touch at one end count as no overlap.
        if (std::max(out.start, phaseStart) >= std::min(out.end, phaseEnd)) continue;
        // Sample point j takes the phase's point j + k.
        const long long k =
            step > 0.0 ? std::llround((static_cast<double>(out.start) - phaseStart) / step) : 0;
        const long long m = static_cast<long long>(profile.size());
        // Limits j so that both j and j + k stay inside their arrays. With a step of 0.5, a sample
        // from 10 and a phase from 8, k is 4 and sample point 0 takes phase point 4; a phase from
        // 12 gives k = -4, so adding starts at sample point 4. One shift serves the whole profile,
        // so the phase's points must have the sample's spacing.
        const long long first = std::max(0LL, -k);
        const long long last = std::min(static_cast<long long>(n), m - k);
        const float factor = phase.coefficient * phase.scale;
        for (long long j = first; j < last; ++j)
            out.calculated[static_cast<std::size_t>(j)] += factor * profile[static_cast<std::size_t>(j + k)];
    }

    // Starting at 0 means a mixture without positive values has largest 0 and is left undivided.
    float largest = 0.0f;
    for (float v : out.calculated) largest = std::max(largest, v);
    out.largest = largest;
    // Scales the peak value to 1: {2, 4} becomes {0.5, 1}. The divisor is kept in out.largest so
    // that CalculatedFileText can restore the original heights.
    if (largest != 0.0f)
        for (float& v : out.calculated) v /= largest;

    out.residual.resize(n);
    for (std::size_t j = 0; j < n; ++j) out.residual[j] = out.sample[j] - out.calculated[j];
    out.r2 = SquaredCorrelation(out.sample, out.calculated);
    return out;
}

std::string ResidualFileText(const ResidualData& data, bool positive) {
    std::string text;
    const double step = data.Step();
    for (std::size_t j = 0; j < data.residual.size(); ++j) {
        double v = data.residual[j];
        if (positive && v < 0.0) v = 0.0;
        // Computed from the index rather than by repeated adding, so rounding errors do not build
        // up along the profile.
        const auto x = static_cast<float>(data.start + static_cast<double>(j) * step);
        text += Line(SingleText(x, '.'), '\t', DoubleText(v, '.'));
    }
    return text;
}

std::string PositiveResidualFileText(const ResidualData& data) {
    std::string text;
    const double step = data.Step();
    for (std::size_t j = 0; j < data.residual.size(); ++j) {
        // 0.12345 becomes 0.123 and -0.2 becomes 0. With 0.0 as the first argument, a tiny
        // negative value that rounds to minus zero also comes out as plain 0.
        const double v = std::max(0.0, std::round(static_cast<double>(data.residual[j]) * 1000.0) / 1000.0);
        const auto x = static_cast<float>(data.start + static_cast<double>(j) * step);
        text += Line(SingleText(x, '.'), '\t', DoubleText(v, '.'));
    }
    return text;
}

std::string CalculatedFileText(const ResidualData& data, bool prn) {
    std::string text;
    const double step = data.Step();
    for (std::size_t j = 0; j < data.calculated.size(); ++j) {
        const auto x = static_cast<float>(data.start + static_cast<double>(j) * step);
        // The prn form undoes both scalings: with scale factor 100 and largest 4, a stored x of 50
        // and a value of 0.5 are written as 0.5 and 2.
        if (prn)
            text += Line(SingleText(x / data.scaleFactor, '.'), ' ',
                         SingleText(data.calculated[j] * data.largest, '.'));
        else
            text += Line(SingleText(x, '.'), '\t', SingleText(data.calculated[j], '.'));
    }
    return text;
}

// Finds the common range, turns its ends into indexes in each profile, then subtracts point by
// point. No result means no overlap; a result with a range but no values means that a profile
// could not be read.
std::optional<DifferenceData> PatternDifference(const Pattern& first, const Pattern& second, float secondFactor) {
    DifferenceData out;
    // The second on the first's x, whatever factor each was stored with.
    const double own = StoredFactor(first), other = StoredFactor(second);
    const bool moved = own != other;
    float secondStart = second.StartAngle(), secondEnd = second.EndAngle();
    if (moved) {
        secondStart = static_cast<float>(XAtStoredFactor(pattern::HeldValue(secondStart), other, own));
        secondEnd = static_cast<float>(XAtStoredFactor(pattern::HeldValue(secondEnd), other, own));
    }
    out.start = std::max(first.StartAngle(), secondStart);
    out.end = std::min(first.EndAngle(), secondEnd);
    if (!(out.start < out.end)) return std::nullopt;
    const std::vector<float> a = ShownProfile(first);
    std::vector<float> b = ShownProfile(second);
    if (a.empty() || b.empty()) return out;
    try {
        // The same choice of processed or plain profile as in ShownProfile; the indexes taken from
        // pa and pb must refer to the arrays that a and b were copied from.
        Variant pa = first.ProcessedProfile();
        if (pa.deref().isNull() || pa.deref().isEmpty()) pa = first.profile();
        Variant pb = second.ProcessedProfile();
        if (pb.deref().isNull() || pb.deref().isEmpty()) pb = second.profile();
        // The arrays may not start at 0, while a and b do, so the lower bound is taken off each
        // index: index 1 in an array from 1 becomes 0.
        const std::int32_t lowA = pa.deref().array()->lowerBound(), lowB = pb.deref().array()->lowerBound();
        const std::int32_t a0 = first.AngleToIndex(out.start, pa) - lowA;
        const std::int32_t a1 = first.AngleToIndex(out.end, pa) - lowA;
        std::int32_t b0 = 0, b1 = 0;
        if (moved) {
            const ProfileAtFactor at = ProfileAt(second, pb, own);
            b = at.y;
            // Nearest point on the moved grid: for 101 points from 10 to 20, x = 12.5 gives 0.25 *
            // 100 = 25. A range of no width gives 0 instead of a division by zero.
            const auto index = [&](float x) {
                const double span = static_cast<double>(at.end) - at.start;
                return span == 0.0 ? 0
                                   : static_cast<std::int32_t>(std::llround((x - at.start) / span *
                                                                            static_cast<double>(b.size() - 1)));
            };
            b0 = index(out.start);
            b1 = index(out.end);
        } else {
            b0 = second.AngleToIndex(out.start, pb) - lowB;
            b1 = second.AngleToIndex(out.end, pb) - lowB;
        }
        // The shorter of the two spans decides, plus one because both ends count: spans of 20 and
        // 19 give 20 points.
        const std::int32_t n = std::min(a1 - a0, b1 - b0) + 1;
        for (std::int32_t k = 0; k < n; ++k) {
            const std::int32_t ia = a0 + k, ib = b0 + k;
            const bool inA = ia >= 0 && ia < static_cast<std::int32_t>(a.size());
            const bool inB = ib >= 0 && ib < static_cast<std::int32_t>(b.size());
            // A point that cannot be read keeps 0.
            out.values.push_back(inA && inB ? static_cast<double>(a[static_cast<std::size_t>(ia)]) -
                                                  static_cast<double>(secondFactor) * b[static_cast<std::size_t>(ib)]
                                            : 0.0);
        }
    } catch (...) {
    }
    // After an exception the range is still returned, with whatever values had been added by then.
    return out;
}

std::string DifferenceFileText(const DifferenceData& data, float xFactor) {
    std::string text;
    const std::size_t n = data.values.size();
    // The step follows from the number of values, so the last line lands on the end of the range
    // even if the profiles were spaced slightly differently.
    const double step = n > 1 ? (static_cast<double>(data.end) - data.start) / static_cast<double>(n - 1) : 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<float>((data.start + static_cast<double>(i) * step) * xFactor);
        text += Line(SingleText(x, '.'), '\t', DoubleText(data.values[i], '.'));
    }
    return text;
}

}  // namespace trov::app
