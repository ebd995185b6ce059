// Matrices as R and pandas save them, on the roads a table takes: "trov_classify --fragments" and
// "trov 5" cluster tables of raw values and name a similarity matrix as one, saying which roads
// take it; a control file's set takes it as a matrix whatever its ending; a distance matrix and a
// matrix that breaks the symmetry are refused on each, saying what the file holds.
#include <cmath>
#include <set>
#include <sstream>

#include "app/tests/e2e/e2e.h"
#include "app/tests/e2e/r_matrices.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace matrix_roads {

// What a road did with a file.
struct MatrixRoadEnd {
    int status = 0;
    std::string said;  // standard output and error
    fs::path output;
    std::set<std::string> objects;  // the members of the groups trov_classify printed
};

// The numbers of a text, line by line (the words of a labelled matrix left out).
std::vector<std::vector<double>> MatrixNumbers(const std::string& text) {
    std::vector<std::vector<double>> lines;
    for (const std::string& line : Lines(text)) {
        std::istringstream in(line);
        std::vector<double> values;
        for (std::string item; in >> item;) {
            char* end = nullptr;
            const double v = std::strtod(item.c_str(), &end);
            if (end && *end == '\0' && end != item.c_str()) values.push_back(v);
        }
        if (!values.empty()) lines.push_back(values);
    }
    return lines;
}

class MatrixRoads : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        if (HasFatalFailure()) return;
        if (!HaveR()) GTEST_SKIP() << "no R";
        ASSERT_TRUE(WriteMtcarsMatrices(Matrices()));
    }
    fs::path Matrices() const { return Work() / "matrices"; }

    // Runs a copy of the file (in a folder of its own) on the road to its end.
    MatrixRoadEnd RunRoad(const std::string& road, const std::string& file) {
        const std::string name = road + "_" + fs::path(file).stem().string() + "_" + fs::path(file).extension().string().substr(1);
        const fs::path folder = Work() / name;
        fs::create_directories(folder);
        const fs::path copy = folder / file;
        fs::copy_file(Matrices() / file, copy);
        MatrixRoadEnd end;
        if (road == "fragments" || road == "control") {
            end.output = folder / "output";
            std::unique_ptr<Process> run;
            if (road == "fragments") {
                run = RunToEnd("trov_classify", {"--fragments", copy.string(), "--output", end.output.string()}, 90,
                               name);
            } else {
                const fs::path control = folder / "run.ctl";
                WriteFile(control, "1\r\n4\r\n0\r\n\"" + copy.string() + "\"\r\n\"" + end.output.string() + "\"\r\nEND\r\n");
                run = RunToEnd("trov_classify", {"--control", control.string()}, 90, name);
            }
            end.status = run->Status();
            end.said = run->Out() + run->Err();
            for (const auto& group : JobGroups(run->Out())) end.objects.insert(group.begin(), group.end());
        } else {
            end.output = folder / "dTROV_output";
            auto trov = Start("trov", {"5", copy.string()}, name);
            // Until the results show, or the automatic-run window goes with a failed run.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
            while (!trov->Shown("dbDisplay2") && !Holds(trov->WindowLog(), "hidden trov::app::AutoDB") &&
                   !trov->Ended() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            end.status = trov->Shown("dbDisplay2") ? 0 : 1;
            EXPECT_TRUE(trov->End());
            end.said = trov->Out() + trov->Err();
        }
        return end;
    }
};

// Nothing was clustered in the road's output folder.
void ExpectNothingClustered(const MatrixRoadEnd& end) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(end.output, ec))
        for (const char* file : {"generate_matrix.dat", "clustering.dat", "cluster_output.dat", "membership.dat"})
            EXPECT_NE(entry.path().filename(), file) << entry.path();
}

}  // namespace matrix_roads

namespace {

using namespace matrix_roads;

// The correlations of mtcars as R writes them (no corner cell), as pandas does (an empty corner)
// and as numbers alone: "--fragments" and "trov 5" refuse each as a similarity matrix of 11
// objects, naming the roads that take one (before, both clustered it as a table of its 11
// variables, status 0); a control file's set clusters each as a matrix, whatever its ending
// (before, ".tsv" and ".dat" ran as tables and a labelled ".txt" was refused for its labels): its
// matrix is R's numbers alone, and a labelled one's objects are its variables.
TEST_P(MatrixRoads, ASimilarityMatrixIsClusteredAsOneWhereTheRoadTakesMatricesAndNamedWhereItDoesNot) {
    const std::vector<std::vector<double>> r = MatrixNumbers(ReadFile(Matrices() / "cor_numbers.txt"));
    ASSERT_EQ(r.size(), 11u);
    const std::set<std::string> variables(MtcarsVariables().begin(), MtcarsVariables().end());
    for (const std::string file : {"cor_r.tsv", "cor_pandas.dat", "cor_numbers.dat", "cor_r.txt", "cor_numbers.txt"}) {
        const bool labelled = !Holds(file, "numbers");
        for (const std::string road : {"fragments", "trov5"}) {
            SCOPED_TRACE(road + " " + file);
            const MatrixRoadEnd end = RunRoad(road, file);
            EXPECT_NE(end.status, 0) << end.said;
            EXPECT_TRUE(Holds(end.said, " is a similarity matrix of 11 objects (1 on its diagonal, symmetric), not a "
                                        "table of raw values"))
                << end.said;
            EXPECT_TRUE(Holds(end.said, "A matrix is clustered as one from a control file (trov_classify --control "
                                        "FILE, the matrix as a data set's location) or from File > Run On... with "
                                        "\"Correlation Matrix\""))
                << end.said;
            ExpectNothingClustered(end);
        }
        SCOPED_TRACE("control " + file);
        const MatrixRoadEnd end = RunRoad("control", file);
        ASSERT_EQ(end.status, 0) << end.said << ReadFile(end.output / "errorlog.txt");
        EXPECT_TRUE(Holds(ReadFile(end.output / "TROVlog.txt"), " reads as a similarity matrix of 11 objects"))
            << ReadFile(end.output / "TROVlog.txt");
        EXPECT_FALSE(fs::exists(end.output / "generate_matrix.dat"));
        const std::vector<std::vector<double>> clustered = MatrixNumbers(ReadFile(end.output / "correlations.txt"));
        ASSERT_EQ(clustered.size(), r.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            ASSERT_EQ(clustered[i].size(), r.size()) << i;
            for (std::size_t j = 0; j < r.size(); ++j) EXPECT_NEAR(clustered[i][j], r[i][j], 1e-12) << i << " " << j;
        }
        EXPECT_EQ(end.objects.size(), 11u) << end.said;
        if (labelled) { EXPECT_EQ(end.objects, variables) << end.said; }
    }
}

// A distance matrix (R's distances between the scaled variables, labelled and as numbers alone)
// and the correlations with one cell changed are refused on every road that takes a table or a
// matrix, saying what the file holds: a distance matrix, or the first cells that break the
// symmetry (before, the roads clustered them, status 0).
TEST_P(MatrixRoads, ADistanceMatrixOrOneThatBreaksTheSymmetryIsRefusedOnEveryRoad) {
    const std::string distance = "is a distance matrix of 11 objects (0 on its diagonal, symmetric): a run clusters "
                                 "similarities";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"dist_r.tsv", distance},
        {"dist_numbers.txt", distance},
        {"asym_r.tsv", "is laid out as a similarity matrix of 11 objects but is not symmetric: line 4, column 3 holds "
                       "0.5 where line 3, column 4 holds " + CellOf(Matrices() / "asym_r.tsv", 3, 4) + "."},
        {"asym_numbers.txt", "is laid out as a similarity matrix of 11 objects but is not symmetric: line 3, column 2 "
                             "holds 0.5 where line 2, column 3 holds " +
                                 CellOf(Matrices() / "asym_numbers.txt", 2, 3) + "."},
    };
    for (const auto& [file, said] : cases) {
        for (const std::string road : {"fragments", "control", "trov5"}) {
            SCOPED_TRACE(road + " " + file);
            const MatrixRoadEnd end = RunRoad(road, file);
            EXPECT_NE(end.status, 0) << end.said;
            EXPECT_TRUE(Holds(end.said, said)) << end.said;
            ExpectNothingClustered(end);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Build, MatrixRoads, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
