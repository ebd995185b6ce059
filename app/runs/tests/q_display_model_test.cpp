// The quality-control results window's rules without a window: twips per pixel, the pattern
// view's scale, colours, scale factors and x offsets, the resize and panel toggle, the files
// the 3-D view reads and the information panel's texts.

#include <fstream>

#include "app/core/settings.h"
#include "app/results/core/pattern_panel.h"
#include "app/results/core/results_layout.h"
#include "app/results/core/view_loaders.h"
#include "app/runs/q_display_model.h"
#include "app/runs/tests/real_mixtures.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

using QcDisplay = RunsTest;

// An empty vector leaves that profile unset instead of storing an empty one, which is how the
// tests reach the fallback to the raw profile and the texts for missing data.
std::unique_ptr<Pattern> Sample(float start, float end, std::vector<float> raw, std::vector<float> processed) {
    auto p = std::make_unique<Pattern>();
    p->StartAngle(start);
    p->EndAngle(end);
    if (!raw.empty()) p->profile(Singles(raw));
    if (!processed.empty()) p->ProcessedProfile(Singles(processed));
    return p;
}

TEST_F(QcDisplay, TwipsPerPixelScaleAndColours) {
    // The first three follow 1440 twips per inch: 1440 / 96 = 15, 1440 / 120 = 12 and 1440 / 144 =
    // 10. At 72 the quotient would be 20, but 15 is expected.
    const std::pair<int, int> dpi[] = {{96, 15}, {120, 12}, {144, 10}, {72, 15}};
    for (const auto& [d, twips] : dpi) EXPECT_EQ(TwipsPerPixel(d), twips) << d;
    // The first argument decides while it is above 14000, with a further step by 15201. At 14000
    // the second argument takes over, and its own step lies between 10000 and 10001.
    EXPECT_EQ(PatternViewAspect(15201, 0), 7.51f);
    EXPECT_EQ(PatternViewAspect(14001, 0), 5.51f);
    EXPECT_EQ(PatternViewAspect(14000, 10001), 4.01f);
    EXPECT_EQ(PatternViewAspect(14000, 10000), 1.51f);

    // Five curves of one view take colours 1, 5, 3, 4, 2.
    QcDisplayMenu menu;
    QcPatternViewState state;
    auto p = Sample(5, 50, {1, 2, 3}, {});
    std::vector<std::int32_t> colours;
    // One state object has to serve all five calls, because its shown count goes up with each
    // curve and is checked below.
    for (int i = 1; i <= 5; ++i) colours.push_back(QcCurveOf(*p, i, menu, state).colour);
    EXPECT_EQ(colours, (std::vector<std::int32_t>{1, 5, 3, 4, 2}));
    EXPECT_EQ(state.shown, 5);
}

TEST_F(QcDisplay, ScaleFactorsOutsideTheirRangeCountAsOne) {
    // The upper bound 100 still counts as a factor and 101 does not; zero and negative values
    // become 1, so there is no division by zero. A factor of 2 turns 10 to 80 into 5 to 40.
    const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {101.0f, 1.0f}, {2.0f, 2.0f}, {100.0f, 100.0f}};
    QcDisplayMenu menu;
    for (const auto& [factor, expected] : cases) {
        auto p = Sample(10, 80, {1, 2, 3}, {});
        p->item("Scale Factor", Variant::R4(factor));
        EXPECT_EQ(QcScaleFactor(*p), expected) << factor;
        // A new state for each factor keeps the curves of earlier cases from being counted into
        // this one.
        QcPatternViewState state;
        const QcCurve c = QcCurveOf(*p, 1, menu, state);
        EXPECT_FLOAT_EQ(c.xStart, 10 / expected) << factor;
        EXPECT_FLOAT_EQ(c.xEnd, 80 / expected) << factor;
        // The panel must show the same divided angles as the curve, with two decimals. The escaped
        // bytes are the degree sign in UTF-8, so a factor of 2 reads as 5.00 to 40.00 degrees.
        EXPECT_EQ(QcPanelTextsOf(*p, 1).angleRange,
                  Fixed2(10 / expected) + "\xC2\xB0 - " + Fixed2(80 / expected) + "\xC2\xB0")
            << factor;
    }
}

TEST_F(QcDisplay, XOffsetsAddUpAndAreNotDivided) {
    QcDisplayMenu menu;
    menu.offsetX = true;
    QcPatternViewState state;
    auto p = Sample(10, 80, {1, 2, 3}, {});
    p->item("Scale Factor", Variant::R4(2.0f));
    const QcCurve first = QcCurveOf(*p, 1, menu, state);
    const QcCurve second = QcCurveOf(*p, 2, menu, state);
    // With the x offset on, the scale factor 2 is left out: the start is 10 + 1.5 = 11.5, not 10 /
    // 2 + 1.5 = 6.5. The second curve is moved by 2 * 1.5 = 3, giving 13 and 83.
    EXPECT_FLOAT_EQ(first.xStart, 11.5f);
    EXPECT_FLOAT_EQ(first.xEnd, 81.5f);
    EXPECT_FLOAT_EQ(second.xStart, 13.0f);
    EXPECT_FLOAT_EQ(second.xEnd, 83.0f);
    // The x offset has no effect on the y offset, which stays 0 until its own switch is set.
    EXPECT_EQ(QcYOffset(menu), 0.0f);
    menu.offsetY = true;
    EXPECT_EQ(QcYOffset(menu), 0.5f);
}

TEST_F(QcDisplay, CurvesTakeTheChosenProfileEachByItsOwnMaximum) {
    QcDisplayMenu menu;
    QcPatternViewState state;
    auto a = Sample(10, 20, {10, 20, 40}, {0.25f, 0.5f, 1});
    a->item("maxIntensity", Variant::R4(40));
    a->fileName("/data/a.raw");
    auto b = Sample(10, 20, {5, 10}, {});
    b->item("Sample Counts Maximum", Variant::R4(10));
    // A new menu has both processed and normalised on, so the processed values come back as
    // stored.
    EXPECT_EQ(QcCurveOf(*a, 1, menu, state).y, (std::vector<float>{0.25f, 0.5f, 1}));
    menu.processed = false;
    EXPECT_EQ(QcCurveOf(*a, 1, menu, state).y, (std::vector<float>{10, 20, 40}));
    menu.processed = true;
    menu.normalised = false;
    // Without normalising, the values are multiplied by the pattern's own maximum: 0.25 * 40 = 10
    // for a. Pattern b has only raw values, and they are multiplied as well: 5 * 10 = 50.
    const QcCurve ca = QcCurveOf(*a, 1, menu, state);
    const QcCurve cb = QcCurveOf(*b, 7, menu, state);
    EXPECT_EQ(ca.y, (std::vector<float>{10, 20, 40}));
    EXPECT_EQ(cb.y, (std::vector<float>{50, 100}));  // no processed profile: the raw one
    // The label is the file name without its folder; a pattern without a file name shows the
    // number passed in, here 7.
    EXPECT_EQ(ca.label, "a.raw");
    EXPECT_EQ(cb.label, "7");
    menu.key = true;
    EXPECT_TRUE(QcCurveOf(*b, 7, menu, state).key);
}

TEST_F(QcDisplay, ResizeAt6000ChangesNothingAndTwoTogglesRestoreEveryHeight) {
    QcLayout l;
    const QcLayout design = l;
    // Both sides have to be above 6000. One side at 6000 is enough for a refusal, which returns
    // false and leaves the layout as it was.
    EXPECT_FALSE(QcResize(l, 6000, 9000));
    EXPECT_FALSE(QcResize(l, 9000, 6000));
    EXPECT_EQ(l, design);

    ASSERT_TRUE(QcResize(l, 20000, 14000));
    EXPECT_EQ(l.TabStrip1.width, 20000 - 315);
    EXPECT_EQ(l.frmPatInfo.width, 20000 - 315);
    // With the panel visible the tab strip gets 14000 - 3135 - 900 = 9965. The pattern frame then
    // starts 105 lower, at 10070, and the plot frame is 9385 high.
    EXPECT_EQ(l.TabStrip1.height, 14000 - 3135 - 900);
    EXPECT_EQ(l.frmPatInfo.top, l.TabStrip1.height + 105);
    EXPECT_EQ(l.frmPlot.height, l.TabStrip1.height - 580);
    EXPECT_EQ(l.AutoLogFile.width, l.TabStrip1.width - 240);
    EXPECT_EQ(l.frmNewGraph, (TwipRect{4440, 270, l.frmPatInfo.width - 8350, 3135 - 400}));

    const QcLayout before = l;
    QcTogglePanel(l);
    EXPECT_FALSE(l.panelVisible);
    // The 3240 gained is the 3135 taken off for the panel plus the 105 gap above it.
    EXPECT_EQ(l.TabStrip1.height, before.TabStrip1.height + 3240);
    EXPECT_EQ(l.frmPlot.height, before.frmPlot.height + 3240);
    EXPECT_EQ(l.AutoLogFile.height, before.AutoLogFile.height + 3240);
    QcTogglePanel(l);
    EXPECT_EQ(l, before);

    // With the panel hidden a resize leaves the tab strip's height.
    QcTogglePanel(l);
    const int tall = l.TabStrip1.height;
    QcResize(l, 18000, 12000);
    EXPECT_EQ(l.TabStrip1.height, tall);
}

TEST_F(QcDisplay, ThePatternFrameMakesRoomForOverlaysAndThePicture) {
    QcLayout l;
    QcOverlayFrame(l);
    EXPECT_EQ(l.frmNewGraph.left, 120);
    // Each call works from the pattern frame's design width 13455 and not from the width left by
    // the call before, so the modes can follow one another in any order.
    EXPECT_EQ(l.frmNewGraph.width, 13455 - 240);
    QcSingleFrame(l, true, false);
    EXPECT_EQ(l.frmNewGraph.width, 13455 - 300);
    QcSingleFrame(l, false, false);
    EXPECT_EQ(l.frmNewGraph.left, 4440);
    EXPECT_EQ(l.frmNewGraph.width, 13455 - 4500);
    QcSingleFrame(l, false, true);
    EXPECT_TRUE(l.imageVisible);
    // The graph now ends at 4440 + 5070 = 9510 and the picture starts at 9750, which leaves 240
    // between them.
    EXPECT_EQ(l.frmNewGraph.width, 13455 - 4500 - 3585 - 300);
    EXPECT_EQ(l.imageview.left, 13455 - 3585 - 120);
    // A resized window keeps the frame clear of the picture.
    QcResize(l, 22000, 13000);
    EXPECT_LE(l.frmNewGraph.left + l.frmNewGraph.width, l.imageview.left);
    EXPECT_EQ(l.imageview.left + l.imageview.width + 120, l.frmPatInfo.width);
}

TEST_F(QcDisplay, CoordsAreMovedForTheDriverAndCopiedForTheAutomaticRun) {
    const fs::path driver = Folder("driver"), automatic = Folder("auto");
    for (const auto& f : {driver, automatic}) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is used below.
        std::ofstream(f / "mmds.dat") << "new\n";
        std::ofstream(f / "coords.dat") << "old\n";
    }
    // False moves mmds.dat onto coords.dat, so the source is gone afterwards; true copies it and
    // keeps the source. The folder may be passed with or without a trailing slash.
    PrepareQcDisplayFiles(driver.string() + "/", false);
    EXPECT_FALSE(fs::exists(driver / "mmds.dat"));
    EXPECT_EQ(fs::file_size(driver / "coords.dat"), 4u);
    PrepareQcDisplayFiles(automatic.string(), true);
    EXPECT_TRUE(fs::exists(automatic / "mmds.dat"));
    std::ifstream in(automatic / "coords.dat");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "new");
    // Without mmds.dat nothing changes.
    PrepareQcDisplayFiles(driver.string(), false);
    // The first call already moved mmds.dat away, so this one finds no source and must not remove
    // the coords.dat it finds.
    EXPECT_TRUE(fs::exists(driver / "coords.dat"));
}

TEST_F(QcDisplay, TheThreeDViewHidesLabelsAboveTheLimit) {
    // The limit itself still shows labels: 15 files keep them and 16 hide them. Preferences are
    // read when the view is made, so they have to be set before each call.
    Prefs().ZTmaxFilesForLabels = 15;
    Prefs().QTstrictnessLevel = 0.5f;
    QcThreeDView v = QcThreeDViewOf("/run/", 15);
    EXPECT_EQ(v.file, "/run/coords.dat");
    EXPECT_FALSE(v.hideLabels);
    EXPECT_FLOAT_EQ(v.strictness, 3.0f);
    EXPECT_TRUE(v.hideToolbar);
    EXPECT_TRUE(QcThreeDViewOf("/run", 16).hideLabels);
    Prefs().ShowOGLToolBars = 1;
    EXPECT_FALSE(QcThreeDViewOf("/run", 1).hideToolbar);
}

TEST_F(QcDisplay, PanelTexts) {
    auto p = Sample(10, 70, std::vector<float>(3001, 1.0f), std::vector<float>(1501, 1.0f));
    p->item("longfilename", Variant::Str(BStr("/data/set/sample 1.raw")));
    p->item("Sample Counts Maximum", Variant::R4(1234.56f));
    p->item("Sample Counts Mean", Variant::R4(12.34f));
    p->item("maxIntensity", Variant::R4(9));
    QcPanelTexts t = QcPanelTextsOf(*p, 3);
    EXPECT_EQ(t.caption, "Selected Sample: (3)");
    EXPECT_EQ(t.fullPath, "sample 1.raw");
    EXPECT_EQ(t.fullPathTip, "/data/set/sample 1.raw");
    EXPECT_EQ(t.countMax, "1234.6");
    EXPECT_EQ(t.countMean, "12.3");
    EXPECT_EQ(t.angleRange, "10.00\xC2\xB0 - 70.00\xC2\xB0");
    // The step is the angle range shared among the points: 60 degrees over 3001 points come to
    // 0.02, and over 1501 points to 0.04.
    EXPECT_EQ(t.pointsRaw, "3001 (0.02\xC2\xB0)");
    EXPECT_EQ(t.pointsProc, "1501 (0.04\xC2\xB0)");
    EXPECT_TRUE(t.complete);
    EXPECT_EQ(t.comment, "\n\nNo sample information present.");
    p->ChemicalName("Quartz");
    // A chemical name replaces the placeholder sentence, and one of the two leading line breaks
    // goes with it.
    EXPECT_EQ(QcPanelTextsOf(*p, 3).comment, "\nQuartz");

    // Without profiles or items, each text falls back to its own wording for missing data and the
    // counts are hidden.
    auto bare = Sample(10, 70, {}, {});
    t = QcPanelTextsOf(*bare, 1);
    EXPECT_EQ(t.fullPath, "Not present.");
    EXPECT_FALSE(t.countsVisible);
    EXPECT_EQ(t.pointsRaw, "Not Present");
    EXPECT_FALSE(t.complete);

    EXPECT_EQ(QcSampleImageFile("/d/s.raw"), "/d/s.jpg");
    EXPECT_EQ(QcSampleImageFile("a.rw"), "");
}

}  // namespace
}  // namespace trov::app::test
