#include "app/core/given_labels.h"

#include <fstream>
#include <iterator>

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

// The file holds a line per name: a control character of a name is written as a blank, and the
// names read back as written.
TEST(GivenLabels, ControlCharactersOfANameAreWrittenAsBlanks) {
    test::TempFolder folder;
    ASSERT_TRUE(WriteGivenLabels(folder.path(), {{"A_B", "A\rB"}, {"C_D", "C\vD"}}));
    EXPECT_EQ(FileText(folder.path() / kGivenLabelsFile), "A_B\tA B\r\nC_D\tC D\r\n");
    EXPECT_EQ(ReadGivenLabels(folder.path()), (GivenLabels{{"A_B", "A B"}, {"C_D", "C D"}}));
}

}  // namespace given_labels_test
