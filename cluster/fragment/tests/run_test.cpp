// Runs of the program as a whole: the modes the control file chooses, the progress bar, the
// result file, what a failure keeps and deletes, and the program itself in a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "cluster/engine/tests/realistic_matrix.h"
#include "cluster/fragment/tests/dtrov_test_support.h"
#include "platform/fixed_field.h"

namespace fs = std::filesystem;

namespace dtrov::testing {
namespace {

// n rows of columns values in three well separated groups.
std::vector<std::vector<double>> GroupedRows(int n, int columns, unsigned seed = 3) {
    // The seed is an argument with a default, so a test gets the same rows each time it runs and a
    // failure can be repeated.
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 0.3);
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < n; ++i) {
        std::vector<double> row;
        // The comparison yields 0 or 1, so a row is raised by 10 in the columns whose index has
        // the same remainder by 3 as its own, and column j is shifted by 2j. Row 4 of four columns
        // is about 0, 12, 4, 6. Noise of 0.3 is small beside the step of 10, which keeps the
        // groups apart.
        for (int j = 0; j < columns; ++j) row.push_back(10.0 * ((i % 3) == j % 3) + 2.0 * j + noise(gen));
        rows.push_back(row);
    }
    return rows;
}

// Takes the names directly in the folder, so a subfolder counts as one name and its files are not
// listed. A sorted set makes the comparison independent of the order in which the file system
// returns the entries.
std::set<std::string> FolderContent(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

using Runs = RunFolder;

// The whole folder is compared, not just the one file: a log or error log made before the control
// file is found missing would fail the test.
TEST_F(Runs, WithoutAControlFileNothingHappens) {
    WriteFile("membership.dat", "    1    1\n");
    run = std::make_unique<RunState>();
    RunDtrov(*run);
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"dTROV Error|No input file found"}));
    EXPECT_EQ(FolderContent(folder), (std::set<std::string>{"membership.dat"}));
}

TEST_F(Runs, AnElevenLineControlFileIsIncompleteAndDeleted) {
    std::string text = Control{}.Text();
    // With one argument, erase cuts from the last "0.5" to the end of the text. The search must
    // succeed, since erasing from npos throws.
    text.erase(text.rfind("0.5\n"));  // line 12 gone
    WriteFile("clustering.dat", text);
    run = std::make_unique<RunState>();
    RunDtrov(*run);
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"dTROV Error|Incomplete input file"}));
    // A control file that cannot be read is consumed like a good one, and no log stays behind.
    EXPECT_TRUE(FolderContent(folder).empty());
    // A value that is no number is as incomplete; a line without a value passes to the next.
    WriteFile("clustering.dat", "x\n1\n0\n0\n0,5\n0\n0\n0\n0\nnone\n0.5\n0.5\n");
    // The line that stops this run is "none": the next text also has a first line of "x" and a
    // value "0,5", and it is accepted. The state is made anew for each run, but the sink is kept,
    // so the count of 2 covers this message and the one before.
    run = std::make_unique<RunState>();
    RunDtrov(*run);
    EXPECT_EQ(sink->Messages().size(), 2u);
    // Thirteen lines for twelve values, because the third is blank. With the blank passed over,
    // the 4 is the tenth value and lands in treeHeader; words after a number on its line do no
    // harm.
    WriteFile("clustering.dat", "x\n1\n\n0\n0\n0,5\n1\n0\n0\n0\n4\n0.5 trailing words\n0.5\n");
    run = std::make_unique<RunState>();
    // ReadControlFile reads from a unit that is already open, so the test opens the control slot
    // itself. This checks the values read without starting a run.
    ASSERT_TRUE(run->E.Units.Open(kControlSlot, "clustering.dat", trovclus::OpenStatus::Old));
    ASSERT_TRUE(ReadControlFile(*run));
    EXPECT_EQ(run->Control.method, 1);
    EXPECT_FLOAT_EQ(run->Control.cutLevel, 0.0f);
    EXPECT_EQ(run->Control.guard, 0);
    EXPECT_EQ(run->Control.treeHeader, 4);
}

// With both columns positive, neither dendrogramOnly nor an update.dat changes the mode. The
// update must survive, since it belongs to a silhouettes rerun that did not take place.
TEST_F(Runs, PositiveColumnsMakeAScatterPlotWhateverElseTheFolderHolds) {
    WriteFile("variables.dat", "         3         2\n    1.0000    2.0000\n    2.0000    4.5000\n    3.0000    5.5000\n");
    // The labels of the columns come first, then those of the rows: with two columns, A and B name
    // the columns and r1 to r3 the rows. The title checked below takes its names from the first
    // two.
    WriteFile("labels.dat", "A\nB\nr1\nr2\nr3\n");
    WriteFile("update.dat", "    1    1\n");
    Control c;
    c.x = 1;
    c.y = 2;
    c.dendrogramOnly = 1;
    Run(c);
    EXPECT_TRUE(Exists("linear_plot.dat"));
    EXPECT_TRUE(Exists("update.dat"));
    EXPECT_FALSE(Exists("clustering.dat"));
    // The sink records progress calls as well as messages, so an empty list means that a scatter
    // plot neither opens a progress bar nor reports an error.
    EXPECT_TRUE(sink->calls.empty());
    const auto plot = Lines(ReadFile("linear_plot.dat"));
    ASSERT_FALSE(plot.empty());
    EXPECT_EQ(plot[0], "TITLE Plot of A against B");
}

// A data matrix is clustered twice: first its rows as objects, then its columns as objects in the
// subfolder Variables.
TEST_F(Runs, AFullRunOfADataMatrixAndItsProgress) {
    WriteFile("generate_matrix.dat", DataMatrixText(GroupedRows(12, 4), 2.0));
    Control c;
    c.x = 3;  // a column alone is no scatter plot
    Run(c);
    EXPECT_TRUE(sink->Messages().empty()) << sink->Messages()[0];
    EXPECT_FALSE(Exists("clustering.dat"));
    for (const char* f : {"correlations.txt", "labels.dat", "dendrogram.dat", "mmds.dat", "scree.dat", "membership.dat",
                          "silhouettes.dat", "cluster_output.dat", "covariance.txt", "cut_points.dat",
                          "Variables/variables.dat", "Variables/correlations.txt", "Variables/dendrogram.dat",
                          "Variables/labels.dat", "Variables/TROVlog.txt"})
        EXPECT_TRUE(Exists(f)) << f;
    // The second pass works inside Variables, so the run has to change back. The relative names
    // read below, and in a later run, would otherwise be looked up in the wrong folder.
    EXPECT_EQ(fs::current_path(), folder);
    // The state is shared by both passes and keeps the values of the last one: 4 columns, not the
    // 12 rows.
    EXPECT_EQ(run->N, 4);
    // The result file counts the clusters of the membership file.
    const auto result = Lines(ReadFile("cluster_output.dat"));
    ASSERT_EQ(result.size(), 2u);
    std::set<double> clusters;
    const auto members = Numbers(ReadFile("membership.dat"));
    // The membership file holds pairs of object and cluster, so the clusters stand at the odd
    // indices; the set counts the distinct ones.
    for (std::size_t k = 1; k < members.size(); k += 2) clusters.insert(members[k]);
    EXPECT_EQ(result[1], trov::FixedI(static_cast<long long>(clusters.size()), 8));
    // The fifteen positions run alongside the fifteen statuses below. The pass over the rows ends
    // with the silhouettes at 85; the pass over the columns goes on in steps of 5, to 90 and 95,
    // and is then held at 99, so the bar does not show 100 while work remains.
    EXPECT_EQ(Positions(), (std::vector<int>{0, 10, 15, 20, 25, 30, 35, 65, 85, 90, 95, 99, 99, 99, 99}));
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Cluster analysis starting", "Generating distance matrix",
                                                    "Metric multidimensional scaling", "Metric multidimensional scaling",
                                                    "Metric multidimensional scaling", "Metric multidimensional scaling",
                                                    "Metric multidimensional scaling", "Dendrogram generation",
                                                    "Silhouette generation", "Metric multidimensional scaling",
                                                    "Metric multidimensional scaling", "Metric multidimensional scaling",
                                                    "Metric multidimensional scaling", "Metric multidimensional scaling",
                                                    "Dendrogram generation"}));
    // The bar has to be opened before the first position is sent and closed after the last,
    // including those of the second pass.
    EXPECT_EQ(sink->calls.front(), "create");
    EXPECT_EQ(sink->calls.back(), "destroy");
    const std::string log = ReadFile("TROVlog.txt");
    for (const char* line : {"\n MMDS complete.\n", "\n Silhouettes complete.\n", " Log file closed at local time: ",
                             "\n Current cpu time is "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_NE(ReadFile("Variables/TROVlog.txt").find("Cluster analysis in Variables space"), std::string::npos);
}

// The damaged tables of two and four weights over three columns, as the main program writes a
// table with a weights line into "generate_matrix.dat": the program stops before it clusters,
// naming both counts (before, the short line ended in "Error reading the matrix file", and the
// long one had its fourth weight dropped without a word).
TEST_F(Runs, AWeightsLineThatDoesNotWeighEveryColumnStopsTheRunNamingTheCounts) {
    // The damaged tables lie in a folder beside the real data. Where they are absent the test is
    // skipped rather than failed.
    const fs::path fuzz = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz";
    if (!fs::exists(fuzz / "table-weights-short.dat")) GTEST_SKIP() << "no damaged files folder";
    for (const auto& [file, said] : std::vector<std::pair<std::string, std::string>>{
             {"table-weights-short.dat", "holds 2 weights where its rows hold 3 values."},
             {"table-weights-long.dat", "holds 4 weights where its rows hold 3 values."}}) {
        SCOPED_TRACE(file);
        const auto table = Lines(ReadFile((fuzz / file).string()));
        ASSERT_GE(table.size(), 3u);
        // The heading names three columns, P1 to P3, whereas the damaged weights lines hold two
        // and four values. The first line of the table goes above the heading, the others below
        // it.
        std::string matrix = "1\n2\n1\n" + table[0] + "\nParameter Values for Query: 1\nRefcode P1 P2 P3\n";
        for (std::size_t k = 1; k < table.size(); ++k) matrix += table[k] + "\n";
        WriteFile("generate_matrix.dat", matrix);
        // Both tables run in the same folder. A matrix, membership file or error log left by the
        // first would make the checks on the second meaningless. Removing a file that is not there
        // is no error.
        for (const char* f : {"membership.dat", "correlations.txt", "errorlog.txt"}) fs::remove(folder / f);
        // Without this, front() below would still return the message of the first table.
        sink->calls.clear();
        Run();
        const std::vector<std::string> told = sink->Messages();
        ASSERT_FALSE(told.empty());
        // The message about the counts has to come first; more general ones may follow it, so the
        // rest of the list is not checked.
        EXPECT_EQ(told.front(), "dTROV Error|The weights line of the matrix file " + said);
        EXPECT_NE(ReadFile("errorlog.txt").find(" ERROR: The weights line of the matrix file " + said),
                  std::string::npos)
            << ReadFile("errorlog.txt");
        // The run stops before clustering, so no membership may be written for a matrix whose
        // weights are unclear.
        EXPECT_FALSE(Exists("membership.dat"));
    }
}

// Without a data matrix there are no columns to cluster: the run ends after the objects, with no
// Variables folder and no labels file.
TEST_F(Runs, AMatrixAloneIsTheObjectsWithoutVariables) {
    std::vector<std::vector<double>> r(12, std::vector<double>(12, 0.2));
    for (int i = 0; i < 12; ++i) {
        r[i][i] = 1.0;
        // Integer division by 4 puts the twelve objects in three blocks of four, with 0.8 inside a
        // block and 0.2 between blocks. Indices 4 and 7 both give 1 and are alike; 3 and 4 give 0
        // and 1 and are not.
        for (int j = 0; j < 12; ++j)
            if (i != j && i / 4 == j / 4) r[i][j] = 0.8;
    }
    WriteMatrix("correlations.txt", r);
    // Appends an empty line to the matrix. It must not be taken for another object, so N has to
    // stay 12 below.
    WriteFile("correlations.txt", ReadFile("correlations.txt") + "\n");
    Run();
    EXPECT_EQ(run->N, 12);
    EXPECT_TRUE(run->NoVariablesPass);
    EXPECT_FALSE(Exists("Variables"));
    EXPECT_FALSE(Exists("labels.dat"));
    EXPECT_EQ(Lines(ReadFile("membership.dat")).size(), 12u);
    EXPECT_EQ(Lines(ReadFile("cluster_output.dat"))[1], trov::FixedI(run->NClust, 8));
}

// Results of an earlier run must not be mistaken for those of a run that failed, so they are
// removed. The matrix, which is the input, and the cut points stay.
TEST_F(Runs, AFailedScalingDeletesTheEarlierResultsButTheMatrixAndCutPoints) {
    // The matrix is the right shape and has one word in place of a number, in the last row.
    WriteFile("correlations.txt", " 1.000  0.500  0.200\n 0.500  1.000  0.300\n 0.200  oops  1.000\n");
    for (const char* f : {"dendrogram.dat", "membership.dat", "silhouettes.dat", "cluster_output.dat", "mmds.dat"})
        WriteFile(f, "earlier\n");
    WriteFile("cut_points.dat", "earlier\n");
    Run();
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"dTROV Error|Error running MMDS calculations"}));
    for (const char* f : {"dendrogram.dat", "membership.dat", "silhouettes.dat", "cluster_output.dat", "mmds.dat"})
        EXPECT_FALSE(Exists(f)) << f;
    // Comparing the text rather than the presence of the file shows that it was neither deleted
    // nor written again.
    EXPECT_EQ(ReadFile("cut_points.dat"), "earlier\n");
    EXPECT_TRUE(Exists("correlations.txt"));
    const std::string errors = ReadFile("errorlog.txt");
    EXPECT_NE(errors.find(" Error reading variables correlation matrix    3\n"), std::string::npos);
    EXPECT_NE(errors.find(" Error running MMDS calculations\n"), std::string::npos);
    // The closing line shows that the error log is closed in the ordinary way after a failure too.
    EXPECT_NE(errors.find(" Error log file closed at local time: "), std::string::npos);
    EXPECT_FALSE(Exists("clustering.dat"));
}

// Four objects: (2,3) join at 0.4, then (1,4) at 0.6, the rest at 0.9.
const char* kFourObjects = " 1.000  0.100  0.100  0.400 \n 0.100  1.000  0.600  0.100 \n"
                                    " 0.100  0.600  1.000  0.100 \n 0.400  0.100  0.100  1.000 \n";

// A dendrogram-only run cut at the count given (line 7).
Control Redo(int count, int method = 7) {
    Control c;
    c.dendrogramOnly = 1;
    c.guard = count;
    // The tests that check which objects fall together pass method 1; the default serves those
    // that check files and messages.
    c.method = method;
    return c;
}

TEST_F(Runs, ARedoOfTheDendrogramCutsAtTheLastCountAndWritesTheResultFile) {
    WriteFile("correlations.txt", kFourObjects);
    WriteFile("mmds.dat", "earlier\n");
    WriteFile("silhouettes.dat", "earlier\n");
    // Cutting four objects into three clusters keeps the first join, at 0.4, and undoes the
    // second, at 0.6. The cut value expected below, 0.5, lies halfway between the two heights.
    Run(Redo(3, 1));
    EXPECT_TRUE(sink->calls.empty());
    EXPECT_EQ(ReadFile("cluster_output.dat"), "   0.50000\n       3\n");
    // A redo of the dendrogram does not repeat the scaling, so the coordinates of the earlier run
    // remain valid and must be left alone.
    EXPECT_EQ(ReadFile("mmds.dat"), "earlier\n");
    // Clusters are not numbered by their lowest object: the pair 2 and 3 is cluster 1, object 1 is
    // cluster 2 and object 4 is cluster 3.
    EXPECT_EQ(ReadFile("membership.dat"), "    1    2\n    2    1\n    3    1\n    4    3\n");
    EXPECT_EQ(ReadFile("brief_report.tmp"), "");
    EXPECT_NE(ReadFile("TROVlog.txt").find("\n Re-running the dendrogram module.\n"), std::string::npos);
    EXPECT_FALSE(Exists("clustering.dat"));
}

// A count of 0 gives the redo nothing to cut at. It ends without a message or a progress bar, and
// before the log line that announces the redo, but the clean-up still removes the results it did
// not renew.
TEST_F(Runs, ARedoWithoutAnEarlierCountEndsAndLosesWhatItDidNotWrite) {
    WriteFile("correlations.txt", kFourObjects);
    for (const char* f : {"dendrogram.dat", "membership.dat", "cluster_output.dat", "cut_points.dat"})
        WriteFile(f, "earlier\n");
    Run(Redo(0));
    EXPECT_TRUE(sink->calls.empty());
    for (const char* f : {"dendrogram.dat", "membership.dat", "cluster_output.dat", "mmds.dat", "silhouettes.dat"})
        EXPECT_FALSE(Exists(f)) << f;
    EXPECT_EQ(ReadFile("correlations.txt"), kFourObjects);
    EXPECT_EQ(ReadFile("cut_points.dat"), "earlier\n");
    EXPECT_EQ(ReadFile("TROVlog.txt").find("Re-running"), std::string::npos);
    EXPECT_FALSE(Exists("clustering.dat"));
}

// Unlike a failed scaling, a failed dendrogram leaves a result file. It is written from the run
// state even though the step did not succeed.
TEST_F(Runs, AFailedDendrogramStillWritesAndKeepsTheResultFile) {
    WriteFile("correlations.txt", "abc\nabc\nabc\nabc\n");
    WriteFile("cluster_output.dat", "   0.45000\n       2\n");
    Run(Redo(3));
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"dTROV Error|Error running dendrogram calculations"}));
    EXPECT_NE(ReadFile("errorlog.txt").find(" Error running dendrogram calculations\n"), std::string::npos);
    ASSERT_TRUE(Exists("cluster_output.dat"));
    // The expected text is built from the state after the run: the cut value in 10 places with 5
    // decimals, then the number of clusters in 8 places.
    EXPECT_EQ(ReadFile("cluster_output.dat"),
              trov::FixedF(run->CutValue, 10, 5) + "\n" + trov::FixedI(run->NClust, 8) + "\n");
    EXPECT_NE(ReadFile("cluster_output.dat"), "   0.45000\n       2\n") << "this run's values, not the earlier ones";
    EXPECT_FALSE(Exists("clustering.dat"));
}

TEST_F(Runs, ARedoInAFolderWithAVariablesMatrixTakesTheObjectsDissimilarity) {
    // With 1 - |s| the anti-correlated 1 and 2 join first (0.1), then 3 and 4 (0.2): two clusters
    // {1, 2} and {3, 4}. With 0.5 - 0.5 s, 1 and 2 would be the farthest pair (0.95).
    WriteMatrix("correlations.txt", {{1, -0.9, 0, 0}, {-0.9, 1, 0, 0}, {0, 0, 1, 0.8}, {0, 0, 0.8, 1}});
    // The file holds just its size line, with none of the rows it announces. Its presence is what
    // this test is about.
    WriteFile("variables.dat", "         2         4\n");
    Run(Redo(2, 1));
    EXPECT_TRUE(sink->calls.empty());
    // A variables.dat does not turn a redo into a variables pass. The silhouettes rerun in such a
    // folder behaves differently and takes 0.5 - 0.5 s.
    EXPECT_FALSE(run->VariablesPass);
    const std::vector<double> membership = Numbers(ReadFile("membership.dat"));
    ASSERT_EQ(membership.size(), 8u);
    // Objects 1 to 4 have their clusters at indices 1, 3, 5 and 7. The checks compare them with
    // one another, so they hold whichever cluster is numbered first.
    EXPECT_EQ(membership[1], membership[3]) << "1 and 2 together";
    EXPECT_EQ(membership[5], membership[7]) << "3 and 4 together";
    EXPECT_NE(membership[1], membership[5]);
}

TEST_F(Runs, ASilhouettesRerunKeepsTheResultFileAndConsumesTheUpdate) {
    std::vector<std::vector<double>> r(6, std::vector<double>(6, 0.1));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) r[i][j] = i == j ? 1.0 : (i / 3 == j / 3 ? 0.8 : 0.1);
    WriteMatrix("correlations.txt", r);
    // An update.dat turns a run with the default control values into a silhouettes rerun, with the
    // membership given here in place of one from a dendrogram.
    WriteFile("update.dat", "    1    1\n    2    1\n    3    1\n    4    2\n    5    2\n    6    2\n");
    WriteFile("cluster_output.dat", "   0.45000\n       2\n");
    Run();
    // The rerun makes no new cut, so the cut value and count of the earlier run have to stay as
    // they are.
    EXPECT_EQ(ReadFile("cluster_output.dat"), "   0.45000\n       2\n");
    // The update is deleted once used; left in place, it would send the next ordinary run into
    // this mode again.
    EXPECT_FALSE(Exists("update.dat"));
    EXPECT_EQ(Lines(ReadFile("silhouettes.dat")).size(), 6u);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Recomputing silhouettes.", "Silhouettes"}));
    EXPECT_EQ(Positions(), (std::vector<int>{0, 50}));
    EXPECT_NE(ReadFile("TROVlog.txt").find("\n Re-running the silhouettes module.\n"), std::string::npos);
}

TEST_F(Runs, ASilhouettesRerunInAVariablesFolderStaysThere) {
    std::vector<std::vector<double>> r(6, std::vector<double>(6, -0.6));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) r[i][j] = i == j ? 1.0 : (i / 3 == j / 3 ? 0.6 : -0.6);
    WriteMatrix("correlations.txt", r);
    WriteFile("variables.dat", "         2         6\n");
    WriteFile("TROVlog.txt", "earlier run\n");
    WriteFile("update.dat", "    1    1\n    2    1\n    3    1\n    4    2\n    5    2\n    6    2\n");
    Run();
    EXPECT_EQ(fs::current_path(), folder);
    // A rerun for the objects also reports position 50; here the starting position alone is
    // expected.
    EXPECT_EQ(Positions(), (std::vector<int>{0}));
    EXPECT_FALSE(Exists("update.dat"));
    EXPECT_FALSE(Exists("Variables"));
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // log begins with the earlier text. The rerun adds to the log instead of replacing it.
    EXPECT_EQ(ReadFile("TROVlog.txt").rfind("earlier run\n", 0), 0u);
    // d = 0.5 - 0.5 s: 0.2 within a group, 0.8 across it.
    const auto lines = Lines(ReadFile("silhouettes.dat"));
    ASSERT_EQ(lines.size(), 6u);
    // The silhouette is (b - a) / max(a, b), with a the mean distance within the group and b the
    // mean distance to the other group: (0.8 - 0.2) / 0.8 = 0.75.
    EXPECT_EQ(lines[0], "                1      2      0.750");
}

TEST_F(Runs, TheProgramItselfWorksInItsWorkingFolder) {
    WriteFile("correlations.txt", kFourObjects);
    Control c;
    c.dendrogramOnly = 1;
    c.guard = 2;
    WriteFile("clustering.dat", c.Text());
    // The program finds its files by the working folder, so the shell changes there first. The
    // quotes keep a path with spaces in one piece.
    const std::string command = "cd '" + folder.string() + "' && " + DTROV_PROGRAM + " 2>/dev/null";
    const int rc = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. WEXITSTATUS has a meaning only when
    // the process ended by itself, hence the assertion before it.
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    EXPECT_FALSE(Exists("clustering.dat"));
    EXPECT_EQ(Lines(ReadFile("cluster_output.dat"))[1], "       2");
    // Without a control file it ends all the same, leaving the folder as it was.
    const auto before = FolderContent(folder);
    // The first run deleted the control file, so the same command now finds none. That still
    // counts as a normal end, with exit code 0.
    const int again = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(again));
    EXPECT_EQ(WEXITSTATUS(again), 0);
    EXPECT_EQ(FolderContent(folder), before);
}

TEST_F(Runs, MeasuredMixturesWithAdditionalStructuresFromEndToEnd) {
    const auto rows = MeasuredFeatures(150, 8);
    if (rows.empty()) GTEST_SKIP() << "the real data folder is absent";
    WriteFile("generate_matrix.dat", DataMatrixText(rows, 1.0));
    std::string extra;
    for (int k = 0; k < 2; ++k) {
        extra += "EXTRA" + std::to_string(k + 1);
        // The two added structures are rows 0 and 10 with their values raised by one percent, so
        // they are close to existing objects without being copies.
        for (double v : rows[static_cast<std::size_t>(10 * k)]) extra += " " + std::to_string(v * 1.01);
        extra += "\n";
    }
    WriteFile("new_data.dat", extra);
    Run();
    ASSERT_TRUE(sink->Messages().empty()) << sink->Messages()[0];
    // 150 measured rows and 2 added ones. The added ones come first, so EXTRA1 has the first line,
    // filled with blanks to 24 places.
    EXPECT_EQ(Lines(ReadFile("labels.dat")).size(), 152u);
    EXPECT_EQ(Lines(ReadFile("labels.dat"))[0], "EXTRA1" + std::string(18, ' '));
    EXPECT_EQ(Lines(ReadFile("mmds.dat")).size(), 153u);
    const auto members = Numbers(ReadFile("membership.dat"));
    // Two numbers for each of the 152 objects.
    ASSERT_EQ(members.size(), 304u);
    std::set<double> clusters;
    for (std::size_t k = 1; k < members.size(); k += 2) clusters.insert(members[k]);
    EXPECT_EQ(Lines(ReadFile("cluster_output.dat"))[1], trov::FixedI(static_cast<long long>(clusters.size()), 8));
    for (const auto& line : Lines(ReadFile("silhouettes.dat"))) {
        const auto v = Numbers(line);
        ASSERT_EQ(v.size(), 3u);
        EXPECT_GE(v[2], -1.0);
        EXPECT_LT(v[2], 1.0);
    }
    const auto variables = Lines(ReadFile("Variables/variables.dat"));
    // One size line and 152 rows; the added structures are part of the matrix that the variables
    // pass reads.
    ASSERT_EQ(variables.size(), 153u);
    EXPECT_EQ(variables[0], "       152         8");
    // The 8 columns are labelled before the 152 rows, which puts the first row, EXTRA1, at index
    // 8.
    EXPECT_EQ(Lines(ReadFile("Variables/labels.dat")).size(), 160u);
    EXPECT_EQ(Lines(ReadFile("Variables/labels.dat"))[8].substr(0, 12), "      EXTRA1");
    // The variables pass leaves its membership file empty and puts eight lines, as many as there
    // are columns, in update.dat.
    EXPECT_EQ(Lines(ReadFile("Variables/membership.dat")).size(), 0u);
    EXPECT_EQ(Lines(ReadFile("Variables/update.dat")).size(), 8u);
    // A Fortran runtime commonly gives the name fort.7 to unit 7 when it is written without being
    // opened under a name; no such file may appear.
    EXPECT_FALSE(Exists("fort.7"));
    EXPECT_NE(ReadFile("TROVlog.txt").find("A total of 2 additional fragment geometries added to the hit list."),
              std::string::npos);
}

TEST_F(Runs, TheEnginesRealisticMatrixAlone) {
    if (!trovclus::testing::WriteRealisticCorrelations(TROV_REAL_DATA_DIR, "correlations.txt", 120))
        GTEST_SKIP() << "the real data folder is absent";
    Run();
    ASSERT_TRUE(sink->Messages().empty());
    EXPECT_EQ(run->N, 120);
    EXPECT_FALSE(Exists("Variables"));
    EXPECT_EQ(Lines(ReadFile("membership.dat")).size(), 120u);
    // There is no independent result for this matrix, so the checks are loose bounds: at least one
    // cluster, and a fit that is clearly positive.
    EXPECT_GE(run->NClust, 1);
    EXPECT_GT(run->FitPearson, 0.5f);
}

}  // namespace
}  // namespace dtrov::testing
