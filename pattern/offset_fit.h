#pragma once
// Non-linear x-axis offset fit: the offset a0 + a1 f(x) of a chosen x-dependent form that makes
// the corrected sample correlate best with a reference (weighted Spearman and Pearson), found by
// a Nelder-Mead simplex. Each fit keeps its working state to itself, so fits of different pairs
// may run at the same time; only the shift type of the latest fit is remembered library-wide,
// for correcting a profile afterwards (getShiftedProfile).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

#include "pattern/similarity.h"
#include "pattern/slight_overlaps.h"

namespace trov::pattern {

// Forms of the offset added at x (x in x units, taken as degrees).
enum OffsetShiftType : std::int32_t {
    kOffsetSinHalf = 0,  // a0 + a1 sin(x / 2)
    kOffsetCosHalf = 1,  // a0 + a1 cos(x / 2)
    kOffsetSin = 2,      // a0 + a1 sin(x)
};
float OffsetAt(std::int32_t type, float a0, float a1, float x);

// The shift type of the latest fit (0 before the first).
std::int32_t LatestOffsetShiftType();

// One side of a fit: a series with its x range; the reference side may carry its rank order.
struct FitSeries {
    const float* y = nullptr;
    std::int32_t count = 0;
    float start = 0.0f;
    float end = 0.0f;
    const std::vector<std::int32_t>* order = nullptr;  // rank order of the whole series, if known
    // Where its points were made up across a gap in the data, in its own x: they weigh nothing.
    UnmeasuredRanges unmeasured = {};
    // The factor its x are stored with (StoredFactor).
    double factor = 1.0;
};

// The objective of one fit: 1 - |wS rs + wP r| of the offset-corrected sample, resampled onto a
// 0.02 grid from its first corrected position, against the reference over their common range;
// where either has unmeasured ranges, over the points measured in both.
class OffsetObjective {
public:
    OffsetObjective(const FitSeries& sample, const FitSeries& reference, float wSpearman, float wPearson,
                    std::int32_t type);

    // The objective value; 999 when it fails. After 100 equal values in a row the search is
    // asked to stop (Stalled), and the value reached stands.
    float operator()(float a0, float a1);
    // Resamples the corrected sample only: the grid values and their first position.
    // At most `most` points of the grid: a caller that keeps only so many needs no more, and an
    // absurd a1 (a damaged offsets file) would otherwise ask for a grid of gigabytes.
    bool Resample(float a0, float a1, std::vector<float>& grid, float& first,
                  std::int32_t most = std::numeric_limits<std::int32_t>::max()) const;

    bool Stalled() const { return stalled_; }
    float LastSpearman() const { return lastSpearman_; }
    float LastPearson() const { return lastPearson_; }
    // The points of the last evaluation's common range when it was too short to be compared;
    // -1 when it was compared or empty.
    std::int32_t LastSlightPoints() const { return lastSlight_; }

private:
    float Evaluate(float a0, float a1);

    FitSeries sample_, reference_;
    float wS_, wP_;
    std::int32_t type_;
    float lastSpearman_ = 0.0f, lastPearson_ = 0.0f;
    std::int32_t lastSlight_ = -1;
    float previous_ = 0.0f;
    std::int32_t equalCount_ = 0;
    bool stalled_ = false;
    // Scratch reused from one evaluation to the next.
    std::vector<float> positions_, grid_;
    std::vector<double> ranksA_, ranksB_;
    // Where points were made up: the sample's as 1 at each of its points (0 where measured),
    // resampled with it, so that a grid point is measured where no made-up point weighs in it;
    // the reference's ranges as held values.
    bool gapped_ = false;
    std::vector<float> madeUp_, madeUpGrid_;
    UnmeasuredRanges::HeldRanges referenceHeld_;
    std::vector<float> measuredA_, measuredB_;
};

// Nelder-Mead minimisation over two parameters (reflection -1, expansion 2, contraction 0.5,
// shrinking towards the best vertex) from the vertices p with values y, until
// 2 |yhigh - ylow| / (|yhigh| + |ylow| + 1e-10) < tolerance or the objective stalls. An
// iteration that starts with 200 or more evaluations raises "NMAX exceeded". The best vertex
// ends in p[0], y[0].
void DownhillSimplex(float p[3][2], float y[3], float tolerance, const std::function<float(float, float)>& f,
                     const std::function<bool()>& stalled = {});

// The first simplex of a fit from the starting values: (0, 0), (0, a1 +- 0.1), (a0 +- 0.1, 0),
// each step taken away from 0 on the side of its starting value.
void StartingSimplex(float a0, float a1, float p[3][2]);

struct OffsetFitResult {
    float value = 0.0f;  // 1 - objective of the fitted offsets; -1 for an empty series
    float a0 = 0.0f, a1 = 0.0f;
    float spearman = 0.0f, pearson = 0.0f;  // of the last evaluation
    // The points of the common range behind value when it was too short to be compared; else -1.
    std::int32_t slightPoints = -1;
};

// Fits a0 and a1 starting from the given values, which also bound them: the fitted a0 lies in
// -|a0| .. |a0| (a start of 0 fixes it at 0), values within 0.02 of 0 become 0. A simplex that
// runs out of evaluations gives offsets -999 and 1 - the objective without offset. Two series
// stored with different factors are fitted at the finer one's x; the offsets, given and fitted,
// are in the sample's stored x.
OffsetFitResult OffsetFit(const FitSeries& sample, const FitSeries& reference, float a0, float a1, float wSpearman,
                          float wPearson, std::int32_t type);

// ---- Whole database --------------------------------------------------------------------------

struct OffsetPattern {
    std::vector<float> y;  // processed profile, or "Profile" when it has no points
    float start = 0.0f, end = 0.0f;
    bool ignored = false;
    std::vector<std::int32_t> order;
    std::vector<float> unmeasured;  // [from, to] pairs (UnmeasuredRanges)
    double factor = 1.0;            // StoredFactor
    FitSeries Series() const {
        return {y.data(), static_cast<std::int32_t>(y.size()), start, end, &order,
                {unmeasured.data(), static_cast<std::int32_t>(unmeasured.size() / 2)}, factor};
    }
};
OffsetPattern OffsetPatternFrom(PatternRecord& record);

struct OffsetMatrix {
    std::int32_t n = 0;
    std::vector<float> value, a0, a1;  // row-major n x n
    bool anyCompared = false;
    // Pairs of patterns (1-based) whose fitted value stands for no overlap, as they met over too
    // few points.
    SlightOverlaps slight;
};

// Every pair fitted (rows spread over threads); weights as given (the export decides them).
OffsetMatrix MatchAllOffsets(std::vector<OffsetPattern>& patterns, float a0, float a1, float wSpearman,
                             float wPearson, std::int32_t type, const std::function<void(std::int32_t)>& progress = {});

// The values (as the match matrix file), "\n\n", then n lines of n pairs "%2.2f,%2.2f\t".
void WriteOffsetMatrixFile(const std::filesystem::path& path, const OffsetMatrix& matrix);

}  // namespace trov::pattern
