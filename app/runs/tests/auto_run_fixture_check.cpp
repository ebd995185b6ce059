// The kept folders of the automatic pipeline's fixture run: the hand-over to the results
// window with the engine's cut level, the files of every stage, the log in stage order, the
// pie data of the planted mixtures, and the quality-control run's window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path Root() {
    const char* root = std::getenv("TROV_AUTO_RUN_FIXTURE_DIR");
    return root ? fs::path(root) : fs::path();
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class AutoRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (Root().empty() || !fs::exists(Root() / "zentrov" / "handover.txt"))
            GTEST_SKIP() << "the fixture run was skipped (no real data)";
    }
};

TEST_F(AutoRunFixture, TheRunReachesTheResultsWindowWithTheEnginesCutLevel) {
    const fs::path out = Root() / "zentrov" / "out";
    std::istringstream handover(Read(Root() / "zentrov" / "handover.txt"));
    std::string window, type;
    float cut = -1;
    ASSERT_TRUE(handover >> window >> cut >> type);
    EXPECT_EQ(window, "AutoDisplay");
    EXPECT_EQ(type, "AUTO_DB");
    std::istringstream result(Read(out / "cluster_output.dat"));
    float engineCut = -2;
    int clusters = 0;
    ASSERT_TRUE(result >> engineCut >> clusters);
    EXPECT_FLOAT_EQ(cut, engineCut);
    EXPECT_GE(clusters, 1);
    for (const char* file : {"samples.par", "QuantitativeResults.dat", "correlations.txt", "correlations_offsets.txt",
                             "cluster_output.dat", "pie.dat", "TROVlog.txt"})
        EXPECT_TRUE(fs::exists(out / file)) << file;
    EXPECT_FALSE(fs::exists(out / "clustering.dat"));
    EXPECT_FALSE(fs::exists(out / "TROVtemp001.tmp"));
}

TEST_F(AutoRunFixture, TheLogTellsTheStagesInOrder) {
    const std::string log = Read(Root() / "zentrov" / "out" / "TROVlog.txt");
    std::size_t at = 0;
    for (const char* line : {"Quantitative Analysis starting...", "Quantitative analysis on possible mixture: sample7",
                             "Commencing Match All at", "Match All completed at",
                             "Starting cluster analysis with options - Clustering: "}) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found;
    }
    EXPECT_EQ(Read(Root() / "zentrov" / "stages.txt"),
              "importKnownPhases\nexamineImportedData\nquantifyPossibleMixtures\nmatchAutomatically\n"
              "runClusterAnalysis\nwritePieData\n");
}

TEST_F(AutoRunFixture, ThePieDataHoldThePlantedMixtures) {
    std::istringstream pie(Read(Root() / "zentrov" / "out" / "pie.dat"));
    std::string line;
    ASSERT_TRUE(std::getline(pie, line));
    EXPECT_EQ(line, "KEYTABLE  CuAu PhaseB BT86 Other Amorph.\r");
    std::vector<std::string> lines;
    while (std::getline(pie, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 9u);
    const char* single[] = {"P1 1\t1 1.0\r", "P2 1\t1 1.0\r", "P3 1\t2 1.0\r",
                            "P4 1\t2 1.0\r", "P5 1\t3 1.0\r", "P6 1\t3 1.0\r"};
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(lines[k], single[k]);
    for (std::size_t k = 6; k < 9; ++k) {
        SCOPED_TRACE(lines[k]);
        std::istringstream fields(lines[k]);
        std::string label;
        int pairs = 0, a = 0, b = 0;
        double fa = 0, fb = 0;
        ASSERT_TRUE(fields >> label >> pairs >> a >> fa >> b >> fb);
        EXPECT_EQ(label, "P" + std::to_string(k + 1));
        EXPECT_EQ(pairs, 2);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 2);
        EXPECT_NEAR(fa, 0.75, 0.03);
        EXPECT_NEAR(fb, 0.25, 0.03);
    }
}

TEST_F(AutoRunFixture, TheQualityControlRunEndsInItsOwnWindow) {
    std::istringstream handover(Read(Root() / "qtrov" / "handover.txt"));
    std::string window;
    ASSERT_TRUE(handover >> window);
    EXPECT_EQ(window, "frmQdisplay");
    const fs::path out = Root() / "qtrov" / "out";
    EXPECT_TRUE(fs::exists(out / "correlations.txt"));
    EXPECT_TRUE(fs::exists(out / "cluster_output.dat"));
    // Quality control neither quantifies nor draws pies.
    EXPECT_FALSE(fs::exists(out / "QuantitativeResults.dat"));
    EXPECT_FALSE(fs::exists(out / "pie.dat"));
}

}  // namespace
