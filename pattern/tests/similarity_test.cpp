/*
 * Checks the similarity measures for patterns against hand-worked numbers, a slow count by
 * definition and scipy. Profiles are wrapped in records and passed to the exported matching
 * functions, whose results must equal the plain measures run directly on the window of points that
 * CommonRange picks, at 50 points per x unit. The last part compares rankings kept with a record
 * against fresh ones, also after the record's values change. Random input comes from fixed seeds,
 * so runs repeat; comparisons that need scipy or the measured files are skipped without them.
 */
#include "pattern/similarity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "pattern/pattern_handles.h"
#include "pattern/reader_exports.h"
#include "pattern/similarity_exports.h"
#include "pattern/statistics.h"
#include "pattern/tests/similarity_fixtures.h"

namespace trov::pattern {
namespace {

using test::SyntheticProfile;
using test::TestPattern;

// Kendall's tau-b by its definition over all pairs, to check the O(n log n) count against.
double KendallByPairs(const std::vector<float>& a, const std::vector<float>& b) {
    // n1 and n2 count the pairs not tied in a and in b; score is agreeing minus opposing pairs.
    // For a = {1, 2, 2} and b = {1, 2, 3} two pairs agree and the third is tied in a alone, so n1
    // = 2, n2 = 3, score = 2 and tau = 2 / sqrt(6), about 0.816. A constant series makes its count
    // 0 and the quotient undefined.
    long long n1 = 0, n2 = 0, score = 0;
    for (std::size_t j = 0; j + 1 < a.size(); ++j)
        for (std::size_t k = j + 1; k < a.size(); ++k) {
            const float d1 = a[j] - a[k], d2 = b[j] - b[k];
            if (d1 != 0.0f && d2 != 0.0f) {
                ++n1;
                ++n2;
                score += (d1 > 0) == (d2 > 0) ? 1 : -1;
            } else {
                if (d1 != 0.0f) ++n1;
                if (d2 != 0.0f) ++n2;
            }
        }
    return score / (std::sqrt(static_cast<double>(n1)) * std::sqrt(static_cast<double>(n2)));
}

TEST(CommonRange, SampleFrom5To50AgainstReferenceFrom10To60) {
    // The overlap 10 to 50 holds 40 * 50 = 2000 steps, less one gives 1999. The sample enters it
    // (10 - 5) * 50 = 250 points in, the reference at its first point.
    const auto w = CommonRange(5.0f, 50.0f, 10.0f, 60.0f, {});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->count, 1999);
    EXPECT_EQ(w->first1, 250);
    EXPECT_EQ(w->first2, 0);
}

// A pattern compared with itself: the first points of its series, as many as its range holds at
// 50 per x unit less one, cut to the series; none when fewer than ten remain.
TEST(CommonRange, PointsComparedWithItself) {
    // 55 units give 55 * 50 - 1 = 2749 points, and a series of 2000 caps that at 2000. The range
    // 28.3 to 28.5 gives 10 - 1 = 9, below the ten required, as is a series of 9 points; a
    // reversed range gives none either.
    EXPECT_EQ(PointsComparedWithItself(5.0f, 60.0f, 2751), 2749);
    EXPECT_EQ(PointsComparedWithItself(5.0f, 60.0f, 2000), 2000);
    EXPECT_EQ(PointsComparedWithItself(28.3f, 28.5f, 2001), 0);
    EXPECT_EQ(PointsComparedWithItself(5.0f, 60.0f, 9), 0);
    EXPECT_EQ(PointsComparedWithItself(60.0f, 5.0f, 2751), 0);
}

TEST(CommonRange, ShiftLimitsAndNegativeStarts) {
    RangeOptions shifted;
    // The reference moves to 10.5 .. 20.5, so the overlap 10.5 to 20 gives 9.5 * 50 - 1 = 474
    // points and the sample starts 25 points in.
    shifted.shift = 25.0f;  // half an x unit
    auto w = CommonRange(10.0f, 20.0f, 10.0f, 20.0f, shifted);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->first1, 25);
    EXPECT_EQ(w->first2, 0);
    EXPECT_EQ(w->count, 474);

    RangeOptions below;
    below.shift = -100.0f;  // start 1 - 2 = -1
    below.raiseNegativeStart = true;
    w = CommonRange(0.0f, 10.0f, 1.0f, 11.0f, below);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->first2, 0);  // the reference starts at 0, where the sample does
    // Without raising, the reference keeps its start at -1 and reaches the sample's start at 0
    // after 50 points.
    below.raiseNegativeStart = false;
    w = CommonRange(0.0f, 10.0f, 1.0f, 11.0f, below);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->first2, 50);

    RangeOptions limits;
    limits.limits = true;
    limits.from = 12.0f;
    limits.to = 14.0f;
    // Limits 12 to 14 start (12 - 10) * 50 = 100 points in and leave 2 * 50 - 1 = 99 points.
    w = CommonRange(10.0f, 20.0f, 10.0f, 20.0f, limits);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->first1, 100);
    EXPECT_EQ(w->count, 99);
    limits.from = 2.0f;  // outside: no change
    limits.to = 40.0f;
    w = CommonRange(10.0f, 20.0f, 10.0f, 20.0f, limits);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->first1, 0);
    EXPECT_EQ(w->count, 499);

    // Ranges that merely touch at 20 have no overlap, so there is no window.
    EXPECT_FALSE(CommonRange(10.0f, 20.0f, 20.0f, 30.0f, {}));
}

TEST(SpearmanMatch, IdenticalPatternsCorrelatePerfectly) {
    const auto y = SyntheticProfile(1000, 10.0f, 1);
    TestPattern a(10.0f, 10.0f + 999 / 50.0f, y), b(10.0f, 10.0f + 999 / 50.0f, y);
    // The outputs start from values that the results below cannot have, which shows that the calls
    // set them.
    float pearson = -5.0f;
    EXPECT_FLOAT_EQ(Spearman_Match(a.h, b.h, &pearson), 1.0f);
    EXPECT_FLOAT_EQ(pearson, 1.0f);
    float kendallOut = 9;
    std::int32_t out = 7;
    EXPECT_FLOAT_EQ(Kendall_Match(a.h, b.h, &out), 1.0f);
    EXPECT_EQ(out, 0);
    out = 7;
    EXPECT_FLOAT_EQ(Brent_Match_Parametric(a.h, b.h, &out, &kendallOut), 1.0f);
    EXPECT_EQ(out, 0);
    EXPECT_FLOAT_EQ(kendallOut, 1.0f);
}

TEST(SpearmanMatch, ComparesTheCommonRangeOfBothSeries) {
    const auto ys = SyntheticProfile(2251, 5.0f, 2);   // 5 .. 50
    const auto yr = SyntheticProfile(2501, 10.0f, 3);  // 10 .. 60
    TestPattern s(5.0f, 50.0f, ys), r(10.0f, 60.0f, yr);
    float pearson = 0;
    const float rs = Spearman_Match(s.h, r.h, &pearson);
    EXPECT_EQ(rs, SpearmanCorrelation(ys.data() + 250, yr.data(), 1999));
    EXPECT_EQ(pearson, PearsonCorrelation(ys.data() + 250, yr.data(), 1999));
    EXPECT_EQ(Spearman_Match(s.h, r.h, nullptr), rs);

    // Shifted by 25 points (half a unit): the reference window starts 0.5 later.
    const float shifted = Spearman_Match2(s.h, r.h, 25.0f, &pearson);
    EXPECT_EQ(shifted, SpearmanCorrelation(ys.data() + 275, yr.data(), 1974));
    // Limits inside the common range narrow it; outside they change nothing.
    EXPECT_EQ(Spearman_Match_range(s.h, r.h, 0.0f, &pearson, 20.0f, 30.0f),
              SpearmanCorrelation(ys.data() + 750, yr.data() + 500, 499));
    EXPECT_EQ(Spearman_Match_range(s.h, r.h, 0.0f, &pearson, 1.0f, 90.0f), rs);
}

// A comparison that cannot be made returns 0 and also sets pearson to 0; the 3 stored beforehand
// shows that it is really written. The cases are a series of nine points, an overlap that is too
// small, ranges that do not meet and a null handle.
TEST(SpearmanMatch, ShortSeriesAndEmptyRangesGiveZero) {
    TestPattern nine(10.0f, 10.16f, std::vector<float>(9, 1.0f));
    TestPattern ten(10.0f, 10.18f, {1, 5, 2, 8, 3, 9, 4, 7, 6, 0});
    float pearson = 3.0f;
    EXPECT_EQ(Spearman_Match(nine.h, ten.h, &pearson), 0.0f);
    EXPECT_EQ(pearson, 0.0f);
    // Five points make a series for the range form, but two of them meet over three compared
    // points only: too little overlap to be compared, as if there were none.
    TestPattern five(10.0f, 10.08f, {1, 2, 3, 4, 5}), fiveToo(10.0f, 10.08f, {1, 2, 3, 4, 5});
    pearson = 3.0f;
    EXPECT_EQ(Spearman_Match_range(five.h, fiveToo.h, 0.0f, &pearson, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(pearson, 0.0f);
    EXPECT_EQ(Spearman_Match(five.h, fiveToo.h, &pearson), 0.0f);
    TestPattern apart(30.0f, 30.18f, {1, 5, 2, 8, 3, 9, 4, 7, 6, 0});
    pearson = 3.0f;
    EXPECT_EQ(Spearman_Match(ten.h, apart.h, &pearson), 0.0f);
    EXPECT_EQ(pearson, 0.0f);
    EXPECT_EQ(Spearman_Match(0, ten.h, &pearson), 0.0f);
}

TEST(SpearmanMatch, FallsBackToTheRawProfileAndStaysInsideACoarseSeries) {
    // Only a raw profile at 10 points per unit: the compared run is cut at its end.
    std::vector<float> raw(101);
    // 101 is prime, so k * 37 % 101 takes each value from 0 to 100 once (0, 37, 74, 10, ...): a
    // scrambled series without ties.
    for (std::size_t k = 0; k < raw.size(); ++k) raw[k] = static_cast<float>((k * 37) % 101);
    // The range of 10 units asks for 10 * 50 - 1 = 499 points, but the series holds 101, so an
    // uncut run would read past its end.
    TestPattern a(10.0f, 20.0f, raw, false), b(10.0f, 20.0f, raw, false);
    float pearson = 0;
    EXPECT_FLOAT_EQ(Spearman_Match(a.h, b.h, &pearson), 1.0f);
    EXPECT_FLOAT_EQ(pearson, 1.0f);
}

TEST(SpearmanMatch, ColumnsOfSingles) {
    std::vector<float> x = {1, 2, 3, 4, 5, 6}, y = {2, 1, 4, 3, 6, 5};
    Variant cx = Variant::Array(SafeArray::FromValues(VT_R4, x.data(), 6));
    Variant cy = Variant::Array(SafeArray::FromValues(VT_R4, y.data(), 6));
    float pearson = 0;
    EXPECT_FLOAT_EQ(Spearman_Match_columns(&cx, &cy, 6, &pearson), SpearmanCorrelation(x.data(), y.data(), 6));
    EXPECT_FLOAT_EQ(pearson, PearsonCorrelation(x.data(), y.data(), 6));
    Variant byRef = Variant::ByRef(cx);
    EXPECT_FLOAT_EQ(Spearman_Match_columns(&byRef, &cx, 6, &pearson), 1.0f);
    std::vector<double> d = {1, 2, 3};
    // An array of doubles is refused: the result is 0 and, unlike in the pattern forms, pearson
    // keeps its old value.
    Variant doubles = Variant::Array(SafeArray::FromValues(VT_R8, d.data(), 3));
    pearson = 5;
    EXPECT_EQ(Spearman_Match_columns(&doubles, &cx, 3, &pearson), 0.0f);
    EXPECT_EQ(pearson, 5.0f);
}

TEST(SpearmanCorrelation, MidRanksForTies) {
    // Ties in both series: the tie-corrected formula equals Pearson's r of the mid-ranks.
    const std::vector<float> a = {1, 2, 2, 3, 4, 4, 4, 5}, b = {2, 2, 1, 5, 5, 3, 4, 6};
    std::vector<double> ra(a.size()), rb(b.size());
    RunRanks(a.data(), 8, ra.data());
    RunRanks(b.data(), 8, rb.data());
    // RunRanks yields twice the mid-rank, which stays a whole number. The two values 2 share
    // places 2 and 3, mean 2.5, stored as 5; the three values 4 share places 5 to 7, mean 6,
    // stored as 12. The factor 2 cancels in Pearson's r below.
    EXPECT_EQ(ra, (std::vector<double>{2, 5, 5, 8, 12, 12, 12, 16}));
    double ma = 0, mb = 0;
    for (int k = 0; k < 8; ++k) ma += ra[k] / 8, mb += rb[k] / 8;
    double sab = 0, saa = 0, sbb = 0;
    for (int k = 0; k < 8; ++k) {
        sab += (ra[k] - ma) * (rb[k] - mb);
        saa += (ra[k] - ma) * (ra[k] - ma);
        sbb += (rb[k] - mb) * (rb[k] - mb);
    }
    EXPECT_NEAR(SpearmanCorrelation(a.data(), b.data(), 8), sab / std::sqrt(saa * sbb), 1e-7);
}

TEST(SpearmanCorrelation, WindowRanksFromTheWholeOrderEqualRanksOfTheRun) {
    const auto y = SyntheticProfile(600, 0.0f, 4, 0.0f, true);  // whole counts: many ties
    const auto order = RankOrder(y.data(), 600);
    // One order of the full series must serve any window of it. The pairs cover the whole run, an
    // inner window, two points and the last point alone; ranks and the returned tie terms must
    // agree exactly.
    for (auto [first, count] : {std::pair{0, 600}, std::pair{17, 300}, std::pair{250, 2}, std::pair{599, 1}}) {
        std::vector<double> fromOrder(static_cast<std::size_t>(count)), direct(static_cast<std::size_t>(count));
        const double t1 = WindowRanks(order, y.data(), first, count, fromOrder.data());
        const double t2 = RunRanks(y.data() + first, count, direct.data());
        EXPECT_EQ(fromOrder, direct);
        EXPECT_EQ(t1, t2);
    }
}

TEST(SpearmanCorrelation, RankOrderIsAStableSortByValue) {
    // Unsigned order of the mapped bits is numeric order, -0 before +0, every NaN last.
    auto key = [](float v) {
        // NaNs of either sign become one value, so they tie with each other and keep their
        // original order.
        if (std::isnan(v)) v = std::numeric_limits<float>::quiet_NaN();
        const auto bits = std::bit_cast<std::uint32_t>(v);
        // Negative values are complemented, so a larger magnitude sorts earlier; others get the
        // top bit set and land above them. -0 maps to 0x7FFFFFFF and +0 to 0x80000000, directly
        // after it.
        return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
    };
    std::mt19937 random(9);
    std::uniform_int_distribution<int> counts(0, 40);
    std::normal_distribution<float> normal(0.0f, 100.0f);
    for (int size : {5, 255, 256, 2500, 9000}) {
        std::vector<float> y(static_cast<std::size_t>(size));
        for (std::size_t k = 0; k < y.size(); ++k) {
            switch (k % 5) {
                case 0: y[k] = static_cast<float>(counts(random)); break;  // many ties
                case 1: y[k] = normal(random); break;
                case 2: y[k] = k % 3 ? -0.0f : 0.0f; break;
                case 3: y[k] = k % 4 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity(); break;
                default: y[k] = k % 2 ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::quiet_NaN();
            }
        }
        // Without shuffling, the kind of value would follow from the index modulo 5.
        std::shuffle(y.begin(), y.end(), random);
        std::vector<std::int32_t> expected(y.size());
        std::iota(expected.begin(), expected.end(), 0);
        // Stability matters because the index lists are compared element by element: equal keys
        // must stay in index order.
        std::stable_sort(expected.begin(), expected.end(), [&](std::int32_t a, std::int32_t b) { return key(y[a]) < key(y[b]); });
        EXPECT_EQ(RankOrder(y.data(), size), expected) << size;
    }
}

TEST(KendallTau, CountsEqualThoseOfEveryPair) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> small(0, 6);
    // Values 0 to 6 over 300 points make ties plentiful. In odd rounds b is independent of a; in
    // even rounds it is a plus 0 to 3 in half steps, so the two rise together.
    for (int round = 0; round < 5; ++round) {
        std::vector<float> a(300), b(300);
        for (std::size_t k = 0; k < a.size(); ++k) {
            a[k] = static_cast<float>(small(random));
            b[k] = round % 2 ? static_cast<float>(small(random)) : a[k] + static_cast<float>(small(random)) * 0.5f;
        }
        EXPECT_DOUBLE_EQ(KendallTau(a.data(), b.data(), 300).tau, KendallByPairs(a, b)) << round;
    }
    const std::vector<float> x = {1, 2, 3, 4}, y = {4, 3, 2, 1};
    const KendallResult r = KendallTau(x.data(), y.data(), 4);
    EXPECT_DOUBLE_EQ(r.tau, -1.0);
    // Without ties the variance of tau is (4n + 10) / (9n(n - 1)), which for n = 4 is 26 / 108.
    // All six pairs oppose, so tau is -1 and z about -2.04; the probability is two-sided.
    const double z = -1.0 / std::sqrt(26.0 / 108.0);
    EXPECT_DOUBLE_EQ(r.z, z);
    EXPECT_NEAR(r.probability, std::erfc(std::fabs(z) / std::sqrt(2.0)), 1e-14);
}

TEST(KendallPeaks, RangesAreKeptInsideTheSeries) {
    const auto y = SyntheticProfile(200, 10.0f, 5);
    TestPattern a(10.0f, 13.98f, y), b(10.0f, 13.98f, y);
    float tau = 0, probability = 0;
    // The ends 500 and 200 lie past the last index 199 and have to be cut to it, or the call would
    // read beyond the series.
    EXPECT_EQ(Kendall_Peaks(a.h, b.h, 0, 500, 0, 200, &tau, &probability, 0), 0);
    EXPECT_FLOAT_EQ(tau, 1.0f);
    EXPECT_GT(probability, 0.0f);  // exactly 0 would be replaced by 1e-7
    EXPECT_LE(probability, 1e-7f);
    TestPattern shortOne(10.0f, 10.16f, std::vector<float>(9, 1.0f));
    // The return code is 0 here as in the call above, so the untouched 5 is what shows that
    // nothing was compared.
    tau = 5;
    EXPECT_EQ(Kendall_Peaks(a.h, shortOne.h, 1, 8, 1, 8, &tau, &probability, 0), 0);
    EXPECT_EQ(tau, 5.0f);  // nothing set
}

TEST(KolSmirPeakMatch, RangesAreCutAndEmptyRangesReported) {
    const std::vector<float> s = {9, 1, 2, 3, 4, 5}, r = {8, 3, 4, 5, 6, 7, 8};
    TestPattern a(10.0f, 10.1f, s), b(10.0f, 10.12f, r);
    float d = 0, p = 0, pearson = 0;
    // to1 beyond the sample is cut to its last point; from 0 starts at index 1.
    EXPECT_EQ(KolSmir_Peak_Match(a.h, b.h, 0, 40, 0, 2, &d, &p, &pearson), 0);
    // The sample range 0 to 40 becomes indices 1 to 5 and the reference range 0 to 2 becomes 1 to
    // 2, so the leading 9 and 8 stay out. The distributions differ most at value 2, by 2/5 - 0 =
    // 0.4. Pearson's r needs pairs, so it runs over the shorter length, 2.
    std::vector<float> x = {1, 2, 3, 4, 5}, y = {3, 4};
    const auto expected = KolmogorovSmirnovTwoSample(x.data(), 5, y.data(), 2);
    EXPECT_FLOAT_EQ(d, static_cast<float>(expected.d));
    EXPECT_FLOAT_EQ(p, static_cast<float>(expected.probability));
    EXPECT_FLOAT_EQ(pearson, PearsonCorrelation(s.data() + 1, r.data() + 1, 2));
    // An empty range: d 0 and probability 1e-7.
    EXPECT_EQ(KolSmir_Peak_Match(a.h, b.h, 4, 2, 1, 3, &d, &p, &pearson), 0);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(p, 1e-7f);
    // A pattern without points: d 1, probability 0.
    TestPattern empty;
    // An empty pattern gives the opposite outcome to an empty range, d 1 instead of 0, with the
    // same return code.
    EXPECT_EQ(KolSmir_Peak_Match(a.h, empty.h, 1, 3, 1, 3, &d, &p, &pearson), 0);
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(p, 0.0f);
}

TEST(FullProfileDistance, SelfIsZeroAndOnlyPositivePointsCount) {
    const auto y = SyntheticProfile(500, 10.0f, 6);
    // The series refers to the values in y without owning them, so y has to stay alive and unmoved
    // while it is used.
    const PatternSeries a{y.data(), 500, 10.0f, 10.0f + 499 / 50.0f};
    EXPECT_EQ(FullProfileDistance(a, a, 0.0f, 0.0f, 0.0f), 0.0f);
    const std::vector<float> p = {-1, 0, 2, 4, -3, 6}, q = {-5, 0, 1, 8, -1, 6};
    // Counted: points 2, 3 and 5 (both non-positive elsewhere): (1 + 4 + 0) / 3.
    EXPECT_FLOAT_EQ(MeanAbsoluteDifference(p.data(), q.data(), 6), 5.0f / 3.0f);
    // With no point to count, the mean is defined as 0 instead of dividing by zero.
    const std::vector<float> none = {-1, 0, -2};
    EXPECT_EQ(MeanAbsoluteDifference(none.data(), none.data(), 3), 0.0f);
    // The same comparison must also give 0 when the x range starts below zero.
    const PatternSeries negative{y.data(), 500, -1.0f, -1.0f + 499 / 50.0f};
    EXPECT_EQ(FullProfileDistance(negative, negative, 0.0f, 0.0f, 0.0f), 0.0f);
}

TEST(ChiSquare, ExportsAndTheirCodes) {
    std::vector<float> observed(20), expected(20);
    for (int k = 0; k < 20; ++k) {
        observed[static_cast<std::size_t>(k)] = 10.0f + k % 3;
        expected[static_cast<std::size_t>(k)] = 11.0f;
    }
    double chisq = 0;
    // The sum starts at index 1, as the exports leave out the first value. Observed values repeat
    // 10, 11, 12, so 12 of the 19 terms are 1/11 and chisq is 12/11, about 1.09.
    for (int k = 1; k < 20; ++k) chisq += (observed[k] - 11.0) * (observed[k] - 11.0) / 11.0;
    Variant o = Variant::Array(SafeArray::FromValues(VT_R4, observed.data(), 20));
    Variant e = Variant::Array(SafeArray::FromValues(VT_R4, expected.data(), 20));
    float probability = 0;
    EXPECT_FLOAT_EQ(calc_chi_sq(&o, 0, &e, 0, &probability, 0), static_cast<float>(chisq));
    EXPECT_FLOAT_EQ(probability, static_cast<float>(ChiSquareProbability(chisq, 19)));

    TestPattern pattern(10.0f, 10.38f, observed);
    probability = 0;
    EXPECT_FLOAT_EQ(calc_chi_sq_pat(pattern.h, &e, &probability, 0), static_cast<float>(chisq));
    EXPECT_FLOAT_EQ(probability, static_cast<float>(ChiSquareProbability(chisq, 19)));
    // The return value doubles as an error code: -1 for a pattern of nine points, 0 for a variant
    // that holds no array, 6 when the expected values are doubles, and -2 when the probability
    // cannot be computed.
    TestPattern shortOne(10.0f, 10.16f, std::vector<float>(9, 1.0f));
    EXPECT_EQ(calc_chi_sq_pat(shortOne.h, &e, &probability, 0), -1.0f);
    Variant integers = Variant::I4(3);
    EXPECT_EQ(calc_chi_sq_pat(pattern.h, &integers, &probability, 0), 0.0f);
    EXPECT_EQ(calc_chi_sq(&integers, 0, &e, 0, &probability, 0), 0.0f);
    std::vector<double> d(20, 11.0);
    Variant doubles = Variant::Array(SafeArray::FromValues(VT_R8, d.data(), 20));
    EXPECT_EQ(calc_chi_sq(&o, 0, &doubles, 0, &probability, 0), 6.0f);
    // One value leaves no degree of freedom: the probability routine fails.
    Variant one = Variant::Array(SafeArray::FromValues(VT_R4, observed.data(), 1));
    EXPECT_EQ(calc_chi_sq(&one, 0, &e, 0, &probability, 0), -2.0f);
    // chi_sq_0 is always -1.
    float dd = 0;
    EXPECT_EQ(chi_sq_0(&o, 0, &probability, &dd), -1.0f);
    EXPECT_EQ(chi_sq_0(&integers, 0, &probability, &dd), -1.0f);
    std::vector<float> zeros(5, 0.0f);  // |0 + 1| = 1 everywhere: the samples are equal
    Variant z = Variant::Array(SafeArray::FromValues(VT_R4, zeros.data(), 5));
    // The return value is -1 on this completed comparison too, so the outputs are the evidence: dd
    // drops from 5 to 0 and probability becomes 1.
    dd = 5;
    EXPECT_EQ(chi_sq_0(&z, 0, &probability, &dd), -1.0f);
    EXPECT_EQ(dd, 0.0f);
    EXPECT_EQ(probability, 1.0f);
}

using SeriesPairs = std::vector<std::pair<std::vector<float>, std::vector<float>>>;

// Spearman, Pearson, Kendall's tau-b and the two-sample Kolmogorov-Smirnov test against scipy.
void CompareWithScipy(const SeriesPairs& pairs) {
    // Each series becomes one line, two lines a pair. Nine significant digits bring a float back
    // exactly, so scipy sees the same values and the same ties.
    std::string input;
    for (const auto& [a, b] : pairs) {
        for (float v : a) input += test::FormatFloat(v) + " ";
        input += "\n";
        for (float v : b) input += test::FormatFloat(v) + " ";
        input += "\n";
    }
    // Prints five numbers a pair: rho, r, tau, d and p. The p is worked out from Kolmogorov's
    // limiting distribution with the corrected factor en + 0.12 + 0.11 / en, not taken from
    // ks_2samp, whose own p value may come from another method.
    const char* script = R"(
import numpy as np
from scipy import stats, special
import warnings
warnings.simplefilter('ignore')
rows = [np.array([float(v) for v in l.split()]) for l in INPUT.splitlines() if l.strip()]
for a, b in zip(rows[0::2], rows[1::2]):
    rs = stats.spearmanr(a, b)[0]
    r = stats.pearsonr(a, b)[0]
    tau = stats.kendalltau(a, b)[0]
    d = stats.ks_2samp(a, b).statistic
    en = np.sqrt(len(a) * len(b) / (len(a) + len(b)))
    p = special.kolmogorov((en + 0.12 + 0.11 / en) * d)
    print(repr(float(rs)), repr(float(r)), repr(float(tau)), repr(float(d)), repr(float(p)))
)";
    // The skip returns from this helper only, so a caller should have nothing after the call that
    // relies on the comparison.
    if (!test::HasScipy()) GTEST_SKIP() << "scipy is not installed";
    const auto output = test::RunScipyScript(script, input);
    ASSERT_TRUE(output);
    const std::vector<double>& expected = *output;
    ASSERT_EQ(expected.size(), pairs.size() * 5);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        auto [a, b] = pairs[k];
        const auto n = static_cast<std::int32_t>(a.size());
        // Points at the five numbers of pair k: pair 1 starts at index 5.
        const double* e = &expected[k * 5];
        EXPECT_NEAR(SpearmanCorrelation(a.data(), b.data(), n), e[0], 1e-5) << "pair " << k;
        EXPECT_NEAR(PearsonCorrelation(a.data(), b.data(), n), e[1], 1e-5) << "pair " << k;
        EXPECT_NEAR(KendallTau(a.data(), b.data(), n).tau, e[2], 1e-5) << "pair " << k;
        // Through the exports as well, on patterns holding the two series.
        TestPattern pa(10.0f, 10.0f + (n - 1) / 50.0f, a), pb(10.0f, 10.0f + (n - 1) / 50.0f, b);
        float pearson = 0, d = 0, p = 0, unused = 0;
        std::int32_t out = 0;
        // The common range leaves out at least the last point of each series.
        const auto w = CommonRange(10.0f, 10.0f + (n - 1) / 50.0f, 10.0f, 10.0f + (n - 1) / 50.0f, {});
        ASSERT_TRUE(w);
        EXPECT_LT(w->count, n);
        // The whole series went to scipy, but the exports see just the common range, so they are
        // checked against the direct measures over w->count points. Taking the count from
        // CommonRange allows for rounding in the single-precision range ends.
        EXPECT_EQ(Spearman_Match(pa.h, pb.h, &pearson), SpearmanCorrelation(a.data(), b.data(), w->count));
        EXPECT_EQ(Kendall_Match(pa.h, pb.h, &out),
                  static_cast<float>(KendallTau(a.data(), b.data(), w->count).tau));
        KolSmir_Peak_Match(pa.h, pb.h, 0, n - 1, 0, n - 1, &d, &p, &unused);  // starts at index 1
        // The copies drop the first value to match the range that starts at index 1.
        auto x = std::vector<float>(a.begin() + 1, a.end()), y = std::vector<float>(b.begin() + 1, b.end());
        const auto ks = KolmogorovSmirnovTwoSample(x.data(), x.size(), y.data(), y.size());
        EXPECT_FLOAT_EQ(d, static_cast<float>(ks.d));
        auto full = a, fullB = b;
        const auto whole = KolmogorovSmirnovTwoSample(full.data(), full.size(), fullB.data(), fullB.size());
        EXPECT_NEAR(whole.d, e[3], 1e-5) << "pair " << k;
        EXPECT_NEAR(whole.probability, e[4], 1e-5) << "pair " << k;
    }
}

TEST(SimilarityMeasures, AgreeWithScipyOnSyntheticProfiles) {
    SeriesPairs pairs;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    std::vector<float> u1(800), u2(800);
    for (std::size_t k = 0; k < u1.size(); ++k) {
        u1[k] = uniform(random);
        // A share of u1 in u2 gives a weak correlation, away from both 0 and 1.
        u2[k] = 0.3f * u1[k] + uniform(random);
    }
    pairs.emplace_back(u1, u2);
    // The same seed gives the same peaks and noise, moved by 0.1 units or five points. The next
    // pair uses different seeds and whole counts, which brings in ties.
    pairs.emplace_back(SyntheticProfile(1500, 10.0f, 8), SyntheticProfile(1500, 10.0f, 8, 0.1f));
    pairs.emplace_back(SyntheticProfile(1200, 10.0f, 9, 0.0f, true), SyntheticProfile(1200, 10.0f, 10, 0.0f, true));
    CompareWithScipy(pairs);
}

TEST(SimilarityMeasures, AgreeWithScipyOnMeasuredProfiles) {
    const auto real = test::RealProfile();
    // The slices below reach up to index 4000, so a shorter profile cannot be used.
    if (real.size() < 4000) GTEST_SKIP() << "measured profile not found in " << TROV_REAL_DATA_DIR;
    // Two stretches of one measured pattern (whole counts, many ties), and the pattern against
    // a copy moved by three points.
    SeriesPairs pairs;
    pairs.emplace_back(std::vector<float>(real.begin(), real.begin() + 2000),
                       std::vector<float>(real.begin() + 2000, real.begin() + 4000));
    pairs.emplace_back(std::vector<float>(real.begin() + 3, real.begin() + 3003),
                       std::vector<float>(real.begin(), real.begin() + 3000));
    CompareWithScipy(pairs);
}

}  // namespace
}  // namespace trov::pattern

namespace trov::pattern {
namespace {

// A real pattern's raw profile with its x range.
struct RealSeries {
    std::vector<float> y;
    float start = 0, end = 0;
    // Linear interpolation at x, 0 outside the range. t is the position in points: for y = {0, 10,
    // 20} over 0 to 1, x = 0.75 gives t = 1.5, i = 1 and 10 + 0.5 * 10 = 15. Capping i at size - 2
    // keeps y[i + 1] valid at x = end, where the fraction is 1 and the last point results; the
    // size check keeps that subtraction from wrapping.
    float At(float x) const {
        if (y.size() < 2 || x < start || x > end) return 0.0f;
        const float t = (x - start) / (end - start) * static_cast<float>(y.size() - 1);
        const auto i = std::min(static_cast<std::size_t>(t), y.size() - 2);
        return y[i] + (t - static_cast<float>(i)) * (y[i + 1] - y[i]);
    }
};

std::vector<RealSeries> RealRawSeries() {
    std::vector<RealSeries> out;
    for (const char* name : {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw"}) {
        TestPattern p;
        const auto file = std::filesystem::path(TROV_REAL_DATA_DIR) / name;
        // A file that does not load is passed over, so without the folder the result is empty and
        // the tests skip.
        if (Pattern_LoadRAW(p.h, file.c_str()) != 0) continue;
        PatternRecord* record = RecordOf(p.h);
        std::int32_t n = 0;
        const float* y = record->Profile(n);
        if (!y || n < 10) continue;
        // The values are copied because p, and with it the record that y points into, goes at the
        // end of this pass.
        out.push_back({std::vector<float>(y, y + n), record->StartAngle(), record->EndAngle()});
    }
    return out;
}

// Processed-looking series at 50 points per unit from start: 0.7 of one real pattern and 0.3 of
// another shifted against each other, with noise; some are rounded to counts, so ties occur.
std::vector<float> NoisyMixture(const std::vector<RealSeries>& real, int k, float start, int points,
                                std::mt19937& random) {
    std::normal_distribution<float> noise(0.0f, 3.0f);
    // real must not be empty, as its size is the divisor here. The two picks can coincide: with
    // four patterns, k = 1 takes index 1 for both, and then the opposite shifts still set them
    // apart.
    const RealSeries& a = real[static_cast<std::size_t>(k) % real.size()];
    const RealSeries& b = real[static_cast<std::size_t>(k / 3 + 1) % real.size()];
    // Runs from -0.2 to 0.2 in steps of 0.05 as k goes from 0 to 8.
    const float shift = 0.05f * static_cast<float>(k % 9) - 0.2f;
    std::vector<float> y(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        const float x = start + static_cast<float>(i) / 50.0f;
        const float v = 50.0f + 0.7f * a.At(x + shift) + 0.3f * b.At(x - shift) + noise(random);
        y[static_cast<std::size_t>(i)] = k % 2 ? std::round(v) : v;
    }
    return y;
}

// Works on its own copy, so the caller's series keeps its record. With no record there is no place
// to keep a ranking, and the values are ranked afresh.
PatternSeries WithoutRecord(PatternSeries s) {
    s.record = nullptr;
    return s;
}

TEST(SpearmanMatch, RanksKeptWithTheRecordGiveTheSameBitsAsRankingEachPair) {
    const std::vector<RealSeries> real = RealRawSeries();
    if (real.empty()) GTEST_SKIP() << "the real-data folder is absent";
    std::mt19937 random(29);
    // Different x ranges, so that the compared runs start inside either series.
    std::vector<std::unique_ptr<TestPattern>> patterns;
    // Starts run over 10, 11.5, 13 and 14.5 and lengths over 2500, 2350 and 2200, so windows begin
    // and end at different points of the two series.
    for (int k = 0; k < 8; ++k) {
        const float start = 10.0f + 1.5f * static_cast<float>(k % 4);
        const int points = 2500 - 150 * (k % 3);
        auto p = std::make_unique<TestPattern>(start, start + static_cast<float>(points - 1) / 50.0f,
                                               NoisyMixture(real, k, start, points, random));
        patterns.push_back(std::move(p));
    }
    struct Case {
        SpearmanVariant variant;
        float shift, from, to;
    };
    const Case cases[] = {{SpearmanVariant::Plain, 0, 0, 0},
                          {SpearmanVariant::Shifted, 12.5f, 0, 0},
                          {SpearmanVariant::Shifted, -30.0f, 0, 0},
                          {SpearmanVariant::Range, 0, 20.0f, 45.0f},
                          {SpearmanVariant::Range, 7.0f, 15.0f, 60.0f}};
    // There are 2 * 8 * 8 * 5 = 640 comparisons. Two zeros for pairs without a usable window would
    // agree trivially, so more than 500 must have a non-zero result.
    int compared = 0;
    for (int round = 0; round < 2; ++round) {  // the second round finds every order kept
        for (const auto& a : patterns)
            for (const auto& b : patterns)
                for (const Case& c : cases) {
                    const PatternSeries sa = ComparisonSeries(*RecordOf(a->h), kRangeMinPoints);
                    const PatternSeries sb = ComparisonSeries(*RecordOf(b->h), kRangeMinPoints);
                    ASSERT_NE(sa.record, nullptr);
                    const SpearmanResult kept = SpearmanMatch(sa, sb, c.variant, c.shift, c.from, c.to);
                    const SpearmanResult each =
                        SpearmanMatch(WithoutRecord(sa), WithoutRecord(sb), c.variant, c.shift, c.from, c.to);
                    // Comparing bits is stricter than comparing floats: it tells -0 from +0 and
                    // also accepts identical NaNs.
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(kept.rs), std::bit_cast<std::uint32_t>(each.rs));
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(kept.pearson), std::bit_cast<std::uint32_t>(each.pearson));
                    if (each.rs != 0.0f) ++compared;
                }
    }
    EXPECT_GT(compared, 500);
}

TEST(SpearmanMatch, NewValuesOfARecordAreRankedAgain) {
    const std::vector<RealSeries> real = RealRawSeries();
    if (real.empty()) GTEST_SKIP() << "the real-data folder is absent";
    std::mt19937 random(31);
    // The first pattern is rounded to whole counts (odd k), the second is not.
    TestPattern a(20.0f, 20.0f + 1999.0f / 50.0f, NoisyMixture(real, 1, 20.0f, 2000, random));
    TestPattern b(20.0f, 20.0f + 1999.0f / 50.0f, NoisyMixture(real, 2, 20.0f, 2000, random));
    float pearson = 0;
    const float before = Spearman_Match(a.h, b.h, &pearson);
    // The same block written over in place, and a new block of other values.
    std::int32_t n = 0;
    float* y = RecordOf(b.h)->ProcessedProfile(n, false);
    ASSERT_EQ(n, 2000);
    // Reversing in place keeps the address, the length and even the set of values, so none of
    // these can show that a kept ranking is out of date; only the order of the values has changed.
    std::reverse(y, y + n);
    // Fetches both series anew at each call, so it gives the reference result for the values held
    // at that moment.
    const auto eachPair = [&] {
        return SpearmanMatch(WithoutRecord(ComparisonSeries(*RecordOf(a.h), kSpearmanMinPoints)),
                             WithoutRecord(ComparisonSeries(*RecordOf(b.h), kSpearmanMinPoints)),
                             SpearmanVariant::Plain, 0, 0, 0)
            .rs;
    };
    const float after = Spearman_Match(a.h, b.h, &pearson);
    // If the change left the result the same, a stale ranking would pass the next check unnoticed.
    EXPECT_NE(after, before);
    EXPECT_EQ(after, eachPair());
    // Here the whole item is replaced by one of equal length, the other way in which a record's
    // values can change.
    b.SetSeries("Processed Profile", NoisyMixture(real, 3, 20.0f, 2000, random));
    const float third = Spearman_Match(a.h, b.h, &pearson);
    EXPECT_NE(third, after);
    EXPECT_EQ(third, eachPair());
}

}  // namespace
}  // namespace trov::pattern
