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
        {"a matrix with labels", "Sample\tS1\tS2\nS1\t1.0\t0.2\nS2\t0.2\t1.0\n", true, true},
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

// The layouts R, pandas and numpy save a matrix in, and what each holds: a similarity matrix (1 on
// the diagonal, symmetric), a distance matrix (0 on it), a matrix that breaks the symmetry with
// the first cells that do, or none (tables that are square by chance among them).
TEST(NumericFileKind, ASquareMatrixIsReadAsWhatItHolds) {
    using Kind = SquareMatrixReading::Kind;
    struct Case {
        const char* name;
        std::string text;
        Kind kind;
        std::vector<std::string> labels;
        std::string firstBreak;
    };
    const std::vector<Case> cases{
        {"R's write.table, no corner cell", "a\tb\tc\na\t1\t0.5\t-0.2\nb\t0.5\t1\t0.3\nc\t-0.2\t0.3\t1\n",
         Kind::Similarity, {"a", "b", "c"}, ""},
        {"pandas' to_csv, an empty corner", "\ta\tb\na\t1.0\t0.25\nb\t0.25\t1.0\n", Kind::Similarity, {"a", "b"}, ""},
        {"a named corner, CR LF", "id\ta\tb\r\na\t1\t0.25\r\nb\t0.25\t1\r\n", Kind::Similarity, {"a", "b"}, ""},
        {"names down the first column alone", "a 1 0.5\nb 0.5 1\n", Kind::Similarity, {"a", "b"}, ""},
        {"numpy's savetxt, last digits apart", "1.000000000000000000e+00 8.000000000000000444e-01\n"
                                              "8.000000000000001554e-01 1.000000000000000000e+00\n",
         Kind::Similarity, {}, ""},
        {"distances", "0 2.5 4\n2.5 0 3\n4 3 0\n", Kind::Distance, {}, ""},
        {"labelled distances", "\ta\tb\na\t0\t1.5\nb\t1.5\t0\n", Kind::Distance, {"a", "b"}, ""},
        {"numbers that break the symmetry", "1 0.5 0.2\n0.5 1 0.3\n0.2 0.9 1\n", Kind::NotSymmetric, {},
         "line 3, column 2 holds 0.9 where line 2, column 3 holds 0.3"},
        {"labels, the symmetry broken", "a\tb\tc\na\t1\t0.5\t0.2\nb\t0.4\t1\t0.3\nc\t0.2\t0.3\t1\n",
         Kind::NotSymmetric, {"a", "b", "c"}, "line 3, column 2 holds 0.4 where line 2, column 3 holds 0.5"},
        // Square by chance: a table is read as one.
        {"a square table", "A 1.5 2.5\nB 3.5 4.5\n", Kind::None, {}, ""},
        {"a table of 0 and 1 with 1 on the diagonal", "A 1 0 1\nB 1 1 0\nC 0 0 1\n", Kind::None, {}, ""},
        {"numbers beyond 1, 1 on the diagonal", "1 5\n3 1\n", Kind::None, {}, ""},
        {"a names row over other names", "x\ty\na\t1\t0.5\nb\t0.5\t1\n", Kind::None, {}, ""},
        {"the program's own matrix", " -1\t0.2\t\n 0.2\t-1\t\n \n", Kind::None, {}, ""},
        {"one object", "a\na\t1\n", Kind::None, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SquareMatrixReading reading = ReadSquareMatrix(c.text);
        EXPECT_EQ(reading.kind, c.kind);
        EXPECT_EQ(reading.labels, c.labels);
        EXPECT_EQ(reading.firstBreak, c.firstBreak);
        if (c.kind != Kind::None && !c.labels.empty()) EXPECT_EQ(reading.objects, reading.rows.size());
    }
}

// A labelled matrix goes to the cluster programs as numbers alone, its names one a line.
TEST(NumericFileKind, ALabelledMatrixIsWrittenAsNumbersAloneWithItsNames) {
    trov::app::test::TempFolder folder;
    const SquareMatrixReading reading = ReadSquareMatrix("\tmpg\tcyl\tdisp\nmpg\t1\t-0.85\t-0.84\n"
                                                         "cyl\t-0.85\t1\t0.90\ndisp\t-0.84\t0.90\t1\n");
    ASSERT_EQ(reading.kind, SquareMatrixReading::Kind::Similarity);
    const std::string matrix = (folder.path() / "correlations.txt").string(),
                      labels = (folder.path() / "labels.dat").string();
    ASSERT_TRUE(WriteMatrixAsClusterProgramsRead(reading, matrix, labels));
    EXPECT_EQ(*WholeFileText(matrix), " 1 -0.85 -0.84\r\n -0.85 1 0.90\r\n -0.84 0.90 1\r\n");
    EXPECT_EQ(*WholeFileText(labels), "mpg\r\ncyl\r\ndisp\r\n");
    EXPECT_TRUE(ReadsAsCorrelationMatrix(*WholeFileText(matrix)));
}

// Given as a correlation matrix, a file is judged by what it holds, whatever the size of its
// cells; read where a table may stand, only what is a matrix beyond doubt is one. Names in R's
// quotes are read without them; numbers too small for single precision are counted.
TEST(NumericFileKind, GivenAsAMatrixAFileIsJudgedByWhatItHolds) {
    using Kind = SquareMatrixReading::Kind;
    struct Case {
        const char* name;
        std::string text;
        Kind asMatrix, asTable;
        std::vector<std::string> labels;  // as a matrix
        std::string said;                 // firstBreak, else firstOffOne, else firstBelowSingle
    };
    const std::vector<Case> cases{
        {"R's default quotes", "\"a\"\t\"b\"\t\"c\"\n\"a\"\t1\t0.5\t0.2\n\"b\"\t0.5\t1\t0.3\n\"c\"\t0.2\t0.3\t1\n",
         Kind::Similarity, Kind::Similarity, {"a", "b", "c"}, ""},
        {"R's quotes, blanks apart", "\"Life Exp\" \"HS Grad\"\n\"Life Exp\" 1 0.5\n\"HS Grad\" 0.5 1\n", Kind::Similarity,
         Kind::Similarity, {"Life Exp", "HS Grad"}, ""},
        {"a quote within a name", "\"a\"\"b\"\t\"c\"\n\"a\"\"b\"\t1\t0.5\n\"c\"\t0.5\t1\n", Kind::Similarity,
         Kind::Similarity, {"a\"b", "c"}, ""},
        {"numpy's 1 - corrcoef(x)", "1.110223024625156540e-16 5.0e-01\n5.0e-01 0.0e+00\n", Kind::Distance, Kind::Distance,
         {}, ""},
        {"covariances", "4.2 1.5 0.3\n1.5 2.0 0.1\n0.3 0.1 1\n", Kind::OtherDiagonal, Kind::None, {},
         "4.2 on its diagonal (line 1, column 1)"},
        {"labelled covariances", "a\tb\na\t1\t0.5\nb\t0.5\t3.5\n", Kind::OtherDiagonal, Kind::None, {"a", "b"},
         "3.5 on its diagonal (line 3, column 3)"},
        // One pair of cells out of the symmetry is a slip in a matrix, read as a table too.
        {"a cell of 1.02 that breaks the symmetry", "1 0.5 0.2\n1.02 1 0.3\n0.2 0.3 1\n", Kind::NotSymmetric,
         Kind::NotSymmetric, {}, "line 2, column 1 holds 1.02 where line 1, column 2 holds 0.5"},
        {"distances, one cell out of the symmetry", "0 0.5 0.8\n0.5 0 0.4\n0.8 0.45 0\n", Kind::NotSymmetric,
         Kind::NotSymmetric, {}, "line 3, column 2 holds 0.45 where line 2, column 3 holds 0.4"},
        {"numpy's savetxt with the names as its header",
         "# a b c\n1.000000 0.500000 0.200000\n0.500000 1.000000 0.300000\n0.200000 0.300000 1.000000\n# end\n",
         Kind::Similarity, Kind::Similarity, {"a", "b", "c"}, ""},
        {"numpy's savetxt with a remark as its header", "# measured today by night\n1 0.5\n0.5 1\n", Kind::Similarity,
         Kind::Similarity, {}, ""},
        {"R's cor() of a frame with NA", "\"a\"\t\"b\"\t\"c\"\n\"a\"\t1\tNA\t0.2\n\"b\"\tNA\tNA\tNA\n\"c\"\t0.2\tNA\t1\n",
         Kind::None, Kind::None, {}, ""},
        {"a square table of numbers", "1.5 2.5\n3.5 4.5\n", Kind::OtherDiagonal, Kind::None, {},
         "line 2, column 1 holds 3.5 where line 1, column 2 holds 2.5"},
        // Read as a table too: the numbers read with 1 in that cell as a matrix.
        {"numbers alone, the first a typo", "1.O\t0.9\t0.1\n0.9\t1\t0.2\n0.1\t0.2\t1\n", Kind::None, Kind::None,
         {}, ""},
        {"numbers alone, the first a word", "x 0.9 -0.1\n0.9 1 0.2\n-0.1 0.2 1\n", Kind::None, Kind::None, {}, ""},
        {"pandas' index of numbers, an empty corner", "\t0\t1\n0\t1.0\t0.5\n1\t0.5\t1.0\n", Kind::Similarity,
         Kind::Similarity, {"0", "1"}, ""},
        {"a pivot's names, a named corner", "temperature\t20\t30\n20\t1\t0.5\n30\t0.5\t1\n", Kind::Similarity,
         Kind::Similarity, {"20", "30"}, ""},
        {"cells below single precision", "1\t1e-50\t0.5\n1e-50\t1\t0.2\n0.5\t0.2\t1\n", Kind::Similarity,
         Kind::Similarity, {}, "line 1, column 2 holds 1e-50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SquareMatrixReading reading = ReadSquareMatrix(c.text, true);
        EXPECT_EQ(reading.kind, c.asMatrix);
        EXPECT_EQ(ReadSquareMatrix(c.text).kind, c.asTable);
        EXPECT_EQ(reading.labels, c.labels);
        EXPECT_EQ(!reading.firstBreak.empty()      ? reading.firstBreak
                  : !reading.firstOffOne.empty()    ? reading.firstOffOne
                                                    : reading.firstBelowSingle,
                  c.said);
    }
    EXPECT_EQ(ReadSquareMatrix("1\t1e-50\t0.5\n1e-50\t1\t0.2\n0.5\t0.2\t1\n").belowSingle, 2u);
    // What a refusal names: the mistyped first value, the first value left out.
    for (const bool asMatrix : {true, false}) {
        const SquareMatrixReading typo = ReadSquareMatrix("\n1.O\t0.9\t0.1\n0.9\t1\t0.2\n0.1\t0.2\t1\n", asMatrix);
        EXPECT_EQ(typo.mistypedFirst, "1.O");
        EXPECT_EQ(typo.mistypedFirstLine, 2u);
        EXPECT_EQ(ReadSquareMatrix("\"a\"\t\"b\"\n\"a\"\t1\tNA\n\"b\"\tNA\t1\n", asMatrix).firstMissing,
                  "line 2, column 3 holds NA");
    }
    // A pivot's numbers under a named corner are names, not a mistyped value.
    EXPECT_EQ(ReadSquareMatrix("temperature\t20\t30\n20\t1\t0.5\n30\t0.5\t1\n").mistypedFirst, "");
    // numpy's comments go: the matrix is written anew without them.
    EXPECT_EQ(ReadSquareMatrix("# a b\n1 0.5\n0.5 1\n").rows.size(), 2u);
}

// Names the cluster programs take in another form are kept as given beside their labels; cells
// too small for single precision go as 0.
TEST(NumericFileKind, AMatrixWrittenAnewKeepsItsNamesAsGiven) {
    trov::app::test::TempFolder folder;
    const SquareMatrixReading reading = ReadSquareMatrix("\"Life Exp\"\t\"Frost\"\t\"HS Grad\"\n"
                                                         "\"Life Exp\"\t1\t2e-60\t0.5\n\"Frost\"\t2e-60\t1\t0.25\n"
                                                         "\"HS Grad\"\t0.5\t0.25\t1\n");
    ASSERT_EQ(reading.kind, SquareMatrixReading::Kind::Similarity);
    const std::string matrix = (folder.path() / "correlations.txt").string(),
                      labels = (folder.path() / "labels.dat").string();
    ASSERT_TRUE(WriteMatrixAsClusterProgramsRead(reading, matrix, labels));
    EXPECT_EQ(*WholeFileText(matrix), " 1 0 0.5\r\n 0 1 0.25\r\n 0.5 0.25 1\r\n");
    EXPECT_EQ(*WholeFileText(labels), "Life_Exp\r\nFrost\r\nHS_Grad\r\n");
    EXPECT_EQ(*WholeFileText((folder.path() / "labels_as_given.dat").string()),
              "HS_Grad\tHS Grad\r\nLife_Exp\tLife Exp\r\n");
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
