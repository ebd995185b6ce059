#include "app/core/given_labels.h"

#include <fstream>
#include <iterator>
#include <set>

#include "app/core/tests/core_test_support.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace given_labels_test {

std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A name holding what the cluster programs part a line at, or a control character that a line
// cannot show (a carriage return, a vertical tab, DEL), goes as one item with "_" in its place.
TEST(GivenLabels, TheOneWordFormReplacesBlanksCommasAndControlCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Alpha sample 1", "Alpha_sample_1"}, {"Smith, J", "Smith__J"},   {"A\tB", "A_B"},
        {"A\rB", "A_B"},                      {"A\vB", "A_B"},            {"A\fB\x01", "A_B_"},
        {"A\x7f", "A_"},                      {"\"quoted", "_quoted"},    {"'quoted", "_quoted"},
        {"caf\xc3\xa9 1", "caf\xc3\xa9_1"},   {"A_1", "A_1"},
    };
    for (const auto& [given, word] : cases) {
        EXPECT_EQ(ClusterReadableLabel(given), word) << given;
        EXPECT_EQ(HoldsControlCharacter(given), given.find_first_of("\t\r\v\f\x01\x7f") != std::string::npos) << given;
    }
}

// The files hold a line per name: a control character of a name is written as a blank, and the
// names read back as written.
TEST(GivenLabels, ControlCharactersOfANameAreWrittenAsBlanks) {
    test::TempFolder folder;
    ASSERT_TRUE(WriteGivenLabels(folder.path(), {{"A_B", "A\rB"}, {"C_D", "C\vD"}}));
    EXPECT_EQ(FileText(folder.path() / kGivenLabelsFile), "A_B\tA B\r\nC_D\tC D\r\n");
    EXPECT_EQ(ReadGivenLabels(folder.path()), (GivenLabels{{"A_B", "A B"}, {"C_D", "C D"}}));
    ASSERT_TRUE(WriteGivenColumnNames(folder.path(), {{"W_2", "W\r2"}, {"W_1", "W 1"}}));
    EXPECT_EQ(FileText(folder.path() / kGivenColumnNamesFile), "W_2\tW 2\r\nW_1\tW 1\r\n");
    EXPECT_EQ(ReadGivenColumnNames(folder.path()), (GivenColumnNames{{"W_2", "W 2"}, {"W_1", "W 1"}}));
    ASSERT_TRUE(WriteGivenColumnNames(folder.path(), {}));
    EXPECT_FALSE(fs::exists(folder.path() / kGivenColumnNamesFile));
}

// What a results window shows for a result set's labels: the objects' set by the rows' names, the
// variables' set by the columns' in their place, a label that is not its column's as it is.
TEST(GivenLabels, AResultSetShowsItsRowsOrItsColumnsAsGiven) {
    test::TempFolder folder;
    ASSERT_TRUE(WriteGivenLabels(folder.path(), {{"Alpha_1", "Alpha 1"}}));
    ASSERT_TRUE(WriteGivenColumnNames(folder.path(), {{"Width_of_rin", "Width of ring 1"},
                                                      {"Width_of_rin", "Width of ring 2"},
                                                      {"Length", "Length"}}));
    EXPECT_EQ(NamesAsGiven(folder.path(), false, {"Alpha_1   ", "", "Beta"}),
              (std::vector<std::string>{"Alpha 1", "", "Beta"}));
    // The variables' labels file holds the columns and then the rows.
    EXPECT_EQ(NamesAsGiven(folder.path(), true, {"Width_of_rin", "Width_of_rin", "Height", "Alpha_1"}),
              (std::vector<std::string>{"Width of ring 1", "Width of ring 2", "Height", "Alpha_1"}));
    EXPECT_EQ(NamesAsGiven(folder.path() / "none", true, {"Width_of_rin"}), (std::vector<std::string>{"Width_of_rin"}));
}

// A combination's rows show by the names of the set whose labels it took; a combination whose
// labels are no set's, or that keeps names of its own, is left as it is.
TEST(GivenLabels, ACombinationKeepsTheNamesOfTheSetWhoseLabelsItTook) {
    test::TempFolder folder;
    const fs::path one = folder.path() / "Num1", two = folder.path() / "Num2", both = folder.path() / "Num1&Num2";
    for (const fs::path& f : {one, two, both}) fs::create_directories(f);
    auto write = [](const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; };
    write(one / "labels.dat", "A_01\r\nA_02\r\n");
    write(two / "labels.dat", "B_01\r\nB_02\r\n");
    ASSERT_TRUE(WriteGivenLabels(one, {{"A_01", "A sample 1"}, {"A_02", "A sample 2"}}));
    ASSERT_TRUE(WriteGivenLabels(two, {{"B_01", "B sample 1"}, {"B_02", "B sample 2"}}));
    struct Case {
        std::string labels, own, kept;
    };
    const std::vector<Case> cases{
        {"B_01\r\nB_02\r\n", "", "B_01\tB sample 1\r\nB_02\tB sample 2\r\n"},
        {"A_01\r\nB_02\r\n", "", ""},
        {"A_01\r\nA_02\r\n", "A_01\tOwn\r\n", "A_01\tOwn\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels);
        fs::remove(both / kGivenLabelsFile);
        write(both / "labels.dat", c.labels);
        if (!c.own.empty()) write(both / kGivenLabelsFile, c.own);
        EXPECT_TRUE(KeepGivenLabelsOfSet(both, {one, two, {}, {}}));
        EXPECT_EQ(FileText(both / kGivenLabelsFile), c.kept);
    }
}

// The labels of the rows' names: each name's one-word form cut to 24 characters; names that
// would so be alike, numbered in their order within the width, the same name the same label.
TEST(GivenLabels, NamesCutAlikeGetLabelsThatDiffer) {
    struct Case {
        const char* title;
        std::vector<std::string> names, labels;
    };
    const std::vector<Case> cases{
        {"short names as they are", {"A 1", "B", "A 1"}, {"A_1", "B", "A_1"}},
        {"a long name alone is cut", {"Measurement 2026-01-05 run 001", "B"}, {"Measurement_2026-01-05_r", "B"}},
        {"names cut alike are numbered",
         {"Copper alloy sample heated 1", "Brass", "Copper alloy sample heated 2", "Copper alloy sample heated 1"},
         {"Copper_alloy_sample_h_01", "Brass", "Copper_alloy_sample_h_02", "Copper_alloy_sample_h_01"}},
        {"names alike in their one-word form", {"A B", "A_B", "A,B"}, {"A_B_01", "A_B_02", "A_B_03"}},
        {"a number another name holds is passed over", {"X 1", "X_1_01", "X,1"}, {"X_1_02", "X_1_01", "X_1_03"}},
        {"a hundred and more", {}, {}},
        {"a character of several bytes is not parted",
         {"Messung aus Stadt K \xc3\xb6ln 1", "Messung aus Stadt K \xc3\xb6ln 2"},
         {"Messung_aus_Stadt_K__01", "Messung_aus_Stadt_K__02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<std::string> names = c.names, labels = c.labels;
        if (names.empty())
            for (int k = 1; k <= 120; ++k) {
                names.push_back("Measurement 2026-01-05 run " + std::to_string(k));
                labels.push_back(k < 10    ? "Measurement_2026-01-0_0" + std::to_string(k)
                                 : k < 100 ? "Measurement_2026-01-0_" + std::to_string(k)
                                           : "Measurement_2026-01-_" + std::to_string(k));
            }
        EXPECT_EQ(DistinctClusterLabels(names), labels);
    }
}

// Rows that share a name: each row after the first with that name is shown numbered as a repeat,
// by the first number that makes a name no row has; the labels of the names so shown are the
// rows' own, no two alike, within the cluster programs' width.
TEST(GivenLabels, EveryRowGetsANameAndALabelOfItsOwn) {
    struct Case {
        const char* title;
        std::vector<std::string> names, shown, labels;
    };
    const std::string copper = "Copper alloy sample heated ", run = "Measurement 2026-01-05 run 00";
    const std::vector<Case> cases{
        {"names of their own stand", {"A 1", "B"}, {"A 1", "B"}, {"A_1", "B"}},
        {"a repeat is numbered", {"Sample", "Sample", "C", "Sample"}, {"Sample", "Sample_01", "C", "Sample_02"},
         {"Sample", "Sample_01", "C", "Sample_02"}},
        {"a repeat apart from its first row", {"A", "B", "A"}, {"A", "B", "A_01"}, {"A", "B", "A_01"}},
        {"a number another row's name holds is passed over", {"A", "A", "A_01"}, {"A", "A_02", "A_01"},
         {"A", "A_02", "A_01"}},
        {"a long name repeated", {copper + "1", copper + "1", copper + "2"}, {copper + "1", copper + "1_01", copper + "2"},
         {"Copper_alloy_sample_h_01", "Copper_alloy_sample_h_02", "Copper_alloy_sample_h_03"}},
        {"a numbered long name repeated", {run + "1", run + "2", run + "2", run + "3"},
         {run + "1", run + "2", run + "2_01", run + "3"},
         {"Measurement_2026-01-0_01", "Measurement_2026-01-0_02", "Measurement_2026-01-0_03",
          "Measurement_2026-01-0_04"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::vector<std::string> shown = RowNamesApart(c.names);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(DistinctClusterLabels(shown), c.labels);
    }
    // Many repeats of names cut alike, and names that hold the numbers of repeats.
    std::vector<std::string> names;
    for (int k = 0; k < 300; ++k) names.push_back(k % 3 == 0 ? run + std::to_string(k % 7) : copper + "1_0" + std::to_string(k % 4));
    const std::vector<std::string> labels = DistinctClusterLabels(RowNamesApart(names));
    ASSERT_EQ(labels.size(), names.size());
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
    for (const std::string& label : labels) EXPECT_LE(label.size(), kClusterLabelWidth) << label;
}

// A name is cut at the cluster programs' width without parting a character written in several
// bytes of UTF-8; bytes of another encoding that would continue such a character (Latin-1's "µ",
// 0xB5) are no part of one and are cut where they stand: a name of them keeps a label.
TEST(GivenLabels, ACutPartsNoUtf8CharacterAndKeepsTheBytesOfAnotherEncoding) {
    struct Case {
        std::string text;
        std::size_t width;
        std::string cut;
    };
    const std::string latin1(30, '\xb5');
    const std::vector<Case> cases{
        {"abcd", 3, "abc"},
        {"ab\xc3\xb6", 3, "ab"},
        {"a\xe2\x82\xac", 3, "a"},
        {"\xf0\x9f\x98\x80x", 4, "\xf0\x9f\x98\x80"},
        {"ab\xf0\x9f\x98\x80", 5, "ab"},
        {latin1, 24, latin1.substr(0, 24)},
        {"S\xb5\xb5\xb5", 2, "S\xb5"},
        {"\xc3\xb6\xb5\xb5", 3, "\xc3\xb6\xb5"},
    };
    for (const Case& c : cases) EXPECT_EQ(CutToWidth(c.text, c.width), c.cut) << c.text << " " << c.width;
    EXPECT_EQ(DistinctClusterLabels({latin1, "S2", latin1 + "2"}),
              (std::vector<std::string>{latin1.substr(0, 21) + "_01", "S2", latin1.substr(0, 21) + "_02"}));
}

}  // namespace given_labels_test
