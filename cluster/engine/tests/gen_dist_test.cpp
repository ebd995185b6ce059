/*
 * Tests the building of a similarity matrix from a table of raw values. The input holds a labels
 * flag, lambda and a weights flag on three lines, then a weights line if that flag is 1, then the
 * rows. Columns are scaled by their range, rows are compared by a weighted Minkowski distance with
 * lambda as its power, and 1 minus the distance goes to correlations.txt. Most tests call Generate
 * and then read the files it left behind; refused input must put no matrix there.
 */
#include "cluster/engine/gen_dist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "cluster/engine/cluster.h"
#include "cluster/engine/mtrov.h"
#include "cluster/engine/tests/engine_test_support.h"
#include "platform/fixed_field.h"

namespace trovclus {
namespace {

// Tests here compare the files on disk, not the matrix in memory, so the three-decimal text format
// is checked along with the numbers.
class DataMatrix : public testing::EngineFolder {
protected:
    // Runs GEN_DIST on the given "generate_matrix.dat" as the file set of a pass would.
    int Generate(const std::string& text, int& n) {
        WriteFile("generate_matrix.dat", text);
        auto& u = engine->Units;
        u.Open(kErrorUnit, "errorlog.txt", OpenStatus::Unknown, true);
        u.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
        u.Open(kDataMatrixUnit, "generate_matrix.dat", OpenStatus::Old);
        u.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Unknown);
        // Without this mode GEN_DIST would count the rows and write no matrix, as a later test
        // shows.
        engine->DataMatrixMode = true;
        int status = -1;
        GEN_DIST(*engine, engine->CorrelationMatrix, engine->InputMatrixCopy, n, status);
        // The units are closed before returning so that the tests can read the finished files.
        u.CloseAll(true);
        return status;
    }
    int Generate(const std::string& text) {
        int n = 0;
        return Generate(text, n);
    }
    std::vector<std::string> Matrix() { return Lines(ReadFile("correlations.txt")); }
};

TEST_F(DataMatrix, ThreeLabelledObjects) {
    int n = 0;
    // The ranges are 6 and 8, so b lies halfway between a and c in both columns. With weights of
    // 0.5 the distance a-b is sqrt(0.5 * 0.25 + 0.5 * 0.25) = 0.5, and a-c is 1, which gives
    // similarity 0.
    ASSERT_EQ(Generate("1\n2.0\n0\na 0 0\nb 3 4\nc 6 8\n", n), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(Matrix(), (std::vector<std::string>{" 1.000  0.500  0.000 ", " 0.500  1.000  0.500 ",
                                                  " 0.000  0.500  1.000 "}));
    // Labels are padded with blanks to 24 characters.
    EXPECT_EQ(ReadFile("labels.dat"), std::string("a") + std::string(23, ' ') + "\nb" + std::string(23, ' ') +
                                          "\nc" + std::string(23, ' ') + "\n");
    const std::string log = ReadFile("TROVlog.txt");
    EXPECT_NE(log.find("\n               Matrix Generation\n               -----------------\n"), std::string::npos);
    EXPECT_NE(log.find("A distance matrix of dimension (   3,   3) has been generated from an input data matrix "
                       "of    3 rows and    2 columns.\nLabels are present on the input file.\n"
                       "When calculating the matrix, lambda =  2.0\nEqual weights are applied to all columns.\n\n\n"),
              std::string::npos);
}

TEST_F(DataMatrix, WithoutLabelsEveryItemIsData) {
    ASSERT_EQ(Generate("0\n2.0\n0\n0 0\n3 4\n6 8\n"), 0);
    EXPECT_EQ(Matrix()[0], " 1.000  0.500  0.000 ");
    EXPECT_FALSE(Exists("labels.dat"));
    EXPECT_NE(ReadFile("TROVlog.txt").find("of    3 rows and    2 columns.\nLabels are not present"), std::string::npos);
}

TEST_F(DataMatrix, ALabelsFlagAboveOneTakesItselfOffTheColumnCount) {
    // Flag 2: four items a line make two columns, read from the first item; no labels.
    ASSERT_EQ(Generate("2\n2.0\n0\n0 0 9 1\n3 4 7 2\n6 8 5 3\n"), 0);
    EXPECT_EQ(Matrix()[0], " 1.000  0.500  0.000 ");
    EXPECT_FALSE(Exists("labels.dat"));
    EXPECT_NE(ReadFile("TROVlog.txt").find("of    3 rows and    2 columns.\nLabels are not present"), std::string::npos);
    // Flag 3 on the same lines leaves one column.
    ASSERT_EQ(Generate("3\n2.0\n0\n0 0 9 1\n3 4 7 2\n6 8 5 3\n"), 0);
    // The one column left holds 0, 3 and 6; over its range of 6 the distances are again 0.5 and 1.
    EXPECT_EQ(Matrix()[0], " 1.000  0.500  0.000 ");
    EXPECT_NE(ReadFile("TROVlog.txt").find("of    3 rows and    1 columns."), std::string::npos);
}

TEST_F(DataMatrix, LambdaBelowOneIsTwoAndAFlatColumnCountsForNothing) {
    // Column 2 never changes: only column 1 (range 4, weight 0.5) adds to the distance.
    ASSERT_EQ(Generate("0\n0.5\n0\n0 5 \n1 5\n4 5\n"), 0);
    EXPECT_EQ(Matrix()[0], " 1.000  0.823  0.293 ");
    EXPECT_NE(ReadFile("TROVlog.txt").find("lambda =  2.0"), std::string::npos);
}

// A column in small units weighs as the same column in larger ones: the table times 1e-6 gives the
// table's matrix, and a column of trace values among ordinary ones counts as it would in units of
// 1e-5. A column that does not vary is left out and named in the log; a matrix none of whose
// columns varies is refused, nothing written.
TEST_F(DataMatrix, AColumnInSmallUnitsWeighsAsTheSameColumnInLargerOnes) {
    // The third column holds the trace values, which traceScale can bring to ordinary size, and
    // the fourth is the same in all rows. Small values reach the text with an exponent, such as
    // 1.2e-14 at scale 1e-9.
    auto table = [](double scale, double traceScale) {
        const double rows[][4] = {{12.1, 3.02, 1.2e-5, 7}, {11.8, 2.97, 1.5e-5, 7}, {20.3, 7.81, 8.1e-5, 7},
                                  {19.7, 8.02, 8.8e-5, 7}, {16.0, 5.5, 4.4e-5, 7}};
        std::ostringstream text;
        text << "1\n2.0\n0\n";
        char label = 'a';
        for (const auto& row : rows)
            text << label++ << " " << row[0] * scale << " " << row[1] * scale << " " << row[2] * scale * traceScale
                 << " " << row[3] * scale << "\n";
        return text.str();
    };
    // The reference matrix: a trace scale of 1e5 turns 1.2e-5 into 1.2.
    ASSERT_EQ(Generate(table(1, 1e5)), 0);
    const std::vector<std::string> ordinary = Matrix();
    // If all distances collapsed to 0, each row would be ones and the comparisons below would pass
    // without proving anything.
    EXPECT_NE(ordinary[0], " 1.000  1.000  1.000  1.000  1.000 ");
    for (const double scale : {1.0, 1e-6, 1e-9}) {
        ASSERT_EQ(Generate(table(scale, 1)), 0) << scale;
        EXPECT_EQ(Matrix(), ordinary) << scale;
        EXPECT_NE(ReadFile("TROVlog.txt").find("Equal weights are applied to all columns.\nColumn 4 is left out of the "
                                               "distances: its values do not vary from row to row.\n\n\n"),
                  std::string::npos)
            << ReadFile("TROVlog.txt");
    }
    // The loop above left a matrix in this file; emptying it makes the last check show that the
    // refused run wrote nothing.
    WriteFile("correlations.txt", "");
    EXPECT_EQ(Generate("1\n2\n0\na 1.5 2e-9\nb 1.5 2e-9\nc 1.5 2e-9\n"), 1);
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"ZenTROV Error|No column of the data matrix varies"}));
    EXPECT_NE(ReadFile("errorlog.txt").find("ERROR: No column of the data matrix varies from row to row, so the rows "
                                            "cannot be told apart\n\n"),
              std::string::npos);
    EXPECT_EQ(ReadFile("correlations.txt"), "");
}

TEST_F(DataMatrix, IndividualWeightsAreNormalisedAndListed) {
    ASSERT_EQ(Generate("'1'\n1\n1\n3 1\nx 0 0\ny 1 1\n"), 1);  // a header that is no number
    // Weights 3 and 2 become 0.6 and 0.4. From x to z is half the range of column 1 and all of
    // column 2: 0.6 * 0.5 + 0.4 = 0.7, so the similarity is 0.3.
    ASSERT_EQ(Generate("1\n1\n1\n3 2\nx 0 0\ny 2 1\nz 1 1\n"), 0);
    // City block with weights 0.6 and 0.4: x and y differ by the full range of both columns.
    EXPECT_EQ(Matrix()[0], " 1.000  0.000  0.300 ");
    EXPECT_NE(ReadFile("TROVlog.txt").find("Individual weights are assigned to columns as follows:\n 0.6 0.4\n\n\n"),
              std::string::npos);
}

TEST_F(DataMatrix, QuotedLabelsAreCutTo24Characters) {
    // The quotes are not part of the label: 12 characters remain and are padded, while the 30 of
    // the second label are cut.
    ASSERT_EQ(Generate("1\n2\n0\n\"first-object\" 1\n" + std::string(30, 'z') + " 2\n"), 0);
    const auto labels = Lines(ReadFile("labels.dat"));
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0], "first-object" + std::string(12, ' '));
    EXPECT_EQ(labels[1], std::string(24, 'z'));
}

TEST_F(DataMatrix, MoreRowsThanTheCapacityAreRefused) {
    std::string text = "0\n2\n0\n";
    // The first column varies, so the refusal can be put down to the number of rows alone.
    for (int i = 0; i < 2500; ++i) text += std::to_string(i % 7) + " 1\n";
    int n = 0;
    EXPECT_EQ(Generate(text, n), 1);
    // The row count is handed back although the matrix is refused.
    EXPECT_EQ(n, 2500);
    EXPECT_NE(ReadFile("errorlog.txt").find(" ERROR: Too many rows of data ( 2500) when generating a distance matrix\n\n"),
              std::string::npos);
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"ZenTROV Error|Too many rows of data"}));
    EXPECT_EQ(ReadFile("correlations.txt"), "");
}

TEST_F(DataMatrix, MoreColumnsThanTheCapacityAreRefusedEvenOnALongLine) {
    std::string line;
    // 2001 values of two characters make a line of 4002, which has to be read whole for the count
    // in the message to be right.
    for (int j = 0; j < 2001; ++j) line += "1 ";
    EXPECT_EQ(Generate("0\n2\n0\n" + line + "\n" + line + "\n"), 1);
    EXPECT_NE(ReadFile("errorlog.txt").find(" ERROR: Too many columns of data ( 2001)"), std::string::npos);
}

TEST_F(DataMatrix, AMissingValueIsAReadingError) {
    // The last row has one value where the others have two; the rows read before it must not lead
    // to a partial matrix.
    EXPECT_EQ(Generate("1\n2.0\n0\na 0 0\nb 3 4\nc 6\n"), 1);
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"ZenTROV Error|Error reading the matrix file"}));
    EXPECT_NE(ReadFile("errorlog.txt").find("ERROR: Error reading the matrix file\n\n"), std::string::npos);
    EXPECT_EQ(ReadFile("correlations.txt"), "");
}

TEST_F(DataMatrix, WeightsAddingUpToNothingAreRefused) {
    // Weights are divided by their sum, which is 0 for 1 and -1.
    EXPECT_EQ(Generate("0\n2\n1\n1 -1\n0 0\n1 1\n"), 1);
    EXPECT_NE(ReadFile("errorlog.txt").find("add up to 0"), std::string::npos);
}

// The weights line holds one weight for each column, all on it: fewer are not made up from the
// rows' values, nor are more passed over; a weight that is no number is named.
TEST_F(DataMatrix, AWeightsLineThatDoesNotWeighEveryColumnIsRefusedNamingTheCounts) {
    const std::string rows = "a 0 0 1\nb 3 4 2\nc 6 8 5\n";
    struct Case {
        const char* weights;
        std::string said;  // empty: read
    };
    // The accepted line stands last because it writes a matrix, while the refused ones expect
    // correlations.txt to be empty. It also shows that commas may separate weights: 1, 2, 3 over
    // their sum 6 print as 0.2 0.3 0.5. The empty line counts as no weights; the row after it is
    // not taken in its place.
    const std::vector<Case> cases{
        {"1 2", "holds 2 weights where its rows hold 3 values."},
        {"1 2 3 100", "holds 4 weights where its rows hold 3 values."},
        {"1 x 3", "holds \"x\", which is not a number."},
        {"", "holds 0 weights where its rows hold 3 values."},
        {"1, 2, 3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weights);
        // The sink collects messages over all cases, so it is emptied to compare those of this
        // case alone.
        sink->calls.clear();
        const int status = Generate(std::string("1\n2.0\n1\n") + c.weights + "\n" + rows);
        if (c.said.empty()) {
            EXPECT_EQ(status, 0);
            EXPECT_NE(ReadFile("TROVlog.txt")
                          .find("Individual weights are assigned to columns as follows:\n 0.2 0.3 0.5\n"),
                      std::string::npos)
                << ReadFile("TROVlog.txt");
            continue;
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(sink->Messages(),
                  (std::vector<std::string>{"ZenTROV Error|The weights line of the matrix file " + c.said}));
        EXPECT_NE(ReadFile("errorlog.txt").find(" ERROR: The weights line of the matrix file " + c.said + "\n\n"),
                  std::string::npos)
            << ReadFile("errorlog.txt");
        EXPECT_EQ(ReadFile("correlations.txt"), "");
    }
}

TEST_F(DataMatrix, OnlyCountsWhileTheModeIsOff) {
    WriteFile("generate_matrix.dat", "0\n2\n0\n1 2\n3 4\n5 6\n");
    // The data unit alone is opened and the mode is left untouched, so the call has to manage
    // without the matrix and log units.
    engine->Units.Open(kDataMatrixUnit, "generate_matrix.dat", OpenStatus::Old);
    int n = 0, status = -1;
    GEN_DIST(*engine, engine->CorrelationMatrix, engine->InputMatrixCopy, n, status);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(Exists("correlations.txt"));
}

TEST_F(DataMatrix, LabelsAreWrittenOnlyWhenTheRowsHadThem) {
    WriteFile("labels.dat", "earlier\n");
    // With the labels flag off, WRITE_LABELS must not touch the file, not even to empty it.
    engine->LabelsPresent = false;
    WRITE_LABELS(*engine, 3);
    EXPECT_EQ(ReadFile("labels.dat"), "earlier\n");
}

TEST_F(DataMatrix, APassBuildsItsMatrixFromTheDataMatrix) {
    // The test sets neither the mode nor the units: the whole pass has to find this file and build
    // correlations.txt, one line for each of the 4 rows, before it clusters.
    WriteFile("generate_matrix.dat", "1\n2.0\n0\na 0 0\nb 3 4\nc 6 8\nd 1 1\n");
    ClusterArguments a;
    a.method = 1;
    RunClusterF(*engine, a);
    EXPECT_EQ(Lines(ReadFile("correlations.txt")).size(), 4u);
    EXPECT_EQ(Lines(ReadFile("labels.dat")).size(), 4u);
    EXPECT_TRUE(Exists("generate_matrix.dat"));
    EXPECT_NE(ReadFile("TROVlog.txt").find("Matrix Generation"), std::string::npos);
}

TEST_F(DataMatrix, AgreesWithScipysWeightedMinkowskiDistance) {
    // The seed is fixed, but the standard leaves the distribution's method to the library, so
    // values may differ between platforms. Both sides of the comparison get the same ones, so this
    // does no harm.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-3.0, 9.0);
    const int rows = 9, cols = 4;
    std::vector<std::vector<double>> data(rows, std::vector<double>(cols));
    // No labels, lambda 3 and individual weights, which the script below repeats and divides by
    // their sum of 7.
    std::string text = "0\n3.0\n1\n1.0 2.5 0.5 3.0\n";
    std::ostringstream table;
    for (auto& row : data) {
        for (double& v : row) {
            // Rounding first makes the two-decimal text for GEN_DIST and the table for the script
            // hold the same numbers.
            v = std::round(u(rng) * 100.0) / 100.0;
            text += trov::FixedF(v, 8, 2) + " ";
            table << v << ",";
        }
        text += "\n";
        table << ";";
    }
    ASSERT_EQ(Generate(text), 0);

    // Dividing by the range and making the weights add up to 1 keeps each distance at 1 or less,
    // apart from rounding.
    std::string script =
        "import numpy as np\n"
        "from scipy.spatial.distance import minkowski\n"
        "rows = [r for r in '" + table.str() + "'.split(';') if r]\n"
        "x = np.array([[float(v) for v in r.split(',') if v] for r in rows])\n"
        "w = np.array([1.0, 2.5, 0.5, 3.0]); w = w / w.sum()\n"
        "s = x / (x.max(axis=0) - x.min(axis=0))\n"
        "for a in s:\n"
        "    print(' '.join('%.6f' % abs(1 - minkowski(a, b, 3, w)) for b in s))\n";
    std::string output;
    if (!testing::RunPython(script, output)) GTEST_SKIP() << "scipy is not available";
    const auto expected = Lines(output);
    const auto written = Matrix();
    ASSERT_EQ(expected.size(), written.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::istringstream want(expected[i]), got(written[i]);
        for (int j = 0; j < rows; ++j) {
            double a = 0, b = 0;
            want >> a;
            got >> b;
            // The file has three decimals, so a correct value may be off by 0.0005; the rest
            // allows for the six decimals of the script.
            EXPECT_NEAR(b, a, 0.0005 + 1e-6) << i << "," << j;
        }
    }
}

}  // namespace
}  // namespace trovclus
