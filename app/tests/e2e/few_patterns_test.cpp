// trov_classify on a folder of fewer patterns than the pattern cluster program clusters: two real
// RAW files, alone or beside files the readers leave out. The run stops before any comparison,
// saying how many patterns it read and that a run needs at least 3; nothing is clustered.
#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace few_patterns {

class FewPatterns : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        if (HasFatalFailure()) return;
        if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
        for (const char* name : {"BT86.raw", "Cu3Au-1.raw", "test2.csv", "with_commas.txt"})
            if (!fs::exists(fs::path(TROV_REAL_DATA_DIR) / name)) GTEST_SKIP() << name << " is not in the real data folder";
    }
};

}  // namespace few_patterns

namespace {

using namespace few_patterns;

TEST_P(FewPatterns, ARunOfTwoPatternsSaysItNeedsThree) {
    struct Case {
        std::string name;
        std::vector<std::string> files;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"two", {"BT86.raw", "Cu3Au-1.raw"}, "2 patterns were read from its 2 files in "},
        {"two_of_four",
         {"BT86.raw", "Cu3Au-1.raw", "test2.csv", "with_commas.txt"},
         "2 patterns were read from its 4 files in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Work() / c.name;
        fs::create_directories(folder);
        for (const std::string& file : c.files) fs::copy_file(fs::path(TROV_REAL_DATA_DIR) / file, folder / file);
        const fs::path output = Work() / (c.name + "_out");
        auto run = RunToEnd("trov_classify", {"--output", output.string(), folder.string()}, 120);
        EXPECT_NE(run->Status(), 0) << run->Out() << run->Err();
        EXPECT_TRUE(Holds(run->Out(), "The run did not finish.")) << run->Out();
        EXPECT_FALSE(Holds(run->Out(), "Clusters:")) << run->Out();
        EXPECT_FALSE(Holds(run->Err(), "the cluster program failed")) << run->Err();
        const std::string errors = ReadFile(output / "errorlog.txt");
        for (const std::string& text : {run->Err(), errors}) {
            EXPECT_TRUE(Holds(text, "Sorry, data set 1 (Powder XRD) cannot be clustered: " + c.said)) << text;
            EXPECT_TRUE(Holds(text, "and a run needs at least 3 patterns, one for each object.")) << text;
            // Each file left out is named.
            for (const std::string& file : c.files)
                if (fs::path(file).extension() != ".raw") EXPECT_TRUE(Holds(text, "\t" + file + " ")) << text;
        }
        // Stopped before the patterns were compared.
        EXPECT_FALSE(fs::exists(output / "correlations.txt"));
        EXPECT_FALSE(fs::exists(output / "membership.dat"));
    }
}

INSTANTIATE_TEST_SUITE_P(Build, FewPatterns, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
