// The automatic-run results window's decisions: the low-signal warning, the hand-over's files
// and menu states, the layout in twips and the pattern panel's values.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/results/core/auto_display_plan.h"
#include "app/results/core/pattern_panel.h"
#include "app/results/core/signal_test.h"
#include "app/results/core/view_loaders.h"

namespace trov::app {
namespace {

// Builds n identical records, so one case describes a whole data set by a single pattern. A factor
// of 0 leaves the scale factor unset instead of storing 0.
std::vector<SignalRecord> Records(int n, float start, float end, float first, float last, float factor) {
    SignalRecord r;
    r.start = start;
    r.end = end;
    r.hasPeaks = true;
    r.firstPeak = first;
    r.lastPeak = last;
    if (factor != 0) {
        r.hasScaleFactor = true;
        r.scaleFactor = factor;
    }
    return std::vector<SignalRecord>(static_cast<std::size_t>(n), r);
}

// One row of the table: the patterns, whether a range was masked, and the text that must turn up
// in the warning.
struct PoorDataCase {
    const char* what;
    std::vector<SignalRecord> records;
    bool masked;
    const char* expected;  // a part of the message, or nullptr for none
};

TEST(AutoDisplayPlan, PoorDataWarning) {
    // The rows vary the gap between a scan end and its nearest peak. From 2 to a first peak at 10
    // the gap is 8 and passes; 8.01 warns, and the range named ends 3 before the peak, 10.01 - 3,
    // shown as 7. With peaks from 20 to 30 in a scan of 2 to 50, the ranges are 2 - 17 and 33 -
    // 50. The same gaps give no warning when a range is masked, at factor 0.5, or with two
    // patterns instead of three.
    const PoorDataCase cases[] = {
        {"f 0.01, start 5, first peak 10", Records(3, 5, 6, 10, 6, 0.01f), false, "between around 500 - 990 which"},
        {"gap 8 at f 1", Records(4, 2, 50, 10, 50, 0), false, nullptr},
        {"gap 8.01 at f 1", Records(4, 2, 50, 10.01f, 50, 0), false, "between around 2 - 7 which"},
        {"both ends at f 1", Records(3, 2, 50, 20, 30, 1), false, "regions in this dataset between the ranges of around 2 - 17 and 33 - 50"},
        {"high end only", Records(3, 2, 50, 3, 30, 1), false, "between around 33 - 50 which"},
        {"masked range", Records(3, 2, 50, 20, 30, 1), true, nullptr},
        {"f 0.5", Records(3, 2, 50, 20, 30, 0.5f), false, nullptr},
        {"two patterns", Records(2, 2, 50, 20, 30, 1), false, nullptr},
    };
    for (const PoorDataCase& c : cases) {
        const auto message = SingleSetSignalMessage(c.records, c.masked);
        if (!c.expected) {
            EXPECT_FALSE(message) << c.what << ": " << message.value_or("");
            // A row that expects no message ends here, because the checks below dereference it.
            continue;
        }
        ASSERT_TRUE(message) << c.what;
        EXPECT_NE(message->find(c.expected), std::string::npos) << c.what << ": " << *message;
        EXPECT_NE(message->find("\nResults may be improved"), std::string::npos) << c.what;
    }
}

TEST(AutoDisplayPlan, HandOverFilesAndMenus) {
    // The one input is changed step by step and never reset, so each block below inherits what the
    // earlier ones set. Moving a block changes what it tests.
    AutoHandOverInput in;
    in.runType = "AUTO_FILES";
    in.count = 9;
    AutoHandOverPlan p = PlanAutoHandOver(in);
    EXPECT_TRUE(p.renewCleanDendrogram);
    EXPECT_FALSE(p.haveKnownPhases);
    EXPECT_TRUE(p.pseudoCellsTickedAndDisabled);
    EXPECT_TRUE(p.writeWellFiles);
    EXPECT_TRUE(p.poorDataCheck);
    EXPECT_FALSE(p.sampleInfoPass);

    in.runType = "AUTO_DISPLAY";
    p = PlanAutoHandOver(in);
    EXPECT_FALSE(p.renewCleanDendrogram);
    EXPECT_TRUE(p.sampleInfoPass);
    EXPECT_FALSE(p.poorDataCheck);

    // Known phases now come from the phase count. Switching the well identifiers off also makes
    // the plan delete the dendrogram's index file.
    in.runType = "AUTO_FILES";
    in.phaseCount = 2;
    in.extractWellIds = false;
    in.mmdsNaExists = true;
    p = PlanAutoHandOver(in);
    EXPECT_TRUE(p.haveKnownPhases);
    EXPECT_FALSE(p.pseudoCellsTickedAndDisabled);
    EXPECT_TRUE(p.deleteDendrogramIndex);
    EXPECT_FALSE(p.showAmorphEnabled);  // "pca_na.dat" is missing
    // Both the "mmds_na" and the "pca_na" flags must be set before the amorphous option is
    // enabled; one alone was not enough above.
    in.pcaNaExists = true;
    EXPECT_TRUE(PlanAutoHandOver(in).showAmorphEnabled);

    // An earlier run viewed: known phases whatever the database, no well files.
    in.phaseCount = 0;
    // The run type is still "AUTO_FILES" here; the current run type alone marks the run as an
    // earlier one.
    in.currentRunType = "AUTO_DISPLAY";
    p = PlanAutoHandOver(in);
    EXPECT_TRUE(p.haveKnownPhases);
    EXPECT_FALSE(p.writeWellFiles);
    EXPECT_FALSE(p.deleteDendrogramIndex);

    // With the current run type empty again, the database as data source is enough to ask for the
    // sample information pass.
    in.currentRunType.clear();
    in.dataSourceDatabase = true;
    EXPECT_TRUE(PlanAutoHandOver(in).sampleInfoPass);

    in.count = 4001;
    p = PlanAutoHandOver(in);
    EXPECT_TRUE(p.tooMany);
    EXPECT_FALSE(p.writeWellFiles);
    in.count = 0;
    EXPECT_TRUE(PlanAutoHandOver(in).empty);
    // The count is still 0 from the step before, yet the matrix run is recognised and its clean
    // dendrogram renewed.
    in.runType = "MATRIX";
    p = PlanAutoHandOver(in);
    EXPECT_TRUE(p.matrixOnly);
    EXPECT_TRUE(p.renewCleanDendrogram);
}

// Goes through the file's three states: missing, present but empty, and holding text. Only the
// last shows real pies, and the second argument set to true turns them off even then.
TEST(AutoDisplayPlan, RealPiesNeedAPieFileWithData) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "auto_display_pies_test";
    std::filesystem::create_directories(folder);
    // The folder has a fixed name, so a file left by an interrupted run would spoil the first
    // check.
    std::filesystem::remove(folder / "pie.dat");
    EXPECT_FALSE(AutoShowsRealPies(folder, false));
    { std::ofstream(folder / "pie.dat"); }
    EXPECT_FALSE(AutoShowsRealPies(folder, false));
    { std::ofstream(folder / "pie.dat") << "KEYTABLE  A B\r\n"; }
    EXPECT_TRUE(AutoShowsRealPies(folder, false));
    EXPECT_FALSE(AutoShowsRealPies(folder, true));
    std::filesystem::remove_all(folder);
}

TEST(AutoDisplayPlan, LayoutInTwips) {
    // The same layout object passes through every call. The first size is too narrow and the
    // second too low; both are refused and the tab strip's width is still 0 afterwards.
    AutoLayout l;
    EXPECT_FALSE(LayoutAutoDisplay(l, 13000, 12000));
    EXPECT_FALSE(LayoutAutoDisplay(l, 15000, 10000));
    EXPECT_EQ(l.tabStripWidth, 0);
    ASSERT_TRUE(LayoutAutoDisplay(l, 15315, 12000));
    EXPECT_EQ(l.tabStripWidth, 15000);
    EXPECT_EQ(l.panelWidth, 15000);
    // Most heights hang on this one: 12000 - 2800 - 900 gives 8300, which puts the panel at 120 +
    // 8300 + 105 = 8525 and makes the page 8300 - 480 = 7820 high.
    EXPECT_EQ(l.tabStripHeight, 12000 - 2800 - 900);
    EXPECT_EQ(l.panelTop, 120 + l.tabStripHeight + 105);
    EXPECT_EQ(l.pageHeight, l.tabStripHeight - 480);
    EXPECT_EQ(l.pageWidth, 14760);
    EXPECT_EQ(l.advancedHeight, l.pageHeight - 450);
    EXPECT_EQ(l.reportHeight, l.pageHeight - 390 - 100);
    EXPECT_EQ(l.logHeight, l.pageHeight - 100);
    EXPECT_EQ(l.newGraphWidth, 15000 - 8350);
    EXPECT_EQ(l.newGraphHeight, 2400);
    EXPECT_EQ(l.sixDInfoWidth, 14760 - 1200);
    // The note is an input of the layout, so it is set before laying out again; the pies then give
    // up 300 twips of the view's height to it.
    l.pieNoteVisible = true;
    LayoutAutoDisplay(l, 15315, 12000);
    EXPECT_EQ(l.piesHeight, l.viewHeight - 300);
}

TEST(AutoDisplayPlan, PatternPanelValues) {
    // Each row sits on or just beside a limit, and the limits are exclusive: a frame of 15201 gets
    // 7.51 but 15200 gets 5.51. At a frame of 14000 the window decides, 10001 giving 4.01 and
    // 10000 giving 1.51.
    const struct {
        int frame, window;
        float first;
    } widths[] = {{15201, 0, 7.51f}, {15200, 0, 5.51f}, {14001, 0, 5.51f}, {14000, 10001, 4.01f}, {14000, 10000, 1.51f}};
    for (const auto& w : widths) EXPECT_FLOAT_EQ(PatternViewAspect(w.frame, w.window), w.first) << w.frame;
    // Expected colour numbers for curves 1 to 5; curves count from 1, hence the n - 1 below.
    const std::int32_t colours[] = {1, 5, 3, 4, 2};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(PlaceCurve(n, 2, 50, 1, false).colour, colours[n - 1]);
    EXPECT_TRUE(OverlayTakesAnother(40));
    EXPECT_FALSE(OverlayTakesAnother(41));  // the 42nd add is refused
    EXPECT_EQ(AngleRangeText(2, 50, 1), "2.00\u00b0 - 50.00\u00b0");
    // The step is the span over the points: 48 / 1800 is about 0.027, shown as 0.03.
    EXPECT_EQ(PointsText(1800, 48), "1800 (0.03\u00b0)");
}

}  // namespace
}  // namespace trov::app
