/*
 * Checks the exported operations on plain arrays and on whole profiles. The array functions change
 * a Variant's float or double array in place and differ in which element types they handle. The
 * pattern functions take a record handle, read "Profile" or "VCD_Profile" and store results as
 * items of that record. Expected values are worked out by hand or, for the Fourier transform, by
 * repeating its steps in the test.
 */
#include "pattern/profile_exports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "pattern/numerics.h"
#include "pattern/tests/processing_fixtures.h"

using namespace trov;
using namespace trov::pattern;
using namespace trov::pattern::testing;

namespace {

// By value, so a braced list can be passed directly.
Variant Singles(std::vector<float> v) {
    return Variant::Array(SafeArray::FromValues(VT_R4, v.data(), static_cast<std::int32_t>(v.size())));
}
Variant Doubles(std::vector<double> v) {
    return Variant::Array(SafeArray::FromValues(VT_R8, v.data(), static_cast<std::int32_t>(v.size())));
}
// Copies the elements, so a vector taken before a call can be compared with the array after it.
// The array must hold floats, as data<float>() is read without a check here.
std::vector<float> SinglesOf(const Variant& v) {
    const SafeArray* a = v.array();
    return std::vector<float>(a->data<float>(), a->data<float>() + a->count());
}
std::vector<double> DoublesOf(const Variant& v) {
    const SafeArray* a = v.array();
    return std::vector<double>(a->data<double>(), a->data<double>() + a->count());
}

}  // namespace

TEST(ArrayNormalise, TableOfCases) {
    // The factor is the target over the largest value: 100 / 4 = 25, and {3, -6} uses 3 rather
    // than the magnitude 6, giving 1.5 / 3. Without a positive value {-2, -4} uses 4, so signs are
    // kept. For all zeros the target itself is returned.
    struct Case { std::vector<float> in; float target; std::vector<float> out; float factor; } cases[] = {
        {{2, 4}, 100, {50, 100}, 25},
        {{-2, -4}, 1, {-0.5f, -1}, 0.25f},
        {{0, 0}, 7, {0, 0}, 7},
        {{3, -6}, 1.5f, {1.5f, -3}, 0.5f},
    };
    for (const Case& k : cases) {
        Variant v = Singles(k.in);
        Variant ref = Variant::ByRef(v);  // the main program passes its array by reference
        EXPECT_FLOAT_EQ(Array_Normalise(&ref, k.target), k.factor);
        EXPECT_EQ(SinglesOf(v), k.out);
    }
    Variant d = Doubles({1, 8});
    // Passed directly here, not by reference; both forms are accepted. 2 / 8 gives 0.25.
    EXPECT_FLOAT_EQ(Array_Normalise(&d, 2), 0.25f);
    EXPECT_EQ(DoublesOf(d), (std::vector<double>{0.25, 2}));
}

TEST(ArrayNormalise, TargetEqualToTheMaximumLeavesTheBitsAlone) {
    const float odd = 0.1f + 0.2f;  // a value whose scaling by a rounded factor could move
    Variant v = Singles({odd, 3.7f, -1.25f});
    const std::vector<float> before = SinglesOf(v);
    // The target is the maximum, so the factor has to be exactly 1, not merely close to it.
    EXPECT_EQ(Array_Normalise(&v, 3.7f), 1.0f);
    // Compares the bytes, so a change in the last bit of an element shows.
    EXPECT_EQ(std::memcmp(SinglesOf(v).data(), before.data(), before.size() * sizeof(float)), 0);
}

TEST(ArrayNormalise, OtherKindsReturnZeroAndChangeNothing) {
    const std::int32_t ints[] = {2, 4};
    Variant i4 = Variant::Array(SafeArray::FromValues(VT_I4, ints, 2));
    // 0 means nothing was done, since this element type is not scaled.
    EXPECT_EQ(Array_Normalise(&i4, 100), 0.0f);
    EXPECT_EQ(i4.array()->data<std::int32_t>()[1], 4);
    Variant scalar = Variant::R4(4);  // a single number is not an array
    EXPECT_EQ(Array_Normalise(&scalar, 100), 0.0f);
    EXPECT_EQ(scalar.r4(), 4.0f);
    EXPECT_EQ(Array_Normalise(nullptr, 1), 0.0f);
    Variant empty = Singles({});
    // The result is not checked; the call must not look for a maximum in an array without
    // elements.
    Array_Normalise(&empty, 1);  // no element to read
}

TEST(ArrayFlipX, ReversesSinglesOnly) {
    Variant v = Singles({1, 2, 3});
    // The second argument has no influence: 99 here and 0 below both return 0.
    EXPECT_EQ(Array_FlipX(&v, 99), 0.0f);
    EXPECT_EQ(SinglesOf(v), (std::vector<float>{3, 2, 1}));
    Variant d = Doubles({1, 2, 3});
    EXPECT_EQ(Array_FlipX(&d, 0), 0.0f);
    // Doubles stay in their order, although the call returns the same 0 as for floats.
    EXPECT_EQ(DoublesOf(d), (std::vector<double>{1, 2, 3}));
}

// Floats become target minus value: 10 - 1 = 9 and 10 - 4 = 6. Doubles are multiplied by 10 / 4
// instead and keep their order of size. Callers see the same return value for both, so the element
// type alone decides.
TEST(ArrayNormaliseInvert, SinglesAreSubtractedDoublesScaled) {
    Variant v = Singles({1, 4});
    EXPECT_EQ(Array_Normalise_Invert(&v, 10), 0);
    EXPECT_EQ(SinglesOf(v), (std::vector<float>{9, 6}));
    Variant d = Doubles({1, 4});
    EXPECT_EQ(Array_Normalise_Invert(&d, 10), 0);
    EXPECT_EQ(DoublesOf(d), (std::vector<double>{2.5, 10}));
}

TEST(ArraySort, SortsSinglesAscendingAndLeavesDoubles) {
    // The repeated 3 must appear twice in the result.
    Variant v = Singles({5, -1, 3, 3, 0});
    EXPECT_EQ(Array_Sort(&v), 0);
    EXPECT_EQ(SinglesOf(v), (std::vector<float>{-1, 0, 3, 3, 5}));
    Variant d = Doubles({3, 1, 2});
    Array_Sort(&d);
    EXPECT_EQ(DoublesOf(d), (std::vector<double>{3, 1, 2}));
}

TEST(InterpolatePattern, ResamplesToFiftyPointsPerUnit) {
    RecordFixture f;
    std::vector<float> y(1001);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = static_cast<float>(i) * 0.5f;  // a line survives exactly
    f.SetProfile(y, 5, 45);  // 25 points per unit
    Interpolate_Pattern(f.handle());
    const std::vector<float> out = f.FloatArray("Processed Profile");
    // Going from 25 to 50 points per unit doubles the number of points, 2 * 1001 = 2002, rather
    // than giving the 2001 that a closed range of 40 units would hold.
    ASSERT_EQ(out.size(), 2002u);
    EXPECT_NEAR(out[0], 0, 1e-4);
    EXPECT_NEAR(out[1], 0.25f, 1e-4);  // output r stands at source position r * 1001 / 2002
    // Output 1000 stands at source position 500, where the line has the value 500 * 0.5 = 250.
    EXPECT_NEAR(out[1000], 250, 1e-3);
    // The x range stays as it was, although the number of points has changed.
    EXPECT_EQ(f.record().StartAngle(), 5.0f);
    EXPECT_EQ(f.record().EndAngle(), 45.0f);
}

TEST(InterpolatePattern, NothingAtFiftyPerUnitOrWithoutRange) {
    // In turn: 2000 steps over 40 units, already 50 per unit; an empty range; a reversed range;
    // and a single point, which has no step.
    struct Case { std::size_t n; float start, end; } cases[] = {{2001, 5, 45}, {100, 5, 5}, {100, 45, 5}, {1, 5, 6}};
    for (const Case& k : cases) {
        RecordFixture f;
        f.SetProfile(std::vector<float>(k.n, 1.0f), k.start, k.end);
        Interpolate_Pattern(f.handle());
        // Nothing to do means no item at all, not a copy of the profile.
        EXPECT_EQ(f.Item("Processed Profile"), nullptr) << k.n << " " << k.start << " " << k.end;
    }
    Interpolate_Pattern(0);
}

// Scans at 0.02 whose ends single precision does not hold exactly (59.98 is 59.9799995): the
// points are already on the grid and stay as they are, and the range in 1/10000 units gives a
// step of 200 between them.
TEST(InterpolatePattern, AScanOnTheGridIsLeftAsItIsWhateverItsEnds) {
    struct Case { std::size_t n; float start, end; std::int32_t first, last; } cases[] = {
        {2750, 5, 59.98f, 50000, 599800}, {2749, 5.04f, 60, 50400, 600000}, {2000, 10.02f, 50, 100200, 500000},
        {1949, 12.34f, 51.3f, 123400, 513000}};
    // Within half a point of the grid over the whole range (a step of 2.0003 read at 2): kept too.
    {
        // 1535 steps of 0.02 from 1 end at 31.7. The end 31.705 is a quarter of a step away and
        // the profile is kept; 31.72 is a whole step away, so it is resampled.
        RecordFixture f;
        f.SetProfile(std::vector<float>(1536, 1.0f), 1, 31.705f);
        Interpolate_Pattern(f.handle());
        EXPECT_EQ(f.Item("Processed Profile"), nullptr);
        f.SetProfile(std::vector<float>(1536, 1.0f), 1, 31.72f);
        Interpolate_Pattern(f.handle());
        EXPECT_NE(f.Item("Processed Profile"), nullptr);
    }
    for (const Case& k : cases) {
        RecordFixture f;
        f.SetProfile(std::vector<float>(k.n, 1.0f), k.start, k.end);
        Interpolate_Pattern(f.handle());
        EXPECT_EQ(f.Item("Processed Profile"), nullptr) << k.start << " " << k.end;
        ProfileView view;
        ASSERT_TRUE(f.record().GetProfileView(view, false));
        // In 1/10000 units 59.98 must come out as 599800. The float lies just below 59.98, so
        // cutting off instead of rounding could lose a unit and spoil the step.
        EXPECT_EQ(view.firstX, k.first);
        EXPECT_EQ(view.lastX, k.last);
        // For the first case (599800 - 50000) / 2749 = 200.
        EXPECT_EQ(view.step, 200) << k.start << " " << k.end;
    }
}

TEST(InterpolateVCDPattern, ReplacesOnlyAnExistingVcdProfile) {
    RecordFixture f;
    f.SetProfile(std::vector<float>(1001, 1.0f), 5, 45);
    Interpolate_VCDPattern(f.handle());
    // The record has a profile and a range, but a missing "VCD_Profile" is not created from them.
    EXPECT_EQ(f.Item("VCD_Profile"), nullptr);
    f.SetItemArray("VCD_Profile", std::vector<float>(1001, 2.0f));
    Interpolate_VCDPattern(f.handle());
    const std::vector<float> vcd = f.FloatArray("VCD_Profile");
    // Resampled over the record's own start and end angle, with the same doubling to 2002 points
    // as for the main profile.
    ASSERT_EQ(vcd.size(), 2002u);
    EXPECT_NEAR(vcd[777], 2.0f, 1e-5);
    EXPECT_EQ(f.Item("Processed Profile"), nullptr);
}

TEST(DampPattern, TableOfCases) {
    // The limit is inclusive, so limit 9 sets ten points. Mode 3 leaves the first three alone; the
    // other modes listed, 0 and -5 among them, start at the first point. A firstSet of -1 marks
    // the rows where nothing may change.
    struct Case { std::int32_t mode, limit; int firstSet, lastSet; } cases[] = {
        {1, 9, 0, 9}, {2, 9, 0, 9}, {3, 9, 3, 9}, {0, 4, 0, 4}, {-5, 2, 0, 2}, {3, 20, -1, -1}, {3, 25, -1, -1},
    };
    for (const Case& k : cases) {
        RecordFixture f;
        const std::vector<float> y(20, 1.0f);
        f.SetProfile(y, 5, 6);
        Damp_Pattern(f.handle(), k.mode, k.limit, 0.0f);
        const std::vector<float> out = f.FloatArray("Processed Profile");
        // With 20 points the last index is 19, so a limit of 20 already lies outside; the call
        // then does nothing instead of setting the points up to the end.
        if (k.firstSet < 0) {
            EXPECT_TRUE(out.empty()) << "limit " << k.limit;  // limit n or more: nothing
            EXPECT_EQ(f.FloatArray("Profile"), y);
            continue;
        }
        ASSERT_EQ(out.size(), 20u);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(out[i], (i >= k.firstSet && i <= k.lastSet) ? 0.0f : 1.0f) << "mode " << k.mode << " at " << i;
        // Without a processed profile the profile itself is damped as well.
        EXPECT_EQ(f.FloatArray("Profile"), out);
    }
    // Handle 0 is ignored.
    Damp_Pattern(0, 1, 1, 0);
}

TEST(DampPattern, KeepsTheProfileWhenAProcessedOneExists) {
    RecordFixture f;
    f.SetProfile(std::vector<float>(10, 1.0f), 5, 6);
    f.SetItemArray("Processed Profile", std::vector<float>(10, 2.0f));
    Damp_Pattern(f.handle(), 1, 4, -1.0f);
    EXPECT_EQ(f.FloatArray("Profile"), std::vector<float>(10, 1.0f));
    // Limit 4 sets the first five points to the given value, here -1, in the processed profile
    // alone.
    EXPECT_EQ(f.FloatArray("Processed Profile"), (std::vector<float>{-1, -1, -1, -1, -1, 2, 2, 2, 2, 2}));
}

// The line rises by 2 per point, and 2 / 0.02 = 100. The real spacing is 1 / 19, which would give
// 38, so the profile's x range does not enter. Orders 1, 0 and -4 all give the first derivative.
TEST(DerivativePattern, StraightLineGivesSlopeOverTheFixedStep) {
    RecordFixture f;
    std::vector<float> y(20);
    for (int i = 0; i < 20; ++i) y[i] = 2.0f * static_cast<float>(i + 1);
    f.SetProfile(y, 5, 6);
    for (std::int32_t order : {1, 0, -4}) {
        Derivative_Pattern(f.handle(), order);
        const std::vector<float> d = f.FloatArray("Derivative");
        ASSERT_EQ(d.size(), 20u);
        for (int point = 1; point <= 20; ++point) {
            // Three points at each end have no complete set of neighbours and are set to 0,
            // leaving 4 to 17 of 20.
            const bool inside = point >= 4 && point <= 17;
            EXPECT_NEAR(d[point - 1], inside ? 100.0f : 0.0f, 1e-3) << "order " << order << " point " << point;
        }
        // Saved with the record, unlike the "Derivative" item that the peak search stores.
        EXPECT_TRUE(f.Item("Derivative")->Persistent());
    }
}

TEST(DerivativePattern, SecondOrderOfAParabolaAndShortProfiles) {
    RecordFixture f;
    std::vector<float> y(30);
    for (int i = 0; i < 30; ++i) y[i] = static_cast<float>(i * i);
    f.SetProfile(y, 5, 6);
    // Any order above 1 tried here gives the second-order result: 2 and 7 are expected to agree.
    for (std::int32_t order : {2, 7}) {
        Derivative_Pattern(f.handle(), order);
        const std::vector<float> d = f.FloatArray("Derivative");
        // The coefficient of x^2 (half the second derivative) per point, over the fixed step.
        for (int point = 4; point <= 27; ++point) EXPECT_NEAR(d[point - 1], 1.0 / 0.02, 1e-2) << point;
    }
    for (std::size_t n : {1u, 2u, 5u}) {
        RecordFixture g;
        g.SetProfile(std::vector<float>(n, 3.0f), 5, 6);
        Derivative_Pattern(g.handle(), 1);
        const std::vector<float> d = g.FloatArray("Derivative");
        // One point stores nothing. Two or five points are too few for an inner point, so the item
        // exists and is all zeros.
        EXPECT_EQ(d, n < 2 ? std::vector<float>{} : std::vector<float>(n, 0.0f)) << n;
    }
}

TEST(FourierTransformPattern, ThousandPointsWorkOnTheNextPowerOfTwo) {
    RecordFixture f;
    std::vector<float> y(1000);
    for (int i = 0; i < 1000; ++i) y[i] = static_cast<float>(0.1 * std::sin(0.3 * i) + 0.0001 * i);
    f.SetProfile(y, 5, 25);
    FourierTransform_Pattern(f.handle());
    const std::vector<float> t = f.FloatArray("Fourier Transform");
    ASSERT_EQ(t.size(), 1000u);
    ASSERT_NE(f.Item("Fourier Datapoints"), nullptr);
    EXPECT_EQ(f.Item("Fourier Datapoints")->LongValue(), 1000);
    EXPECT_EQ(f.Item("Fourier Datapoints")->Type(), ItemType::Long);
    EXPECT_EQ(f.Item("Fourier Counter")->Type(), ItemType::Long);
    EXPECT_EQ(f.Item("Fourier Amount")->Type(), ItemType::Float);
    // The first four values carry the mean and the slowest changes, and are cleared before the
    // powers are formed.
    for (int q = 0; q < 4; ++q) EXPECT_EQ(t[q], 0.0f);

    // The same steps written out over the packed inverse transform of the padded profile.
    std::vector<double> expected(1024, 0.0);
    // The remaining 24 values stay 0 and pad the profile to 1024.
    std::copy(y.begin(), y.end(), expected.begin());
    RealFFT(expected.data(), 1024, -1);
    for (int q = 0; q < 4; ++q) expected[q] = 0;
    // 64 bits wide, so the expected sum cannot wrap where the stored Long has a limit.
    std::int64_t counter = 0, maximum = 0;
    for (int q = 0; q < 1023; ++q) {
        // Rounds to float before squaring, to follow the same precision as the stored result.
        const double power = static_cast<double>(static_cast<float>(expected[q])) * static_cast<float>(expected[q]);
        expected[q] = power;
        // The sum is cut to a whole number after each step, so a power below 1 adds nothing: 10 +
        // 0.9 stays 10. Adding up first and cutting once would give a larger total.
        counter = static_cast<std::int64_t>(counter + static_cast<float>(power));
        if (maximum < static_cast<float>(power)) maximum = static_cast<std::int64_t>(static_cast<float>(power));
    }
    // One hundredth of the maximum, cut to a whole number: a maximum of 250 gives 2, not 2.5.
    const std::int64_t threshold = static_cast<std::int64_t>(maximum * 0.01);
    int amount = 0;
    for (int q = 0; q < 999; ++q) {
        // Powers below the threshold are cleared. The amount ends up as the 1-based position of
        // the last value kept, not as the number of values kept.
        if (threshold > expected[q]) expected[q] = 0;
        else amount = q + 1;
    }
    // Makes sure this case stays below the Long limit, so the comparison that follows does not
    // meet a capped value.
    ASSERT_LT(counter, 2147483647);
    // The tolerance grows with the sum because small rounding differences can move many of the
    // truncated steps by one.
    EXPECT_NEAR(f.Item("Fourier Counter")->LongValue(), counter, 1e-5 * counter + 2);
    EXPECT_EQ(f.Item("Fourier Amount")->FloatValue(), static_cast<float>(amount));
    for (int q = 0; q < 1000; ++q) EXPECT_NEAR(t[q], expected[q], 1e-3 * (1 + expected[q])) << q;
}

TEST(FourierTransformPattern, CounterSaturatesInsteadOfWrapping) {
    RecordFixture f;
    f.SetProfile(std::vector<float>(512, 1000.0f), 5, 15);
    FourierTransform_Pattern(f.handle());
    ASSERT_NE(f.Item("Fourier Counter"), nullptr);
    // The largest value a Long can hold. A sum beyond it stops there; wrapping would show a
    // negative count.
    EXPECT_EQ(f.Item("Fourier Counter")->LongValue(), 2147483647);
}

TEST(FourierTransformPattern, ShortOrMissingProfiles) {
    FourierTransform_Pattern(0);
    RecordFixture none;
    FourierTransform_Pattern(none.handle());
    EXPECT_EQ(none.Item("Fourier Transform"), nullptr);
    // Two and three points are fewer than the four leading values that get cleared, so this also
    // exercises the smallest transforms. A single point stores nothing.
    for (std::size_t n : {1u, 2u, 3u}) {
        RecordFixture f;
        f.SetProfile(std::vector<float>(n, 1.0f), 5, 6);
        FourierTransform_Pattern(f.handle());
        EXPECT_EQ(f.FloatArray("Fourier Transform").size(), n < 2 ? 0u : n) << n;
    }
}
