// Peak matching of two patterns (valley-to-valley windows, Kolmogorov-Smirnov and Pearson per
// window) over patterns read once into plain arrays.
//
// Cost: per pair O(peaks x window) plus one sort of the other pattern's stretch per matched peak;
// the window pattern's stretches are sorted once when it is read. The pattern library's
// KolSmir_Peak_Match gives the same numbers but looks both records up per call (micro-seconds
// each), which a match-all of thousands of patterns cannot afford; TestStretches is its
// arithmetic on arrays the caller holds.

#include "app/matching/peak_matching.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "app/core/patterns_at_one_x.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/matching_options.h"
#include "pattern/similarity_exports.h"
#include "pattern/stored_factor.h"

namespace trov::app {

namespace {

constexpr float kSmallestProbability = 1e-7f;
// Stands after the last value of a sorted stretch, so that looking one ahead needs no test.
constexpr float kAfterLast = std::numeric_limits<float>::infinity();

bool IsArray(const Variant& v) { return v.deref().isArray() && v.deref().array(); }

// Peak positions as 32-bit indices (a fraction rounds half to even).
std::optional<std::vector<std::int32_t>> Positions(const Variant& value) {
    if (!IsArray(value)) return std::nullopt;
    const SafeArray& a = *value.deref().array();
    std::vector<std::int32_t> out(static_cast<std::size_t>(std::max(a.count(), 0)));
    auto whole = [](double v) {
        const double r = std::nearbyint(v);
        if (!std::isfinite(r) || r < std::numeric_limits<std::int32_t>::min() ||
            r > std::numeric_limits<std::int32_t>::max())
            throw ConversionError("Overflow");
        return static_cast<std::int32_t>(r);
    };
    for (std::int32_t k = 0; k < a.count(); ++k) {
        const std::int32_t i = a.lowerBound() + k;
        switch (a.elementType()) {
        case VT_I4: out[k] = a.at<std::int32_t>(i); break;
        case VT_I2: out[k] = a.at<std::int16_t>(i); break;
        case VT_UI1: out[k] = a.at<std::uint8_t>(i); break;
        case VT_R4: out[k] = whole(a.at<float>(i)); break;
        case VT_R8: out[k] = whole(a.at<double>(i)); break;
        case VT_VARIANT: out[k] = whole(a.at<Variant>(i).deref().toDouble()); break;
        default: throw ConversionError("Type mismatch");
        }
    }
    return out;
}

bool NaNLast(float x, float y) { return x < y || (!std::isnan(x) && std::isnan(y)); }

// Two-sample Kolmogorov-Smirnov test of two sorted samples (NaN last, never stepped over), each
// followed by one readable element (+inf): the largest distance |i / n1 - j / n2| of the two
// empirical distribution functions, a value present in both moving both before the distance is
// taken. Steps are compared exactly, as the integers |i n2 - j n1|, and the distance is worked out
// in double precision at the first step that reaches the largest of them.
void KolmogorovSmirnov(const float* a, std::size_t n1, const float* b, std::size_t n2, double& d,
                       double& probability) {
    const double en1 = static_cast<double>(n1), en2 = static_cast<double>(n2);
    const auto k1 = static_cast<std::int64_t>(n1), k2 = static_cast<std::int64_t>(n2);
    std::int64_t best = -1;
    d = 0.0;
    auto consider = [&](std::size_t i, std::size_t j) {
        std::int64_t gap = static_cast<std::int64_t>(i) * k2 - static_cast<std::int64_t>(j) * k1;
        if (gap < 0) gap = -gap;
        if (gap <= best) return;
        d = std::fabs(static_cast<double>(i) / en1 - static_cast<double>(j) / en2);
        best = gap;
    };
    std::size_t i = 0, j = 0;
    if (std::isfinite(a[n1 - 1]) && std::isfinite(b[n2 - 1])) {
        // All values finite: one element a step, the distance taken where both samples have
        // passed every value up to the current one (the +inf after each sample stops the look
        // ahead). Once either sample is used up the distances only fall.
        while (i < n1 && j < n2) {
            const float x = a[i], y = b[j];
            const float v = x <= y ? x : y;
            i += x <= y;
            j += y <= x;
            if (a[i] > v && b[j] > v) consider(i, j);
        }
    } else {
        std::size_t m1 = n1, m2 = n2;
        while (m1 > 0 && std::isnan(a[m1 - 1])) --m1;
        while (m2 > 0 && std::isnan(b[m2 - 1])) --m2;
        while (i < m1 || j < m2) {
            const float v = i < m1 && (j >= m2 || a[i] <= b[j]) ? a[i] : b[j];
            const std::size_t i0 = i, j0 = j;
            while (i < m1 && a[i] <= v) ++i;
            while (j < m2 && b[j] <= v) ++j;
            if (i == i0 && j == j0) break;
            consider(i, j);
        }
    }
    const double en = std::sqrt(en1 * en2 / (en1 + en2));
    probability = Kolmogorov_Q((en + 0.12 + 0.11 / en) * d);
}

// Pearson's r of c points: deviations from the means in single precision, sums of their
// products in double precision; 0 when a series has no spread.
float Pearson(const float* a, const float* b, std::int32_t c) {
    if (c <= 0) return 0.0f;
    double sumA = 0.0, sumB = 0.0;
    for (std::int32_t k = 0; k < c; ++k) {
        sumA += a[k];
        sumB += b[k];
    }
    const auto meanA = static_cast<float>(sumA / c);
    const auto meanB = static_cast<float>(sumB / c);
    double sab = 0.0, saa = 0.0, sbb = 0.0;
    for (std::int32_t k = 0; k < c; ++k) {
        const double da = static_cast<float>(a[k] - meanA);
        const double db = static_cast<float>(b[k] - meanB);
        sab += da * db;
        saa += da * da;
        sbb += db * db;
    }
    const double product = saa * sbb;
    if (product == 0.0) return 0.0f;
    const double root = std::sqrt(product);
    if (root == 0.0) return 0.0f;
    return static_cast<float>(sab / root);
}

// An upper index past the series is cut to its last point, a lower index below 1 becomes 1.
void ClampStretch(std::int32_t count, std::int32_t& from, std::int32_t& to) {
    if (to >= count) to = count - 1;
    if (from < 1) from = 1;
}

// The stretch in order, followed by +inf.
std::vector<float> SortedStretch(const std::vector<float>& y, std::int32_t from, std::int32_t to) {
    ClampStretch(static_cast<std::int32_t>(y.size()), from, to);
    if (to < from) return {};
    std::vector<float> s(y.begin() + from, y.begin() + to + 1);
    std::sort(s.begin(), s.end(), NaNLast);
    s.push_back(kAfterLast);
    return s;
}

bool FitsInt16(std::int32_t v) {
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

void FindPeakWindow(const std::vector<float>& profile, std::int32_t p, std::int32_t lastIndex, float threshold,
                    std::int32_t& left, std::int32_t& right) {
    const auto n = static_cast<std::int32_t>(profile.size());
    auto at = [&](std::int32_t i) { return profile[static_cast<std::size_t>(i - 1)]; };
    const std::int32_t last = std::min(lastIndex, n);
    const float top = p >= 1 && p <= n ? at(p) : 0.0f;
    // Walks from the peak by step until the profile rises six times in a row or rises below the
    // threshold; gives the index where the walk stopped (one past the end when it ran out) and
    // the length of the run of rises it ended in.
    auto walk = [&](std::int32_t step, std::int32_t& run) {
        float prev = top;
        run = 0;
        std::int32_t i = step < 0 ? std::min(p - 1, last) : std::max(p + 1, 1);
        for (; i >= 1 && i <= last; i += step) {
            const float v = at(i);
            if (v > prev) {
                ++run;
                if (run > 5 || v < threshold) return i;
            } else {
                run = 0;
            }
            prev = v;
        }
        return step < 0 ? 0 : lastIndex + 1;
    };
    std::int32_t run = 0;
    const std::int32_t l = walk(-1, run);
    left = l + run;
    const std::int32_t r = walk(1, run);
    right = r - run;
}

namespace {

// The stretch's values in order: from the series' order, each point's place marked in a bit set
// and the marks read back in order (O(stretch + series / 64), no comparisons); else sorted.
const float* SortedValues(const std::vector<float>& y, const SeriesOrder* order, std::int32_t from, std::int32_t to,
                          std::vector<float>& out) {
    out.clear();
    if (!order) {
        out.assign(y.begin() + from, y.begin() + to + 1);
        std::sort(out.begin(), out.end(), NaNLast);
        out.push_back(kAfterLast);
        return out.data();
    }
    thread_local std::vector<std::uint64_t> bits;
    const std::size_t words = y.size() / 64 + 1;
    if (bits.size() < words) bits.assign(words, 0);
    std::int32_t lowest = std::numeric_limits<std::int32_t>::max(), highest = -1;
    for (std::int32_t i = from; i <= to; ++i) {
        const std::int32_t r = order->rank[static_cast<std::size_t>(i)];
        bits[static_cast<std::size_t>(r) >> 6] |= std::uint64_t{1} << (r & 63);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    for (std::size_t w = static_cast<std::size_t>(lowest) >> 6; w <= static_cast<std::size_t>(highest) >> 6; ++w) {
        std::uint64_t word = bits[w];
        bits[w] = 0;
        while (word) {
            const int b = std::countr_zero(word);
            word &= word - 1;
            out.push_back(order->sorted[(w << 6) + static_cast<std::size_t>(b)]);
        }
    }
    out.push_back(kAfterLast);
    return out.data();
}

StretchTest Stretches(const std::vector<float>& a, const SeriesOrder* orderA, std::int32_t from1, std::int32_t to1,
                      const std::vector<float>& b, std::int32_t from2, std::int32_t to2,
                      const std::vector<float>* sortedB) {
    StretchTest t;
    const auto countA = static_cast<std::int32_t>(a.size());
    const auto countB = static_cast<std::int32_t>(b.size());
    ClampStretch(countB, from2, to2);
    ClampStretch(countA, from1, to1);
    const std::int32_t n1 = to1 - from1 + 1, n2 = to2 - from2 + 1;
    if (n1 <= 0 || n2 <= 0) {
        t.d = 0.0f;
        t.probability = kSmallestProbability;
    } else {
        thread_local std::vector<float> x, y;
        const float* xa = SortedValues(a, orderA, from1, to1, x);
        const float* yb = sortedB && static_cast<std::int32_t>(sortedB->size()) == n2 + 1
                              ? sortedB->data()
                              : SortedValues(b, nullptr, from2, to2, y);
        double d = 0.0, probability = 1.0;
        KolmogorovSmirnov(xa, static_cast<std::size_t>(n1), yb, static_cast<std::size_t>(n2), d, probability);
        auto p = static_cast<float>(probability);
        if (p == 0.0f) p = kSmallestProbability;
        t.d = static_cast<float>(d);
        t.probability = p;
    }
    const std::int32_t shorter = std::min(n1, n2);
    t.pearson = shorter > 0 ? Pearson(a.data() + from1, b.data() + from2, shorter) : 0.0f;
    return t;
}

}  // namespace

SeriesOrder OrderOf(const std::vector<float>& y) {
    std::vector<std::int32_t> order(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) order[i] = static_cast<std::int32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&y](std::int32_t i, std::int32_t j) {
        return NaNLast(y[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(j)]);
    });
    SeriesOrder s;
    s.sorted.resize(y.size());
    s.rank.resize(y.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        s.sorted[k] = y[static_cast<std::size_t>(order[k])];
        s.rank[static_cast<std::size_t>(order[k])] = static_cast<std::int32_t>(k);
    }
    return s;
}

StretchTest TestStretches(const std::vector<float>& a, std::int32_t from1, std::int32_t to1,
                          const std::vector<float>& b, std::int32_t from2, std::int32_t to2,
                          const std::vector<float>* sortedB) {
    return Stretches(a, nullptr, from1, to1, b, from2, to2, sortedB);
}

StretchTest TestStretches(const std::vector<float>& a, const SeriesOrder& orderA, std::int32_t from1,
                          std::int32_t to1, const std::vector<float>& b, std::int32_t from2, std::int32_t to2,
                          const std::vector<float>& sortedB) {
    return Stretches(a, &orderA, from1, to1, b, from2, to2, &sortedB);
}

PeakPattern::PeakPattern(const Pattern& pattern, std::int32_t slider) {
    windowsThreshold_ = static_cast<float>(slider / 100.0);
    threshold_ = windowsThreshold_;
    try {
        start_ = pattern.StartAngle();
        end_ = pattern.EndAngle();
        const Variant processed = pattern.ProcessedProfile();
        hasProcessed_ = !processed.deref().isNull();
        const Variant raw = hasProcessed_ ? Variant() : pattern.profile();
        const Variant& working = hasProcessed_ ? processed : raw;
        if (auto w = ArraySingles(working)) {
            hasWorking_ = true;
            working_ = std::move(*w);
        }
        // The peak test reads the processed profile when it has points, else "Profile".
        if (hasProcessed_ && (!hasWorking_ || working_.empty())) {
            testIsWorking_ = false;
            if (auto r = ArraySingles(pattern.profile())) testRaw_ = std::move(*r);
        }
        if (auto positions = Positions(pattern.peaks())) {
            peaksArray_ = true;
            peaks_ = std::move(*positions);
        }
        if (hasProcessed_ && !peaks_.empty()) {
            try {
                std::vector<float> angles;
                angles.reserve(peaks_.size());
                for (std::int32_t p : peaks_) angles.push_back(pattern.IndexToAngle(p, processed));
                peakAngles_ = std::move(angles);
            } catch (...) {
                usable_ = false;  // every comparison counts this pattern's peaks
            }
        }
    } catch (...) {
        usable_ = false;
    }
    try {
        const Variant over = pattern.item("PeakThreshOverride");
        if (!over.deref().isNull()) threshold_ = ToSingle(over);
    } catch (...) {
        thresholdValid_ = false;
    }
    if (usable_ && hasWorking_) {
        windows_ = WindowsAt(windowsThreshold_);
        windowsValid_ = true;
    }
    testOrder_ = OrderOf(testIsWorking_ ? working_ : testRaw_);
    factor_ = StoredFactor(pattern);
}

const PeakPattern& PeakPattern::AtFactor(double factor) const {
    if (factor == factor_) return *this;
    const std::lock_guard lock(atFactorMutex_);
    std::unique_ptr<PeakPattern>& slot = atFactor_[factor];
    if (slot) return *slot;
    auto p = std::unique_ptr<PeakPattern>(new PeakPattern());
    const double k = factor / factor_;
    p->factor_ = factor;
    p->usable_ = usable_;
    p->start_ = static_cast<float>(XAtStoredFactor(pattern::HeldValue(start_), factor_, factor));
    p->end_ = static_cast<float>(XAtStoredFactor(pattern::HeldValue(end_), factor_, factor));
    p->hasWorking_ = hasWorking_;
    p->working_ = pattern::PlaceAtFactor(working_.data(), static_cast<std::int32_t>(working_.size()), factor_, factor);
    p->hasProcessed_ = hasProcessed_;
    p->peaksArray_ = peaksArray_;
    // A peak (1-based) stands on the same x of the finer grid.
    p->peaks_.reserve(peaks_.size());
    for (std::int32_t q : peaks_)
        p->peaks_.push_back(static_cast<std::int32_t>(std::nearbyint((static_cast<double>(q) - 1.0) * k)) + 1);
    if (peakAngles_) {
        std::vector<float> angles;
        for (float x : *peakAngles_) angles.push_back(static_cast<float>(XAtStoredFactor(pattern::HeldValue(x), factor_, factor)));
        p->peakAngles_ = std::move(angles);
    }
    p->testIsWorking_ = testIsWorking_;
    if (!testIsWorking_)
        p->testRaw_ = pattern::PlaceAtFactor(testRaw_.data(), static_cast<std::int32_t>(testRaw_.size()), factor_, factor);
    p->thresholdValid_ = thresholdValid_;
    p->threshold_ = threshold_;
    p->windowsThreshold_ = windowsThreshold_;
    p->stored_ = this;
    if (windowsValid_) {
        p->windows_ = p->MovedWindows(windows_);
        p->windowsValid_ = true;
    }
    p->testOrder_ = OrderOf(p->testIsWorking_ ? p->working_ : p->testRaw_);
    slot = std::move(p);
    return *slot;
}

std::vector<PeakWindow> PeakPattern::MovedWindows(const std::vector<PeakWindow>& own) const {
    // A 1-based index of the stored pattern at the same x on this one's grid.
    const double k = factor_ / stored_->factor_;
    const auto at = [k](std::int32_t i) { return static_cast<std::int32_t>(std::nearbyint((i - 1.0) * k)) + 1; };
    const std::vector<float>& test = testIsWorking_ ? working_ : testRaw_;
    std::vector<PeakWindow> out;
    out.reserve(own.size());
    for (const PeakWindow& w : own) {
        PeakWindow m;
        m.left = at(w.left);
        m.right = at(w.right);
        m.sorted = SortedStretch(test, m.left, m.right);
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<PeakWindow> PeakPattern::WindowsAt(float threshold) const {
    std::vector<PeakWindow> out;
    if (!hasWorking_) return out;
    if (stored_) return MovedWindows(stored_->WindowsAt(threshold));
    const std::vector<float>& test = testIsWorking_ ? working_ : testRaw_;
    const auto last = static_cast<std::int32_t>(working_.size());
    out.reserve(peaks_.size());
    for (std::int32_t p : peaks_) {
        PeakWindow w;
        FindPeakWindow(working_, p, last, threshold, w.left, w.right);
        w.sorted = SortedStretch(test, w.left, w.right);
        out.push_back(std::move(w));
    }
    return out;
}

std::int32_t PeakIndexShift(float wStart, float oStart, float resolution) {
    const float shift = (wStart - oStart) * resolution;
    const double rounded = std::nearbyint(static_cast<double>(shift));
    if (!std::isfinite(rounded) || std::fabs(rounded) > 2147483647.0) throw ConversionError("Overflow");
    return static_cast<std::int32_t>(rounded);
}

struct PeakMatchCore {
    static PeakMatch Run(const PeakPattern& sampleOwn, std::int16_t sampleIndex, const PeakPattern& referenceOwn,
                         std::int16_t referenceIndex, float resolution) {
        // Both at one x, whatever factor each was stored with.
        const double factor = pattern::MeetingFactor(sampleOwn.factor_, referenceOwn.factor_);
        const PeakPattern& s = sampleOwn.AtFactor(factor);
        const PeakPattern& r = referenceOwn.AtFactor(factor);
        PeakMatch none;
        if (!s.usable_ || !r.usable_) return none;
        if (!s.hasWorking_ || !s.peaksArray_) return none;
        if (!s.thresholdValid_) return none;
        const float t = s.threshold_;
        if (!r.peaksArray_) return none;
        const float start = std::max(s.start_, r.start_);
        const float end = std::min(s.end_, r.end_);
        if (!(end > start)) return none;

        auto inRange = [&](const PeakPattern& p) {
            if (!p.hasProcessed_ || !p.peakAngles_) return 0;
            int count = 0;
            for (float x : *p.peakAngles_)
                if (start < x && x < end) ++count;
            return count;
        };
        const int nS = inRange(s);
        const int nR = inRange(r);
        const bool sampleWindows = nS > nR || (nS == nR && sampleIndex <= referenceIndex);
        const PeakPattern& w = sampleWindows ? s : r;
        const PeakPattern& o = sampleWindows ? r : s;
        if (!w.hasWorking_) return none;
        if (!FitsInt16(static_cast<std::int32_t>(w.peaks_.size()))) return none;

        std::vector<PeakWindow> own;
        const std::vector<PeakWindow>* windows = &w.windows_;
        if (!w.windowsValid_ || w.windowsThreshold_ != t) {
            own = w.WindowsAt(t);
            windows = &own;
        }
        if (windows->empty()) return none;

        if (!o.hasWorking_) return none;
        const auto lastO = static_cast<std::int32_t>(o.working_.size());
        const std::int32_t shift = PeakIndexShift(w.start_, o.start_, resolution);

        const std::vector<float>& testW = w.testIsWorking_ ? w.working_ : w.testRaw_;
        const std::vector<float>& testO = o.testIsWorking_ ? o.working_ : o.testRaw_;
        auto angle = [&](std::int32_t index) {
            return resolution == 0.0f ? -1.0f : static_cast<float>(static_cast<std::int16_t>(index)) / resolution + w.start_;
        };
        float probabilitySum = 0.0f, correlationSum = 0.0f, r_ = 0.0f;
        std::int32_t matched = 0;
        for (const PeakWindow& win : *windows) {
            std::int32_t left = win.left;
            const std::int32_t right = win.right;
            if (sampleWindows && left < 1) left = 1;
            if (!FitsInt16(left) || !FitsInt16(right)) return none;
            // In 64 bits: the shift of two far-apart start angles must not wrap round.
            std::int64_t lo = static_cast<std::int64_t>(left) + shift;
            std::int64_t ro = static_cast<std::int64_t>(right) + shift;
            if (ro > lastO) ro = lastO - 1;
            if (lo < 1) lo = 1;
            if (lo > std::numeric_limits<std::int32_t>::max() || ro < std::numeric_limits<std::int32_t>::min())
                return none;
            const float xa = angle(left);
            const float xb = angle(right);
            if (!(xa >= start && xb <= end && xa != xb)) continue;
            if (testO.empty() || testW.empty()) {
                // The library finds no data: probability 0, r as the previous peak left it.
            } else {
                const StretchTest st = TestStretches(testO, o.testOrder_, static_cast<std::int32_t>(lo),
                                                     static_cast<std::int32_t>(ro), testW, left, right, win.sorted);
                probabilitySum += st.probability;
                r_ = st.pearson;
            }
            correlationSum += std::fabs(r_);
            ++matched;
        }
        if (matched < 1) return none;
        PeakMatch m;
        m.matchedPeaks = static_cast<std::int16_t>(matched);
        m.peakProbability = probabilitySum / static_cast<float>(matched);
        m.peakCorrelation = correlationSum / static_cast<float>(matched);
        return m;
    }
};

PeakMatch MatchPreparedPeaks(const PeakPattern& sample, std::int16_t sampleIndex, const PeakPattern& reference,
                             std::int16_t referenceIndex, float resolution) {
    try {
        return PeakMatchCore::Run(sample, sampleIndex, reference, referenceIndex, resolution);
    } catch (...) {
        return {};
    }
}

void MatchRecordPeaks(const PeakPattern& sample, std::int16_t sampleIndex, const Pattern& reference,
                      std::int32_t record, const std::string& recordName, std::int32_t slider, float resolution,
                      bool keepCount, MatchResult& result) {
    const auto index = static_cast<std::int16_t>(std::min<std::int32_t>(record, 32767));
    const PeakMatch m = MatchPreparedPeaks(sample, sampleIndex, PeakPattern(reference, slider), index, resolution);
    result.kolSmir = m.peakProbability;
    result.paraPeaks = m.peakCorrelation;
    if (keepCount) result.peaksMatched = m.matchedPeaks;
    result.recordName = recordName;
    result.chemicalName = reference.ChemicalName();
}

void MatchPeaks(const Pattern& sample, std::int16_t sampleIndex, const Pattern& reference,
                std::int16_t referenceIndex, float& peakProbability, float& peakCorrelation,
                std::int16_t& matchedPeaks) {
    PeakMatch m;
    try {
        const std::int32_t slider = PeakThresholdSlider();
        const PeakPattern s(sample, slider);
        const PeakPattern r(reference, slider);
        m = MatchPreparedPeaks(s, sampleIndex, r, referenceIndex, Prefs().DataResolution);
    } catch (...) {
        m = {};
    }
    peakProbability = m.peakProbability;
    peakCorrelation = m.peakCorrelation;
    matchedPeaks = m.matchedPeaks;
}

}  // namespace trov::app
