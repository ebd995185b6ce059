/*
 * Runs a least-squares fit of the flagged references to one sample window, then repeats it on
 * fewer references. Each pass builds a design matrix, decomposes it, drops small singular values,
 * solves for the coefficients and ranks the references by coefficient size to set the flags for
 * the next pass. The flags are the state that passes hand on, while the coefficients, deviations
 * and record list must come from the same pass to be paired when the outcome is filled.
 */
#include "pattern/quant_svd.h"

#include <Eigen/QR>
#include <Eigen/SVD>
#include <algorithm>
#include <cmath>

#include "pattern/numerics.h"

namespace trov::pattern {

// The order runs from smallest to largest P, so the last b positions are the ones kept: with R = 5
// and b = 2, positions 3 and 4 get flag 1. Earlier flags are overwritten, and b at or above R
// flags everything.
void KeepLargestReferences(const std::vector<float>& P, std::int32_t R, std::vector<std::uint8_t>& flags,
                           std::int32_t b) {
    std::vector<float> key(static_cast<std::size_t>(R));
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = P[i] * 1000.0f;
    const std::vector<std::int32_t> order = IndexSort(key.data(), key.size());
    for (std::int32_t i = 0; i < R; ++i)
        flags[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] = i >= R - b ? 1 : 0;
}

TallSvd DecomposeTall(const QuantMatrix& A, const QuantVector& y) {
    // Through the QR factorisation, A = Q R and R = Ur diag(w) V', so U = Q Ur: about half the
    // work of decomposing A itself when B >> E, O(B E^2) either way; U is never formed.
    const Eigen::Index B = A.rows(), E = A.cols();
    const Eigen::HouseholderQR<QuantMatrix> qr(A);
    // Eigen keeps the Householder vectors below the diagonal of the same matrix; the triangular
    // view replaces them with zeros. A needs at least E rows here.
    const QuantMatrix R = qr.matrixQR().topRows(E).triangularView<Eigen::Upper>();
    const Eigen::BDCSVD<QuantMatrix> svd(R, Eigen::ComputeFullU | Eigen::ComputeFullV);
    QuantVector yUsed = y;
    // The minimum keeps tail() within a vector shorter than three rows.
    yUsed.tail(std::min<Eigen::Index>(3, B)).setZero();
    const QuantVector qty = qr.householderQ().transpose() * yUsed;
    TallSvd out;
    out.w = svd.singularValues();
    out.V = svd.matrixV();
    // The first E entries of Q'y are all that U = Q Ur needs, so this equals U'y.
    out.uty = svd.matrixU().transpose() * qty.head(E);
    return out;
}

void SolveSvdTruncated(const QuantVector& uty, const QuantVector& w, const QuantMatrix& V, QuantVector& x) {
    // Entries for zeroed singular values stay 0, which leaves those directions out of x instead of
    // dividing by zero.
    QuantVector t = QuantVector::Zero(w.size());
    for (Eigen::Index i = 0; i < w.size(); ++i)
        if (w(i) != 0.0f) t(i) = uty(i) / w(i);
    x = V * t;
}

QuantVector SvdDeviations(const QuantMatrix& V, const QuantVector& w) {
    const auto E = static_cast<std::int32_t>(w.size());
    QuantVector err = QuantVector::Zero(E);
    for (std::int32_t k = 0; k < E; ++k) {
        float sum = 0.0f;
        for (std::int32_t j = 0; j < E; ++j)
            if (w(j) != 0.0f) {
                // With V entries 0.6 and 0.8 and singular values 2 and 4 the terms are 0.3 and
                // 0.2, giving a deviation of sqrt(0.13), about 0.36. The misfit to the sample does
                // not enter.
                const float v = V(k, j) / w(j);
                sum += v * v;
            }
        err(k) = std::sqrt(sum);
    }
    return err;
}

SvdOutcome RunSvdAnalysis(QuantPattern sample, float from, float to, ReferenceSource& sourceRefs,
                          const SvdSettings& settings) {
    // Every reference on the sample's grid, whatever factor it was stored with.
    ReferencesAtFactor refs(sourceRefs, sample.factor);
    const std::int32_t R = refs.Count();
    AnalysisWindow window = SetUpWindow(sample, from, to, R);
    if (settings.useMaxIntensity)
        for (float& v : sample.series) v *= sample.maxIntensity;
    if (settings.absoluteValues)
        for (float& v : sample.series) v = std::fabs(v);
    const std::int32_t B = window.rows;
    QuantVector y;
    if (CopySampleWindow(B, y, sample.series.data(), sample.start, window.from, window.n, window.ppu,
                         &window.lastRowForced))
        throw QuantError{"window starts beyond the sample"};

    SvdOutcome out;
    out.flags.assign(static_cast<std::size_t>(R), 1);
    std::vector<float> P(static_cast<std::size_t>(R), 0.0f);
    // The last solved pass: its columns and the records they belong to stay paired.
    std::vector<std::int32_t> solvedRecord;
    QuantVector x, err;

    std::int32_t s = 1;
    do {
        const std::int32_t E = UpdateUseFlags(refs, out.flags, window.from, window.to);
        if (E < 1) throw QuantError{"no reference left"};
        DesignMatrix d = BuildDesignMatrix(refs, out.flags, window, y,
                                           settings.useMaxIntensity ? ReferenceScaling::MaxIntensity
                                                                    : ReferenceScaling::None,
                                           settings.absoluteValues);
        QuantMatrix& A = d.A;
        // NaN fails both comparisons, so it becomes 0 just as values outside -100 to 100 do.
        A = A.unaryExpr([](float v) { return v >= -100.0f && v <= 100.0f ? v : 0.0f; });
        QuantMatrix A2 = A;
        ZeroBelowPeakFraction(B, E, A2, settings.peakFraction);

        TallSvd svd = DecomposeTall(A2, y);
        QuantVector& w = svd.w;
        const float wMax = w.size() > 0 ? w.maxCoeff() : 0.0f;
        for (Eigen::Index i = 0; i < w.size(); ++i)
            if (w(i) < settings.singularTolerance * wMax) w(i) = 0.0f;
        SolveSvdTruncated(svd.uty, w, svd.V, x);
        // Ranking and results use magnitudes, so a strongly negative coefficient counts as a
        // strong reference.
        x = x.cwiseAbs();

        // Records without a column in this pass must read 0, or an old coefficient would let them
        // back into the ranking.
        std::fill(P.begin(), P.end(), 0.0f);
        for (std::size_t k = 0; k < d.columnRecord.size(); ++k) P[static_cast<std::size_t>(d.columnRecord[k] - 1)] = x(static_cast<Eigen::Index>(k));
        const auto J = static_cast<std::int32_t>(std::count_if(P.begin(), P.end(), [](float v) { return v != 0.0f; }));

        err = SvdDeviations(svd.V, w);
        if (settings.useMaxIntensity)
            for (std::size_t k = 0; k < d.columnScale.size(); ++k) err(static_cast<Eigen::Index>(k)) *= d.columnScale[k];
        solvedRecord = d.columnRecord;

        // Fewer than 16 nonzero coefficients skip the cut to 15 and go straight to the second
        // selection in this same pass. With 3 passes and 6 kept, 20 references go 20, 15, 6, while
        // 10 go 10, 6.
        if (s == 1) {
            if (J < 16) s = 2;
            else KeepLargestReferences(P, R, out.flags, 15);
        }
        if (s == 2) {
            const std::int32_t keep = settings.maxRefs >= 1 && settings.maxRefs <= 14 ? settings.maxRefs : 6;
            if (keep < J) KeepLargestReferences(P, R, out.flags, keep);
            else s = 3;
        }
        ++s;
    } while (s <= settings.passes);

    out.scale.assign(static_cast<std::size_t>(R), 0.0f);
    out.deviation.assign(static_cast<std::size_t>(R), 0.0f);
    for (std::size_t k = 0; k < solvedRecord.size(); ++k) {
        const auto r = static_cast<std::size_t>(solvedRecord[k] - 1);
        if (!out.flags[r]) continue;  // dropped by a selection that no pass followed
        out.scale[r] = x(static_cast<Eigen::Index>(k));
        out.deviation[r] = err(static_cast<Eigen::Index>(k));
    }
    return out;
}

}  // namespace trov::pattern
