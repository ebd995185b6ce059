// Grid lines, tick labels and exponent captions of a view, without a display.
#include "graph/graph_axes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace trov::graph;

namespace {

// A 400 x 300 pixel plot at (50, 30); text 10 high, spacing word 20 wide, so that a 0-50 x
// range has ticks 10 apart (NiceStep(2 * 20 * 50 / 400) = 5 would be too dense: use 200 wide).
AxesInput Input(float left, float top, float right, float bottom) {
    AxesInput in;
    in.view = ViewRect::FromEdges(left, top, right, bottom);
    in.targetLeft = 50;
    in.targetTop = 30;
    // 50 units over 200 pixels give NiceStep(2 * 20 * 50 / 200) = NiceStep(10) = 10; a mantissa of
    // exactly 1 is not raised to 2.
    in.targetWidth = 200;
    in.targetHeight = 300;
    in.textHeight = 10;
    in.textWidth = 20;
    in.labelGap = 7;
    return in;
}

// Alignment tells the axes apart: x labels are centred and y labels right-aligned. The order of
// the layout is kept.
std::vector<std::string> Texts(const AxesLayout& a, LabelAlign align) {
    std::vector<std::string> t;
    for (const TickLabel& l : a.labels)
        if (l.align == align) t.push_back(l.text);
    return t;
}

}  // namespace

TEST(GraphAxes, AZeroToFiftyViewIsLabelledTenToFifty) {
    const AxesLayout a = ComputeAxes(Input(0, 1, 50, 0));
    // There is no "0.00", because a tick must lie above the low edge, while the one equal to the
    // high edge is kept.
    EXPECT_EQ(Texts(a, LabelAlign::Centre), (std::vector<std::string>{"10.00", "20.00", "30.00", "40.00", "50.00"}));
    EXPECT_EQ(a.xGrid, (std::vector<double>{10, 20, 30, 40, 50}));
    // Labels sit centred under their ticks, half a text height below the plot.
    for (const TickLabel& l : a.labels) {
        if (l.align != LabelAlign::Centre) continue;
        EXPECT_DOUBLE_EQ(l.top, 30 + 300 + 5);
    }
    // The x labels follow the y labels in the list, so the last one belongs to the tick at the
    // right edge of the plot.
    EXPECT_DOUBLE_EQ(a.labels.back().x, 50 + 200);
}

TEST(GraphAxes, YLabelsAreCentredOnTheirTicksBesideThePlot) {
    // Height 1 over 300 pixels: NiceStep(2 * 10 / 300) = 0.1.
    const AxesLayout a = ComputeAxes(Input(0, 1, 50, 0));
    const std::vector<std::string> y = Texts(a, LabelAlign::Right);
    // Ticks run from 0.1 to 1.0; the one at 0 lies on the low edge and is left out.
    ASSERT_EQ(y.size(), 10u);
    EXPECT_EQ(y.front(), "0.10");
    EXPECT_EQ(y.back(), "1.00");
    for (const TickLabel& l : a.labels) {
        if (l.align != LabelAlign::Right) continue;
        EXPECT_DOUBLE_EQ(l.x, 50 - 7);
    }
    // Relies on the ten y labels coming first and running upwards, which makes index 9 the tick at
    // 1.
    const TickLabel& top = a.labels[9];
    EXPECT_NEAR(top.top, 30 - 5, 1e-9);  // the tick at the top edge, text centred on it
    EXPECT_NEAR(a.yGrid.back(), 1, 1e-9);
}

TEST(GraphAxes, FlippedLabelsAreNegated) {
    // The ticks are -50 to -10: multiples start at -60, which lies below the low edge, and the
    // next one after -10 would be 0. FlippedLabel turns "-50.00" into "50", without decimals.
    AxesInput in = Input(-55, 1, -5, 0);
    in.flipped = true;
    const std::vector<std::string> x = Texts(ComputeAxes(in), LabelAlign::Centre);
    EXPECT_EQ(x, (std::vector<std::string>{"50", "40", "30", "20", "10"}));
}

TEST(GraphAxes, ScalerChangesTheLabelsNotTheGrid) {
    AxesInput in = Input(0, 1, 50, 0);
    const AxesLayout plain = ComputeAxes(in);
    in.scaler = 0.5f;
    const AxesLayout halved = ComputeAxes(in);
    EXPECT_EQ(Texts(halved, LabelAlign::Centre), (std::vector<std::string>{"5.00", "10.00", "15.00", "20.00", "25.00"}));
    // The tick at 10 reads "5.00" but stays where it was, so the scaler must act on the text
    // alone.
    EXPECT_EQ(halved.xGrid, plain.xGrid);
    for (std::size_t k = 0; k < plain.labels.size(); ++k) EXPECT_DOUBLE_EQ(halved.labels[k].x, plain.labels[k].x);
}

TEST(GraphAxes, ExponentsAndCaptions) {
    struct Case { float right, top; const char* xCaption; const char* yCaption; };
    // The exponent moves in steps of three: 500 has log 2.7 and stays at 0, 2000 has log 3.3 and
    // gets 3, and 0.8 has a log just below 0 and gets -3.
    const Case cases[] = {{50, 0.8f, "", "10^-3"}, {50, 5, "", ""}, {50000, 5, "10^3", ""}, {50, 500, "", ""},
                          {50, 2000, "", "10^3"}};
    for (const Case& c : cases) {
        const AxesLayout a = ComputeAxes(Input(0, c.top, c.right, 0));
        EXPECT_EQ(a.xCaption, c.xCaption) << c.right << " " << c.top;
        EXPECT_EQ(a.yCaption, c.yCaption) << c.right << " " << c.top;
    }
    // viewTop 0.8: labels in thousandths; viewRight 50,000: labels in thousands.
    EXPECT_EQ(Texts(ComputeAxes(Input(0, 0.8f, 50, 0)), LabelAlign::Right).back(), "800.00");
    const std::vector<std::string> x = Texts(ComputeAxes(Input(0, 5, 50000, 0)), LabelAlign::Centre);
    EXPECT_EQ(x.front(), "10.00");
    EXPECT_EQ(x[1], "20.00");
}

TEST(GraphAxes, YFactorPlacesTheGridInPlotUnits) {
    AxesInput in = Input(0, 2e8f, 50, 0);
    in.yFactor = 0.5f;
    const AxesLayout a = ComputeAxes(in);
    ASSERT_FALSE(a.yGrid.empty());
    // The view's top of 2e8 times 0.5 puts the highest grid line at 1e8. The caption follows the
    // data value: log 8.3 over 3, floored to 2, gives 10^6.
    EXPECT_NEAR(a.yGrid.back(), 1e8, 1);
    EXPECT_EQ(a.yCaption, "10^6");
}

TEST(GraphAxes, AViewWithoutSizeHasNoTicks) {
    AxesInput in = Input(0, 0, 0, 0);
    // TickValues keeps what lies above the low edge and not above the high one, so equal edges
    // leave nothing.
    const AxesLayout a = ComputeAxes(in);
    EXPECT_TRUE(a.labels.empty());
    in = Input(0, 1, 50, 0);
    // The opposite case: the view has a size but the plot has no pixels to spread it over.
    in.targetWidth = in.targetHeight = 0;
    EXPECT_TRUE(ComputeAxes(in).labels.empty());
}

TEST(GraphAxes, MappingTurnsDataUnitsIntoPixelsAndBack) {
    PlotMapping m;
    m.left = 10;
    m.top = 20;
    m.width = 400;
    m.height = 200;
    m.view = ViewRect::FromEdges(0, 800, 100, 0);
    m.yFactor = 0.5f;
    ASSERT_TRUE(m.valid());
    // 50 is half of the view's width, so the pixel is 10 + 400 / 2.
    EXPECT_DOUBLE_EQ(m.PixelX(50), 210);
    EXPECT_DOUBLE_EQ(m.PixelY(400), 20);  // the top in plot units is 800 * 0.5
    EXPECT_DOUBLE_EQ(m.PixelY(0), 220);
    EXPECT_DOUBLE_EQ(m.PlotX(210), 50);
    // Pixel 120 is halfway down a plot from 20 to 220, which is 200 in plot units and 400 in data
    // units; the way back does not undo yFactor.
    EXPECT_DOUBLE_EQ(m.PlotY(120), 200);
    // A view without height would mean dividing by zero, and valid() is what the painters check
    // before they map anything.
    m.view = ViewRect::FromEdges(0, 0, 100, 0);
    EXPECT_FALSE(m.valid());
}
