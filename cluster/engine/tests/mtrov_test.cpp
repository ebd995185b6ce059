/*
 * Runs the preparation, averaging and clean-up of an analysis over several data sets in small
 * folders on disk, then checks the files, messages and engine fields they leave. A typical test
 * writes one folder per data set and a list in "data_sources.dat", calls Prepare or Run, and reads
 * back "data_sets.dat", the matrices and "errorlog.txt". Paths are mostly relative, so the current
 * directory is shared state, and several tests check that the engine came back to the output
 * folder. Folder numbers passed to the engine start at 1, while its vectors of names and
 * descriptions are indexed from 0. Clean-up acts on the statuses and entries that a preparation
 * left, so it has to follow one.
 */
#include "cluster/engine/mtrov.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>

#include "cluster/engine/cluster.h"
#include "cluster/engine/files.h"
#include "cluster/engine/tests/engine_test_support.h"
#include "platform/fixed_field.h"

namespace fs = std::filesystem;

namespace trovclus {
namespace {

using Matrix = std::vector<std::vector<double>>;

// One entry of the list, written as three lines in this order. The weight is text, not a number,
// so that a test can choose how it is spelled, for example "1" against "1.0".
struct Source {
    std::string folder, description, weight;
};

// Similarities 1 - 1.9 d / dmax of points seen with the given axis weights (never -1.0,
// which would count as no value).
Matrix Similarities(int n, std::array<double, 3> w, unsigned seed = 1) {
    // The points depend on n and the seed alone. Two calls with the same n and seed therefore
    // place the same points and differ only through the axis weights, which makes their matrices
    // related but unequal.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix p(static_cast<std::size_t>(n), std::vector<double>(3));
    for (auto& row : p)
        for (double& v : row) v = u(rng);
    Matrix d(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    double largest = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0;
            for (int a = 0; a < 3; ++a) s += w[a] * std::pow(p[i][a] - p[j][a], 2);
            d[i][j] = std::sqrt(s);
            largest = std::max(largest, d[i][j]);
        }
    // The mapping needs a largest distance above zero, so at least two distinct points and a
    // weight that is not zero. A distance of 0 gives 1.0, half the largest gives 0.05 and the
    // largest gives -0.9. Rounding to three decimals matches the precision of the matrix files the
    // tests compare.
    for (auto& row : d)
        for (double& v : row) v = std::round((1.0 - 1.9 * v / largest) * 1000.0) / 1000.0;
    return d;
}

// With the same value in all places off the diagonal, a weighted mean of two such matrices can be
// worked out by hand.
Matrix Constant(int n, double off) {
    Matrix m(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), off));
    for (int i = 0; i < n; ++i) m[i][i] = 1.0;
    return m;
}

class SeveralDataSets : public testing::EngineFolder {
protected:
    // The file goes to the current directory and replaces an earlier list, so a test can prepare
    // again with another mode or other weights.
    static void WriteSources(int mode, int startSwitch, const std::vector<Source>& sources) {
        // The run driver ends its lines with carriage return and line feed.
        std::string text = std::to_string(mode) + "\r\n" + std::to_string(startSwitch) + "\r\n";
        for (const auto& s : sources) text += s.folder + "\r\n" + s.description + "\r\n" + s.weight + "\r\n";
        WriteFile("data_sources.dat", text);
    }
    // An existing folder is no error here. Only its matrix is rewritten.
    static void MakeDataSet(const std::string& name, const Matrix& m) {
        fs::create_directory(name);
        WriteMatrix(name + "/correlations.txt", m);
    }
    // The error log must be open before the preparation, which reports to it, and closed before
    // ErrorLog reads the text back. The status starts at -1 so that a call that leaves it unset
    // cannot pass for the success value 0.
    int Prepare() {
        engine->Units.Open(kErrorUnit, "errorlog.txt", OpenStatus::Unknown, true);
        int n = 0, status = -1;
        PREPARE_FOR_MTROV(*engine, n, status);
        prepared = n;
        engine->Units.Close(kErrorUnit, true);
        return status;
    }
    // The arguments are taken by value and returned, because the run reports through them: a
    // failed preparation shows as a changed cluster count.
    ClusterArguments Run(ClusterArguments a = {}) {
        RunClusterF(*engine, a);
        return a;
    }
    std::string ErrorLog() { return ReadFile("errorlog.txt"); }
    float Slice(int k, int i, int j) { return engine->Multi.MatrixStore[static_cast<std::size_t>(k - 1)](i, j); }
    // Puts matrices straight into the store, so that filling and averaging can be tested without
    // files or a preparation. The slices must be square. The data set count is set along with them
    // because it has to agree with the number of slices.
    void SetStore(const std::vector<Matrix>& slices) {
        engine->Multi.MatrixStore.clear();
        for (const auto& m : slices) {
            const int n = static_cast<int>(m.size());
            RealMatrix r(n, n);
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= n; ++j) r(i, j) = static_cast<float>(m[i - 1][j - 1]);
            engine->Multi.MatrixStore.push_back(std::move(r));
        }
        engine->DataSetCount = static_cast<int>(slices.size());
    }
    int prepared = 0;
};

// A missing list is a normal case, not an error: the status is 0 and the one folder counted is the
// output folder. The progress label differs from that of a list with one data set, which the next
// test checks.
TEST_F(SeveralDataSets, WithoutASourcesFileTheOutputFolderIsTheOnlyOne) {
    EXPECT_EQ(Prepare(), 0);
    EXPECT_FALSE(engine->MultiDataSetRun);
    EXPECT_EQ(engine->ProgressLabel, "ZenTROV2");
    EXPECT_EQ(engine->FolderCount, 1);
    EXPECT_FALSE(Exists("data_sets.dat"));
}

TEST_F(SeveralDataSets, OneDataSetIsAnOrdinaryRun) {
    WriteSources(0, 0, {{"PXRD1", "Powder", ""}});
    EXPECT_EQ(Prepare(), 0);
    EXPECT_FALSE(engine->MultiDataSetRun);
    EXPECT_EQ(engine->ProgressLabel, "ZenTROV");
    EXPECT_EQ(engine->FolderCount, 1);
    EXPECT_EQ(ErrorLog(), "");
}

// A folder name of blanks alone counts as no name, so this list holds no data set. The run still
// goes on as for a single folder, with status 0, and the problem appears only in the error log.
TEST_F(SeveralDataSets, AListWithoutDataSetsNamesItsOwnFile) {
    WriteSources(0, 0, {{"      ", "blank entry", ""}});
    EXPECT_EQ(Prepare(), 0);
    EXPECT_FALSE(engine->MultiDataSetRun);
    EXPECT_EQ(engine->FolderCount, 1);
    EXPECT_EQ(ErrorLog(), "Error: File data_sources.dat is incomplete\n");
}

TEST_F(SeveralDataSets, TwoDataSetsAndTheirCombination) {
    const Matrix a = Similarities(6, {1, 0.5, 0.2}), b = Similarities(6, {0.2, 1, 0.6});
    MakeDataSet("PXRD1", a);
    MakeDataSet("Raman2", b);
    WriteSources(0, 0, {{"PXRD1", "Powder", ""}, {"Raman2", "Raman", ""}});
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(prepared, 6);
    EXPECT_TRUE(engine->MultiDataSetRun);
    EXPECT_EQ(engine->ProgressLabel, "mTROV");
    EXPECT_EQ(engine->FolderCount, 3);
    EXPECT_EQ(fs::current_path(), folder);
    EXPECT_EQ(ReadFile("data_sets.dat"), "PXRD1\nPowder\nRaman2\nRaman\nPXRD1&Raman2\nPowder + Raman\n");
    EXPECT_EQ(engine->FolderName[2], "PXRD1&Raman2");
    EXPECT_EQ(engine->Multi.FolderDescription[2], "Powder + Raman");
    // Preparation leaves the data sets and their combination alike at status 1. Later tests rely
    // on this when they change single statuses before a clean-up.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(engine->FolderStatus(k), 1);

    const auto combined = Lines(ReadFile("PXRD1&Raman2/correlations.txt"));
    ASSERT_EQ(combined.size(), 6u);
    // The weights are equal here, so the combined value is the plain mean of both matrices. It is
    // printed in six columns with three decimals and a blank after it, hence the seven characters
    // compared.
    EXPECT_EQ(combined[1].substr(0, 7), trov::FixedF(static_cast<float>(0.5 * (a[0][1] + b[0][1])), 6, 3) + " ");
    const auto indscal = Lines(ReadFile("PXRD1&Raman2/INDSCAL.dat"));
    // The count line is followed by the matrices one after another, 1 + 2 * 6 = 13 lines. The
    // second data set's first row is therefore at index 1 + 6 = 7.
    ASSERT_EQ(indscal.size(), 13u);
    EXPECT_EQ(indscal[0], "  2");
    EXPECT_EQ(indscal[7], Lines(ReadFile("Raman2/correlations.txt"))[0]);
    const auto start = Lines(ReadFile("PXRD1&Raman2/INDSCAL_start.dat"));
    // Two lines for each of the six patterns. The test with a non-crystalline pattern shows that
    // an excluded pattern takes its two lines with it.
    ASSERT_EQ(start.size(), 12u);
    EXPECT_EQ(start[0].size(), 18u);
    // The data sets' own folders keep their matrices as they were.
    EXPECT_EQ(Lines(ReadFile("PXRD1/correlations.txt")).size(), 6u);
}

// Mode 2 makes no combinations, so the list of folders holds two data sets at two lines each and
// no joined folder appears on disk.
TEST_F(SeveralDataSets, EachDataSetAloneWithAnalysisMode2) {
    MakeDataSet("PXRD1", Similarities(5, {1, 1, 1}));
    MakeDataSet("Raman2", Similarities(5, {1, 0, 1}));
    WriteSources(2, 0, {{"PXRD1", "Powder", ""}, {"Raman2", "Raman", ""}});
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(engine->FolderCount, 2);
    EXPECT_EQ(Lines(ReadFile("data_sets.dat")).size(), 4u);
    EXPECT_FALSE(Exists("PXRD1&Raman2"));
}

TEST_F(SeveralDataSets, ThreeDataSetsMakeFourCombinationsInTheirOrder) {
    for (const char* name : {"A", "B", "C"}) MakeDataSet(name, Similarities(5, {1, 0.5, 0.1}));
    WriteSources(0, 0, {{"A", "alpha", ""}, {"B", "beta+", ""}, {"C", "", ""}});
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(engine->FolderCount, 7);
    // The order is part of the contract, since folder numbers are used to address statuses and
    // descriptions. With three data sets B&C comes before A&C, unlike the four data sets below,
    // where the pairs run in plain ascending order.
    const std::vector<std::string> names = {"A", "B", "C", "A&B", "B&C", "A&C", "A&B&C"};
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(engine->FolderName[static_cast<std::size_t>(k - 1)], names[static_cast<std::size_t>(k - 1)]);
    for (std::size_t k = 3; k < names.size(); ++k) EXPECT_TRUE(Exists(names[k] + "/correlations.txt")) << names[k];
    // A blank description becomes the folder name in 6 columns and " data"; a description
    // ending in "+" loses it in "data_sets.dat" only when it ends a combination's description.
    EXPECT_EQ(engine->Multi.FolderDescription[2], "C      data");
    EXPECT_EQ(engine->Multi.FolderDescription[3], "alpha + beta+");
    // Each folder takes a name line and a description line, so the description of folder k is at
    // index 2k - 1: 7 for A&B and 13 for A&B&C.
    const auto entries = Lines(ReadFile("data_sets.dat"));
    ASSERT_EQ(entries.size(), 14u);
    EXPECT_EQ(entries[7], "alpha + beta");
    EXPECT_EQ(entries[13], "alpha + beta+ + C      data");
}

TEST_F(SeveralDataSets, FourDataSetsGiveFifteenFoldersWithUserWeights) {
    const std::vector<std::string> names = {"PXRD1", "Raman2", "IR3", "DSC4"};
    for (std::size_t k = 0; k < names.size(); ++k)
        MakeDataSet(names[k], Similarities(5, {1.0, 0.1 * static_cast<double>(k + 1), 0.5}));
    // The weights are spelled in four ways on purpose: with a point, without one, with a comma
    // after which the rest is dropped, and blank, which reads as 0.
    WriteSources(1, 0, {{"PXRD1", "Powder", "2.0"}, {"Raman2", "Raman", "1"}, {"IR3", "IR", "0.5,9"}, {"DSC4", "DSC", ""}});
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(engine->FolderCount, 15);
    const auto& d = engine->Multi.DataSets;
    EXPECT_FLOAT_EQ(d[0].Weight, 2.0f);
    EXPECT_FLOAT_EQ(d[1].Weight, 0.00001f);  // digits without a point are hundred-thousandths
    EXPECT_FLOAT_EQ(d[2].Weight, 0.5f);
    EXPECT_FLOAT_EQ(d[3].Weight, 0.0f);
    // Six pairs, four triples and one group of four follow the four single data sets, which makes
    // 15 folders and 30 lines in "data_sets.dat". The first combination is at index 4.
    const std::vector<std::string> combos = {"PXRD1&Raman2", "PXRD1&IR3", "PXRD1&DSC4", "Raman2&IR3", "Raman2&DSC4",
                                             "IR3&DSC4", "PXRD1&Raman2&IR3", "PXRD1&Raman2&DSC4", "PXRD1&IR3&DSC4",
                                             "Raman2&IR3&DSC4", "PXRD1&Raman2&IR3&DSC4"};
    for (std::size_t c = 0; c < combos.size(); ++c) {
        EXPECT_EQ(engine->FolderName[4 + c], combos[c]);
        EXPECT_TRUE(Exists(combos[c] + "/correlations.txt")) << combos[c];
        EXPECT_FALSE(Exists(combos[c] + "/INDSCAL.dat")) << combos[c];
    }
    EXPECT_EQ(Lines(ReadFile("data_sets.dat")).size(), 30u);
}

// With weights 2 and 1 the combined value is (2 * 0.8 + 1 * 0.6) / 3 = 0.733. In mode 0 the same
// list gives (0.8 + 0.6) / 2 = 0.700, because the weight lines are passed over and the weight
// stays 1.
TEST_F(SeveralDataSets, WeightsAreReadOnlyWithAnalysisMode1) {
    Matrix a = Constant(3, 0.8), b = Constant(3, 0.6);
    MakeDataSet("A", a);
    MakeDataSet("B", b);
    WriteSources(1, 0, {{"A", "a", "2.0"}, {"B", "b", "1.0"}});
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(Lines(ReadFile("A&B/correlations.txt"))[0], " 1.000  0.733  0.733 ");

    // The old combination goes first, so the matrix read below can only come from the second
    // preparation.
    fs::remove_all("A&B");
    WriteSources(0, 0, {{"A", "a", "2.0"}, {"B", "b", "1.0"}});
    ASSERT_EQ(Prepare(), 0);
    EXPECT_FLOAT_EQ(engine->Multi.DataSets[0].Weight, 1.0f);
    EXPECT_EQ(Lines(ReadFile("A&B/correlations.txt"))[0], " 1.000  0.700  0.700 ");
}

// A blank entry takes no number, so D is still the fourth data set and is kept. E is the fifth and
// is dropped without failing the preparation.
TEST_F(SeveralDataSets, BlankEntriesAreSkippedAndAFifthDataSetIgnored) {
    for (const char* name : {"A", "B", "C", "D", "E"}) MakeDataSet(name, Similarities(4, {1, 1, 0.2}));
    WriteSources(2, 0, {{"A", "a", ""}, {"", "", ""}, {"B", "b", ""}, {"C", "c", ""}, {"D", "d", ""}, {"E", "e", ""}});
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(engine->DataSetCount, 4);
    EXPECT_EQ(ReadFile("data_sets.dat"), "A\na\nB\nb\nC\nc\nD\nd\n");
}

TEST_F(SeveralDataSets, NonCrystallinePatternsOfAnyDataSetLeaveTheStartCoordinates) {
    MakeDataSet("A", Similarities(8, {1, 0.4, 0.2}));
    MakeDataSet("B", Similarities(8, {0.3, 1, 0.2}));
    // Only data set B has this file, yet pattern 7 is flagged for the combination as a whole. The
    // entry 99 lies beyond the eight patterns and does no harm. One pattern less leaves 2 * 7 = 14
    // start lines, while the matrices keep their full size, 1 + 2 * 8 = 17 lines.
    WriteFile("B/amorphous.dat", "2\n7\n99\n");
    WriteSources(0, 0, {{"A", "a", ""}, {"B", "b", ""}});
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(engine->Multi.NonCrystallineFlags(7), -1);
    EXPECT_EQ(engine->Multi.NonCrystallineFlags(6), 0);
    EXPECT_EQ(Lines(ReadFile("A&B/INDSCAL_start.dat")).size(), 14u);
    EXPECT_EQ(Lines(ReadFile("A&B/INDSCAL.dat")).size(), 17u);
}

TEST_F(SeveralDataSets, DistanceFilesMissingValuesAndShortMatrices) {
    // Data set 1 holds distances (zero diagonal); data set 2 lacks one value.
    MakeDataSet("A", {{0.0, 0.3, 0.5}, {0.3, 0.0, 0.1}, {0.5, 0.1, 0.0}});
    MakeDataSet("B", {{1.0, -9.0, 0.2}, {-9.0, 1.0, 0.7}, {0.2, 0.7, 1.0}});
    WriteSources(2, 0, {{"A", "a", ""}, {"B", "b", ""}});
    ASSERT_EQ(Prepare(), 0);
    // 1 - 2d for A; B's gap filled from A (0.4) and written back.
    EXPECT_EQ(Lines(ReadFile("B/correlations.txt"))[0], " 1.000  0.400  0.200 ");
    EXPECT_EQ(Lines(ReadFile("A/correlations.txt"))[1], " 0.400  1.000  0.800 ");

    // Two rows of three columns are not a complete matrix, so reading B fails. Data set A is no
    // obstacle here: the first preparation wrote it back as similarities with ones on the
    // diagonal, and it is not converted a second time.
    WriteMatrix("B/correlations.txt", {{1.0, 0.5, 0.2}, {0.5, 1.0, 0.7}});
    EXPECT_EQ(Prepare(), 1);
    EXPECT_NE(ErrorLog().find("Error when trying to access correlation matrix in folder: B     \n"), std::string::npos);
    EXPECT_EQ(sink->Messages().back(), "ZenTROV2 Error|Cannot read correlation matrix. See errorlog.txt");
    EXPECT_EQ(fs::current_path(), folder);
}

// The list is worked through in order and stops at the first folder that cannot be entered. All
// three entries are already counted by then, but "data_sets.dat" holds only the one that came
// before the failure.
TEST_F(SeveralDataSets, AMissingFolderStopsThePreparation) {
    MakeDataSet("PXRD1", Similarities(4, {1, 1, 1}));
    MakeDataSet("IR3", Similarities(4, {1, 1, 1}));
    WriteSources(0, 0, {{"PXRD1", "p", ""}, {"Raman2", "r", ""}, {"IR3", "i", ""}});
    EXPECT_EQ(Prepare(), 1);
    EXPECT_NE(ErrorLog().find("Error: Cannot enter folder:Raman2\nError when trying to access folder: Raman2\n"),
              std::string::npos);
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"ZenTROV2 Error|Cannot access folder. See errorlog.txt"}));
    EXPECT_EQ(engine->FolderCount, 3);
    EXPECT_EQ(ReadFile("data_sets.dat"), "PXRD1\np\n");
}

TEST_F(SeveralDataSets, FolderNamesStayInsideTheOutputFolder) {
    // A sibling of the output folder that a list must not reach.
    fs::create_directory("out");
    fs::create_directory("x");
    WriteMatrix("x/correlations.txt", Constant(3, 0.5));
    const std::string before = ReadFile("x/correlations.txt");
    // The link's target is resolved from the folder the link is in, so it leads to the sibling
    // "x". Its own name looks like that of an ordinary subfolder.
    fs::create_symlink("../x", "out/Link");
    fs::current_path("out");
    MakeDataSet("PXRD1", Constant(3, 0.2));
    // PXRD1 is valid, so the failure can only come from the second entry. The cases are a relative
    // way out, an absolute path, the link, the parent folder and the output folder itself.
    for (const char* bad : {"../x", "/tmp", "Link", "..", "."}) {
        WriteSources(0, 0, {{"PXRD1", "p", ""}, {bad, "bad", ""}});
        int n = 0, status = -1;
        engine->Units.Open(kErrorUnit, "errorlog.txt", OpenStatus::Unknown, true);
        PREPARE_FOR_MTROV(*engine, n, status);
        engine->Units.Close(kErrorUnit, true);
        EXPECT_EQ(status, 1) << bad;
        EXPECT_EQ(fs::current_path(), folder / "out") << bad;
    }
    EXPECT_EQ(ReadFile("../x/correlations.txt"), before);
    // The sibling still holds just its matrix, so neither a changed file nor an added one goes
    // unnoticed.
    EXPECT_EQ(std::distance(fs::directory_iterator("../x"), fs::directory_iterator()), 1);
    // Nothing new beside the output folder either.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

    int status = -1;
    CREATE_DIRECTORY(*engine, "../made", status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(Exists("../made"));
    // The target exists and could be entered, so the status of 1 comes from the rule on locations
    // and not from a missing folder.
    GOTO_DIRECTORY(*engine, (folder / "x").string(), status);
    EXPECT_EQ(status, 1);
}

// The output folder holds a usable matrix of its own. Without the stop, the run would analyse that
// one and return a result that has nothing to do with the listed data sets.
TEST_F(SeveralDataSets, AFailedPreparationStopsTheRunWithMinus999) {
    WriteMatrix("correlations.txt", Similarities(5, {1, 1, 1}));
    WriteSources(0, 0, {{"PXRD1", "p", ""}, {"../x", "r", ""}});
    MakeDataSet("PXRD1", Similarities(5, {1, 1, 1}));
    ClusterArguments a;
    a.clusters = 4;
    a = Run(a);
    EXPECT_EQ(a.clusters, -999);
    EXPECT_FALSE(Exists("TROVlog.txt")) << "the output folder's own matrix is not analysed";
    EXPECT_FALSE(Exists("dendrogram.dat"));
}

TEST_F(SeveralDataSets, ARunOverTwoDataSetsAnalysesThreeFolders) {
    MakeDataSet("PXRD1", Similarities(8, {1, 0.5, 0.2}, 3));
    MakeDataSet("Raman2", Similarities(8, {0.2, 0.6, 1.0}, 3));
    WriteSources(0, 1, {{"PXRD1", "Powder", ""}, {"Raman2", "Raman", ""}});
    ClusterArguments a;
    a.method = 1;
    a = Run(a);
    EXPECT_EQ(fs::current_path(), folder);
    EXPECT_EQ(ReadFile("data_sets.dat"), "PXRD1\nPowder\nRaman2\nRaman\nPXRD1&Raman2\nPowder + Raman\n");
    EXPECT_EQ(engine->FolderStatus(3), 1);
    const std::string combination = ReadFile("PXRD1&Raman2/TROVlog.txt");
    // Titles are centred on the line of 100 dashes: "Powder + Raman" has 14 characters, so (100 -
    // 14) / 2 = 43 blanks come before it, and "Powder" with 6 gets 47.
    EXPECT_NE(combination.find(std::string(43, ' ') + "Powder + Raman\n"), std::string::npos);
    EXPECT_NE(combination.find("Automatic Determination of Weights"), std::string::npos);
    EXPECT_NE(ReadFile("PXRD1/TROVlog.txt").find(" " + std::string(100, '-') + "\n\n" + std::string(47, ' ') + "Powder\n"),
              std::string::npos);
    const std::string summary = ReadFile("TROVlog.txt");
    EXPECT_NE(summary.find("The data combinations used are:\n\n      PXRD1\n      Raman2\n      PXRD1&Raman2\n\n"
                           "Calculation completed at local time: "),
              std::string::npos);
    EXPECT_NE(summary.find("(The time difference with respect to GMT (UTC) is:"), std::string::npos);
    bool labelled = false;
    // Progress messages join the names with "+", while the folder on disk is joined with "&".
    for (const auto& c : sink->calls) labelled = labelled || c.rfind("status PXRD1+Raman2", 0) == 0;
    EXPECT_TRUE(labelled);
}

// Two equal matrices give the automatic weighting nothing to decide between, which ends in status
// 2. The clean-up then removes the combination's folder and its entry, and the summary lists only
// what remains.
TEST_F(SeveralDataSets, IdenticalDataSetsLeaveNoCombinationBehind) {
    const Matrix m = Similarities(7, {1, 0.5, 0.2}, 9);
    MakeDataSet("PXRD1", m);
    MakeDataSet("Raman2", m);
    WriteSources(0, 1, {{"PXRD1", "Powder", ""}, {"Raman2", "Raman", ""}});
    Run();
    EXPECT_EQ(engine->FolderStatus(3), 2);
    EXPECT_FALSE(Exists("PXRD1&Raman2"));
    EXPECT_EQ(ReadFile("data_sets.dat"), "PXRD1\nPowder\nRaman2\nRaman\n");
    EXPECT_NE(ErrorLog().find("\nWarning: Folder:" + (folder / "PXRD1&Raman2").string() +
                              " unused because there are no valid averaging results\n"),
              std::string::npos);
    const std::string summary = ReadFile("TROVlog.txt");
    EXPECT_NE(summary.find("\nNOTE:\nSome expected folders are missing. This is because\n"), std::string::npos);
    EXPECT_NE(summary.find("The data combinations remaining are:\n\n      PXRD1\n      Raman2\n\n"
                           "Note also that some of the above data sets (without an & in their name) \n"),
              std::string::npos);
    int boxes = 0;
    // The comparison is evaluated before the addition, so each matching message adds 1. The
    // warning has to appear exactly once in a run.
    for (const auto& m2 : sink->Messages()) boxes += m2 == " ZenTROV2 warning | Warning: All or some data sets are the same.";
    EXPECT_EQ(boxes, 1);
}

TEST_F(SeveralDataSets, FourDataSetsRunFifteenFolders) {
    const std::vector<std::string> names = {"A", "B", "C", "D"};
    for (std::size_t k = 0; k < names.size(); ++k) MakeDataSet(names[k], Similarities(5, {1.0, 0.2 * static_cast<double>(k + 1), 0.5}));
    WriteSources(1, 0, {{"A", "a", "1"}, {"B", "b", "1"}, {"C", "c", "1"}, {"D", "d", "1"}});
    Run();
    EXPECT_EQ(engine->FolderCount, 15);
    int logs = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_directory() && fs::exists(entry.path() / "TROVlog.txt")) ++logs;
    EXPECT_EQ(logs, 15);
    EXPECT_EQ(Lines(ReadFile("data_sets.dat")).size(), 30u);
}

// Folders 4 and 5 are A&B and B&C. Both are rejected, but only A&B was created by this
// preparation, so only that folder is deleted. B&C existed before: it stays, loses its INDSCAL
// file, and is still logged as unused and dropped from the list. One message covers both
// rejections.
TEST_F(SeveralDataSets, CleanUpRemovesOnlyWhatThisCallMade) {
    for (const char* name : {"A", "B", "C"}) MakeDataSet(name, Similarities(5, {1, 0.5, 0.1}));
    fs::create_directory("B&C");  // from an earlier run
    WriteSources(0, 0, {{"A", "a", ""}, {"B", "b", ""}, {"C", "c", ""}});
    ASSERT_EQ(Prepare(), 0);
    // Both rejected, as after a discarded pass that removed their result files.
    for (int k : {4, 5}) engine->FolderStatus(k) = 0;
    for (const char* name : {"A&B", "B&C"}) fs::remove(std::string(name) + "/correlations.txt");
    engine->Units.Open(kErrorUnit, "errorlog.txt", OpenStatus::Unknown, true);
    CLEAN_UP(*engine);
    engine->Units.Close(kErrorUnit, true);
    EXPECT_FALSE(Exists("A&B"));
    EXPECT_TRUE(Exists("B&C"));
    EXPECT_FALSE(Exists("B&C/INDSCAL.dat"));
    EXPECT_EQ(Lines(ReadFile("data_sets.dat")),
              (std::vector<std::string>{"A", "a", "B", "b", "C", "c", "A&C", "a + c", "A&B&C", "a + b + c"}));
    EXPECT_NE(ErrorLog().find("Warning: Folder:" + (folder / "B&C").string()), std::string::npos);
    EXPECT_EQ(sink->Messages().size(), 1u);
}

TEST_F(SeveralDataSets, CleanUpInDebugModeAcceptsUndecidableCombinationsAndOtherModesDoNothing) {
    MakeDataSet("A", Similarities(4, {1, 1, 0}));
    MakeDataSet("B", Similarities(4, {0, 1, 1}));
    WriteSources(0, 0, {{"A", "a", ""}, {"B", "b", ""}});
    ASSERT_EQ(Prepare(), 0);
    // Status 2 would normally remove the combination. In debug mode it counts as accepted, so the
    // folder and all six lines of the list stay.
    engine->FolderStatus(3) = 2;
    engine->Debug = true;
    CLEAN_UP(*engine);
    EXPECT_TRUE(Exists("A&B"));
    EXPECT_EQ(Lines(ReadFile("data_sets.dat")).size(), 6u);

    // Status 0 marks a rejected combination, which a clean-up in mode 0 would remove. In mode 1
    // neither the log nor the list of folders changes.
    engine->AnalysisMode = 1;
    engine->FolderStatus(3) = 0;
    const std::string log = ReadFile("TROVlog.txt");
    CLEAN_UP(*engine);
    EXPECT_EQ(ReadFile("TROVlog.txt"), log);
    EXPECT_EQ(Lines(ReadFile("data_sets.dat")).size(), 6u);
}

TEST_F(SeveralDataSets, TitleAndReportHeaders) {
    engine->Multi.FolderDescription = {"Powder + R", std::string(99, 'x'), std::string(120, 'y'), "123456789"};
    engine->Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown);
    engine->Units.Open(kBriefReportUnit, "brief_report.tmp", OpenStatus::Unknown);
    engine->Units.Open(kLongReportUnit, "long_report.tmp", OpenStatus::Unknown);
    // A title block is six lines long, so the four titles are at indices 2, 8, 14 and 20. Ten
    // characters get (100 - 10) / 2 = 45 blanks, nine also get 45 because the half is dropped, and
    // titles of 99 or more keep one leading blank and are not cut.
    for (int k = 1; k <= 4; ++k) WRITE_TITLE(*engine, k);
    WRITE_REPORT_HEADERS(*engine, 1);
    engine->Units.CloseAll(true);
    const auto lines = Lines(ReadFile("TROVlog.txt"));
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], " " + std::string(100, '-'));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], std::string(45, ' ') + "Powder + R");
    EXPECT_EQ(lines[8], " " + std::string(99, 'x'));
    EXPECT_EQ(lines[14], " " + std::string(120, 'y'));
    EXPECT_EQ(lines[20], std::string(45, ' ') + "123456789");
    EXPECT_EQ(ReadFile("brief_report.tmp"), "Powder + R:\n");
    EXPECT_EQ(ReadFile("long_report.tmp"), "Powder + R:\n");
}

// The text keeps its length, because the character is overwritten with a blank and not erased. A
// joining "&" or "+" at the end goes, one at a time, while a letter there is left alone.
TEST(TrailingCharacter, OnlyTheLastNonBlankOneGoes) {
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"A&B&", "A&B "}, {"A +  ", "A    "}, {"A&&", "A& "}, {"A&B", "A&B"}, {"   ", "   "}}) {
        std::string s = in;
        REMOVE_TRAIL_CH(s);
        EXPECT_EQ(s, out) << in;
    }
}

TEST_F(SeveralDataSets, FillingAveragingAndTheCheck) {
    // Three data sets: 0.9, missing and 0.5 at (1, 2); (1, 3) missing everywhere.
    SetStore({{{1, 0.9, -5}, {0.9, 1, 0}, {-5, 0, 1}},
              {{1, -99, -5}, {-99, 1, -1.0}, {-5, -1.0, 1}},
              {{1, 0.5, -2}, {0.5, 1, 0.5}, {-2, 0.5, 1}}});
    int flag = 0;
    // A gap takes the mean of the data sets that have a value, (0.9 + 0.5) / 2 = 0.7 at (1, 2),
    // and becomes 0 where none has one. The flag reports that something was missing.
    INSERT_MISSING_CORRELATIONS(*engine, flag, 3);
    EXPECT_EQ(flag, 1);
    EXPECT_FLOAT_EQ(Slice(2, 1, 2), 0.7f);
    EXPECT_FLOAT_EQ(Slice(1, 1, 3), 0.0f);
    EXPECT_FLOAT_EQ(Slice(2, 2, 3), -1.0f) << "exactly -1.0 is present";

    // Data sets 2 and 3 only: data set 1 never enters; -1.0 is not usable.
    engine->Multi.CombinationMembers = {0, 0, 1, 1, 0};
    RealMatrix buffer;
    // The averaging works on the store as filled above: (0.7 + 0.5) / 2 = 0.6 at (1, 2). At (2, 3)
    // the -1.0 of data set 2 is left out, so the 0.5 of data set 3 stands alone.
    AVERAGE_THREE_MATRICES(*engine, buffer, 3);
    EXPECT_FLOAT_EQ(buffer(1, 2), 0.6f);
    EXPECT_FLOAT_EQ(buffer(2, 3), 0.5f);
    EXPECT_EQ(Lines(ReadFile("INDSCAL.dat"))[0], "  2");

    SetStore({{{1, -1}, {-1, 1}}, {{1, -1}, {-1, 1}}});
    engine->Multi.CombinationMembers = {0, 1, 1, 1, 1};
    AVERAGE_TWO_MATRICES(*engine, buffer, 2);
    // No data set has a usable value at this place, so the result is a marker, which MATRIX_CHECK
    // then reports as faulty. Printed with three decimals, -99.900 needs seven characters and the
    // field has six, hence the asterisks.
    EXPECT_FLOAT_EQ(buffer(1, 2), -99.9f);
    int faulty = 0;
    MATRIX_CHECK(buffer, 2, faulty);
    EXPECT_EQ(faulty, 1);
    WRITE_CORR(*engine, buffer, 2);
    EXPECT_EQ(Lines(ReadFile("correlations.txt"))[0], " 1.000 ****** ");

    // Written by columns: a non-symmetric matrix comes out transposed.
    RealMatrix m(3, 3);
    m(1, 2) = 0.5f;
    m(2, 1) = 0.25f;
    WRITE_CORR(*engine, m, 3);
    EXPECT_EQ(Lines(ReadFile("correlations.txt"))[0], " 0.000  0.250  0.000 ");
}

}  // namespace
}  // namespace trovclus
