/*
 * Turns dendrogram text into groups of leaves at a cut level and into the pie file that gives each
 * leaf its group. Tests write small trees into the home folder, group them at a chosen cut, and
 * compare the group numbers or the finished text. A negative cut means that the level comes from
 * the file itself. A tree that cannot be read gives no groups, and the file writer then returns 0
 * and leaves no output.
 */
#include "app/core/pseudo_pie.h"

#include <gtest/gtest.h>

#include "core_test_support.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace {

class PseudoPie : public test::CoreTest {
protected:
    // Trees under the same name overwrite each other, so a test that needs several at once has to
    // name them.
    fs::path Dendrogram(const std::string& text, const std::string& name = "dendrogram.dat") {
        const fs::path file = Home() / name;
        test::WriteFile(file, text);
        return file;
    }
    // An empty result stands for an unreadable tree, since a readable one gives one number per
    // leaf.
    std::vector<std::int32_t> Groups(const std::string& text, float cut) {
        const auto groups = DendrogramGroupsAtCut(Dendrogram(text), cut);
        return groups ? groups->groups : std::vector<std::int32_t>{};
    }
};

const fs::path kData = fs::path(TROV_TEST_DATA_DIR) / "cluster_colours";

}  // namespace

TEST_F(PseudoPie, EngineDendrogramGivesTheGoldenPieFile) {
    fs::copy_file(kData / "dendrogram.dat", Home() / "dendrogram.dat");
    EXPECT_EQ(WritePseudoPieFile(Home() / "dendrogram.dat", "pseudo_pie.dat", -1.0f), 6);
    EXPECT_EQ(test::ReadFile(Home() / "pseudo_pie.dat"), test::ReadFile(kData / "pseudo_pie.expected"));
}

TEST_F(PseudoPie, TheFileLevelAppliesOnlyForANegativeCut) {
    const std::string tree = "0.45 0.2 0.8\n4\nA\nB\nC\nD\n1 2 0.1\n3 4 0.5\n1 3 0.9\n";
    // At the header's 0.45 only the join at 0.1 is below the cut, so A and B share a group while C
    // and D stand alone. A cut of 0.6 also takes in the join at 0.5.
    EXPECT_EQ(Groups(tree, -1.0f), (std::vector<std::int32_t>{1, 1, 2, 3}));
    EXPECT_EQ(Groups(tree, 0.6f), (std::vector<std::int32_t>{1, 1, 2, 2}));
    // Zero is a real cut and does not fall back to the header.
    EXPECT_EQ(Groups(tree, 0.0f), (std::vector<std::int32_t>{1, 2, 3, 4}));
    // Without a header line the cut of a negative level is 1.0: every joined leaf in one group.
    EXPECT_EQ(Groups("4\nA\nB\nC\nD\n1 2 0.1\n3 4 0.5\n1 3 0.9\n", -1.0f), (std::vector<std::int32_t>{1, 1, 1, 1}));
    // A header line that does not hold three numbers makes the file unreadable.
    EXPECT_TRUE(Groups("0.45 0.2\n2\nA\nB\n", -1.0f).empty());
}

TEST_F(PseudoPie, NearlyEqualJoinLevelsFormOneNode) {
    // One node with four children in the order 1, 2, 4, 3, not a chain of three joins.
    const std::string tree = "4\n1\n2\n3\n4\n1 2 0.3001\n1 4 0.3010\n1 3 0.3015\n";
    // Numbers follow the order in the tree but are listed by leaf: leaf 4 comes third and gets 3,
    // leaf 3 comes last and gets 4. The levels differ by 0.0014 at most.
    EXPECT_EQ(Groups(tree, 0.3f), (std::vector<std::int32_t>{1, 2, 4, 3}));
    EXPECT_EQ(Groups(tree, 0.31f), (std::vector<std::int32_t>{1, 1, 1, 1}));
}

TEST_F(PseudoPie, UnjoinedLeavesAndBadJoinLinesStandAlone) {
    // Leaf 2 is never joined and goes after the joined clusters; bad join lines are skipped.
    const std::string tree = "4\nW\nX\nY\nZ\n1 3 0.2\n2 2 0.1\n1 9 0.1\n3 4 1.0\nnot a join\n4 1 0.4\n";
    const auto groups = DendrogramGroupsAtCut(Dendrogram(tree), 1.0f);
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->groups, (std::vector<std::int32_t>{1, 2, 1, 1}));
    EXPECT_EQ(groups->groupCount, 2);
    // The third field of a leaf's line is its group, and the key line names one letter per group.
    EXPECT_EQ(PieDataText(*groups), "KEYTABLE A B \nW 1 1 1.0\nX 1 2 1.0\nY 1 1 1.0\nZ 1 1 1.0\n");
}

TEST_F(PseudoPie, ThirtyOneGroupsNameThirtyOfThem) {
    std::string tree = "31\n";
    // No joins follow the labels, so each leaf is a group of its own at any cut.
    for (int i = 1; i <= 31; ++i) tree += "L" + std::to_string(i) + "\n";
    const auto groups = DendrogramGroupsAtCut(Dendrogram(tree), -1.0f);
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->groupCount, 31);
    const std::string text = PieDataText(*groups);
    // The key has 26 letters on its first line and A1 to D1 on the next, 30 in all. Leaf 31 still
    // gets its line with group 31.
    EXPECT_EQ(text.substr(0, text.find("L1 ")),
              "KEYTABLE A B C D E F G H I J K L M N O P Q R S T U V W X Y Z \nKEYTABLE A1 B1 C1 D1 \n");
    EXPECT_NE(text.find("L31 1 31 1.0\n"), std::string::npos);
}

TEST_F(PseudoPie, HeaderLinesLabelsAndLineEnds) {
    // Lines before the leaf count are skipped, and the carriage returns do not end up in the
    // labels.
    const std::string tree = "KEYTABLE A B\r\nTITLE Tree\r\n2\r\nsample_with_a_very_long_label_name_here\r\nB\r\n1 2 0.5\r\n";
    const auto groups = DendrogramGroupsAtCut(Dendrogram(tree), 0.4f);
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->labels[0], "sample_with_a_very_long_label_n");  // 31 characters
    EXPECT_EQ(groups->groups, (std::vector<std::int32_t>{1, 2}));
}

TEST_F(PseudoPie, FailuresWriteNothing) {
    EXPECT_EQ(WritePseudoPieFile(Home() / "missing.dat", "pseudo_pie.dat", -1.0f), 0);
    EXPECT_EQ(WritePseudoPieFile(Dendrogram("0\n"), "pseudo_pie.dat", -1.0f), 0);
    EXPECT_EQ(WritePseudoPieFile(Dendrogram("3\nA\nB\n"), "pseudo_pie.dat", -1.0f), 0);  // a label short
    EXPECT_FALSE(fs::exists(Home() / "pseudo_pie.dat"));
}

TEST_F(PseudoPie, SeveralFilesTakeTheNamesOfTheirPositions) {
    EXPECT_EQ(PseudoPieFileName(0), "pseudo_pie.dat");
    EXPECT_EQ(PseudoPieFileName(2), "pseudo_pie2.dat");
    const fs::path a = Dendrogram("2\nA\nB\n", "a.dat");
    const fs::path b = Dendrogram("2\nA\nB\n1 2 0.3\n", "b.dat");
    const fs::path bad = Dendrogram("x\n", "bad.dat");
    EXPECT_TRUE(WritePseudoPieFiles({a, b, a}, 0.5f));
    // Positions count from 0, so this file belongs to b, whose join at 0.3 lies below the cut of
    // 0.5 and puts both leaves in group 1.
    EXPECT_EQ(test::ReadFile(Home() / "pseudo_pie1.dat"), "KEYTABLE A \nA 1 1 1.0\nB 1 1 1.0\n");
    EXPECT_TRUE(fs::exists(Home() / "pseudo_pie2.dat"));
    // Removed first, so that the file of the earlier call cannot hide whether the unreadable tree
    // at position 1 wrote one.
    fs::remove(Home() / "pseudo_pie1.dat");
    EXPECT_FALSE(WritePseudoPieFiles({a, bad, b}, 0.5f));
    EXPECT_FALSE(fs::exists(Home() / "pseudo_pie1.dat"));
}
