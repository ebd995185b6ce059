// The sample panel, the curves, the grid's titles and bands, the group listing and export,
// the 6-D setting lists, the well labels and their files, and the strip's pictures, without a
// window.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "app/core/cluster_colours.h"
#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/tests/core_test_support.h"
#include "app/results/core/group_listing.h"
#include "app/results/core/pattern_panel.h"
#include "app/results/core/results_files.h"
#include "app/results/core/view_loaders.h"
#include "app/results/core/well_labels.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// The two UTF-8 bytes of the degree sign.
const std::string kDeg = "\xC2\xB0";

TEST(SamplePanel, ImageCandidatesInOrder) {
    // The data folder with the file's stem comes first, then the image folder with the sample
    // name. The folder text is put in front as it stands, even "<None>". The zero rule then gives
    // the other spelling, S01 for S1.
    EXPECT_EQ(SampleImageCandidates("sample1.raw", "S1", "/d/", "<None>"),
              (std::vector<std::string>{"/d/sample1.jpg", "<None>S1.jpg", "/d/sample1.", "/d/S01.jpg"}));
    EXPECT_EQ(SampleImageCandidates("sample1.raw", "A01", "/d/", "/img/"),
              (std::vector<std::string>{"/d/sample1.jpg", "/img/A01.jpg", "/d/sample1.", "/d/A1.jpg", "/img/A1.jpg",
                                        "/img/A01.jpg"}));
    EXPECT_TRUE(SampleImageCandidates("a.rw", "A01", "/d/", "/img/").empty());
    EXPECT_EQ(ZeroRule("S01"), "S1");
    // The zero rule switches between the two spellings, so applying it twice gives the name back.
    // That is why "/img/A01.jpg" ends the longer list above a second time.
    EXPECT_EQ(ZeroRule(ZeroRule("S01")), "S01");
}

TEST(SamplePanel, Texts) {
    // The angles are divided by the scale: 5 / 0.5 = 10 and 40 / 0.5 = 80. A scale of 150, of 0 or
    // none at all leaves them as they are.
    EXPECT_EQ(AngleRangeText(5, 40, PanelScale(0.5)), "10.00" + kDeg + " - 80.00" + kDeg);
    EXPECT_EQ(AngleRangeText(5, 40, PanelScale(150.0)), "5.00" + kDeg + " - 40.00" + kDeg);
    EXPECT_EQ(AngleRangeText(5, 40, PanelScale(0.0)), "5.00" + kDeg + " - 40.00" + kDeg);
    EXPECT_EQ(AngleRangeText(5, 40, PanelScale(std::nullopt)), "5.00" + kDeg + " - 40.00" + kDeg);
    // 35 degrees spread over 1751 points is a step of 0.02 to two decimals.
    EXPECT_EQ(PointsText(1751, 35), "1751 (0.02" + kDeg + ")");
    EXPECT_EQ(PointsText(0, 35), "Not Present");
    const PanelCounts fromIntensity = CountsOf(std::nullopt, std::nullopt, 812.25, 40.0);
    ASSERT_TRUE(fromIntensity.max);
    // 812.25 lies exactly between two results of one decimal, and the even digit wins, giving
    // 812.2.
    EXPECT_EQ(Fixed1(*fromIntensity.max), "812.2");
    EXPECT_EQ(Fixed1(*fromIntensity.mean), "40.0");
    // Counts that are present take precedence; those from the intensities only fill in when they
    // are missing.
    EXPECT_EQ(*CountsOf(1000.0, 50.0, 812.0, 40.0).max, 1000.0);
    EXPECT_FALSE(CountsOf(std::nullopt, std::nullopt, std::nullopt, std::nullopt).max);
    // Fillers at 8, 9 and 17 characters.
    EXPECT_EQ(SampleInfoText({{"Pressure", "2", "bar"}, {"Operators", "", "x"}, {"Temperature", "25", "C"},
                              {"SeventeenLetters!", "A", ""}}),
              "Pressure:\t\t2 bar\nTemperature:\t25 C\nSeventeenLetters!: A \n");
    // The filler keeps the values in one column: two tabs behind a name of 8 characters, one
    // behind 9 or 16, and a single space at 17.
    EXPECT_EQ(SampleInfoFiller("12345678"), "\t\t");
    EXPECT_EQ(SampleInfoFiller("123456789"), "\t");
    EXPECT_EQ(SampleInfoFiller("1234567890123456"), "\t");
    EXPECT_EQ(SampleInfoFiller("12345678901234567"), " ");
    // A comment of two characters counts as none and one of three is shown. "(Unknown)" is treated
    // as no phase name, so it is never printed.
    EXPECT_EQ(PanelCommentText("(Unknown)", "ab"), "\n\n\n\n\nNo sample information present.");
    EXPECT_EQ(PanelCommentText("(Unknown)", "abc"), "abc");
    EXPECT_EQ(PanelCommentText("Quartz", "low angle"), "\n\n\nQuartz\nlow angle");
    EXPECT_EQ(PanelCommentText("Quartz", "ab"), "\n\n\nQuartz");
    EXPECT_EQ(NearestPhaseText(3, "Calcite").text, "Calcite");
    EXPECT_EQ(NearestPhaseText(3, "Calcite").edit, NearestPhase::Edit::Enable);
    EXPECT_EQ(NearestPhaseText(-1, "").edit, NearestPhase::Edit::Keep);
    // Zero and the negative numbers tried here give "None" and disable editing. Only -1 differs
    // among them: it leaves the edit state as it was.
    for (std::int16_t nk : {0, -99, -2}) {
        EXPECT_EQ(NearestPhaseText(nk, "").text, "None");
        EXPECT_EQ(NearestPhaseText(nk, "").edit, NearestPhase::Edit::Disable);
    }
}

TEST(SamplePanel, CurvesColoursShiftsAndScales) {
    std::vector<std::int32_t> colours;
    for (int n = 1; n <= 7; ++n) colours.push_back(PlaceCurve(n, 5, 40, 1, false).colour);
    // Curve numbers serve as colours except that 2 and 5 change places.
    EXPECT_EQ(colours, (std::vector<std::int32_t>{1, 5, 3, 4, 2, 6, 7}));
    // Each curve is shifted by 1.5 degrees times its number: 5 + 1.5 = 6.5 for the first and 5 + 3
    // = 8 for the second. Both ends move alike.
    EXPECT_FLOAT_EQ(PlaceCurve(1, 5, 40, 1, true).xStart, 6.5f);
    EXPECT_FLOAT_EQ(PlaceCurve(2, 5, 40, 1, true).xStart, 8.0f);
    EXPECT_FLOAT_EQ(PlaceCurve(2, 5, 40, 1, true).xEnd, 43.0f);
    EXPECT_FLOAT_EQ(PlaceCurve(1, 5, 40, 0.5f, false).xEnd, 80.0f);
    // Scale factor 2, angles 5 to 50: 2.5 to 25 unshifted. The automatic-run window draws a
    // shifted curve on its own angles (6.5 to 51.5, then 8 to 53); the multi-dataset window
    // shifts the scaled range.
    struct Case {
        std::int32_t n;
        bool offsetX, scaleShifted;
        float start, end;
    };
    // With scaleShifted the division comes first and the shift is added after it: 5 / 2 + 1.5 = 4
    // and 50 / 2 + 1.5 = 26.5. Without offsetX the flag changes nothing, as the last case shows.
    for (const Case& c : {Case{1, false, false, 2.5f, 25.0f}, Case{1, true, false, 6.5f, 51.5f},
                          Case{2, true, false, 8.0f, 53.0f}, Case{1, true, true, 4.0f, 26.5f},
                          Case{1, false, true, 2.5f, 25.0f}}) {
        const CurvePlacement p = PlaceCurve(c.n, 5, 50, 2, c.offsetX, c.scaleShifted);
        EXPECT_FLOAT_EQ(p.xStart, c.start) << c.n << c.offsetX << c.scaleShifted;
        EXPECT_FLOAT_EQ(p.xEnd, c.end) << c.n << c.offsetX << c.scaleShifted;
    }
    // The limit itself still belongs to the smaller aspect; one more switches to the larger.
    EXPECT_FLOAT_EQ(PatternViewAspect(15200, 0), 5.51f);
    EXPECT_FLOAT_EQ(PatternViewAspect(15201, 0), 7.51f);
}

TEST(ResultsGridTitles, HeaderAndBands) {
    // A column title comes from the first list, else from the second, else it is the column's
    // number. "A1" hides "x", the second column falls back to "S2" and the third to "3".
    EXPECT_EQ(GridHeader({"A1", "", ""}, {"x", "S2", ""}, 3), (std::vector<std::string>{"Rank:", "A1", "S2", "3"}));
    EXPECT_EQ(GridHeader({}, {}, 1), (std::vector<std::string>{"Rank:", "1"}));
    EXPECT_TRUE(GridHeader({}, {}, 0).empty());
    const GridBands bands;
    // The sign is ignored, so -0.9 falls in band 5. The edges 0.2, 0.4 and 0.6 belong to the band
    // below them, but 0.8 belongs to the one above.
    const std::vector<std::pair<float, int>> table = {{0.8f, 5}, {0.6f, 3}, {0.61f, 4}, {0.2f, 1}, {0.21f, 2},
                                                      {-0.9f, 5}, {0.0f, 1}, {1.0f, 5}, {0.4f, 2}};
    for (const auto& [v, band] : table) EXPECT_EQ(GridBand(v, bands), band) << v;
}

TEST(GroupListing, LabelsAreUnique) {
    const auto labels = GroupLabels(66);
    // After Z the letters start again with the round as a suffix: 27 is A1 and 53 is A2. Group 66
    // is 13 places after 53, which makes it N2.
    const std::vector<std::pair<int, std::string>> table = {{1, "A"},   {26, "Z"},  {27, "A1"}, {30, "D1"},
                                                            {39, "M1"}, {52, "Z1"}, {53, "A2"}, {65, "M2"},
                                                            {66, "N2"}};
    for (const auto& [g, label] : table) EXPECT_EQ(labels[static_cast<std::size_t>(g - 1)], label) << g;
    // A set drops duplicates, so equal sizes prove that no label occurs twice.
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
    const auto thirty = GroupLabels(30);
    EXPECT_EQ(std::vector<std::string>(thirty.begin() + 26, thirty.end()),
              (std::vector<std::string>{"A1", "B1", "C1", "D1"}));
}

TEST(GroupListing, HeaderGroupsAndMembers) {
    const GroupLists groups = {{7, 1234}, {2}};
    // The heading shows one minus the level passed in, 1 - 0.25 = 0.750. Sample numbers are padded
    // to four places, so 7 and 1234 end in the same column.
    const auto listing = GroupListing(0.25f, groups, [](std::int32_t m) { return "p" + std::to_string(m); });
    EXPECT_EQ(listing.groups, 2);
    EXPECT_EQ(listing.text,
              "The current clusters at cut-level 0.750:\r\n\r\n"
              "Group A:\r\nSample #    7:\tp7. \r\nSample # 1234:\tp1234. \r\n\n"
              "Group B:\r\nSample #    2:\tp2. \r\n\n");
    const auto none = GroupListing(0.5f, {}, [](std::int32_t) { return ""; });
    EXPECT_EQ(none.groups, 0);
    EXPECT_EQ(none.text, "The current clusters at cut-level 0.500:\r\n\r\n");
}

TEST(GroupListing, TakenFromAViewsTableWhichIsLeftZeroed) {
    // Columns of 4: {3, 1}, {2}, an empty column ending the groups, then a stray column.
    std::vector<std::int32_t> table = {3, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_EQ(TakeGroups(table.data(), 4, 4), (GroupLists{{3, 1}, {2}}));
    // Everything is zeroed, including the stray column behind the empty one that was never taken
    // as a group.
    EXPECT_EQ(table, std::vector<std::int32_t>(16, 0));
    // A negative entry ends its group as a zero does, so the 6 behind it is dropped. The second
    // column starts with -1 and counts as empty, which ends the groups before the 7.
    std::vector<std::int32_t> ended = {5, -1, 6, 0, -1, 0, 0, 0, 7, 0, 0, 0};
    EXPECT_EQ(TakeGroups(ended.data(), 4, 3), (GroupLists{{5}}));
    EXPECT_EQ(ended, std::vector<std::int32_t>(12, 0));
}

TEST(GroupListing, ExportUsesWellCodes) {
    // Members are numbered from 1, so the entry at index 0 is only a placeholder.
    const std::vector<std::string> names = {"", "P1_AB12_C005.raw", "A_B.raw", "s3.raw"};
    const std::string text = GroupExportText({{1, 3}, {2}}, [&](std::int32_t m) { return names[static_cast<std::size_t>(m)]; });
    // Each line holds a name and its group's number. The first name gives the well code C005AB;
    // the other two yield no code and are written as they are.
    EXPECT_EQ(text, "C005AB\t1\r\ns3.raw\t1\r\nA_B.raw\t2\r\n");
    EXPECT_EQ(GroupExportText({{1}}, [](std::int32_t) { return "P1_AB12_C005.raw"; }), "C005AB\t1\r\n");
}

TEST(SixDSettings, ListsAndMap) {
    const auto texts = Fill6DSettingLists({{"Site", false}, {"Colour", false}});
    EXPECT_TRUE(texts.lists[0].empty());
    // The separator and the dendrogram entry are there even when no setting carries the flag. Two
    // flagged settings make the list four entries long further down.
    EXPECT_EQ(texts.lists[1], (std::vector<std::string>{"------------------------", "Dendrogram Colours"}));
    EXPECT_EQ(texts.lists[2], (std::vector<std::string>{"Site", "Colour"}));
    const auto mixed = Fill6DSettingLists({{"Temp", true}, {"Site", false}, {"pH", true}});
    EXPECT_EQ(mixed.lists[0], (std::vector<std::string>{"Temp", "pH"}));
    EXPECT_EQ(mixed.lists[1].size(), 4u);
    // The map leads from a place in a list back to the setting's index in the input: pH is second
    // in the list but third in the input, so its entry is 2.
    EXPECT_EQ(mixed.map[0], (std::vector<int>{0, 2}));
    EXPECT_EQ(mixed.map[2], (std::vector<int>{1}));
}

// ---- Well labels and their files.

TEST(WellLabels, Formats) {
    struct Row {
        std::vector<std::string> names;
        std::int16_t format;
        std::vector<std::string> labels;
        std::int16_t formatAfter;
    };
    // Format 1 takes the part after the last underscore, at most its last 12 characters, and
    // format 2 the last two parts. Format 0 removes what all names have in common at the front:
    // "Plate7_" goes and "B_C05" stays. If only some names lack the underscore, those take their
    // number and the format is kept.
    const std::vector<Row> rows = {
        {{"/x/Plate7_B_C05.raw"}, 1, {"C05"}, 1},
        {{"/x/Plate7_B_C05.raw"}, 2, {"B_C05"}, 2},
        {{"/x/Plate_ABCDEFGHIJKLMNOP.raw"}, 1, {"EFGHIJKLMNOP"}, 1},
        {{"/x/Plate7_B_C05.raw", "/x/Plate7_A_D01.raw"}, 0, {"B_C05", "A_D01"}, 0},
        {{"/x/A01.raw", "/x/A02.raw"}, 1, {"1", "2"}, 0},  // no separator: format 0 from now on
        {{"/x/P_A01.raw", "/x/noseparator.raw"}, 1, {"A01", "2"}, 1},
    };
    for (const Row& r : rows) {
        WellLabelSettings s;
        s.format = r.format;
        EXPECT_EQ(WellLabels(r.names, s), r.labels) << r.names.front();
        // WellLabels changes the settings it is given, so the fallback to format 0 lasts beyond
        // the call.
        EXPECT_EQ(s.format, r.formatAfter);
    }
    // The code is the last part followed by the letters AB of the part before it. A name with a
    // single underscore, or one without an ending, gives an empty code.
    EXPECT_EQ(WellCodeFromFileName("P1_AB12_C005.raw"), "C005AB");
    EXPECT_EQ(WellCodeFromFileName("A_B.raw"), "");
    EXPECT_EQ(WellCodeFromFileName("A_B_C"), "");
}

// Names that only their endings tell apart keep them in their labels; names alike even so take
// their number; every other label stays as it was.
TEST(WellLabels, NamesOfOneStemAreLabelledApart) {
    struct Row {
        std::vector<std::string> names;
        WellLabelRules rules;
        std::vector<std::string> labels;
    };
    const auto multi = WellLabelRules::MultiSet, autoRun = WellLabelRules::AutoRun;
    // The common start is cut after the endings are put back: scan1.xy and scan1.csv lose "scan"
    // and become 1.xy and 1.csv, while scan2 needs no ending. Files of one name in different
    // folders get # and their place in the list. Blanks are dropped, which makes "a b.xy" and
    // "ab.xy" alike.
    const std::vector<Row> rows = {
        {{"/d/scan1.xy", "/d/scan1.csv", "/d/scan2.xy", "/d/scan3.xy"}, multi, {"1.xy", "1.csv", "2", "3"}},
        {{"/d/scan1.xy", "/d/scan1.csv", "/d/scan2.xy"}, autoRun, {"1.xy", "1.csv", "2"}},
        {{"/a/scan1.xy", "/b/scan1.xy", "/a/scan2.xy"}, multi, {"1.xy#1", "1.xy#2", "2"}},
        {{"/d/a b.xy", "/d/ab.xy", "/d/c.xy"}, multi, {"ab.xy#1", "ab.xy#2", "c"}},
        {{"/d/BT86.raw", "/d/Cu3Au-1.raw", "/d/Cu3Au-2.raw"}, multi, {"BT86", "Cu3Au-1", "Cu3Au-2"}},
        {{"/d/scan.xy", "/d/scan.csv"}, multi, {"xy", "csv"}},
    };
    for (const Row& r : rows) {
        WellLabelSettings s;
        s.rules = r.rules;
        EXPECT_EQ(WellLabels(r.names, s), r.labels) << r.names.front();
    }
}

// Sets up an output folder with number-labelled pie and dendrogram files for three patterns, and
// takes the file names from a real archive. Run relabels the files in that folder in place, so a
// test that needs the originals again must write them anew.
class WellFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = t_.path() / "out";
        fs::create_directories(folder_);
        // A small sample database whose records carry plate file names.
        DataArchive db;
        ASSERT_EQ(db.NewFile((t_.path() / "samples.par").string()), 0);
        for (const char* name : {"Plate7_B_C05.raw", "Plate7_B_C06.raw", "Plate7_A_D01.raw"}) {
            Pattern p;
            const float y[3] = {1, 2, 3};
            p.profile(Variant::Array(SafeArray::FromValues(VT_R4, y, 3)));
            p.fileName(std::string("/plates/") + name);
            ASSERT_EQ(db.AddPattern(p, name), 0);
        }
        db.Flush();
        // The names are read back through the archive in record order, so names_[0] belongs to
        // record 1.
        for (std::int32_t i = 1; i <= db.count(); ++i) names_.push_back(db.GetPattern(i)->fileName());
        WriteFile(folder_ / "pie.dat", kPie);
        WriteFile(folder_ / "dendrogram.dat", kTree);
    }
    bool Run(std::int16_t format, std::vector<std::string>& labels) {
        WellLabelSettings s;
        s.format = format;
        bool fromFile = true;
        return WriteWellIndexFiles({folder_, names_, 3}, s, labels, fromFile);
    }
    std::string Read(const char* name) const { return ReadFile(folder_ / name); }
    // Three pattern lines follow the heading. The third has no blank, so its label is put in front
    // of the whole text, giving "D013" in format 1. The line after the third is beyond the pattern
    // count and is dropped.
    static constexpr const char* kPie = "KEYTABLE  RefA RefB\r\n1 1\t 2 1.0\r\n2 2\t 1 1.0\r\n3\r\nleft over\r\n";
    // Three patterns have three label lines and two joins. Only the label lines change; the END
    // line behind the joins is not carried over.
    static constexpr const char* kTree = "TITLE run\r\n3 0.5 1\r\n3\r\n1\r\n2\r\n3\r\n1 2 0.9\r\n4 3 0.5\r\nEND\r\n";
    TempFolder t_;
    fs::path folder_;
    std::vector<std::string> names_;
};

TEST_F(WellFiles, EveryFormatWritesItsFiles) {
    const std::vector<std::vector<std::string>> wells = {{"B_C05", "B_C06", "A_D01"}, {"C05", "C06", "D01"},
                                                         {"B_C05", "B_C06", "A_D01"}};
    for (std::int16_t format = 0; format <= 2; ++format) {
        // The run before left both files relabelled, so each format starts again from the
        // originals and without the copies made for the previous one.
        WriteFile(folder_ / "pie.dat", kPie);
        WriteFile(folder_ / "dendrogram.dat", kTree);
        for (const char* stale : {"pie_index.dat", "pie_wells.dat", "dendrogram_index.dat", "dendrogram_wells.dat"})
            fs::remove(folder_ / stale);
        std::vector<std::string> labels;
        ASSERT_TRUE(Run(format, labels)) << format;
        const auto& w = wells[static_cast<std::size_t>(format)];
        EXPECT_EQ(labels, w);
        EXPECT_EQ(Read("indexes.dat"), "1\t" + w[0] + "\r\n2\t" + w[1] + "\r\n3\t" + w[2] + "\r\n");
        EXPECT_EQ(Read("pie.dat"), "KEYTABLE  RefA RefB\r\n" + w[0] + " 1\t 2 1.0\r\n" + w[1] + " 2\t 1 1.0\r\n" + w[2] +
                                       "3\r\n");
        // The number-labelled original is kept under the _index name, and the _wells file holds
        // the same text as the relabelled one.
        EXPECT_EQ(Read("pie_index.dat"), kPie);
        EXPECT_EQ(Read("pie_wells.dat"), Read("pie.dat"));
        EXPECT_EQ(Read("dendrogram.dat"), "TITLE run\r\n3 0.5 1\r\n3\r\n" + w[0] + "\r\n" + w[1] + "\r\n" + w[2] +
                                              "\r\n1 2 0.9\r\n4 3 0.5\r\n");
        EXPECT_EQ(Read("dendrogram_index.dat"), kTree);
        EXPECT_EQ(Read("dendrogram_wells.dat"), Read("dendrogram.dat"));
    }
}

TEST_F(WellFiles, ASecondRunKeepsTheNumberLabelledPie) {
    std::vector<std::string> labels;
    ASSERT_TRUE(Run(1, labels));
    const std::string wellsPie = Read("pie.dat");
    // Re-clustering writes a number-labelled dendrogram again; the pie stays relabelled.
    WriteFile(folder_ / "dendrogram.dat", kTree);
    ASSERT_TRUE(Run(1, labels));
    // pie.dat was already relabelled when the second run started. Had it been saved as the
    // original again, the number-labelled text would be lost.
    EXPECT_EQ(Read("pie_index.dat"), kPie);
    EXPECT_EQ(Read("pie.dat"), wellsPie);
    EXPECT_EQ(Read("dendrogram_index.dat"), kTree);
    // A run with nothing new keeps both originals.
    ASSERT_TRUE(Run(1, labels));
    EXPECT_EQ(Read("pie_index.dat"), kPie);
    EXPECT_EQ(Read("dendrogram_index.dat"), kTree);
}

TEST_F(WellFiles, AFailurePartWayLeavesEveryFileWhole) {
    std::vector<std::string> labels;
    // A dendrogram short of its merge lines: the pie is done, the dendrogram left as it was.
    WriteFile(folder_ / "dendrogram.dat", "3 0.5 1\r\n3\r\n1\r\n2\r\n");
    EXPECT_FALSE(Run(1, labels));
    EXPECT_EQ(Read("dendrogram.dat"), "3 0.5 1\r\n3\r\n1\r\n2\r\n");
    EXPECT_FALSE(fs::exists(folder_ / "dendrogram_index.dat"));
    // The pie is handled before the dendrogram, so its files are complete although the run as a
    // whole reports failure.
    EXPECT_EQ(Read("pie_index.dat"), kPie);
    // The original cannot be moved aside (a folder holds its place): pie.dat stays as it was.
    WriteFile(folder_ / "pie.dat", kPie);
    fs::remove(folder_ / "pie_wells.dat");
    fs::remove(folder_ / "pie_index.dat");
    // A folder that is not empty cannot be replaced by a file of the same name, which makes moving
    // pie.dat aside fail.
    fs::create_directories(folder_ / "pie_index.dat" / "occupied");
    EXPECT_FALSE(Run(1, labels));
    EXPECT_EQ(Read("pie.dat"), kPie);
    // A short pie file: nothing of it is replaced.
    fs::remove_all(folder_ / "pie_index.dat");
    WriteFile(folder_ / "pie.dat", "KEYTABLE\r\n1 1\r\n");
    EXPECT_FALSE(Run(1, labels));
    EXPECT_EQ(Read("pie.dat"), "KEYTABLE\r\n1 1\r\n");
    EXPECT_FALSE(fs::exists(folder_ / "pie_index.dat"));
    // No file with ".new" in its name may be left in the folder after these failed runs.
    for (const auto& e : fs::directory_iterator(folder_))
        EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << e.path();
}

TEST_F(WellFiles, NothingWithoutExtractionAndLabelsFromFileForMatrix) {
    std::vector<std::string> labels = {"keep"};
    WellLabelSettings off;
    off.extract = 0;
    bool fromFile = false;
    // With extraction switched off the call succeeds without writing anything, and the caller's
    // labels stay as they were.
    EXPECT_TRUE(WriteWellIndexFiles({folder_, names_, 3}, off, labels, fromFile));
    EXPECT_FALSE(fs::exists(folder_ / "indexes.dat"));
    EXPECT_EQ(labels, std::vector<std::string>{"keep"});
    // A matrix data set (no records) with labels from "labels.dat": they name the wells.
    labels = {"r1", "r2", "r3"};
    fromFile = true;
    WellLabelSettings s;
    EXPECT_TRUE(WriteWellIndexFiles({folder_, {}, 3}, s, labels, fromFile));
    EXPECT_EQ(Read("indexes.dat"), "1\tr1\r\n2\tr2\r\n3\tr3\r\n");
    // The first 25 characters are the heading with its line end, 21, and the start of the first
    // pattern line, 4.
    EXPECT_EQ(Read("pie.dat").substr(0, 25), "KEYTABLE  RefA RefB\r\nr1 1");
}

// A label that the rules leave empty (a record without a file name, a name all of whose text
// is shared with the others) never becomes an empty line: it takes its item's name, else its
// number, and the tree's joins keep their places.
TEST_F(WellFiles, AnEmptyLabelTakesItsItemsName) {
    struct Case {
        std::vector<std::string> fileNames, itemNames, labels;
    };
    // The item's name loses its ending, so "b.xrdml" gives b; without item names the second
    // pattern gets 2. In the last two cases the common start "a" is all of the second name. The
    // item name ".raw" is used whole, since nothing stands before its ending.
    const Case cases[] = {
        {{"/d/a.raw", "", "/d/c.raw"}, {"a.raw", "b.xrdml", "c.raw"}, {"a", "b", "c"}},
        {{"/d/a.raw", "", "/d/c.raw"}, {}, {"a", "2", "c"}},
        // The common prefix is all there is of the second name.
        {{"/d/ab.raw", "/d/a.raw", "/d/ac.raw"}, {"ab.raw", "a.raw", "ac.raw"}, {"b", "a", "c"}},
        {{"/d/ab.raw", "/d/a.raw", "/d/ac.raw"}, {"ab.raw", ".raw", "ac.raw"}, {"b", ".raw", "c"}},
    };
    for (const Case& c : cases) {
        // The case before has put its labels into the dendrogram, so it is written anew. The pie
        // is removed, and the run must succeed without one.
        WriteFile(folder_ / "dendrogram.dat", kTree);
        for (const char* stale : {"pie.dat", "pie_index.dat", "pie_wells.dat", "dendrogram_index.dat", "dendrogram_wells.dat"})
            fs::remove(folder_ / stale);
        WellLabelSettings s;
        std::vector<std::string> labels;
        bool fromFile = false;
        WellFilesInput in{folder_, c.fileNames, 3};
        in.itemNames = c.itemNames;
        ASSERT_TRUE(WriteWellIndexFiles(in, s, labels, fromFile));
        const auto& w = c.labels;
        EXPECT_EQ(labels, w);
        EXPECT_EQ(Read("indexes.dat"), "1\t" + w[0] + "\r\n2\t" + w[1] + "\r\n3\t" + w[2] + "\r\n");
        // Three label lines must stay three, because the joins are found by counting lines from
        // the top.
        EXPECT_EQ(Read("dendrogram.dat"), "TITLE run\r\n3 0.5 1\r\n3\r\n" + w[0] + "\r\n" + w[1] + "\r\n" + w[2] +
                                              "\r\n1 2 0.9\r\n4 3 0.5\r\n");
    }
}

// The sources are filled in from the weakest to the strongest, so each step shows the new one
// overriding the name used before.
TEST(WellLabelFileName, TheFileNameElseTheLongFileNameElseTheRecordName) {
    Pattern p;
    EXPECT_EQ(LabelFileName(p, "rec.raw"), "rec.raw");
    p.item("longfilename", Variant::Str(BStr("/long/l.raw")));
    EXPECT_EQ(LabelFileName(p, "rec.raw"), "/long/l.raw");
    p.fileName("/data/f.xrdml");
    EXPECT_EQ(LabelFileName(p, "rec.raw"), "/data/f.xrdml");
}

// ---- The strip's pictures.

TEST(ThumbnailStrip, PicturesCaptionsAndColoursByRecord) {
    TempFolder t;
    EXPECT_TRUE(ThumbnailFiles(t.path()).empty());
    fs::create_directories(t.path() / "thumbs");
    WriteFile(t.path() / "thumbs" / "s.1.jpg", "");
    EXPECT_EQ(ThumbnailFiles(t.path()).size(), 1u);  // a lone picture is shown
    WriteFile(t.path() / "thumbs" / "s.1-2.jpg", "");
    WriteFile(t.path() / "thumbs" / "s3.bmp", "");
    const auto pictures = ThumbnailFiles(t.path());
    // The .bmp file is passed over, so three files give two pictures.
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].filename(), "s.1-2.jpg");  // before "s.1.jpg": not record order
    EXPECT_EQ(ThumbnailCaption("A01.jpg"), "A01");
    // The caption drops the last four characters whatever they are, which suits ".jpg" but leaves
    // "A01.x" of a longer ending.
    EXPECT_EQ(ThumbnailCaption("A01.xrdml"), "A01.x");
    EXPECT_EQ(ThumbnailRecordName("/t/thumbs/s.1-2.jpg"), "s.1-2");
    // Record "s.1" is record 1 (group 2), "s.1-2" record 2 (group 1).
    WriteFile(t.path() / "colour_index.dat", "2\r\n1\r\n");
    // Pictures are matched to records by name, since their order is not that of the records. The
    // first picture is s.1-2, record 2, whose line in the file says group 1; the second is s.1,
    // record 1, with group 2.
    const auto colours = ThumbnailColours(t.path(), pictures, [](const std::string& name) {
        return name == "s.1" ? 1 : name == "s.1-2" ? 2 : 0;
    });
    EXPECT_EQ(colours, (std::vector<std::int32_t>{GroupColour(1), GroupColour(2)}));
    EXPECT_EQ(colours[1], ReadNumberFile(1, t.path() / "colour_index.dat"));
}

}  // namespace
