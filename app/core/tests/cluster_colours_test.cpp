/*
 * Runs the colouring of result files by dendrogram group on small files in an output folder and
 * compares what is written, byte for byte, with golden files or literal text. A dendrogram is
 * turned into the pie file pseudo_pie.dat, whose item lines carry the group in their third field.
 * From that file the groups pass into the silhouettes, the 3-D plot coordinates and a plain list
 * of groups, which ReadNumberFile turns into colours. Failures are seen through the texts the
 * prompter was asked to show, and many tests write the pie file by hand to reach one case of its
 * reading.
 */
#include "app/core/cluster_colours.h"

#include "views/core/tree_scene.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <sstream>

#include "core_test_support.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(TROV_TEST_DATA_DIR) / "cluster_colours";
// Unlike the golden files, these may be absent: the tests that read them check first and skip.
const fs::path kDamaged = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz";
const char* kSilhouetteFailure = "Sorry, a problem occurred when trying to apply the cluster colours to the silhouette plot.";
const char* kPlotFailure = "Sorry, a problem occurred when trying to apply the dendrogram colours to the 3D plots.";

// Gives each test the folder out_ for inputs and results alike, as the functions under test find
// some of their inputs by fixed names beside the others. out_ is built from Home(), so the base
// class is set up first.
class ClusterColours : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        out_ = Home() / "output";
        fs::create_directories(out_);
    }
    // Copies a golden input under its own name, or under `as` when that is not empty, replacing a
    // file already there.
    void CopyInput(const std::string& name, const std::string& as = {}) {
        fs::copy_file(kData / name, out_ / (as.empty() ? name : as), fs::copy_options::overwrite_existing);
    }
    std::string Out(const std::string& name) const { return test::ReadFile(out_ / name); }
    std::string Golden(const std::string& name) const { return test::ReadFile(kData / name); }
    // The texts shown so far, oldest first. Nothing here empties the list, so a second check in
    // the same test also sees the failures of the first.
    std::vector<std::string> Asked() const {
        std::vector<std::string> texts;
        for (const auto& m : prompter_->asked()) texts.push_back(m.text);
        return texts;
    }
    fs::path out_;
};

}  // namespace

TEST_F(ClusterColours, EngineDendrogramGivesTheGoldenPieFile) {
    CopyInput("dendrogram.dat");
    EXPECT_EQ(trov::views::WritePseudoPieFile(out_ / "dendrogram.dat", "pseudo_pie.dat", -1.0f), 6);
    EXPECT_EQ(Out("pseudo_pie.dat"), Golden("pseudo_pie.expected"));
}

TEST_F(ClusterColours, SilhouettesTakeTheDendrogramGroups) {
    CopyInput("dendrogram.dat");
    CopyInput("silhouettes.dat");
    // The test writes no pie file: this call makes it from dendrogram.dat on its way, which is why
    // both files are compared.
    ApplyClusterColoursToSilhouettes(out_, 0);
    EXPECT_EQ(Out("pseudo_pie.dat"), Golden("pseudo_pie.expected"));
    EXPECT_EQ(Out("silhouettes_coloured.dat"), Golden("silhouettes_coloured.expected"));
    EXPECT_TRUE(Asked().empty());
}

TEST_F(ClusterColours, TheCleanedDendrogramComesFirst) {
    // The good tree has the cleaned name and a tree of other groups the plain one, so the golden
    // silhouettes can only come out if the cleaned one was read.
    CopyInput("dendrogram.dat", "dendrogram_clean.dat");
    test::WriteFile(out_ / "dendrogram.dat", "6\n1\n2\n3\n4\n5\n6\n");  // no joins: six groups
    CopyInput("silhouettes.dat");
    ApplyClusterColoursToSilhouettes(out_, 0);
    EXPECT_EQ(Out("silhouettes_coloured.dat"), Golden("silhouettes_coloured.expected"));
}

TEST_F(ClusterColours, MissingInputsEndQuietly) {
    CopyInput("dendrogram.dat");
    ApplyClusterColoursToSilhouettes(out_, 0);  // no silhouettes.dat
    EXPECT_FALSE(fs::exists(out_ / "silhouettes_coloured.dat"));
    EXPECT_TRUE(Asked().empty());
}

TEST_F(ClusterColours, KeyTableAndEmptyLinesOfThePieFileAreSkipped) {
    test::WriteFile(out_ / "dendrogram.dat", "x\n");  // conversion fails; an old pie file stays
    test::WriteFile(out_ / "pseudo_pie.dat", "KEYTABLE A B\n\n7 1 2 1.0\n\n8 1 1 1.0\n");
    // The silhouette lines hold item, group and value. Item 7 has group 2 in the pie file, which
    // replaces its 1 here, and item 8 goes from 2 to 1; the value 0.500 is written back as 0.5.
    test::WriteFile(out_ / "silhouettes.dat", "                7      1      0.500\n                8      2      0.250\n");
    ApplyClusterColoursToSilhouettes(out_, 0);
    EXPECT_EQ(Out("silhouettes_coloured.dat"), "\t7\t2\t0.5\n\t8\t1\t0.25\n");
}

TEST_F(ClusterColours, TextLabelsCountTheirPlaces) {
    test::WriteFile(out_ / "dendrogram.dat", "x\n");
    // S1 and S2 are no numbers, so they stand for items 1 and 2 by their place after the key
    // table: item 1 takes group 2 from S1, item 2 group 1 from S2.
    test::WriteFile(out_ / "pseudo_pie.dat", "KEYTABLE A B\nS1 1 2 1.0\nS2 1 1 1.0\n");
    test::WriteFile(out_ / "silhouettes.dat", "                1      1      0.500\n                2      2      0.250\n");
    ApplyClusterColoursToSilhouettes(out_, 0);
    EXPECT_EQ(Out("silhouettes_coloured.dat"), "\t1\t2\t0.5\n\t2\t1\t0.25\n");
}

TEST_F(ClusterColours, ASilhouetteItemBeforeThePieLineIsNeverFound) {
    test::WriteFile(out_ / "dendrogram.dat", "x\n");
    test::WriteFile(out_ / "pseudo_pie.dat", "KEYTABLE A B\n2 1 1 1.0\n3 1 2 1.0\n");
    // Item 2 has a pie line and is written; item 1 has none, which ends the run with the
    // silhouette message and leaves the output with one line.
    test::WriteFile(out_ / "silhouettes.dat", "                2      1      0.500\n                1      2      0.250\n");
    ApplyClusterColoursToSilhouettes(out_, 0);
    EXPECT_EQ(Out("silhouettes_coloured.dat"), "\t2\t1\t0.5\n");  // the lines written so far
    EXPECT_EQ(Asked(), (std::vector<std::string>{kSilhouetteFailure}));
}

TEST_F(ClusterColours, PlotFileTakesTheDendrogramGroups) {
    CopyInput("dendrogram.dat");
    CopyInput("mmds_na.dat");
    // The plot colouring takes a finished pie file as its argument, so the conversion has to come
    // first here.
    ASSERT_TRUE(trov::views::WritePseudoPieFiles({out_ / "dendrogram.dat"}, -1.0f));
    ApplyDendrogramColoursTo3DPlots(out_ / "pseudo_pie.dat", out_ / "mmds_na.dat", out_ / "mmds_coloured.dat", 6, false,
                                    "Metric scaling", 3);
    EXPECT_EQ(Out("mmds_coloured.dat"), Golden("mmds_coloured.expected"));
    EXPECT_TRUE(Asked().empty());
}

TEST_F(ClusterColours, PlotFileInOneColourWithoutTitleKeyOrFirstNumber) {
    test::WriteFile(out_ / "pseudo_pie.dat", "KEYTABLE A B \n1 1 2 1.0\n2 1 1 1.0\n");
    test::WriteFile(out_ / "pca.dat",
                    "-999\nP1    1 7 1 0.1 0.2 0.3 0 0 0\nP2    1 7 1 0.4 0.5 0.6 0 0 0\n");
    // With the one-colour argument true the third field keeps its 7, though the pie file has
    // groups 2 and 1. The leading -999 is not passed on, and the empty title and the closing 0
    // give neither a title line nor a key line.
    ApplyDendrogramColoursTo3DPlots(out_ / "pseudo_pie.dat", out_ / "pca.dat", out_ / "pca_coloured.dat", 2, true, "", 0);
    EXPECT_EQ(Out("pca_coloured.dat"), "P1\t1\t7\t1\t0.1\t0.2\t0.3\t0\t0\t0\nP2\t1\t7\t1\t0.4\t0.5\t0.6\t0\t0\t0\n");
}

TEST_F(ClusterColours, APrincipalComponentFileOfThreeCoordinatesIsColoured) {
    test::WriteFile(out_ / "pseudo_pie.dat", "KEYTABLE A B \n1 1 2 1.0\n2 1 1 1.0\n");
    // These lines have seven fields, without the three that follow the coordinates in the other
    // plot files. Only the third field changes, 7 to 2 for P1 and 7 to 1 for P2; the 3 before it
    // stays.
    test::WriteFile(out_ / "pca.dat", " 0.792\nP1       3   7   1  -0.18975   0.18472   0.30859\nP2 3 7 1 0.1 0.2 0.3\n");
    ApplyDendrogramColoursTo3DPlots(out_ / "pseudo_pie.dat", out_ / "pca.dat", out_ / "pca_coloured.dat", 2, false, "", 2);
    EXPECT_EQ(Out("pca_coloured.dat"),
              "KEYTABLE  A B\n0.792\nP1\t3\t2\t1\t-0.18975\t0.18472\t0.30859\nP2\t3\t1\t1\t0.1\t0.2\t0.3\n");
    EXPECT_TRUE(Asked().empty());
}

TEST_F(ClusterColours, LabelsComeFromTheLabelFile) {
    test::WriteFile(out_ / "pseudo_pie.dat", "KEYTABLE A \n1 1 1 1.0\n2 1 1 1.0\n3 1 1 1.0\n");
    test::WriteFile(out_ / "mmds.dat", "0.5\nP1 1 7 1 1 1 1 0 0 0\nP2 1 7 1 2 2 2 0 0 0\nP3 1 7 1 3 3 3 0 0 0\n");
    // Here the label is the third field, after a file name, and item 2 has no line.
    test::WriteFile(out_ / "indexes.dat", "1\ta.raw\tWell A 1\n\n3\tc.raw\tWell C 3\n");
    test::WriteFile(out_ / "labels_old.dat", "1\tWell X\n");  // preferred, and shorter than the items
    // labels_old.dat wins over indexes.dat while it exists. It names item 1 only, so P2 and P3
    // keep their own labels, and "Well X" loses its blank, since a blank would split the label
    // into two fields.
    ApplyDendrogramColoursTo3DPlots(out_ / "pseudo_pie.dat", out_ / "mmds.dat", out_ / "out.dat", 3, false, "", 1);
    EXPECT_EQ(Out("out.dat"), "KEYTABLE  A\n0.5\nWellX\t1\t1\t1\t1\t1\t1\t0\t0\t0\nP2\t1\t1\t1\t2\t2\t2\t0\t0\t0\n"
                              "P3\t1\t1\t1\t3\t3\t3\t0\t0\t0\n");
    // Without the preferred file indexes.dat is read: items 1 and 3 get its labels and item 2
    // stays P2. The last argument is now 0, so the key line goes too.
    fs::remove(out_ / "labels_old.dat");
    ApplyDendrogramColoursTo3DPlots(out_ / "pseudo_pie.dat", out_ / "mmds.dat", out_ / "out.dat", 3, false, "", 0);
    EXPECT_EQ(Out("out.dat"), "0.5\nWellA1\t1\t1\t1\t1\t1\t1\t0\t0\t0\nP2\t1\t1\t1\t2\t2\t2\t0\t0\t0\n"
                              "WellC3\t1\t1\t1\t3\t3\t3\t0\t0\t0\n");
}

TEST_F(ClusterColours, CommaSeparatorBecomesAPoint) {
    // With a comma as the system's separator, commas become points in the first number, the
    // coordinates and even the title: "a,b" is written as "a.b".
    SetSystemDecimalSeparator(",");
    test::WriteFile(out_ / "pseudo_pie.dat", "1 1 1 1.0\n");
    test::WriteFile(out_ / "mmds.dat", "0,5\nP1 1 7 1 1,5 1 1 0 0 0\n");
    ApplyDendrogramColoursTo3DPlots(out_ / "pseudo_pie.dat", out_ / "mmds.dat", out_ / "out.dat", 1, false, "a,b", 0);
    EXPECT_EQ(Out("out.dat"), "TITLE a.b\n0.5\nP1\t1\t1\t1\t1.5\t1\t1\t0\t0\t0\n");
}

TEST_F(ClusterColours, PlotFailuresShowTheirMessage) {
    test::WriteFile(out_ / "pseudo_pie.dat", "1 1 1 1.0\n2 1 2 1.0\n");
    // "P*" carries no item number. The line before it is already written by then, so it stays in
    // the output.
    test::WriteFile(out_ / "mmds.dat", "0.5\nP1 1 7 1 1 1 1 0 0 0\nP* 1 7 1 1 1 1 0 0 0\n");
    ApplyDendrogramColoursTo3DPlots(out_ / "pseudo_pie.dat", out_ / "mmds.dat", out_ / "out.dat", 2, false, "", 0);
    EXPECT_EQ(Out("out.dat"), "0.5\nP1\t1\t1\t1\t1\t1\t1\t0\t0\t0\n");
    test::WriteFile(out_ / "mmds.dat", "0.5\nP1 1 7 1 1 1\n");  // too few fields
    ApplyDendrogramColoursTo3DPlots(out_ / "pseudo_pie.dat", out_ / "mmds.dat", out_ / "out.dat", 2, false, "", 0);
    EXPECT_EQ(Asked(), (std::vector<std::string>{kPlotFailure, kPlotFailure}));
    // A missing pie file is no failure to report: nothing is written and the count of messages
    // stays at two.
    ApplyDendrogramColoursTo3DPlots(out_ / "missing.dat", out_ / "mmds.dat", out_ / "out2.dat", 2, false, "", 0);
    EXPECT_FALSE(fs::exists(out_ / "out2.dat"));
    EXPECT_EQ(Asked().size(), 2u);
}

TEST_F(ClusterColours, GroupListAndItsColours) {
    CopyInput("dendrogram.dat");
    ASSERT_TRUE(trov::views::WritePseudoPieFiles({out_ / "dendrogram.dat"}, -1.0f));
    ApplyDendrogramColoursTo6DPlots(out_ / "pseudo_pie.dat", out_ / "colours.tmp");
    EXPECT_EQ(Out("colours.tmp"), Golden("colours.expected"));
    ApplyDendrogramColoursTo6DPlots(out_ / "missing.dat", out_ / "none.tmp");
    EXPECT_FALSE(fs::exists(out_ / "none.tmp"));

    test::WriteFile(out_ / "list.dat", "2\n5\n1\n0\n2.9\n");
    EXPECT_EQ(ReadNumberFile(3, out_ / "list.dat"), 255);
    EXPECT_EQ(ReadNumberFile(1, out_ / "list.dat"), ColourFromRGB(255, 255, 0));
    EXPECT_EQ(ReadNumberFile(5, out_ / "list.dat"), GroupColour(2));
    EXPECT_EQ(ReadNumberFile(4, out_ / "list.dat"), -1);
    EXPECT_EQ(ReadNumberFile(6, out_ / "list.dat"), -1);
    EXPECT_EQ(ReadNumberFile(1, out_ / "missing.dat"), -1);
}

TEST_F(ClusterColours, GroupColoursAndPacking) {
    EXPECT_EQ(GroupColour(1), 255);
    // A colour is packed as red + 256 * green + 65536 * blue, so this is red 255, green 145, blue
    // 0. Groups 0 and 22 lie outside the colours there are and give white, 16777215.
    EXPECT_EQ(GroupColour(7), 255 + 256 * 145);
    EXPECT_EQ(GroupColour(21), 126 + 256 * 255 + 65536 * 206);
    EXPECT_EQ(GroupColour(0), 16777215);
    EXPECT_EQ(GroupColour(22), 16777215);
    EXPECT_EQ(ColourFromRGB(1, 2, 3), 1 + 512 + 196608);
    // A part that is far out of range makes the whole colour -1 instead of spilling into other
    // bits.
    EXPECT_EQ(ColourFromRGB(0, 0, 40000), -1);
    EXPECT_EQ(GroupKeyName(1), "A");
    EXPECT_EQ(GroupKeyName(26), "Z");
    // After Z the letters start again with the number of the round behind them: 27 is A1, and 26
    // groups later 53 is A2.
    EXPECT_EQ(GroupKeyName(27), "A1");
    EXPECT_EQ(GroupKeyName(53), "A2");
}

// The key table is the head of the pie file as its writer puts it; a sample whose label begins
// like it is an item like any other. Every sample keeps its own group in the coloured
// silhouettes, the 3-D plot colours and the colour index.
TEST_F(ClusterColours, ASampleLabelledLikeTheKeyTableKeepsItsGroup) {
    // One tree and the group expected for each of its items in order: groups[0] belongs to item 1.
    struct Case {
        std::string name;
        std::string tree;  // empty: the damaged file of that name
        std::vector<int> groups;
    };
    const Case cases[] = {
        {"colouring-keytab-label.dat", "", {1, 1, 2}},
        {"S1 KEYTAB2 S3 S4", "0.5 0 1\n4\nS1\nKEYTAB2\nS3\nS4\n1 2 0.1\n3 4 0.2\n1 3 0.9\n", {1, 1, 2, 2}},
        {"KEYTABLE last", "0.5 0 1\n3\nA\nB\nKEYTABLE\n1 2 0.1\n1 3 0.9\n", {1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tree.empty()) {
            if (!fs::exists(kDamaged / c.name)) GTEST_SKIP() << "no damaged files folder";
            fs::copy_file(kDamaged / c.name, out_ / "dendrogram.dat", fs::copy_options::overwrite_existing);
        } else {
            test::WriteFile(out_ / "dendrogram.dat", c.tree);
        }
        // Inputs and expected outputs grow side by side, one line for each item. Item 3 of group 2
        // goes in as "P3 1 7 1 3 ..." and must come out with 2 in place of the 7; its number is
        // also its first coordinate, so lines that changed places would show.
        std::string silhouettes, coloured, plot = "0.5\n", plotColoured = "0.5\n", index;
        for (std::size_t i = 0; i < c.groups.size(); ++i) {
            const std::string item = std::to_string(i + 1), group = std::to_string(c.groups[i]);
            silhouettes += "                " + item + "      1      0.500\n";
            coloured += "\t" + item + "\t" + group + "\t0.5\n";
            plot += "P" + item + " 1 7 1 " + item + " 0 0 0 0 0\n";
            plotColoured += "P" + item + "\t1\t" + group + "\t1\t" + item + "\t0\t0\t0\t0\t0\n";
            index += group + "\n";
        }
        test::WriteFile(out_ / "silhouettes.dat", silhouettes);
        test::WriteFile(out_ / "mmds.dat", plot);
        // This call must come before the two below: it makes the pie file they read from the tree
        // of this case.
        ApplyClusterColoursToSilhouettes(out_, 0);
        EXPECT_EQ(Out("silhouettes_coloured.dat"), coloured);
        ApplyDendrogramColoursTo3DPlots(out_ / "pseudo_pie.dat", out_ / "mmds.dat", out_ / "mmds_coloured.dat",
                                        static_cast<std::int16_t>(c.groups.size()), false, "", 0);
        EXPECT_EQ(Out("mmds_coloured.dat"), plotColoured);
        ApplyDendrogramColoursTo6DPlots(out_ / "pseudo_pie.dat", out_ / "colour_index.dat");
        EXPECT_EQ(Out("colour_index.dat"), index);
        EXPECT_TRUE(Asked().empty());
    }
}

// Only the head of the file is its key table (two lines past 26 groups); a record after it
// that begins "KEYTABLE " is an item.
TEST_F(ClusterColours, TheKeyTableIsTheHeadOfThePieFile) {
    test::WriteFile(out_ / "dendrogram.dat", "x\n");  // conversion fails; this pie file stays
    // "KEYTABLE A1" still belongs to the head, as no item has come before it. After item 1 the
    // line "KEYTABLE 1 1 1.0" is item 2 with group 1, and the "KEYTAB" line is item 3 with group
    // 2.
    test::WriteFile(out_ / "pseudo_pie.dat", "KEYTABLE A B \nKEYTABLE A1 \n\n1 1 2 1.0\nKEYTABLE 1 1 1.0\nKEYTAB 1 2 1.0\n");
    test::WriteFile(out_ / "silhouettes.dat", "1 1 0.5\n2 1 0.25\n3 1 0.75\n");
    ApplyClusterColoursToSilhouettes(out_, 0);
    EXPECT_EQ(Out("silhouettes_coloured.dat"), "\t1\t2\t0.5\n\t2\t1\t0.25\n\t3\t2\t0.75\n");
    ApplyDendrogramColoursTo6DPlots(out_ / "pseudo_pie.dat", out_ / "colour_index.dat");
    EXPECT_EQ(Out("colour_index.dat"), "2\n1\n2\n");
    EXPECT_TRUE(Asked().empty());
}

// A coordinates label whose number no item can have ("Pnan", "P1e99") matches no item; it is
// never converted to an integer, which would raise the invalid-operation flag.
TEST_F(ClusterColours, ACoordinateLabelBeyondEveryItemMatchesNone) {
    const fs::path damaged = kDamaged / "colouring-coordinate-label-cast.dat";
    if (!fs::exists(damaged)) GTEST_SKIP() << "no damaged files folder";
    // The one element made here is filled from the damaged file, whose two parts are separated by
    // a line "====="; the loop after it adds the made-up labels.
    std::vector<std::pair<std::string, std::string>> inputs(1);  // pie file, coordinates file
    std::istringstream in(test::ReadFile(damaged));
    bool coordinates = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "=====") coordinates = true;
        else (coordinates ? inputs[0].second : inputs[0].first) += line + "\n";
    }
    // The values sit beyond different limits: 9223372036854775808 is one more than a signed 64-bit
    // integer holds, while 3e9 fits there but not in 32 bits.
    for (const char* label : {"P1e99", "P-1e99", "Pinf", "P9223372036854775808", "P3e9"})
        inputs.emplace_back("1 1 1 1.0\n", std::string("3\n") + label + " 1 1 1 1 1 1\n");
    std::size_t failures = 0;
    for (const auto& [pie, plot] : inputs) {
        SCOPED_TRACE(plot);
        test::WriteFile(out_ / "pseudo_pie.dat", pie);
        test::WriteFile(out_ / "mmds.dat", plot);
        // The floating-point flags stay set until cleared, so without this a flag raised earlier
        // would be blamed on this input.
        std::feclearexcept(FE_ALL_EXCEPT);
        ApplyDendrogramColoursTo3DPlots(out_ / "pseudo_pie.dat", out_ / "mmds.dat", out_ / "out.dat", 1, false, "", 0);
        EXPECT_FALSE(std::fetestexcept(FE_INVALID)) << "a label was converted to an integer it cannot be";
        EXPECT_EQ(Out("out.dat"), "3\n");
        // Asked() keeps the messages of the earlier rounds, so each input must add exactly one
        // more.
        EXPECT_EQ(Asked(), std::vector<std::string>(++failures, kPlotFailure));
    }
    // A label in range still finds its item.
    test::WriteFile(out_ / "mmds.dat", "3\nP1 1 1 1 1 1 1\n");
    ApplyDendrogramColoursTo3DPlots(out_ / "pseudo_pie.dat", out_ / "mmds.dat", out_ / "out.dat", 1, false, "", 0);
    EXPECT_EQ(Out("out.dat"), "3\nP1\t1\t1\t1\t1\t1\t1\n");
    // The count has not moved, so the good label raised no message.
    EXPECT_EQ(Asked().size(), failures);
}
