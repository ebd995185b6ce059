// What the graph draws: tick labels, exponent captions, grid, series and peak marks.
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>

#include "graph/tests/graph_test_support.h"

using namespace trov;
using namespace trov::graph;
using namespace graph_test;

namespace {

std::vector<std::string> Labels(const Graph& g, bool xAxis) {
    // x labels lie below the plot, y labels beside it.
    std::vector<std::string> texts;
    // Only a label's upper edge is compared. A y label at the lowest tick is centred on it and so
    // starts above the plot's bottom, which keeps it on the y side.
    const int plotBottom = const_cast<Graph&>(g).findChild<QWidget*>("View")->geometry().bottom();
    for (const TickLabel& l : g.TickLabels())
        if ((l.top > plotBottom) == xAxis) texts.push_back(l.text);
    return texts;
}

// A graph whose plot area is plotWidth pixels wide: a 0-50 view then has ticks 10 apart.
void ShowWithPlotWidth(Graph& g, double plotWidthInSpacingWords) {
    const double tw = QFontMetricsF(g.font()).horizontalAdvance("100");
    // Half an inch in pixels on each side, 48 at 96 dpi. Adding it twice to the window's width
    // leaves the requested width for the plot, so the tick spacing does not depend on the font or
    // the screen.
    const double margin = 720.0 * g.logicalDpiX() / 1440;
    Show(g, static_cast<int>(std::lround(plotWidthInSpacingWords * tw + 2 * margin)), 400);
}

// Only exact matches count, so pixels blended with a neighbouring colour are not included.
int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) ++n;
    return n;
}

class GraphDraw : public ::testing::Test {
protected:
    // The expected texts use a decimal point, which a system locale may replace by a comma. The
    // default locale is shared by the whole process, so TearDown sets it back.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

}  // namespace

TEST_F(GraphDraw, AZeroToFiftyViewIsLabelledTenToFifty) {
    Graph g;
    ShowWithPlotWidth(g, 15);  // NiceStep(2 tw 50 / 15 tw) = NiceStep(6.7) = 10
    g.NewSeries();
    g.SetData(1, Floats({0.2f, 0.4f, 1}), 0, 50);
    g.Draw();
    EXPECT_EQ(Labels(g, true), (std::vector<std::string>{"10.00", "20.00", "30.00", "40.00", "50.00"}));
    // Both 50 and 1 have exponent 0, for which the caption is empty.
    EXPECT_EQ(Label(g, "lblXAxis")->text(), "");
    EXPECT_EQ(Label(g, "lblYAxis")->text(), "");
}

TEST_F(GraphDraw, FlippedTicksReadPositive) {
    Graph g;
    ShowWithPlotWidth(g, 15);
    g.NewSeries();
    g.SetData(1, Floats({0.2f, 0.4f, 1}), 5, 55, false, 0, true);
    g.Draw();
    const std::vector<std::string> x = Labels(g, true);
    // "20" without decimals shows that the text went through FlippedLabel; an ordinary label would
    // read "20.00".
    EXPECT_NE(std::find(x.begin(), x.end(), "20"), x.end());
    // The leftmost tick is the most negative one, -50.
    EXPECT_EQ(x.front(), "50");
}

TEST_F(GraphDraw, ScalerHalvesTheLabelsWithoutMovingTheGrid) {
    Graph g;
    ShowWithPlotWidth(g, 15);
    g.NewSeries();
    g.SetData(1, Floats({0.2f, 0.4f, 1}), 0, 50);
    g.Draw();
    const std::vector<TickLabel> plain = g.TickLabels();
    // The plot image carries the grid and the line but no tick labels, so it has to stay identical
    // pixel for pixel when only the scaler changes.
    const QImage before = View(g)->grab().toImage();
    g.SetData(1, Floats({0.2f, 0.4f, 1}), 0, 50, false, 0.5f);
    g.Draw();
    EXPECT_EQ(Labels(g, true), (std::vector<std::string>{"5.00", "10.00", "15.00", "20.00", "25.00"}));
    EXPECT_EQ(View(g)->grab().toImage(), before);
    ASSERT_EQ(g.TickLabels().size(), plain.size());
}

TEST_F(GraphDraw, ExponentCaptionsFollowTheViewsTopAndRight) {
    Graph g;
    Show(g, 600, 400);
    g.NewSeries();
    // The top of 0.8 puts the y labels in thousandths and the right edge of 50000 puts the x
    // labels in thousands.
    g.SetData(1, Floats({0.1f, 0.8f}), 0, 50000);
    g.Draw();
    EXPECT_EQ(Label(g, "lblYAxis")->text(), "10^-3");
    EXPECT_EQ(Label(g, "lblXAxis")->text(), "10^3");
    const std::vector<std::string> y = Labels(g, false);
    EXPECT_EQ(y.back(), "800.00");
    const std::vector<std::string> x = Labels(g, true);
    EXPECT_NE(std::find(x.begin(), x.end(), "20.00"), x.end());
    // The same graph is drawn again with a small range, so a caption left over from the drawing
    // before would show up here.
    g.SetData(1, Floats({0, 5}), 0, 50);
    g.Draw();
    EXPECT_EQ(Label(g, "lblYAxis")->text(), "");
    // Past 93 the labels still tell the ticks apart.
    g.SetData(1, Floats({0, 500}), 0, 50);
    g.Draw();
    const std::vector<std::string> hundreds = Labels(g, false);
    EXPECT_EQ(hundreds.back(), "500.00");
    EXPECT_EQ(Label(g, "lblYAxis")->text(), "");
}

TEST_F(GraphDraw, GridIsBlackOrLightGrey) {
    Graph g;
    Show(g, 600, 400);
    g.NewSeries();
    // The last argument asks for the black grid. Everything else is the same in both drawings, so
    // the counts differ only by the grid.
    g.SetData(1, Floats({1, 2}), 0, 50, false, 0, false, true);
    g.Draw();
    const int blackGrid = CountColour(View(g)->grab().toImage(), qRgb(0, 0, 0));
    EXPECT_EQ(CountColour(View(g)->grab().toImage(), qRgb(240, 240, 240)), 0);
    g.SetData(1, Floats({1, 2}), 0, 50);
    g.Draw();
    const QImage grey = View(g)->grab().toImage();
    EXPECT_GT(CountColour(grey, qRgb(240, 240, 240)), 100);
    // Some black may remain, as the axis lines are black in either case; the count only has to
    // fall.
    EXPECT_LT(CountColour(grey, qRgb(0, 0, 0)), blackGrid);
}

TEST_F(GraphDraw, SeriesArePaintedInTheirColoursAndHiddenOnesNot) {
    Graph g;
    Show(g, 600, 400);
    g.NewSeries();
    g.NewSeries();
    g.SetData(1, Floats(Ramp(200, 1)), 0, 50);
    g.SetData(2, Floats(Ramp(200, 200, -1)), 0, 50);
    // Pure red and pure blue occur in neither the grid nor the axes, so each count belongs to one
    // series.
    g.SeriesColor(1, 0x0000FF);  // red
    g.SeriesColor(2, 0xFF0000);  // blue
    g.Draw();
    QImage shot = View(g)->grab().toImage();
    EXPECT_GT(CountColour(shot, qRgb(255, 0, 0)), 100);
    EXPECT_GT(CountColour(shot, qRgb(0, 0, 255)), 100);
    g.SeriesVisible(2, false);
    // The view keeps its last drawing as an image, so the hidden series disappears only with a new
    // Draw.
    g.Draw();
    shot = View(g)->grab().toImage();
    EXPECT_EQ(CountColour(shot, qRgb(0, 0, 255)), 0);
}

TEST_F(GraphDraw, FastDrawDrawsAboutOneSegmentPerPixelColumn) {
    Graph g;
    Show(g, 600, 400);
    g.NewSeries();
    std::vector<float> noisy(4000);
    // 7919 leaves 41 when divided by 101, so values jump 0, 41, 82, 22 and so on: a steep swing at
    // nearly every point, and the same on every run.
    for (std::size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<float>((i * 7919) % 101);
    g.SetData(1, Floats(noisy), 0, 80);
    g.SeriesColor(1, 0x0000FF);
    g.Draw();
    const int slow = CountColour(View(g)->grab().toImage(), qRgb(255, 0, 0));
    // 4000 points on a plot at most 600 pixels wide give a step of at least 7, so each vertex
    // averages several swings and the line covers far fewer pixels.
    g.FastDraw(true);
    g.Draw();
    const int fast = CountColour(View(g)->grab().toImage(), qRgb(255, 0, 0));
    EXPECT_GT(fast, 0);
    EXPECT_LT(fast, slow);  // means over each column instead of every swing
}

TEST_F(GraphDraw, TheSelectedPeakIsOutlinedInRed) {
    Graph g;
    Show(g, 600, 400);
    g.NewSeries();
    std::vector<float> y(100, 1);
    // Data indices count from 1, so y[29] is point 30 and y[69] is point 70. With 100 points from
    // 0 to 99 they lie at x 29 and 69.
    y[29] = 50;
    y[69] = 40;
    g.SetData(1, Floats(y), 0, 99);
    g.SeriesColor(1, 0x00C000);
    g.SeriesPeaks(1, Longs({30, 70}));
    g.Draw();
    // No peak is selected yet and the series is green, so any red found later can only be the
    // outline.
    EXPECT_EQ(CountColour(View(g)->grab().toImage(), qRgb(255, 0, 0)), 0);
    // The argument is the position in the peak list, not the data index 70. No Draw follows, so
    // the call itself has to bring the image up to date.
    g.SelectedPeak(1, 2);
    const QImage marked = View(g)->grab().toImage();
    EXPECT_GT(CountColour(marked, qRgb(255, 0, 0)), 0);
    // Only near the second peak.
    const QPoint at = Pixel(g, 69, 40);
    for (int yy = 0; yy < marked.height(); ++yy)
        for (int xx = 0; xx < marked.width(); ++xx)
            if (marked.pixel(xx, yy) == qRgb(255, 0, 0)) {
                // The tolerance of 4 pixels leaves room for the circle's radius and its outline.
                EXPECT_LE(std::abs(xx - at.x()), 4);
                EXPECT_LE(std::abs(yy - at.y()), 4);
            }
}

TEST_F(GraphDraw, PeaksOutsideTheDataAreLeftOut) {
    Graph g;
    Show(g, 600, 400);
    g.NewSeries();
    g.SetData(1, Floats({1, 5, 2}), 0, 2);
    // Only 2 names a point of the three values; 0 lies before the data and 99 after it.
    g.SeriesPeaks(1, Longs({0, 2, 99}));
    g.Draw();  // must not read outside the data
    // Position 3 holds the index 99, so even the selected peak has no place on the plot.
    g.SelectedPeak(1, 3);
    // Set to something other than 0, so that the check below proves the failing call wrote to it.
    std::int32_t result = 7;
    EXPECT_THROW(g.PeakHitTest(1, 1, 5, result), GraphError);  // the hit test reports the bad peak
    EXPECT_EQ(result, 0);
}

TEST_F(GraphDraw, WithoutSeriesDrawOnlyClears) {
    Graph g;
    Show(g, 600, 400);
    g.Draw();
    EXPECT_TRUE(g.TickLabels().empty());
    // Every pixel has to be white, so the axis lines are left out too. The comparison takes one
    // image pixel for each widget pixel.
    EXPECT_EQ(CountColour(View(g)->grab().toImage(), qRgb(255, 255, 255)), View(g)->width() * View(g)->height());
}

TEST_F(GraphDraw, LabelsStayOnTheGraphAndClearOfTheCaptions) {
    Graph g;
    Show(g, 500, 300);
    g.Title("");
    g.NewSeries();
    // The tick at 5000 lies at the top edge of the plot, and x labels at the right edge reach
    // towards the end of the graph, so both fitting rules come into play.
    g.SetData(1, Floats({-400, 5000}), 0, 50000);
    g.Draw();
    const QFontMetricsF fm(g.font());
    const QLabel* yCaption = Label(g, "lblYAxis");
    // Without a caption its box would be empty and the overlap check below would pass without
    // testing anything.
    ASSERT_EQ(yCaption->text(), "10^3");
    // The box is measured from the text, because the label widget may be larger than what it
    // shows.
    const QRectF captionBox(yCaption->x(), yCaption->y(), fm.horizontalAdvance(yCaption->text()), fm.height());
    for (const TickLabel& l : g.TickLabels()) {
        // l.x is used as the left edge, which holds for labels that FitLabels has already moved
        // and left-aligned.
        const QRectF box(l.x, l.top, fm.horizontalAdvance(QString::fromStdString(l.text)), fm.height());
        EXPECT_GE(box.left(), 0) << l.text;
        EXPECT_LE(box.right(), g.width()) << l.text;
        EXPECT_FALSE(box.intersects(captionBox)) << l.text;
    }
}

TEST_F(GraphDraw, CopyGraphPutsTheDrawnPlotOnTheClipboard) {
    Graph g;
    Show(g, 600, 400);
    g.NewSeries();
    g.SetData(1, Floats(Ramp(50)), 0, 50);
    g.Draw();
    g.CopyGraph();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), View(g)->size());
    // QImage counts images of different formats as unequal, so both are brought to the same one
    // before their pixels are compared.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), View(g)->grab().toImage().convertToFormat(QImage::Format_RGB32));
}
