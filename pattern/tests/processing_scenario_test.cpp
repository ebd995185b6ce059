// A flat pattern with one peak and one cosmic-ray spike taken through spike removal,
// background subtraction, smoothing and peak search.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pattern/processing_exports.h"
#include "pattern/tests/processing_fixtures.h"

using namespace trov;
using namespace trov::pattern;
using namespace trov::pattern::testing;

TEST(ProcessingScenario, FlatProfileWithOnePeakAndOneSpike) {
    const std::int32_t n = 3001, top = 1500;  // x from 5 to 65 in steps of 0.02
    std::vector<float> clean = GaussianProfile(n, 5, 1000, top + 0.3f, 10);
    std::vector<float> y = clean;
    y[600] = 400;  // a single-point spike

    // Spike removal on the main program's array.
    Variant profile = Variant::Array(SafeArray::FromValues(VT_R4, y.data(), n));
    Variant byRef = Variant::ByRef(profile);
    RamanRemoveSpikes(&byRef, n, 5);
    const float* despiked = profile.array()->data<float>();
    EXPECT_FLOAT_EQ(despiked[600], 5.0f);
    // The peak is kept: the running median flattens its top over a point each side.
    const std::int32_t peakAt = static_cast<std::int32_t>(std::max_element(despiked, despiked + n) - despiked);
    EXPECT_LE(std::abs(peakAt - top), 1);
    EXPECT_NEAR(despiked[peakAt], clean[top], 0.01f * clean[top]);

    RecordFixture f;
    f.SetProfile(std::vector<float>(despiked, despiked + n), 5, 65);

    // Background subtraction: about zero outside the peak.
    Background_Model(f.handle(), 3, 0.25f, 0.01f, 20, 4, 2, 10, 10, 5);
    const std::vector<float> subtracted = f.FloatArray("Background Profile");
    ASSERT_EQ(subtracted.size(), static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        if (std::abs(i - top) > 80) {
            ASSERT_NEAR(subtracted[i], 0.0f, 1e-3) << i;
        }
    }
    EXPECT_NEAR(subtracted[top], despiked[top] - 5, 0.01f);

    // Smoothing and the peak search on the subtracted profile.
    f.SetItemArray("Processed Profile", subtracted);
    SureSmooth_Pattern(f.handle(), 1.0f);
    ASSERT_NE(f.Item("Noise Level"), nullptr);
    const std::vector<float> smooth = f.FloatArray("Processed Profile");
    const auto smoothTop = static_cast<std::int32_t>(std::max_element(smooth.begin(), smooth.end()) - smooth.begin());
    EXPECT_LE(std::abs(smoothTop - top), 1);
    PeakSearch_Pattern(f.handle(), 100, 1);
    EXPECT_EQ(f.LongArray("Peaks"), std::vector<std::int32_t>{smoothTop + 1});  // 1-based, at the maximum
}
