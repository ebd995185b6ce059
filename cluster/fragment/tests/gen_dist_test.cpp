// The distance matrix of the fragment geometries, the additional structures and the reading
// of the data matrix's header.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cluster/fragment/files.h"
#include "cluster/fragment/gen_dist.h"
#include "cluster/fragment/geometry.h"
#include "cluster/fragment/tests/dtrov_test_support.h"

namespace dtrov::testing {
namespace {

// Generate takes the text of a data matrix through one whole GEN_DIST run and returns its Status;
// Similarities then reads the result from disk. A new run state is made per call, so N and NExtra
// belong to the latest one, while the files in the folder and the messages in sink carry over from
// call to call.
class Matrix : public RunFolder {
protected:
    // Opens the files GEN_DIST works on, as OPEN_FILES does, runs it and closes them.
    int Generate(const std::string& text) {
        WriteFile("generate_matrix.dat", text);
        run = std::make_unique<RunState>();
        auto& u = run->E.Units;
        u.Open(kErrorSlot, "errorlog.txt", trovclus::OpenStatus::Unknown, true);
        u.Open(kLogSlot, "TROVlog.txt", trovclus::OpenStatus::Unknown, true);
        u.Open(kDataMatrixSlot, "generate_matrix.dat", trovclus::OpenStatus::Old);
        u.Open(kLabelsSlot, "labels.dat", trovclus::OpenStatus::Unknown);
        u.Open(kCorrelationSlot, "correlations.txt", trovclus::OpenStatus::Unknown);
        // The flag is true only when the file is there and could be opened. A new_data.dat written
        // by a test stays in the folder and so takes part in later calls too.
        run->ExtraData = Exists("new_data.dat") && u.Open(kExtraSlot, "new_data.dat", trovclus::OpenStatus::Old);
        run->DataMatrixPresent = true;
        GEN_DIST(*run);
        // The files are closed before the status is returned, so the tests read them from disk
        // only after the units have let go of them.
        u.CloseAll(true);
        return run->Status;
    }
    // One inner vector per line of the file, hence per object, with values rounded to the three
    // decimals of the file.
    std::vector<std::vector<double>> Similarities() {
        std::vector<std::vector<double>> out;
        for (const auto& line : Lines(ReadFile("correlations.txt"))) out.push_back(Numbers(line));
        return out;
    }
};

// The ranges of the columns are 3.8, 20, 0.8 and 0, which makes the scaled differences easy to
// work out by hand.
const std::vector<std::vector<double>> kSix = {{1.2, 30.0, 0.5, 7.0},  {2.7, 10.0, 0.9, 7.0}, {0.3, 25.0, 0.1, 7.0},
                                               {4.1, 18.0, 0.7, 7.0},  {3.3, 12.5, 0.2, 7.0}, {1.9, 22.0, 0.8, 7.0}};

TEST_F(Matrix, WeightedMinkowskiOfRangeScaledColumnsAgreesWithScipy) {
    // The fourth column never changes: whatever its weight, it adds nothing.
    const std::vector<double> weights = {1.0, 2.0, 0.5, 6.5};
    for (double lambda : {2.0, 1.0}) {
        ASSERT_EQ(Generate(DataMatrixText(kSix, lambda, weights)), 0);
        EXPECT_EQ(run->N, 6);
        std::ostringstream rows;
        for (const auto& r : kSix) rows << "[" << r[0] << "," << r[1] << "," << r[2] << "," << r[3] << "],";
        std::string out;
        // The script gives the fourth column weight 0 but divides by the sum with 6.5 in it. A
        // span of 0 is replaced by 1 so that this column does not divide by zero.
        const std::string script =
            "import numpy as np\n"
            "from scipy.spatial.distance import minkowski\n"
            "x = np.array([" + rows.str() + "])\n"
            "w = np.array([1.0, 2.0, 0.5, 0.0]); w = w / np.array([1.0, 2.0, 0.5, 6.5]).sum()\n"
            "span = x.max(axis=0) - x.min(axis=0); span[span == 0] = 1\n"
            "s = x / span\n"
            "for a in s:\n"
            "    print(' '.join('%.6f' % (1 - minkowski(a, b, " + std::to_string(lambda) + ", w)) for b in s))\n";
        if (!trovclus::testing::RunPython(script, out)) GTEST_SKIP() << "scipy is not installed";
        const auto want = Lines(out);
        const auto got = Similarities();
        ASSERT_EQ(got.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            const auto expected = Numbers(want[static_cast<std::size_t>(i)]);
            ASSERT_EQ(got[static_cast<std::size_t>(i)].size(), 6u);
            // Rounding to three decimals can move a value by up to 0.0005; the extra 1e-9 covers
            // values that lie right on that limit.
            for (int j = 0; j < 6; ++j) EXPECT_NEAR(got[i][j], expected[j], 0.0005 + 1e-9) << lambda << " " << i << "," << j;
        }
    }
    // Six fields of seven characters, with no other separator.
    EXPECT_EQ(Lines(ReadFile("correlations.txt"))[0].size(), 42u);
}

TEST_F(Matrix, TheLogDescribesTheMatrix) {
    // A lambda of 0.5 goes in and the log is expected to name 2.0, so a run does not always use
    // the value in the file.
    ASSERT_EQ(Generate(DataMatrixText(kSix, 0.5)), 0);
    EXPECT_NE(ReadFile("TROVlog.txt")
                  .find("\nA distance matrix of dimension (   6,   6) has been generated from an input data matrix of "
                        "   6 rows and    4 columns\nLabels are present on the input file\n"
                        "When calculating the matrix, lambda =  2.0\nEqual weights are applied to all columns\n"),
              std::string::npos);
    EXPECT_NE(ReadFile("TROVlog.txt").find("\nNo additional fragment geometries added to the hit list.\n"),
              std::string::npos);
    // The fourth column never changes.
    EXPECT_NE(ReadFile("TROVlog.txt")
                  .find("Equal weights are applied to all columns\nColumn 4 is left out of the distances: its "
                        "values do not vary from row to row.\n"),
              std::string::npos);
    // Identical rows are wholly similar; rows the full range apart in every column are not.
    ASSERT_EQ(Generate(DataMatrixText({{0, 0}, {0, 0}, {1, 5}}, 2.0, {}, false)), 0);
    EXPECT_EQ(Lines(ReadFile("correlations.txt")),
              (std::vector<std::string>{" 1.000  1.000  0.000 ", " 1.000  1.000  0.000 ", " 0.000  0.000  1.000 "}));
    EXPECT_NE(ReadFile("TROVlog.txt").find("Labels are not present on the input file"), std::string::npos);
    // Without labels the labels file is left as it was.
    EXPECT_EQ(Lines(ReadFile("labels.dat")).size(), 6u);
}

TEST_F(Matrix, ThirtyWeightsAreListedTwentyFiveToALine) {
    // Each column runs from 0 to 1, so none is left out for lack of variation and all thirty
    // weights matter.
    std::vector<std::vector<double>> rows = {std::vector<double>(30, 0.0), std::vector<double>(30, 1.0)};
    ASSERT_EQ(Generate(DataMatrixText(rows, 2.0, std::vector<double>(30, 2.0))), 0);
    std::string line25;
    // The log shows normalised weights: 2 / 60 = 0.033, which prints as 0.0 with one decimal.
    for (int k = 0; k < 25; ++k) line25 += " 0.0";
    EXPECT_NE(ReadFile("TROVlog.txt")
                  .find("Individual weights are assigned to columns as follows:\n" + line25 + "\n\n 0.0 0.0 0.0 0.0 0.0\n"),
              std::string::npos);
    // Weights that add up to nothing cannot be normalised.
    EXPECT_EQ(Generate(DataMatrixText(rows, 2.0, std::vector<double>(30, 0.0))), 1);
    EXPECT_EQ(sink->Messages().back(), "dTROV Error|Error reading the matrix file");
}

TEST_F(Matrix, AdditionalStructuresComeFirst) {
    // Covers the free layout of this file. A quoted name may hold a blank; NEW A takes 0.5 from
    // its second line and the rest of that line is passed over; the empty line is skipped; NEWB
    // goes on after a comma at the line's end.
    WriteFile("new_data.dat", "'NEW A' 1.0 20.0\n0.5 0.3 15.0\n\n  NEWB 2.0,\n 11.0 0.4\n");
    const std::vector<std::vector<double>> rows = {{1.0, 10, 0.2}, {3.0, 30, 0.6}, {2.0, 20, 0.4},
                                                   {1.5, 12, 0.1}, {2.5, 25, 0.9}};
    ASSERT_EQ(Generate(DataMatrixText(rows, 2.0)), 0);
    EXPECT_EQ(run->N, 7);
    EXPECT_EQ(run->NExtra, 2);
    const auto labels = Lines(ReadFile("labels.dat"));
    ASSERT_EQ(labels.size(), 7u);
    // Labels are padded with blanks to 24 characters, whether they come from new_data.dat or from
    // the matrix.
    EXPECT_EQ(labels[0], "NEW A" + std::string(19, ' '));
    EXPECT_EQ(labels[1], "NEWB" + std::string(20, ' '));
    EXPECT_EQ(labels[2], "O1" + std::string(22, ' '));
    // NEW A lies where O1 and O3 meet: 1.0, 20.0, 0.5 against 1.0, 10, 0.2 and 2.0, 20, 0.4.
    const auto s = Similarities();
    // Index 2 is O1, as the two additional structures take places 0 and 1. The ranges are 2, 20
    // and 0.8, so the scaled differences are 0, 0.5 and 0.375 and the similarity comes to 0.639.
    EXPECT_NEAR(s[0][2], 1.0 - std::sqrt((0.0 + 0.25 + 0.09 / 0.64) / 3.0), 0.0006);
    EXPECT_NE(ReadFile("TROVlog.txt").find("A total of 2 additional fragment geometries added to the hit list.\n\n"),
              std::string::npos);
    // An empty file adds nothing; a bad one is reported and the run goes on without it.
    WriteFile("new_data.dat", "");
    ASSERT_EQ(Generate(DataMatrixText(rows, 2.0)), 0);
    EXPECT_EQ(run->N, 5);
    WriteFile("new_data.dat", "X 1.0 two 3\n");
    // The word "two" stands where a number must be. Status still comes back 0 and only the five
    // rows of the matrix are counted.
    ASSERT_EQ(Generate(DataMatrixText(rows, 2.0)), 0);
    EXPECT_EQ(run->N, 5);
    EXPECT_EQ(sink->Messages().back(), "dTROV Error| Error reading additional structures from file ");
    EXPECT_NE(ReadFile("errorlog.txt").find(" Error reading additional structures from file: new_data.dat \n"),
              std::string::npos);
}

// Columns in small units count as in larger ones: the table times 1e-6 gives the same matrix. A
// matrix none of whose columns varies is refused, nothing written.
TEST_F(Matrix, ColumnsInSmallUnitsCountAndAMatrixOfColumnsThatDoNotVaryIsRefused) {
    ASSERT_EQ(Generate(DataMatrixText(kSix, 2.0)), 0);
    const std::string ordinary = ReadFile("correlations.txt");
    std::vector<std::vector<double>> small = kSix;
    for (auto& row : small)
        for (double& v : row) v *= 1e-6;
    ASSERT_EQ(Generate(DataMatrixText(small, 2.0)), 0);
    // Dividing by the range cancels the unit, so the two files must agree character for character.
    EXPECT_EQ(ReadFile("correlations.txt"), ordinary);
    // Emptied beforehand, so that the last check proves the refused run wrote no matrix.
    WriteFile("correlations.txt", "");
    // Both ranges are exactly 0, one column with an ordinary value and one with a tiny one, so it
    // is the lack of variation that counts and not the size of the numbers.
    EXPECT_EQ(Generate(DataMatrixText({{1.5, 2e-9}, {1.5, 2e-9}, {1.5, 2e-9}}, 2.0)), 1);
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"dTROV Error|No column of the data matrix varies"}));
    EXPECT_NE(ReadFile("errorlog.txt").find("ERROR: No column of the data matrix varies from row to row, so the rows "
                                            "cannot be told apart\n\n"),
              std::string::npos);
    EXPECT_EQ(ReadFile("correlations.txt"), "");
}

TEST_F(Matrix, MoreRowsThanTheCapacityAreRefused) {
    std::string text = "0\n2\n0\nquery\nP1 P2\n";
    // The first column runs through 0 to 6, so the matrix cannot be refused for want of a varying
    // column before its size is looked at.
    for (int i = 0; i < 4001; ++i) text += std::to_string(i % 7) + " 1\n";
    EXPECT_EQ(Generate(text), 1);
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"dTROV Error|Too many rows of data"}));
    EXPECT_NE(ReadFile("errorlog.txt").find(" ERROR: Too many rows of data ( 4001) when generating a distance matrix\n\n"),
              std::string::npos);
    EXPECT_EQ(ReadFile("correlations.txt"), "");
    // 4000 data rows and one additional structure are too many as well.
    text.erase(text.rfind('\n', text.size() - 2) + 1);
    // Without labels the line holds just the two column values. It makes the total 4000 + 1 =
    // 4001, the same number as in the first case.
    WriteFile("new_data.dat", "1 1\n");
    EXPECT_EQ(Generate(text), 1);
    EXPECT_NE(ReadFile("errorlog.txt").find("( 4001)"), std::string::npos);
}

TEST_F(Matrix, AShortRowOrAWordIsAReadingError) {
    // Row y has one value for two columns. The next call fills the gap with a word, which must
    // fail in the same way.
    EXPECT_EQ(Generate("1\n2\n0\nq\nRefcode A B\nx 1 2\ny 3\n"), 1);
    EXPECT_EQ(Generate("1\n2\n0\nq\nRefcode A B\nx 1 2\ny 3 four\n"), 1);
    EXPECT_EQ(sink->Messages().back(), "dTROV Error|Error reading the matrix file");
    EXPECT_NE(ReadFile("errorlog.txt").find("ERROR: Error reading the matrix file\n\n"), std::string::npos);
    // A matrix without data rows is no failure here: it has no objects.
    EXPECT_EQ(Generate("1\n2\n0\nq\nRefcode A B\n"), 0);
    EXPECT_EQ(run->N, 0);
}

TEST_F(Matrix, ColumnNamesComeFromTheHeaderWithoutTagsAndLabelsAreCut) {
    WriteFile("generate_matrix.dat",
              "1\n2\n0\nquery\nRefcode d1 (d) angle2 (A) tors3 (T)\nABCDEFGHIJKLMNO 1 2 3\nB 4 5 6\n");
    // The steps of GEN_DIST are called one by one here, so the slots they use have to be opened by
    // hand, the error file among them.
    run = std::make_unique<RunState>();
    auto& u = run->E.Units;
    u.Open(kErrorSlot, "errorlog.txt", trovclus::OpenStatus::Unknown, true);
    u.Open(kLogSlot, "TROVlog.txt", trovclus::OpenStatus::Unknown, true);
    u.Open(kDataMatrixSlot, "generate_matrix.dat", trovclus::OpenStatus::Old);
    int status = 0;
    // Must run before READ_CCDC, as it finds the size of the matrix. The header has seven words,
    // but only three of them count as columns: Refcode and the three tags in brackets do not.
    NO_ROWS_COLS(*run, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run->NCols, 3);
    EXPECT_EQ(run->NRows, 2);
    // Set by hand between the two calls, so that READ_CCDC takes the first word of a row as its
    // label and not as a value.
    run->E.LabelsPresent = true;
    READ_CCDC(*run, status);
    EXPECT_EQ(status, 0);
    // Names are padded to 12 characters, and the row label of 15 letters below is cut to the same
    // length.
    EXPECT_EQ(run->ColumnLabels, (std::vector<std::string>{"d1          ", "angle2      ", "tors3       "}));
    EXPECT_EQ(run->RowLabels[0], "ABCDEFGHIJKL");
    // Indices start at 1: this is the last value of row B.
    EXPECT_EQ(run->DataRows(2, 3), 6.0f);
    u.CloseAll(true);
    const auto errors = Lines(ReadFile("errorlog.txt"));
    // The heading and then one line for each of the seven words of the header. The tags are listed
    // here although they are dropped from the column names.
    ASSERT_EQ(errors.size(), 8u);
    EXPECT_EQ(errors[0], kColumnNamesHeading);
    EXPECT_EQ(errors[1], " Refcode     ");
    EXPECT_EQ(errors[3], " (d)         ");
}

}  // namespace
}  // namespace dtrov::testing
