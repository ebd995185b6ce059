// Which row of a table set goes with which file of a folder set by the rows' names, and the rows of
// a set's data matrix read and written again in the files' order.

#include "app/runs/paired_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/core/given_labels.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;

// Checks how the samples of several sets are matched up by name and how a matrix is put in the
// resulting order. PairRowsByName compares one list of row names with one list of files and gives
// an order, a reason to keep the places, or faults; PairSets applies that choice across a run's
// sets and words the log or the text that stops the run. The matrix test then reads rows by name
// and writes them in an order of the same form. The folder list below is in character order, with
// s10 before s2, so a table in counting order differs from it.
const std::vector<std::string> kFolder = {"s1.raw", "s10.raw", "s2.raw", "s3.raw"};

TEST(PairRowsByName, EveryRowNamingAFileOfItsOwnPairsTheRowsWithTheirFiles) {
    // Entry i of rowOf is the row that goes with file i, both from 0. For the files s1, s10, s2,
    // s3 and the rows s1, s2, s3, s10 it is 0, 3, 1, 2: the second file takes the last row.
    struct Case {
        const char* name;
        std::vector<std::string> files, rows;
        std::vector<std::size_t> rowOf;
        // Left at its default where rows name files; the last case sets it, as there both lists
        // are rows of tables.
        PairedNouns nouns = {};
    };
    // Several cases fix which likeness wins. The row "a.raw" could mean a.raw, or a.raw.xy without
    // its extension, and takes the whole name. With A.xy beside a.xy, the row "a" goes to a.xy, as
    // the same case comes before a match that ignores it.
    const std::vector<Case> cases = {
        {"in the table's order", kFolder, {"s1.raw", "s2.raw", "s3.raw", "s10.raw"}, {0, 3, 1, 2}},
        {"without extension, any case, blanks around",
         kFolder,
         {" S10 ", "s3", "s1.RAW", "s2"},
         {2, 0, 3, 1}},
        {"the whole name before the name without extension",
         {"a.raw", "a.raw.xy", "b.raw"},
         {"a.raw.xy", "b", "a.raw"},
         {2, 0, 1}},
        {"names with blanks, also in their one-word form",
         {"Alpha sample 1.raw", "Alpha sample 2.raw", "Beta.xy"},
         {"Alpha_sample_2", "Beta", "alpha sample 1"},
         {2, 0, 1}},
        {"in the folder's order", kFolder, kFolder, {0, 1, 2, 3}},
        {"the instrument's names beside the exports",
         {"s1.xy", "s10.xy", "s11.xy", "s12.xy", "s2.xy", "s3.xy"},
         {"s1.raw", "s2.raw", "s3.raw", "s10.raw", "s11.raw", "s12.raw"},
         {0, 3, 4, 5, 1, 2}},
        {"an exact name before one alike but for case",
         {"A.xy", "a.xy", "B.xy", "b.xy"},
         {"A.xy", "B.xy", "a.xy", "b.xy"},
         {0, 2, 1, 3}},
        {"exact without extension before alike but for case",
         {"A.xy", "a.xy", "B.xy", "b.xy"},
         {"a", "b", "A", "B"},
         {2, 0, 3, 1}},
        {"full paths, Windows' and others', name the files their last parts name",
         {"Mazda RX4.xy", "Mazda RX4 Wag.xy", "s10.xy", "s2.xy"},
         {"/data/xrd/s2.raw", "D:\\XRD\\2026\\Mazda RX4 Wag.raw", "D:\\XRD\\2026\\Mazda RX4.raw", "C:/runs/S10"},
         {2, 1, 3, 0}},
        {"the rows of a table named by the rows of another",
         {"S1", "S2", "S3", "S10", "S11", "S12"},
         {"S10", "S1", "S12", "S2", "S11", "S3"},
         {1, 3, 5, 0, 4, 2},
         {"row", "row", false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NamePairing pairing = PairRowsByName(c.files, c.rows, c.nouns);
        EXPECT_TRUE(pairing.byName);
        // The message calls front() on the faults, which is sound because the macro evaluates it
        // only after the check has failed, when there is at least one.
        EXPECT_TRUE(pairing.faults.empty()) << pairing.faults.front();
        EXPECT_EQ(pairing.rowOf, c.rowOf);
    }
}

TEST(PairRowsByName, RowsThatNameNoFileStayInTheirPlaces) {
    std::vector<std::string> numbered, rows;
    for (int k = 1; k <= 12; ++k) {
        // Single digits get a leading zero in the file names but not in the rows. Names are
        // compared as text, so "1" does not name 01.xy, while "10", "11" and "12" name the files
        // at their own places; hence the 3 expected below.
        numbered.push_back((k < 10 ? "0" : "") + std::to_string(k) + ".xy");
        rows.push_back(std::to_string(k));
    }
    struct Case {
        const char* name;
        std::vector<std::string> files, rows;
        // The number of rows that name some file. A row naming two files counts once, as "s1" does
        // in the last case.
        std::size_t naming;
    };
    // In these cases no row points away from its own place, so the places are kept without a
    // fault. "2.1" must not be read as "2" with an extension, or it would name 2.xy from the first
    // row and turn the case into a fault.
    const std::vector<Case> cases = {
        {"no row names a file", kFolder, {"A", "B", "s 1", "s4.raw"}, 0},
        {"a spreadsheet's numbers of numbered files", numbered, rows, 3},
        {"IDs of which one is a file's name", {"A.xy", "B.xy", "C.xy", "D.xy"}, {"A", "X", "Y", "Z"}, 1},
        {"numbers with a decimal part are no names with an extension",
         {"1.xy", "2.xy", "3.xy"},
         {"2.1", "1.1", "3.1"},
         0},
        {"a row naming two files, its own among them", {"s1.raw", "s1.xy", "s2.raw"}, {"s1", "t", "u"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NamePairing pairing = PairRowsByName(c.files, c.rows);
        // The three outcomes are told apart by these fields: an order with byName, neither order
        // nor faults when the places stay, or faults together with elsewhere.
        EXPECT_FALSE(pairing.byName);
        EXPECT_TRUE(pairing.faults.empty()) << pairing.faults.front();
        EXPECT_TRUE(pairing.rowOf.empty());
        EXPECT_FALSE(pairing.elsewhere);
        EXPECT_EQ(pairing.naming, c.naming);
    }
}

TEST(PairRowsByName, RowsThatDoNotNameOneFileOfTheirOwnAreNamed) {
    struct Case {
        const char* name;
        std::vector<std::string> files, rows, faults;
        // The first row that names a file at another place, and that file, both from 0. In the
        // first case it is row 1, "s2", and file 2, s2.raw; the fault texts count rows from 1.
        std::pair<std::size_t, std::size_t> elsewhere;
    };
    // Faults of rows come first, in row order, then the files left without a row. A row that names
    // two files settles neither, so s1.raw and s1.xy are both reported as unnamed in the second
    // case.
    const std::vector<Case> cases = {
        {"a row of another name",
         kFolder,
         {"s1.raw", "s2.raw", "s3.raw", "s11.raw"},
         {"row 4 \"s11.raw\" names no file", "no row names s10.raw"},
         {1, 2}},
        {"a row naming two files",
         {"s1.raw", "s1.xy", "s2.raw"},
         {"s1", "s2", "s3"},
         {"row 1 \"s1\" names 2 files: s1.raw, s1.xy", "row 3 \"s3\" names no file", "no row names s1.raw",
          "no row names s1.xy"},
         {1, 2}},
        {"two rows naming one file",
         kFolder,
         {"s1.raw", "S1", "s2", "s3"},
         {"row 2 \"S1\" names s1.raw, as row 1 does", "no row names s10.raw"},
         {1, 0}},
        {"a spreadsheet's numbers of files numbered without zeros",
         {"1.xy", "10.xy", "2.xy"},
         {"01", "02", "10"},
         {"row 1 \"01\" names no file", "row 2 \"02\" names no file", "no row names 1.xy", "no row names 2.xy"},
         {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NamePairing pairing = PairRowsByName(c.files, c.rows);
        EXPECT_FALSE(pairing.byName);
        EXPECT_EQ(pairing.faults, c.faults);
        // Must hold before the value is read on the next line, as reading an empty optional is
        // undefined.
        ASSERT_TRUE(pairing.elsewhere);
        EXPECT_EQ(*pairing.elsewhere, c.elsewhere);
    }
}

// Builds a set as a folder gives it: its noun "file" goes into the log's sentences, and its two
// closing flags are the reverse of a table's. In these tests a folder's order stays and the other
// sets are fitted to it.
PairedSet Folder(const std::string& title, std::vector<std::string> files) {
    return {title, "file", std::move(files), false, true};
}

// An empty list of rows stands for a table without names, which can be paired by place alone.
PairedSet Table(const std::string& title, std::vector<std::string> rows) {
    return {title, "row", std::move(rows), true, false};
}

// The sets of a run are paired with the first named set whose order stays: each set is put in
// its order where its names pair every sample, kept in its own where they agree with the places,
// and the run stops where they send samples elsewhere; the run log says which.
TEST(PairSets, EachSetIsPairedByNameOrByPlaceAndTheLogSaysWhich) {
    const PairedSet folder = Folder("data set 1 (Powder XRD)", kFolder);
    struct Case {
        const char* name;
        std::vector<PairedSet> sets;
        // Pairs of a set's index from 0 and the order for its rows, in the form of rowOf. A set
        // that stays as it is has no entry, so an empty list means nothing is to be moved.
        std::vector<std::pair<std::size_t, std::vector<std::size_t>>> reorder;
        std::vector<std::string> log;
    };
    // The order to follow is not simply that of the first set: with a table before a folder, the
    // table at index 0 is the one rearranged. Between two tables the first one leads. Sets without
    // names give a single log line for the whole run, otherwise there is one line for each set
    // paired with the leading one.
    const std::vector<Case> cases = {
        {"a table named by the files after the folder",
         {folder, Table("data set 2 (Numeric)", {"s1", "s2", "s3", "s10"})},
         {{1, {0, 3, 1, 2}}},
         {"The rows of data set 2 (Numeric) name the files of data set 1 (Powder XRD): each row is paired with the "
          "file it names, not by its place in the table."}},
        {"a table before the folder",
         {Table("data set 1 (Numeric)", {"s1", "s2", "s3", "s10"}), Folder("data set 2 (Powder XRD)", kFolder)},
         {{0, {0, 3, 1, 2}}},
         {"The rows of data set 1 (Numeric) name the files of data set 2 (Powder XRD): each row is paired with the "
          "file it names, not by its place in the table."}},
        {"two tables",
         {Table("data set 1 (Numeric)", {"S1", "S2", "S3", "S10", "S11", "S12"}),
          Table("data set 2 (Numeric)", {"S10", "S1", "S12", "S2", "S11", "S3"})},
         {{1, {1, 3, 5, 0, 4, 2}}},
         {"The rows of data set 2 (Numeric) name the rows of data set 1 (Numeric): each row is paired with the row "
          "it names, not by its place in the table."}},
        {"two folders of the same samples",
         {folder, Folder("data set 2 (Raman)", {"S1.txt", "S10.txt", "S2.txt", "S3.txt"})},
         {},
         {"The files of data set 2 (Raman) name the files of data set 1 (Powder XRD): each file is paired with the "
          "file it names, the file at its own place."}},
        {"rows without names",
         {folder, Table("data set 2 (Numeric)", {})},
         {},
         {"The rows of data set 2 (Numeric) are paired with the files of data set 1 (Powder XRD) by their places, as "
          "they carry no names: row 1 with s1.raw, row 2 with s10.raw, row 3 with s2.raw, and so on."
          " A folder's files have the places of their names in character order (\"sample_10\" before "
          "\"sample_2\")."}},
        {"rows of IDs",
         {folder, Table("data set 2 (Numeric)", {"s1", "X", "Y", "Z"}),
          Table("data set 3 (Numeric)", {"A", "B", "C", "D"})},
         {},
         {"The rows of data set 2 (Numeric) are paired with the files of data set 1 (Powder XRD) by their places, as "
          "each of them that names one of those files (1 of 4) names the file at its own place: row 1 \"s1\" with "
          "s1.raw, row 2 \"X\" with s10.raw, row 3 \"Y\" with s2.raw, and so on."
          " A folder's files have the places of their names in character order (\"sample_10\" before "
          "\"sample_2\").",
          "The rows of data set 3 (Numeric) are paired with the files of data set 1 (Powder XRD) by their places, "
          "none of them naming one of those files: row 1 \"A\" with s1.raw, row 2 \"B\" with s10.raw, row 3 \"C\" "
          "with s2.raw, and so on."
          " A folder's files have the places of their names in character order (\"sample_10\" before "
          "\"sample_2\")."}},
        {"no names",
         {Table("data set 1 (Numeric)", {}), Table("data set 2 (Numeric)", {})},
         {},
         {"The samples of the data sets carry no names: they are paired by their places, the first of each set with "
          "the first of the others, and so on."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SetsPairing pairing = PairSets(c.sets);
        EXPECT_FALSE(pairing.stop) << pairing.text;
        // Checked along with the log, so that a sentence promising pairing by name cannot pass
        // without the order that brings it about.
        EXPECT_EQ(pairing.reorder, c.reorder);
        EXPECT_EQ(pairing.log, c.log);
    }
}

TEST(PairSets, NamesThatSendSamplesElsewhereStopTheRunSayingHowToPairThemByPlace) {
    // Three of four rows name files, and "s2" in the second place names the third file. Keeping
    // the places would contradict that name, and pairing by name would leave "s11" and s10.raw
    // without partners, so neither way is taken.
    const SetsPairing rows = PairSets(
        {Folder("data set 1 (Powder XRD)", kFolder), Table("data set 2 (Numeric)", {"s1", "s2", "s3", "s11"})});
    EXPECT_TRUE(rows.stop);
    // The text quotes the first misplaced row counted from 1, row 2 and file 3, then lists the
    // faults on indented lines, and ends with both ways out: correcting the names, or giving names
    // that do not clash with the places.
    EXPECT_EQ(rows.text,
              "Sorry, the rows of data set 2 (Numeric) name files of data set 1 (Powder XRD) other than the file at "
              "their place (row 2 \"s2\" names s2.raw, file 3), but not every row names one file of its own:\r\n"
              "\trow 4 \"s11\" names no file\r\n\tno row names s10.raw\r\n"
              "The data sets of a run are paired sample by sample: rows that name the files are paired with the files "
              "they name, so each row must name the file of its sample (with or without its extension). Correct the "
              "names, and run again. To pair each row with the file at its place instead, give the rows names that "
              "name no file of data set 1 (Powder XRD), or each the name of the file at its place.\r\n"
              "Unable to continue run.");
    // A stopped pairing hands back neither log lines nor orders, so nothing can be applied from
    // it.
    EXPECT_TRUE(rows.log.empty());
    EXPECT_TRUE(rows.reorder.empty());

    // A folder's files cannot be put in another order.
    const SetsPairing folders = PairSets({Folder("data set 1 (Powder XRD)", {"a.b.xy", "a.xy"}),
                                          Folder("data set 2 (Raman)", {"a.abc", "a.b.abc"})});
    // These names pair completely, but the extensions change their order: a.b.xy sorts before
    // a.xy, while a.abc sorts before a.b.abc. A table in this state would be rearranged; two
    // folders stop the run.
    EXPECT_TRUE(folders.stop);
    EXPECT_NE(folders.text.find("the files of data set 2 (Raman) name files of data set 1 (Powder XRD) other than the "
                                "file at their place (a.abc names a.xy, file 2), and the files of data set 2 (Raman) "
                                "cannot be put in another order"),
              std::string::npos)
        << folders.text;
    EXPECT_TRUE(folders.reorder.empty());

    // Folders the user chose to pair by their places, told that their names differ, stay so.
    PairedSet chosen = Folder("data set 2 (Raman)", {"s2.txt", "x.txt", "y.txt"});
    // Without this the set would send a sample elsewhere, as s2.txt stands first and names s2.xy,
    // the second file.
    chosen.placesChosen = true;
    const SetsPairing places = PairSets({Folder("data set 1 (Powder XRD)", {"s1.xy", "s2.xy", "s3.xy"}), chosen});
    EXPECT_FALSE(places.stop) << places.text;
    // With three samples the whole pairing is listed; the cases with four samples above list three
    // and close with "and so on". The sentence names the user's choice as the reason, not the
    // names.
    EXPECT_EQ(places.log, std::vector<std::string>{"The files of data set 2 (Raman) are paired with the files of data "
                                                   "set 1 (Powder XRD) by their places, as chosen where told that "
                                                   "their names differ: s2.txt with s1.xy, x.txt with s2.xy, y.txt "
                                                   "with s3.xy. A folder's files have the places of their names "
                                                   "in character order (\"sample_10\" before \"sample_2\")."});
}

// Adds nothing to RunsTest but a suite name of its own for the tests on matrix files.
class DataMatrixRowsTest : public RunsTest {};

// The pattern cluster program's data matrix: header values, a weights row, then the rows; a name
// with blanks is in one-word form there, kept as given beside it.
TEST_F(DataMatrixRowsTest, TheRowsAreReadByTheirNamesAsGivenAndWrittenInAnotherOrder) {
    // Inside the fixture this is the member taken from RunsTest, which gives a directory; it hides
    // the function of the same name above that builds a PairedSet.
    const fs::path folder = Folder("matrix");
    const fs::path file = folder / "generate_matrix.dat";
    std::ofstream(file, std::ios::binary) << "1\r\n2\r\n1\r\n1\t1\t2\r\nAlpha_sample_1\t1\t2\t3\r\nB\t4\t5\t6\r\n"
                                             "C\t7\t8\t9\r\n";
    // Stores the name as given for the one-word label in the same folder. ReadDataMatrixRows finds
    // it there, so the first row is called "Alpha sample 1", while B and C, which have no entry,
    // keep their labels.
    ASSERT_TRUE(WriteGivenLabels(folder, {{"Alpha_sample_1", "Alpha sample 1"}}));
    DataMatrixRows rows;
    ASSERT_TRUE(ReadDataMatrixRows(file, 3, rows));
    EXPECT_EQ(rows.names, (std::vector<std::string>{"Alpha sample 1", "B", "C"}));
    // Three header values and the weights row. They are kept apart from the rows so that they can
    // be written back unchanged ahead of them.
    EXPECT_EQ(rows.head.size(), 4u);
    // The order says which old row comes at each place: 2, 0, 1 puts C first, then the Alpha row,
    // then B. This is the form of rowOf, so an order from the pairing fits here.
    ASSERT_TRUE(WriteDataMatrixInOrder(file, rows, {2, 0, 1}));
    std::ifstream in(file, std::ios::binary);
    // The comparison covers the bytes: line ends stay as they were, and the label stays in its
    // one-word form although rows.names holds the name with blanks.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "1\r\n2\r\n1\r\n1\t1\t2\r\nC\t7\t8\t9\r\nAlpha_sample_1\t1\t2\t3\r\nB\t4\t5\t6\r\n");

    // Rows without labels have no names; a file of fewer lines than its rows is no matrix of them.
    std::ofstream(file, std::ios::binary) << "0\r\n2\r\n0\r\n1\t2\r\n3\t4\r\n5\t6\r\n";
    // The same rows object is used again, so the names of the earlier read must be cleared and not
    // left standing.
    ASSERT_TRUE(ReadDataMatrixRows(file, 3, rows));
    EXPECT_TRUE(rows.names.empty());
    // The file has seven lines, and four of them come before the rows, so five rows cannot be
    // there.
    EXPECT_FALSE(ReadDataMatrixRows(file, 5, rows));
}

}  // namespace
}  // namespace trov::app::test
