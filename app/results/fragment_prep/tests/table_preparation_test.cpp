// A numeric table prepared for the fragment cluster program: the data matrix's header values,
// labels, repeated labels, generated variable names, the rerun route, the row count and the
// edition's limit.

#include <clocale>

#include "fragment_prep_test_support.h"

namespace trov::app::test {
namespace {

const std::string kRepeatedRows = "A\t1\t2\r\nA 3 4\r\nA\t5\t\t6\r\nB\t7\t8\r\n";

class TablePreparation : public PrepTest {};

// The lambda goes into the matrix with "." whatever the regional separator, since the cluster
// program reads it list-directed, where a comma ends a value.
class TableInLocale : public PrepTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TableInLocale, RepeatedLabelsGetASuffixAndAreRebuiltWithTabs) {
    const std::string separator = GetParam();
    SetSystemDecimalSeparator(separator);
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string oldLocale = old ? old : "C";
    if (separator == ",") std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    Program().NumericDataMode = true;
    Prefs().DBTlambdaValue = 1.5f;
    std::string text = kRepeatedRows;
    for (int k = 0; k < 8; ++k) text += "A\t" + std::to_string(k) + "\t0\r\n";
    WriteFile(in_ / "rows.dat", text);

    EXPECT_EQ(PrepareFragmentRun((in_ / "rows.dat").string(), Out(), true), 13);
    std::setlocale(LC_NUMERIC, oldLocale.c_str());
    const std::vector<std::string> lines = MatrixLines();
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], "1.5");
    EXPECT_EQ(lines[2], "0");
    EXPECT_EQ(lines[3], "Parameter Values for Query: 1");
    // The first row stands as the names row (the default) and is written as it is.
    EXPECT_EQ(lines[4], "A\t1\t2");
    EXPECT_EQ(lines[5], "A_01\t3\t4");
    EXPECT_EQ(lines[6], "A_02\t5\t6");
    EXPECT_EQ(lines[7], "B\t7\t8");
    EXPECT_EQ(lines[8], "A\t0\t0");
    EXPECT_EQ(lines[15], "A_07\t7\t0");
    EXPECT_EQ(ReadFile(out_ / "generate_matrix.dat").substr(0, 8), "1\r\n1.5\r\n");
    EXPECT_EQ(Program().RunInputPath, Out() + "generate_matrix.dat");

    // The tenth repeat.
    text = "";
    for (int k = 0; k <= 10; ++k) text += "A\t" + std::to_string(k) + "\t1\n";
    WriteFile(in_ / "ten.dat", text);
    EXPECT_EQ(PrepareFragmentRun((in_ / "ten.dat").string(), Out(), false), 0);
    EXPECT_EQ(MatrixLines().back(), "A_10\t10\t1");
}

INSTANTIATE_TEST_SUITE_P(Separators, TableInLocale, ::testing::Values(".", ","));

TEST_F(TablePreparation, TheRerunRouteWritesTheRowsUnchangedAndTouchesNoFragmentFile) {
    Program().RerunAnalysis = true;
    WriteFile(in_ / "rows.dat", kRepeatedRows);
    WriteFile(in_ / "rows.fgd", "fgd\n");
    WriteFile(in_ / "rows.cqs", "cqs\n");
    Record();
    EXPECT_EQ(PrepareFragmentRun((in_ / "rows.dat").string(), Out(), true), 5);
    EXPECT_TRUE(record_.symMapCalls.empty());
    EXPECT_TRUE(record_.setUps.empty());
    EXPECT_FALSE(fs::exists(out_ / "search.fgd"));
    EXPECT_FALSE(fs::exists(out_ / "search.cqs"));
    EXPECT_EQ(Program().FragmentGeometryPath, "");
    const std::vector<std::string> lines = MatrixLines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[5], "A 3 4");
    EXPECT_EQ(lines[6], "A\t5\t\t6");
    EXPECT_EQ(ReadFile(out_ / "processed.dat"), kRepeatedRows);
}

TEST_F(TablePreparation, WithoutLabelsRowsAreNumberedAndNamesAreGenerated) {
    Program().NumericDataMode = true;
    Prefs().DBThaveLabels = 0;
    Prefs().DBThaveVariableNames = 0;
    WriteFile(in_ / "plain.dat", "1.0 2.0 3.0\n4.0 5.0 6.0\n\n7.0 8.0 9.0\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "plain.dat").string(), Out(), true), 4);
    EXPECT_EQ(MatrixLines(), (std::vector<std::string>{"1", "2", "0", "Parameter Values for Query: 1",
                                                       "Refcode\tVAR1 (A)\tVAR2 (A)\tVAR3 (A)", "1\t1.0 2.0 3.0",
                                                       "2\t4.0 5.0 6.0", "3\t7.0 8.0 9.0"}));
}

TEST_F(TablePreparation, ARefcodeHeaderSetsBothFlagsForThisRunOnly) {
    Program().NumericDataMode = true;
    Prefs().DBThaveLabels = 0;
    Prefs().DBThaveVariableNames = 0;
    WriteFile(in_ / "named.dat", "Refcode\tx\ty\nP1\t1\t2\nP2\t3\t4\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "named.dat").string(), Out(), true), 4);
    EXPECT_EQ(Prefs().DBThaveLabels, 1);
    EXPECT_EQ(Prefs().DBThaveVariableNames, 1);
    EXPECT_FALSE(fs::exists(Home() / "trov.ini"));
    EXPECT_EQ(MatrixLines(), (std::vector<std::string>{"1", "2", "0", "Parameter Values for Query: 1",
                                                       "Refcode\tx\ty", "P1\t1\t2", "P2\t3\t4"}));
}

// A names row of one variable parted by a tab is a names row: the tab split gives two fields,
// which the blanks do not part further.
TEST_F(TablePreparation, AOneVariableTableKeepsItsNamesRow) {
    Program().NumericDataMode = true;
    Prefs().DBThaveLabels = 0;
    Prefs().DBThaveVariableNames = 0;
    WriteFile(in_ / "one.dat", "Refcode\tX\nO1\t0.1\nO2\t0.2\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "one.dat").string(), Out(), true), 4);
    EXPECT_EQ(Prefs().DBThaveLabels, 1);
    EXPECT_EQ(Prefs().DBThaveVariableNames, 1);
    EXPECT_EQ(MatrixLines(), (std::vector<std::string>{"1", "2", "0", "Parameter Values for Query: 1", "Refcode\tX",
                                                       "O1\t0.1", "O2\t0.2"}));
}

// For the pattern cluster program the matrix is the header values, the weights row and the
// rows: no query line, no names row (the table's or a made one), rows without labels as they
// stand under a labels flag of 0. The row count is the fragment form's.
TEST_F(TablePreparation, ThePatternClusterProgramTakesThePlainMatrix) {
    struct Case {
        const char* table;
        int labels, names, weights;
        std::int16_t count;
        std::vector<std::string> matrix;
    };
    const std::vector<Case> cases = {
        {"Refcode\tx\ty\nP1\t1\t2\nP2\t3\t4\n", 0, 0, 0, 4, {"1", "2", "0", "P1\t1\t2", "P2\t3\t4"}},
        {"1.0 2.0 3.0\n4.0 5.0 6.0\n\n7.0 8.0 9.0\n", 0, 0, 0, 4,
         {"0", "2", "0", "1.0 2.0 3.0", "4.0 5.0 6.0", "7.0 8.0 9.0"}},
        {"name\tv1\tv2\nA\t1\t2\nB\t3\t4\n", 1, 1, 0, 4, {"1", "2", "0", "A\t1\t2", "B\t3\t4"}},
        {"1\t2\r\nParameter Values for Query: 7\r\nrefcode\tD1\tD2\r\nX\t1\t2\r\n", 1, 1, 1, 3,
         {"1", "2", "1", "1\t2", "X\t1\t2"}},
    };
    for (const Case& c : cases) {
        Prefs().DBThaveLabels = c.labels;
        Prefs().DBThaveVariableNames = c.names;
        Prefs().DBTusingWeights = c.weights;
        WriteFile(in_ / "t.dat", c.table);
        EXPECT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true, true, ControlForm::Pattern), c.count)
            << c.table;
        EXPECT_EQ(MatrixLines(), c.matrix) << c.table;
        EXPECT_EQ(ReadFile(out_ / "processed.dat"), c.table);
    }
}

// A first line whose values are words is the names row whatever its first cell (as the command
// line's table run reads a table: labels on, no names row set). The fragment form gets it with
// "Refcode" over the labels, the plain form leaves it out; both count it as a names row.
TEST_F(TablePreparation, AFirstLineOfWordsIsTheNamesRowWhateverItsFirstCell) {
    Program().NumericDataMode = true;
    struct Case {
        std::string names;   // the first line
        std::string header;  // the names row of the fragment form
    };
    const std::vector<Case> cases{
        {"Name\tLength\tWidth", "Refcode\tLength\tWidth"},
        {"label\tlength (mm)\twidth (mm)", "Refcode\tlength_(mm)\twidth_(mm)"},
        {"\tLength\tWidth", "Refcode\tLength\tWidth"},
        {"Length\tWidth", "Refcode\tLength\tWidth"},
        {"Sample Length Width", "Refcode Length Width"},
        {"refcode\tLength\tWidth", "refcode\tLength\tWidth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        const std::string separator = c.names.find('\t') == std::string::npos ? " " : "\t";
        const std::string table = c.names + "\nA1" + separator + "1.5" + separator + "2\nB1" + separator + "3" + separator +
                                  "-4e-1\n";
        WriteFile(in_ / "t.dat", table);
        for (const ControlForm form : {ControlForm::Fragment, ControlForm::Pattern}) {
            Prefs().DBThaveLabels = 1;
            Prefs().DBThaveVariableNames = 0;
            EXPECT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true, false, form), 4);
            EXPECT_EQ(Prefs().DBThaveVariableNames, 1);
            std::vector<std::string> rows{"A1" + separator + "1.5" + separator + "2", "B1" + separator + "3" + separator + "-4e-1"};
            if (form == ControlForm::Fragment) {
                rows.insert(rows.begin(), {"Parameter Values for Query: 1", c.header});
            }
            rows.insert(rows.begin(), {"1", "2", "0"});
            EXPECT_EQ(MatrixLines(), rows);
            EXPECT_EQ(ReadFile(out_ / "processed.dat"), table);
        }
    }
}

// A line after the names row whose values are not all numbers is refused before anything is
// written, with its line number as an editor counts it.
TEST_F(TablePreparation, ALaterLineOfWordsIsRefusedWithItsLineNumber) {
    Program().NumericDataMode = true;
    Prefs().DBThaveLabels = 1;
    Prefs().DBThaveVariableNames = 0;
    WriteFile(in_ / "t.dat", "Name\tx\ty\nA1\t1\t2\n\nA2\t1.5\t2\nB1\t3\tNA\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true), 1);
    EXPECT_EQ(PreparationRefusal().rfind("Sorry, " + (in_ / "t.dat").string() +
                                             " cannot be clustered: line 5 holds \"NA\", which is not a number.\r\n",
                                         0),
              0u)
        << PreparationRefusal();
    EXPECT_FALSE(fs::exists(out_ / "generate_matrix.dat"));
    EXPECT_FALSE(fs::exists(out_ / "correlations.txt"));
    // A prepared table leaves no refusal behind.
    WriteFile(in_ / "t.dat", "Name\tx\ty\nA1\t1\t2\nB1\t3\t4\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true), 4);
    EXPECT_EQ(PreparationRefusal(), "");
}

TEST_F(TablePreparation, ParamLineAndWeightsRow) {
    Program().NumericDataMode = true;
    Prefs().DBTusingWeights = 1;
    WriteFile(in_ / "w.dat", "1\t2\r\nParameter Values for Query: 7\r\nrefcode\tD1\tD2\r\nX\t1\t2\r\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "w.dat").string(), Out(), true), 3);
    EXPECT_EQ(MatrixLines(), (std::vector<std::string>{"1", "2", "1", "1\t2", "Parameter Values for Query: 7",
                                                       "refcode\tD1\tD2", "X\t1\t2"}));
}

TEST_F(TablePreparation, AOneLineTableFails) {
    Program().NumericDataMode = true;
    WriteFile(in_ / "one.dat", "A\t1\t2\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "one.dat").string(), Out(), true), 1);
    EXPECT_EQ(PrepareFragmentRun((in_ / "missing.dat").string(), Out(), true), 1);
    WriteFile(in_ / "empty.dat", "");
    EXPECT_EQ(PrepareFragmentRun((in_ / "empty.dat").string(), Out(), true), 1);
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(TablePreparation, ASimilarityMatrixNeedsNothingPrepared) {
    Program().NumericDataMode = true;
    WriteFile(in_ / "run_correlations.txt", "1 0.5\n0.5 1\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "run_correlations.txt").string(), Out(), true), 0);
    EXPECT_EQ(Program().RunInputPath, Out() + "correlations.txt");
    EXPECT_TRUE(fs::is_empty(out_));

    // Only the file's own name tells: a table in a folder so named is a table.
    fs::create_directories(in_ / "my_correlations");
    WriteFile(in_ / "my_correlations" / "t.dat", "Refcode\tv\nr1\t1\nr2\t2\n");
    EXPECT_GT(PrepareFragmentRun((in_ / "my_correlations" / "t.dat").string(), Out(), true), 0);
    EXPECT_EQ(Program().RunInputPath, Out() + "generate_matrix.dat");
    EXPECT_TRUE(fs::exists(out_ / "generate_matrix.dat"));

    // A table the user chose as raw numeric data is a table, whatever its own name holds.
    fs::remove(out_ / "generate_matrix.dat");
    WriteFile(in_ / "study_correlations.dat", "Refcode\tv\nr1\t1\nr2\t2\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "study_correlations.dat").string(), Out(), true, true), 4);
    EXPECT_EQ(Program().RunInputPath, Out() + "generate_matrix.dat");
    EXPECT_TRUE(fs::exists(out_ / "generate_matrix.dat"));
}

TEST_F(TablePreparation, ProcessedDataIsTheTableByteForByte) {
    Program().NumericDataMode = true;
    const std::string table = "Refcode\tv\r\nr1\t1\n\nr2\t2\r\nr3\t3";
    WriteFile(in_ / "t.dat", table);
    WriteFile(out_ / "processed.dat", "old");
    EXPECT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), out_.string(), true), 5);
    EXPECT_EQ(ReadFile(out_ / "processed.dat"), table);
    EXPECT_FALSE(fs::exists(out_ / "dummyfile.dat"));
    EXPECT_EQ(ReadFile(out_ / "correlations.txt"), "");
    EXPECT_EQ(ReadFile(in_ / "t.dat"), table);

    // A table that is the output folder's own processed copy survives its preparation.
    EXPECT_EQ(PrepareFragmentRun((out_ / "processed.dat").string(), Out(), true), 5);
    EXPECT_EQ(ReadFile(out_ / "processed.dat"), table);
}

// The limit is tested on the row count that the result gives: a header row and 3,998 data rows
// count 4,000 and pass; one row more counts 4,001 and is refused.
TEST_F(TablePreparation, TheLimitCountsTheRowCount) {
    Program().NumericDataMode = true;
    std::string table = "Refcode\tD1\tD2\n";
    for (int k = 1; k <= 3998; ++k) table += "F" + std::to_string(k) + "\t1.5\t2.5\n";
    WriteFile(in_ / "3998.dat", table);
    EXPECT_EQ(PrepareFragmentRun((in_ / "3998.dat").string(), Out(), true), 4000);
    EXPECT_TRUE(prompter_->messages().empty());
    WriteFile(in_ / "3999.dat", table + "F3999\t1\t2\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "3999.dat").string(), Out(), true), 1);
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0], "Error: there are 4001 fragments, but dTROV can only handle 4000.");
    // The matrix is complete all the same.
    EXPECT_EQ(MatrixLines().size(), 4004u);
    // Without a header row 3,999 data rows count 4,000.
    WriteFile(in_ / "plain.dat", table.substr(table.find('\n') + 1) + "F3999\t1\t2\n");
    Prefs().DBThaveVariableNames = 1;
    EXPECT_EQ(PrepareFragmentRun((in_ / "plain.dat").string(), Out(), true), 4000);
    EXPECT_EQ(prompter_->messages().size(), 1u);
}

// Relative names are the program folder's (the per-user folder), whatever the current folder.
TEST_F(TablePreparation, RelativeNamesAreTakenFromTheProgramFolder) {
    Program().NumericDataMode = true;
    WriteFile(in_ / "table.dat", "Refcode\tD1\tD2\nA\t1\t2\nB\t3\t4\n");
    const fs::path elsewhere = Home() / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere);
    const std::int16_t result = PrepareFragmentRun("in/table.dat", "out", true);
    fs::current_path(before);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(MatrixLines().size(), 7u) << "the matrix in the program folder's out";
    EXPECT_FALSE(fs::exists(elsewhere / "out"));
    EXPECT_EQ(Program().RunInputPath, (Home() / "out" / "generate_matrix.dat").string());
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(TablePreparation, OtherEditionsTakeEveryInputAsATableAndDropTheNamesRow) {
    SetEdition("TROV", "TROV");
    WriteFile(in_ / "X.cor", "Refcode\tv\nr1\t1\nr2\t2\n");
    Record();
    EXPECT_EQ(PrepareFragmentRun((in_ / "X.cor").string(), Out(), true), 3);
    EXPECT_TRUE(record_.symMapCalls.empty());
    EXPECT_EQ(ReadFile(out_ / "search.cor"), "Refcode\tv\nr1\t1\nr2\t2\n");
    EXPECT_EQ(MatrixLines(), (std::vector<std::string>{"1", "2", "0", "r1\t1", "r2\t2"}));
}

// A line of nothing but blanks or control characters holds no row wherever it stands: a damaged
// table whose first line is a lone control character gave a matrix row without values, which
// the cluster program cannot read.
TEST_F(TablePreparation, ALineWithoutValuesNeverBecomesARow) {
    const fs::path damaged = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz" / "numeric-leading-empty-line.dat";
    if (!fs::exists(damaged)) GTEST_SKIP() << "no damaged files folder";
    Program().NumericDataMode = true;
    Prefs().DBThaveVariableNames = 0;
    EXPECT_EQ(PrepareFragmentRun(damaged.string(), Out(), true), 4);
    EXPECT_EQ(MatrixLines(), (std::vector<std::string>{"1", "2", "0", "Parameter Values for Query: 1",
                                                       "Refcode\tVAR1 (A)\tVAR2 (A)\tVAR3 (A)", "0.1\t0.2\t0.3",
                                                       "0.4\t0.5\t0.6", "0.7\t0.8\t0.9"}));
    EXPECT_EQ(ReadFile(out_ / "processed.dat"), ReadFile(damaged));

    // Blank lines before the weights, between the rows and at the end; a table of one row
    // among blank lines is a one-line table.
    Prefs().DBTusingWeights = 1;
    Prefs().DBThaveLabels = 1;
    WriteFile(in_ / "blank.dat", "\r\n \t\n1\t2\nA\t1\t2\n\x01\nB\t3\t4\n\t\t\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "blank.dat").string(), Out(), true), 3);
    EXPECT_EQ(MatrixLines(), (std::vector<std::string>{"1", "2", "1", "1\t2", "Parameter Values for Query: 1",
                                                       "Refcode\tVAR1 (A)\tVAR2 (A)\tVAR3 (A)", "A\t1\t2",
                                                       "B\t3\t4"}));
    Prefs().DBTusingWeights = 0;
    WriteFile(in_ / "single.dat", "\nA\t1\t2\n\n \n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "single.dat").string(), Out(), true), 1);
}

}  // namespace
}  // namespace trov::app::test
