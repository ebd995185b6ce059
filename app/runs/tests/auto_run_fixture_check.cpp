// The kept folders of the automatic pipeline's fixture run from a data folder: the hand-over to
// the results window with the engine's cut level, the files of every stage, the log in stage
// order, the pie data of the planted phases and mixtures, and the quality-control run's window
// and index.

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

// Rows of a correlation matrix as the match-all writes it: one line with tabs per pattern.
int MatrixRows(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    int rows = 0;
    while (std::getline(lines, line))
        if (line.find('\t') != std::string::npos) ++rows;
    return rows;
}

bool HasRunDatabase(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("Run ") && name.ends_with(".par")) return true;
    }
    return false;
}

TEST_F(AutoRunFixture, TheRunReachesTheResultsWindowWithTheEnginesCutLevel) {
    const fs::path out = Root() / "zentrov" / "out";
    std::istringstream handover(Read(Root() / "zentrov" / "handover.txt"));
    std::string window, type;
    float cut = -1;
    ASSERT_TRUE(handover >> window >> cut >> type);
    EXPECT_EQ(window, "AutoDisplay");
    EXPECT_EQ(type, "AUTO_FILES");
    std::istringstream result(Read(out / "cluster_output.dat"));
    float engineCut = -2;
    int clusters = 0;
    ASSERT_TRUE(result >> engineCut >> clusters);
    EXPECT_FLOAT_EQ(cut, engineCut);
    EXPECT_GE(clusters, 1);
}

TEST_F(AutoRunFixture, TheFolderHoldsTheFilesOfEveryStage) {
    const fs::path out = Root() / "zentrov" / "out";
    EXPECT_TRUE(HasRunDatabase(out));
    for (const char* file : {"knownPhaseDB.par", "amorphous.dat", "extra_info.dat", "QuantitativeResults.dat",
                             "correlations.txt", "correlations_offsets.txt", "cluster_output.dat", "dendrogram.dat",
                             "membership.dat", "cut_points.dat", "silhouettes.dat", "mst.dat", "pca.dat", "mmds.dat",
                             "pie.dat", "TROVlog.txt"})
        EXPECT_TRUE(fs::exists(out / file)) << file;
    EXPECT_FALSE(fs::exists(out / "clustering.dat"));
    EXPECT_FALSE(fs::exists(out / "TROVtemp001.tmp"));
    // The nine samples are matched; the known phases stay out of the matrix.
    EXPECT_EQ(MatrixRows(Read(out / "correlations.txt")), 9);
    // No sample is non-crystalline; every sample has its peak count and indicator line.
    EXPECT_EQ(Read(out / "amorphous.dat"), "0\r\n");
    std::istringstream extra(Read(out / "extra_info.dat"));
    std::string line;
    ASSERT_TRUE(std::getline(extra, line));
    EXPECT_EQ(line, "0.1\r");
    for (int k = 1; k <= 9; ++k) {
        int pattern = 0, value = -1;
        ASSERT_TRUE(extra >> pattern >> value) << k;
        EXPECT_EQ(pattern, k);
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 100);
    }
}

TEST_F(AutoRunFixture, TheLogTellsTheStagesInOrder) {
    const std::string log = Read(Root() / "zentrov" / "out" / "TROVlog.txt");
    std::size_t at = 0;
    for (const char* line :
         {"Known phase file BT86.txt was successfully imported.", "Known phase file Phase B.txt was successfully imported.",
          "Pattern sample1.txt loaded successfully at ", "Pattern sample9.txt loaded successfully at ",
          "9 new patterns loaded at ", "Examining imported data...",
          "Sample sample1.txt matches known phase 1 (BT86.txt)", "Sample sample5.txt matches known phase 3 (Phase B.txt)",
          "No non-crystalline samples detected.", "Quantitative Analysis starting...",
          "Quantitative analysis on possible mixture: sample7", "Quantitative analysis on possible mixture: sample9",
          "Commencing Match All at", "Match All completed at", "Starting cluster analysis with options - Clustering: "}) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found;
    }
    EXPECT_EQ(Read(Root() / "zentrov" / "stages.txt"),
              "importKnownPhases\nimportNewDataFiles\nexamineImportedData\nquantifyPossibleMixtures\n"
              "matchAutomatically\nrunClusterAnalysis\nwritePieData\n");
}

TEST_F(AutoRunFixture, ThePieDataHoldThePlantedPhasesAndMixtures) {
    std::istringstream pie(Read(Root() / "zentrov" / "out" / "pie.dat"));
    std::string line;
    ASSERT_TRUE(std::getline(pie, line));
    EXPECT_EQ(line, "KEYTABLE  BT86 CuAu PhaseB Other Amorph.\r");
    std::vector<std::string> lines;
    while (std::getline(pie, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 9u);
    // A sample matched to its phase, or quantified as that phase alone when a shift kept it
    // below the rank cut-off.
    const int phase[] = {1, 1, 2, 2, 3, 3};
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(lines[k]);
        std::istringstream fields(lines[k]);
        std::string label;
        int pairs = 0, j = 0;
        double f = 0;
        ASSERT_TRUE(fields >> label >> pairs >> j >> f);
        EXPECT_EQ(label, "P" + std::to_string(k + 1));
        EXPECT_EQ(pairs, 1);
        EXPECT_EQ(j, phase[k]);
        EXPECT_EQ(f, 1.0);
    }
    EXPECT_EQ(lines[0], "P1 1\t1 1.0\r");
    for (std::size_t k = 6; k < 9; ++k) {
        SCOPED_TRACE(lines[k]);
        std::istringstream fields(lines[k]);
        std::string label;
        int pairs = 0, a = 0, b = 0;
        double fa = 0, fb = 0;
        ASSERT_TRUE(fields >> label >> pairs >> a >> fa >> b >> fb);
        EXPECT_EQ(label, "P" + std::to_string(k + 1));
        EXPECT_EQ(pairs, 2);
        EXPECT_EQ(a, 2);
        EXPECT_EQ(b, 3);
        EXPECT_NEAR(fa, 0.6, 0.03);
        EXPECT_NEAR(fb, 0.4, 0.03);
        EXPECT_NEAR(fa + fb, 1.0, 1e-3);
    }
}

TEST_F(AutoRunFixture, TheQualityControlRunEndsInItsOwnWindow) {
    std::istringstream handover(Read(Root() / "qtrov" / "handover.txt"));
    std::string window, type;
    float cut = -1;
    ASSERT_TRUE(handover >> window >> cut >> type);
    EXPECT_EQ(window, "frmQdisplay");
    EXPECT_EQ(type, "qTROV");
    const fs::path out = Root() / "qtrov" / "out";
    EXPECT_TRUE(HasRunDatabase(out));
    // The references join the run database first, and the index names them for the cluster
    // program, which consumes it.
    EXPECT_EQ(Read(Root() / "qtrov" / "qtrov.dat"), " 1\r\n 2\r\n 3\r\n");
    EXPECT_FALSE(fs::exists(out / "qtrov.dat"));
    EXPECT_EQ(MatrixRows(Read(out / "correlations.txt")), 12);
    for (const char* file : {"cluster_output.dat", "pca.dat", "mmds.dat", "long_report.tmp"})
        EXPECT_TRUE(fs::exists(out / file)) << file;
    const std::string log = Read(out / "TROVlog.txt");
    EXPECT_NE(log.find("Reference phase file Phase B.txt was successfully imported."), std::string::npos);
    EXPECT_NE(log.find("9 new patterns loaded at "), std::string::npos);
    EXPECT_NE(log.find("Running in quality control mode"), std::string::npos);
    EXPECT_EQ(Read(Root() / "qtrov" / "stages.txt"),
              "importKnownPhases\nimportNewDataFiles\nexamineImportedData\nmatchAutomatically\nrunClusterAnalysis\n");
    // Quality control neither quantifies, nor draws pies, nor builds a dendrogram.
    EXPECT_FALSE(fs::exists(out / "QuantitativeResults.dat"));
    EXPECT_FALSE(fs::exists(out / "pie.dat"));
    EXPECT_FALSE(fs::exists(out / "dendrogram.dat"));
}

}  // namespace
