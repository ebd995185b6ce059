// trov_classify on four ordinary patterns with a pattern beside them whose intensities cannot be
// compared, even with itself: a blank measurement holding one intensity at every point, or one
// that holds one intensity wherever it is compared once processed. The rank and linear
// correlations of such points are undefined; the pattern is left out at loading, and the run log
// says why; the run ends as it ends without it, with the same groups, wherever the pattern stands
// in the folder. A pattern whose intensities vary, however little, is taken.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "app/tests/e2e/e2e.h"
#include "app/tests/e2e/planted_patterns.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace flat_pattern {

class FlatPattern : public E2eTest {};

TEST_P(FlatPattern, APatternOfOneIntensityIsLeftOutSayingWhyAndTheRunGoesOnWithoutIt) {
    auto scan = [](const std::function<double(int, double)>& y) { return PlantedPoints(5, 0.02, 2751, 2, y); };
    const std::map<std::string, std::string> ordinary = {
        {"full.xy", scan([](int, double x) { return TwoPeaks(x, 20, 45); })},
        {"full_again.xy", scan([](int, double x) { return 1.5 * TwoPeaks(x, 20, 45) + 7; })},
        {"other.xy", scan([](int, double x) { return TwoPeaks(x, 27, 52); })},
        {"other_again.xy", scan([](int, double x) { return 0.8 * TwoPeaks(x, 27, 52) + 9; })},
    };
    auto runOn = [&](const std::string& folder, const std::string& name, const std::string& text) {
        const fs::path data = Work() / folder;
        for (const auto& [file, points] : ordinary) WriteFile(data / file, points);
        if (!name.empty()) WriteFile(data / name, text);
        return RunToEnd("trov_classify", {"--output", (Work() / (folder + "_out")).string(), data.string()}, 120);
    };
    auto without = runOn("without", "", "");
    ASSERT_EQ(without->Status(), 0) << without->Out() << without->Err();
    const auto groups = SortedJobGroups(without->Out());
    ASSERT_FALSE(groups.empty()) << without->Out();

    const std::string why = ", so it cannot be compared, even with itself: the Spearman and Parametric tests compare "
                            "how intensities vary.";
    const std::string asRead = "at every point of its profile as read" + why;
    std::mt19937 noise(7);
    std::normal_distribution<double> counts(0.0, 3.0);
    struct Case {
        std::string name, text, said;  // said: empty where the pattern is taken
    } cases[] = {
        // A blank measurement, first and last in the folder; a failed one on a detector's grid.
        {"a_blank.xy", scan([](int, double) { return 100; }), "holds the same intensity, 100, " + asRead},
        {"z_blank.xy", scan([](int, double) { return 100; }), "holds the same intensity, 100, " + asRead},
        {"m_failed.txt", PlantedPoints(20, 0.02, 4001, 2, [](int, double) { return -5; }), "holds the same intensity, -5, " + asRead},
        // Varies only in its last two points, which no comparison reaches.
        {"e_ends.xy", scan([](int i, double) { return i >= 2749 ? 200 : 100; }),
         "holds the same intensity at every point it is compared over once processed (read onto the comparison grid "
         "and processed as the data set's options ask)" + why},
        // Blanks whose intensities vary are compared.
        {"b_noisy.xy", scan([&](int, double) { return 100 + counts(noise); }), ""},
        {"s_step.xy", scan([](int, double x) { return x < 30 ? 100 : 101; }), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.name.substr(0, c.name.find('.'));
        auto run = runOn(folder, c.name, c.text);
        EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
        for (const char* text : {"First entry in correlation matrix", "Major error in Match All", "no spread"}) {
            EXPECT_FALSE(Holds(run->Err(), text)) << run->Err();
            EXPECT_FALSE(Holds(run->Out(), text)) << run->Out();
        }
        const std::string log = ReadFile(Work() / (folder + "_out") / "TROVlog.txt");
        if (c.said.empty()) {
            EXPECT_TRUE(Holds(log, c.name + " loaded successfully.")) << log;
            EXPECT_TRUE(Holds(log, "Data Set 1 completed; 5 files loaded out of a possible 5.")) << log;
            continue;
        }
        EXPECT_TRUE(Holds(log, "File " + c.name + " " + c.said)) << log;
        EXPECT_FALSE(Holds(log, c.name + " loaded successfully.")) << log;
        EXPECT_TRUE(Holds(log, "Data Set 1 completed; 4 files loaded out of a possible 5.")) << log;
        EXPECT_EQ(SortedJobGroups(run->Out()), groups) << run->Out();
    }
}

INSTANTIATE_TEST_SUITE_P(Build, FlatPattern, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace flat_pattern
