// A real diffraction scan in the graph, read by the independent reader xyconv: the point mapping
// meets its measured angles, the full view its range, FastDraw stays near one segment per pixel
// column, and its strongest peaks are found again by the hit test.
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "graph/tests/graph_test_support.h"

using namespace trov;
using namespace trov::graph;
using namespace graph_test;

namespace {

struct Scan {
    std::vector<double> x;
    std::vector<float> y;
};

// The first range of a file as xyconv writes it ("x y" lines after "#" comments).
Scan ReadWithXyconv(const std::filesystem::path& file) {
    Scan s;
    QProcess p;
    p.start("xyconv", {QString::fromStdString(file.string()), "-"});
    if (!p.waitForFinished(120000)) return s;
    std::istringstream in(p.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            if (!s.x.empty()) break;  // a second range begins
            continue;
        }
        std::istringstream row(line);
        double x = 0, y = 0;
        if (row >> x >> y) {
            s.x.push_back(x);
            s.y.push_back(static_cast<float>(y));
        }
    }
    return s;
}

class GraphRealData : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path file = std::filesystem::path(TROV_REAL_DATA_DIR) / "BT86.raw";
        if (!std::filesystem::exists(file)) GTEST_SKIP() << "the real data folder " << TROV_REAL_DATA_DIR << " is absent";
        if (QStandardPaths::findExecutable("xyconv").isEmpty())
            GTEST_SKIP() << "xyconv (Debian package libxy-bin) is not installed";
        scan = ReadWithXyconv(file);
        ASSERT_GT(scan.x.size(), 1000u);
        Show(g, 800 + 2 * View(g)->x(), 500);
        g.NewSeries();
        g.SetData(1, Floats(scan.y), static_cast<float>(scan.x.front()), static_cast<float>(scan.x.back()));
    }

    Scan scan;
    Graph g;
};

}  // namespace

TEST_F(GraphRealData, PointsLieAtTheirMeasuredAngles) {
    const GraphSeries& s = g.SeriesAt(1);
    const double step = (scan.x.back() - scan.x.front()) / static_cast<double>(scan.x.size() - 1);
    for (std::size_t i = 0; i < scan.x.size(); ++i)
        ASSERT_NEAR(s.IndexToAngle(static_cast<std::int32_t>(i + 1)), scan.x[i], 0.01 * step) << i;
    EXPECT_FLOAT_EQ(g.GetLeft(), static_cast<float>(scan.x.front()));
    EXPECT_FLOAT_EQ(g.GetRight(), static_cast<float>(scan.x.back()));
    EXPECT_EQ(g.GetTop(), *std::max_element(scan.y.begin(), scan.y.end()));
    EXPECT_EQ(g.GetBottom(), *std::min_element(scan.y.begin(), scan.y.end()));
}

TEST_F(GraphRealData, FastDrawKeepsToAboutOneSegmentPerColumn) {
    ASSERT_EQ(View(g)->width(), 800);
    const std::vector<PathPoint> fast = SeriesPath(g.SeriesAt(1), g.ViewRectangle(), g.yFactor(), 800, true);
    EXPECT_GE(fast.size(), 400u);
    EXPECT_LE(fast.size(), 802u);
    EXPECT_EQ(SeriesPath(g.SeriesAt(1), g.ViewRectangle(), g.yFactor(), 800, false).size(), scan.x.size());
    // Zoomed to a tenth, only that tenth is visited.
    g.SetBounds(g.GetLeft(), g.GetTop(), g.GetLeft() + (g.GetRight() - g.GetLeft()) / 10, g.GetBottom());
    const std::vector<PathPoint> zoomed = SeriesPath(g.SeriesAt(1), g.ViewRectangle(), g.yFactor(), 800, false);
    EXPECT_LE(zoomed.size(), scan.x.size() / 10 + 2);
}

TEST_F(GraphRealData, TheStrongestPeaksAreHitWhereTheyAreDrawn) {
    // The five highest local maxima, listed in index order.
    std::vector<std::int32_t> maxima;
    for (std::size_t i = 1; i + 1 < scan.y.size(); ++i)
        if (scan.y[i] > scan.y[i - 1] && scan.y[i] >= scan.y[i + 1]) maxima.push_back(static_cast<std::int32_t>(i + 1));
    std::sort(maxima.begin(), maxima.end(), [this](std::int32_t a, std::int32_t b) {
        return scan.y[static_cast<std::size_t>(a - 1)] > scan.y[static_cast<std::size_t>(b - 1)];
    });
    maxima.resize(5);
    std::sort(maxima.begin(), maxima.end());
    g.SeriesPeaks(1, Longs(maxima));
    g.FastDraw(true);
    g.Draw();
    for (std::size_t k = 0; k < maxima.size(); ++k) {
        const std::int32_t index = maxima[k];
        std::int32_t result = 0;
        ASSERT_TRUE(g.PeakHitTest(1, static_cast<float>(scan.x[static_cast<std::size_t>(index - 1)]),
                                  scan.y[static_cast<std::size_t>(index - 1)], result));
        // The first listed peak within 6 pixels: this one or an earlier neighbour.
        EXPECT_GE(result, 1);
        EXPECT_LE(result, static_cast<std::int32_t>(k + 1));
    }
}
