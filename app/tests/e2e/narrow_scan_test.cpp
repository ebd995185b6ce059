// trov_classify on four ordinary patterns with a fine scan beside them whose range is narrower
// than a comparison needs (0.2 degrees at 0.0001): it could not be compared even with itself.
// It is left out at loading, and the run log names its range and the range it needs; the run
// ends as it ends without it, with the same groups, and nothing like an assertion reaches the
// user, whether the scan is the folder's first file or comes after the others.
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/tests/e2e/e2e.h"
#include "app/tests/e2e/planted_patterns.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace narrow_scan {

class NarrowScan : public E2eTest {};

TEST_P(NarrowScan, AScanNarrowerThanAComparisonIsLeftOutWithItsRangeAndTheRunGoesOnWithoutIt) {
    const std::map<std::string, std::string> ordinary = {
        {"full.xy", PlantedPoints(5, 0.02, 2751, 2, [](int, double x) { return TwoPeaks(x, 20, 45); })},
        {"full_again.xy", PlantedPoints(5, 0.02, 2751, 2, [](int, double x) { return 1.5 * TwoPeaks(x, 20, 45) + 7; })},
        {"other.xy", PlantedPoints(5, 0.02, 2751, 2, [](int, double x) { return TwoPeaks(x, 27, 52); })},
        {"other_again.xy", PlantedPoints(5, 0.02, 2751, 2, [](int, double x) { return 0.8 * TwoPeaks(x, 27, 52) + 9; })},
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

    // A fine scan too narrow to compare (28.3 to 28.5 at 0.0001, a peak at 28.4), first and
    // last in the folder, and a narrower one in the middle.
    auto scan = [](int n) {
        return PlantedPoints(28.3, 0.0001, n, 4, [](int, double x) { return 50 + 5000 * std::exp(-0.5 * std::pow((x - 28.4) / 0.005, 2)); });
    };
    struct Case {
        std::string name, text, end;
    } cases[] = {
        {"a_hires.xy", scan(2001), "28.5"},
        {"z_hires.xy", scan(2001), "28.5"},
        {"g_hires.xy", scan(1801), "28.48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = runOn(c.name.substr(0, 1), c.name, c.text);
        EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
        for (const char* text : {"Assertion failed", "First entry in correlation matrix", "Major error in Match All"}) {
            EXPECT_FALSE(Holds(run->Err(), text)) << run->Err();
            EXPECT_FALSE(Holds(run->Out(), text)) << run->Out();
        }
        const std::string log = ReadFile(Work() / (c.name.substr(0, 1) + "_out") / "TROVlog.txt");
        EXPECT_TRUE(Holds(log, "File " + c.name + " covers only 28.3 to " + c.end +
                                   ", narrower than the range of 0.22 a pattern needs to be compared (10 compared "
                                   "points), even with itself."))
            << log;
        EXPECT_FALSE(Holds(log, c.name + " loaded successfully.")) << log;
        EXPECT_TRUE(Holds(log, "Data Set 1 completed; 4 files loaded out of a possible 5.")) << log;
        EXPECT_EQ(SortedJobGroups(run->Out()), groups) << run->Out();
    }
}

INSTANTIATE_TEST_SUITE_P(Build, NarrowScan, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace narrow_scan
