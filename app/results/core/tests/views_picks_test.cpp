// The results window's view choices, pick handling and grid data without a window.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <map>
#include <random>
#include <sstream>

#include "app/results/core/db_display_state.h"
#include "app/results/core/picks.h"
#include "app/results/core/results_grid.h"
#include "app/results/core/view_choices.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace {

// Owns a temporary folder for as long as a test runs. Being a local object, it is also cleaned up
// when a failed ASSERT leaves the test early.
class TempFolder {
public:
    TempFolder() {
        std::string t = (fs::temp_directory_path() / "views_picks_XXXXXX").string();
        // mkdtemp replaces the X characters inside the string it is given, so the path is first
        // copied into one that can be written to.
        path_ = mkdtemp(t.data());
    }
    ~TempFolder() {
        // The removal that takes an error code is used because an exception leaving a destructor
        // would end the test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    // Binary mode keeps the line ends as written in the test. The method is const, as it changes
    // files on disk and not the object.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }

private:
    fs::path path_;
};

}  // namespace

TEST(ViewChoices, CutLevels) {
    // Both ends of the range are covered: 0 and below, and 1.1 and above, give -1, while 1.09 and
    // 0.45 are kept.
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, -1.0f}, {1.1f, -1.0f}, {-0.5f, -1.0f}, {1.2f, -1.0f}, {1.09f, 1.09f}, {0.45f, 0.45f}};
    for (const auto& [given, expected] : cases) EXPECT_EQ(DendrogramCutLevel(given), expected) << given;
}

TEST(ViewChoices, PiesPerRowAndLabels) {
    // The smallest count kept is 2 and the largest 199; everything else in the table gives 0.
    const std::map<std::int16_t, std::int32_t> cases = {{1, 0}, {200, 0}, {-1, 0}, {2, 2}, {199, 199}, {0, 0}};
    for (const auto& [setting, expected] : cases) EXPECT_EQ(PiesPerRow(setting), expected) << setting;
    // The second argument is the highest number of patterns that still shows labels, so 15 of 15
    // are shown and 16 are not.
    EXPECT_FALSE(LabelsHidden(15, 15));
    EXPECT_TRUE(LabelsHidden(16, 15));
}

TEST(ViewChoices, ReducedFileRule) {
    // The "_na" file needs both conditions: the second argument true and the third false. The
    // other two combinations tested give the full file.
    EXPECT_EQ(PlainPlotFile("mmds", true, false), "mmds_na.dat");
    EXPECT_EQ(PlainPlotFile("mmds", true, true), "mmds.dat");
    EXPECT_EQ(PlainPlotFile("pca", false, false), "pca.dat");
    EXPECT_EQ(PlainPlotFile("pca", true, false), "pca_na.dat");
}

TEST(ViewChoices, PieFile) {
    TempFolder t;
    // In an empty folder the pseudo pies are the fallback, and the menu item is to be checked so
    // that it agrees with what is drawn.
    PieChoice none = ChoosePieFile(t.path(), false);
    EXPECT_TRUE(none.pseudo);
    EXPECT_TRUE(none.checkPseudoCells);
    EXPECT_EQ(none.file, t.path() / "pseudo_pie.dat");

    // The files are added step by step, each outranking the one before: "pie_wells.dat" replaces
    // the fallback and "pie.dat" replaces "pie_wells.dat", which stays in the folder.
    t.Write("pie_wells.dat", "KEYTABLE  Other Amorph.\r\n");
    PieChoice wells = ChoosePieFile(t.path(), false);
    EXPECT_FALSE(wells.pseudo);
    EXPECT_EQ(wells.file, t.path() / "pie_wells.dat");

    t.Write("pie.dat", "");  // an empty pie file is passed as it is
    PieChoice empty = ChoosePieFile(t.path(), false);
    EXPECT_FALSE(empty.pseudo);
    EXPECT_FALSE(empty.checkPseudoCells);
    EXPECT_EQ(empty.file, t.path() / "pie.dat");

    // Asking for pseudo pies wins over both files. The menu item needs no checking this time,
    // since the true passed in says it is checked already.
    PieChoice asked = ChoosePieFile(t.path(), true);
    EXPECT_TRUE(asked.pseudo);
    EXPECT_FALSE(asked.checkPseudoCells);
}

TEST(ViewChoices, CaseBlindLookupAndDendrogramChoice) {
    TempFolder t;
    // No file under any spelling gives an empty result, not a made-up path.
    EXPECT_FALSE(FindFileCaseBlind(t.path(), "6Dplot.dat"));
    t.Write("6dplot.dat", "x");
    ASSERT_TRUE(FindFileCaseBlind(t.path(), "6Dplot.dat"));
    // The name returned is the one on disk, not the one asked for.
    EXPECT_EQ(FindFileCaseBlind(t.path(), "6Dplot.dat")->filename(), "6dplot.dat");

    // "dendrogram.dat" is the answer when neither of the others is there, even though it does not
    // exist here. "dendrogram_index.dat" outranks it, and "dendrogram_clean.dat" outranks both.
    EXPECT_EQ(ColouringDendrogramFile(t.path()), t.path() / "dendrogram.dat");
    t.Write("dendrogram_index.dat", "x");
    EXPECT_EQ(ColouringDendrogramFile(t.path()), t.path() / "dendrogram_index.dat");
    t.Write("dendrogram_clean.dat", "x");
    EXPECT_EQ(ColouringDendrogramFile(t.path()), t.path() / "dendrogram_clean.dat");
}

TEST(ViewChoices, ValidationFiles) {
    TempFolder t;
    ValidationChoice mst = ChooseValidationFile(t.path(), ValidationView::MST);
    EXPECT_FALSE(mst.exists);
    // An empty file counts as existing but not as usable, which keeps "never made" apart from
    // "made without content".
    t.Write("mst.dat", "");
    mst = ChooseValidationFile(t.path(), ValidationView::MST);
    EXPECT_TRUE(mst.exists);
    EXPECT_FALSE(mst.usable);
    EXPECT_EQ(MissingResultsMessage(ValidationView::MST), "Sorry, MST results are not available for this data set.");

    t.Write("silhouettes.dat", "1 1 0.5\n");
    ValidationChoice sil = ChooseValidationFile(t.path(), ValidationView::Silhouettes);
    // The plain file can still be shown, so it is usable, but a warning goes with it because no
    // coloured one was found. Once "silhouettes_coloured.dat" is there it is chosen and the
    // warning goes.
    EXPECT_TRUE(sil.colourWarning);
    EXPECT_TRUE(sil.usable);
    t.Write("silhouettes_coloured.dat", "1 1 0.5\n");
    sil = ChooseValidationFile(t.path(), ValidationView::Silhouettes);
    EXPECT_FALSE(sil.colourWarning);
    EXPECT_EQ(sil.file, t.path() / "silhouettes_coloured.dat");

    // No file for this view was written in the folder, and it is reported as usable all the same.
    EXPECT_TRUE(ChooseValidationFile(t.path(), ValidationView::Scree).usable);  // not tested
    EXPECT_FALSE(ChooseValidationFile(t.path(), ValidationView::SpaceExplorer).exists);
    EXPECT_EQ(MissingResultsMessage(ValidationView::SpaceExplorer),
              "Sorry, Parallel Coordinate plots are not available for this data set.");
}

TEST(ViewChoices, ReclusteringRequest) {
    TempFolder t;
    EXPECT_FALSE(ReclusteringRequested(t.path()));
    // The mere presence of "update.dat" is the request; its content does not matter, so an empty
    // file will do. Clearing has to take it away, or the next look would find the same request
    // again.
    t.Write("update.dat", "");
    EXPECT_TRUE(ReclusteringRequested(t.path()));
    ClearReclusteringRequest(t.path());
    EXPECT_FALSE(ReclusteringRequested(t.path()));
}

TEST(ViewChoices, GroupsText) {
    // The text shows 1 minus the cutoff with three decimals: 1 - 0.55 gives 0.450. The list of
    // groups is appended as it comes, with its own leading blank.
    EXPECT_EQ(DendrogramGroupsText(0.55f, " (1,2)"), "The current clusters at cut-level 0.450: (1,2)");
}

// ---- Picks.

namespace {

// Stands in for the results window. State is handed out by reference, so HandleFramePick changes
// the fields here directly, while the calls it makes are noted as text in their order.
class RecordingHost : public PickHost {
public:
    // There is one flag more than there are patterns, so that entry n has its flag at index n: 10
    // patterns give indexes 0 to 10. All flags start as 1, and a deselection sets its own to 0.
    explicit RecordingHost(int patterns) : flags(static_cast<std::size_t>(patterns) + 1, 1) {}
    std::vector<std::int16_t>& selectionFlags() override { return flags; }
    std::int32_t patternWindow() const override { return window; }
    std::int32_t& numProfilesOnGraph() override { return profiles; }
    float& userTreeCutoff() override { return cutoff; }
    bool& userModifiedTree() override { return modified; }
    // Notes the call and leaves profiles alone, so a lower count in a test comes from
    // HandleFramePick itself.
    void removePattern(std::int32_t entry) override { calls.push_back("remove " + std::to_string(entry)); }
    void dealSelections(std::int16_t item, std::int16_t code) override {
        calls.push_back("deal " + std::to_string(item) + " " + std::to_string(code));
    }
    void showChannelPatterns(std::int16_t cluster, std::int16_t channel, const fs::path& file) override {
        // Just the file name is noted, which keeps the expected text free of the folder.
        calls.push_back("channel " + std::to_string(cluster) + " " + std::to_string(channel) + " " +
                        file.filename().string());
    }

    std::vector<std::int16_t> flags;
    std::int32_t window = 7;
    // Starts with one profile on the graph, the case in which a deselection clears the flag but
    // removes nothing.
    std::int32_t profiles = 1;
    float cutoff = 0;
    bool modified = false;
    std::vector<std::string> calls;
};

}  // namespace

TEST(Picks, PackedHalvesAreSigned) {
    const Pick p = UnpackPick(PackPick(-1, 4500));
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, 4500);
    // The lower 16 bits are x and the upper 16 bits y: 0xFFFF0005 has 0xFFFF above, read as -1,
    // and 0x0005 below. Reading the halves as unsigned would turn the -1 and -2 that steer the
    // picks into 65535 and 65534.
    EXPECT_EQ(UnpackPick(0xFFFF0005u).y, -1);
    EXPECT_EQ(UnpackPick(0xFFFF0005u).x, 5);
}

TEST(Picks, Dendrogram) {
    RecordingHost h(10);
    // With x at -1 the pick sets the cut level, and y holds it in ten-thousandths: 4500 gives 0.45
    // and 10000 gives 1.
    HandleFramePick(PickFrame::Dendro, 1, 4, {-1, 4500}, 0, {}, h);
    EXPECT_FLOAT_EQ(h.cutoff, 0.45f);
    HandleFramePick(PickFrame::Dendro, 1, 4, {-1, 10000}, 0, {}, h);
    EXPECT_FLOAT_EQ(h.cutoff, 1.0f);
    // A level of 0 does not reach the cutoff, which still reads 1 afterwards.
    HandleFramePick(PickFrame::Dendro, 1, 4, {-1, 0}, 0, {}, h);
    EXPECT_FLOAT_EQ(h.cutoff, 1.0f);
    EXPECT_FALSE(h.modified);
    // An x of -2 marks the tree as changed by the user; the cut levels before it did not.
    HandleFramePick(PickFrame::Dendro, 1, 4, {-2, 0}, 0, {}, h);
    EXPECT_TRUE(h.modified);
    // An x of 1 or more is an item, here 3, passed on with the dendrogram's own code 2.
    HandleFramePick(PickFrame::Dendro, 1, 4, {3, -1}, 0, {}, h);
    EXPECT_EQ(h.calls, std::vector<std::string>{"deal 3 2"});
}

TEST(Picks, EmptySlotAndOtherButtonsAreIgnored) {
    RecordingHost h(10);
    // The second argument is 0 for an empty slot and the third is the button, of which 4 is the
    // one acted on. The picks themselves would have had an effect in the test above, so it is
    // these two values that stop them.
    HandleFramePick(PickFrame::Dendro, 0, 4, {-1, 4500}, 0, {}, h);
    HandleFramePick(PickFrame::Dendro, 1, 1, {-2, 0}, 0, {}, h);
    HandleFramePick(PickFrame::MMDS, 0, 4, {3, 0}, 0, {}, h);
    EXPECT_EQ(h.cutoff, 0.0f);
    EXPECT_FALSE(h.modified);
    EXPECT_TRUE(h.calls.empty());
}

TEST(Picks, MmdsDeselection) {
    // A y of -1 deselects the entry in x. With a single profile on the graph its flag is cleared,
    // but the pattern is not removed.
    RecordingHost one(10);
    HandleFramePick(PickFrame::MMDS, 1, 4, {5, -1}, 0, {}, one);
    EXPECT_EQ(one.flags[5], 0);
    EXPECT_TRUE(one.calls.empty());

    // With three profiles the same pick also removes the pattern and lowers the count to 2.
    RecordingHost three(10);
    three.profiles = 3;
    HandleFramePick(PickFrame::MMDS, 1, 4, {5, -1}, 0, {}, three);
    EXPECT_EQ(three.flags[5], 0);
    EXPECT_EQ(three.profiles, 2);
    EXPECT_EQ(three.calls, std::vector<std::string>{"remove 5"});

    // Entry 5000 lies far beyond the 11 flags. The pick returns false and leaves count, calls and
    // flags as they were.
    RecordingHost outside(10);
    outside.profiles = 3;
    EXPECT_FALSE(HandleFramePick(PickFrame::MMDS, 1, 4, {5000, -1}, 0, {}, outside));
    EXPECT_EQ(outside.profiles, 3);
    EXPECT_TRUE(outside.calls.empty());
    // A fresh host serves as the untouched state to compare with.
    EXPECT_EQ(outside.flags, RecordingHost(10).flags);

    // The pie view removes the profile before it fails on the flag.
    RecordingHost pies(10);
    pies.profiles = 3;
    EXPECT_FALSE(HandleFramePick(PickFrame::Pies, 1, 4, {5000, -1}, 0, {}, pies));
    EXPECT_EQ(pies.profiles, 2);
}

TEST(Picks, SelectionsByView) {
    RecordingHost h(10);
    // The code passed on tells the views apart: 1 for the pies, 4 for PCA, 6 for the 6D plot and 5
    // for the first of the advanced views.
    HandleFramePick(PickFrame::Pies, 1, 4, {0, 2}, 0, {}, h);
    HandleFramePick(PickFrame::PCA, 1, 4, {4, 0}, 0, {}, h);
    HandleFramePick(PickFrame::SixD, 1, 4, {4, 0}, 0, {}, h);
    // An x of 0 is no item in the 6D plot and leaves no entry in the list below, whereas the pie
    // view deals with item 0.
    HandleFramePick(PickFrame::SixD, 1, 4, {0, 0}, 0, {}, h);
    HandleFramePick(PickFrame::Advanced, 1, 4, {6, 0}, 1, {}, h);
    // For the advanced views the number after the pick decides: 1 deals a selection, 2 shows
    // channel patterns from "silhouettes.dat" and 3 from "fuzzy.dat". The values 0, 4 and 5 do
    // nothing.
    HandleFramePick(PickFrame::Advanced, 1, 4, {2, 3}, 2, "/r", h);
    HandleFramePick(PickFrame::Advanced, 1, 4, {2, 1}, 3, "/r", h);
    for (int scree : {0, 4, 5}) HandleFramePick(PickFrame::Advanced, 1, 4, {2, 1}, scree, "/r", h);
    EXPECT_EQ(h.calls, (std::vector<std::string>{"deal 0 1", "deal 4 4", "deal 4 6", "deal 6 5",
                                                 "channel 2 3 silhouettes.dat", "channel 2 1 fuzzy.dat"}));
}

TEST(Picks, ChannelPatternsAndCycle) {
    TempFolder t;
    t.Write("silhouettes.dat", "1 a\r\n2 b\r\n   12 1 0.5\r\n4\r\n5\r\n6\r\n  40  2 0.1\r\n");
    std::vector<std::string> picked;
    ASSERT_TRUE(ChannelSequenceNumbers({3, 0, 7, 0}, t.path() / "silhouettes.dat", picked));
    // The zeros among the items are dropped and an empty entry closes the list. The message leaves
    // that entry out, and the cycling takes it as the end.
    EXPECT_EQ(picked, (std::vector<std::string>{"12", "40", ""}));
    EXPECT_EQ(ChannelMessage(picked),
              "Selected patterns: 12, 40.\r\nTo locate these patterns, switch to one of the 3D displays or "
              "dendrogram, and press F4 repeatedly to cycle through them.");

    std::vector<std::int16_t> asked;
    bool answer = true;
    // Notes each number asked for and answers as the test says, so that found and not found can
    // both be played through.
    auto find = [&](std::int16_t s) { asked.push_back(s); return answer; };
    std::int16_t cursor = 0;
    // The cursor moves on after each hit: 12, then 40, then the closing empty entry sends it back
    // to the start and 12 comes again.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CycleSelection(true, picked, cursor, 9, find), CycleResult::Found);
    EXPECT_EQ(asked, (std::vector<std::int16_t>{12, 40, 12}));
    answer = false;
    // A number that is not found leaves the cursor where it is, so both calls ask for 40.
    EXPECT_EQ(CycleSelection(true, picked, cursor, 9, find), CycleResult::NotFound);
    EXPECT_EQ(CycleSelection(true, picked, cursor, 9, find), CycleResult::NotFound);
    EXPECT_EQ(asked.back(), 40);
    EXPECT_EQ(asked[asked.size() - 2], 40);

    // A position past the end of a shorter list locates its first pattern.
    answer = true;
    cursor = 7;
    EXPECT_EQ(CycleSelection(true, picked, cursor, 9, find), CycleResult::Found);
    EXPECT_EQ(asked.back(), 12);
    EXPECT_EQ(cursor, 1);

    // No view, no channel, an empty channel: nothing.
    EXPECT_EQ(CycleSelection(true, picked, cursor, 0, find), CycleResult::Nothing);
    cursor = 5;
    EXPECT_EQ(CycleSelection(false, picked, cursor, 9, find), CycleResult::Nothing);
    // With no channel picked the cursor also goes back to 0, so the next channel starts at its
    // first pattern.
    EXPECT_EQ(cursor, 0);
    ASSERT_TRUE(ChannelSequenceNumbers({0, 0}, t.path() / "silhouettes.dat", picked));
    // With zeros alone the list is wholly empty, without even the closing entry.
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(CycleSelection(true, picked, cursor, 9, find), CycleResult::Nothing);

    // A file shorter than an item keeps the entries replaced so far.
    EXPECT_FALSE(ChannelSequenceNumbers({3, 99}, t.path() / "silhouettes.dat", picked));
    EXPECT_EQ(picked, (std::vector<std::string>{"12", "99", ""}));

    // The first argument wins when it is not 0; otherwise the first of the others that is not 0 is
    // taken, in the order given. If all are 0 there is no view to cycle in and the result is 0.
    EXPECT_EQ(CycleView(0, 3, 2, 1), 3);
    EXPECT_EQ(CycleView(4, 3, 2, 1), 4);
    EXPECT_EQ(CycleView(0, 0, 2, 1), 2);
    EXPECT_EQ(CycleView(0, 0, 0, 0), 0);
}

TEST(Picks, GridClick) {
    // In both of these clicks one of the numbers is 0, which is no pattern, so the old selection
    // is cleared and nothing new is chosen. Equal numbers make a diagonal cell with one sample,
    // different ones a pair.
    EXPECT_EQ(ClassifyGridClick(0, 0, 3, 3), GridClickKind::ClearOnly);
    EXPECT_EQ(ClassifyGridClick(1, 0, 0, 3), GridClickKind::ClearOnly);
    EXPECT_EQ(ClassifyGridClick(3, 3, 3, 3), GridClickKind::Diagonal);
    EXPECT_EQ(ClassifyGridClick(2, 5, 2, 5), GridClickKind::Pair);
    EXPECT_EQ(DiagonalCaption(3), "Selected Sample (3):");
    EXPECT_EQ(PairCaption(2, 5, "PXRD", "0.812"), "Selected Samples (2, 5 - PXRD Rank: 0.812):");
    EXPECT_EQ(PairToolTip(2, "a", 5, "b"), "Patterns 2 (a) and 5 (b)");
}

// ---- Grid data.

TEST(ResultsGrid, ReadsMatrixAndLabels) {
    TempFolder t;
    // Blanks, tabs and commas all part the values, an empty line adds no row, and "1e-1" is read
    // as 0.1.
    t.Write("correlations.txt", " 1.000  0.250\t0.5\r\n0.25,1,-0.125\r\n\r\n0.5 -0.125 1e-1\r\n");
    const CorrelationMatrix m = CorrelationMatrix::Read(t.path() / "correlations.txt");
    ASSERT_EQ(m.rows(), 3);
    ASSERT_EQ(m.cols(), 3);
    EXPECT_FLOAT_EQ(m.at(1, 2), -0.125f);
    EXPECT_FLOAT_EQ(m.at(2, 2), 0.1f);
    EXPECT_EQ(FormatGridValue(m.at(0, 1)), "0.250");
    EXPECT_EQ(FormatGridValue(1.0f), "1.000");
    // A missing file gives an empty matrix rather than an exception, so callers have to ask
    // empty() before they use it.
    EXPECT_TRUE(CorrelationMatrix::Read(t.path() / "missing.txt").empty());

    // Without a label file the patterns are numbered from 1. A file that is too short is filled up
    // in the same way: two old labels for three patterns leave "3" for the last. "labels.dat" is
    // taken before "labels_old.dat".
    EXPECT_EQ(GridLabels(t.path(), 3), (std::vector<std::string>{"1", "2", "3"}));
    t.Write("labels_old.dat", "old1\r\nold2\r\n");
    EXPECT_EQ(GridLabels(t.path(), 3), (std::vector<std::string>{"old1", "old2", "3"}));
    t.Write("labels.dat", "a\r\nb\r\nc\r\n");
    EXPECT_EQ(GridLabels(t.path(), 3), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ResultsGrid, TooLargeAMatrixIsRefusedBeforeItsValues) {
    TempFolder t;
    t.Write("correlations.txt", "1 0.5 0.25\r\n\r\n0.5 1 0.75\r\n0.25 0.75 1\r\n");
    // The empty line in the middle is not counted; nor is a missing file an error here, as it has
    // 0 rows.
    EXPECT_EQ(CountMatrixRows(t.path() / "correlations.txt"), 3);
    EXPECT_EQ(CountMatrixRows(t.path() / "missing.txt"), 0);
    // Three rows make a square of nine cells.
    EXPECT_THROW(CorrelationMatrix::Read(t.path() / "correlations.txt", 8), std::bad_alloc);
    // The limit is a count of cells and is itself allowed: nine cells pass with 9 and fail with 8.
    EXPECT_EQ(CorrelationMatrix::Read(t.path() / "correlations.txt", 9).rows(), 3);
}

TEST(ResultsGrid, ColumnWidthsShareTheGridByThePatternCount) {
    struct Case {
        int gridWidth, n, rowsAdded;
        std::vector<int> widths;
    };
    // The result has n + 2 widths, the last of them 0 to hide that column. Before any row is in,
    // the others share the grid evenly, so 14895 over 3 gives 4965. A column whose row has been
    // added becomes 1300; the first column follows once all rows are in. No patterns give no
    // widths.
    const Case cases[] = {
        {14895, 3, 0, {4965, 4965, 4965, 4965, 0}},
        {14895, 3, 3, {1300, 1300, 1300, 1300, 0}},
        {1000, 4, 2, {250, 1300, 1300, 250, 250, 0}},  // rows 1 and 2 in, then the matrix ran out
        {10, 4, 0, {2, 2, 2, 2, 2, 0}},                // 2.5: halves to even
        {14, 4, 0, {4, 4, 4, 4, 4, 0}},                // 3.5
        {14895, 1, 0, {14895, 14895, 0}},              // one pattern as wide as the grid, the last hidden
        {14895, 1, 1, {1300, 1300, 0}},
        {14895, 0, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultsGridWidths(c.gridWidth, c.n, c.rowsAdded), c.widths) << c.gridWidth << "/" << c.n << "/" << c.rowsAdded;
}

TEST(ResultsGrid, AgreesWithNumpy) {
    // The comparison needs a program from outside, so the test is skipped, not failed, on a
    // machine without it.
    if (!fs::exists("/usr/bin/python3") || std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with numpy is missing";
    TempFolder t;
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::ostringstream text;
    const int n = 40;
    for (int r = 0; r < n; ++r) {
        // The stream writes six significant digits. Both readers start from this same text, so the
        // rounding cannot make them differ.
        for (int c = 0; c < n; ++c) text << (r == c ? 1.0f : u(rng)) << (c + 1 < n ? " " : "\r\n");
    }
    t.Write("correlations.txt", text.str());
    const std::string out = (t.path() / "np.txt").string();
    // reshape(-1) puts the values out one to a line, row by row, which is the order of the two
    // loops below. Nine significant digits are more than the input has, so nothing is lost on the
    // way.
    const std::string cmd = "/usr/bin/python3 -c \"import numpy as np; m=np.loadtxt('" +
                            (t.path() / "correlations.txt").string() + "'); np.savetxt('" + out +
                            "', m.reshape(-1), fmt='%.9g')\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const CorrelationMatrix m = CorrelationMatrix::Read(t.path() / "correlations.txt");
    ASSERT_EQ(m.rows(), n);
    std::ifstream in(out);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double v = 0;
            ASSERT_TRUE(in >> v);
            // The matrix holds floats and numpy doubles, so the two may differ by the rounding to
            // float.
            EXPECT_NEAR(m.at(r, c), v, 1e-6) << r << "," << c;
            // Drawn with three decimals: at most half a unit of the last place off.
            EXPECT_NEAR(std::stod(FormatGridValue(m.at(r, c))), v, 0.0005 + 1e-7) << r << "," << c;
        }
}

TEST(ResultsGrid, ASquareMatrixIsReadAsOneStreamOfValues) {
    TempFolder t;
    CorrelationMatrix m;
    // Values need not keep to their rows; later ones are ignored.
    t.Write("correlations.txt", "1 0.5\r\n0.25, 0.5\t1 0.75\r\n\r\n0.25 0.75 1 9 9\r\n");
    ASSERT_EQ(ReadSquareMatrix(t.path() / "correlations.txt", 3, m), MatrixReadStatus::Ok);
    ASSERT_EQ(m.rows(), 3);
    ASSERT_EQ(m.cols(), 3);
    // This value stands first on the file's second line: the first line has just two values, so
    // the row is completed from the next. The two 9s come after the ninth value and are left
    // unread.
    EXPECT_FLOAT_EQ(m.at(0, 2), 0.25f);
    EXPECT_FLOAT_EQ(m.at(1, 2), 0.75f);
    EXPECT_FLOAT_EQ(m.at(2, 2), 1.0f);
    EXPECT_EQ(ReadSquareMatrix(t.path() / "missing.txt", 3, m), MatrixReadStatus::Missing);
    // The matrix held three rows from the read before; a failed read leaves it empty and not with
    // the old values.
    EXPECT_TRUE(m.empty());
    EXPECT_THROW(ReadSquareMatrix(t.path() / "correlations.txt", 3, m, 8), std::bad_alloc);

    // Fewer values than the patterns need, whether a value or a whole line is missing: no zero fills in.
    struct Case { const char* text; int n; };
    // The cases have eight and six of nine values, none of one, and two of four.
    for (const Case& c : {Case{"1 0.5 0.25\n0.5 1 0.75\n0.25 0.75\n", 3}, Case{"1 0.5 0.25\n0.5 1 0.75\n", 3},
                          Case{"", 1}, Case{"1 0.5\n", 2}}) {
        t.Write("short.txt", c.text);
        EXPECT_EQ(ReadSquareMatrix(t.path() / "short.txt", c.n, m), MatrixReadStatus::Short) << c.text;
        EXPECT_TRUE(m.empty());
    }
}

// Every reader of the grid takes a value as the cluster programs read it: an exponent marked by
// E or D in either case, a sign before it; an item they cannot read keeps its place as 0.
TEST(ResultsGrid, ValuesAreReadAsTheClusterProgramsReadThem) {
    TempFolder t;
    // The last item begins with a readable 0.5, but the x after it makes the whole item 0. It
    // still fills its place, so no value shifts and each reader finds nine.
    t.Write("correlations.txt", " 1.0D+00 2.5d-01 +5.0E-1\r\n 0.25 1D0 -1.25D-01\r\n 5D-1 -0.125 0.5x\r\n");
    const std::vector<float> wanted{1.0f, 0.25f, 0.5f, 0.25f, 1.0f, -0.125f, 0.5f, -0.125f, 0.0f};
    const CorrelationMatrix whole = CorrelationMatrix::Read(t.path() / "correlations.txt");
    CorrelationMatrix square;
    ASSERT_EQ(ReadSquareMatrix(t.path() / "correlations.txt", 3, square), MatrixReadStatus::Ok);
    // The three readers run over the same file, so a difference in how one of them takes a number
    // shows up here.
    const DbGridData grid = LoadDbGridData(t.path(), true);
    ASSERT_EQ(whole.rows(), 3);
    ASSERT_EQ(whole.cols(), 3);
    ASSERT_EQ(grid.n, 3);
    for (int k = 0; k < 9; ++k) {
        // k / 3 is the row and k % 3 the column, the same order in which the grid holds its values
        // in one flat list: k = 5 is row 1, column 2, where -0.125 is wanted.
        EXPECT_FLOAT_EQ(whole.at(k / 3, k % 3), wanted[static_cast<std::size_t>(k)]) << k;
        EXPECT_FLOAT_EQ(square.at(k / 3, k % 3), wanted[static_cast<std::size_t>(k)]) << k;
        EXPECT_FLOAT_EQ(grid.values[static_cast<std::size_t>(k)], wanted[static_cast<std::size_t>(k)]) << k;
    }
}

TEST(ResultsGrid, ALineOfOnlyBlanksIsNoPattern) {
    TempFolder t;
    t.Write("correlations.txt", "1 0.5\r\n   \r\n\t \r\n0.5 1\r\n  \n");
    // Of the five lines, three hold nothing but blanks or a tab and are not counted. Counting them
    // would ask for 25 values from a file that has four.
    EXPECT_EQ(CountMatrixRows(t.path() / "correlations.txt"), 2);
    CorrelationMatrix m;
    // The count above and this read must agree on what a row is, since the size passed here is the
    // number of patterns.
    ASSERT_EQ(ReadSquareMatrix(t.path() / "correlations.txt", 2, m), MatrixReadStatus::Ok);
    EXPECT_FLOAT_EQ(m.at(1, 0), 0.5f);
    EXPECT_FLOAT_EQ(m.at(1, 1), 1.0f);
}
