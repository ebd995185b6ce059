/*
 * Checks an n-dimensional rotation by the numbers it must give. Init fixes the dimension and
 * returns the tour length, Step builds the matrix for one position on the tour, and At and Apply
 * read that matrix. Init takes effect once per object: a second call returns 0 and leaves the
 * dimension as it was.
 */
#include "views/core/nd_rotation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace trov::views {
namespace {

TEST(CNDRotation, InitGivesTheTourLengthOnce) {
    CNDRotation r;
    EXPECT_EQ(r.Init(8), 9189180);
    EXPECT_EQ(r.Dimension(), 6);
    EXPECT_EQ(r.Init(2), 0);
    EXPECT_EQ(r.Dimension(), 6);
    CNDRotation two, three, none;
    EXPECT_EQ(two.Init(2), 540);
    EXPECT_EQ(three.Init(3), 3780);
    EXPECT_EQ(none.Init(0), 36);
    EXPECT_EQ(none.Step(5, 0), 0);
}

TEST(CNDRotation, HalfTurnOfThePlaneInTwoDimensions) {
    CNDRotation r;
    r.Init(2);
    // At half a turn the cosine is -1 and the sine 0, so the matrix is minus the identity.
    ASSERT_EQ(r.Step(54, 0), 1);
    EXPECT_NEAR(r.At(0, 0), -1.0f, 1e-6);
    EXPECT_NEAR(r.At(1, 1), -1.0f, 1e-6);
    EXPECT_NEAR(r.At(0, 1), 0.0f, 1e-6);
    EXPECT_NEAR(r.At(1, 0), 0.0f, 1e-6);
    ASSERT_EQ(r.Step(0, 3), 1);
    EXPECT_EQ(r.At(0, 0), 1.0f);
    EXPECT_EQ(r.At(0, 1), 0.0f);
}

TEST(CNDRotation, AFixedDimensionPassesUnchanged) {
    CNDRotation r;
    r.Init(5);
    const float in[5] = {0.7f, -0.2f, 0.4f, 0.1f, -0.9f};
    // The mask 1u holds dimension 0 still, whether the step is near the start or far along.
    for (std::uint32_t step : {1u, 17u, 400u, 12345u, 9189179u}) {
        ASSERT_EQ(r.Step(step, 1u), 1);
        float out[5] = {};
        ASSERT_EQ(r.Apply(out, in, 5, nullptr), 1);
        EXPECT_FLOAT_EQ(out[0], in[0]) << step;
        if (step > 1) {
            EXPECT_GT(std::fabs(out[1] - in[1]), 1e-4) << step;  // the others do turn
        }
        // Nothing of the other dimensions mixes into it.
        const float other[5] = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        ASSERT_EQ(r.Apply(out, other, 5, nullptr), 1);
        EXPECT_FLOAT_EQ(out[0], 0.0f);
    }
    // Four values do not fit a five-dimensional matrix, so Apply returns 0 and leaves the output
    // at 9.
    float out[4] = {9, 9, 9, 9};
    EXPECT_EQ(r.Apply(out, in, 4, nullptr), 0);
    EXPECT_EQ(out[0], 9);
}

}  // namespace
}  // namespace trov::views
