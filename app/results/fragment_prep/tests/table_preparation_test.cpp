// A numeric table prepared for the fragment cluster program: the data matrix's header values,
// labels, repeated labels, generated variable names, the rerun route, the row count and the
// edition's limit.

#include <algorithm>
#include <clocale>
#include <set>

#include "fragment_prep_test_support.h"

namespace trov::app::test {
namespace {

const std::string kRepeatedRows = "A\t1\t2\r\nA 3 4\r\nA\t5\t\t6\r\nB\t7\t8\r\n";

class TablePreparation : public PrepTest {};

// The lambda goes into the matrix with "." whatever the regional separator, since the cluster
// program reads it list-directed, where a comma ends a value.
class TableInLocale : public PrepTest, public ::testing::WithParamInterface<const char*> {};

// A label given to several rows: each row after the first gets a suffix of its own, whether it
// follows the row of that label or not, so that no two rows share a label.
TEST_P(TableInLocale, EveryRepeatOfALabelGetsASuffixOfItsOwn) {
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
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], "1.5");
    EXPECT_EQ(lines[2], "0");
    EXPECT_EQ(lines[3], "Parameter Values for Query: 1");
    // The first line, a row like the others, is a row whatever the setting says (before, the
    // default setting made it the names row): the names row is made, and the first row keeps
    // its name, each repeat after it numbered.
    EXPECT_EQ(lines[4], "Refcode\tVAR1 (A)\tVAR2 (A)\tVAR3 (A)");
    EXPECT_EQ(lines[5], "A\t1\t2");
    EXPECT_EQ(lines[6], "A_01 3 4");
    EXPECT_EQ(lines[7], "A_02\t5\t\t6");
    EXPECT_EQ(lines[8], "B\t7\t8");
    EXPECT_EQ(lines[9], "A_03\t0\t0");
    EXPECT_EQ(lines[16], "A_10\t7\t0");
    std::set<std::string> labels;
    for (std::size_t k = 5; k < lines.size(); ++k) labels.insert(lines[k].substr(0, lines[k].find_first_of(" \t")));
    EXPECT_EQ(labels.size(), lines.size() - 5);
    EXPECT_EQ(ReadFile(out_ / "generate_matrix.dat").substr(0, 8), "1\r\n1.5\r\n");
    EXPECT_EQ(Program().RunInputPath, Out() + "generate_matrix.dat");

    // The eleventh repeat (after the first row).
    text = "";
    for (int k = 0; k <= 11; ++k) text += "A\t" + std::to_string(k) + "\t1\n";
    WriteFile(in_ / "ten.dat", text);
    EXPECT_EQ(PrepareFragmentRun((in_ / "ten.dat").string(), Out(), false), 0);
    EXPECT_EQ(MatrixLines().back(), "A_11\t11\t1");
}

INSTANTIATE_TEST_SUITE_P(Separators, TableInLocale, ::testing::Values(".", ","));

// A re-run's selection is taken as it stands, its values unchanged; a label it holds twice is
// numbered apart as anywhere.
TEST_F(TablePreparation, TheRerunRouteKeepsTheRowsValuesAndTouchesNoFragmentFile) {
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
    EXPECT_EQ(lines[6], "A_01\t5\t\t6");
    EXPECT_EQ(ReadFile(out_ / "processed.dat"), kRepeatedRows);
}

// A re-run's selection is read as its run wrote it, whatever the settings (read anew for the
// re-run) say of labels, weights and a names row: labelled rows under the title line and the
// names row, after a weights line only when the run had one. (Before, with labels off its rows
// were numbered, title line and names row among them; with weights on its title line was taken
// for the weights.)
TEST_F(TablePreparation, AReRunReadsItsSelectionAsItsRunWroteIt) {
    const std::string header = "Parameter Values for Query: 1\r\nRefcode\tx\ty\r\n";
    const std::string rows = "P1\t1\t2\r\nP2\t3\t4\r\nP3\t5\t6\r\n";
    const std::vector<std::string> matrixRows{"Parameter Values for Query: 1", "Refcode\tx\ty", "P1\t1\t2",
                                              "P2\t3\t4", "P3\t5\t6"};
    struct Case {
        std::string name, weightsLine;
        std::int16_t labels, weights, names;
    };
    const std::vector<Case> cases{
        {"unweighted, settings all off", "", 0, 0, 0},
        {"unweighted, weights and names on, labels off", "", 0, 1, 1},
        {"weighted, weights off", "0.5\t2\r\n", 1, 0, 1},
        {"weighted, weights on, labels off", "0.5\t2\r\n", 0, 1, 0},
    };
    Program().RerunAnalysis = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs().DBThaveLabels = c.labels;
        Prefs().DBTusingWeights = c.weights;
        Prefs().DBThaveVariableNames = c.names;
        WriteFile(in_ / "SelectedSamples.dat", c.weightsLine + header + rows);
        ASSERT_EQ(PrepareFragmentRun((in_ / "SelectedSamples.dat").string(), Out(), false), 0) << PreparationRefusal();
        std::vector<std::string> expected{"1", "2", c.weightsLine.empty() ? "0" : "1"};
        if (!c.weightsLine.empty()) expected.push_back("0.5\t2");
        expected.insert(expected.end(), matrixRows.begin(), matrixRows.end());
        EXPECT_EQ(MatrixLines(), expected);
        EXPECT_TRUE(TableBeganWithNamesRow());
        EXPECT_EQ(Prefs().DBThaveLabels, c.labels);
        EXPECT_EQ(Prefs().DBTusingWeights, c.weights);
    }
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

// A first cell "Refcode" makes the first line the names row and the rows labelled, for this
// table alone: the settings stay as they were for the next table.
TEST_F(TablePreparation, ARefcodeHeaderNamesTheColumnsAndLabelsTheRowsOfThisTableOnly) {
    Program().NumericDataMode = true;
    Prefs().DBThaveLabels = 0;
    Prefs().DBThaveVariableNames = 0;
    WriteFile(in_ / "named.dat", "Refcode\tx\ty\nP1\t1\t2\nP2\t3\t4\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "named.dat").string(), Out(), true), 4);
    EXPECT_TRUE(TableBeganWithNamesRow());
    EXPECT_EQ(Prefs().DBThaveLabels, 0);
    EXPECT_EQ(Prefs().DBThaveVariableNames, 0);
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
    EXPECT_TRUE(TableBeganWithNamesRow());
    EXPECT_EQ(Prefs().DBThaveLabels, 0);
    EXPECT_EQ(Prefs().DBThaveVariableNames, 0);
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
        {"Refcode\tx\ty\nP1\t1\t2\nP2\t3\t4\nP3\t5\t6\n", 0, 0, 0, 5,
         {"1", "2", "0", "P1\t1\t2", "P2\t3\t4", "P3\t5\t6"}},
        {"1.0 2.0 3.0\n4.0 5.0 6.0\n\n7.0 8.0 9.0\n", 0, 0, 0, 4,
         {"0", "2", "0", "1.0 2.0 3.0", "4.0 5.0 6.0", "7.0 8.0 9.0"}},
        {"name\tv1\tv2\nA\t1\t2\nB\t3\t4\nC\t5\t6\n", 1, 1, 0, 5,
         {"1", "2", "0", "A\t1\t2", "B\t3\t4", "C\t5\t6"}},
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
                                  "-4e-1\nC1" + separator + "5" + separator + "6\n";
        WriteFile(in_ / "t.dat", table);
        for (const ControlForm form : {ControlForm::Fragment, ControlForm::Pattern}) {
            Prefs().DBThaveLabels = 1;
            Prefs().DBThaveVariableNames = 0;
            EXPECT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true, false, form), 5);
            EXPECT_TRUE(TableBeganWithNamesRow());
            EXPECT_EQ(Prefs().DBThaveVariableNames, 0);
            std::vector<std::string> rows{"A1" + separator + "1.5" + separator + "2", "B1" + separator + "3" + separator + "-4e-1",
                                          "C1" + separator + "5" + separator + "6"};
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
// written, with its line number as an editor counts it (R's NA as a value left out, with its column).
TEST_F(TablePreparation, ALaterLineOfWordsIsRefusedWithItsLineNumber) {
    Program().NumericDataMode = true;
    Prefs().DBThaveLabels = 1;
    Prefs().DBThaveVariableNames = 0;
    WriteFile(in_ / "t.dat", "Name\tx\ty\nA1\t1\t2\n\nA2\t1.5\t2\nB1\t3\tNA\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true), 1);
    EXPECT_EQ(PreparationRefusal().rfind("Sorry, " + (in_ / "t.dat").string() +
                                             " cannot be clustered: line 5 holds \"NA\" in column 3 (the labels' column counted), a value "
                                             "left out, as numpy, pandas and R write a missing value, where every row "
                                             "holds a number in each column.\r\n",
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

// A row that does not line up with the others is refused before anything is written, naming its
// line as an editor counts it: the cluster programs part the values at blanks, tabs and commas and
// read as many from each row as the first one holds, so such a row would cluster as other numbers.
TEST_F(TablePreparation, ARowThatDoesNotLineUpIsRefusedNamingItsLine) {
    Program().NumericDataMode = true;
    struct Case {
        std::string name, table;
        int names;          // the setting "Data file contains variable column names"
        std::string said;   // what the refusal says after "line "
        // The rules of a table's lines follow; a table whose cells are parted otherwise is told
        // how to save it instead.
        bool rules = true;
    };
    const std::string head = "Name\tW1\tW2\tW3\n";
    const std::vector<Case> cases{
        {"decimal commas", "Name\tW1\tW2\nA01\t0,8544\t0,5091\nA02\t0,8\t0,5\n", 0,
         "2 holds \"0,8544\", which is read as 2 values: values are parted at blanks, tabs and commas, and \".\" is "
         "the decimal point."},
        {"a value too many", head + "s1\t1.0\t2.0\t3.0\ns2\t1.1\t2.1\t3.1\t9.9\ns3\t1.2\t2.2\t3.2\n", 0,
         "3 holds 4 values where line 2 holds 3."},
        {"a value too few", head + "s1\t1.0\t2.0\t3.0\ns2\t1.1\t2.1\ns3\t1.2\t2.2\t3.2\n", 0,
         "3 holds 2 values where line 2 holds 3."},
        // Named by its column, as pandas leaves a missing value (before, "holds 2 values where line 2
        // holds 3").
        {"an empty cell", head + "s5\t1.0\t2.0\t3.0\ns6\t1.1\t\t3.3\ns7\t1.2\t2.2\t3.2\n", 0,
         "3 holds no value in column 3 (the labels' column counted): its cell is empty, as a value left out is "
         "written, where every row holds a value in each column.",
         false},
        {"two empty cells", "Name\tW1\tW2\tW3\tW4\ns5\t1.0\t2.0\t3.0\t4.0\ns6\t\t2.1\t\t4.1\ns7\t1.2\t2.2\t3.2\t4.2\n",
         0,
         "3 holds no value in column 2 (the labels' column counted): its cell is empty, as a value left out is "
         "written, where every row holds a value in each column.",
         false},
        {"an empty last cell", head + "s5\t1.0\t2.0\t3.0\ns6\t1.1\t2.1\t\ns7\t1.2\t2.2\t3.2\n", 0,
         "3 holds no value in column 4 (the labels' column counted): its cell is empty, as a value left out is "
         "written, where every row holds a value in each column.",
         false},
        {"the first row short", head + "s1\t1.0\t2.0\ns2\t1.1\t2.1\t3.1\ns3\t1.2\t2.2\t3.2\n", 0,
         "2 holds 2 values where line 3 holds 3."},
        {"an empty label cell", head + "s1\t1.0\t2.0\t3.0\n\t1.1\t2.1\t3.1\n", 0,
         "3 has no label: its first cell is empty."},
        {"comma-separated", "Name,W1,W2\nA01,0.03856,0.13461\nA02,0.11129,0.13355\n", 0,
         "2 holds \"A01,0.03856,0.13461\", its cells parted by commas: the table is comma-separated, and a table's "
         "cells are parted by tabs or blanks. Save it as tab-separated text (a spreadsheet's \"Text (Tab "
         "delimited)\"), where names may hold blanks, and start the run again.",
         false},
        {"semicolon-separated", "Name;W1;W2\nA01;0.03856;0.13461\nA02;0.11129;0.13355\n", 0,
         "2 holds \"A01;0.03856;0.13461\", its cells parted by semicolons, where a table's cells are parted by tabs "
         "or blanks, with \".\" as the decimal point.",
         false},
        {"a quote left open", "Name W1 W2\n'Alpha 1.0 2.0\nBeta 1.1 2.1\nGamma 5 6\n", 0,
         "2 opens a quote (') that it does not close: the rest of the line would be read as one item."},
        {"a quoted name glued to its value", "Name W1 W2\n\"Alpha 1\"1.0 2.0\nBeta 1.1 2.1\nGamma 5 6\n", 0,
         "2 holds the name \"Alpha 1\" in quotes with nothing between it and the value after it."},
        {"a names row of too many names", "Name\tW1\tW2\tW3\tW4\nA1\t1\t2\nB1\t3\t4\nC1\t5\t6\n", 1,
         "1 names 5 columns where line 2 holds 2 values."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs().DBThaveLabels = 1;
        Prefs().DBThaveVariableNames = static_cast<std::int16_t>(c.names);
        for (const char* file : {"generate_matrix.dat", "correlations.txt"}) fs::remove(out_ / file);
        WriteFile(in_ / "t.dat", c.table);
        for (const ControlForm form : {ControlForm::Fragment, ControlForm::Pattern}) {
            EXPECT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true, true, form), 1);
            const std::string start = "Sorry, " + (in_ / "t.dat").string() + " cannot be clustered: line " + c.said;
            EXPECT_EQ(PreparationRefusal().substr(0, PreparationRefusal().find("\r\n")), start) << PreparationRefusal();
            EXPECT_EQ(PreparationRefusal().find("as many numbers as the others") != std::string::npos, c.rules);
            EXPECT_TRUE(PreparationRefusal().ends_with("start the run again.")) << PreparationRefusal();
            EXPECT_FALSE(fs::exists(out_ / "generate_matrix.dat"));
            EXPECT_FALSE(fs::exists(out_ / "correlations.txt"));
        }
    }
    EXPECT_TRUE(prompter_->messages().empty());

    // Tables that line up: names rows with and without a word over the labels, type tags parted
    // by blanks, trailing tabs, a repeated label's row parted by blanks, values in quotes.
    const std::string rows = "A1\t1\t2\nA1 3 4\nB1\t5\t6\t\n\"C 1\"\t\"7\"\t8\n";
    for (const std::string names : {"Name\tW1\tW2\n", "W1\tW2\n", "\tW1\tW2\t\n", "Refcode DIST1 (d) DIST2 (d)\n"}) {
        SCOPED_TRACE(names);
        Prefs().DBThaveVariableNames = 1;
        WriteFile(in_ / "t.dat", names + rows);
        EXPECT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true, true), 6) << PreparationRefusal();
    }
}

// The tables of the fuzzing that do not line up, as a spreadsheet or an editor leaves them.
TEST_F(TablePreparation, TheFuzzedTablesThatDoNotLineUpAreRefused) {
    const fs::path fuzz = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz";
    if (!fs::exists(fuzz / "table-decimal-comma.tab")) GTEST_SKIP() << "no damaged files folder";
    Program().NumericDataMode = true;
    Prefs().DBThaveLabels = 1;
    Prefs().DBThaveVariableNames = 0;
    const std::vector<std::pair<std::string, std::string>> cases{
        {"table-decimal-comma.tab", "line 2 holds \"1,0\", which is read as 2 values"},
        {"table-empty-label-cell.tab", "line 2 has no label: its first cell is empty."},
        {"table-empty-label-column.tab", "line 2 has no label: its first cell is empty."},
        {"table-open-quote-label.tab", "line 2 opens a quote (') that it does not close"},
        {"table-quoted-name-glued.tab", "line 2 holds the name \"Alpha 1\" in quotes with nothing between it"},
    };
    for (const auto& [file, said] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(PrepareFragmentRun((fuzz / file).string(), Out(), true), 1);
        EXPECT_EQ(PreparationRefusal().rfind("Sorry, " + (fuzz / file).string() + " cannot be clustered: " + said, 0), 0u)
            << PreparationRefusal();
    }
}

// Lines that end in CR alone are lines, as an editor shows them, and a UTF-8 byte-order mark
// before the first line is no part of it: the table reads as the same table written plainly.
TEST_F(TablePreparation, CrLineEndsAndAByteOrderMarkReadAsThePlainTable) {
    Program().NumericDataMode = true;
    Prefs().DBThaveLabels = 1;
    Prefs().DBThaveVariableNames = 0;
    const std::string plain = "Name\tW1\tW2\nA01\t1.0\t1.0\nA02\t1.1\t1.2\nA03\t9.0\t8.5\n";
    WriteFile(in_ / "plain.dat", plain);
    ASSERT_EQ(PrepareFragmentRun((in_ / "plain.dat").string(), Out(), true), 5);
    const std::vector<std::string> expected = MatrixLines();
    std::string cr = plain;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"cr.dat", cr}, {"bom.dat", bom + plain}, {"bom_cr.dat", bom + cr}};
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        WriteFile(in_ / name, text);
        EXPECT_EQ(PrepareFragmentRun((in_ / name).string(), Out(), true), 5) << PreparationRefusal();
        EXPECT_EQ(MatrixLines(), expected);
        EXPECT_EQ(ReadFile(out_ / "processed.dat"), text);
    }
    // Without a names row the first row's name is its own, and so is its line in a refusal.
    Prefs().DBThaveVariableNames = 0;
    WriteFile(in_ / "rows.dat", bom + "A01\t1.0\t1.0\rA02\t1.1\r");
    EXPECT_EQ(PrepareFragmentRun((in_ / "rows.dat").string(), Out(), true), 1);
    EXPECT_EQ(PreparationRefusal().rfind("Sorry, " + (in_ / "rows.dat").string() +
                                             " cannot be clustered: line 2 holds 1 value where line 1 holds 2.",
                                         0),
              0u)
        << PreparationRefusal();
    WriteFile(in_ / "rows.dat", bom + "A01\t1.0\t1.0\nA02\t1.1\t1.2\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "rows.dat").string(), Out(), true), 3);
    EXPECT_EQ(MatrixLines()[5], "A01\t1.0\t1.0");
}

// The run log says which line named the columns, or that none did, and how many rows were read;
// a first line of numbers taken as the names row says so, with the setting that decides it.
TEST_F(TablePreparation, TheLogSaysWhichLineNamesTheColumnsAndHowManyRowsWereRead) {
    Program().NumericDataMode = true;
    Prefs().DBThaveLabels = 1;
    struct Case {
        std::string name, table;
        int names;
        std::string reading;
    };
    const std::string rows = "Alpha sample 1\t10.13\t2.5\nAlpha sample 2\t10.2\t2.4\n\nBeta 1\t3.5\t7.75\n";
    const std::vector<Case> cases{
        {"words", "Name\tW1\tW2\n" + rows, 0, "line 1 names the columns; 3 rows of 2 values read (lines 2 to 5)"},
        {"no names row", rows, 0, "no line names the columns; 3 rows of 2 values read (lines 1 to 4)"},
        // Ticked in the numeric data options against what line 1 holds: for this table, and said.
        {"numbers taken as names", rows, 1,
         "line 1 holds \"Alpha sample 1\" and then only numbers, as the rows under it do, and is taken as the "
         "column names since \"Data file contains variable column names\" in the numeric data options was ticked; "
         "left as the file reads, line 1 is a row; 2 rows of 2 values read (lines 2 to 4)"},
        {"weights", "1\t2\nName\tW1\tW2\n" + rows, 0,
         "line 1 holds the column weights; line 2 names the columns; 3 rows of 2 values read (lines 3 to 6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.names == 1) Program().NamesRowChosen = true;
        Prefs().DBTusingWeights = c.name == "weights" ? 1 : 0;
        WriteFile(in_ / "t.dat", c.table);
        fs::remove(out_ / "TROVlog.txt");
        ASSERT_GT(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true, true), 1) << PreparationRefusal();
        EXPECT_EQ(TableReading(), c.reading);
        EXPECT_NE(ReadFile(out_ / "TROVlog.txt").find("Table " + (in_ / "t.dat").string() + ": " + c.reading + "."),
                  std::string::npos)
            << ReadFile(out_ / "TROVlog.txt");
    }
    // A ConQuest result's own table says nothing of the kind.
    Prefs().DBTusingWeights = 0;
    Record();
    WriteFile(in_ / "X.cor", "cor\n");
    WriteFile(in_ / "X.fgd", "fgd\n");
    ASSERT_EQ(PrepareFragmentRun((in_ / "X.cor").string(), Out(), true), 4);
    EXPECT_EQ(TableReading(), "");
}

// Whether line 1 names the columns is read from what it holds, whatever the setting says: words,
// an empty first cell (blank, or "" as R writes it), numbers only one cell fewer than the rows (R's
// write.table without a cell over the labels), or numbers rising from column to column far
// outside the values under them read without labels, or after a word of another kind than the labels
// under it (pandas' index name over any numbers); a line shaped and valued like the rows under it
// is a row (numpy's savetxt, a table without a names row), and so is one holding a mark among numbers.
TEST_F(TablePreparation, TheFirstLineNamesTheColumnsByWhatItHolds) {
    const std::string rows = "S01\t0.21\t0.45\t0.70\nS02\t0.19\t0.46\t0.71\nS03\t0.62\t0.90\t0.23\n";
    struct Case {
        std::string name, text;
        bool names;
    };
    const std::vector<Case> cases{
        {"words", "Name\tW1\tW2\tW3\n" + rows, true},
        {"empty corner", "\t400\t410\t420\n" + rows, true},
        {"R's empty corner", "\"\"\t\"400\"\t\"410\"\t\"420\"\n" + rows, true},
        {"R without a corner", "\"400\" \"410\" \"420\"\n\"S01\" 0.21 0.45 0.7\n\"S02\" 0.19 0.46 0.71\n", true},
        {"index name over wavelengths", "sample\t400\t410\t420\n" + rows, true},
        {"no names row", rows, false},
        {"first row like the others", "S00\t0.20\t0.47\t0.69\n" + rows, false},
        {"a first row far out but not rising", "S00\t40\t90\t10\n" + rows, false},
        {"a first row far out over two rows", "S00\t40\t50\t60\nS01\t0.21\t0.45\t0.70\nS02\t0.19\t0.46\t0.71\n",
         false},
        {"numpy savetxt", "1.000000 0.210000 0.450000\n2.000000 0.190000 0.460000\n3.000000 0.620000 0.900000\n",
         false},
        // Numbers stepping as an axis over values of their size: names after a word over the labels,
        // a row after a label shaped as the labels under it, or after a number (numpy's row).
        {"index name over years", "region\t1951\t1956\t1957\nAfrica\t89\t1411\t1546\nAsia\t2876\t4708\t5230\n"
                                  "Europe\t21574\t29990\t32510\nN.Amer\t45939\t60423\t64721\n", true},
        {"a row stepping as an axis", "A 1.0 2.0 3.0\nB 1.1 2.1 3.1\nC 5.0 6.0 7.0\nD 5.1 6.1 7.1\n", false},
        {"numpy's first row far out", "1 40 90 100\n" + std::string("2 0.21 0.45 0.70\n3 0.19 0.46 0.71\n4 0.62 0.90 0.23\n"),
         false},
        // The labels' name over names off any grid; a first label of the labels' kind; pandas' names
        // 0, 1, 2 over a table without labels; R's names in quotes; a mark among numbers, and marks
        // alone (size classes).
        {"index name over hours", "Subject\t0.25\t0.5\t8.0\n1\t1.5\t0.94\t0.05\n2\t2.03\t1.63\t0.07\n", true},
        {"a rising first row of ratings", "Anna\t2\t3\t5\nBen\t4\t2\t1\nCarla\t3\t3\t2\n", false},
        {"pandas' names of a frame given none", "0\t1\t2\t3\n0.21\t0.45\t0.70\t0.1\n0.19\t0.46\t0.71\t0.2\n", true},
        {"R's names in quotes", "\"0.5\" \"1\" \"2\" \"5\"\n0.21 0.45 0.70 0.1\n0.19 0.46 0.71 0.2\n", true},
        {"a mark among numbers", "S00\t0.20\t#DIV/0!\t0.69\n" + rows, false},
        {"marks alone", "sample\t<2\t<5\t<10\n" + rows, true},
        // File names of every shape are labels alike: the first one labels a row.
        {"file names as labels", "BT86.raw\t12.1\t3.00\nCu3Au-1.raw\t12.1\t3.01\nCu3Au-2.raw\t20.3\t7.82\n"
                                 "format1.raw\t20.3\t7.83\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(in_ / "t.dat", c.text);
        for (const std::int16_t setting : {0, 1}) {
            Prefs().DBThaveVariableNames = setting;
            EXPECT_EQ(FirstLineNamesTheColumns((in_ / "t.dat").string(), false, true), c.names);
        }
    }
}

// A table of fewer rows than the run's cluster program clusters is refused before anything runs,
// saying how many it needs: two for the fragment cluster program, three for the pattern one.
TEST_F(TablePreparation, ATableOfTooFewRowsIsRefusedWithTheRowsItNeeds) {
    Program().NumericDataMode = true;
    Prefs().DBThaveLabels = 1;
    struct Case {
        std::string table;
        int names;
        ControlForm form;
        std::string said;
    };
    const std::vector<Case> cases{
        {"Name\tW1\tW2\nA01\t1.0\t2.0\n", 0, ControlForm::Fragment,
         "it holds 1 row, and this run needs at least 2 rows, one line for each object (line 1 names the columns)."},
        {"Refcode\tW1\n", 0, ControlForm::Fragment,
         "it holds no row, and this run needs at least 2 rows, one line for each object (line 1 names the columns)."},
        // Line 1 taken as the column names as ticked in the numeric data options, against the file.
        {"A01\t1.0\t2.0\nA02\t3.0\t1.0\n", 1, ControlForm::Pattern,
         "it holds 1 row, and this run needs at least 3 rows, one line for each object (line 1 holds \"A01\" and "
         "then only numbers, as the rows under it do, and is taken as the column names since \"Data file contains "
         "variable column names\" in the numeric data options was ticked; left as the file reads, line 1 is a row)."},
        {"A01\t1.0\t2.0\nA02\t3.0\t1.0\n", 0, ControlForm::Pattern,
         "it holds 2 rows, and this run needs at least 3 rows, one line for each object (no line names the columns)."},
        {"Name\tW1\tW2\nA01\t1.0\t2.0\nA02\t3.0\t1.0\n", 1, ControlForm::Pattern,
         "it holds 2 rows, and this run needs at least 3 rows, one line for each object (line 1 names the columns)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        if (c.names == 1) Program().NamesRowChosen = true;
        WriteFile(in_ / "t.dat", c.table);
        EXPECT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true, true, c.form), 1);
        EXPECT_EQ(PreparationRefusal(), "Sorry, " + (in_ / "t.dat").string() + " cannot be clustered: " + c.said);
    }
    // Enough rows for each.
    WriteFile(in_ / "t.dat", "Name\tW1\tW2\nA01\t1.0\t2.0\nA02\t3.0\t1.0\n");
    Prefs().DBThaveVariableNames = 0;
    EXPECT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true, true, ControlForm::Fragment), 4);
    WriteFile(in_ / "t.dat", "Name\tW1\tW2\nA01\t1.0\t2.0\nA02\t3.0\t1.0\nA03\t3.1\t1.1\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true, true, ControlForm::Pattern), 5);
    EXPECT_TRUE(prompter_->messages().empty());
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

// A table's limit is tested on the row count that the result gives: a header row and 3,998 data
// rows count 4,000 and pass; one row more counts 4,001 and is refused before anything is written,
// by its rows, with no message of the preparation's own (its caller shows the refusal once).
TEST_F(TablePreparation, TheLimitCountsTheRowCount) {
    Program().NumericDataMode = true;
    std::string table = "Refcode\tD1\tD2\n";
    for (int k = 1; k <= 3998; ++k) table += "F" + std::to_string(k) + "\t1." + std::to_string(k % 7) + "\t2.5\n";
    WriteFile(in_ / "3998.dat", table);
    EXPECT_EQ(PrepareFragmentRun((in_ / "3998.dat").string(), Out(), true), 4000);
    EXPECT_TRUE(prompter_->messages().empty());
    fs::remove(out_ / "generate_matrix.dat");
    WriteFile(in_ / "3999.dat", table + "F3999\t1\t2\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "3999.dat").string(), Out(), true), 1);
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(PreparationRefusal(), "Sorry, " + (in_ / "3999.dat").string() +
                                        " cannot be clustered: it holds 3999 rows (line 1 names the columns), but "
                                        "dTROV can only handle 3998 rows in a table with a names row (3999 in a table "
                                        "without one).\r\n"
                                        "Split the table, or leave rows out, and start the run again.");
    EXPECT_FALSE(fs::exists(out_ / "generate_matrix.dat"));
    // Without a header row 3,999 data rows count 4,000; 4,000 are refused.
    WriteFile(in_ / "plain.dat", table.substr(table.find('\n') + 1) + "F3999\t1\t2\n");
    Prefs().DBThaveVariableNames = 0;
    EXPECT_EQ(PrepareFragmentRun((in_ / "plain.dat").string(), Out(), true), 4000);
    WriteFile(in_ / "plain.dat", table.substr(table.find('\n') + 1) + "F3999\t1\t2\nF4000\t1\t2\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "plain.dat").string(), Out(), true), 1);
    EXPECT_EQ(PreparationRefusal().rfind("Sorry, " + (in_ / "plain.dat").string() +
                                             " cannot be clustered: it holds 4000 rows (no line names the columns), but "
                                             "dTROV can only handle 3999 rows in a table without a names row (3998 in a "
                                             "table with one).",
                                         0),
              0u)
        << PreparationRefusal();
    // A ConQuest result's table is counted by its fragments, the objects the cluster program
    // holds: 4000 pass (the count the result gives holds the names row and the query line too);
    // one more keeps its message, said once by the caller.
    Record();
    record_.tableText = "refcode\tD1\tD2\r\n";
    for (int k = 1; k <= 4000; ++k) record_.tableText += "F" + std::to_string(k) + "\t1.5\t2.5\r\n";
    WriteFile(in_ / "X.cor", "cor\n");
    WriteFile(in_ / "X.fgd", "fgd\n");
    EXPECT_EQ(PrepareFragmentRun((in_ / "X.cor").string(), Out(), true), 4002);
    EXPECT_EQ(PreparationRefusal(), "");
    record_.tableText += "F4001\t1.5\t2.5\r\n";
    EXPECT_EQ(PrepareFragmentRun((in_ / "X.cor").string(), Out(), true), 1);
    EXPECT_EQ(PreparationRefusal(), "Error: there are 4001 fragments, but dTROV can only handle 4000.");
    EXPECT_TRUE(prompter_->messages().empty());
}

// The pattern cluster program takes at most 2000 rows, with a names row or without one: a table of
// 2000 is prepared (counted as every table is), one of 2001 refused by its rows before anything
// is written. The fragment cluster program takes the 2001.
TEST_F(TablePreparation, ThePatternClusterProgramsLimitCountsTheRowsAlone) {
    std::string rows;
    for (int k = 1; k <= 2001; ++k)
        rows += "S" + std::to_string(k) + "\t" + std::to_string(12 + k % 7) + ".4\t" + std::to_string(k % 5) + ".02\n";
    const std::string names = "Sample\tLength\tWidth\n", last = "S2001\t";
    const std::string atTheLimit = rows.substr(0, rows.find(last));
    // The refusal says how line 1 was taken.
    auto refusal = [](bool named) {
        return " cannot be clustered: it holds 2001 rows (" +
               std::string(named ? "line 1 names the columns" : "no line names the columns") +
               "), but the pattern cluster program, which clusters this run, can only handle 2000 rows (with a names "
               "row or without one).\r\nSplit the table, or leave rows out, and start the run again.";
    };
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "names row" : "no names row");
        Prefs().DBThaveVariableNames = named ? 1 : 0;
        const std::string head = named ? names : "";
        WriteFile(in_ / "limit.dat", head + atTheLimit);
        EXPECT_EQ(PrepareFragmentRun((in_ / "limit.dat").string(), Out(), true, true, ControlForm::Pattern),
                  2000 + 1 + (named ? 1 : 0));
        fs::remove(out_ / "generate_matrix.dat");
        WriteFile(in_ / "over.dat", head + rows);
        EXPECT_EQ(PrepareFragmentRun((in_ / "over.dat").string(), Out(), true, true, ControlForm::Pattern), 1);
        EXPECT_EQ(PreparationRefusal(), "Sorry, " + (in_ / "over.dat").string() + refusal(named));
        EXPECT_FALSE(fs::exists(out_ / "generate_matrix.dat"));
        EXPECT_TRUE(prompter_->messages().empty());
        EXPECT_EQ(PrepareFragmentRun((in_ / "over.dat").string(), Out(), true, true, ControlForm::Fragment),
                  2001 + 1 + (named ? 1 : 0));
        fs::remove(out_ / "generate_matrix.dat");
    }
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
