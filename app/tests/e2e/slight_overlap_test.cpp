// The main job on the real data folder: format1.raw (read as 10 to 20.1) and xy_text.txt (20 to
// 100) meet over a handful of points only, which is no ground for a similarity; they are not
// grouped together, and the run log names them as a pair that overlapped too little, as it names
// the pairs whose ranges do not meet at all (format1.raw with empyrean.xrdml and the Cu3Au scans).
#include <algorithm>
#include <regex>

#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace slight_overlap {

bool Together(const std::vector<std::string>& group, const std::string& a, const std::string& b) {
    return std::find(group.begin(), group.end(), a) != group.end() &&
           std::find(group.begin(), group.end(), b) != group.end();
}

class SlightOverlap : public E2eTest {};

TEST_P(SlightOverlap, PatternsMeetingOverAFewPointsAreNotGroupedAndTheLogNamesThem) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    for (const char* name : {"format1.raw", "xy_text.txt"})
        if (!fs::exists(fs::path(TROV_REAL_DATA_DIR) / name)) GTEST_SKIP() << name << " is not in the real data folder";
    const fs::path out = Work() / "out";
    auto run = RunToEnd("trov_classify", {"--output", out.string(), TROV_REAL_DATA_DIR}, 90);
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    const auto groups = JobGroups(run->Out());
    ASSERT_FALSE(groups.empty()) << run->Out();
    std::size_t members = 0;
    for (const auto& group : groups) {
        members += group.size();
        EXPECT_FALSE(Together(group, "format1.raw", "xy_text.txt")) << run->Out();
    }
    EXPECT_EQ(members, 7u) << run->Out();

    const std::string log = ReadFile(out / "TROVlog.txt");
    const std::size_t block =
        log.find("Pairs of patterns that overlapped too little to be compared (fewer than 10 common points; "
                 "similarity 0):\r\n");
    ASSERT_NE(block, std::string::npos) << log;
    std::smatch pair;
    const std::string after = log.substr(block);
    ASSERT_TRUE(std::regex_search(after, pair, std::regex("\r\n  format1\\.raw and xy_text\\.txt: (\\d+) common points?\r\n")))
        << after.substr(0, 400);
    EXPECT_LT(std::stoi(pair[1]), 10);
    // Pairs whose ranges do not meet at all share no point, and are named so as well.
    for (const std::string other : {"Cu3Au-1.raw", "Cu3Au-2.raw", "empyrean.xrdml"})
        EXPECT_TRUE(Holds(after, "\r\n  " + other + " and format1.raw: 0 common points\r\n") ||
                    Holds(after, "\r\n  format1.raw and " + other + ": 0 common points\r\n"))
            << other << "\n" << after.substr(0, 600);
    // The block comes with the match-all, before it is done.
    EXPECT_LT(block, log.find("Match All completed at "));
    EXPECT_GT(block, log.find("Commencing Match All at "));

    // The pair's cell in the matrix the cluster program read is that of no overlap.
    const std::vector<std::string> loaded = [&] {
        std::vector<std::string> names;
        std::regex file("Data file \\d+: (\\S+) loaded successfully\\.");
        for (std::sregex_iterator m(log.begin(), log.end(), file), end; m != end; ++m) names.push_back((*m)[1]);
        return names;
    }();
    const auto place = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(loaded.begin(), loaded.end(), name) - loaded.begin());
    };
    const std::size_t a = place("format1.raw"), b = place("xy_text.txt");
    ASSERT_LT(a, loaded.size());
    ASSERT_LT(b, loaded.size());
    const std::vector<std::string> rows = Lines(ReadFile(out / "correlations.txt"));
    ASSERT_GT(rows.size(), std::max(a, b));
    std::istringstream row(rows[a]);
    std::vector<double> cells;
    for (double v; row >> v;) cells.push_back(v);
    ASSERT_EQ(cells.size(), loaded.size());
    EXPECT_EQ(cells[b], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Build, SlightOverlap, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace slight_overlap
