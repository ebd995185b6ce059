/*
 * Finds the x offset, a constant plus a sine or cosine term, that makes a sample curve correlate
 * best with a reference, for one pair or for a whole set of patterns. OffsetFit brings both series
 * to one x scale; FitAtOneX then lets DownhillSimplex call an OffsetObjective, which shifts the
 * sample, resamples it onto an even grid and correlates it with the reference. MatchAllOffsets
 * ranks the patterns first, fits the pairs above the diagonal on several threads and mirrors them
 * afterwards.
 */
#include "pattern/offset_fit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "pattern/full_profile_match.h"
#include "pattern/numerics.h"
#include "pattern/parallel_work.h"
#include "pattern/profile_helpers.h"
#include "pattern/stored_factor.h"

namespace trov::pattern {

namespace {

constexpr float kDegree = 0.0174532925f;
constexpr std::int32_t kMaxEvaluations = 200;
constexpr std::int32_t kStallCount = 100;
constexpr float kFailedObjective = 999.0f;
constexpr float kFailedOffset = -999.0f;

// Written by every non-empty fit from whichever thread runs it, hence atomic; among fits running
// at once, the last to store leaves its type here.
std::atomic<std::int32_t> gLatestShiftType{kOffsetSinHalf};

// Converting a float outside the int32 range is undefined in C++, so such values give nothing
// instead. The negated comparison also catches NaN, for which the inner comparison is false.
std::optional<std::int32_t> Points(float v) {
    if (!(std::fabs(v) < 2.0e9f)) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

}  // namespace

// An unknown type falls to the default, the half-angle sine: a0 = 0.1, a1 = 0.2 and x = 60 give
// 0.1 + 0.2 sin 30 = 0.2.
float OffsetAt(std::int32_t type, float a0, float a1, float x) {
    switch (type) {
    case kOffsetCosHalf: return a0 + a1 * std::cos(x / 2.0f * kDegree);
    case kOffsetSin: return a0 + a1 * std::sin(x * kDegree);
    default: return a0 + a1 * std::sin(x / 2.0f * kDegree);
    }
}

std::int32_t LatestOffsetShiftType() { return gLatestShiftType.load(); }

OffsetObjective::OffsetObjective(const FitSeries& sample, const FitSeries& reference, float wSpearman, float wPearson,
                                 std::int32_t type)
    : sample_(sample), reference_(reference), wS_(wSpearman), wP_(wPearson), type_(type) {
    gapped_ = sample.unmeasured.Any() || reference.unmeasured.Any();
    if (sample.unmeasured.Any() && sample.y && sample.count > 0) {
        const auto held = sample.unmeasured.Held();
        const double start = HeldValue(sample.start);
        madeUp_.resize(static_cast<std::size_t>(sample.count));
        // Each x comes from k directly, not from a running sum, so rounding does not build up
        // along the series.
        for (std::int32_t k = 0; k < sample.count; ++k)
            madeUp_[k] = held.Inside(start + k / static_cast<double>(kPointsPerUnit)) ? 1.0f : 0.0f;
    }
    if (reference.unmeasured.Any()) referenceHeld_ = reference.unmeasured.Held();
}

bool OffsetObjective::Resample(float a0, float a1, std::vector<float>& grid, float& first, std::int32_t most) const {
    const std::int32_t n = sample_.count;
    if (!sample_.y || n < 1) return false;
    std::vector<float> positions(static_cast<std::size_t>(n));
    float p = sample_.start - kProcessedStep;
    for (std::int32_t k = 0; k < n; ++k) {
        p = p + kProcessedStep;
        positions[k] = p + OffsetAt(type_, a0, a1, p);
    }
    first = positions.front();
    // The grid has one point less than the span times the points per unit, cut to a whole number:
    // at 50 per unit, positions from 0 to 10 give 499 points.
    const auto m = Points((positions.back() - first) * kPointsPerUnit - 1.0f);
    if (!m || *m < 1 || most < 1) return false;
    // The points before the cut are the same as on the whole grid.
    const std::int32_t count = std::min(*m, std::max(most, n));
    // The cap never falls below the sample's own count: with n = 4000, most = 1000 and a whole
    // grid of 5000, 4000 points are made.
    grid.assign(static_cast<std::size_t>(count), 0.0f);
    ResampleXYLinear(positions.data(), sample_.y, positions.size(), grid.data(), count, first, kProcessedStep);
    return true;
}

// Both coefficients start at 0, so a pair that cannot be compared scores exactly 1, worse than any
// match but better than a failure. The caller has checked that the sample has points, as front()
// and back() need.
float OffsetObjective::Evaluate(float a0, float a1) {
    const std::int32_t n = sample_.count;
    positions_.resize(static_cast<std::size_t>(n));
    float p = sample_.start - kProcessedStep;
    for (std::int32_t k = 0; k < n; ++k) {
        p = p + kProcessedStep;
        positions_[k] = p + OffsetAt(type_, a0, a1, p);
    }
    const float first = positions_.front(), last = positions_.back();
    const auto m = Points((last - first) * kPointsPerUnit - 1.0f);
    float rs = 0.0f, r = 0.0f;
    lastSlight_ = -1;
    if (m && *m > 0) {
        grid_.resize(static_cast<std::size_t>(*m));
        ResampleXYLinear(positions_.data(), sample_.y, positions_.size(), grid_.data(), *m, first, kProcessedStep);
        const auto common = CommonRange(first, last, reference_.start, reference_.end, {});
        const auto w = common ? FitWindow(*common, *m, reference_.count) : std::nullopt;
        // Without a usable window this keeps the number of points that did meet, or 0 when the
        // ranges have nothing in common.
        if (!w) lastSlight_ = common ? PointsInside(*common, *m, reference_.count) : 0;
        if (w && gapped_) {
            // A grid point's line runs through two of the sample's points: the made-up ones weigh
            // in it where the same line through their marks is not 0.
            if (!madeUp_.empty()) {
                madeUpGrid_.resize(static_cast<std::size_t>(*m));
                ResampleXYLinear(positions_.data(), madeUp_.data(), positions_.size(), madeUpGrid_.data(), *m, first,
                                 kProcessedStep);
            }
            const double referenceStart = HeldValue(reference_.start);
            measuredA_.clear();
            measuredB_.clear();
            for (std::int32_t k = 0; k < w->count; ++k) {
                const std::int32_t i = w->first1 + k, j = w->first2 + k;
                // Marks of 0 at both ends interpolate to exactly 0, hence no tolerance; a quarter
                // of the way from a measured to a made-up point the mark is 0.25 and the point is
                // dropped.
                if (!madeUp_.empty() && madeUpGrid_[static_cast<std::size_t>(i)] != 0.0f) continue;
                if (referenceHeld_.Inside(referenceStart + j / static_cast<double>(kPointsPerUnit))) continue;
                measuredA_.push_back(grid_[static_cast<std::size_t>(i)]);
                measuredB_.push_back(reference_.y[j]);
            }
            const auto c = static_cast<std::int32_t>(measuredA_.size());
            // Dropping points can leave too few even though the window was long enough, so the
            // minimum is tested again.
            if (c < kMinComparedPoints) {
                lastSlight_ = c;
            } else {
                r = PearsonCorrelation(measuredA_.data(), measuredB_.data(), c);
                rs = SpearmanCorrelation(measuredA_.data(), measuredB_.data(), c);
            }
        } else if (w) {
            const float* a = grid_.data() + w->first1;
            const float* b = reference_.y + w->first2;
            r = PearsonCorrelation(a, b, w->count);
            ranksA_.resize(static_cast<std::size_t>(w->count));
            ranksB_.resize(static_cast<std::size_t>(w->count));
            const double tiesA = RunRanks(a, w->count, ranksA_.data());
            const double tiesB = reference_.order
                                     ? WindowRanks(*reference_.order, reference_.y, w->first2, w->count, ranksB_.data())
                                     : RunRanks(b, w->count, ranksB_.data());
            double d4 = 0.0;
            for (std::int32_t k = 0; k < w->count; ++k) {
                const double diff = ranksA_[k] - ranksB_[k];
                d4 += diff * diff;
            }
            // Dividing the sum by 4 halves every rank difference before squaring: a difference of
            // 3 counts as 1.5 x 1.5 = 2.25, which is 9 / 4.
            rs = static_cast<float>(SpearmanFromSums(w->count, d4 / 4.0, tiesA, tiesB));
        }
    }
    lastSpearman_ = rs;
    lastPearson_ = r;
    const float v = wS_ * rs + wP_ * r;
    // The sign of the weighted sum is dropped, so an inverse match scores as well as a direct one:
    // weights of 0.5 with coefficients 0.9 and 0.8, or -0.9 and -0.8, give 0.15.
    return 1.0f - std::fabs(v);
}

// Turns an empty series or an exception into 999, so that the search sees a very bad vertex and
// goes on. Such failures skip the stall count below.
float OffsetObjective::operator()(float a0, float a1) {
    float result = kFailedObjective;
    try {
        if (!sample_.y || sample_.count < 1 || !reference_.y) return kFailedObjective;
        result = Evaluate(a0, a1);
    } catch (...) {
        return kFailedObjective;
    }
    // A search that keeps getting the same value no longer moves: after 100 in a row it is
    // asked to stop, keeping the value it reached.
    equalCount_ = result == previous_ ? equalCount_ + 1 : 0;
    previous_ = result;
    // The test is strict, so the 101st repeat in a row sets the flag. Nothing clears stalled_
    // again: an objective serves one fit.
    if (equalCount_ > kStallCount) {
        equalCount_ = 0;
        stalled_ = true;
    }
    return result;
}

// On entry y must hold f at the vertices of p; both are changed in place. An exception from f
// passes through and leaves the simplex unfinished.
void DownhillSimplex(float p[3][2], float y[3], float tolerance, const std::function<float(float, float)>& f,
                     const std::function<bool()>& stalled) {
    std::int32_t evaluations = 0;
    // Moves the worst vertex to centroid + factor (worst - centroid), where the centroid is
    // that of the other two, and keeps the move when it improves the worst value.
    const auto trial = [&](int hi, float factor) {
        float point[2];
        for (int d = 0; d < 2; ++d) {
            // Taking the worst vertex out of the sum of three leaves the other two: for x values
            // 0, 0 and 1 with the last one worst, the centroid is 0 and factor -1 tries -1.
            const float centroid = (p[0][d] + p[1][d] + p[2][d] - p[hi][d]) / 2.0f;
            point[d] = centroid + factor * (p[hi][d] - centroid);
        }
        const float value = f(point[0], point[1]);
        if (value < y[hi]) {
            y[hi] = value;
            p[hi][0] = point[0];
            p[hi][1] = point[1];
        }
        return value;
    };
    for (;;) {
        // Finds the best, worst and second worst vertex; on equal values the later one becomes lo.
        // For y = 1, 3, 2 the loop ends with lo = 0, hi = 1, next = 2, and the test i != hi keeps
        // the worst from also becoming next.
        int lo = 0, hi = y[0] > y[1] ? 0 : 1, next = y[0] > y[1] ? 1 : 0;
        for (int i = 0; i < 3; ++i) {
            if (y[i] <= y[lo]) lo = i;
            if (y[i] > y[hi]) {
                next = hi;
                hi = i;
            } else if (y[i] > y[next] && i != hi) {
                next = i;
            }
        }
        // The small constant keeps the division defined when the values are 0. Values of 0.2 and
        // 0.2015 give 0.003 / 0.4015, about 0.0075, which ends a search with tolerance 0.01.
        const float spread = 2.0f * std::fabs(y[hi] - y[lo]) / (std::fabs(y[hi]) + std::fabs(y[lo]) + 1e-10f);
        if (spread < tolerance || (stalled && stalled())) {
            std::swap(y[0], y[lo]);
            std::swap(p[0][0], p[lo][0]);
            std::swap(p[0][1], p[lo][1]);
            return;
        }
        if (evaluations >= kMaxEvaluations) RaiseNumericError("NMAX exceeded");
        evaluations += 2;
        float value = trial(hi, -1.0f);  // reflection
        if (value <= y[lo]) {
            // The accepted reflection has already replaced the worst vertex, so factor 2 carries
            // on in the same direction to twice the distance from the centroid.
            trial(hi, 2.0f);  // expansion
        } else if (value >= y[next]) {
            const float worst = y[hi];
            // If the reflection was kept although still poor, the contraction starts from the
            // reflected point, and worst is that point's value.
            value = trial(hi, 0.5f);  // contraction
            if (value >= worst) {
                for (int i = 0; i < 3; ++i) {
                    if (i == lo) continue;
                    p[i][0] = 0.5f * (p[i][0] + p[lo][0]);
                    p[i][1] = 0.5f * (p[i][1] + p[lo][1]);
                    y[i] = f(p[i][0], p[i][1]);
                }
                evaluations += 2;
            }
        } else {
            --evaluations;
        }
    }
}

void StartingSimplex(float a0, float a1, float p[3][2]) {
    const float r0 = a0 >= 0.0f ? a0 + 0.1f : a0 - 0.1f;
    const float r1 = a1 >= 0.0f ? a1 + 0.1f : a1 - 0.1f;
    p[0][0] = 0.0f;
    p[0][1] = 0.0f;
    p[1][0] = 0.0f;
    p[1][1] = r1;
    p[2][0] = r0;
    p[2][1] = 0.0f;
}

namespace {

OffsetFitResult FitAtOneX(const FitSeries& sample, const FitSeries& reference, float a0, float a1, float wSpearman,
                          float wPearson, std::int32_t type);

// A fit series as the similarity measures' series, and back.
PatternSeries AsPatternSeries(const FitSeries& s) {
    PatternSeries p;
    p.y = s.y;
    p.count = s.count;
    p.start = s.start;
    p.end = s.end;
    p.unmeasured = s.unmeasured;
    p.factor = s.factor;
    return p;
}
FitSeries AsFitSeries(const PatternSeries& p, const FitSeries& own) {
    // A series read onto another factor has no rank order of its own yet.
    return {p.y, p.count, p.start, p.end, p.y == own.y ? own.order : nullptr, p.unmeasured, p.factor};
}

}  // namespace

// Offsets are multiplied by the ratio on the way in and divided by it on the way out: with k = 2,
// a start of 0.1 is searched as 0.2 and a fit of 0.14 comes back as 0.07. The bounds scale along,
// but the 0.02 limit for zeroing applies at the common x.
OffsetFitResult OffsetFit(const FitSeries& sample, const FitSeries& reference, float a0, float a1, float wSpearman,
                          float wPearson, std::int32_t type) {
    if (sample.factor == reference.factor || !sample.y || !reference.y || sample.count < 1 || reference.count < 1)
        return FitAtOneX(sample, reference, a0, a1, wSpearman, wPearson, type);
    // At the finer factor's x; the offsets stand in the sample's x on either side.
    const SeriesAtOneX pair(AsPatternSeries(sample), AsPatternSeries(reference));
    const double k = pair.RatioA();
    OffsetFitResult r = FitAtOneX(AsFitSeries(pair.A(), sample), AsFitSeries(pair.B(), reference),
                                  static_cast<float>(a0 * k), static_cast<float>(a1 * k), wSpearman, wPearson, type);
    // The failure mark must reach the caller unscaled, as MatchAllOffsets recognises it by its
    // exact value.
    if (r.a0 != kFailedOffset) r.a0 = static_cast<float>(r.a0 / k);
    if (r.a1 != kFailedOffset) r.a1 = static_cast<float>(r.a1 / k);
    return r;
}

namespace {

OffsetFitResult FitAtOneX(const FitSeries& sample, const FitSeries& reference, float a0, float a1, float wSpearman,
                          float wPearson, std::int32_t type) {
    OffsetFitResult result;
    result.a0 = a0;
    result.a1 = a1;
    const float start0 = a0, start1 = a1;
    if (!sample.y || sample.count < 1 || !reference.y || reference.count < 1) {
        result.value = -1.0f;
        return result;
    }
    gLatestShiftType.store(type);
    OffsetObjective objective(sample, reference, wSpearman, wPearson, type);
    const auto f = [&objective](float x0, float x1) { return objective(x0, x1); };
    const float zero = objective(0.0f, 0.0f);
    // Read before the next evaluation overwrites it; the failure branch reports it together with
    // zero.
    const std::int32_t zeroSlight = objective.LastSlightPoints();
    float p[3][2];
    StartingSimplex(start0, start1, p);
    float y[3] = {zero, objective(p[1][0], p[1][1]), objective(p[2][0], p[2][1])};
    try {
        DownhillSimplex(p, y, 0.01f, f, [&objective] { return objective.Stalled(); });
    } catch (...) {
        result.a0 = result.a1 = kFailedOffset;
        result.value = 1.0f - zero;
        result.spearman = objective.LastSpearman();
        result.pearson = objective.LastPearson();
        result.slightPoints = zeroSlight;
        return result;
    }
    float fit0 = p[0][0], fit1 = p[0][1];
    if (fit0 > -0.02f && fit0 < 0.02f) fit0 = 0.0f;
    if (fit1 > -0.02f && fit1 < 0.02f) fit1 = 0.0f;
    // The simplex begins 0.1 outside the bounds, so it can end there: with a start of 0.1 a vertex
    // at 0.2 is pulled back to 0.1. The sign is free, so -0.1 is allowed too.
    fit0 = std::clamp(fit0, -std::fabs(start0), std::fabs(start0));
    fit1 = std::clamp(fit1, -std::fabs(start1), std::fabs(start1));
    // Zeroing and clamping may have moved the offsets off the best vertex, so value and
    // coefficients are taken anew at the offsets actually returned.
    const float final = objective(fit0, fit1);
    result.a0 = fit0;
    result.a1 = fit1;
    result.spearman = objective.LastSpearman();
    result.pearson = objective.LastPearson();
    result.slightPoints = objective.LastSlightPoints();
    result.value = 1.0f - final;
    return result;
}

}  // namespace

OffsetPattern OffsetPatternFrom(PatternRecord& record) {
    OffsetPattern p;
    const PatternSeries s = ProcessedOrRawSeries(record);
    if (s.y) p.y.assign(s.y, s.y + s.count);
    p.start = s.start;
    p.end = s.end;
    p.ignored = record.NumericItem("Ignore") == 1.0f;
    if (s.unmeasured.Any()) p.unmeasured.assign(s.unmeasured.pairs, s.unmeasured.pairs + 2 * s.unmeasured.count);
    p.factor = s.factor;
    return p;
}

OffsetMatrix MatchAllOffsets(std::vector<OffsetPattern>& patterns, float a0, float a1, float wSpearman,
                             float wPearson, std::int32_t type, const std::function<void(std::int32_t)>& progress) {
    OffsetMatrix m;
    const auto n = static_cast<std::int32_t>(patterns.size());
    m.n = n;
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    m.value.assign(cells, 0.0f);
    m.a0.assign(cells, 0.0f);
    m.a1.assign(cells, 0.0f);
    const auto cell = [n](std::int32_t i, std::int32_t j) {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j);
    };
    // All orders must be finished before the first fit, because the fits read them through
    // Series(); ParallelFor returns only then.
    ParallelFor(patterns.size(), [&patterns](std::size_t k) {
        OffsetPattern& p = patterns[k];
        if (!p.ignored) p.order = RankOrder(p.y.data(), static_cast<std::int32_t>(p.y.size()));
    });

    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    for (std::int32_t i = 0; i < n; ++i) {
        if (patterns[i].ignored) continue;
        m.anyCompared = true;
        for (std::int32_t j = i + 1; j < n; ++j)
            if (!patterns[j].ignored) pairs.emplace_back(i, j);
    }
    std::atomic<std::int64_t> done{0};
    std::int32_t reported = 0;
    // Per pair: the points of a common range too short to compare, else -1.
    static_assert(kMinComparedPoints <= 127);
    std::vector<std::int8_t> slight(pairs.size(), -1);
    ParallelFor(
        pairs.size(),
        [&](std::size_t k) {
            const auto [i, j] = pairs[k];
            const OffsetFitResult r = OffsetFit(patterns[i].Series(), patterns[j].Series(), a0, a1, wSpearman,
                                                wPearson, type);
            m.value[cell(i, j)] = r.value;
            m.a0[cell(i, j)] = r.a0;
            m.a1[cell(i, j)] = r.a1;
            // Each item writes only its own cells, so no lock is needed. The count is below
            // kMinComparedPoints, which the assertion above keeps within int8.
            slight[k] = static_cast<std::int8_t>(r.slightPoints);
            done.fetch_add(1, std::memory_order_relaxed);
        },
        [&] {
            if (!progress || pairs.empty()) return;
            // Scales finished pairs to rows: 10 patterns make 45 pairs, and 9 done give 9 x 10 /
            // 45 = 2.
            const auto rows = static_cast<std::int32_t>(done.load() * n / static_cast<std::int64_t>(pairs.size()));
            if (rows > reported) progress(reported = rows);
        });
    // The caller's last poll can come while helpers still work, so the end is reported here.
    if (progress && n > reported) progress(n);
    for (std::size_t k = 0; k < pairs.size(); ++k)
        if (slight[k] >= 0) m.slight.Add(pairs[k].first + 1, pairs[k].second + 1, slight[k]);

    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            const std::size_t c = cell(i, j);
            if (patterns[i].ignored || patterns[j].ignored) {
                // Pairs not fitted hold -9999 in both triangles.
                m.value[c] = m.a0[c] = m.a1[c] = kNotCompared;
            } else if (i == j) {
                m.value[c] = 1.0f;
                m.a0[c] = m.a1[c] = 0.0f;
            } else if (j < i) {
                // The offsets of a row stand in its own pattern's stored x.
                const std::size_t t = cell(j, i);
                // A -999 is a mark and no x, so its two factors are made equal instead of
                // rescaling it.
                const bool failed = m.a0[t] == kFailedOffset;
                const double from = patterns[j].factor, to = failed ? from : patterns[i].factor;
                m.value[c] = m.value[t];
                // Swapping sample and reference turns the shift round, so the lower triangle takes
                // the negated offset without a fit of its own.
                m.a0[c] = -static_cast<float>(XAtFactor(m.a0[t], from, to));
                m.a1[c] = -static_cast<float>(XAtFactor(m.a1[t], from, to));
            }
        }
    }
    return m;
}

void WriteOffsetMatrixFile(const std::filesystem::path& path, const OffsetMatrix& matrix) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "w"), &std::fclose);
    if (!file) throw std::runtime_error("cannot create the offset matrix file");
    WriteValueRows(file.get(), matrix.n, [&](std::size_t c) { return matrix.value[c]; });
    if (std::fputs("\n\n", file.get()) < 0) throw std::runtime_error("cannot write the offset matrix file");
    const auto n = static_cast<std::size_t>(matrix.n);
    std::string line;
    for (std::size_t i = 0; i < n; ++i) {
        line.clear();
        for (std::size_t j = 0; j < n; ++j) {
            AppendFixed(line, matrix.a0[i * n + j], 2);
            line += ',';
            AppendFixed(line, matrix.a1[i * n + j], 2);
            line += '\t';
        }
        line += '\n';
        if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size())
            throw std::runtime_error("cannot write the offset matrix file");
    }
    // Buffered data may reach the disk only on closing, so the file is closed by hand to see that
    // result; after an earlier exception the pointer closes it.
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0) throw std::runtime_error("cannot write the offset matrix file");
}

}  // namespace trov::pattern
