// The results comparison window's display types, file list, names and trees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/results/core/comparison_files.h"

using namespace trov::app;
namespace fs = std::filesystem;

// Types 0 to 2 exist; a number on either side of them gives an empty result. Type 2 is the tree
// and has no kind.
TEST(ComparisonFiles, DisplayTypes) {
    EXPECT_EQ(ComparisonDisplayOf(0)->dataFile, "mmds_coloured.dat");
    EXPECT_EQ(ComparisonDisplayOf(0)->kind, "mmds");
    EXPECT_EQ(ComparisonDisplayOf(1)->dataFile, "pca_coloured.dat");
    EXPECT_EQ(ComparisonDisplayOf(2)->kind, "");
    EXPECT_TRUE(ComparisonDisplayOf(2)->tree);
    EXPECT_FALSE(ComparisonDisplayOf(3));
    EXPECT_FALSE(ComparisonDisplayOf(-1));
}

TEST(ComparisonFiles, TheListEndsEachNameWithANulAndJoinsSixEntries) {
    const std::array<std::string, 6> folders = {"/r/PXRD/", "/r/Other", "", "", "", ""};
    const std::string list = ComparisonFileList(folders, 2, "mmds_coloured.dat");
    // The length is given because the literal holds NULs: 25 + 1, a blank, 26 + 1, then four
    // blanks for the empty entries make 58. The second folder gains its missing separator.
    EXPECT_EQ(list, std::string("/r/PXRD/mmds_coloured.dat\0 /r/Other/mmds_coloured.dat\0    ", 58));
}

TEST(ComparisonFiles, NamesTreesAndPiesPerRow) {
    EXPECT_EQ(ComparisonSetNames("PXRD, Other, Raman"), (std::vector<std::string>{"PXRD", "Other", "Raman"}));
    EXPECT_EQ(ComparisonSetNames("PXRD"), (std::vector<std::string>{"PXRD"}));
    // mkdtemp writes the folder's name over the X's, so it needs a string it can change.
    std::string t = (fs::temp_directory_path() / "compare_XXXXXX").string();
    const fs::path folder = mkdtemp(t.data());
    EXPECT_EQ(ComparisonTreeFile(folder), folder / "dendrogram.dat");
    std::ofstream(folder / "dendrogram_index.dat") << "x";
    EXPECT_EQ(ComparisonTreeFile(folder), folder / "dendrogram_index.dat");
    fs::remove_all(folder);
    // Settings from 2 to 199 hold; others become 0.
    for (const auto& [setting, expected] : std::vector<std::pair<int, int>>{{-1, 0}, {1, 0}, {2, 2}, {199, 199}, {200, 0}})
        EXPECT_EQ(ComparisonPiesPerRow(setting), expected) << setting;
}
