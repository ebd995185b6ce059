// The automatic-run results window's cluster files offscreen: the dendrogram's edits through
// the tear-down and their undo, the cluster listing and its export, the well labels, the grid
// of a matrix run and the matching offsets of shifted pairs, over a stand-in of the view
// library that hands back chosen groups.
#include <QGroupBox>
#include <QTableView>
#include <QTimer>

#include <cstdio>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/results/core/result_view_calls.h"
#include "app/results/core/well_labels.h"
#include "app/results/tests/auto/auto_display_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Tests fill groups and groupLevel before an action and read the recorded calls afterwards:
// curves, profiles and ranges for what was drawn, fetched and asked for how the groups were
// requested.
class GroupViews : public ResultViewCalls {
public:
    void SetInitialParam1(float) override {}
    // Clears curves but leaves profiles and ranges growing, so a test that indexes ranges from 0
    // has to clear it itself before the click it examines.
    std::int32_t CreatePatternWindow(QWidget*, float, bool, bool, bool) override {
        curves.clear();
        return ++lastView;
    }
    void AddPattern(std::int32_t view, std::int32_t number, std::int32_t, const std::vector<float>& profile, float start,
                    float end, const std::string&, bool) override {
        // Curves sent to an older window are dropped, so curves describes the newest window alone.
        if (view != lastView) return;
        curves.push_back(number);
        profiles.push_back(profile);
        ranges.emplace_back(start, end);
    }
    void Destroy(std::int32_t view) override { destroyed.push_back(view); }
    void Resize(std::int32_t) override {}
    std::vector<std::int32_t> Selections(std::int32_t, std::size_t n) override { return std::vector<std::int32_t>(n, 0); }
    // The level goes back through the reference. The listing turns it round: with groupLevel 0.25
    // the heading is expected to read 0.750, which is 1 - 0.25.
    GroupLists Groups(std::int32_t, std::size_t n, float& level) override {
        ++fetched;
        asked = n;
        level = groupLevel;
        return groups;
    }
    // The first window gets 901. ShowTree draws its number from the same counter, which makes the
    // tree the newest view and any pattern window opened before it an old one.
    std::int32_t lastView = 900;
    std::vector<std::int32_t> curves, destroyed;
    std::vector<std::vector<float>> profiles;
    std::vector<std::pair<float, float>> ranges;
    GroupLists groups;
    float groupLevel = 0.25f;
    int fetched = 0;
    std::size_t asked = 0;
};

// Binary mode keeps the "\r\n" of the test texts unchanged on every platform. The stream closes on
// return, so the file is complete before a window reads it.
void Write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// A tree of five samples: {1, 4} and {2, 3, 5} below its cut.
std::string Body(const std::string& tag) {
    // The tag marks which tree a file holds. After the five labels come four merges: 1 with 4 at
    // 0.1, 2 with 3 at 0.2, 5 joining them at 0.3, and both groups at 0.9. A cut of 0.5 lies
    // between the last two heights, which leaves the two groups.
    return "   0.50000   0.90000   0.50000    " + tag +
           "\r\n    5\r\n    1\r\n    2\r\n    3\r\n    4\r\n    5\r\n"
           "    1    4  0.1000\r\n    2    3  0.2000\r\n    2    5  0.3000\r\n    1    2  0.9000\r\n";
}
// Saved and Taken differ in the TITLE line only. Comparing a file with Taken therefore shows that
// the title text was blanked and everything below it was carried over unchanged.
std::string Saved(const std::string& tag) { return "TITLE Saved tree from dendrogram view " + tag + "\r\n" + Body(tag); }
std::string Taken(const std::string& tag) { return "TITLE \r\n" + Body(tag); }

// Opens a results window over a small run folder with views_ in place of the view library. The
// data source and the label format fallback are program-wide, so SetUp sets them for each test and
// TearDown clears the data source again.
class AutoDisplayClusters : public AutoWindowTestBase {
protected:
    void SetUp() override {
        AutoWindowTestBase::SetUp();
        // A skip raised in the base SetUp returns from that function only, so it has to be asked
        // for here before the program-wide values are touched.
        if (IsSkipped()) return;
        MDIMainValues().ZT_DataSource = "FILES";
        ResetLabelFormatFallback();
    }
    void TearDown() override {
        // The windows hold a pointer to views_, a member of this fixture, so they have to be gone
        // before the fixture is destroyed.
        UnloadAll("AutoDisplay");
        MDIMainValues().ZT_DataSource = "";
        AutoWindowTestBase::TearDown();
    }
    fs::path Folder() const { return Root() / "run"; }
    // Builds the run folder, lets prepare replace or add files in it, and only then opens the
    // database and the window. A file written after Hand returns would miss the window's first
    // reading.
    AutoDisplay& Hand(int samples, std::string runType = "AUTO_FILES", bool offsets = false,
                      const std::function<void(const fs::path&)>& prepare = {}) {
        const fixture::RunFixture f = fixture::OneSetRun(Folder(), samples);
        if (prepare) prepare(Folder());
        auto db = std::make_shared<DataArchive>();
        db->OpenFile(f.description.sampleDatabase[0], true);
        return HandArchive(db, runType, offsets);
    }
    AutoDisplay& HandArchive(std::shared_ptr<DataArchive> db, std::string runType, bool offsets) {
        auto* w = new AutoDisplay;
        w->viewCalls = &views_;
        MDIMain::Instance().ShowChild(w);
        std::string out = Folder().string(), data = "/data/pxrd/";
        float cut = 0.5f;
        std::int16_t amorphous = 0;
        w->setDataSources(db, std::make_shared<DataArchive>(), out, data, cut, runType, offsets, amorphous);
        return *w;
    }
    std::string Log() const { return ReadFile(Folder() / "TROVlog.txt"); }
    // The dendrogram page with a view of the stand-in, and its first listing as the view's.
    void ShowTree(AutoDisplay& w) {
        // The tab is selected first, then the window is given a fresh view number, because
        // ListClusters fetches no groups without a tree view. The closing call leaves the view's
        // groups in mClusterListing.
        w.SelectViewTab(2);
        w.mTreeWindow = ++views_.lastView;
        w.ListClusters();
    }
    // Patterns are counted from 1, like the sample numbers in the groups.
    std::string Name(AutoDisplay& w, int m) { return GetFileNamePart(w.mSampleArchive->GetPattern(m)->fileName()); }
    GroupViews views_;
};

// ---------------------------------------------------------------- listing and export

TEST_F(AutoDisplayClusters, TheListingShowsLogsAndExportsTheViewsGroups) {
    AutoDisplay& w = Hand(5);
    views_.groups = {{1, 4}, {2, 3, 5}};
    ShowTree(w);
    // The request is sized by the number of samples in the run, not by the number of groups.
    EXPECT_EQ(views_.asked, 5u);
    // Lines end in "\r\n", but a lone "\n" closes each group. The message box shows this text as
    // it is, while the log receives it with its line ends converted by WithLogLineEnds.
    const std::string expected = "The current clusters at cut-level 0.750:\r\n\r\nGroup A:\r\nSample #    1:\t" +
                                 Name(w, 1) + ". \r\nSample #    4:\t" + Name(w, 4) + ". \r\n\nGroup B:\r\nSample #    2:\t" +
                                 Name(w, 2) + ". \r\nSample #    3:\t" + Name(w, 3) + ". \r\nSample #    5:\t" +
                                 Name(w, 5) + ". \r\n\n";
    EXPECT_EQ(w.mClusterListing, expected);
    EXPECT_NE(Log().find("\r\n" + WithLogLineEnds(expected) + "\r\n"), std::string::npos);
    prompter_->QueueMessage(MsgAnswer::OK);
    w.Menu("mnuListClusters")->trigger();
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back(), expected);
    // The export writes where the save request answers; a cancel writes nothing.
    const fs::path grid = Root() / "chosen.dat";
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {grid.string()};
    prompter_->QueueFile(chosen);
    w.Menu("mnuExportClusters")->trigger();
    // The export writes name, tab and group number, with A as 1 and B as 2. Lines follow the
    // groups and not the sample numbers, so sample 4 comes before sample 2.
    const std::string exported = Name(w, 1) + "\t1\r\n" + Name(w, 4) + "\t1\r\n" + Name(w, 2) + "\t2\r\n" + Name(w, 3) +
                                 "\t2\r\n" + Name(w, 5) + "\t2\r\n";
    EXPECT_EQ(ReadFile(grid), exported);
    // Exporting rebuilds the listing with its heading alone, so the group lines from before are
    // gone from mClusterListing.
    EXPECT_EQ(w.mClusterListing, "The current clusters at cut-level 0.750:\r\n\r\n");
    // The file is removed so that its absence after the cancelled request proves that nothing was
    // written.
    fs::remove(grid);
    prompter_->QueueFile(FileDialogResult{});
    w.Menu("mnuExportClusters")->trigger();
    EXPECT_FALSE(fs::exists(grid));
}

TEST_F(AutoDisplayClusters, NumbersAlignAndALongOrEmptyListingGivesItsMessage) {
    AutoDisplay& w = Hand(3);
    // These numbers go beyond the run's three samples on purpose: they test the column width from
    // one to four digits. The number is right-aligned to four places after a space, and the check
    // stops at the colon, before any name.
    views_.groups = {{7, 42}, {305, 1200}};
    ShowTree(w);
    for (const char* line : {"Sample #    7:", "Sample #   42:", "Sample #  305:", "Sample # 1200:"})
        EXPECT_NE(w.mClusterListing.find(line), std::string::npos) << line;
    GroupLists many;
    // Forty groups outrun the 26 letters, which forces names such as A1. The 120 sample lines take
    // at least 15 characters each, 1800 in all, well past the 1024 at which the message box gives
    // way to a note about the log.
    for (int g = 0; g < 40; ++g) many.push_back({1, 2, 3});
    views_.groups = many;
    prompter_->QueueMessage(MsgAnswer::OK);
    w.mnuListClusters_Click();
    ASSERT_GE(w.mClusterListing.size(), 1024u);
    EXPECT_NE(w.mClusterListing.find("Group A1:"), std::string::npos);
    EXPECT_EQ(prompter_->messages().back(), "List of sample groups has been added to the logfile.");
    // No groups: nothing to list, nothing logged.
    views_.groups = {};
    // Read just before the call, so that equality afterwards shows that not even a heading was
    // logged.
    const std::string before = Log();
    prompter_->QueueMessage(MsgAnswer::OK);
    w.mnuListClusters_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, there are no sample groups to list.");
    EXPECT_EQ(Log(), before);
}

TEST_F(AutoDisplayClusters, WithoutADendrogramViewTheListingIsTheLastOne) {
    AutoDisplay& w = Hand(3);
    views_.groups = {{1, 2, 3}};
    w.ListClusters(true, true, true, false, false);
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(views_.fetched, 0);
}

// ---------------------------------------------------------------- dendrogram edits and undo

TEST_F(AutoDisplayClusters, ASavedEditIsTakenOverWhenTheViewsCloseAndUndoneAsChosen) {
    AutoDisplay& w = Hand(5, "AUTO_FILES", false, [](const fs::path& f) { Write(f / "dendrogram.dat", "TITLE D0\r\n" + Body("D0")); });
    views_.groups = {{1, 4}, {2, 3, 5}};
    ShowTree(w);
    // The view saves an edit while it closes.
    Write(Folder() / "tree_mod.dat", Saved("D1"));
    // ShowTree has already logged a listing. Only the text after this point is examined, so that
    // earlier listing cannot satisfy the checks below.
    const std::size_t logged = Log().size();
    // Leaving the dendrogram page closes its view, and that is when tree_mod.dat is picked up and
    // removed. The file therefore has to be written after ShowTree and before this call.
    w.SelectViewTab(1);
    EXPECT_FALSE(fs::exists(Folder() / "tree_mod.dat"));
    EXPECT_EQ(ReadFile(Folder() / "dendrogram.dat"), Taken("D1"));
    // The backup keeps the old file whole, title included, unlike the new working file, whose
    // title is blanked.
    EXPECT_EQ(ReadFile(Folder() / "dendrogram_original.dat"), "TITLE D0\r\n" + Body("D0"));
    // Each line holds a sample number and its group, in group order: samples 1 and 4 in group 1,
    // then 2, 3 and 5 in group 2.
    EXPECT_EQ(ReadFile(Folder() / "update.dat"), "1    1\r\n4    1\r\n2    2\r\n3    2\r\n5    2\r\n");
    const std::string added = Log().substr(logged);
    // rfind with position 0 compared with 0 is a "starts with" test: the backup note has to be the
    // first thing logged.
    EXPECT_EQ(added.rfind("\r\nOriginal dendrogram saved as " + w.fileloc_trov + "dendrogram_original.dat\r\n\r\n"
                          "User manually changed dendrogram at ", 0), 0u) << added;
    EXPECT_NE(added.find("Listing group members...\r\n\r\n" + WithLogLineEnds(w.mClusterListing) + "\r\n"),
              std::string::npos);
    // The index copy numbers the labels.
    EXPECT_NE(ReadFile(Folder() / "dendrogram_index.dat").find("\r\n 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n"), std::string::npos);
    // A second edit keeps the one before as the modified copy.
    ShowTree(w);
    Write(Folder() / "tree_mod.dat", Saved("D2"));
    w.SelectViewTab(1);
    EXPECT_EQ(ReadFile(Folder() / "dendrogram_modified.dat"), Taken("D1"));
    EXPECT_EQ(ReadFile(Folder() / "dendrogram.dat"), Taken("D2"));
    // Undo to the modified one: the restored tree's own groups go to update.dat and the log.
    views_.groups = {{1, 2, 3, 4, 5}};
    prompter_->QueueMessage(MsgAnswer::No);  // frmZTrevertDendro: "Modified"
    w.mnuUndoUserChanges_Click();
    // The tree being undone is not lost: it moves to the disused copy while D1 returns as the
    // working file.
    EXPECT_EQ(ReadFile(Folder() / "dendrogram_disused.dat"), Taken("D2"));
    EXPECT_EQ(ReadFile(Folder() / "dendrogram.dat"), Taken("D1"));
    EXPECT_EQ(ReadFile(Folder() / "update.dat"), "1    1\r\n4    1\r\n2    2\r\n3    2\r\n5    2\r\n");
    EXPECT_NE(Log().find("Reverting to previous dendrogram state."), std::string::npos);
}

TEST_F(AutoDisplayClusters, AnEmptySavedEditReplacesNothing) {
    AutoDisplay& w = Hand(5, "AUTO_FILES", false, [](const fs::path& f) { Write(f / "dendrogram.dat", "TITLE D0\r\n" + Body("D0")); });
    ShowTree(w);
    Write(Folder() / "tree_mod.dat", "");
    w.SelectViewTab(1);
    // An empty file is discarded before any replacing starts: the working tree keeps even its
    // title, and no backup is made.
    EXPECT_EQ(ReadFile(Folder() / "dendrogram.dat"), "TITLE D0\r\n" + Body("D0"));
    EXPECT_FALSE(fs::exists(Folder() / "tree_mod.dat"));
    EXPECT_FALSE(fs::exists(Folder() / "dendrogram_original.dat"));
}

TEST_F(AutoDisplayClusters, UndoWithoutABackupRecordsTheCurrentTree) {
    AutoDisplay& w = Hand(5, "AUTO_FILES", false, [](const fs::path& f) { Write(f / "dendrogram.dat", "TITLE D0\r\n" + Body("D0")); });
    w.mnuUndoUserChanges_Click();
    // With no backup to return to, the current tree becomes the original as it stands, while the
    // working file is written anew with a blank title.
    EXPECT_EQ(ReadFile(Folder() / "dendrogram_original.dat"), "TITLE D0\r\n" + Body("D0"));
    EXPECT_EQ(ReadFile(Folder() / "dendrogram.dat"), Taken("D0"));
    EXPECT_EQ(ReadFile(Folder() / "update.dat"), "1    1\r\n4    1\r\n2    2\r\n3    2\r\n5    2\r\n");
}

// ---------------------------------------------------------------- well labels

TEST_F(AutoDisplayClusters, WellIdentitiesAreSwappedInAndOutAndTheSettingStays) {
    // Both settings are made before Hand, because the window reads them while it loads the run.
    Prefs().ZTextractWellIDs = 1;
    Prefs().ZToptLabelFormat = 2;
    AutoDisplay& w = Hand(4);
    EXPECT_TRUE(fs::exists(Folder() / "indexes.dat"));
    EXPECT_TRUE(w.mnuShowWellIdent->isEnabled());
    const std::string numbered = ReadFile(Folder() / "dendrogram.dat");
    // Whether a well-labelled tree exists depends on the names in the run, so its content is
    // compared only when the file is there. The return to the numbered tree is checked either way.
    const bool wells = fs::exists(Folder() / "dendrogram_wells.dat");
    w.mnuShowWellIdent->trigger();
    if (wells) EXPECT_EQ(ReadFile(Folder() / "dendrogram.dat"), ReadFile(Folder() / "dendrogram_wells.dat"));
    w.mnuShowWellIdent->trigger();
    EXPECT_EQ(ReadFile(Folder() / "dendrogram.dat"), numbered);
    // Whatever the names made of the format, the saved setting is as it was.
    EXPECT_EQ(Prefs().ZToptLabelFormat, 2);
}

TEST_F(AutoDisplayClusters, DendrogramColoursToggleTheirCheck) {
    AutoDisplay& w = Hand(3);
    const bool was = w.mnuUseDendroColours->isChecked();
    w.mnuUseDendroColours_Click();
    EXPECT_NE(w.mnuUseDendroColours->isChecked(), was);
    // A checkable QAction flips its own check when triggered, whereas a direct call to the handler
    // does not. Both routes have to end in exactly one change, so the second brings back the
    // starting state.
    w.mnuUseDendroColours->trigger();
    EXPECT_EQ(w.mnuUseDendroColours->isChecked(), was);
}

// ---------------------------------------------------------------- matrix runs

class MatrixRunGrid : public AutoDisplayClusters {
protected:
    // A matrix run has no sample database: the files written here are its whole input, so they
    // must exist before HandArchive opens the window. Null labels means that no labels.dat is
    // written.
    AutoDisplay& HandMatrix(const std::string& matrix, const std::string* labels) {
        fs::create_directories(Folder());
        Write(Folder() / "correlations.txt", matrix);
        if (labels) Write(Folder() / "labels.dat", *labels);
        MDIMainValues().ZT_DataSource = "MATRIX";
        Prefs().ZTextractWellIDs = 1;
        return HandArchive(nullptr, "MATRIX", false);
    }
    static std::string Matrix(int n) {
        std::string text;
        for (int i = 1; i <= n; ++i) {
            // The diagonal is 1 and the rest is deliberately not symmetric: cell (1,2) is 0.25 +
            // 0.01 = 0.26 and cell (2,1) is 0.125 + 0.02 = 0.145. Swapped rows and columns would
            // therefore show.
            for (int j = 1; j <= n; ++j) text += (j > 1 ? " " : "") + std::to_string(i == j ? 1.0 : 0.125 * j + 0.01 * i);
            text += "\r\n";
        }
        return text;
    }
};

TEST_F(MatrixRunGrid, WithoutLabelsTheSamplesAreNumbered) {
    AutoDisplay& w = HandMatrix(Matrix(5), nullptr);
    EXPECT_EQ(w.mNumberOfDataFiles, 5);
    EXPECT_FALSE(w.mNewClusterResults);
    ASSERT_EQ(w.gridModel->rowCount(), 5);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(w.gridModel->headerData(i - 1, Qt::Vertical).toString().toStdString(), std::to_string(i));
    EXPECT_FALSE(fs::exists(Folder() / "labels_old.dat"));
}

TEST_F(MatrixRunGrid, LabelsAreTakenAsReadAndOnlyTheFirstReadingKeepsACopy) {
    struct Case {
        std::string labels;
        std::vector<std::string> rows;
    };
    // Seven labels for five samples: the surplus is ignored. Three labels: the remaining rows fall
    // back to their numbers, 4 and 5.
    const Case cases[] = {
        {"a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n", {"a", "b", "c", "d", "e"}},
        {"a\r\nb\r\nc\r\n", {"a", "b", "c", "4", "5"}},
    };
    for (const Case& c : cases) {
        // A labels_old.dat left by the previous case would make this look like a second reading,
        // so each case starts from an empty folder.
        fs::remove_all(Folder());
        AutoDisplay& w = HandMatrix(Matrix(5), &c.labels);
        EXPECT_TRUE(w.mNewClusterResults);
        ASSERT_EQ(w.gridModel->rowCount(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(w.gridModel->headerData(i, Qt::Vertical).toString().toStdString(), c.rows[static_cast<std::size_t>(i)]);
        EXPECT_EQ(ReadFile(Folder() / "labels_old.dat"), c.labels);
        EXPECT_TRUE(fs::exists(Folder() / "indexes.dat"));
        UnloadForm(&w);
        // A second reading rewrites no index file.
        fs::remove(Folder() / "indexes.dat");
        // HandArchive is called directly, since the folder has to stay as the first window left
        // it, with labels_old.dat in place.
        AutoDisplay& again = HandArchive(nullptr, "MATRIX", false);
        EXPECT_FALSE(fs::exists(Folder() / "indexes.dat"));
        UnloadForm(&again);
    }
}

TEST_F(MatrixRunGrid, GridValuesAreNumpysInTheirShortestForm) {
    AutoDisplay& w = HandMatrix(Matrix(4), nullptr);
    const fs::path script = Root() / "cells.py";
    // numpy reads the same file as 32-bit floats and prints seven significant digits without
    // trailing zeros, so 0.26 comes out as "0.26" although the stored float is slightly off.
    // flatten goes row by row, the order in which the loops below read the lines.
    Write(script, "import numpy, sys\nm = numpy.loadtxt(sys.argv[1], dtype=numpy.float32)\n"
                  "print('\\n'.join(('%.7g' % v) for v in m.flatten()))\n");
    const std::string command = "/usr/bin/python3 " + script.string() + " " + (Folder() / "correlations.txt").string();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    // A non-zero exit status, as from a missing interpreter or module, skips the comparison
    // instead of failing it.
    if (pclose(pipe) != 0) GTEST_SKIP() << "python3 with numpy is not available";
    std::istringstream lines(out);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) {
            std::string expected;
            std::getline(lines, expected);
            EXPECT_EQ(w.gridModel->CellText(i, j), expected) << i << ", " << j;
        }
    EXPECT_EQ(w.gridModel->CellText(1, 1), "1");
}

TEST_F(MatrixRunGrid, CellsTakeTheRegionalSeparator) {
    for (const char* separator : {".", ","}) {
        // Set before the window opens. The matrix file itself keeps its point in both rounds; only
        // the text of the cells follows the separator.
        SetSystemDecimalSeparator(separator);
        fs::remove_all(Folder());
        AutoDisplay& w = HandMatrix("1 0.5\r\n0.5 1\r\n", nullptr);
        EXPECT_EQ(w.gridModel->CellText(1, 2), std::string("0") + separator + "5");
        EXPECT_EQ(w.gridModel->CellText(2, 2), "1");
        UnloadForm(&w);
    }
    // The separator is program-wide and would otherwise stay a comma for the tests that follow.
    SetSystemDecimalSeparator(".");
}

TEST_F(MatrixRunGrid, AShortMatrixGivesTheErrorMessage) {
    // The second row has one value where two are needed.
    HandMatrix("1 0.5\r\n0.5\r\n", nullptr);
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back().rfind("Error ", 0), 0u);
}

// ---------------------------------------------------------------- offsets

std::string OffsetsFile(int n, const std::vector<std::string>& rows) {
    // The reader has to pass n lines of any content and two blank ones before the offsets: for
    // three samples the first row is the sixth line. A row holds one "a0,a1" pair per sample,
    // separated by tabs.
    std::string text;
    for (int i = 0; i < n; ++i) text += "whatever\r\n";
    text += "\r\n\r\n";
    for (const std::string& r : rows) text += r + "\r\n";
    return text;
}

TEST_F(AutoDisplayClusters, OffsetsLoadAndCaptionTheShiftedPair) {
    AutoDisplay& w = Hand(3, "AUTO_FILES", true, [](const fs::path& f) {
        Write(f / "correlations_offsets.txt",
              OffsetsFile(3, {"0,0\t1.5,0\t0.25,0", "-1.5,0\t0,0\t2,0.5", "0,0\t0,0\t0,0"}));
    });
    EXPECT_TRUE(prompter_->messages().empty());
    // Row 1, second pair "1.5,0" gives a0 = 1.5; row 2, third pair "2,0.5" gives a1 = 0.5. Both
    // indices count from 1.
    EXPECT_FLOAT_EQ(w.mOffsets.A0(1, 2), 1.5f);
    EXPECT_FLOAT_EQ(w.mOffsets.A1(2, 3), 0.5f);
    w.Menu("mnuShowCalcXShift")->setChecked(true);
    const auto p = w.mSampleArchive->GetPattern(1);
    // ranges still holds whatever was drawn earlier, and the checks below need sample 1 at index
    // 0.
    views_.ranges.clear();
    w.grdResults_Click(1, 2, 1, 2);
    EXPECT_EQ(w.gridToolTip, "Calculated Offset a0: 1.5, a1: 0");
    EXPECT_EQ(w.frmPatInfo->title().toStdString(),
              "Selected Samples (1 , 2 - Rank: " + w.gridModel->CellText(1, 2) + "; shifted a0: 1.5, a1: 0):");
    ASSERT_EQ(views_.curves, (std::vector<std::int32_t>{1, 2}));
    // Sample 1 moved by 1.5 along x, the second as it is.
    EXPECT_FLOAT_EQ(views_.ranges[0].first, p->StartAngle() + 1.5f);
    EXPECT_FLOAT_EQ(views_.ranges[0].second, p->EndAngle() + 1.5f);
    // Without offsets the caption names the pair and its rank only.
    w.ShowPairOffsets(2, 3, false);
    EXPECT_EQ(w.frmPatInfo->title().toStdString(), "Selected Samples (2 , 3 - Rank: " + w.gridModel->CellText(2, 3) + "):");
    // The diagonal leaves the tool tip as it was.
    w.grdResults_Click(2, 2, 2, 2);
    // The plain click has just set a tip beginning with "Patterns". A sample has no shift against
    // itself, so this call must leave that tip standing.
    w.ShowShiftedPair(2, 2);
    EXPECT_EQ(w.gridToolTip.rfind("Patterns", 0), 0u);
}

TEST_F(AutoDisplayClusters, AShortOffsetRowGivesTheMessageAndKeepsTheRowsBefore) {
    AutoDisplay& w = Hand(3, "AUTO_FILES", true, [](const fs::path& f) {
        // Row 2 stops after its first pair and row 3 is absent. Row 1 and the one pair of row 2
        // are still taken, and (2,2) stays at 0.
        Write(f / "correlations_offsets.txt", OffsetsFile(3, {"0,0\t1.5,0\t0.25,0", "-1.5,0"}));
    });
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().front(), kOffsetsParseMessage);
    EXPECT_FLOAT_EQ(w.mOffsets.A0(1, 3), 0.25f);
    EXPECT_FLOAT_EQ(w.mOffsets.A0(2, 1), -1.5f);
    EXPECT_FLOAT_EQ(w.mOffsets.A0(2, 2), 0.0f);
}

// ---------------------------------------------------------------- the first sample

TEST_F(AutoDisplayClusters, TheTimerShowsTheFirstSampleOnceAndTheTabsAgain) {
    AutoDisplay& w = Hand(3);
    ASSERT_NE(w.Timer2, nullptr);
    EXPECT_EQ(w.Timer2->interval(), 2000);
    EXPECT_TRUE(w.Timer2->isSingleShot());
    // The handler is called directly, which spares the two-second wait. It also has to stop the
    // timer, or the first sample would be drawn again later.
    w.Timer2_Timer();
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_EQ(views_.curves, (std::vector<std::int32_t>{1}));
    // Emptied so that the sample found below can only come from the change of tab.
    views_.curves.clear();
    w.SelectViewTab(3);
    EXPECT_EQ(views_.curves, (std::vector<std::int32_t>{1}));
}

}  // namespace
