// The single-set results window's own rules without a window: its well identifiers, its pair
// drawn without a shift and its layout's size threshold.
#include <gtest/gtest.h>

#include "app/results/core/auto_display_plan.h"
#include "app/results/core/matching_offsets.h"
#include "app/results/core/well_labels.h"

using namespace trov::app;

namespace {

TEST(SingleSetWellIdentifiers, DerivedOnlyWhenALabelIsLongAndTheFormatIsSet) {
    struct Row {
        std::vector<std::string> names;
        std::int16_t format, maxLength;
        std::vector<std::string> labels;
    };
    const std::vector<Row> rows = {
        // No label longer than the maximum + 1: written as they are.
        {{"/x/P_A01.raw", "/x/P_B2.raw"}, 1, 4, {"P_A01", "P_B2"}},
        // Format 0: never derived.
        {{"/x/Plate7_B_C05.raw", "/x/Plate7_A_D01.raw"}, 0, 2, {"B_C05", "A_D01"}},
        // Format 1 takes the last part, format 2 the last two.
        {{"/x/Plate7_B_C05.raw", "/x/Plate7_A_D01.raw"}, 1, 4, {"C05", "D01"}},
        {{"/x/Plate7_B_C05.raw", "/x/Plate7_A_D01.raw"}, 2, 8, {"B_C05", "A_D01"}},
        // Too long: the last characters; no delimiter: the sample number.
        {{"/x/P_ABCDEFG.raw", "/x/noseparator.raw"}, 1, 4, {"DEFG", "2"}},
    };
    for (const Row& r : rows) {
        ResetLabelFormatFallback();
        WellLabelSettings s;
        s.rules = WellLabelRules::SingleSet;
        s.format = r.format;
        s.maxLength = r.maxLength;
        EXPECT_EQ(WellLabels(r.names, s), r.labels) << r.names.front() << " format " << r.format;
    }
    ResetLabelFormatFallback();
}

TEST(SingleSetPair, TheFirstPointIsZeroSpikesTakeThePointBeforeAndTheAnglesStay) {
    const ShiftedProfile p = UnshiftedPairProfile({-999.0f, 0.5f, 11.0f, -12.0f, 10.0f, 3.0f}, 5.0f, 60.0f);
    EXPECT_EQ(p.profile, (std::vector<float>{0.0f, 0.5f, 0.5f, 0.5f, 10.0f, 3.0f}));
    EXPECT_FLOAT_EQ(p.start, 5.0f);
    EXPECT_FLOAT_EQ(p.end, 60.0f);
    EXPECT_TRUE(UnshiftedPairProfile({}, 1.0f, 2.0f).profile.empty());
    // A spike in the first point alone leaves the second as it was.
    EXPECT_EQ(UnshiftedPairProfile({50.0f, 2.0f}, 0, 1).profile, (std::vector<float>{0.0f, 2.0f}));
}

TEST(SingleSetLayout, TheSmallestSizeIsKeptAndOneTwipMoreIsLaidOut) {
    AutoLayout l;
    EXPECT_FALSE(LayoutAutoDisplay(l, 13000, 10000));
    EXPECT_TRUE(LayoutAutoDisplay(l, 13001, 10001));
    // The panel switched off and on again gives back every height.
    AutoLayout shown;
    ASSERT_TRUE(LayoutAutoDisplay(shown, 15000, 11000));
    AutoLayout hidden = shown;
    hidden.panelVisible = false;
    ASSERT_TRUE(LayoutAutoDisplay(hidden, 15000, 11000));
    EXPECT_NE(hidden.pageHeight, shown.pageHeight);
    AutoLayout again = hidden;
    again.panelVisible = true;
    ASSERT_TRUE(LayoutAutoDisplay(again, 15000, 11000));
    for (auto member : {&AutoLayout::pageHeight, &AutoLayout::viewHeight, &AutoLayout::piesHeight,
                        &AutoLayout::advancedHeight, &AutoLayout::reportHeight, &AutoLayout::logHeight,
                        &AutoLayout::panelTop, &AutoLayout::panelHeight, &AutoLayout::newGraphHeight})
        EXPECT_EQ(again.*member, shown.*member);
}

TEST(SingleSetLayout, EitherSideAtItsThresholdKeepsTheLayout) {
    struct Size {
        int width, height;
        bool laidOut;
    };
    for (const Size z : {Size{13001, 10000, false}, Size{13000, 10001, false}, Size{30000, 10000, false},
                         Size{13000, 30000, false}, Size{0, 0, false}, Size{13001, 10001, true}}) {
        AutoLayout l;
        const AutoLayout before = l;
        EXPECT_EQ(LayoutAutoDisplay(l, z.width, z.height), z.laidOut) << z.width << " x " << z.height;
        if (!z.laidOut) {
            EXPECT_EQ(l.tabStripWidth, before.tabStripWidth) << z.width << " x " << z.height;
            EXPECT_EQ(l.tabStripHeight, before.tabStripHeight) << z.width << " x " << z.height;
            EXPECT_EQ(l.pageHeight, before.pageHeight) << z.width << " x " << z.height;
            EXPECT_EQ(l.panelTop, before.panelTop) << z.width << " x " << z.height;
        } else {
            EXPECT_EQ(l.tabStripWidth, 13001 - 315);
        }
    }
}

}  // namespace
