/*
 * Checks the host at two levels: the text functions are called directly, and the built program is
 * started through the shell in a temporary folder of its own. The program tests put a control file
 * in that folder, run the program and judge it by its exit code and the files it leaves. The exit
 * code alone does not show whether clustering succeeded, so the result file is compared as well.
 */
#include "cluster/host/host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cluster/engine/tests/realistic_matrix.h"

namespace fs = std::filesystem;

namespace trovclus::host {
namespace {

// Fourteen lines: a folder name that the parser skips, then the thirteen values. The 1 and 2 in
// the middle are fullAnalysis and spare.
const char* kControl = "C:\\runs\\out\\\n-1\n0\n0\n0.0\n0\n0\n1\n2\n0\n0.25\n0.35\n0\n0\n";

// A file that cannot be opened reads as empty text, so a missing file fails the comparisons below
// instead of stopping the test.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "trovclus_host_XXXXXX").string();
        // mkdtemp creates the folder and writes its final name over the X characters, which is why
        // it needs the string's own buffer.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        folder = templ;
    }
    void TearDown() override { fs::remove_all(folder); }
    int Run(const std::string& argument) {
        // The single quotes hand the argument to the program unchanged, including double quotes
        // that a test places inside it.
        const std::string command = std::string(TROVCLUS_PROGRAM) + " '" + argument + "' 2>/dev/null";
        const int rc = std::system(command.c_str());
        // system returns a wait status, not the exit code. A program ended by a signal gives -1,
        // which matches no expected code.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    fs::path folder;
};

TEST(ControlFile, ValuesInArgumentOrder) {
    const auto v = ParseControlFile(kControl);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->method, -1);
    EXPECT_EQ(v->fullAnalysis, 1);
    EXPECT_EQ(v->spare, 2);
    EXPECT_FLOAT_EQ(v->fuzzyOwnLimit, 0.25f);
    EXPECT_FLOAT_EQ(v->fuzzyOtherLimit, 0.35f);
    EXPECT_FALSE(ParseControlFile("out\n1\n2\n"));
    std::string bad = kControl;
    // The first "-1" in the text is the method line, so an integer field becomes "x1".
    bad.replace(bad.find("-1"), 2, "x1");
    EXPECT_FALSE(ParseControlFile(bad));
    // An integer line (line 6) holding a fraction.
    EXPECT_FALSE(ParseControlFile("out\n-1\n0\n0\n0.0\n0.5\n0\n1\n2\n0\n0.25\n0.35\n0\n0\n"));
    EXPECT_TRUE(ParseControlFile("out\n-1\n0\n0\n0.0\n1\n0\n1\n2\n0\n0.25\n0.35\n0\n0\n"));
}

TEST(ControlFile, ResultAndFolderText) {
    EXPECT_EQ(ResultFileText(0.85f, 4, 1), "   0.85000\n       4\n       1\n");
    // The quotes have to go first, because the closing quote hides the separator before it.
    EXPECT_EQ(FolderArgument("\"/tmp/run/\""), fs::path("/tmp/run"));
    EXPECT_EQ(FolderArgument("/tmp/run\\"), fs::path("/tmp/run"));
}

TEST_F(HostProgram, FolderWithoutCorrelationMatrix) {
    std::ofstream(folder / "clustering.dat") << kControl;
    // The exit code is 0 although nothing was clustered: the host returns 0 once the result file
    // is written, and the count of -999 carries the failure.
    EXPECT_EQ(Run("\"" + folder.string() + "/\""), 0);
    EXPECT_FALSE(fs::exists(folder / "clustering.dat"));
    const std::string result = Read(folder / "cluster_output.dat");
    EXPECT_EQ(result, "   0.00000\n    -999\n       0\n");
    EXPECT_NE(Read(folder / "errorlog.txt").find(" ERROR: No correlation matrix file found."), std::string::npos);
    EXPECT_NE(Read(folder / "TROVlog.txt").find(" No correlation matrix file found."), std::string::npos);
}

// With two lines instead of fourteen the engine is not called. The host writes the failure result
// itself and still deletes the control file, since its disappearance ends the main program's wait.
TEST_F(HostProgram, UnreadableControlFileStillEndsTheWait) {
    std::ofstream(folder / "clustering.dat") << "out\n1\n";
    EXPECT_EQ(Run(folder.string()), 1);
    EXPECT_FALSE(fs::exists(folder / "clustering.dat"));
    EXPECT_EQ(Read(folder / "cluster_output.dat"), "   0.00000\n    -999\n       0\n");
    EXPECT_NE(Read(folder / "errorlog.txt").find("clustering.dat"), std::string::npos);
}

TEST_F(HostProgram, MissingControlFile) { EXPECT_EQ(Run(folder.string()), 1); }

// A default run (method -1, everything on) on 200 noisy mixtures of the measured patterns.
TEST_F(HostProgram, AFullRunOnARealisticMatrixLeavesEveryResultFile) {
    if (!trovclus::testing::WriteRealisticCorrelations(TROV_REAL_DATA_DIR, folder / "correlations.txt", 200))
        GTEST_SKIP() << "no measured patterns in " << TROV_REAL_DATA_DIR;
    std::ofstream(folder / "clustering.dat") << kControl;
    EXPECT_EQ(Run(folder.string()), 0);
    EXPECT_FALSE(fs::exists(folder / "clustering.dat"));
    std::istringstream result(Read(folder / "cluster_output.dat"));
    double cut = 0;
    int clusters = 0, preferred = -1;
    ASSERT_TRUE(result >> cut >> clusters >> preferred);
    // The control file passes 0 for the cluster count, the cut level and the preferred plot, so
    // these checks hold only if the run has replaced all three.
    EXPECT_GE(clusters, 2);
    EXPECT_GT(cut, 0.0);
    EXPECT_LT(cut, 1.0);
    EXPECT_GE(preferred, 1);
    for (const char* f : {"dendrogram.dat", "membership.dat", "cut_points.dat", "mmds.dat", "pca.dat", "scree.dat",
                          "silhouettes.dat", "fuzzy.dat", "mst.dat", "brief_report.tmp", "long_report.tmp"})
        EXPECT_FALSE(Read(folder / f).empty()) << f;
    const std::string errors = Read(folder / "errorlog.txt");
    EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
    // Every pattern has its cluster.
    std::istringstream membership(Read(folder / "membership.dat"));
    int rows = 0;
    for (int pattern = 0, cluster = 0; membership >> pattern >> cluster; ++rows) EXPECT_GE(cluster, 1);
    EXPECT_EQ(rows, 200);
    // Fortran runtimes commonly give the name "fort.N" to a unit opened without one. rfind with
    // position 0 returns 0 only for names that begin with "fort.".
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().rfind("fort.", 0), 0u) << entry.path();
}

// A redo at a count the tree cannot give reports failure, not the count asked for.
TEST_F(HostProgram, AnImpossibleRedoReportsFailureAndKeepsTheResults) {
    // Builds three groups of five patterns by index modulo 3: 0.900 within a group and 0.111 to
    // 0.137 between groups. The value depends on i + j, so the matrix is symmetric.
    std::string matrix;
    for (int i = 0; i < 15; ++i) {
        for (int j = 0; j < 15; ++j)
            matrix += i == j ? " 1.000 " : (i % 3 == j % 3 ? " 0.900 " : " 0.1" + std::to_string(10 + (i + j) % 80) + " ");
        matrix += "\n";
    }
    std::ofstream(folder / "correlations.txt") << matrix;
    std::ofstream(folder / "clustering.dat") << kControl;
    ASSERT_EQ(Run(folder.string()), 0);
    // Kept from the first run, to show that the failed redo leaves both files unchanged.
    const std::string membership = Read(folder / "membership.dat"), fuzzy = Read(folder / "fuzzy.dat");
    ASSERT_FALSE(membership.empty());
    // Redo with 50 clusters of the 15 patterns.
    std::ofstream(folder / "clustering.dat") << "out\n3\n0\n0\n0.0\n1\n50\n1\n0\n1\n0.25\n0.35\n0\n0\n";
    EXPECT_EQ(Run(folder.string()), 0);
    // The count of 50 is replaced by -999, while the last line still holds the preferred plot 1
    // given in the redo's control file.
    EXPECT_EQ(Read(folder / "cluster_output.dat"), "   0.00000\n    -999\n       1\n");
    EXPECT_EQ(Read(folder / "membership.dat"), membership);
    EXPECT_EQ(Read(folder / "fuzzy.dat"), fuzzy);
    EXPECT_NE(Read(folder / "errorlog.txt").find("cannot be cut into 50 clusters"), std::string::npos);
}

}  // namespace
}  // namespace trovclus::host
