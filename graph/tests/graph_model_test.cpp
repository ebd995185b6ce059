// The graph's series model and members, under the point mapping of the patterns.
#include <QCursor>
#include <QImage>

#include <gtest/gtest.h>

#include "graph/tests/graph_test_support.h"

using namespace trov;
using namespace trov::graph;
using namespace graph_test;

namespace {

// Compares whole pixels, alpha included, so only opaque white passes. An image without pixels
// counts as white, so pair this with a check that the same view was not white before.
bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}

}  // namespace

TEST(GraphModel, AFreshGraphHasNoSeriesAndTheDesignTitle) {
    Graph g;
    EXPECT_EQ(g.SeriesCount(), 0);
    EXPECT_EQ(g.Title(), "Title");
    EXPECT_FALSE(g.FastDraw());
    EXPECT_FALSE(g.AllowDrags());
    EXPECT_FALSE(g.Highlited());
    EXPECT_EQ(g.GetLeft(), 0);
    EXPECT_EQ(g.GetTop(), 0);
    EXPECT_TRUE(g.Refresh().isEmpty());
    EXPECT_EQ(Label(g, "lblXAxis")->text(), "");
    EXPECT_EQ(Label(g, "lblYAxis")->text(), "");
}

TEST(GraphModel, PointsRunFromStartToEndAngle) {
    Graph g;
    const std::int16_t s = g.NewSeries();
    EXPECT_EQ(s, 1);
    // The 100 points span 99 intervals, so they lie 50/99 apart and both end angles carry a point.
    // The view edges read below come from SetData alone; there is no Draw or ShowFullView in
    // between.
    g.SetData(s, Floats(Ramp(100)), 5, 55);
    const GraphSeries& r = g.SeriesAt(1);
    EXPECT_EQ(r.PointCount, 100);
    EXPECT_DOUBLE_EQ(r.IndexToAngle(1), 5);
    EXPECT_NEAR(r.IndexToAngle(100), 55, 1e-9);
    EXPECT_EQ(r.AngleToIndex(55), 100);
    EXPECT_EQ(g.GetLeft(), 5);
    EXPECT_EQ(g.GetRight(), 55);
    EXPECT_EQ(g.GetBottom(), 0);
    EXPECT_EQ(g.GetTop(), 99);
}

TEST(GraphModel, InvertChangesTheCallersArrayAndBack) {
    Graph g;
    g.NewSeries();
    Variant data = Floats({0.25f, 1, 0});
    // Inverting replaces each value v by 1 - v in the caller's own array, so 0.25, 1, 0 becomes
    // 0.75, 0, 1.
    g.SetData(1, data, 5, 55, true);
    EXPECT_TRUE(g.inverted());
    EXPECT_EQ(data.array()->at<float>(1), 0.75f);
    EXPECT_EQ(data.array()->at<float>(2), 0.0f);
    EXPECT_EQ(data.array()->at<float>(3), 1.0f);
    EXPECT_EQ(*g.SeriesAt(1).Value(1), 0.75);
    // The array already holds inverted values, so passing it again with the flag restores the
    // first ones: 1 - 0.75 = 0.25. A caller that reuses its array must keep track of this.
    g.SetData(1, data, 5, 55, true);
    EXPECT_EQ(data.array()->at<float>(1), 0.25f);
    g.SetData(1, data, 5, 55);
    // The flag describes the last call only; a call without it clears the flag and leaves the
    // values as they are.
    EXPECT_FALSE(g.inverted());
    EXPECT_EQ(data.array()->at<float>(1), 0.25f);

    // Through a reference the caller's own array changes too; a constant array is left alone.
    Variant ref = Variant::ByRef(data);
    g.SetData(1, ref, 5, 55, true);
    EXPECT_EQ(data.array()->at<float>(1), 0.75f);
    const Variant fixed = Floats({0.25f});
    g.SetData(1, fixed, 5, 55, true);
    EXPECT_EQ(fixed.array()->at<float>(1), 0.25f);
    // The series still holds 1 - 0.25, so for a constant argument the inversion is done on data of
    // the graph's own.
    EXPECT_EQ(*g.SeriesAt(1).Value(1), 0.75);
}

TEST(GraphModel, AnInversionThatCannotBeDoneChangesNothing) {
    Graph g;
    g.NewSeries();
    // Gives the graph a known state, with scaler 2, two points and left edge 5, that the failing
    // call must leave intact.
    g.SetData(1, Floats({1, 2}), 5, 55, false, 2);
    std::vector<std::uint8_t> raw = {0, 7};
    Variant small = Variant::Array(SafeArray::FromValues(VT_UI1, raw.data(), 2));
    EXPECT_THROW(g.SetData(1, small, 0, 10, true), GraphError);  // 1 - 7 is no byte
    // Element 1 could be inverted (1 - 0 = 1) and only element 2 fails. It must still read 0, so
    // no partly inverted array may reach the caller.
    EXPECT_EQ(small.array()->at<std::uint8_t>(1), 0);
    EXPECT_EQ(g.scaler(), 2);
    EXPECT_EQ(g.SeriesAt(1).PointCount, 2);
    EXPECT_EQ(g.GetLeft(), 5);
    Variant late = Floats({1, 2}, 2);  // element 1 does not exist
    EXPECT_THROW(g.SetData(1, late, 0, 10, true), GraphError);
}

TEST(GraphModel, FlipNegatesTheAnglesAndTheFullView) {
    Graph g;
    g.NewSeries();
    g.SetData(1, Floats(Ramp(100)), 5, 55, false, 0, true);
    EXPECT_TRUE(g.flipped());
    EXPECT_EQ(g.SeriesStartAngle(1), -5);
    EXPECT_EQ(g.SeriesEndAngle(1), -55);
    // Negation swaps the order of the ends: the series starts at -5 and ends at -55, but the
    // view's left edge is the smaller number.
    EXPECT_EQ(g.GetLeft(), -55);
    EXPECT_EQ(g.GetRight(), -5);
    // The flags are the graph's: the last call decides them for every series.
    g.NewSeries();
    // The arguments after the angles are invert, scaler, flip and grid, so this call turns flip
    // off and the grid on while series 1 keeps its data.
    g.SetData(2, Floats(Ramp(10)), 5, 55, false, 0.5f, false, true);
    EXPECT_FALSE(g.flipped());
    EXPECT_EQ(g.scaler(), 0.5f);
    EXPECT_TRUE(g.useGrid());
    g.SetData(2, Floats(Ramp(10)), 5, 55, false, -1);
    // A scaler of -1 is not stored but replaced by 1.
    EXPECT_EQ(g.scaler(), 1);
    EXPECT_FALSE(g.useGrid());
}

TEST(GraphModel, YFactorFollowsTheFullSpan) {
    Graph g;
    g.NewSeries();
    g.SetData(1, Floats({0, 2e8f}), 0, 1);
    // The full y span of 2e8 is brought down to 1e8, hence 1e8 / 2e8 = 0.5. A span of exactly 1e8
    // needs no scaling and gives 1.
    EXPECT_FLOAT_EQ(g.yFactor(), 0.5f);
    g.SetData(1, Floats({0, 1e8f}), 0, 1);
    EXPECT_FLOAT_EQ(g.yFactor(), 1);
}

TEST(GraphModel, DataThatIsNotAnArrayIsNoData) {
    Graph g;
    g.NewSeries();
    g.SetData(1, Floats({1, 2, 3}), 5, 55);
    // A single number instead of an array clears the points. The new angles 7 and 9 are dropped
    // with it, so 5 and 55 remain.
    g.SetData(1, Variant::R4(2), 7, 9);
    EXPECT_EQ(g.SeriesAt(1).PointCount, 0);
    EXPECT_TRUE(g.SeriesData(1).isEmpty());
    EXPECT_EQ(g.SeriesStartAngle(1), 5);  // the angles keep their values
    EXPECT_EQ(g.SeriesEndAngle(1), 55);
}

TEST(GraphModel, SetDataDoesNotDrawAndShowFullViewAfterItFindsNothingChanged) {
    Graph g;
    g.NewSeries();
    const std::int64_t before = g.RedrawCount();
    g.SetData(1, Floats(Ramp(100)), 5, 55);
    g.SeriesPeaks(1, Longs({10, 20}));
    g.SeriesColor(1, 0xFF);
    g.SeriesName(1, "sample");
    // SetData has already moved the view to the full bounds, so this call finds the same view and
    // does not draw. The caller has to call Draw to see new data.
    g.ShowFullView();
    EXPECT_EQ(g.RedrawCount(), before);
    g.Draw();
    EXPECT_EQ(g.RedrawCount(), before + 1);
    // The order is left, top, right, bottom, so the view becomes 20 - 10 = 10 wide and 50 - 0 = 50
    // high. A changed view redraws at once; the same bounds again do not.
    g.SetBounds(10, 50, 20, 0);
    EXPECT_EQ(g.RedrawCount(), before + 2);
    EXPECT_EQ(g.GetLeft(), 10);
    EXPECT_EQ(g.ViewRectangle().viewWidth, 10);
    EXPECT_EQ(g.ViewRectangle().viewHeight, 50);
    g.SetBounds(10, 50, 20, 0);
    EXPECT_EQ(g.RedrawCount(), before + 2);
    // The view is now zoomed in, so this time going back to the full view is a change and costs
    // one redraw.
    g.ShowFullView();
    EXPECT_EQ(g.RedrawCount(), before + 3);
    EXPECT_EQ(g.GetRight(), 55);
}

TEST(GraphModel, SelectedPeakRedrawsOnlyWhenItChanges) {
    Graph g;
    g.NewSeries();
    EXPECT_EQ(g.SeriesAt(1).SelectedPeak, 0);
    g.SetData(1, Floats(Ramp(100)), 5, 55);
    g.SeriesPeaks(1, Longs({10, 20}));
    // Setting a peak list moves the selection from its initial 0 to -1, so a selection has to be
    // made after the list is set, not before.
    EXPECT_EQ(g.SeriesAt(1).SelectedPeak, -1);
    const std::int64_t draws = g.RedrawCount();
    // Peak marks have a redraw counter of their own. Selecting the peak that is already selected
    // leaves both counters alone.
    g.SelectedPeak(1, 2);
    EXPECT_EQ(g.PeakRedrawCount(), 1);
    g.SelectedPeak(1, 2);
    EXPECT_EQ(g.PeakRedrawCount(), 1);
    EXPECT_EQ(g.RedrawCount(), draws);  // marks only, no full redraw
    EXPECT_EQ(g.SeriesAt(1).SelectedPeak, 2);
    // The peak list is a copy.
    Variant peaks = Longs({3});
    g.SeriesPeaks(1, peaks);
    peaks.array()->at<std::int32_t>(1) = 9;
    EXPECT_EQ(g.SeriesPeaks(1).array()->at<std::int32_t>(1), 3);
}

TEST(GraphModel, AnglePutsWaitForTheNextDataChange) {
    Graph g;
    g.NewSeries();
    g.SetData(1, Floats(Ramp(10)), 5, 55);
    g.SeriesStartAngle(1, 0);
    g.SeriesEndAngle(1, 80);
    // Setting the angles stores them but does not recompute the full bounds, so the old left edge
    // 5 still stands. Setting the data below recomputes them from the stored angles 0 and 80.
    EXPECT_EQ(g.FullViewBounds().fullXMin, 5);
    g.SeriesData(1, Floats(Ramp(20)));
    EXPECT_EQ(g.FullViewBounds().fullXMin, 0);
    EXPECT_EQ(g.FullViewBounds().fullXMax, 80);
    EXPECT_EQ(g.FullViewBounds().fullYMax, 19);
    EXPECT_EQ(g.SeriesData(1).array()->upperBound(), 20);
}

TEST(GraphModel, RemovingTheOnlySeriesEmptiesTheGraph) {
    Graph g;
    Show(g, 500, 360);
    g.NewSeries();
    // The high edges 50000 and 2000 both lie in the thousands, so each axis gets the caption 10^3
    // that must vanish later.
    g.SetData(1, Floats({0, 2000}), 0, 50000);
    g.SeriesPeaks(1, Longs({2}));
    g.Draw();
    EXPECT_EQ(Label(g, "lblXAxis")->text(), "10^3");
    EXPECT_EQ(Label(g, "lblYAxis")->text(), "10^3");
    QImage shot = View(g)->grab().toImage();
    EXPECT_FALSE(AllWhite(shot));

    // No Draw follows: removing the last series has to clear captions, tick labels, plot and view
    // by itself.
    g.RemoveSeries(1);
    EXPECT_EQ(g.SeriesCount(), 0);
    EXPECT_EQ(Label(g, "lblXAxis")->text(), "");
    EXPECT_EQ(Label(g, "lblYAxis")->text(), "");
    EXPECT_TRUE(g.TickLabels().empty());
    EXPECT_TRUE(AllWhite(View(g)->grab().toImage()));
    EXPECT_EQ(g.ViewRectangle().viewWidth, 0);
    EXPECT_EQ(g.ViewRectangle().viewHeight, 0);

    // Numbering starts again at 1, and the reused slot must show the defaults, not the data, peaks
    // or name of the removed series.
    EXPECT_EQ(g.NewSeries(), 1);
    const GraphSeries& fresh = g.SeriesAt(1);
    EXPECT_EQ(fresh.Color, 0);
    EXPECT_TRUE(fresh.Visible);
    EXPECT_EQ(fresh.Name, "");
    EXPECT_TRUE(fresh.Data.isEmpty());
    EXPECT_TRUE(fresh.Peaks.isEmpty());
    EXPECT_EQ(fresh.PointCount, 0);
}

TEST(GraphModel, RemoveSeriesMovesTheLaterOnesDownWithoutRedrawing) {
    Graph g;
    for (int k = 1; k <= 3; ++k) {
        g.NewSeries();
        // Series k ends at x 10 * k and reaches y k, so the view edges tell which series are left.
        g.SetData(static_cast<std::int16_t>(k), Floats({0, static_cast<float>(k)}), 0, 10.0f * k);
        g.SeriesName(static_cast<std::int16_t>(k), "s" + std::to_string(k));
    }
    const std::int64_t draws = g.RedrawCount();
    g.RemoveSeries(2);
    EXPECT_EQ(g.RedrawCount(), draws);
    EXPECT_EQ(g.SeriesCount(), 2);
    EXPECT_EQ(g.SeriesName(1), "s1");
    EXPECT_EQ(g.SeriesName(2), "s3");
    // Series 3 has moved to index 2 and still reaches 30. Once it goes too, only series 1 is left,
    // with right edge 10 and top 1.
    EXPECT_EQ(g.GetRight(), 30);
    g.RemoveSeries(2);
    EXPECT_EQ(g.GetRight(), 10);
    EXPECT_EQ(g.GetTop(), 1);
    // Outside 1..SeriesCount: fails and changes nothing.
    EXPECT_THROW(g.RemoveSeries(2), GraphError);
    EXPECT_THROW(g.RemoveSeries(0), GraphError);
    EXPECT_EQ(g.SeriesCount(), 1);
    EXPECT_EQ(g.SeriesName(1), "s1");
}

TEST(GraphModel, EmptyDataRedrawsOnlyWhenThereWereSeries) {
    Graph g;
    const std::int64_t draws = g.RedrawCount();
    g.EmptyData();
    EXPECT_EQ(g.RedrawCount(), draws);
    g.NewSeries();
    g.NewSeries();
    g.EmptyData();
    EXPECT_EQ(g.SeriesCount(), 0);
    // Two series went, but the graph is drawn once, not once for each.
    EXPECT_EQ(g.RedrawCount(), draws + 1);
}

TEST(GraphModel, EveryPerSeriesMemberRefusesABadIndex) {
    Graph g;
    g.NewSeries();
    g.SeriesName(1, "kept");
    Variant data = Floats({1, 2});
    std::int32_t result = 5;
    // With one series, 0, 2 and -1 are the values just below, just above and negative. Getters and
    // setters both have to check the index before they touch anything.
    for (std::int16_t bad : {std::int16_t(0), std::int16_t(2), std::int16_t(-1)}) {
        EXPECT_THROW(g.SetData(bad, data, 0, 1), GraphError);
        EXPECT_THROW(g.SetColor(bad, 1), GraphError);
        EXPECT_THROW(g.SeriesName(bad), GraphError);
        EXPECT_THROW(g.SeriesName(bad, "x"), GraphError);
        EXPECT_THROW(g.SeriesColor(bad), GraphError);
        EXPECT_THROW(g.SeriesData(bad, data), GraphError);
        EXPECT_THROW(g.SeriesPeaks(bad, data), GraphError);
        EXPECT_THROW(g.SelectedPeak(bad, 1), GraphError);
        EXPECT_THROW(g.SeriesStartAngle(bad, 1), GraphError);
        EXPECT_THROW(g.SeriesEndAngle(bad), GraphError);
        EXPECT_THROW(g.SeriesVisible(bad, false), GraphError);
        EXPECT_THROW(g.PeakHitTest(bad, 0, 0, result), GraphError);
    }
    // After all the refused calls the one valid series and the graph's invert flag must be as they
    // were.
    EXPECT_EQ(g.SeriesName(1), "kept");
    EXPECT_TRUE(g.SeriesVisible(1));
    EXPECT_FALSE(g.inverted());
}

TEST(GraphModel, SeriesPropertiesAreStoredAndReturned) {
    Graph g;
    g.NewSeries();
    g.SeriesName(1, "Quartz");
    g.SetColor(1, 0x00FF00);
    EXPECT_EQ(g.SeriesColor(1), 0x00FF00);
    // SetColor and SeriesColor write the same stored value, so the later call wins whichever is
    // used.
    g.SeriesColor(1, 0x0000FF);
    EXPECT_EQ(g.SeriesColor(1), 0x0000FF);
    g.SeriesVisible(1, false);
    EXPECT_FALSE(g.SeriesVisible(1));
    EXPECT_EQ(g.SeriesName(1), "Quartz");
    g.mInvertIt(true);
    EXPECT_TRUE(g.invertit());
}

TEST(GraphModel, ConversionsBetweenDataUnitsAndPixels) {
    Graph g;
    Show(g, 500, 360);
    g.NewSeries();
    g.SetData(1, Floats({0, 100}), 0, 50);
    const int w = View(g)->width(), h = View(g)->height();
    // These convert lengths, not positions: the view's 50 units cover w pixels, so 25 is half of w
    // and -25 the same length with a minus sign.
    EXPECT_EQ(g.PointToPixelsX(25), std::lround(w / 2.0));
    EXPECT_EQ(g.PointToPixelsX(-25), -std::lround(w / 2.0));
    EXPECT_EQ(g.PointToPixelsY(50), std::lround(h / 2.0));
    EXPECT_FLOAT_EQ(g.PixelsToAngle(w), 50);
    // Left and right are equal, so the view has no width to divide by. Only the x conversions
    // fail; the y span of 100 still covers h pixels.
    g.SetBounds(0, 100, 0, 0);
    EXPECT_THROW(g.PointToPixelsX(1), GraphError);
    EXPECT_THROW(g.PixelsToAngle(1), GraphError);
    EXPECT_EQ(g.PointToPixelsY(100), h);
    g.SetBounds(0, 0, 50, 0);
    EXPECT_THROW(g.PointToPixelsY(1), GraphError);
}

TEST(GraphModel, PropertyBagReadsAnyCaseAndWritesWhatDiffersFromTheDefaults) {
    Graph g;
    // A key missing from the bag takes the property's default, which is not what a fresh graph
    // holds: the title goes from Title to empty, and FastDraw and AllowDrags become true.
    g.ReadProperties({});
    EXPECT_EQ(g.Title(), "");
    EXPECT_TRUE(g.FastDraw());
    EXPECT_TRUE(g.AllowDrags());
    EXPECT_FALSE(g.Highlited());
    EXPECT_EQ(View(g)->cursor().shape(), Qt::CrossCursor);
    // Every property now equals its default, so nothing is written. Reading the empty bag back
    // gives the same state.
    EXPECT_TRUE(g.WriteProperties().empty());

    // As the hosts store them: lower-case keys.
    g.ReadProperties({{"fastdraw", "False"}, {"highlited", "True"}, {"allowdrags", "False"}, {"title", "XRD"}});
    EXPECT_FALSE(g.FastDraw());
    EXPECT_TRUE(g.Highlited());
    EXPECT_FALSE(g.AllowDrags());
    EXPECT_EQ(View(g)->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(g.Title(), "XRD");
    const Graph::PropertyBag bag = g.WriteProperties();
    // Written keys have fixed capitals and the values are True or False, whatever case they were
    // read in.
    EXPECT_EQ(bag, (Graph::PropertyBag{{"AllowDrags", "False"}, {"FastDraw", "False"}, {"Highlited", "True"}, {"Title", "XRD"}}));

    Graph copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.WriteProperties(), bag);
    // Booleans may also come as numbers: 0 is false and -1 is true.
    copy.ReadProperties({{"FASTDRAW", "0"}, {"AllowDrags", "-1"}});
    EXPECT_FALSE(copy.FastDraw());
    EXPECT_TRUE(copy.AllowDrags());
}

TEST(GraphModel, NewSeriesSetsTheCrossHairWhenDragsAreAllowed) {
    Graph g;
    g.AllowDrags(true);
    // Emptying the graph puts the arrow back although drags stay allowed, so NewSeries has to set
    // the cross again.
    g.EmptyData();
    EXPECT_EQ(View(g)->cursor().shape(), Qt::ArrowCursor);
    g.NewSeries();
    EXPECT_EQ(View(g)->cursor().shape(), Qt::CrossCursor);
    g.AllowDrags(false);
    EXPECT_EQ(View(g)->cursor().shape(), Qt::ArrowCursor);
}

TEST(GraphModel, SizeIsInTwips) {
    Graph g;
    g.Size(7200, 4320);
    // There are 1440 twips to an inch: 7200 are 5 inches, or 480 pixels at 96 dpi.
    EXPECT_EQ(g.width(), std::lround(7200.0 * g.logicalDpiX() / 1440));
    EXPECT_EQ(g.height(), std::lround(4320.0 * g.logicalDpiY() / 1440));
    const QSize before = g.size();
    // A zero width rejects the whole call, so the valid height is not applied either.
    g.Size(0, 3000);
    EXPECT_EQ(g.size(), before);
}
