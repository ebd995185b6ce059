// What a file of numbers reads as: a correlation matrix (offered so by Run On...) or a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/numeric_file_kind.h"
#include "app/core/tests/core_test_support.h"

namespace numeric_file_kind {

using namespace trov::app;

struct KindCase {
    const char* name;
    std::string text;
    bool matrix;  // reads as a correlation matrix
    bool square;  // laid out as a square matrix
};

TEST(NumericFileKind, ASquareMatrixOfNumbersWithOnesOnItsDiagonalReadsAsAMatrix) {
    static const char utf16[] = "\xFF\xFE" "1\0 \0" "0\0.\0" "5\0\n\0";
    const std::string tabTable =
        "Refcode\tW1\tW2\tW3\nA01\t1.0\t2.0\t3.0\nA02\t1.1\t2.1\t3.1\nB01\t5.0\t6.0\t7.0\nB02\t5.1\t6.1\t7.1\n";
    const std::vector<KindCase> cases{
        {"matrix", "1.0000 0.9126 0.1037\n0.9126 1.0000 0.1450\n0.1037 0.1450 1.0000\n", true, true},
        {"matrix as the run writes it", " 1.000  0.913  0.104 \n 0.913  1.000  0.145 \n 0.104  0.145  1.000 \n\n", true,
         true},
        {"tabs, CR LF, a byte-order mark", "\xEF\xBB\xBF" "1\t0.5\r\n0.5\t1\r\n", true, true},
        {"commas", "1.0,0.2,0.3\n0.2,1.0,0.4\n0.3,0.4,1.0\n", true, true},
        {"CR alone", "1 0.5\r0.5 1\r", true, true},
        {"D exponents", "1.0D+00 9.1D-01\n9.1D-01 1.0D+00\n", true, true},
        {"a tab table", tabTable, false, false},
        {"the tab table without its names row, square", "A01\t1.0\t2.0\nA02\t1.1\t2.1\nB01\t5.0\t6.0\n", false, true},
        {"a table of numbers alone", "1.5 2.5\n3.5 4.5\n", false, true},
        {"a matrix with labels", "Sample\tS1\tS2\nS1\t1.0\t0.2\nS2\t0.2\t1.0\n", false, true},
        {"not square", "1 0.5 0.2\n0.5 1 0.3\n", false, false},
        {"a value that is no number", "1 0.5 NA\n0.5 1 0.3\n0.2 0.3 1\n", false, true},
        {"decimal commas", "1,0 0,5\n0,5 1,0\n", false, true},
        {"one value", "1\n", false, false},
        {"empty", "", false, false},
        {"UTF-16", std::string(utf16, sizeof utf16 - 1), false, false},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadsAsCorrelationMatrix(c.text), c.matrix);
        EXPECT_EQ(LaidOutAsSquareMatrix(c.text), c.square);
    }
}

TEST(NumericFileKind, TheAdviceNamesTheOtherChoice) {
    EXPECT_EQ(TableChoiceAdvice("/data/T.csv"),
              "\r\nIf T.csv is a table of raw values (one line for each object: its label, then its values), choose "
              "\"Raw Numeric Data\" in the numeric data options.");
    // Only a file laid out as a square matrix is said to be one; one that cannot be read is not.
    trov::app::test::TempFolder folder;
    trov::app::test::WriteFile(folder.path() / "m.txt", "1 0.5 NA\n0.5 1 0.3\n0.2 0.3 1\n");
    trov::app::test::WriteFile(folder.path() / "t.dat", "Name W1 W2\nA 1 2\nB 3 4\nC 5 6\n");
    EXPECT_EQ(MatrixChoiceAdvice((folder.path() / "m.txt").string()),
              "\r\nm.txt is laid out as a square matrix, as many lines as values on each: if it is a correlation "
              "matrix, choose \"Correlation Matrix\" in the numeric data options.");
    EXPECT_FALSE(FileReadsAsCorrelationMatrix((folder.path() / "m.txt").string()));
    EXPECT_EQ(MatrixChoiceAdvice((folder.path() / "t.dat").string()), "");
    EXPECT_EQ(MatrixChoiceAdvice((folder.path() / "missing.txt").string()), "");
}

}  // namespace numeric_file_kind
