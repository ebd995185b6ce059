/*
 * Checks peak search on synthetic profiles and the removal of single-point spikes from arrays. A
 * search takes a record's "Profile" and leaves its results in the same record: 1-based peak
 * positions in "Peaks" and a smoothed derivative in "Derivative". A peak shows as the derivative's
 * change from positive to negative, so the tests look at slopes, crossings and margins. Spike
 * removal needs no record and changes the caller's Variant array in place.
 */
#include "pattern/peak_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pattern/processing_exports.h"
#include "pattern/tests/processing_fixtures.h"

using namespace trov;
using namespace trov::pattern;
using namespace trov::pattern::testing;

namespace {

// Adds 1 because "Peaks" counts from 1. For equal maxima the first one counts.
std::int32_t ArgMax1(const std::vector<float>& y) {
    return static_cast<std::int32_t>(std::max_element(y.begin(), y.end()) - y.begin()) + 1;
}

}  // namespace

// The centre 1000.3 lies between points, so the derivative does not become exactly 0 on one. The
// highest sample is index 1000, listed as 1001.
TEST(PeakSearch, OneGaussianPeakIsFoundAtItsMaximum) {
    RecordFixture f;
    const std::vector<float> y = GaussianProfile(2000, 0, 1000, 1000.3f, 8);
    f.SetProfile(y, 5, 45);
    PeakSearch_Pattern(f.handle(), 100, 1);
    EXPECT_EQ(f.LongArray("Peaks"), std::vector<std::int32_t>{ArgMax1(y)});
    const PatternItem* derivative = f.Item("Derivative");
    ASSERT_NE(derivative, nullptr);
    EXPECT_EQ(derivative->Count(), 2000);
    // Not persistent, so saving the record leaves this working array out.
    EXPECT_FALSE(derivative->Persistent());
    // The smoothed derivative rises before the peak and falls after it.
    const std::vector<float> d = f.FloatArray("Derivative");
    EXPECT_GT(d[990], 0.0f);
    EXPECT_LT(d[1010], 0.0f);
}

TEST(PeakSearch, ASymmetricPeakOnAPointIsListedOnce) {
    // The smoothed derivative is exactly 0 at the top, so two successive points see the crossing.
    RecordFixture f;
    f.SetProfile(GaussianProfile(2000, 0, 1000, 1000, 8), 5, 45);
    for (std::int32_t kind : {0, 1}) {
        PeakSearch_Pattern(f.handle(), 100, kind);
        EXPECT_EQ(f.LongArray("Peaks"), std::vector<std::int32_t>{1001}) << kind;
    }
}

// For y = 0.01 i^2 the slope is 0.02 i, so d[100] is 2. The x step is about 0.02 here; dividing by
// it would give about 100 instead. The range checked stays clear of the ends, where the smoothing
// window is incomplete.
TEST(PeakSearch, DerivativeIsThePerPointSlope) {
    RecordFixture f;
    std::vector<float> y(600);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = 0.01f * static_cast<float>(i * i);
    f.SetProfile(y, 5, 17);
    PeakSearch_Pattern(f.handle(), 1, 1);
    const std::vector<float> d = f.FloatArray("Derivative");
    for (int i = 100; i < 400; ++i) EXPECT_NEAR(d[i], 0.02 * i, 1e-3) << i;
}

TEST(PeakSearch, NoPeakLeavesNoStalePeaksButStoresTheDerivative) {
    RecordFixture f;
    f.SetProfile(GaussianProfile(2000, 0, 1000, 1000, 8), 5, 45);
    // Stands for the result of an earlier search, which must not pass for the new one.
    const std::int32_t old[] = {7, 8};
    StoreLongArray(f.record(), "Peaks", old, 2);
    PeakSearch_Pattern(f.handle(), 2000, 1);
    // The item itself is gone, not merely emptied. With 100 in place of 2000 the same profile does
    // give a peak.
    EXPECT_EQ(f.Item("Peaks"), nullptr);
    EXPECT_NE(f.Item("Derivative"), nullptr);
}

TEST(PeakSearch, EqualStartAndEndStoreOnlyTheDerivative) {
    RecordFixture f;
    // Start and end are both 5, so there is no x step. The derivative is per point and does not
    // need one.
    f.SetProfile(GaussianProfile(2000, 0, 1000, 1000, 8), 5, 5);
    PeakSearch_Pattern(f.handle(), 100, 1);
    EXPECT_EQ(f.Item("Peaks"), nullptr);
    EXPECT_NE(f.Item("Derivative"), nullptr);
}

TEST(PeakSearch, EdgeMarginsByKind) {
    // Peaks near both ends and one in the middle; the zero crossing j is about the peak + 1.
    const std::int32_t n = 1000;
    // Kind 1 keeps a wider margin at the start: it drops a peak at 50 that lies well within what
    // kind 0 accepts at 55. At the far end kind 1 drops 922 and lists 900.
    struct Case { float centre; std::int32_t kind; bool listed; } cases[] = {
        {50, 1, false},  {75, 1, true},  {35, 0, false}, {55, 0, true},
        {n - 78, 1, false}, {n - 100, 1, true},
    };
    for (const Case& k : cases) {
        RecordFixture f;
        std::vector<float> y = GaussianProfile(n, 0, 1000, k.centre, 4);
        f.SetProfile(y, 5, 25);
        PeakSearch_Pattern(f.handle(), 100, k.kind);
        const std::vector<std::int32_t> peaks = f.LongArray("Peaks");
        EXPECT_EQ(!peaks.empty(), k.listed) << "centre " << k.centre << " kind " << k.kind;
        // The second test guards front(), which is undefined on an empty vector when the
        // expectation above has failed.
        if (k.listed && !peaks.empty()) {
            EXPECT_EQ(peaks.front(), ArgMax1(y));
        }
    }
}

TEST(PeakSearch, KeepsTheFirstFiveHundredPeaks) {
    // Narrow peaks far enough apart for the 121-point derivative to see each alone.
    RecordFixture f;
    // Room for 600 peaks: the last centre is 100 + 130 * 599 = 77970, well before the end at
    // 78200.
    const std::int32_t spacing = 130, n = 600 * spacing + 200;
    std::vector<float> y(static_cast<std::size_t>(n), 0.0f);
    for (int p = 0; p < 600; ++p) {
        const int centre = 100 + spacing * p;
        // Cutting the peak off at 10 points is harmless: with a width of 2 the height there is
        // 1000 * exp(-12.5), about 0.004.
        for (int i = -10; i <= 10; ++i) y[centre + i] += static_cast<float>(1000 * std::exp(-0.5 * i * i / 4.0));
    }
    f.SetProfile(y, 5, 5 + n * 0.02f);
    PeakSearch_Pattern(f.handle(), 100, 0);
    const std::vector<std::int32_t> peaks = f.LongArray("Peaks");
    ASSERT_EQ(peaks.size(), 500u);
    // The limit keeps the lowest positions, not the highest peaks. Centre 100 + 130 p is 0-based,
    // hence 101.
    for (int p = 0; p < 500; ++p) EXPECT_EQ(peaks[p], 101 + spacing * p) << p;
}

TEST(PeakSearch, ShortProfilesFindNothingAndDoNotFault) {
    // Handle 0 names no record, and the call has to return quietly.
    PeakSearch_Pattern(0, 1, 1);
    // Lengths too short for a peak to be listed, from a single point upwards. The derivative still
    // has to match the profile's length.
    for (std::size_t n : {1u, 2u, 30u, 63u, 100u}) {
        RecordFixture f;
        f.SetProfile(GaussianProfile(static_cast<std::int32_t>(n), 0, 100, n / 2.0f, 2), 1, 2);
        PeakSearch_Pattern(f.handle(), 1, 1);
        EXPECT_EQ(f.Item("Peaks"), nullptr) << n;
        EXPECT_EQ(f.FloatArray("Derivative").size(), n);
    }
}

TEST(RamanRemoveSpikes, TableOfCases) {
    // In the second row the magnitudes are 1 to 10. Index 3 gets the median of 2 to 6, which is 4,
    // and index 6 that of 5 to 9, which is 7; the points before and after repeat these values.
    struct Case { std::vector<float> in; std::int32_t window; std::vector<float> out; } cases[] = {
        // A single-point spike becomes its neighbours' value.
        {{10, 10, 10, 10, 500, 10, 10, 10, 10, 10}, 5, std::vector<float>(10, 10)},
        // Negative values come out positive.
        {{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10}, 5, {4, 4, 4, 4, 5, 6, 7, 7, 7, 7}},
        // Too short for any median: only the end copies, inside the array.
        {{1, 2, 3, 4, 5, 6}, 5, {4, 4, 4, 4, 4, 4}},
        // A wide window stays inside the array.
        {{1, 1, 1, 1, 1, 9, 1, 1, 1, 1, 1, 1}, 9, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& k : cases) {
        Variant v = Variant::Array(SafeArray::FromValues(VT_R4, k.in.data(), static_cast<std::int32_t>(k.in.size())));
        // The reference points at v, so the result is read from v afterwards.
        Variant ref = Variant::ByRef(v);
        RamanRemoveSpikes(&ref, static_cast<std::int32_t>(k.in.size()), k.window);
        const float* out = v.array()->data<float>();
        EXPECT_EQ(std::vector<float>(out, out + k.in.size()), k.out) << "window " << k.window;
    }
}

TEST(RamanRemoveSpikes, OtherTypesAreLeftAloneAndDoublesAreDespiked) {
    const std::int32_t ints[] = {1, 2, 3, 4, 500, 6, 7, 8, 9, 10};
    Variant i4 = Variant::Array(SafeArray::FromValues(VT_I4, ints, 10));
    RamanRemoveSpikes(&i4, 10, 5);
    // The 500 would be removed as a spike in a float array; in a Long array it stays.
    EXPECT_EQ(i4.array()->data<std::int32_t>()[4], 500);
    Variant scalar = Variant::R4(5);
    RamanRemoveSpikes(&scalar, 10, 5);
    EXPECT_EQ(scalar.r4(), 5);
    // A null pointer is accepted and ignored.
    RamanRemoveSpikes(nullptr, 10, 5);

    const double d[] = {10, 10, 10, 10, 500, 10, 10, 10, 10, 10};
    Variant r8 = Variant::Array(SafeArray::FromValues(VT_R8, d, 10));
    RamanRemoveSpikes(&r8, 10, 5);
    EXPECT_EQ(r8.array()->data<double>()[4], 10);
}
