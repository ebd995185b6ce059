// Row names that hold blanks, as people write them: the data matrix gets each name in a form
// both cluster programs read as one item, and the names as given are kept beside it.

#include "app/core/given_labels.h"
#include "fragment_prep_test_support.h"

namespace trov::app::test {
namespace {

// Runs small tables through PrepareFragmentRun and compares what it leaves in the output folder:
// the matrix, the files of given names and the run log. Two table-driven tests cover row names and
// column names; each case writes t.dat, clears the log, prepares the table and reads the results
// back. The remaining tests take damaged tables from disk and a second run into the same folder.
// They share the fixture's input and output folders and the global settings, so each case sets the
// preferences it depends on before its run.
class RowNamePreparation : public PrepTest {
protected:
    // Reads the file anew at each call, so it must be called after the run whose messages are
    // wanted.
    std::string Log() const { return ReadFile(out_ / "TROVlog.txt"); }
};

// One table and what its preparation must leave. An empty given means that no name had to be
// altered, so that neither the file of given names nor the log message may appear.
struct RowNamesCase {
    const char* what;
    std::string table;
    ControlForm reader;
    std::vector<std::string> rows;  // the matrix after its header values and the lines ahead of the rows
    GivenLabels given;
};

// The items a cluster program finds on a row: parted at blanks, tabs and commas.
std::size_t RowItems(const std::string& row) {
    // Counts the places where an item starts: a character that is no separator, at the start of
    // the row or right after a separator. "A_01\t1\t2" gives 3 and "A 01\t1\t2" gives 4, while
    // several separators in a row add nothing.
    std::size_t items = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
        // The test for i == 0 comes first, so row[i - 1] is never read before the start of the
        // row.
        if (!separator(row[i]) && (i == 0 || separator(row[i - 1]))) ++items;
    }
    return items;
}

TEST_F(RowNamePreparation, NamesHoldingBlanksGoAsOneItemAndAreKeptAsGiven) {
    const auto F = ControlForm::Fragment;
    const auto P = ControlForm::Pattern;
    // Blanks, commas and control characters each become one "_", so "Smith, " turns into
    // "Smith__". Control characters are kept as blanks in the given name. Where "A 1" and "A_1"
    // would both be written A_1, they become A_1_01 and A_1_02, and the second gets an entry too
    // although it held no blank. The long name of 27 characters is cut to 24. The literal "C\x01"
    // "D" is in two parts because a hex escape would otherwise take the D as a further digit.
    const std::vector<RowNamesCase> cases = {
        {"names with blanks, rows parted by tabs",
         "Refcode\tv1\tv2\nAlpha sample 1\t1\t2\nBeta sample 1\t3\t4\n", F,
         {"Alpha_sample_1\t1\t2", "Beta_sample_1\t3\t4"},
         {{"Alpha_sample_1", "Alpha sample 1"}, {"Beta_sample_1", "Beta sample 1"}}},
        {"the same for the pattern cluster program",
         "Refcode\tv1\tv2\nAlpha sample 1\t1\t2\nBeta sample 1\t3\t4\nGamma\t5\t6\n", P,
         {"Alpha_sample_1\t1\t2", "Beta_sample_1\t3\t4", "Gamma\t5\t6"},
         {{"Alpha_sample_1", "Alpha sample 1"}, {"Beta_sample_1", "Beta sample 1"}}},
        {"one value after a name of three words",
         "Refcode\tv\nAlpha sample 1\t0.3\nBeta sample 1\t0.9\n", F,
         {"Alpha_sample_1\t0.3", "Beta_sample_1\t0.9"},
         {{"Alpha_sample_1", "Alpha sample 1"}, {"Beta_sample_1", "Beta sample 1"}}},
        {"names in double quotes, rows parted by blanks",
         "Refcode v1 v2\n\"Alpha sample 1\" 1 2\n\"B1\" 3 4\nC1 5 6\n", P,
         {"Alpha_sample_1 1 2", "B1 3 4", "C1 5 6"},
         {{"Alpha_sample_1", "Alpha sample 1"}}},
        {"a quoted name with a comma and a doubled quote",
         "Refcode\tv1\tv2\n\"Smith, \"\"J\"\"\"\t1\t2\nB1\t3\t4\n", F,
         {"Smith__\"J\"\t1\t2", "B1\t3\t4"},
         {{"Smith__\"J\"", "Smith, \"J\""}}},
        {"lines of nothing but tabs between the rows",
         "Refcode\tv1\tv2\n\t\t\nA 01\t1\t2\n\t\t\nA 02\t3\t4\n\t\t\n", F,
         {"A_01\t1\t2", "A_02\t3\t4"},
         {{"A_01", "A 01"}, {"A_02", "A 02"}}},
        {"rows parted by blanks, their names ending at the first",
         "Refcode v1 v2\nA 3 4\nB 5 6\n", F, {"A 3 4", "B 5 6"}, {}},
        {"a repeated name with a blank gets its suffix",
         "Refcode\tv1\tv2\nA 01\t1\t2\nA 01\t3\t4\n", F,
         {"A_01\t1\t2", "A_01_01\t3\t4"},
         {{"A_01", "A 01"}, {"A_01_01", "A 01_01"}}},
        {"two names written alike are numbered apart",
         "Refcode\tv1\tv2\nA 1\t1\t2\nB 1\t3\t4\nA_1\t5\t6\n", F,
         {"A_1_01\t1\t2", "B_1\t3\t4", "A_1_02\t5\t6"},
         {{"A_1_01", "A 1"}, {"A_1_02", "A_1"}, {"B_1", "B 1"}}},
        {"a carriage return within the line and a vertical tab, rows parted by tabs",
         "Refcode\tv1\tv2\nA\rB\t1\t2\nC\vD\t3\t4\nE\t5\t6\n", F,
         {"A_B\t1\t2", "C_D\t3\t4", "E\t5\t6"},
         {{"A_B", "A B"}, {"C_D", "C D"}}},
        {"the same for the pattern cluster program",
         "Refcode\tv1\tv2\nA\rB\t1\t2\nC\vD\t3\t4\nE\t5\t6\n", P,
         {"A_B\t1\t2", "C_D\t3\t4", "E\t5\t6"},
         {{"A_B", "A B"}, {"C_D", "C D"}}},
        {"control characters in the first word of rows parted by blanks",
         "Refcode v1 v2\nA\rB 1 2\nC\x01" "D 3 4\nE\x7f 5 6\nF 7 8\n", F,
         {"A_B 1 2", "C_D 3 4", "E_ 5 6", "F 7 8"},
         {{"A_B", "A B"}, {"C_D", "C D"}, {"E_", "E "}}},
        {"a carriage return in a name in double quotes",
         "Refcode\tv1\tv2\n\"A\rB\"\t1\t2\nC\t3\t4\n", F,
         {"A_B\t1\t2", "C\t3\t4"},
         {{"A_B", "A B"}}},
        {"a name longer than the cluster programs keep goes as they read it",
         "Refcode\tv1\tv2\nA sample with a long name 1\t1\t2\nB\t3\t4\n", F,
         {"A_sample_with_a_long_nam\t1\t2", "B\t3\t4"},
         {{"A_sample_with_a_long_nam", "A sample with a long name 1"}}},
    };
    for (const RowNamesCase& c : cases) {
        SCOPED_TRACE(c.what);
        Program().NumericDataMode = true;
        Prefs().DBThaveLabels = 1;
        // The setting says there is no names row; the first line of each table is still taken as
        // one because it holds words.
        Prefs().DBThaveVariableNames = 0;
        WriteFile(in_ / "t.dat", c.table);
        // Each case looks for its message in the log, so the messages of the case before must be
        // gone.
        fs::remove(out_ / "TROVlog.txt");
        // A refused table gives 1, and a prepared one gives its row count, which is higher. The
        // assertion stops here because the files read below would not belong to this table.
        ASSERT_GT(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true, true, c.reader), 1);
        const std::vector<std::string> lines = MatrixLines();
        ASSERT_GE(lines.size(), c.rows.size());
        // Taking the rows from the end lets one comparison serve both forms, which put different
        // numbers of lines ahead of them. The size check above keeps the start of this range
        // inside the vector.
        const std::vector<std::string> rows(lines.end() - static_cast<std::ptrdiff_t>(c.rows.size()), lines.end());
        EXPECT_EQ(rows, c.rows);
        // A blank left in a name would give its row one item more than the last expected row has.
        for (const std::string& row : rows) EXPECT_EQ(RowItems(row), RowItems(c.rows.back())) << row;
        EXPECT_EQ(ReadGivenLabels(out_), c.given);
        EXPECT_EQ(fs::exists(out_ / kGivenLabelsFile), !c.given.empty());
        // The four blanks stand for padding after a label, which the lookup has to ignore.
        for (const auto& [label, given] : c.given) EXPECT_EQ(LabelAsGiven(ReadGivenLabels(out_), label + "    "), given);
        // The table itself is kept as it was.
        EXPECT_EQ(ReadFile(out_ / "processed.dat"), c.table);
        const std::string log = Log();
        const std::string said = "Row names holding blanks or commas go to the cluster program with \"_\" in their place";
        EXPECT_EQ(log.find(said) != std::string::npos, !c.given.empty()) << log;
        // When the message is absent both searches give npos, so this holds for the cases without
        // altered names as well.
        EXPECT_EQ(log.find(said), log.rfind(said)) << "said more than once";
        // The example it gives stands on its line, whatever the name held.
        if (const std::size_t at = log.find(said); at != std::string::npos)
            EXPECT_EQ(log.find_first_of("\r\n\v\x01\x7f", at), log.find("\r\n", at)) << log;
    }
}

class ColumnNamePreparation : public RowNamePreparation {};

struct ColumnNamesCase {
    const char* what;
    std::string names;           // the table's first line, over rows of two values
    std::string row;             // the names row the fragment cluster program gets
    // Two columns can share a label here, so an entry is told by its place and not by its label
    // alone.
    GivenColumnNames given;      // kept in column order
};

// The names row goes to the fragment cluster program with one word for each column (which it
// parts at blanks and tabs), and the columns' names as given are kept in their order when one
// had to be altered.
TEST_F(ColumnNamePreparation, NamesHoldingBlanksGoAsOneWordEachAndAreKeptInTheirOrder) {
    // One altered name is enough for all columns to be kept, which is why "Width" has an entry
    // beside "length (mm)". The names row carries the whole altered name, but the kept label is
    // cut to 12 characters: "Width_of_ring_1" and "Width_of_ring_2" both become "Width_of_rin". A
    // type tag such as "(d)" stays in the names row and out of the kept name. A name starting with
    // "(A)" or "Refcode" gets a "_" in front.
    const std::vector<ColumnNamesCase> cases = {
        {"names with blanks, a word over the labels", "Name\tWidth 1\tWidth 2", "Refcode\tWidth_1\tWidth_2",
         {{"Width_1", "Width 1"}, {"Width_2", "Width 2"}}},
        {"no word over the labels", "Width 1\tWidth 2", "Refcode\tWidth_1\tWidth_2",
         {{"Width_1", "Width 1"}, {"Width_2", "Width 2"}}},
        {"an empty cell over the labels", "\tWidth 1\tWidth 2", "Refcode\tWidth_1\tWidth_2",
         {{"Width_1", "Width 1"}, {"Width_2", "Width 2"}}},
        {"a Refcode names row", "refcode\tlength (mm)\tWidth", "refcode\tlength_(mm)\tWidth",
         {{"length_(mm)", "length (mm)"}, {"Width", "Width"}}},
        {"a type tag after a name stays the type", "Name\td 1 (d)\tangle (A)", "Refcode\td_1 (d)\tangle (A)",
         {{"d_1", "d 1"}, {"angle", "angle"}}},
        {"names in double quotes, one with a comma", "\"Name\"\t\"Width 1\"\t\"Width, 2\"",
         "Refcode\tWidth_1\tWidth__2", {{"Width_1", "Width 1"}, {"Width__2", "Width, 2"}}},
        {"control characters", "Name\tW\v1\tW\r2", "Refcode\tW_1\tW_2", {{"W_1", "W 1"}, {"W_2", "W 2"}}},
        {"names alike once cut go by their place", "Name\tWidth of ring 1\tWidth of ring 2",
         "Refcode\tWidth_of_ring_1\tWidth_of_ring_2", {{"Width_of_rin", "Width of ring 1"}, {"Width_of_rin", "Width of ring 2"}}},
        {"names the program would drop", "Name\t(A) first\tRefcode count", "Refcode\t_(A)_first\t_Refcode_count",
         {{"_(A)_first", "(A) first"}, {"_Refcode_cou", "Refcode count"}}},
        {"names that need nothing", "Name\tLength\tWidth", "Refcode\tLength\tWidth", {}},
        {"a names row parted by blanks with type tags", "Refcode d1 (d) d2 (d)", "Refcode d1 (d) d2 (d)", {}},
        {"a names row parted by blanks", "Name Length Width", "Refcode Length Width", {}},
    };
    for (const ColumnNamesCase& c : cases) {
        SCOPED_TRACE(c.what);
        Program().NumericDataMode = true;
        Prefs().DBThaveLabels = 1;
        Prefs().DBThaveVariableNames = 0;
        // The value rows are parted the way the names line is, so that the table is consistent
        // throughout.
        const std::string separator = c.names.find('\t') == std::string::npos ? " " : "\t";
        WriteFile(in_ / "t.dat", c.names + "\nA1" + separator + "1.5" + separator + "2\nB1" + separator + "3" + separator + "-0.4\n");
        fs::remove(out_ / "TROVlog.txt");
        // Two rows and the names row, plus one, make 4.
        ASSERT_EQ(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true, true, ControlForm::Fragment), 4);
        const std::vector<std::string> lines = MatrixLines();
        // Three header values, the query line, the names row and two rows make 7 lines, which puts
        // the names row at index 4.
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[4], c.row);
        EXPECT_EQ(ReadGivenColumnNames(out_), c.given);
        EXPECT_EQ(fs::exists(out_ / kGivenColumnNamesFile), !c.given.empty());
        // The window shows the variables' labels as the cluster program writes them (padded) as given.
        std::vector<std::string> labels, shown;
        for (const auto& [label, given] : c.given) {
            labels.push_back("   " + label);
            shown.push_back(given);
        }
        // With "Width_of_rin" twice among the labels, the right answers can come only from their
        // order.
        EXPECT_EQ(NamesAsGiven(out_, true, labels), shown);
        const std::string log = Log();
        const std::string said = "Column names holding blanks or commas go to the cluster program with \"_\" in their place";
        EXPECT_EQ(log.find(said) != std::string::npos, !c.given.empty()) << log;
        EXPECT_EQ(log.find(said), log.rfind(said)) << "said more than once";
    }
}

// The damaged tables of the fuzzing (first byte 1: labels on, then the table): a name with a
// blank before values parted by tabs.
TEST_F(RowNamePreparation, TheFuzzedTablesWithABlankInANameGoAsOneItem) {
    const fs::path fuzz = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz";
    for (const char* name : {"numeric-blank-in-label.bin", "numeric-blank-in-label-3var.bin"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadFile(fuzz / name);
        // The skip leaves the whole test at the first file that gives no bytes, and it must come
        // before front(), which may not be called on an empty string.
        if (bytes.empty()) GTEST_SKIP() << "no damaged files folder";
        ASSERT_EQ(bytes.front(), '\x01');
        Prefs().DBThaveLabels = 1;
        Prefs().DBThaveVariableNames = 0;
        Program().NumericDataMode = true;
        // The flag byte is dropped, since it is no part of the table.
        WriteFile(in_ / "t.dat", bytes.substr(1));
        ASSERT_GT(PrepareFragmentRun((in_ / "t.dat").string(), Out(), true, true), 1);
        const std::vector<std::string> lines = MatrixLines();
        ASSERT_EQ(lines.size(), 7u);
        // Index 5 is the first row, after three header values, the query line and the names row.
        EXPECT_TRUE(lines[5].starts_with("A_B\t")) << lines[5];
        EXPECT_EQ(RowItems(lines[5]), RowItems(lines[6]));
        EXPECT_EQ(ReadGivenLabels(out_), (GivenLabels{{"A_B", "A B"}}));
    }
}

// A later run into the same folder on a table whose names need nothing leaves no names of the
// earlier one behind, of its rows or of its columns.
TEST_F(RowNamePreparation, ATableWithPlainNamesLeavesNoNamesOfAnEarlierRun) {
    Prefs().DBThaveLabels = 1;
    WriteFile(in_ / "named.dat", "Refcode\tv 1\tv 2\nA 1\t1\t2\nA 2\t2\t3\n");
    // With the third argument false a prepared table gives 0 instead of its row count; a refusal
    // would still give 1.
    ASSERT_EQ(PrepareFragmentRun((in_ / "named.dat").string(), Out(), false, true), 0);
    // Both files have to exist after the first run, or their absence at the end would prove
    // nothing.
    ASSERT_TRUE(fs::exists(out_ / kGivenLabelsFile));
    ASSERT_TRUE(fs::exists(out_ / kGivenColumnNamesFile));
    // These names are exactly what the first table's names were altered to, so an entry left
    // behind would match them.
    WriteFile(in_ / "plain.dat", "Refcode\tv_1\tv_2\nA_1\t1\t2\nA_2\t2\t3\n");
    ASSERT_EQ(PrepareFragmentRun((in_ / "plain.dat").string(), Out(), false, true), 0);
    EXPECT_FALSE(fs::exists(out_ / kGivenLabelsFile));
    EXPECT_FALSE(fs::exists(out_ / kGivenColumnNamesFile));
    // A label without an entry comes back unchanged; a leftover entry would turn "A_1" into "A 1".
    EXPECT_EQ(LabelAsGiven(ReadGivenLabels(out_), "A_1"), "A_1");
}

}  // namespace
}  // namespace trov::app::test
