// trov_classify on scans measured over two fine windows with a wide gap between them, as a
// diffractometer measures only the regions that matter. The reader spreads such a file over an
// even grid and fills the gap with a straight line; those points are no data, so replicate scans
// of one sample must score as the windows they measured do, and group together.
#include <array>
#include <cmath>
#include <random>

#include "app/tests/e2e/sample_run.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace gapped_scans {

using Peaks = std::vector<std::array<double, 3>>;  // centre, height, width

// Two windows of a scan: x = unit * k for k over each, written with the decimals given.
struct Windows {
    std::array<std::pair<long, long>, 2> at;
    double unit;
    int decimals;
};

// The counts of one scan over both windows, drawn as a detector counts them: (k, count) a point.
std::vector<std::pair<long, long>> Scan(const Windows& w, const Peaks& peaks, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<std::pair<long, long>> points;
    for (const auto [from, to] : w.at)
        for (long k = from; k <= to; ++k) {
            const double x = w.unit * static_cast<double>(k);
            double y = 200;
            for (const auto& [centre, height, width] : peaks)
                y += height * std::exp(-0.5 * std::pow((x - centre) / width, 2));
            std::poisson_distribution<long> counts(y);
            points.emplace_back(k, counts(generator));
        }
    return points;
}

// The points of window `only` (both when -1), a line "x count" each.
std::string Written(const Windows& w, const std::vector<std::pair<long, long>>& points, int only = -1) {
    std::string text;
    char line[48];
    for (const auto& [k, count] : points) {
        if (only >= 0 && (k < w.at[only].first || k > w.at[only].second)) continue;
        std::snprintf(line, sizeof line, "%.*f %ld\n", w.decimals, w.unit * static_cast<double>(k), count);
        text += line;
    }
    return text;
}

class GappedScans : public FolderRunTest {
protected:
    // The run is made with the settings lines given; a pair of the two samples scores below across.
    void ReplicatesScoreAsTheirWindowsDo(const std::string& settings, double across);
};

// Three scans of one sample and three of another, each over two windows: 20 to 22 and 40 to 42
// degrees at 0.001, and 5 to 60 and 100 to 145 at 0.01 (which the reader divides by ten and the
// run stores at the file's x again, as its step needs). Beside them, the same counts of each
// window on its own, a file a window: what replicates score where every point is measured. A
// pair of gapped replicates scores no less than its windows do (less a small margin), and the
// replicates group together, apart from the other sample.
TEST_P(GappedScans, ReplicatesMeasuredOverTheSameWindowsScoreAsTheirWindowsDo) {
    ReplicatesScoreAsTheirWindowsDo("", 0.3);
}

// The same where the data set fits an x offset to every pair: the fit is a comparison too, and the
// points made up across the gap weigh nothing in it, wherever the offset moves them. The fit
// scores how strongly a pair correlates either way, so the two samples, which anti-correlate by
// about 0.3, score that much.
TEST_P(GappedScans, WithOffsetsFittedReplicatesStillScoreAsTheirWindowsDo) {
    ReplicatesScoreAsTheirWindowsDo("[Multi]\nMTdefaultProcessing_calcXshift_PXRD=1\n", 0.5);
}

void GappedScans::ReplicatesScoreAsTheirWindowsDo(const std::string& settings, double across) {
    struct Case {
        std::string folder;
        Windows windows;
        Peaks sample, other;
        std::string gap;  // as the run log gives it
        double least;     // what replicates of its windows score at least, the noise as it is
    } cases[] = {
        {"fine",
         {{std::pair{20000L, 22000L}, std::pair{40000L, 42000L}}, 0.001, 3},
         {{20.4, 4000, 0.06}, {20.9, 1500, 0.08}, {21.5, 2500, 0.05}, {40.5, 3000, 0.07}, {41.1, 5000, 0.06},
          {41.7, 1200, 0.1}},
         {{20.2, 2500, 0.05}, {21.0, 4000, 0.07}, {21.8, 1500, 0.06}, {40.2, 1200, 0.08}, {40.8, 3000, 0.06},
          {41.5, 5000, 0.07}},
         "22 to 40", 0.9},
        {"wide",
         {{std::pair{500L, 6000L}, std::pair{10000L, 14500L}}, 0.01, 2},
         {{20, 3000, 0.1}, {31, 5000, 0.08}, {45, 1500, 0.1}, {110, 2500, 0.15}, {130, 2000, 0.2}},
         {{22, 3000, 0.1}, {35, 5000, 0.08}, {48, 1500, 0.1}, {115, 2500, 0.15}, {135, 2000, 0.2}},
         "60 to 100", 0.55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::map<std::string, std::string> gapped, windows;
        for (int k = 1; k <= 3; ++k) {
            const auto a = Scan(c.windows, c.sample, static_cast<std::uint32_t>(k));
            const auto b = Scan(c.windows, c.other, static_cast<std::uint32_t>(10 + k));
            gapped["a" + std::to_string(k) + ".xy"] = Written(c.windows, a);
            gapped["b" + std::to_string(k) + ".xy"] = Written(c.windows, b);
            windows["low" + std::to_string(k) + ".xy"] = Written(c.windows, a, 0);
            windows["high" + std::to_string(k) + ".xy"] = Written(c.windows, a, 1);
        }
        const SampleRun run = RunOn(c.folder, gapped, 180, settings);
        const SampleRun parts = RunOn(c.folder + "_windows", windows, 180, settings);
        ASSERT_EQ(run.stored.size(), 6u);
        ASSERT_EQ(parts.stored.size(), 6u);
        for (const auto& [name, text] : gapped)
            EXPECT_TRUE(Holds(run.log, name + " holds no measured points from x " + c.gap +
                                           ": the points its reader placed there are left out of every comparison."))
                << run.log;
        for (const auto [i, j] : {std::pair{1, 2}, std::pair{1, 3}, std::pair{2, 3}}) {
            const std::string a = std::to_string(i), b = std::to_string(j);
            SCOPED_TRACE(a + " " + b);
            const double low = parts.Similarity("low" + a + ".xy", "low" + b + ".xy");
            const double high = parts.Similarity("high" + a + ".xy", "high" + b + ".xy");
            EXPECT_GT(std::min(low, high), c.least);
            EXPECT_GE(run.Similarity("a" + a + ".xy", "a" + b + ".xy"), std::min(low, high) - 0.03);
            EXPECT_GE(run.Similarity("b" + a + ".xy", "b" + b + ".xy"), c.least);
            EXPECT_TRUE(run.Together("a" + a + ".xy", "a" + b + ".xy"));
            EXPECT_TRUE(run.Together("b" + a + ".xy", "b" + b + ".xy"));
            EXPECT_LT(run.Similarity("a" + a + ".xy", "b" + b + ".xy"), across);
            EXPECT_FALSE(run.Together("a" + a + ".xy", "b" + b + ".xy"));
        }
        // Scans measured without a gap are read and compared as before: nothing said of them.
        EXPECT_FALSE(Holds(parts.log, "holds no measured points")) << parts.log;
    }
}

INSTANTIATE_TEST_SUITE_P(Build, GappedScans, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace gapped_scans
