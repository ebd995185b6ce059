// The variables pass (its matrix, correlations and labels) and the scatter plot with its
// least-squares line, against numpy and scipy.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>

#include "cluster/fragment/line_fit.h"
#include "cluster/fragment/tests/modules_fixture.h"
#include "platform/fixed_field.h"

namespace fs = std::filesystem;

namespace dtrov::testing {
namespace {

using Variables = Modules;

// rows x columns of values with some correlation between the columns.
std::vector<std::vector<double>> Correlated(int rows, int columns, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> z(0.0, 1.0);
    std::vector<std::vector<double>> out;
    for (int i = 0; i < rows; ++i) {
        // One draw shared by all columns of a row is what correlates them; the separate draw added
        // to each value keeps the correlation short of perfect.
        const double common = z(gen);
        std::vector<double> row;
        // The shared draw enters even indices with a plus and odd ones with a minus, so
        // neighbouring columns are anti-correlated. With a shared draw of 1 and no noise, a row
        // begins 11, 18, 33. Rounding to three decimals keeps the values short enough for
        // PythonRows to print exactly.
        for (int j = 0; j < columns; ++j)
            row.push_back(std::round((10.0 * (j + 1) + (j % 2 ? -1.0 : 1.0) * common * (j + 1) + z(gen)) * 1000.0) / 1000.0);
        out.push_back(row);
    }
    return out;
}

// Writes the rows as a nested Python list to be pasted into a script. The comma after the last
// item is valid there, so it needs no special case.
std::string PythonRows(const std::vector<std::vector<double>>& rows) {
    std::ostringstream out;
    // A stream prints six significant digits by default, which could cut a value and make the
    // reference differ from the program's input.
    out.precision(10);
    out << "[";
    for (const auto& r : rows) {
        out << "[";
        for (double v : r) out << v << ",";
        out << "],";
    }
    out << "]";
    return out.str();
}

TEST_F(Variables, TenRowsOfThreeColumns) {
    const auto rows = Correlated(10, 3, 5);
    WriteFile("generate_matrix.dat", DataMatrixText(rows, 2.0));
    Run();
    ASSERT_TRUE(sink->Messages().empty());
    const auto matrix = Lines(ReadFile("Variables/variables.dat"));
    ASSERT_EQ(matrix.size(), 11u);
    EXPECT_EQ(matrix[0], "        10         3");
    EXPECT_EQ(matrix[1], trov::FixedF(rows[0][0], 10, 4) + trov::FixedF(rows[0][1], 10, 4) + trov::FixedF(rows[0][2], 10, 4));
    const auto labels = Lines(ReadFile("Variables/labels.dat"));
    // Three columns, then ten rows; the first row label is therefore at index 3.
    ASSERT_EQ(labels.size(), 13u);
    EXPECT_EQ(labels[0], "          P1  P1                   1         3        10");
    EXPECT_EQ(labels[3], "          O1  O1                   1         3        10");
    const auto correlations = Lines(ReadFile("Variables/correlations.txt"));
    ASSERT_EQ(correlations.size(), 3u);
    std::string out;
    // The checks that need no reference come before this point, so they still run where numpy is
    // missing. corrcoef takes each row as a variable, hence the transpose.
    if (!RunPython("import numpy as np\n"
                   "c = np.corrcoef(np.array(" + PythonRows(rows) + ").T)\n"
                   "print(' '.join('%.6f' % v for v in c.ravel()))\n",
                   out))
        GTEST_SKIP() << "numpy is not installed";
    const auto want = Numbers(out);
    ASSERT_EQ(want.size(), 9u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(correlations[i].size(), 21u);
        // Fields are 7 wide, so row i has its own correlation at offset 7i: for i = 2, places 14
        // to 20 of the 21.
        EXPECT_EQ(correlations[i].substr(7 * i, 7), "  1.000");
        const auto got = Numbers(correlations[i]);
        // The file has three decimals, so a correct value can be off by half a unit of the last
        // one. The 1e-9 allows for rounding in the comparison itself.
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[j], want[3 * i + j], 0.0005 + 1e-9);
    }
    // Every pair once, the first column in the outer loop.
    const std::string log = ReadFile("Variables/TROVlog.txt");
    const auto p12 = log.find(" Correlation between column    1 and column    2 = ");
    const auto p13 = log.find(" Correlation between column    1 and column    3 = ");
    const auto p23 = log.find(" Correlation between column    2 and column    3 = ");
    ASSERT_NE(p12, std::string::npos);
    EXPECT_LT(p12, p13);
    EXPECT_LT(p13, p23);
}

TEST_F(Variables, AScatterPlotIsTheRegressionOfColumnXOnColumnY) {
    const auto rows = Correlated(25, 6, 9);
    WriteFile("generate_matrix.dat", DataMatrixText(rows, 2.0));
    Run();
    ASSERT_TRUE(sink->Messages().empty());
    // The plot needs the variables.dat and labels.dat of the variables pass, so the next run
    // starts inside that folder, as a separate run of the program would.
    fs::current_path("Variables");
    Control c;
    c.x = 2;
    c.y = 5;
    Run(c);
    ASSERT_TRUE(sink->Messages().empty());
    const auto plot = Lines(ReadFile("linear_plot.dat"));
    // Five heading lines and 25 points.
    ASSERT_EQ(plot.size(), 30u);
    EXPECT_EQ(plot[0], "TITLE Plot of P2 against P5");
    EXPECT_EQ(plot[1], "P5 P2");
    EXPECT_EQ(plot[4], "   25");
    // A point gives column y first and column x second, here columns 5 and 2, at indices 4 and 1.
    // The regression below takes them in the same order: column 5 is the abscissa and column 2 the
    // value fitted.
    EXPECT_EQ(plot[5], trov::FixedF(rows[0][4], 10, 5) + trov::FixedF(rows[0][1], 10, 5) + "         1     O1          ");
    std::string out;
    if (!RunPython("import numpy as np\n"
                   "from scipy.stats import linregress\n"
                   "x = np.array(" + PythonRows(rows) + ")\n"
                   "f = linregress(x[:, 4], x[:, 1])\n"
                   "print(f.intercept, f.slope, f.intercept_stderr, f.stderr, f.rvalue)\n",
                   out))
        GTEST_SKIP() << "scipy is not installed";
    const auto want = Numbers(out);
    ASSERT_EQ(want.size(), 5u);
    // The third line holds intercept and slope; the fourth holds their standard errors and the
    // correlation coefficient.
    const auto line = Numbers(plot[2]), errors = Numbers(plot[3]);
    ASSERT_EQ(line.size(), 2u);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NEAR(line[0], want[0], 1e-5);
    EXPECT_NEAR(line[1], want[1], 1e-5);
    EXPECT_NEAR(errors[0], want[2], 1e-5);
    EXPECT_NEAR(errors[1], want[3], 1e-5);
    EXPECT_NEAR(errors[2], want[4], 1e-5);
    const std::string log = ReadFile("TROVlog.txt");
    EXPECT_NE(log.find("\n\n" + std::string(11, ' ') + "Plot of P2 against P5\n"), std::string::npos);
    EXPECT_NE(log.find("          " + plot[5] + "\n"), std::string::npos);
    // An unreadable matrix leaves the earlier plot as it was.
    WriteFile("variables.dat", "        25         6\n    1.0000\n");
    Run(c);
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"dTROV Error|Error reading geometry matrix "}));
    EXPECT_EQ(Lines(ReadFile("linear_plot.dat")), plot);
    EXPECT_NE(ReadFile("errorlog.txt").find(" Error reading geometry matrix.\n"), std::string::npos);
    // As are columns beyond the matrix.
    c.y = 7;
    Run(c);
    EXPECT_EQ(sink->Messages().size(), 2u);
}

TEST_F(Variables, AColumnWithoutSpreadGivesNoNumberThatIsNone) {
    auto rows = Correlated(8, 3, 2);
    // A constant column has no variance, and its correlation would be 0 divided by 0. The program
    // has to give 0 instead, since a NaN in the matrix would spread into the scaling.
    for (auto& r : rows) r[1] = 4.25;
    WriteFile("generate_matrix.dat", DataMatrixText(rows, 2.0));
    Run();
    ASSERT_TRUE(sink->Messages().empty());
    for (const char* f : {"Variables/correlations.txt", "Variables/TROVlog.txt", "Variables/mmds.dat"}) {
        // Both spellings are searched for, because the text of a NaN depends on the routine that
        // writes it.
        const std::string text = ReadFile(f);
        EXPECT_EQ(text.find("NaN"), std::string::npos) << f;
        EXPECT_EQ(text.find("nan"), std::string::npos) << f;
    }
    // The correlation of the constant column with itself stays 1, as the diagonal of a similarity
    // matrix needs, while those with the other columns are 0.
    EXPECT_EQ(Lines(ReadFile("Variables/correlations.txt"))[1], "  0.000  1.000  0.000");
    EXPECT_NE(ReadFile("Variables/TROVlog.txt")
                  .find(" Correlation =    0.0000 Standard error on intercept =    0.0000 Standard error on slope =    0.0000"),
              std::string::npos);
    // A level line through y = 5: slope 0, intercept 5, and a correlation of 0 although y has no
    // spread. The temporary vectors live until the end of the full statement, so the pointers are
    // valid during the call.
    const LineFit f = RLINE(std::vector<float>{1, 2, 3}.data(), std::vector<float>{5, 5, 5}.data(), 3);
    EXPECT_EQ(f.b, 0.0);
    EXPECT_EQ(f.r, 0.0);
    EXPECT_EQ(f.a, 5.0);
}

TEST_F(Variables, ARerunInTheVariablesFolderTakesCorrelationsAsSimilarities) {
    const auto rows = Correlated(12, 6, 4);
    WriteFile("generate_matrix.dat", DataMatrixText(rows, 2.0));
    Run();
    ASSERT_TRUE(sink->Messages().empty());
    fs::current_path("Variables");
    // Alternating groups match the signs in Correlated: columns 1, 3, 5 move together and against
    // 2, 4, 6.
    const std::vector<int> groups = {1, 2, 1, 2, 1, 2};
    std::string update;
    for (int i = 0; i < 6; ++i) update += trov::FixedI(i + 1, 5) + "    " + std::to_string(groups[i]) + "\n";
    WriteFile("update.dat", update);
    Run();
    ASSERT_TRUE(sink->Messages().empty());
    EXPECT_FALSE(Exists("update.dat"));
    // A rerun inside the folder must not start a variables pass of its own and nest another folder
    // in it.
    EXPECT_FALSE(Exists("Variables"));
    const auto lines = Lines(ReadFile("silhouettes.dat"));
    std::string out;
    // The script opens correlations.txt by its relative name, in the folder the test changed into,
    // and so works from the same rounded values as the rerun. The distance keeps the sign: a
    // correlation of 1 gives 0 and one of -1 gives 1. With mean distances of 0.1 to the own group
    // and 0.9 to the other, the silhouette is 0.8 / 0.9, about 0.889.
    if (!RunPython("import numpy as np\n"
                   "s = np.loadtxt('correlations.txt')\n"
                   "d = 0.5 - 0.5 * s\n"
                   "g = np.array([1, 2, 1, 2, 1, 2])\n"
                   "for i in range(6):\n"
                   "    own = [j for j in range(6) if g[j] == g[i] and j != i]\n"
                   "    other = [j for j in range(6) if g[j] != g[i]]\n"
                   "    a = d[i, own].mean(); b = d[i, other].mean()\n"
                   "    print('%.6f' % ((b - a) / max(a, b)))\n",
                   out))
        GTEST_SKIP() << "numpy is not installed";
    const auto want = Numbers(out);
    ASSERT_EQ(want.size(), 6u);
    ASSERT_EQ(lines.size(), 6u);
    // The silhouette is the third number of a line, and the lines follow the order of the columns.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(Numbers(lines[i])[2], want[i], 0.0005 + 1e-9) << i + 1;
}

}  // namespace
}  // namespace dtrov::testing
