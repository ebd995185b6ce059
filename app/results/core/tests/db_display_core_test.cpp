// The database-edition results window's work without a window: the hand-over of a result
// set, the grid's data and colours, the labels, the picks and selections, the views' closing
// order, the layout, and the dendrogram bookkeeping it shares with the other results windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "app/core/tests/core_test_support.h"
#include "app/matching/correlation_matrix_text.h"
#include "app/results/core/db_display_state.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/results/core/results_layout.h"

using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Splits a text into lines and drops a trailing carriage return, so files with either line end
// compare alike. Empty lines keep their place, and the line end that closes the text adds no extra
// entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A dendrogram as the fragment cluster program writes it: header, leaf count, leaves by
// number, joins.
std::string Dendrogram(int n, bool title = false) {
    // The title is optional because it moves every later line down by one, which the code reading
    // the header and leaf count has to allow for.
    std::string t = title ? "TITLE my tree\n" : "";
    t += "   0.50994   1.00000   0.00000    0\n";
    t += "   " + std::to_string(n) + "\n";
    for (int k = 1; k <= n; ++k) t += "    " + std::to_string(k) + "\n";
    // Joins each leaf to the next one at 0.1, so n leaves give n - 1 joins. Dendrogram(3) is thus
    // 7 lines: header, count, three leaves, two joins.
    for (int k = 1; k < n; ++k) t += "    " + std::to_string(k) + "    " + std::to_string(k + 1) + "  0.1\n";
    return t;
}

// Gives each test a temporary folder of its own, so files written by one test cannot be met by
// another.
class DbCore : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path folder() const { return temp.path(); }
    std::string Read(const std::string& name) const { return ReadFile(folder() / name); }
    void Write(const std::string& name, const std::string& text) const { WriteFile(folder() / name, text); }
    bool Has(const std::string& name) const { return fs::exists(folder() / name); }
};

// ---------------------------------------------------------------- hand-over

struct Calls {
    int grids = 0;
    // Keeps the newData flag of each call in order, so a test can tell that no bookkeeping ran
    // (empty) from a run with either flag.
    std::vector<bool> records;
    std::vector<std::string> messages;
};

// Builds hooks that note their calls in c and change s. Both are captured by reference and must
// outlive the hooks. The object count is given by the test, since no grid file is read here.
DataSourceHooks Hooks(Calls& c, DbDisplayState& s, int objects) {
    DataSourceHooks h;
    h.loadGrid = [&c, &s, objects] {
        ++c.grids;
        // The grid load is what sets the number of objects, and SetDataSources decides its next
        // steps from that number after the hook returns.
        s.mNumObjects = static_cast<std::int16_t>(objects);
    };
    h.recordDendrogram = [&c](bool newData) { c.records.push_back(newData); };
    h.message = [&c](const std::string& m) { c.messages.push_back(m); };
    return h;
}

TEST_F(DbCore, ANewRunTakesTheFolderWithItsSeparatorAndAFreshWindowBecomesMatrix) {
    fs::create_directories(folder() / "Variables");
    Write("dendrogram.dat", Dendrogram(4));
    DbDisplayState s;
    Calls calls;
    std::string given = folder().string(), frames = "/frames", runType = "AUTO";
    float cut = 0.4f;
    bool shift = false, newRun = true, variables = false;
    std::int16_t count = 3;
    // The folder and the run type are passed as variables because the call changes them: the
    // folder gains its separator and "AUTO" may become "MATRIX".
    SetDataSources(s, given, frames, cut, runType, shift, count, newRun, variables, Hooks(calls, s, 0));
    EXPECT_EQ(given, folder().string() + "/");
    EXPECT_EQ(s.fileloc_trov, given);
    EXPECT_EQ(s.fileloc_data, "");
    EXPECT_EQ(s.mDataFolder, given);
    EXPECT_EQ(s.mVariablesFolder, given + "Variables/");
    EXPECT_EQ(s.mDataView, "Data");
    EXPECT_FLOAT_EQ(s.mCutLevel, 0.4f);
    EXPECT_TRUE(s.mInitialGroups);
    // A new run loads nothing itself: the window's load does; no object makes the run "MATRIX".
    EXPECT_EQ(calls.grids, 0);
    EXPECT_EQ(runType, "MATRIX");
    EXPECT_TRUE(calls.records.empty());
    // The bookkeeping copy of the tree is made even though no grid was loaded and no edit was
    // recorded.
    EXPECT_EQ(Read("dendrogram_clean.dat"), Dendrogram(4));
}

TEST_F(DbCore, TheSwitchMovesBothFoldersToTheOtherSetAndRedoesTheBookkeeping) {
    fs::create_directories(folder() / "Variables");
    WriteFile(folder() / "Variables" / "pie.dat", "x\n");
    DbDisplayState s;
    Calls calls;
    std::string given = folder().string(), frames, runType = "AUTO";
    float cut = 0.4f;
    bool shift = false, newRun = true, variables = false;
    std::int16_t count = 0;
    // This first call only sets up the state of a window that shows the data set; the switch below
    // is what the test is about.
    SetDataSources(s, given, frames, cut, runType, shift, count, newRun, variables, Hooks(calls, s, 0));

    // The switch hands over the window's own variables.
    std::string type = "MATRIX";
    bool noNew = false, toVariables = true;
    // The state's own strings are handed over as arguments, so the call reads and writes the same
    // variables under two names. It must take what it needs from them before it stores new values.
    SetDataSources(s, s.fileloc_trov, s.fileloc_data, s.mCutLevel, type, shift, count, noNew, toVariables,
                   Hooks(calls, s, 5));
    const std::string variablesFolder = folder().string() + "/Variables/";
    EXPECT_EQ(s.fileloc_trov, variablesFolder);
    EXPECT_EQ(s.fileloc_data, variablesFolder);
    // The data folder stays the parent while the two current folders move to "Variables/", so the
    // way back to the data set is still known.
    EXPECT_EQ(s.mDataFolder, folder().string() + "/");
    EXPECT_EQ(s.mDataView, "Variables");
    // With newRun false the hook loads the grid once and reports 5 objects, after which the edit
    // is recorded as new data and the old pie.dat is removed.
    EXPECT_EQ(calls.grids, 1);
    EXPECT_EQ(calls.records, std::vector<bool>{true});
    EXPECT_FALSE(fs::exists(folder() / "Variables" / "pie.dat"));
}

TEST_F(DbCore, AutoDisplayKeepsTheCleanDendrogramAndAMissingFolderIsReported) {
    Write("dendrogram.dat", Dendrogram(4));
    // The content differs from dendrogram.dat on purpose: if the copy were made again under
    // "AUTO_DISPLAY", the text "kept" would be lost.
    Write("dendrogram_clean.dat", "kept\n");
    DbDisplayState s;
    Calls calls;
    std::string given = folder().string() + "/", frames, runType = "AUTO_DISPLAY";
    float cut = 0;
    bool shift = false, newRun = true, variables = false;
    std::int16_t count = 0;
    SetDataSources(s, given, frames, cut, runType, shift, count, newRun, variables, Hooks(calls, s, 0));
    EXPECT_EQ(Read("dendrogram_clean.dat"), "kept\n");
    EXPECT_TRUE(calls.messages.empty());

    // A folder that does not exist is still taken into the state, but as given, without a
    // separator added. The folder of the call before is then found in fileloc_data.
    std::string missing = (folder() / "gone").string();
    runType = "AUTO";
    SetDataSources(s, missing, frames, cut, runType, shift, count, newRun, variables, Hooks(calls, s, 0));
    ASSERT_EQ(calls.messages.size(), 1u);
    EXPECT_EQ(calls.messages[0],
              "Sorry, TROV output directory cannot be located. Please try opening the database in manual mode.");
    EXPECT_EQ(s.fileloc_trov, missing);
    EXPECT_EQ(s.fileloc_data, given);
}

TEST_F(DbCore, MoreObjectsThanTheLimitSkipTheBookkeeping) {
    Write("pie.dat", "x\n");
    DbDisplayState s;
    Calls calls;
    std::string given = folder().string(), frames, runType = "AUTO";
    float cut = 0;
    bool shift = false, newRun = false, variables = false;
    std::int16_t count = 0;
    s.mDataFolder = given + "/";
    // 4001 objects lie above the limit. The grid is loaded, since newRun is false, but pie.dat
    // stays, no edit is recorded, and the run type is kept because there are objects.
    DataSourceHooks h = Hooks(calls, s, 4001);
    SetDataSources(s, given, frames, cut, runType, shift, count, newRun, variables, h);
    EXPECT_TRUE(Has("pie.dat"));
    EXPECT_TRUE(calls.records.empty());
    EXPECT_EQ(runType, "AUTO");
}

TEST(DbScreen, TwipsPerPixelByResolution) {
    // An inch has 1440 twips, so 96 dots per inch give 15, 120 give 12 and 144 give 10. Other
    // resolutions fall back to 15: 72 does not give 20, nor 200 a fraction.
    for (const auto& [dpi, twips] : std::map<int, int>{{96, 15}, {120, 12}, {144, 10}, {72, 15}, {200, 15}})
        EXPECT_EQ(TwipsPerPixel(dpi), twips) << dpi;
}

// ---------------------------------------------------------------- grid

TEST_F(DbCore, TheGridCountsLinesWithNumbersAndReadsOneStreamOfNumbers) {
    // Five lines, two of them blank, give n = 3. The numbers are then read as one stream without
    // regard to line ends, parted by blanks or commas: nine entries fill the 3 by 3 grid row by
    // row.
    Write("correlations.txt", " 1.000  0.5,0.25\n\n 0.5  1.000 oops\n \t \r\n0.25 0.125 1.000\n");
    Write("labels.dat", "  ABCDEF01  extra words\n\nXYZ\n");
    const DbGridData d = LoadDbGridData(folder(), true);
    // Neither the empty line nor the one of blanks is an object.
    ASSERT_EQ(d.n, 3);
    EXPECT_FLOAT_EQ(d.at(0, 1), 0.5f);
    EXPECT_FLOAT_EQ(d.at(0, 2), 0.25f);
    EXPECT_FLOAT_EQ(d.at(1, 0), 0.5f);
    EXPECT_FLOAT_EQ(d.at(1, 2), 0.0f);  // "oops" keeps its place as 0
    EXPECT_FLOAT_EQ(d.at(2, 0), 0.25f);
    EXPECT_FLOAT_EQ(d.at(2, 2), 1.0f);
    // A label is the first word of its line. The empty second line keeps its place as an empty
    // label, otherwise "XYZ" would move from object 3 to object 2.
    EXPECT_EQ(d.labels, (std::vector<std::string>{"ABCDEF01", "", "XYZ"}));
    EXPECT_TRUE(d.haveLabels);
    // Loading also leaves a copy of the labels file under a second name, with the same text.
    EXPECT_EQ(Read("labels_old.dat"), Read("labels.dat"));
}

TEST_F(DbCore, TheGridTakesTheMatrixAsTheMatchAllWritesIt) {
    // Rows of " v\t...\t" and a last line of one blank: one row per pattern, each from its first column.
    const int n = 44;
    std::vector<float> matrix(static_cast<std::size_t>(n * n));
    // Off the diagonal, the row adds steps of 0.01 and the column at most 0.0044, so no two cells
    // are alike: row 0, column 1 holds 0.0102. A shift by one cell or one row would therefore
    // show.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) matrix[static_cast<std::size_t>(r * n + c)] = r == c ? 1.0f : 0.01f * (r + 1) + 0.0001f * (c + 1);
    const std::string text = CorrelationMatrixText(matrix, n);
    ASSERT_EQ(text.substr(text.size() - 5), "\r\n \r\n") << "the writer's last line is one blank";
    Write("correlations.txt", text);
    const DbGridData d = LoadDbGridData(folder(), true);
    // Were the last line of one blank counted as a row, n would be 45 here and each index after
    // the first row would be off.
    ASSERT_EQ(d.n, n);
    ASSERT_EQ(d.labels.size(), static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) EXPECT_FLOAT_EQ(d.at(r, c), matrix[static_cast<std::size_t>(r * n + c)]) << r << "," << c;
}

// Without a labels file the objects are named by their numbers from 1, and haveLabels stays false
// so that such names can be told from real ones.
TEST_F(DbCore, WithoutLabelsTheObjectsAreNumberedAndOtherDataLoadNothing) {
    Write("correlations.txt", "1 0\n0 1\n");
    const DbGridData d = LoadDbGridData(folder(), true);
    EXPECT_EQ(d.labels, (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(d.haveLabels);
    // The second argument decides whether anything is loaded; false gives an empty grid although
    // the file is there. A folder without the file is told apart by the missing flag.
    EXPECT_EQ(LoadDbGridData(folder(), false).n, 0);
    EXPECT_TRUE(LoadDbGridData(folder() / "none", true).missing);
}

TEST_F(DbCore, TheGridEqualsNumpyLoadtxt) {
    const char* python = "/usr/bin/python3";
    if (!fs::exists(python)) GTEST_SKIP() << "python3 is not installed";
    // The seed is fixed, so each run checks the same matrix and a failure can be repeated.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::string text;
    const int n = 37;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            char cell[32];
            std::snprintf(cell, sizeof cell, " %.5f", static_cast<double>(value(random)));
            text += cell;
        }
        text += "\n";
    }
    Write("correlations.txt", text);
    // The script prints the number of rows first and then the values row by row, one per line. So
    // expected[0] is n, and value k stands at expected[k + 1]. The paths are quoted for the shell.
    const std::string command = std::string(python) + " -c \"import numpy,sys; m=numpy.loadtxt(sys.argv[1]); "
                                "print(m.shape[0]); [print(repr(float(v))) for v in m.flatten()]\" '" +
                                (folder() / "correlations.txt").string() + "' > '" + (folder() / "np.txt").string() +
                                "' 2>/dev/null";
    // A failing command means here that the comparison cannot be made, so the test is skipped
    // instead of failed.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "numpy is not available";
    const std::vector<std::string> expected = Lines(Read("np.txt"));
    const DbGridData d = LoadDbGridData(folder(), true);
    ASSERT_EQ(std::to_string(d.n), expected[0]);
    // ShownValue rounds to three decimals while the file holds five, so a value may differ by up
    // to half of 0.001. The extra 1e-6 allows for float rounding.
    for (int k = 0; k < n * n; ++k)
        EXPECT_NEAR(ShownValue(d.values[static_cast<std::size_t>(k)]), std::stod(expected[static_cast<std::size_t>(k + 1)]),
                    0.0005 + 1e-6)
            << k;
}

TEST(DbGridHighlight, RangesAndWhenTheGridIsHighlighted) {
    const GridHighlight h;
    // Values stand on both sides of each bound. 0.900 belongs to range 5 and -0.900 to range 1,
    // yet the inner bounds are not mirrored: 0.100 is still in the middle range 3, while -0.100 is
    // already in range 2.
    const std::vector<std::pair<float, int>> cases{{0.900f, 5}, {0.95f, 5}, {0.899f, 4}, {0.100f, 3}, {0.0f, 3},
                                                   {-0.100f, 2}, {-0.899f, 2}, {-0.900f, 1}, {-1.0f, 1}};
    for (const auto& [v, range] : cases) EXPECT_EQ(HighlightRange(ShownValue(v), h), range) << v;
    // Highlighting stops at 500 objects: 499 still has it.
    EXPECT_TRUE(HighlightGrid(true, 499, h));
    EXPECT_FALSE(HighlightGrid(true, 500, h));
    EXPECT_FALSE(HighlightGrid(false, 10, h));
    GridHighlight off;
    off.colourOn = false;
    EXPECT_FALSE(HighlightGrid(true, 10, off));
    // Bold alone is enough to highlight the grid, so switching the colours off does not by itself
    // end the highlighting.
    off.bold = true;
    EXPECT_TRUE(HighlightGrid(true, 10, off));
    // Ranges are chosen from the rounded value: 0.89951 is shown as 0.900 and so falls in range 5,
    // in step with the number the user reads.
    EXPECT_FLOAT_EQ(ShownValue(0.89951f), 0.900f);
}

// The number counts fields, not lines, starting at 1. An unquoted comma therefore shifts what
// follows: "E,F" is fields 3 and 4. Quotes keep a comma inside one field, trailing blanks stay,
// and a number out of range or a folder without labels gives an empty string.
TEST_F(DbCore, GetRefCodeReadsTheFieldsOfTheLabels) {
    Write("labels.dat", "AB01   \n\"C,D\"\nE,F\n");
    EXPECT_EQ(GetRefCode(folder(), 1), "AB01   ");
    EXPECT_EQ(GetRefCode(folder(), 2), "C,D");
    EXPECT_EQ(GetRefCode(folder(), 3), "E");
    EXPECT_EQ(GetRefCode(folder(), 4), "F");
    EXPECT_EQ(GetRefCode(folder(), 5), "");
    EXPECT_EQ(GetRefCode(folder(), 0), "");
    EXPECT_EQ(GetRefCode(folder() / "none", 1), "");
}

// ---------------------------------------------------------------- picks

class FakeViews : public DbViewQuery {
public:
    // Selection flags by view handle; entry 0 belongs to object 1.
    std::map<std::int32_t, std::vector<std::int32_t>> selections;
    std::vector<std::int32_t> asked;
    int refCodes = 0;
    std::vector<std::int32_t> Selections(std::int32_t view, int n) override {
        asked.push_back(view);
        // An unknown handle gets an empty entry here, which the resize fills up to n zeros. The
        // flags are a copy, so the prepared selections keep their length.
        auto flags = selections[view];
        flags.resize(static_cast<std::size_t>(n));
        return flags;
    }
    std::string RefCode(int k) override {
        ++refCodes;
        return "R" + std::to_string(k);
    }
};

// A state with four objects and four open views. The handles all differ, so a test can tell from a
// handle which view was asked.
DbDisplayState FourObjects() {
    DbDisplayState s;
    s.mNumObjects = 4;
    s.mSelectedLabels.assign(4, "");
    s.hwnd_pie = 11;
    s.hwnd_tree = 12;
    s.hwnd_3dtree = 13;
    s.hwnd_Advanced = 14;
    s.fileloc_trov = "/r/";
    return s;
}

TEST(DbPicks, DendrogramCutEditAndPicks) {
    DbDisplayState s = FourObjects();
    std::vector<std::pair<int, int>> deals;
    DbPickActions a;
    // Notes the item and the kind of view that reported it: 1 for the pies, 2 for the dendrogram,
    // 3 for the 3-D plot.
    a.dealSelections = [&](std::int16_t item, std::int16_t kind) { deals.emplace_back(item, kind); };
    // Item -1 from the dendrogram is no object but a moved cut, sent in ten-thousandths: 250
    // becomes 0.025. Item -2 below reports an edit of the tree. Neither may reach the selections.
    HandleDbPick(s, DbFrame::Dendro, 4, -1, 250, 0, a);
    EXPECT_FLOAT_EQ(s.mUserTreeCutoff, 0.025f);
    EXPECT_TRUE(deals.empty());
    HandleDbPick(s, DbFrame::Dendro, 4, -2, 0, 0, a);
    EXPECT_TRUE(s.mUserModifiedTree);
    EXPECT_TRUE(deals.empty());
    // Items from 0 up are passed on with the kind of their frame. Item 0 is passed on too, as the
    // pies show, and DealSelections gives it a meaning of its own.
    HandleDbPick(s, DbFrame::Dendro, 4, 3, 0, 0, a);
    HandleDbPick(s, DbFrame::Pies, 4, 0, 2, 0, a);
    HandleDbPick(s, DbFrame::Plot3D, 4, 2, 0, 0, a);
    EXPECT_EQ(deals, (std::vector<std::pair<int, int>>{{3, 2}, {0, 1}, {2, 3}}));
    // Other buttons and closed views are ignored.
    HandleDbPick(s, DbFrame::Dendro, 1, 3, 0, 0, a);
    s.hwnd_3dtree = 0;
    HandleDbPick(s, DbFrame::Plot3D, 4, 2, 0, 0, a);
    EXPECT_EQ(deals.size(), 3u);
}

TEST(DbPicks, ADeselectionClearsOneEntryAndOutOfRangeChangesNothing) {
    DbDisplayState s = FourObjects();
    s.mSelectedLabels = {"a", "b", "c", "d"};
    DbPickActions a;
    // The value -1 marks a deselection. Objects count from 1, so item 3 clears entry 2 of the
    // list.
    HandleDbPick(s, DbFrame::Dendro, 4, 3, -1, 0, a);
    EXPECT_EQ(s.mSelectedLabels, (std::vector<std::string>{"a", "b", "", "d"}));
    // Items 9 and -3 name none of the four objects; without the range check they would reach
    // outside the list.
    HandleDbPick(s, DbFrame::Pies, 4, 9, -1, 0, a);
    HandleDbPick(s, DbFrame::Plot3D, 4, -3, -1, 0, a);
    EXPECT_EQ(s.mSelectedLabels, (std::vector<std::string>{"a", "b", "", "d"}));
}

TEST(DbPicks, DealSelectionsMirrorsTheReportingView) {
    DbDisplayState s = FourObjects();
    FakeViews views;
    // Flag k stands for object k + 1, and any value but 0 counts as selected, as the 2 in the next
    // line shows.
    views.selections[12] = {1, 0, 1, 0};
    views.selections[13] = {0, 2, 0, 0};
    ASSERT_TRUE(DealSelections(s, 3, 2, views));
    EXPECT_EQ(s.mSelectedLabels, (std::vector<std::string>{"R1", "", "R3", ""}));
    // The list is rebuilt from the view that reported, not added to: R1 and R3 from the dendrogram
    // are gone once the 3-D view answers with object 2.
    ASSERT_TRUE(DealSelections(s, 2, 3, views));
    EXPECT_EQ(s.mSelectedLabels, (std::vector<std::string>{"", "R2", "", ""}));
    // Item 0 asks the pie view whatever the kind; a closed view changes nothing.
    ASSERT_TRUE(DealSelections(s, 0, 3, views));
    EXPECT_EQ(views.asked.back(), 11);
    s.hwnd_tree = 0;
    s.mSelectedLabels = {"x", "x", "x", "x"};
    EXPECT_FALSE(DealSelections(s, 1, 2, views));
    // Kind 7 belongs to no view and is treated like a closed one: the call returns false before it
    // touches the labels.
    EXPECT_FALSE(DealSelections(s, 1, 7, views));
    EXPECT_EQ(s.mSelectedLabels, (std::vector<std::string>{"x", "x", "x", "x"}));
}

TEST_F(DbCore, ASilhouettePickListsItsObjectsAndF4WalksThem) {
    Write("silhouettes.dat", "          7      2      0.720\n          3      2      0.71\n          9      1      0.6\n");
    DbDisplayState s = FourObjects();
    // The picks are row numbers of the file, not objects: row 3 holds object 9, row 1 object 7 and
    // row 2 object 3. The zeros name no row, and the list closes with one empty entry, which the
    // message leaves out.
    s.mSilhouetteItems = SilhouetteItems({3, 1, 2, 0, 0}, folder() / "silhouettes.dat");
    EXPECT_EQ(s.mSilhouetteItems, (std::vector<std::string>{"9", "7", "3", ""}));
    EXPECT_EQ(SilhouetteMessage(s.mSilhouetteItems),
              "Selected items: 9, 7, 3.\nTo locate these items, switch to one of the 3D displays or dendrogram, and "
              "press F4 repeatedly to cycle through them.");
    std::vector<int> found;
    // With the three views open, the search goes to the 3-D view with handle 13. The answer true
    // stands for an object found there.
    auto find = [&](std::int32_t view, int number) {
        EXPECT_EQ(view, 13);
        found.push_back(number);
        return true;
    };
    // Four steps over three items: the fourth passes the empty last entry and starts again at 9.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(CycleSilhouetteItem(s, find), DbCycle::Found);
    EXPECT_EQ(found, (std::vector<int>{9, 7, 3, 9}));
    // Unfound: the cursor stays.
    const auto cursor = s.mSilhouetteCursor;
    // As the cursor does not move, the next key press looks for the same object again, for
    // instance after the user has changed to another view.
    EXPECT_EQ(CycleSilhouetteItem(s, [](std::int32_t, int) { return false; }), DbCycle::NotFound);
    EXPECT_EQ(s.mSilhouetteCursor, cursor);
    // No item or no view: nothing.
    EXPECT_TRUE(SilhouetteItems({0, 0}, folder() / "silhouettes.dat").empty());
    s.hwnd_pie = s.hwnd_tree = s.hwnd_3dtree = 0;
    EXPECT_EQ(CycleSilhouetteItem(s, find), DbCycle::Nothing);
}

TEST(DbPicks, APickInTheAdvancedFrameIsASilhouettePickOnly) {
    DbDisplayState s = FourObjects();
    std::vector<std::string> files;
    DbPickActions a;
    // Of the action's values only the file is kept, which is enough to count the picks that got
    // through and to check the path.
    a.silhouette = [&](std::int16_t, std::int16_t, const fs::path& f) { files.push_back(f.string()); };
    HandleDbPick(s, DbFrame::Advanced, 4, 2, 1, 0, a);  // scree
    HandleDbPick(s, DbFrame::Advanced, 4, 2, 1, 1, a);
    // Item 0 is no object and is dropped, so of the three picks only the one before this is
    // reported.
    HandleDbPick(s, DbFrame::Advanced, 4, 0, 1, 1, a);
    EXPECT_EQ(files, std::vector<std::string>{"/r/silhouettes.dat"});
}

TEST(DbPicks, GridClicksMarkOneOrTwoObjectsAndLeaveTheOthersEmpty) {
    DbDisplayState s = FourObjects();
    s.mNumObjects = 6;
    s.mDataView = "Variables";
    // Gives the same name from a row's or a column's heading cell, so the test does not depend on
    // which one is read for an object.
    auto cell = [](int r, int c) { return "L" + std::to_string(r ? r : c); };
    GridClick click = ClickGrid(s, 2, 5, 2, 5, cell);
    EXPECT_EQ(click.toolTip, "Selected: 2 (L2) and 5 (L5)");
    // Marks go to the entries of both objects, here 1 and 4 for objects 2 and 5. FourObjects sets
    // no mLabels, so the text of the grid itself is used.
    EXPECT_EQ(s.mSelectedLabels, (std::vector<std::string>{"", "L2", "", "", "L5", ""}));
    ASSERT_TRUE(click.plot);
    EXPECT_EQ(*click.plot, std::make_pair(2, 5));
    // On the diagonal both numbers are the same object, so it is named once and there is no pair
    // to plot.
    click = ClickGrid(s, 3, 3, 3, 3, cell);
    EXPECT_EQ(click.toolTip, "Selected: 3 (L3)");
    EXPECT_FALSE(click.plot);
    EXPECT_EQ(s.mSelectedLabels, (std::vector<std::string>{"", "", "L3", "", "", ""}));
    s.mDataView = "Data";
    // A pair is plotted only while the variables are shown and no plot is under way; the marks do
    // not depend on either.
    EXPECT_FALSE(ClickGrid(s, 2, 5, 2, 5, cell).plot);
    s.mDataView = "Variables";
    s.mLinearPlotBusy = true;
    EXPECT_FALSE(ClickGrid(s, 2, 5, 2, 5, cell).plot);
    // A click on the corner cell names no object: the tool tip is empty and the earlier marks are
    // cleared.
    click = ClickGrid(s, 0, 0, 2, 5, cell);
    EXPECT_EQ(click.toolTip, "");
    EXPECT_EQ(s.mSelectedLabels, std::vector<std::string>(6, ""));
}

TEST(DbPicks, AGridClickMarksTheLabelTheClusterProgramWroteThoughTheGridShowsTheNameAsGiven) {
    DbDisplayState s = FourObjects();
    s.mLabels = {"A_01", "A_02", "B_01", "B_02"};
    // Rows and columns are named differently here: object 4 is "B 02" only when read from row 0,
    // column 4 (4 - 2 = 2). The tool tip thus shows that the second name comes from the column's
    // heading.
    auto cell = [](int r, int c) { return std::string(r ? "A 0" : "B 0") + std::to_string(r ? r : c - 2); };
    const GridClick click = ClickGrid(s, 1, 4, 1, 4, cell);
    EXPECT_EQ(click.toolTip, "Selected: 1 (A 01) and 4 (B 02)");
    // The marks use mLabels, since the underscored form is the one the result files hold; marks
    // with the grid's "A 01" would match nothing there.
    EXPECT_EQ(s.mSelectedLabels, (std::vector<std::string>{"A_01", "", "", "B_02"}));
}

// ---------------------------------------------------------------- closing and views

class RecordingCloser : public DbViewCloser {
public:
    // One list for the different calls, so their order across the methods can be checked and not
    // just their number.
    std::vector<std::string> calls;
    void ListGroupsForClose() override { calls.push_back("list"); }
    void Destroy(std::int32_t view) override { calls.push_back("destroy " + std::to_string(view)); }
    void RecordDendrogramEdit() override { calls.push_back("record"); }
};

TEST(DbViews, CloseResultViewsInItsOrder) {
    DbDisplayState s;
    s.hwnd_pie = 1;
    s.hwnd_tree = 2;
    s.hwnd_3dtree = 3;
    s.hwnd_2Dplot = 4;
    s.hwnd_Advanced = 5;
    s.hwnd_NewGraph = 6;
    RecordingCloser closer;
    CloseResultViews(s, closer);
    // The groups are listed while the dendrogram is still open, and its edit is recorded after it
    // is destroyed. The other views need neither step.
    EXPECT_EQ(closer.calls, (std::vector<std::string>{"destroy 1", "list", "destroy 2", "record", "destroy 3",
                                                       "destroy 4", "destroy 5", "destroy 6"}));
    // Handles are set to 0 on closing. This is what makes a second close do nothing, where an old
    // handle would be destroyed twice.
    EXPECT_EQ(s.hwnd_pie + s.hwnd_tree + s.hwnd_3dtree + s.hwnd_2Dplot + s.hwnd_Advanced + s.hwnd_NewGraph, 0);
    closer.calls.clear();
    CloseResultViews(s, closer);
    EXPECT_TRUE(closer.calls.empty());
}

// A closer whose views answer the selections a user made in them, by handle.
class SelectingCloser : public RecordingCloser {
public:
    std::map<std::int32_t, std::vector<std::int32_t>> picked;
    // The call is noted as well, which lets a test check that a view is asked before it is
    // destroyed; afterwards it could no longer answer.
    ViewSelection Selections(std::int32_t view, int n) override {
        calls.push_back("selections " + std::to_string(view));
        ViewSelection now;
        // A handle without prepared picks gives an empty list, filled up to n zeros, which stands
        // for a view with nothing selected.
        now.items = picked[view];
        now.items.resize(static_cast<std::size_t>(n), 0);
        now.flags.assign(static_cast<std::size_t>(n), 0);
        return now;
    }
};

// Each view keeps its own selection: picks made in the dendrogram are given back to it when it
// opens again after another tab, whatever the other views held, until the result set changes.
TEST(DbViews, EachViewIsGivenBackItsOwnSelectionWhenItOpensAgain) {
    DbDisplayState s;
    s.mNumObjects = 6;
    SelectingCloser closer;
    // The Dendrogram tab: four leaves picked.
    s.hwnd_tree = 11;
    // The number is the kind of view: 1 pies, 2 dendrogram, 3 the 3-D view. With nothing kept for
    // that kind the answer is null, and the view opens without a selection.
    EXPECT_EQ(ViewOpened(s, 2, s.hwnd_tree), nullptr);
    closer.picked[11] = {1, 0, 1, 1, 0, 1};
    CloseResultViews(s, closer);  // the View Logfile tab
    EXPECT_EQ(closer.calls, (std::vector<std::string>{"selections 11", "list", "destroy 11", "record"}));
    // The 3-D tab: one point picked; its view colours by a pie window of its own, which holds none.
    s.hwnd_3dtree = 12;
    EXPECT_EQ(ViewOpened(s, 3, s.hwnd_3dtree), nullptr);
    // The pie window closes together with the 3-D view and answers with zeros. These must not
    // replace the point picked in the 3-D view.
    s.hwnd_pie = 13;
    closer.picked[12] = {0, 1, 0, 0, 0, 0};
    CloseResultViews(s, closer);
    // Back to the dendrogram: its four, not the 3-D view's one.
    s.hwnd_tree = 14;
    const ViewSelection* back = ViewOpened(s, 2, s.hwnd_tree);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->items, (std::vector<std::int32_t>{1, 0, 1, 1, 0, 1}));
    // Two more picked there; closed and opened again, all six.
    closer.picked[14] = {1, 1, 1, 1, 1, 1};
    CloseResultViews(s, closer);
    s.hwnd_tree = 15;
    back = ViewOpened(s, 2, s.hwnd_tree);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->items, std::vector<std::int32_t>(6, 1));
    s.hwnd_3dtree = 16;
    // The 3-D view was not open at the last close, so what was kept for it the time before still
    // holds.
    back = ViewOpened(s, 3, s.hwnd_3dtree);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->items, (std::vector<std::int32_t>{0, 1, 0, 0, 0, 0}));
    // Everything deselected in a view: nothing is given back.
    closer.picked[16] = {};
    CloseResultViews(s, closer);
    EXPECT_EQ(ViewOpened(s, 3, 17), nullptr);
    EXPECT_EQ(ViewOpened(s, 1, 18), nullptr);
    EXPECT_EQ(ViewOpened(s, 4, 19), nullptr);
    // A result set taken up anew starts with none.
    TempFolder temp;
    Calls calls;
    std::string given = temp.path().string(), frames, runType = "AUTO";
    float cut = 0.5f;
    bool shift = false, newRun = true, variables = false;
    std::int16_t count = 0;
    SetDataSources(s, given, frames, cut, runType, shift, count, newRun, variables, Hooks(calls, s, 0));
    EXPECT_EQ(ViewOpened(s, 2, 20), nullptr);
}

TEST(DbViews, ViewFilesNameEachObjectInOneWord) {
    // A blank and a comma each become one underscore, so ", " turns into two. Blanks around a name
    // are cut off first, a quote is replaced as well, and an empty name becomes its number, here
    // 3.
    EXPECT_EQ(ViewFileLabels({"BT86.raw", "my sample, 2.xy", "", " padded.raw ", "\"quoted.raw"}),
              (std::vector<std::string>{"BT86.raw", "my_sample__2.xy", "3", "padded.raw", "_quoted.raw"}));
}

// The views name each object by its name as given in one word where they keep it whole and no
// other object's is alike; else by its label, which tells it apart; by its number without either.
TEST(DbViews, ViewFilesNameObjectsAsGivenWhereTheViewsKeepThemApart) {
    // The Copper names differ only in their last character, too far along for the views to keep,
    // and the two Dup names are equal; these four fall back to their labels. The Measurement names
    // have 30 characters and are kept whole. The last object has neither name nor label and
    // becomes "8".
    const std::vector<std::string> labels{"Measurement_2026-01-0_01", "Measurement_2026-01-0_02", "A_1   ",
                                          "Copper_alloy_sample_he_01", "Copper_alloy_sample_he_02", "Dup_01", "Dup_02", ""};
    const std::vector<std::string> shown{"Measurement 2026-01-05 run 001",
                                         "Measurement 2026-01-05 run 002",
                                         "A 1",
                                         "Copper alloy sample heated to 500 C, batch 1",
                                         "Copper alloy sample heated to 500 C, batch 2",
                                         "Dup",
                                         "Dup",
                                         ""};
    EXPECT_EQ(ViewLabelsAsGiven(labels, shown),
              (std::vector<std::string>{"Measurement_2026-01-05_run_001", "Measurement_2026-01-05_run_002", "A_1",
                                        "Copper_alloy_sample_he_01", "Copper_alloy_sample_he_02", "Dup_01", "Dup_02", "8"}));
}

TEST(DbViews, CutsPiesPerRowCaptionsAndTabs) {
    // A cut counts when it is above 0 and at most 1; anything else is given as -1, which stands
    // for no cut chosen.
    for (const auto& [cut, given] : std::vector<std::pair<float, float>>{
             {0.0f, -1.0f}, {-0.5f, -1.0f}, {1.1f, -1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}})
        EXPECT_FLOAT_EQ(DendrogramCut(cut), given) << cut;
    EXPECT_EQ(DbPiesPerRow(1), 0);
    EXPECT_EQ(DbPiesPerRow(200), 0);
    // 2 and 199 are the least and greatest numbers that are kept; 1 and 200 lie just outside and
    // give 0.
    EXPECT_EQ(DbPiesPerRow(2), 2);
    EXPECT_EQ(DbPiesPerRow(199), 199);
    EXPECT_EQ(DbCaption("Data"), "Results Display -  Data Analysis");
    EXPECT_EQ(DbCaption("Variables"), "Results Display -  Variables Analysis");
    EXPECT_EQ(DbViewTabs(0)[3], "Validation");
    // With a count above 0 the tab's text ends in two stars; with 0 it stays plain.
    EXPECT_EQ(DbViewTabs(2)[3], "Validation **");
}

TEST(DbLayoutRules, SmallWindowsGrowToTheLeastSizeBothWays) {
    // One side that is too small is enough, and then both are set to the least size: 9000 by 15000
    // becomes 10000 by 13000, so the wide side shrinks.
    for (const auto& [h, w] : std::vector<std::pair<int, int>>{{9000, 15000}, {12000, 12000}}) {
        const DbLayout l = DbFormLayout(h, w, false, 0, 2, 1000);
        EXPECT_TRUE(l.resizeOnly);
        EXPECT_EQ(l.height, 10000);
        EXPECT_EQ(l.width, 13000);
    }
    // Each size follows from the one around it: the first strip is 450 lower than the form, 10000
    // - 450 = 9550, and the page 480 lower than that strip, 9070. The controls on the page then
    // take off their own margins.
    const DbLayout l = DbFormLayout(10000, 15000, true, 0, 2, 1000);
    EXPECT_FALSE(l.resizeOnly);
    EXPECT_EQ(l.strip1Height, 9550);
    EXPECT_EQ(l.strip2Height, 9800);
    EXPECT_EQ(l.strip1Width, 14185);
    EXPECT_EQ(l.strip2Width, 14785);
    EXPECT_EQ(l.pageHeight, 9070);
    EXPECT_EQ(l.pageWidth, 13945);
    EXPECT_EQ(l.piesHeight, 9070 - 300);
    EXPECT_EQ(l.advancedHeight, 9070 - 450);
    EXPECT_EQ(l.gridHeight, 9070 - 50);
    EXPECT_EQ(l.logHeight, 9070 - 100);
    // The least size itself is accepted. If it were refused, a window just set to it would be
    // resized again without end.
    EXPECT_FALSE(DbFormLayout(10000, 13000, false, 0, 2, 1000).resizeOnly);
}

TEST(DbLayoutRules, GridColumnsShareTheWidthButNeverFallBelowTheMatrixSize) {
    // Two columns before: the division fails and the matrix size holds.
    DbLayout l = DbFormLayout(10000, 15000, false, 5, 2, 1000);
    // One column more than the objects, for the row headings.
    EXPECT_EQ(l.columns, 6);
    EXPECT_EQ(l.columnWidth, 1000);
    l = DbFormLayout(10000, 15000, false, 5, 7, 1000);
    // The divisor is the column count before, less two: 7 - 2 = 5, so 11647 / 5 gives 2329. That
    // is above the matrix size of 1000 and is used; with 5000 the matrix size wins.
    EXPECT_EQ(l.columnWidth, (13945 - 2300 + 2) / 5);
    l = DbFormLayout(10000, 15000, false, 5, 7, 5000);
    EXPECT_EQ(l.columnWidth, 5000);
}

// ---------------------------------------------------------------- bookkeeping

TEST_F(DbCore, TakeOversArchiveTheFirstTreeOnceAndThePreviousOneAfter) {
    Write("dendrogram.dat", Dendrogram(4, true));
    // An old copy under this name has to be replaced by the tree that is taken over.
    Write("dendrogram_wells.dat", "old\n");
    bool initial = true;
    float cutoff = 0.3f;
    int updates = 0, pies = 0, listings = 0;
    DendrogramBookkeepingHooks hooks;
    hooks.writeUpdateFile = [&] { ++updates; };
    hooks.pseudoPie = [&](const fs::path& d) {
        EXPECT_EQ(d, folder() / "dendrogram.dat");
        ++pies;
    };
    hooks.listGroups = [&] { ++listings; };
    // A fixed time makes the line in the log comparable word for word.
    hooks.now = [] { return std::string("12/14/2026 18:00:00"); };
    ASSERT_TRUE(RecordDendrogramEdit(folder(), true, initial, cutoff, hooks));
    // The flag is passed by reference and cleared by the first take-over. The later ones see it
    // false and leave dendrogram_original.dat alone.
    EXPECT_FALSE(initial);
    EXPECT_EQ(Read("dendrogram_original.dat"), Dendrogram(4, true));
    // The title is gone from the taken-over tree; the index copy has numbered leaves.
    const auto tree = Lines(Read("dendrogram.dat"));
    // Fields are read without their leading blanks.
    EXPECT_EQ(tree[0], "0.50994   1.00000   0.00000    0");
    EXPECT_EQ(Lines(Read("dendrogram_index.dat"))[2], " 1 ");
    EXPECT_EQ(Read("dendrogram_clean.dat"), Read("dendrogram_index.dat"));
    EXPECT_EQ(Read("dendrogram_wells.dat"), Read("dendrogram.dat"));
    EXPECT_FALSE(Has("tree_mod.dat"));
    EXPECT_EQ(Lines(Read("TROVlog.txt")),
              (std::vector<std::string>{"", "Original dendrogram saved as " + (folder() / "dendrogram_original.dat").string(),
                                        "", "Initial Program group assignments", "", "Listing group members..."}));

    // The view saved an edit: the second take-over keeps the original and logs the previous tree.
    std::string edited = Dendrogram(4);
    // A changed header number marks the edited tree, so the checks below can tell which tree ended
    // up in which file. Both numbers have 7 characters, so the line keeps its form.
    edited.replace(edited.find("0.50994"), 7, "0.77777");
    Write("tree_mod.dat", edited);
    // The flag for new data is false here; the file tree_mod.dat alone brings about the take-over.
    ASSERT_TRUE(RecordDendrogramEdit(folder(), false, initial, cutoff, hooks));
    EXPECT_EQ(Read("dendrogram_original.dat"), Dendrogram(4, true));
    EXPECT_NE(Read("dendrogram.dat").find("0.77777"), std::string::npos);
    EXPECT_NE(Read("dendrogram_wells.dat").find("0.77777"), std::string::npos);
    // The modified file holds the tree from before this edit, not the edited one: it is the step
    // back.
    EXPECT_NE(Read("dendrogram_modified.dat").find("0.50994"), std::string::npos);
    EXPECT_TRUE(Has("dendrogram_index_old.dat"));
    const auto log = Lines(Read("TROVlog.txt"));
    EXPECT_EQ(log[7], "Previous dendrogram saved as " + (folder() / "dendrogram_modified.dat").string());
    EXPECT_EQ(log[9], "User manually changed dendrogram at 12/14/2026 18:00:00");
    EXPECT_EQ(log[10], "Listing group members...");
    // The update file, the pies and the listing are made once for each take-over, two so far.
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(pies, 2);
    EXPECT_EQ(listings, 2);

    // Nothing new and no edit: the user's cut is forgotten and nothing is logged.
    const std::string before = Read("TROVlog.txt");
    EXPECT_FALSE(RecordDendrogramEdit(folder(), false, initial, cutoff, hooks));
    EXPECT_FLOAT_EQ(cutoff, 0.0f);
    EXPECT_EQ(Read("TROVlog.txt"), before);
}

TEST_F(DbCore, AnEmptyEditReplacesNothing) {
    Write("dendrogram.dat", Dendrogram(4));
    // An empty file is what a failed save could leave. Taking it over would lose the tree, so it
    // is deleted and the present tree stays without an archive copy.
    Write("tree_mod.dat", "");
    bool initial = false;
    float cutoff = 0;
    RecordDendrogramEdit(folder(), false, initial, cutoff, {});
    EXPECT_EQ(Read("dendrogram.dat"), Dendrogram(4));
    EXPECT_FALSE(Has("dendrogram_original.dat"));
    EXPECT_FALSE(Has("tree_mod.dat"));
}

TEST_F(DbCore, ALeafCountThatIsNoNumberNumbersOneLeaf) {
    // "many" cannot be read as a count, so one leaf is numbered, "A" becomes " 1 ", and the rest
    // is copied as it stands.
    Write("tree.dat", "header\nmany\nA\nB\n1 2 0.1\n");
    ASSERT_TRUE(WriteIndexDendrogram(folder() / "tree.dat", folder() / "index.dat"));
    EXPECT_EQ(Lines(Read("index.dat")), (std::vector<std::string>{"header", "many", " 1 ", "B", "1 2 0.1"}));
    // With a title the count is found one line further down, and both leaves are numbered. Of the
    // title line the copy keeps just the word "TITLE " with its blank.
    Write("titled.dat", "TITLE x\nheader\n2\nA\nB\n1 2 0.1\n");
    ASSERT_TRUE(WriteIndexDendrogram(folder() / "titled.dat", folder() / "index.dat"));
    EXPECT_EQ(Lines(Read("index.dat")), (std::vector<std::string>{"TITLE ", "header", "2", " 1 ", " 2 ", "1 2 0.1"}));
}

TEST_F(DbCore, LabelledFilesKeepTheNumberedOriginals) {
    Write("dendrogram.dat", Dendrogram(3));
    // Four rows for three labels: the fourth has no name to take and must not end up in the
    // labelled file.
    Write("pie.dat", "pies 3\n1 1 0 0\n2 0 1 0\n3 0 0 1\n4 1 1 1\n");
    ASSERT_TRUE(WriteLabelledResultFiles(folder(), {"AA01", "BB02", "CC03"}));
    EXPECT_EQ(Lines(Read("indexes.dat")), (std::vector<std::string>{"1\tAA01", "2\tBB02", "3\tCC03"}));
    EXPECT_EQ(Lines(Read("pie.dat")),
              (std::vector<std::string>{"pies 3", "AA01 1 0 0", "BB02 0 1 0", "CC03 0 0 1"}));
    // The extra line stays only in the numbered original.
    EXPECT_EQ(Lines(Read("pie_index.dat")).back(), "4 1 1 1");
    EXPECT_EQ(Read("pie_wells.dat"), Read("pie.dat"));
    const auto tree = Lines(Read("dendrogram.dat"));
    ASSERT_EQ(tree.size(), 7u);
    EXPECT_EQ(tree[2], "AA01");
    EXPECT_EQ(tree[4], "CC03");
    EXPECT_EQ(Read("dendrogram_index.dat"), Dendrogram(3));
    EXPECT_EQ(Read("dendrogram_wells.dat"), Read("dendrogram.dat"));

    // Two objects: only the index list.
    TempFolder small;
    // Two objects are too few for labelled files. The tree keeps its numbers, but the list of
    // indexes is still written and the call succeeds.
    WriteFile(small.path() / "dendrogram.dat", Dendrogram(2));
    ASSERT_TRUE(WriteLabelledResultFiles(small.path(), {"A", "B"}));
    EXPECT_EQ(ReadFile(small.path() / "dendrogram.dat"), Dendrogram(2));
    EXPECT_TRUE(fs::exists(small.path() / "indexes.dat"));
}

// Fields as the results files hold them: commas and line ends part them, quotes keep commas,
// a comma before a line end ends one field; no more than asked for are read.
TEST_F(DbCore, TextFieldsAreReadAsWrittenAndNoFurtherThanAsked) {
    // Blanks before a field are skipped and those after it kept, as in "x ". Text between a
    // closing quote and the next comma is dropped, and a quote left open runs to the end. Empty
    // lines give empty fields, an empty text none.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"a,b\nc\n", {"a", "b", "c"}},
        {"  x , y\r\n", {"x ", "y"}},
        {"\"q,1\" tail,2\n", {"q,1", "2"}},
        {"a,\r\nb", {"a", "b"}},
        {"a,\nb,\n", {"a", "b"}},
        {"\n\n", {"", ""}},
        {"a,", {"a"}},
        {"\"open", {"open"}},
        {"", {}},
    };
    for (const auto& [text, fields] : cases) {
        SCOPED_TRACE(::testing::PrintToString(text));
        Write("fields.dat", text);
        EXPECT_EQ(ReadTextFields(folder() / "fields.dat"), fields);
        // A limit of k must give the first k fields of the full reading. The limit 0 gives none;
        // it does not mean unlimited.
        for (std::size_t k = 0; k <= fields.size(); ++k)
            EXPECT_EQ(ReadTextFields(folder() / "fields.dat", k), std::vector<std::string>(fields.begin(), fields.begin() + k));
    }
}

// A tree and pies padded with empty lines (as a crafted archive holds them) are labelled as the
// plain ones: the padding is not part of what they are made of.
TEST_F(DbCore, LabelledFilesOfPaddedOnesAreThoseOfThePlainOnes) {
    const std::string pie = "pies 3\n1 1 0 0\n2 0 1 0\n3 0 0 1\n";
    Write("dendrogram.dat", Dendrogram(3));
    Write("pie.dat", pie);
    ASSERT_TRUE(WriteLabelledResultFiles(folder(), {"AA01", "BB02", "CC03"}));
    const std::string tree = Read("dendrogram.dat"), pies = Read("pie.dat");
    // The first run put the labels into both files, so the numbered forms are written again before
    // the second run; otherwise it would label names instead of numbers.
    Write("dendrogram.dat", Dendrogram(3) + std::string(100000, '\n'));
    Write("pie.dat", pie + std::string(100000, '\n'));
    ASSERT_TRUE(WriteLabelledResultFiles(folder(), {"AA01", "BB02", "CC03"}));
    EXPECT_EQ(Read("dendrogram.dat"), tree);
    EXPECT_EQ(Read("pie.dat"), pies);
}

// Builds a group table from lists: entry j of list g goes to place j + 1 of group g + 1, as the
// table counts both from 1.
GroupTable Table(const std::vector<std::vector<std::int32_t>>& groups, int n) {
    GroupTable t(n);
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t j = 0; j < groups[g].size(); ++j)
            t.set(static_cast<int>(j + 1), static_cast<int>(g + 1), groups[g][j]);
    return t;
}

// The letter is repeated once more after each 26 groups, so 28 is "BB" and not "AB" as spreadsheet
// columns would have it.
TEST(DbListing, GroupNamesRepeatTheirLetter) {
    EXPECT_EQ(RepeatedLetterGroupName(1), "A");
    EXPECT_EQ(RepeatedLetterGroupName(26), "Z");
    EXPECT_EQ(RepeatedLetterGroupName(27), "AA");
    EXPECT_EQ(RepeatedLetterGroupName(28), "BB");
    EXPECT_EQ(RepeatedLetterGroupName(52), "ZZ");
    EXPECT_EQ(RepeatedLetterGroupName(53), "AAA");
}

TEST(DbListing, TheListingNamesGroupsAndAlignsSampleNumbers) {
    // Group 27 is the first with a name of two letters and 53 the first with three. Each group
    // holds one object, so the last heading reads "(1)".
    for (const int groups : {27, 53}) {
        std::vector<std::vector<std::int32_t>> table;
        for (int g = 1; g <= groups; ++g) table.push_back({g});
        const ClusterListing l = ClusterListingText(0.25f, Table(table, groups), RepeatedLetterGroupName,
                                                    [](std::int32_t k) { return "L" + std::to_string(k); });
        EXPECT_EQ(l.groups, groups);
        const std::string last = "Group " + RepeatedLetterGroupName(groups) + " (1):\r\n";
        EXPECT_NE(l.text.find(last), std::string::npos) << groups;
        // The text gives one minus the cut, so 0.25 is shown as 0.750. Asking rfind to look at
        // place 0 checks that the text begins with these lines.
        EXPECT_EQ(l.text.rfind("The current clusters at cut-level 0.750:\r\n\r\nGroup A (1):\r\n", 0), 0u);
    }
    // The numbers are set to a width of five, so 7 and 12345 end in the same column, and each is
    // passed to the label function unchanged.
    const ClusterListing l = ClusterListingText(0.5f, Table({{7, 12345}}, 2), RepeatedLetterGroupName,
                                                [](std::int32_t k) { return "X" + std::to_string(k); });
    EXPECT_NE(l.text.find("Sample #     7:\tX7\r\n"), std::string::npos);
    EXPECT_NE(l.text.find("Sample # 12345:\tX12345\r\n"), std::string::npos);
    // Up to 1023 characters the listing itself is the message. From 1024 on, or when it is empty,
    // a short note points to the logfile.
    EXPECT_EQ(ClusterListingMessage(std::string(1023, 'x')), std::string(1023, 'x'));
    EXPECT_EQ(ClusterListingMessage(std::string(1024, 'x')), "List of sample groups has been added to the logfile.");
    EXPECT_EQ(ClusterListingMessage(""), "List of sample groups has been added to the logfile.");
}

TEST_F(DbCore, ClustersAndUpdateFilesFromTheGroups) {
    const GroupTable t = Table({{2, 3}, {1}}, 3);
    ASSERT_TRUE(WriteClustersFile(folder() / "clusters.dat", t, [](std::int32_t k) { return "L" + std::to_string(k); }));
    // The lines follow the groups and the order within them, not the object numbers, so objects 2
    // and 3 come before 1.
    EXPECT_EQ(Lines(Read("clusters.dat")), (std::vector<std::string>{"L2\t1", "L3\t1", "L1\t2"}));
    EXPECT_EQ(WriteUpdateFile(folder(), t), 3);
    EXPECT_EQ(Lines(Read("update.dat")), (std::vector<std::string>{"2    1", "3    1", "1    2"}));
    // No groups: no file.
    EXPECT_EQ(WriteUpdateFile(folder(), GroupTable(3)), 0);
    EXPECT_FALSE(Has("update.dat"));
    EXPECT_EQ(WriteUpdateFile(folder(), GroupTable()), 0);
}

}  // namespace

namespace {

TEST_F(DbCore, UpdateFileOfATreeTakesItsGroupsAtTheFilesOwnCut) {
    // Joins: 3-5 at 0.1, 1-4 at 0.2, then 2 at 0.25, all at 0.6.
    const std::string tree = "5\r\nA\r\nB\r\nC\r\nD\r\nE\r\n3 5 0.1\r\n1 4 0.2\r\n1 2 0.25\r\n1 3 0.6\r\n";
    struct Case {
        std::string cut;
        std::vector<std::vector<std::string>> groups;  // as sets of lines
    };
    // At 0.4 the joins at 0.1, 0.2 and 0.25 hold and the one at 0.6 does not, which leaves two
    // groups. At 0.15 just 3 and 5 are joined, and at 0.7 all five objects are one group.
    const std::vector<Case> cases = {
        {"0.4 0.5 0.6", {{"1", "4", "2"}, {"3", "5"}}},
        {"0.15 0.5 0.6", {{"1"}, {"4"}, {"2"}, {"3", "5"}}},
        {"0.7 0.5 0.6", {{"1", "2", "3", "4", "5"}}},
    };
    for (const Case& c : cases) {
        // The stream is a temporary and closes at the end of the statement, so the whole file is
        // written before the tree is read.
        std::ofstream(folder() / "dendrogram.dat", std::ios::binary) << "TITLE Tree\r\n" << c.cut << "\r\n" << tree;
        const int lines = WriteUpdateFileOfTree(folder(), folder() / "dendrogram.dat");
        // Members per group number, compared as sets: the view's left-to-right order decides the numbers.
        std::map<std::string, std::set<std::string>> byGroup;
        for (const std::string& line : Lines(Read("update.dat"))) {
            std::istringstream in(line);
            std::string object, group;
            in >> object >> group;
            byGroup[group].insert(object);
        }
        std::set<std::set<std::string>> got, want;
        for (const auto& [g, members] : byGroup) got.insert(members);
        for (const auto& members : c.groups) want.insert(std::set<std::string>(members.begin(), members.end()));
        EXPECT_EQ(got, want) << c.cut;
        // One line for each of the five objects, whatever the number of groups, so an object alone
        // in its group is listed too.
        EXPECT_EQ(lines, 5) << c.cut;
        EXPECT_EQ(byGroup.size(), c.groups.size()) << c.cut;
    }
    // An unreadable tree leaves no file.
    std::ofstream(folder() / "bad.dat", std::ios::binary) << "";
    EXPECT_EQ(WriteUpdateFileOfTree(folder(), folder() / "bad.dat"), 0);
    // The last case above left an update.dat, so this shows that a failed reading removes the old
    // file.
    EXPECT_FALSE(Has("update.dat"));
    EXPECT_EQ(WriteUpdateFileOfTree(folder(), folder() / "missing.dat"), 0);
}

}  // namespace
