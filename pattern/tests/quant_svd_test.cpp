/*
 * Checks the least-squares analysis that finds how much of each reference pattern a sample holds,
 * first step by step and then as a whole. The early tests build the system by hand: a window of
 * rows, the sample vector y, one matrix column per reference, and the removal of small entries.
 * The next ones compare the decomposition, solution and deviations with the normal equations
 * worked in double. The fixture tests send mixtures of known weights through RunSvdAnalysis and
 * expect those weights back. Worked notes count rows and columns from 1, while the assertions
 * index from 0.
 */
#include "pattern/quant_svd.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include "pattern/tests/quant_synthetic.h"

using namespace trov::pattern;
namespace syn = trov::pattern::synthetic;

namespace {

// A pattern of n equal values. The window tests depend only on its length and range: 100 points
// over 10 to 20 give 10 points per unit.
QuantPattern Flat(std::int32_t n, float start, float end, float value) {
    QuantPattern p;
    p.series.assign(static_cast<std::size_t>(n), value);
    p.start = start;
    p.end = end;
    return p;
}

// Copies column k, counted from 1 as ColumnWriter counts it, so that a whole column can be
// compared with a literal vector.
std::vector<float> Column(const QuantMatrix& A, int k) {
    std::vector<float> c(static_cast<std::size_t>(A.rows()));
    for (Eigen::Index r = 0; r < A.rows(); ++r) c[static_cast<std::size_t>(r)] = A(r, k - 1);
    return c;
}

}  // namespace

TEST(QuantDesign, WindowClampsToTheSampleAndNeedsMoreRowsThanRecords) {
    QuantPattern s = Flat(100, 10, 20, 1);  // ppu 10
    // From 12 to 15 at 10 points per unit makes 3 * 10 = 30 rows.
    AnalysisWindow w = SetUpWindow(s, 12, 15, 5);
    EXPECT_FLOAT_EQ(w.from, 12);
    EXPECT_FLOAT_EQ(w.to, 15);
    EXPECT_EQ(w.rows, 30);
    w = SetUpWindow(s, 0, 100, 5);  // whole range: B = n clipped to n - 1
    EXPECT_EQ(w.rows, 99);
    w = SetUpWindow(s, 15, 12, 5);  // reversed window: whole range
    EXPECT_FLOAT_EQ(w.from, 10);
    EXPECT_FLOAT_EQ(w.to, 20);
    // The bound is strict: with 30 rows, 30 records are refused and 29 accepted.
    EXPECT_THROW(SetUpWindow(s, 12, 15, 30), QuantError);  // records must be fewer than rows
    EXPECT_NO_THROW(SetUpWindow(s, 12, 15, 29));
    // The sample itself must have points and an end above its start; no points, a descending range
    // and an empty range each throw.
    EXPECT_THROW(SetUpWindow(Flat(0, 10, 20, 1), 0, 0, 0), QuantError);
    EXPECT_THROW(SetUpWindow(Flat(10, 20, 10, 1), 0, 0, 0), QuantError);
    EXPECT_THROW(SetUpWindow(Flat(10, 20, 20, 1), 0, 0, 0), QuantError);
}

TEST(QuantDesign, CopySampleWindow) {
    std::vector<float> series(20);
    // Each value is its index plus 1, so a copied value shows where it came from.
    for (int i = 0; i < 20; ++i) series[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    QuantVector y;
    bool forced = false;
    // f = whole part of (12.5 - 10) * 2 - 1 = 4: y[i] = series[3 + i].
    ASSERT_EQ(CopySampleWindow(5, y, series.data(), 10, 12.5f, 20, 2, &forced), 0);
    // The i in the note above counts from 1, so y(0) is series[4] = 5 and y(4) is series[8] = 9.
    EXPECT_EQ(y(0), 5.0f);
    EXPECT_EQ(y(4), 9.0f);
    EXPECT_FALSE(forced);
    // f = 0: the last row is set to 0.
    ASSERT_EQ(CopySampleWindow(5, y, series.data(), 10, 10, 20, 2, &forced), 0);
    EXPECT_EQ(y(0), 1.0f);
    EXPECT_EQ(y(3), 4.0f);
    EXPECT_EQ(y(4), 0.0f);
    EXPECT_TRUE(forced);
    // Copying stops before f + i reaches n; the rows after stay 0.
    ASSERT_EQ(CopySampleWindow(8, y, series.data(), 10, 17, 20, 2, &forced), 0);  // f = 13
    // y(5) comes from series[18]. The next row would take series[19] = 20, but there f + i = 13 +
    // 7 reaches n, so the last point of the series is not copied.
    EXPECT_EQ(y(5), 19.0f);
    EXPECT_EQ(y(6), 0.0f);
    EXPECT_EQ(y(7), 0.0f);
    EXPECT_EQ(CopySampleWindow(5, y, series.data(), 10, 20, 20, 2), 1);  // f = 19 = n - 1
}

TEST(QuantDesign, PlacementRows) {
    std::vector<float> ref(12);
    for (int i = 0; i < 12; ++i) ref[static_cast<std::size_t>(i)] = static_cast<float>(100 + i);
    // No reference value equals -1, so none of these columns can pass for a copy of the sample.
    const QuantVector y = QuantVector::Constant(10, -1.0f);
    {
        QuantMatrix A = QuantMatrix::Zero(10, 1);
        ColumnWriter c(A, 1, y, 10);
        // The limit of 8 is the 12 reference points less 4, so the last two rows keep the zeros
        // the matrix started with.
        PlaceReferenceAligned(c, 10, ref.data(), 12);  // m = min(10, 8)
        EXPECT_EQ(Column(A, 1), (std::vector<float>{100, 101, 102, 103, 104, 105, 106, 107, 0, 0}));
    }
    {
        // shift 3 steps: o = 2; k' = 8; rows j + 2 clamped to 7, then raised to 1.
        QuantMatrix A = QuantMatrix::Zero(10, 1);
        ColumnWriter c(A, 1, y, 10);
        ASSERT_EQ(PlaceReferenceLater(c, 10, ref.data(), 12, 3.0f, 1.0f), 0);
        // Counting j from 0, entries 5, 6 and 7 all land on row 7 after clamping. The last write
        // wins, which is why 107 follows 104.
        EXPECT_EQ(Column(A, 1), (std::vector<float>{0, 100, 101, 102, 103, 104, 107, 0, 0, 0}));
    }
    {
        // shift -3 steps: o = 2; row r takes ref[r + 1] while r + 1 < 9.
        QuantMatrix A = QuantMatrix::Zero(10, 1);
        ColumnWriter c(A, 1, y, 10);
        ASSERT_EQ(PlaceReferenceEarlier(c, 10, ref.data(), 12, -3.0f, 1.0f), 0);
        EXPECT_EQ(Column(A, 1), (std::vector<float>{102, 103, 104, 105, 106, 107, 108, 0, 0, 0}));
    }
    {
        // Less than a step early: o = -1 would read before the reference; that row stays empty.
        QuantMatrix A = QuantMatrix::Zero(10, 1);
        ColumnWriter c(A, 1, y, 10);
        // Half a step truncates to 0 and o is one less, so row r takes ref[r - 2]: row 1 has no
        // source and row 2 gets ref[0] = 100.
        ASSERT_EQ(PlaceReferenceEarlier(c, 10, ref.data(), 12, -0.5f, 1.0f), 0);
        EXPECT_EQ(Column(A, 1), (std::vector<float>{0, 100, 101, 102, 103, 104, 105, 106, 107, 108}));
    }
    {
        QuantMatrix A = QuantMatrix::Zero(10, 1);
        ColumnWriter c(A, 1, y, 10);
        // References this short leave nothing to place (4 - 4 = 0 and 3 - 3 = 0), and the return
        // value 1 reports it.
        EXPECT_EQ(PlaceReferenceLater(c, 10, ref.data(), 4, 3.0f, 1.0f), 1);   // k' = 0
        EXPECT_EQ(PlaceReferenceEarlier(c, 10, ref.data(), 3, -3.0f, 1.0f), 1);  // m = 0
    }
}

TEST(QuantDesign, AColumnThatCopiesTheSampleIsEmptied) {
    std::vector<float> ref{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QuantVector y(6);
    y << 1, 2, 3, 4, 5, 0;  // the last row forced to 0
    QuantMatrix A = QuantMatrix::Zero(6, 2);
    {
        // The last argument is the number of rows compared with y. The column receives 1 to 6, so
        // row 6 holds 6 against the forced 0 and the column survives.
        ColumnWriter c(A, 1, y, 6);  // compared over every row: row 6 differs
        PlaceReferenceAligned(c, 6, ref.data(), 10);
        c.Finish();
    }
    {
        // With five rows compared, 1 to 5 match y completely and the column is emptied. Without
        // the shorter count, a forced last row would hide a true copy.
        ColumnWriter c(A, 2, y, 5);  // the forced row is not compared
        PlaceReferenceAligned(c, 6, ref.data(), 10);
        c.Finish();
    }
    EXPECT_EQ(A(0, 0), 1.0f);
    EXPECT_EQ(A.col(1).squaredNorm(), 0.0f);
}

TEST(QuantDesign, ZeroBelowPeakFraction) {
    QuantMatrix A(3, 3);
    A << 10, -1, 0.05f,
          1,  -2, 0.005f,
          0.5f, -3, 0;
    ZeroBelowPeakFraction(3, 3, A, 0.1f);
    EXPECT_EQ(A(0, 0), 10.0f);
    EXPECT_EQ(A(1, 0), 1.0f);   // exactly the floor stays
    EXPECT_EQ(A(2, 0), 0.0f);
    EXPECT_EQ(A.col(1).squaredNorm(), 0.0f);  // max counted from 0: everything negative goes
    EXPECT_EQ(A(0, 2), 0.05f);  // floor 0.1 * 0.05
    // In float, 0.1f * 0.05f rounds to just above 0.005f, so this entry falls below its floor. In
    // the first column 0.1f * 10 rounds to exactly 1, which is why the 1 there stays.
    EXPECT_EQ(A(1, 2), 0.0f);
}

TEST(QuantSvd, KeepLargestReferences) {
    std::vector<float> P{0.5f, 0.0f, 2.0f, 1.0f, 0.25f};
    std::vector<std::uint8_t> flags{1, 1, 1, 1, 1};
    // The two largest values, 2 and 1, sit at indices 2 and 3; the other flags are cleared in
    // place.
    KeepLargestReferences(P, 5, flags, 2);
    EXPECT_EQ(flags, (std::vector<std::uint8_t>{0, 0, 1, 1, 0}));
}

TEST(QuantSvd, DecompositionLeavesTheLastThreeRowsOut) {
    QuantMatrix A(7, 2);
    A << 1, 0, 0, 1, 1, 1, 2, 1, 5, 5, 7, 1, 3, 2;
    QuantVector y(7);
    // The first four values fit x = (2, 3) exactly. The last three are huge, so any of them
    // leaking into the solution would show at once.
    y << 2, 3, 5, 7, 1000, -1000, 50;
    const TallSvd tall = DecomposeTall(A, y);
    Eigen::BDCSVD<QuantMatrix> svd(A, Eigen::ComputeThinU | Eigen::ComputeThinV);
    EXPECT_TRUE(tall.w.isApprox(svd.singularValues(), 1e-5f));
    // U'y over rows 1 .. 4, compared through V, which fixes the signs of both.
    const QuantMatrix U = svd.matrixU();
    const Eigen::Vector2f direct = svd.matrixV() * (U.topRows(4).transpose() * y.head(4));
    const Eigen::Vector2f viaQr = tall.V * tall.uty;
    EXPECT_NEAR(direct(0), viaQr(0), 1e-3f);
    EXPECT_NEAR(direct(1), viaQr(1), 1e-3f);

    QuantVector x;
    SolveSvdTruncated(tall.uty, tall.w, tall.V, x);
    // A'A over all seven rows is (89, 41; 41, 33) and A'y over the first four is (21, 15), giving
    // x of about (0.062, 0.377). It is not (2, 3), because the full matrix still weighs on the
    // result.
    const Eigen::MatrixXd Ad = A.topRows(4).cast<double>();
    // Rows 5 .. 7 still shape the decomposition; only their y values are dropped.
    const Eigen::Vector2d expected = (A.cast<double>().transpose() * A.cast<double>()).inverse() *
                                     (Ad.transpose() * y.head(4).cast<double>());
    EXPECT_NEAR(x(0), expected(0), 1e-4);
    EXPECT_NEAR(x(1), expected(1), 1e-4);

    QuantVector w = tall.w;
    // Each direction contributes V.col(k) * uty(k) / w(k). A zero in w must skip its term rather
    // than divide by it, so only the first direction remains.
    w(1) = 0;  // a zeroed singular value drops its direction
    SolveSvdTruncated(tall.uty, w, tall.V, x);
    EXPECT_NEAR(x(0), tall.V(0, 0) * tall.uty(0) / w(0), 1e-5f);
    EXPECT_NEAR(x(1), tall.V(1, 0) * tall.uty(0) / w(0), 1e-5f);
}

TEST(QuantSvd, DeviationsAreTheCovarianceDiagonal) {
    QuantMatrix A(5, 2);
    A << 1, 0.5f, 2, 1, 0, 3, 1, 1, 4, 0;
    Eigen::BDCSVD<QuantMatrix> svd(A, Eigen::ComputeThinU | Eigen::ComputeThinV);
    // Each deviation is the root of the sum over k of (V(i, k) / w(k)) squared, with no scaling by
    // the residual. Here A'A is (22, 3.5; 3.5, 11.25), so the deviations are about 0.219 and
    // 0.306.
    const QuantVector err = SvdDeviations(svd.matrixV(), svd.singularValues());
    const Eigen::MatrixXd Ad = A.cast<double>();
    const Eigen::MatrixXd cov = (Ad.transpose() * Ad).inverse();
    EXPECT_NEAR(err(0), std::sqrt(cov(0, 0)), 1e-5);
    EXPECT_NEAR(err(1), std::sqrt(cov(1, 1)), 1e-5);
}

namespace {

// Holds the references that the sample is mixed from and later solved against. Seeds are fixed, so
// each run sees the same data. Call Make before Mix, which indexes into refs.
struct MixtureCase : ::testing::Test {
    static constexpr std::int32_t n = 2500;
    ReferenceList refs;
    void Make(int count) {
        for (int i = 0; i < count; ++i) refs.Patterns().push_back(syn::Reference(n, static_cast<std::uint32_t>(i + 1)));
    }
    // Takes indices from 0 with one weight each. References peak at 1, so a weight is also that
    // reference's peak height in the mixture; the default noise stays within 0.002 either way.
    QuantPattern Mix(const std::vector<int>& which, const std::vector<double>& weights, double noise = 0.004) {
        std::vector<const QuantPattern*> p;
        for (int i : which) p.push_back(&refs.Patterns()[static_cast<std::size_t>(i)]);
        return syn::Mixture(p, weights, noise, 99);
    }
};

}  // namespace

TEST_F(MixtureCase, TwoReferencesAndAnUnrelatedOneAreRecovered) {
    Make(3);
    const QuantPattern sample = Mix({0, 1}, {0.3, 0.7});
    SvdSettings s;
    s.maxRefs = 4;
    s.peakFraction = 0.001f;
    s.singularTolerance = 1e-5f;
    // Limits far outside the sample clamp to its whole range.
    const SvdOutcome out = RunSvdAnalysis(sample, -1e30f, 1e30f, refs, s);
    // Scales come back as the mixing weights themselves, although the references and the sample
    // carry different maxIntensity values.
    EXPECT_NEAR(out.scale[0], 0.3f, 0.003f);
    EXPECT_NEAR(out.scale[1], 0.7f, 0.007f);
    EXPECT_LT(out.scale[2], 0.01f);
    EXPECT_GT(out.deviation[0], 0.0f);
}

TEST_F(MixtureCase, IgnoredAndOutOfWindowReferencesTakeNoPart) {
    Make(4);
    refs.Patterns()[2].ignore = 1;
    refs.Patterns()[3].start = 70;  // begins after the sample ends
    refs.Patterns()[3].end = 120;
    const SvdOutcome out = RunSvdAnalysis(Mix({0, 1}, {0.5, 0.5}), 0, 0, refs, SvdSettings{});
    // Results stay indexed by position in the reference list: a reference left out keeps its slot,
    // with flag, scale and deviation 0.
    EXPECT_EQ(out.flags[2], 0);
    EXPECT_EQ(out.flags[3], 0);
    EXPECT_EQ(out.scale[2], 0.0f);
    EXPECT_EQ(out.deviation[3], 0.0f);
    EXPECT_NEAR(out.scale[0], 0.5f, 0.005f);
}

TEST_F(MixtureCase, EntriesBeyondAHundredCountAsZero) {
    Make(2);
    const QuantPattern sample = Mix({0}, {0.5});
    // Entries become 150 to 151, all of which count as 0, so the column is empty and its scale
    // must be 0 rather than a division by nothing.
    for (float& v : refs.Patterns()[1].series) v = 150.0f + v;  // every entry beyond 100
    const SvdOutcome out = RunSvdAnalysis(sample, 0, 0, refs, SvdSettings{});
    EXPECT_NEAR(out.scale[0], 0.5f, 0.005f);
    EXPECT_EQ(out.scale[1], 0.0f);
}

TEST_F(MixtureCase, PassesKeepFifteenThenMaxRefs) {
    Make(20);
    std::vector<int> all;
    std::vector<double> weights;
    for (int i = 0; i < 20; ++i) {
        all.push_back(i);
        weights.push_back(0.05 + 0.01 * i);  // reference 20 strongest
    }
    // Neighbouring weights differ by only 0.01, so the noise is kept well below that for the
    // ranking to hold.
    const QuantPattern sample = Mix(all, weights, 0.0005);
    SvdSettings s;
    s.maxRefs = 6;
    s.passes = 3;
    SvdOutcome out = RunSvdAnalysis(sample, 0, 0, refs, s);
    int used = 0;
    for (int i = 0; i < 20; ++i) used += out.flags[static_cast<std::size_t>(i)];
    EXPECT_EQ(used, 6);
    // The six strongest are indices 14 to 19, with weights 0.19 to 0.24.
    for (int i = 14; i < 20; ++i) EXPECT_EQ(out.flags[static_cast<std::size_t>(i)], 1) << i;

    // Two passes: the second keeps 6 of the first pass's 15 and no pass follows; each kept
    // reference still carries its own scale from the pass that solved for 15.
    s.passes = 2;
    out = RunSvdAnalysis(sample, 0, 0, refs, s);
    used = 0;
    for (int i = 0; i < 20; ++i) {
        const auto k = static_cast<std::size_t>(i);
        used += out.flags[k];
        if (out.flags[k]) EXPECT_NEAR(out.scale[k], weights[k], 0.05) << i;
        else EXPECT_EQ(out.scale[k], 0.0f);
    }
    EXPECT_EQ(used, 6);
}

TEST_F(MixtureCase, MaxRefsOutsideOneToFourteenCountsAsSix) {
    Make(10);
    std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const QuantPattern sample = Mix(all, {.1, .2, .3, .4, .5, .6, .7, .8, .9, 1.0});
    // 15 lies just above the accepted range, 0 just below it.
    for (int maxRefs : {0, 15, -3}) {
        SvdSettings s;
        s.maxRefs = maxRefs;
        const SvdOutcome out = RunSvdAnalysis(sample, 0, 0, refs, s);
        int used = 0;
        for (auto f : out.flags) used += f;
        EXPECT_EQ(used, 6) << maxRefs;
    }
    SvdSettings s;
    s.maxRefs = 4;
    const SvdOutcome out = RunSvdAnalysis(sample, 0, 0, refs, s);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out.flags[static_cast<std::size_t>(i)], i >= 6 ? 1 : 0) << i;
    // The sample still contains the six dropped references, whose overlapping peaks pull on the
    // remaining scales, hence the wide tolerance.
    EXPECT_NEAR(out.scale[9], 1.0f, 0.2f);  // solved for the four only
}

TEST_F(MixtureCase, AReferenceEqualToTheSampleIsLeftOut) {
    Make(3);
    QuantPattern sample = refs.Patterns()[1];
    refs.Patterns()[1].maxIntensity = sample.maxIntensity;
    // The copied reference would fit with scale 1 and explain everything; its column is emptied
    // instead, so its scale is 0.
    const SvdOutcome out = RunSvdAnalysis(sample, 0, 0, refs, SvdSettings{});
    EXPECT_EQ(out.scale[1], 0.0f);
}

// Data that cannot be solved raises QuantError instead of returning an outcome of zeros.
TEST_F(MixtureCase, DataFailures) {
    Make(3);
    const QuantPattern sample = Mix({0}, {1.0});
    for (auto& r : refs.Patterns()) r.ignore = 1;
    EXPECT_THROW(RunSvdAnalysis(sample, 0, 0, refs, SvdSettings{}), QuantError);  // no reference left
    QuantPattern tiny = Flat(3, 10, 60, 1);
    EXPECT_THROW(RunSvdAnalysis(tiny, 0, 0, refs, SvdSettings{}), QuantError);  // rows not above records
}
