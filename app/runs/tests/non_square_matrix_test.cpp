// A correlation matrix that is not square is told apart before any run clusters it: the
// refusal names the file, its rows and its columns (or the first line that breaks the square).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runs/numeric_dataset.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class NonSquareMatrix : public RunsTest {};

TEST_F(NonSquareMatrix, TheReasonNamesRowsAndColumnsOrTheLineThatBreaksTheSquare) {
    struct Case {
        const char* text;
        const char* reason;  // the first line of the refusal; empty: taken
    };
    const Case cases[] = {
        // Rows are the lines with values; blanks, tabs and commas part the values.
        {"1 0.5\r\n\r\n0.5,1\r\n", ""},
        {" 1\t0.5\t\r\n 0.5\t1\t\r\n   \r\n", ""},
        {"1 0 0 0\n0 1 0 0\n0 0 1 0\n", "it has 3 rows and 4 columns."},
        {"1 0 0\n0 1 0\n0 0 1\n0 0 0\n", "it has 4 rows and 3 columns."},
        {"1 0 0\n0 1 0\n\n0 1\n", "it has 3 rows, but line 4 holds 2 values."},
        {"1 0\n", "it has 1 row and 2 columns."},
        {"", ""},
    };
    const fs::path folder = Folder("in");
    for (const Case& c : cases) {
        WriteFile(folder / "m.txt", c.text);
        const std::string reason = NonSquareMatrixReason((folder / "m.txt").string());
        if (*c.reason == '\0') {
            EXPECT_EQ(reason, "") << c.text;
            continue;
        }
        EXPECT_EQ(reason.substr(0, reason.find("\r\n")),
                  std::string("Sorry, the correlation matrix m.txt is not square: ") + c.reason)
            << c.text;
        EXPECT_NE(reason.find("\r\nA correlation matrix needs as many columns as rows"), std::string::npos);
    }
    // A file that cannot be read is left to the run, which tells of it itself.
    EXPECT_EQ(NonSquareMatrixReason((folder / "missing.txt").string()), "");
}

// The whole file is judged as the cluster programs read it: numbers they read in any form pass,
// and what they cannot read is refused naming its line, before the square is looked at.
TEST_F(NonSquareMatrix, AMatrixIsJudgedAsTheClusterProgramsReadIt) {
    struct Case {
        std::string text;
        std::string reason;  // the refusal after "cannot be clustered: ", to its first line end; empty: taken
    };
    const std::vector<Case> cases{
        {"1.0D+00 5.0E-01\n0.5d0 1\n", ""},
        {"1 1e-40\n1e-40 1\n", ""},
        // Parted at the comma as the cluster programs part it, this is square.
        {"1,0\n0,1\n", ""},
        {"1,0;0,5\n0,5;1,0\n", "line 1 holds \"1,0\", which is read as 2 values: values are parted at blanks, tabs and "
                                 "commas, and \".\" is the decimal point."},
        // A similarity matrix that names its objects over its columns and before its rows (as pandas and
        // R save one), or before its rows alone, is taken; labels that name other things are not.
        {"\tA\tB\nA\t1\t0.5\nB\t0.5\t1\n", ""},
        {"A 1 0.5\nB 0.5 1\n", ""},
        {"\tA\tB\nX\t1\t0.5\nY\t0.5\t1\n",
         "line 1 holds labels (\"A\", \"B\") and column 1 holds labels (\"X\" on line 2), where a correlation matrix "
         "holds numbers alone."},
        {"A 1 0.5\nB 0.7 1\n", "column 1 holds labels (\"A\" on line 1), where a correlation matrix holds numbers alone."},
        // Distances, and a matrix that breaks the symmetry, are no similarities.
        {"0 2\n2 0\n", "it is a distance matrix of 2 objects (0 on its diagonal, symmetric): a run clusters "
                       "similarities, 1 on the diagonal and larger for objects more alike, such as correlations. Give the "
                       "matrix of similarities (or the table of raw values the distances come from), and start the run "
                       "again."},
        {"1 0.5\n0.4 1\n", "it is laid out as a similarity matrix of 2 objects but is not symmetric: line 2, column 1 "
                           "holds 0.4 where line 1, column 2 holds 0.5. A similarity matrix holds the same value for two "
                           "objects either way round: correct the file, and start the run again."},
        {"1 0.5\n0.5 n/a\n", "line 2 holds \"n/a\", which is not a number."},
        // The cluster programs read no quotes (a CSV export's cells).
        {"\"1.0\",\"0.5\"\n\"0.5\",\"1.0\"\n",
         "line 1 holds \"1.0\", a value in quotes: the cluster programs read a matrix's numbers without quotes "
         "(save it from the spreadsheet without quotes around the cells)."},
        {"1 0.5\n0.5 '1'\n",
         "line 2 holds '1', a value in quotes: the cluster programs read a matrix's numbers without quotes (save it "
         "from the spreadsheet without quotes around the cells)."},
        {"1 -1e39\n0.5 1\n", "line 1 holds \"-1e39\", a number out of the range the cluster programs hold: they keep "
                               "each value in single precision, which holds 0 and numbers from about 1.4E-45 to 3.4E+38 "
                               "in size, either sign."},
        {std::string("\xFE\xFF\0" "1\0 \0" "1", 9), "it is written in UTF-16 (as a spreadsheet saves \"Unicode text\"), "
                                                "and the cluster programs read a matrix written in UTF-8 or plain text."},
    };
    const fs::path folder = Folder("judged");
    for (const Case& c : cases) {
        WriteFile(folder / "m.txt", c.text);
        const std::string reason = MatrixRefusal((folder / "m.txt").string());
        if (c.reason.empty()) {
            EXPECT_EQ(reason, "") << c.text;
            continue;
        }
        EXPECT_EQ(reason.substr(0, reason.find("\r\n")), "Sorry, the correlation matrix m.txt cannot be clustered: " + c.reason)
            << c.text;
    }
    // Numbers only: what is not square is told as before.
    WriteFile(folder / "m.txt", "1 0 0\n0 1 0\n");
    EXPECT_EQ(MatrixRefusal((folder / "m.txt").string()), NonSquareMatrixReason((folder / "m.txt").string()));
}

}  // namespace
}  // namespace trov::app::test
