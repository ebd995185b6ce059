/*
 * Checks how a Pattern converts between angles and profile indices, and when it takes its data for
 * almost constant. The conversion is linear: the start angle falls on the lower bound of the array
 * and the end angle on its upper bound. The fixture gives p 4251 points from 5 to 90, a step of
 * 0.02, so expected values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "core_test_support.h"

using namespace trov;
using namespace trov::app;

namespace {

// The element at index k holds k - lowerBound, so an intensity that is read back tells which
// element it came from.
Variant Profile(std::int32_t count, std::int32_t lowerBound = 1) {
    std::vector<float> values(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) values[static_cast<std::size_t>(i)] = static_cast<float>(i);
    return Variant::Array(SafeArray::FromValues(VT_R4, values.data(), count, lowerBound));
}

class PatternPositions : public trov::app::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        p.StartAngle(5.0f);
        p.EndAngle(90.0f);
        p.profile(Profile(4251));
    }
    Pattern p;
};

}  // namespace

TEST_F(PatternPositions, RangeConversionOverTheProfileBounds) {
    const Variant profile = p.profile();
    EXPECT_EQ(p.AngleToIndex(5.0f, profile), 1);
    EXPECT_EQ(p.AngleToIndex(90.0f, profile), 4251);
    // (47.5 - 5) / 85 * 4250 + 1 = 2126, the middle of the profile.
    EXPECT_EQ(p.AngleToIndex(47.5f, profile), 2126);
    EXPECT_FLOAT_EQ(p.IndexToAngle(1), 5.0f);
    EXPECT_FLOAT_EQ(p.IndexToAngle(4251), 90.0f);
    EXPECT_FLOAT_EQ(p.IndexToAngle(2126, profile), 47.5f);
    EXPECT_EQ(p.AngleToIntensity(47.5f, profile), 2125.0f);  // element 2126 holds 2125
}

TEST_F(PatternPositions, HalfwayRoundsToTheEvenIndex) {
    // Five points from 0 to 4: index = x + 1, so x = 0.5 lies halfway between 1 and 2.
    Pattern q;
    q.StartAngle(0.0f);
    q.EndAngle(4.0f);
    const Variant profile = Profile(5);
    EXPECT_EQ(q.AngleToIndex(0.5f, profile), 2);
    // Index 2.5 goes down to 2, while 1.5 and 3.5 go up to 2 and 4; rounding halves up would give
    // 3 here.
    EXPECT_EQ(q.AngleToIndex(1.5f, profile), 2);
    EXPECT_EQ(q.AngleToIndex(2.5f, profile), 4);
}

TEST_F(PatternPositions, PositionsOutsideTheRangeAreNotClamped) {
    const Variant profile = p.profile();
    // 2 degrees lies 150 steps before the start, at index -149, and 95 degrees comes out at 4501.
    // Reading an intensity there throws, as no such element exists.
    EXPECT_LT(p.AngleToIndex(2.0f, profile), 0);
    EXPECT_GT(p.AngleToIndex(95.0f, profile), 4251);
    EXPECT_THROW(p.AngleToIntensity(2.0f, profile), ConversionError);
}

TEST_F(PatternPositions, IndexToAngleCountsFromOneWhateverTheLowerBound) {
    const Variant zeroBased = Profile(4251, 0);
    // U - L is 4250 as before, but index 1 still gives the start.
    EXPECT_FLOAT_EQ(p.IndexToAngle(1, zeroBased), 5.0f);
    // AngleToIndex does follow the lower bound, so the two conversions undo each other for arrays
    // that start at 1, not for this one.
    EXPECT_EQ(p.AngleToIndex(5.0f, zeroBased), 0);
}

TEST_F(PatternPositions, FailuresGoToTheCaller) {
    // An empty angle range, a null profile, a single point or no profile at all gives no scale to
    // convert with, so the call throws instead of answering a position.
    Pattern flat;
    flat.StartAngle(5.0f);
    flat.EndAngle(5.0f);
    EXPECT_THROW(flat.AngleToIndex(5.0f, Profile(10)), ConversionError);
    EXPECT_THROW(p.AngleToIndex(5.0f, Variant::Null()), ConversionError);
    EXPECT_THROW(p.IndexToAngle(1, Profile(1)), ConversionError);  // U = L
    Pattern empty;
    EXPECT_THROW(empty.IndexToAngle(1), ConversionError);
}

TEST_F(PatternPositions, AngleFromPeakIndexUsesTheResolutionSetting) {
    Prefs().DataResolution = 50.0f;
    // 5 + 100 / 50 = 7. This index counts from 0, unlike the one IndexToAngle takes.
    EXPECT_FLOAT_EQ(p.GetAngleFromIndex(100), 7.0f);
    EXPECT_FLOAT_EQ(p.GetAngleFromIndex(0), 5.0f);
    Prefs().DataResolution = 0.0f;
    // A resolution of 0 cannot be divided by and is answered with -1, not with an exception.
    EXPECT_EQ(p.GetAngleFromIndex(100), -1.0f);
}

TEST_F(PatternPositions, AlmostConstantData) {
    struct Case {
        const char* what;
        // An unset value leaves its item out of the pattern, and a missing item counts as 0.
        std::optional<float> max, min, avg;
        bool expected;
    };
    // In the first case 100 and 99.5 differ by about 0.5 %. In the second the spread is wide, but
    // the maximum practically equals the average, which is enough by itself.
    const Case cases[] = {
        {"within 1 % of the mean", 100.0f, 99.5f, 60.0f, true},
        {"maximum at the average", 100.0f, 50.0f, 100.005f, true},
        {"real signal", 100.0f, 50.0f, 60.0f, false},
        {"all zero", 0.0f, 0.0f, 0.0f, true},
        {"no items at all", std::nullopt, std::nullopt, std::nullopt, true},
        {"sum zero, average not", 1.0f, -1.0f, 0.5f, false},
    };
    for (const Case& c : cases) {
        Pattern q;
        if (c.max) q.item("maxIntensity", Variant::R4(*c.max));
        if (c.min) q.item("minIntensity", Variant::R4(*c.min));
        if (c.avg) q.item("avgIntensity", Variant::R4(*c.avg));
        EXPECT_EQ(q.IsAlmostConstantData(), c.expected) << c.what;
    }
    // A text that is not a number counts as missing.
    Pattern q;
    q.item("maxIntensity", Variant::Str(BStr("high")));
    q.item("minIntensity", Variant::R4(50.0f));
    q.item("avgIntensity", Variant::R4(60.0f));
    EXPECT_FALSE(q.IsAlmostConstantData());  // max 0, min 50: r = -1
}
