// Mouse work in the plot area, the hit test of peaks and the layout of the graph's surface.
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "graph/tests/graph_test_support.h"

using namespace trov;
using namespace trov::graph;
using namespace graph_test;

namespace {

// A graph with one series over x 0..100 and y 0..400, shown, drags allowed.
class GraphMouse : public ::testing::Test {
protected:
    // The ramp rises by 4 a point, so point k lies at x k - 1, y 4 * (k - 1). The graph is shown
    // first to give the view its size, and Draw comes last because SetData does not draw.
    void SetUp() override {
        Show(g, 600, 440);
        g.AllowDrags(true);
        g.NewSeries();
        g.SetData(1, Floats(Ramp(101, 0, 4)), 0, 100);
        g.Draw();
    }

    // Plays a whole drag in view pixels. The move to the end point is needed before the release,
    // since the last move and not the release places the second corner.
    void DragOnView(Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(View(g), button, mods, from);
        QTest::mouseMove(View(g), QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(View(g), to);
        QTest::mouseRelease(View(g), button, mods, to);
    }

    Graph g;
};

// Reads one recorded signal argument. The order is button, shift, x, y, xend, yend, so 2 and 3 are
// the first corner, 4 and 5 the second.
float Arg(const QList<QVariant>& args, int k) { return args.at(k).toFloat(); }

}  // namespace

TEST_F(GraphMouse, AReversedDragRaisesDragWithOrderedCorners) {
    QSignalSpy drags(&g, &Graph::Drag), clicks(&g, &Graph::Click);
    const PlotMapping m = g.ViewMapping();
    // Pressed at the lower right and released at the upper left. The event must still report the
    // upper left corner (20, 300) first and the lower right (80, 100) second.
    DragOnView(Qt::LeftButton, Pixel(g, 80, 100), Pixel(g, 20, 300), Qt::ShiftModifier);
    ASSERT_EQ(drags.count(), 1);
    EXPECT_EQ(clicks.count(), 0);
    const QList<QVariant> a = drags.takeFirst();
    // Left button and Shift are both reported as 1; the next test shows the right button and Ctrl
    // as 2.
    EXPECT_EQ(a.at(0).toInt(), 1);
    EXPECT_EQ(a.at(1).toInt(), 1);
    EXPECT_LT(Arg(a, 2), Arg(a, 4));
    EXPECT_GT(Arg(a, 3), Arg(a, 5));
    // Data units per pixel. Mouse positions are whole pixels, so a corner can be off by up to one
    // of these.
    const double px = m.view.viewWidth / m.width, py = m.view.viewHeight / m.height;
    EXPECT_NEAR(Arg(a, 2), 20, px);
    EXPECT_NEAR(Arg(a, 4), 80, px);
    EXPECT_NEAR(Arg(a, 3), 300, py);
    EXPECT_NEAR(Arg(a, 5), 100, py);
}

TEST_F(GraphMouse, AHorizontalDragAndAStillClickRaiseClick) {
    QSignalSpy drags(&g, &Graph::Drag), clicks(&g, &Graph::Click);
    const PlotMapping m = g.ViewMapping();
    // The pointer moves but y stays at 200, so the rectangle has no height and the event is a
    // Click, not a Drag.
    DragOnView(Qt::RightButton, Pixel(g, 70, 200), Pixel(g, 30, 200), Qt::ControlModifier);
    ASSERT_EQ(clicks.count(), 1);
    QList<QVariant> a = clicks.takeFirst();
    EXPECT_EQ(a.at(0).toInt(), 2);
    EXPECT_EQ(a.at(1).toInt(), 2);
    EXPECT_NEAR(Arg(a, 2), 30, m.view.viewWidth / m.width);  // the smaller x

    const QPoint at = Pixel(g, 40, 120);
    QTest::mouseClick(View(g), Qt::LeftButton, {}, at);
    ASSERT_EQ(clicks.count(), 1);
    a = clicks.takeFirst();
    // A still click reports the pixel's own position through the mapping, not the nearest point of
    // the series.
    EXPECT_FLOAT_EQ(Arg(a, 2), static_cast<float>(m.PlotX(at.x())));
    EXPECT_FLOAT_EQ(Arg(a, 3), static_cast<float>(m.PlotY(at.y())));
    EXPECT_EQ(drags.count(), 0);
}

TEST_F(GraphMouse, TheLastMovePlacesTheSecondCornerNotTheRelease) {
    QSignalSpy drags(&g, &Graph::Drag);
    QTest::mousePress(View(g), Qt::LeftButton, {}, Pixel(g, 10, 50));
    QTest::mouseMove(View(g), Pixel(g, 60, 250));
    QTest::mouseRelease(View(g), Qt::LeftButton, {}, Pixel(g, 90, 350));
    ASSERT_EQ(drags.count(), 1);
    // Argument 4 is xend: 60 from the last move, where the release alone would have given 90.
    EXPECT_NEAR(drags.first().at(4).toFloat(), 60, 0.5);
}

TEST_F(GraphMouse, OtherButtonsDoNotEndADrag) {
    QSignalSpy drags(&g, &Graph::Drag), clicks(&g, &Graph::Click);
    QTest::mousePress(View(g), Qt::LeftButton, {}, Pixel(g, 10, 50));
    QTest::mouseMove(View(g), Pixel(g, 60, 250));
    // A second button pressed and released while the left one is held must neither raise an event
    // nor end the drag; only the left release does.
    QTest::mousePress(View(g), Qt::RightButton, {}, Pixel(g, 60, 250));
    QTest::mouseRelease(View(g), Qt::RightButton, {}, Pixel(g, 60, 250));
    EXPECT_EQ(drags.count() + clicks.count(), 0);
    QTest::mouseRelease(View(g), Qt::LeftButton, {}, Pixel(g, 60, 250));
    EXPECT_EQ(drags.count(), 1);
}

TEST_F(GraphMouse, WithoutDragsOrSeriesNothingIsRaised) {
    QSignalSpy drags(&g, &Graph::Drag), clicks(&g, &Graph::Click);
    // Turning drags off also silences plain clicks, not just rectangles.
    g.AllowDrags(false);
    DragOnView(Qt::LeftButton, Pixel(g, 80, 100), Pixel(g, 20, 300));
    QTest::mouseClick(View(g), Qt::LeftButton, {}, Pixel(g, 50, 50));
    EXPECT_EQ(drags.count() + clicks.count(), 0);
    g.AllowDrags(true);
    // The other condition: drags are allowed again but there is no series to report on.
    g.EmptyData();
    QTest::mouseClick(View(g), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(drags.count() + clicks.count(), 0);
}

TEST_F(GraphMouse, DragsReportDataUnitsUnderAYFactor) {
    // A y span of 2e8 gives yFactor 0.5; the view is set to plot y 0..400 (data 0..800).
    g.SetData(1, Floats({0, 2e8f}), 0, 100);
    ASSERT_FLOAT_EQ(g.yFactor(), 0.5f);
    // The bounds are given in data units, so 800 becomes 800 * 0.5 = 400 in the plot. This has to
    // follow SetData, which resets the view.
    g.SetBounds(0, 800, 100, 0);
    QSignalSpy drags(&g, &Graph::Drag);
    DragOnView(Qt::LeftButton, Pixel(g, 20, 100), Pixel(g, 70, 300));
    ASSERT_EQ(drags.count(), 1);
    // One pixel in data units: 400 / height plot units, divided by the factor 0.5. Plot y 300 and
    // 100 thus come back as 600 and 200.
    const double py = 400.0 / g.ViewMapping().height / 0.5;
    EXPECT_NEAR(drags.first().at(3).toFloat(), 600, py);
    EXPECT_NEAR(drags.first().at(5).toFloat(), 200, py);
}

TEST_F(GraphMouse, HostsMayRedrawFromInsideTheEvent) {
    // The slot runs directly inside the mouse handling and changes the view there, so the handler
    // must not rely on the old view after raising the event. The event's corners fit SetBounds as
    // they come.
    QObject::connect(&g, &Graph::Drag, &g, [this](short, short, float x, float y, float xend, float yend) {
        g.SetBounds(x, y, xend, yend);
    });
    DragOnView(Qt::LeftButton, Pixel(g, 20, 300), Pixel(g, 60, 100));
    // The zoom happened before the mouse handling returned.
    EXPECT_NEAR(g.GetLeft(), 20, 0.5);
    EXPECT_NEAR(g.GetRight(), 60, 0.5);
}

TEST_F(GraphMouse, PeakHitTestFindsTheFirstListedPeakWithinSixPixels) {
    const PlotMapping m = g.ViewMapping();
    const double xPerPixel = m.view.viewWidth / m.width, yPerPixel = m.view.viewHeight / m.height;
    // Point 51 lies at x 50, y 200; point 52 at x 51, y 204 (within 6 pixels of the first).
    g.SeriesPeaks(1, Longs({52, 51}));
    std::int32_t result = -1;
    EXPECT_TRUE(g.PeakHitTest(1, 50, 200, result));
    EXPECT_EQ(result, 1);  // the first in the list, not the nearer one

    g.SeriesPeaks(1, Longs({51}));
    struct Case { double dxPixels, dyPixels; bool hit; };
    // The limit of 6 pixels is included and holds for each axis by itself: (6, 6) is a hit
    // although its straight distance is about 8.5 pixels. The zone is a square, not a circle.
    const Case cases[] = {{6, 6, true}, {-6, -6, true}, {7, 0, false}, {0, 7, false}, {0, -7, false}, {0, 0, true}};
    for (const Case& c : cases) {
        // Starting from -1 shows that a miss writes 0 and does not just leave the variable alone.
        // A hit gives the position in the peak list, counted from 1, not the point number.
        result = -1;
        const bool hit = g.PeakHitTest(1, static_cast<float>(50 + c.dxPixels * xPerPixel),
                                       static_cast<float>(200 + c.dyPixels * yPerPixel), result);
        EXPECT_EQ(hit, c.hit) << c.dxPixels << "," << c.dyPixels;
        EXPECT_EQ(result, c.hit ? 1 : 0);
    }
    // A series without a peak list is a plain miss, not an error.
    g.SeriesPeaks(1, Variant::Null());
    EXPECT_FALSE(g.PeakHitTest(1, 50, 200, result));
    EXPECT_EQ(result, 0);
}

TEST(GraphLayout, AnEmptyTitleMovesThePlotUp) {
    Graph g;
    Show(g, 500, 300);
    const int titled = View(g)->y();
    EXPECT_FALSE(Label(g, "lblTitle")->isHidden());
    g.Title("");
    EXPECT_TRUE(Label(g, "lblTitle")->isHidden());
    // Without a title the plot takes over the title's top edge, so the hidden label must keep its
    // position.
    EXPECT_EQ(View(g)->y(), Label(g, "lblTitle")->y());
    EXPECT_LT(View(g)->y(), titled);
    g.Title("Quartz");
    EXPECT_FALSE(Label(g, "lblTitle")->isHidden());
    EXPECT_EQ(View(g)->y(), titled);
    // QRect's bottom() is y + height - 1, so the first row below the title is one further.
    EXPECT_EQ(View(g)->y(), Label(g, "lblTitle")->geometry().bottom() + 1);
    EXPECT_EQ(g.Title(), "Quartz");
}

TEST(GraphLayout, ThePlotFillsTheGraphBetweenItsMargins) {
    Graph g;
    Show(g, 500, 300);
    const QWidget* v = View(g);
    // Adding x twice holds only if the right margin equals the left one.
    EXPECT_EQ(v->x() + v->width() + v->x(), 500);
    EXPECT_FALSE(v->isHidden());
    // The x caption mirrors the y caption's margins in the opposite corner.
    const QLabel* x = Label(g, "lblXAxis");
    const QLabel* y = Label(g, "lblYAxis");
    // The + 1 hidden in QRect's right() and bottom() is taken off here, so both sides are the gap
    // between label and graph edge.
    EXPECT_EQ(500 - x->geometry().right() - 1, y->x());
    EXPECT_EQ(300 - x->geometry().bottom() - 1, y->y());
}

TEST(GraphLayout, ALargerFontLeavesMoreRoomForTheLabels) {
    Graph g;
    Show(g, 500, 300);
    const int height = View(g)->height();
    QFont big = g.font();
    big.setPointSizeF(big.pointSizeF() * 2);
    // Only the font changes, not the size of the graph, so the layout has to run again on a font
    // change too.
    g.setFont(big);
    EXPECT_LT(View(g)->height(), height);
}

TEST(GraphLayout, ATooNarrowGraphHidesItsPlot) {
    Graph g;
    Show(g, 500, 300);
    const int margin = View(g)->x();
    // One pixel less than both margins leaves a plot width of -1, while 2 * margin + 20 leaves 20.
    // The last case has width enough but too little height.
    g.resize(2 * margin - 1, 300);
    EXPECT_TRUE(View(g)->isHidden());
    g.resize(2 * margin + 20, 300);
    EXPECT_FALSE(View(g)->isHidden());
    g.resize(500, 20);
    EXPECT_TRUE(View(g)->isHidden());
}

TEST(GraphLayout, TheHighlightFrameCoversTheGraph) {
    Graph g;
    Show(g, 500, 300);
    g.Highlited(true);
    EXPECT_TRUE(g.Highlited());
    // The frame is found by its object name, so renaming the widget breaks this lookup.
    const QWidget* frame = g.findChild<QWidget*>("shpRect");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->geometry(), g.rect());
    g.Highlited(false);
    EXPECT_TRUE(frame->isHidden());
}
