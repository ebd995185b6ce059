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

const std::vector<std::string> kFolder = {"s1.raw", "s10.raw", "s2.raw", "s3.raw"};

TEST(PairRowsByName, EveryRowNamingAFileOfItsOwnPairsTheRowsWithTheirFiles) {
    struct Case {
        const char* name;
        std::vector<std::string> files, rows;
        std::vector<std::size_t> rowOf;
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NamePairing pairing = PairRowsByName(c.files, c.rows);
        EXPECT_TRUE(pairing.byName);
        EXPECT_TRUE(pairing.faults.empty()) << pairing.faults.front();
        EXPECT_EQ(pairing.rowOf, c.rowOf);
    }
}

TEST(PairRowsByName, RowsThatNameNoFileStayInTheirPlaces) {
    const NamePairing pairing = PairRowsByName(kFolder, {"A", "B", "s 1", "s4.raw"});
    EXPECT_FALSE(pairing.byName);
    EXPECT_TRUE(pairing.faults.empty());
    EXPECT_TRUE(pairing.rowOf.empty());
}

TEST(PairRowsByName, RowsThatDoNotNameOneFileOfTheirOwnAreNamed) {
    struct Case {
        const char* name;
        std::vector<std::string> files, rows, faults;
    };
    const std::vector<Case> cases = {
        {"a row of another name", kFolder, {"s1.raw", "s2.raw", "s3.raw", "s11.raw"}, {"row 4 \"s11.raw\" names no file", "no row names s10.raw"}},
        {"a row naming two files",
         {"s1.raw", "s1.xy", "s2.raw"},
         {"s1", "s2", "s3"},
         {"row 1 \"s1\" names 2 files: s1.raw, s1.xy", "row 3 \"s3\" names no file", "no row names s1.raw",
          "no row names s1.xy"}},
        {"two rows naming one file",
         kFolder,
         {"s1.raw", "S1", "s2", "s3"},
         {"row 2 \"S1\" names s1.raw, as row 1 does", "no row names s10.raw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NamePairing pairing = PairRowsByName(c.files, c.rows);
        EXPECT_FALSE(pairing.byName);
        EXPECT_EQ(pairing.faults, c.faults);
    }
}

class DataMatrixRowsTest : public RunsTest {};

// The pattern cluster program's data matrix: header values, a weights row, then the rows; a name
// with blanks is in one-word form there, kept as given beside it.
TEST_F(DataMatrixRowsTest, TheRowsAreReadByTheirNamesAsGivenAndWrittenInAnotherOrder) {
    const fs::path folder = Folder("matrix");
    const fs::path file = folder / "generate_matrix.dat";
    std::ofstream(file, std::ios::binary) << "1\r\n2\r\n1\r\n1\t1\t2\r\nAlpha_sample_1\t1\t2\t3\r\nB\t4\t5\t6\r\n"
                                             "C\t7\t8\t9\r\n";
    ASSERT_TRUE(WriteGivenLabels(folder, {{"Alpha_sample_1", "Alpha sample 1"}}));
    DataMatrixRows rows;
    ASSERT_TRUE(ReadDataMatrixRows(file, 3, rows));
    EXPECT_EQ(rows.names, (std::vector<std::string>{"Alpha sample 1", "B", "C"}));
    EXPECT_EQ(rows.head.size(), 4u);
    ASSERT_TRUE(WriteDataMatrixInOrder(file, rows, {2, 0, 1}));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "1\r\n2\r\n1\r\n1\t1\t2\r\nC\t7\t8\t9\r\nAlpha_sample_1\t1\t2\t3\r\nB\t4\t5\t6\r\n");

    // Rows without labels have no names; a file of fewer lines than its rows is no matrix of them.
    std::ofstream(file, std::ios::binary) << "0\r\n2\r\n0\r\n1\t2\r\n3\t4\r\n5\t6\r\n";
    ASSERT_TRUE(ReadDataMatrixRows(file, 3, rows));
    EXPECT_TRUE(rows.names.empty());
    EXPECT_FALSE(ReadDataMatrixRows(file, 5, rows));
}

}  // namespace
}  // namespace trov::app::test
