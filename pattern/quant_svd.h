#pragma once
// Scales of reference patterns in a sample by least squares through a truncated singular value
// decomposition, over a few passes that keep only the strongest references.

#include <cstdint>
#include <vector>

#include "pattern/quant_design.h"

namespace trov::pattern {

struct SvdSettings {
    std::int32_t maxRefs = 6;        // references kept by the second pass (1 .. 14, else 6)
    std::int32_t passes = 3;
    bool useMaxIntensity = false;    // work on absolute intensities
    bool absoluteValues = false;     // negative values count by their magnitude
    float peakFraction = 0.1f;
    float singularTolerance = 0.0f;  // relative floor for singular values
};

// Per record (index r - 1 for record r): whether it takes part after the last pass, and the
// scale and deviation it received in the last solved pass (0 and 0 when it took no part).
struct SvdOutcome {
    std::vector<std::uint8_t> flags;
    std::vector<float> scale;
    std::vector<float> deviation;
};

// Throws QuantError for a data failure; other exceptions are numeric failures.
SvdOutcome RunSvdAnalysis(QuantPattern sample, float from, float to, ReferenceSource& refs,
                          const SvdSettings& settings);

// The b records with the largest P keep (or get) flag 1, all others 0.
void KeepLargestReferences(const std::vector<float>& P, std::int32_t R, std::vector<std::uint8_t>& flags,
                           std::int32_t b);

// Singular value decomposition A = U diag(w) V' of a B x E design matrix (B > E), with U'y taken
// over rows 1 .. B - 3 only: the last three rows take no part in the solution.
struct TallSvd {
    QuantVector w;
    QuantMatrix V;
    QuantVector uty;
};
TallSvd DecomposeTall(const QuantMatrix& A, const QuantVector& y);

// x = V diag(1/w) (U'y), skipping zeroed singular values.
void SolveSvdTruncated(const QuantVector& uty, const QuantVector& w, const QuantMatrix& V, QuantVector& x);

// Standard deviations of the solution, the square roots of the covariance diagonal from V and w.
QuantVector SvdDeviations(const QuantMatrix& V, const QuantVector& w);

}  // namespace trov::pattern
