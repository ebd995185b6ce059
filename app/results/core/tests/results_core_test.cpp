// The results window's rules without a window: what it shows of a run, the low-signal test,
// the layout and the toggle, the files it reads and the closing rules.
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/tests/core_test_support.h"
#include "app/results/core/data_sources.h"
#include "app/results/core/results_files.h"
#include "app/results/core/results_layout.h"
#include "app/results/core/results_run.h"
#include "app/results/core/signal_test.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Slots 0 and 1 are the two data sets and slot 2 is their combination. The slots differ on
// purpose: the folder of slot 1 ends in a separator and the others do not, and set 0 alone has a
// reference database and a shift correction, so a value taken from the wrong slot shows up in the
// tests.
RunDescription TwoSetRun() {
    RunDescription r;
    r.numDataSets = 2;
    r.dataSetUsed = {1, 1, 0, 0};
    r.useKnownPhases = {1, 0, 0, 0};
    r.dataTypeName[0] = "Powder XRD";
    r.dataTypeLabel[0] = "PXRD";
    r.dataTypeName[1] = "Other";
    r.dataTypeLabel[1] = "Other";
    r.dataTypeName[2] = "Powder XRD + Other";
    r.dataTypeLabel[2] = "PXRD+Other";
    r.outputFolder = "/runs/r1/";
    r.combinationFolder[0] = "/runs/r1/PXRD";
    r.combinationFolder[1] = "/runs/r1/Other/";
    r.combinationFolder[2] = "/runs/r1/combined";
    r.sampleDatabase = {"/runs/r1/PXRD/samples.par", "/runs/r1/Other/samples.par", "", ""};
    r.referenceDatabase = {"/runs/r1/PXRD/known.par", "", "", ""};
    r.dataLocation = {"/data/pxrd/", "/data/other/", "", ""};
    r.sourceKind = {"FILES", "DATABASE", "", ""};
    r.sampleCount = {6, 5, 0, 0};
    r.processingOptions[0].shiftCorrection = 1;
    return r;
}

}  // namespace

// With one data set the slot's own combinationFolder, still filled here with "/runs/r1/PXRD", is
// passed over in favour of outputFolder. Both spellings of the folder must give one trailing
// separator, since callers append file names to the result.
TEST(DataSources, AOneSetRunUsesTheOutputFolderAndAddsTheSeparatorOnce) {
    RunDescription r = TwoSetRun();
    r.numDataSets = 1;
    r.outputFolder = "/runs/one";
    EXPECT_EQ(ChooseDataSource(r, 0).folder, "/runs/one/");
    r.outputFolder = "/runs/one/";
    EXPECT_EQ(ChooseDataSource(r, 0).folder, "/runs/one/");
    // An empty folder becomes the root "/" and does not stay empty, which matters to code that
    // tests for a missing folder after this call.
    EXPECT_EQ(WithTrailingSeparator(""), "/");
}

TEST(DataSources, SeveralSetsUseTheirOwnFoldersAndDatabases) {
    const RunDescription r = TwoSetRun();
    const DataSourceChoice a = ChooseDataSource(r, 0);
    EXPECT_EQ(a.folder, "/runs/r1/PXRD/");
    EXPECT_FALSE(a.combined);
    EXPECT_EQ(a.runType, "AUTO");
    EXPECT_EQ(a.sampleDatabase, "/runs/r1/PXRD/samples.par");
    EXPECT_EQ(a.referenceDatabase, "/runs/r1/PXRD/known.par");
    EXPECT_TRUE(a.shiftCorrected);
    EXPECT_EQ(a.sampleCount, 6);
    const DataSourceChoice b = ChooseDataSource(r, 1);
    EXPECT_EQ(b.folder, "/runs/r1/Other/");
    EXPECT_EQ(b.referenceDatabase, "");
    EXPECT_FALSE(b.shiftCorrected);
    // Slot 2 lies past the two data sets, so it counts as combined. It borrows the sample database
    // of its source set, here set 0, but not the reference database, although set 0 has one.
    const DataSourceChoice c = ChooseDataSource(r, 2);
    EXPECT_TRUE(c.combined);
    EXPECT_EQ(c.folder, "/runs/r1/combined/");
    EXPECT_EQ(c.sourceDataSet, 0);
    EXPECT_EQ(c.referenceDatabase, "");
    EXPECT_EQ(c.sampleDatabase, "/runs/r1/PXRD/samples.par");
}

TEST(DataSources, CombinationsTakeTheirSourceDataSet) {
    RunDescription r = TwoSetRun();
    // The source of a combination is the first set that is not a matrix. Set 0 is one here, so the
    // database, data location and sample count all come from set 1.
    r.sourceKind = {"MATRIX", "FILES", "", ""};
    DataSourceChoice c = ChooseDataSource(r, 2);
    EXPECT_EQ(c.runType, "AUTO");
    EXPECT_EQ(c.sourceDataSet, 1);
    EXPECT_EQ(c.sampleDatabase, "/runs/r1/Other/samples.par");
    EXPECT_EQ(c.dataLocation, "/data/other/");
    EXPECT_EQ(c.sampleCount, 5);
    // NUMERIC is treated like MATRIX. With no other kind to be found the search ends on the last
    // set, 1, whose count of 5 is still used, but the run type turns to MATRIX and the sample
    // database is left empty.
    r.sourceKind = {"MATRIX", "NUMERIC", "", ""};
    c = ChooseDataSource(r, 2);
    EXPECT_EQ(c.runType, "MATRIX");
    EXPECT_EQ(c.sourceDataSet, 1);
    EXPECT_EQ(c.sampleCount, 5);
    EXPECT_EQ(c.sampleDatabase, "");
    // A matrix data set itself, with its own data location.
    EXPECT_EQ(ChooseDataSource(r, 0).runType, "MATRIX");
    EXPECT_EQ(ChooseDataSource(r, 0).dataLocation, "/data/pxrd/");
    EXPECT_EQ(ChooseDataSource(r, 1).dataLocation, "/data/other/");
}

// The list goes by slots that have a usable label and a folder, the tabs by dataSetUsed. Slot 3
// drops out for its label "None" and slot 4 for its empty folder, so slots 0, 1, 2 and 14 remain.
TEST(DataSources, ListEntriesAndTabs) {
    RunDescription r = TwoSetRun();
    r.dataTypeLabel[3] = "None";
    r.combinationFolder[3] = "/x";
    r.dataTypeLabel[4] = "Raman";  // no folder: not produced
    r.dataTypeLabel[14] = "Last";
    r.combinationFolder[14] = "/runs/r1/last";
    const auto entries = DatasetListEntries(r);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].label, "PXRD");
    EXPECT_EQ(entries[0].toolTip, "Powder XRD");
    EXPECT_EQ(entries[1].label, "Other");
    EXPECT_EQ(entries[2].label, "PXRD+Other");
    EXPECT_EQ(entries[2].slot, 2);
    // The fourth entry carries slot 14, so a list index must not be used as a slot number: the
    // entry's own slot is what leads back to the run's arrays.
    EXPECT_EQ(entries[3].slot, 14);
    // Marking a third set as used is enough for a third tab, although numDataSets is still 2.
    r.dataSetUsed[2] = 1;  // used, but labelled "" -> "None"
    r.dataTypeLabel[2] = "";
    const auto tabs = DatasetTabs(r);
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].caption, "PXRD");
    // Tab positions count from 1, so the tab at index 2 has position 3.
    EXPECT_EQ(tabs[2].position, 3);
    EXPECT_EQ(tabs[2].caption, "None");
    EXPECT_EQ(DatasetColumnHeading().size(), 34u);
}

// EnsureCleanDendrogram makes the clean copy just when it is missing and returns false if there is
// nothing to copy. RefreshDendrogramCopies overwrites it from dendrogram.dat, so it must be called
// for a changed tree to reach the clean copy.
TEST(DataSources, DendrogramCopies) {
    TempFolder t;
    EXPECT_FALSE(EnsureCleanDendrogram(t.path()));
    EXPECT_FALSE(fs::exists(t.path() / "dendrogram_clean.dat"));
    WriteFile(t.path() / "dendrogram.dat", "tree 1");
    EXPECT_TRUE(EnsureCleanDendrogram(t.path()));
    EXPECT_EQ(ReadFile(t.path() / "dendrogram_clean.dat"), "tree 1");
    WriteFile(t.path() / "dendrogram.dat", "tree 2");
    EXPECT_TRUE(EnsureCleanDendrogram(t.path()));  // an existing clean copy stays
    EXPECT_EQ(ReadFile(t.path() / "dendrogram_clean.dat"), "tree 1");
    RefreshDendrogramCopies(t.path());
    EXPECT_EQ(ReadFile(t.path() / "dendrogram_clean.dat"), "tree 2");
    // With dendrogram.dat gone the refresh works the other way round and restores it from the
    // clean copy, so "tree 2" comes back.
    fs::remove(t.path() / "dendrogram.dat");
    RefreshDendrogramCopies(t.path());
    EXPECT_EQ(ReadFile(t.path() / "dendrogram.dat"), "tree 2");
}

namespace {

// Builds n equal records, so each mean is simply the value passed in. The parameters run in axis
// order (start, first, last, end), while the record takes start and end before first and last;
// keep the two orders apart when editing.
std::vector<SignalRecord> Records(int n, float start, float first, float last, float end, float sf = 1.0f) {
    SignalRecord r{true, sf, start, end, true, first, last};
    return std::vector<SignalRecord>(static_cast<std::size_t>(n), r);
}

}  // namespace

TEST(SignalTest, TheMeansOfThePartGiveBothRanges) {
    // The low gap is 14.2 - 5 = 9.2 and the high gap 40 - 30 = 10, both above the threshold of 8.
    // A margin of 3 is kept clear of the peaks: 14.2 - 3 = 11.2 is shown as 11, and 30 + 3 gives
    // 33. Data set index 0 is shown as 1.
    const auto message = SignalTestMessage(Records(3, 5.0f, 14.2f, 30.0f, 40.0f), 0, "PXRD", false);
    ASSERT_TRUE(message);
    EXPECT_EQ(*message,
              "There appear to be regions in dataset 1 (PXRD) between the ranges of around 5 - 11 and 33 - 40 which "
              "do not contain much signal.\nResults may be improved by re-running the analysis, and masking out "
              "those regions for the calculation.");
}

TEST(SignalTest, Cases) {
    // records, start, first, last, end, sf, mask, expected start of the message (empty: none)
    const std::vector<std::tuple<int, float, float, float, float, float, bool, std::string>> cases = {
        {2, 5.0f, 14.2f, 30.0f, 40.0f, 1.0f, false, ""},                    // too few records
        {3, 5.0f, 13.0f, 32.0f, 40.0f, 1.0f, false, ""},                    // exactly 8: nothing
        {3, 5.0f, 14.2f, 30.0f, 40.0f, 1.0f, true, ""},                     // masked
        {3, 5.0f, 14.2f, 35.0f, 40.0f, 1.0f, false, "There appears to be a region in dataset 2 (Raman) between around 5 - 11 which"},
        {3, 5.0f, 8.0f, 30.0f, 40.0f, 1.0f, false, "There appears to be a region in dataset 2 (Raman) between around 33 - 40 which"},
        // sf 100 stays: threshold 0, margin 0, numbers divided by 100 (0 shows empty).
        {3, 500.0f, 1400.0f, 3000.0f, 4000.0f, 100.0f, false, "There appear to be regions in dataset 2 (Raman) between the ranges of around 5 - 14 and 30 - 40"},
        // sf 100.5 becomes 1.
        {3, 5.0f, 14.2f, 30.0f, 40.0f, 100.5f, false, "There appear to be regions in dataset 2 (Raman) between the ranges of around 5 - 11 and 33 - 40"},
    };
    // The expected text is compared as a prefix, so each row can stop after the ranges. An empty
    // text stands for no message and needs its own branch, because every string starts with an
    // empty prefix.
    for (const auto& [n, start, first, last, end, sf, mask, expected] : cases) {
        const auto message = SignalTestMessage(Records(n, start, first, last, end, sf), 1, "Raman", mask);
        if (expected.empty()) {
            EXPECT_FALSE(message) << n << " " << first;
        } else {
            ASSERT_TRUE(message) << first;
            EXPECT_EQ(message->substr(0, expected.size()), expected);
        }
    }
    EXPECT_EQ(WholeNumberText(0.2f), "");
    EXPECT_EQ(WholeNumberText(11.2f), "11");
}

TEST(SignalTest, RecordsWithoutPeaksCountInTheMeans) {
    std::vector<SignalRecord> records = Records(4, 5.0f, 14.0f, 32.0f, 40.0f);
    // The record still counts in the divisor but adds 0: 3 * 14 / 4 = 10.5 and 3 * 32 / 4 = 24.
    // The low gap is then 5.5 and the high gap 16, giving 24 + 3 = 27. Leaving the record out
    // would turn the result round: gaps of 9 and exactly 8, so only the low end would be named.
    records[3].hasPeaks = false;  // first mean 10.5, last mean 24: only the high end
    const auto message = SignalTestMessage(records, 0, "PXRD", false);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("around 27 - 40"), std::string::npos);
}

TEST(Layout, AtFifteenTwipsPerPixelTheWindowIsLaidOutFrom867Pixels) {
    // An inch has 1440 twips, so 96, 120 and 144 dots per inch give 15, 12 and 10. 110 does not
    // divide 1440 evenly and gets 15.
    EXPECT_EQ(TwipsPerPixel(96), 15);
    EXPECT_EQ(TwipsPerPixel(120), 12);
    EXPECT_EQ(TwipsPerPixel(144), 10);
    EXPECT_EQ(TwipsPerPixel(110), 15);
    ResultsLayout l = DesignLayout();
    const ResultsLayout design = l;
    // Sizes are in twips: 866 * 15 = 12990 is refused and 867 * 15 = 13005 accepted. A refused
    // resize must leave the layout wholly untouched, which the comparison with the design copy
    // checks.
    EXPECT_FALSE(LayoutOnResize(l, 866 * 15, 800 * 15, 3));
    EXPECT_EQ(l, design);
    // 13001 twips is more than 866 pixels but less than 867, so it is refused too.
    EXPECT_FALSE(LayoutOnResize(l, 13001, 10000, 3));
    EXPECT_TRUE(LayoutOnResize(l, 867 * 15, 800 * 15, 3));
    EXPECT_EQ(l.TabStrip1.width, 867 * 15 - 2000);
    // The tab strip gets 12000 - 3615 - 900 = 7485. The panel below hangs on that result: its top
    // is 120 + 7485 + 105 = 7710, and TabStrip2 starts 80 above it. A change to the strip's height
    // therefore moves everything under it.
    EXPECT_EQ(l.TabStrip1.height, 12000 - 3615 - 900);
    EXPECT_EQ(l.frmPatInfo.top, 120 + l.TabStrip1.height + 105);
    EXPECT_EQ(l.TabStrip2.top, l.frmPatInfo.top - 80);
    EXPECT_EQ(l.Picture1[8].height, l.TabStrip1.height - 480);
    EXPECT_EQ(l.ReportPane.height, l.Picture1[0].height - 390 - 100);
    EXPECT_EQ(l.frmAdvanced.height, l.Picture1[0].height - 450);
    EXPECT_EQ(l.grdResults.width, l.Picture1[0].width);
    EXPECT_EQ(l.lstDatasets.height, l.TabStrip1.height);
    EXPECT_EQ(l.frmNewGraph.width, l.frmPatInfo.width - 8350);
}

TEST(Layout, PatternColumnWidths) {
    // The width is (grid width - 2300) / (columns - 2), with 500 as the least: (12300 - 2300) / 20
    // = 500 and (22300 - 2300) / 20 = 1000.
    EXPECT_EQ(PatternColumnWidth(12300, 22), 500);
    EXPECT_EQ(PatternColumnWidth(22300, 22), 1000);
    EXPECT_EQ(PatternColumnWidth(10000, 22), 500);  // 385 raised
    // Two columns would make the divisor zero, so this case has to give the minimum without
    // dividing.
    EXPECT_EQ(PatternColumnWidth(30000, 2), 500);   // the design's two columns
    ResultsLayout l = DesignLayout();
    // The column count must be set before the resize, which reads it to work out the widths and
    // leaves it as it is. Column 0 has a fixed 1300 and does not follow the formula.
    l.gridColumnCount = 22;
    ASSERT_TRUE(LayoutOnResize(l, 15000 + 2000 - 240 + 0, 12000, 21));
    EXPECT_EQ(l.gridColumnCount, 22);
    EXPECT_EQ(l.gridColumnWidths[0], 1300);
    EXPECT_EQ(l.gridColumnWidths[21], PatternColumnWidth(l.grdResults.width, 22));
}

TEST(Layout, AHiddenPanelKeepsTheTabHeightAndTwoTogglesRestoreEveryHeight) {
    ResultsLayout l = DesignLayout();
    ASSERT_TRUE(LayoutOnResize(l, 16000, 12000, 0));
    // Taken after the resize, since the later comparisons need the heights of the resized window
    // and not those of the design.
    const ResultsLayout shown = l;
    ToggleDisplayArea(l);
    EXPECT_FALSE(l.frmPatInfoVisible);
    EXPECT_FALSE(l.TabStrip2Visible);
    // Hiding the panel gives its 3615 and the gap of 105 to the tab strip: 7485 + 3720 = 11205.
    // The next toggle has to take off the same amount, or the heights would drift with each pair
    // of toggles.
    EXPECT_EQ(l.TabStrip1.height, shown.TabStrip1.height + 3615 + 105);
    EXPECT_EQ(l.lstDatasets.height, l.TabStrip1.height);
    EXPECT_EQ(l.TabStrip1.width, shown.TabStrip1.width);
    const int tabHeight = l.TabStrip1.height;
    // While the panel is hidden a resize still follows the width, 17000 - 2000 = 15000, but the
    // extra 1000 of height does not reach the tab strip.
    ASSERT_TRUE(LayoutOnResize(l, 17000, 13000, 0));
    EXPECT_EQ(l.TabStrip1.height, tabHeight);
    EXPECT_EQ(l.TabStrip1.width, 15000);
    // Two toggles in a row restore every height.
    ResultsLayout twice = shown;
    ToggleDisplayArea(twice);
    ToggleDisplayArea(twice);
    EXPECT_EQ(twice, shown);
}

TEST(ResultsFiles, LabelsComeFromTheLabelFilesFirst) {
    TempFolder t;
    EXPECT_TRUE(ReadPatternLabels(t.path(), nullptr).empty());
    // Windows line ends are accepted: the carriage return must not end up in the label, and the
    // final line end adds no empty label.
    WriteFile(t.path() / "labels_old.dat", "a\r\nb\r\n");
    EXPECT_EQ(ReadPatternLabels(t.path(), nullptr), (std::vector<std::string>{"a", "b"}));
    // With both files there, labels.dat wins outright; the two lists are not merged. The differing
    // lengths, three and two, would show a mix.
    WriteFile(t.path() / "labels.dat", "x\ny\nz\n");
    EXPECT_EQ(ReadPatternLabels(t.path(), nullptr), (std::vector<std::string>{"x", "y", "z"}));
    fs::create_directories(t.path() / "thumbs");
    // The extension is matched without regard to case, other image types are skipped, and the
    // result is sorted by name: b.JPG is written first but a.jpg comes out first.
    WriteFile(t.path() / "thumbs" / "b.JPG", "");
    WriteFile(t.path() / "thumbs" / "a.jpg", "");
    WriteFile(t.path() / "thumbs" / "notes.bmp", "");
    const auto thumbs = ThumbnailFiles(t.path());
    ASSERT_EQ(thumbs.size(), 2u);
    EXPECT_EQ(thumbs[0].filename(), "a.jpg");
}

TEST(ResultsFiles, ClosingRules) {
    using S = SaveOutcome;
    EXPECT_TRUE(ShouldDeleteRunFolder(true, false, S::Saved));
    EXPECT_TRUE(ShouldDeleteRunFolder(true, false, S::NotAsked));
    // Declined and NotSaved both keep the folder, because the results in it have not been stored
    // elsewhere. NotAsked does not hold the deletion back.
    EXPECT_FALSE(ShouldDeleteRunFolder(true, false, S::Declined));
    EXPECT_FALSE(ShouldDeleteRunFolder(true, false, S::NotSaved));
    EXPECT_FALSE(ShouldDeleteRunFolder(true, true, S::Saved));
    EXPECT_FALSE(ShouldDeleteRunFolder(false, false, S::Saved));
    EXPECT_TRUE(IsResultsArchiveName("/tmp/a.ptrovarchive"));
    // Unlike the thumbnail extensions, the archive extension is case-sensitive.
    EXPECT_FALSE(IsResultsArchiveName("/tmp/a.PTROVARCHIVE"));
    EXPECT_FALSE(IsResultsArchiveName("/tmp/a.zip"));
}

TEST(ResultsRunTest, OnlyAFolderTheProgramMadeIsDeletedByItsLastWindow) {
    TempFolder t;
    RunDescription d;
    d.outputFolder = (t.path() / "run").string() + "/";
    fs::create_directories(t.path() / "run" / "PXRD");
    WriteFile(t.path() / "run" / "PXRD" / "pie.dat", "x");
    // The second argument says whether the program made the folder. With false the delete call
    // refuses and returns false, so a folder of the user's survives.
    ResultsRun kept(d, false);
    EXPECT_FALSE(kept.DeleteOutputFolder());
    EXPECT_TRUE(fs::exists(t.path() / "run"));
    ResultsRun made(d, true);
    // Windows are counted, and WindowClosed returns true for the one that brings the count to
    // zero. It reports this to the caller; deleting the folder is a separate call.
    made.WindowOpened();
    made.WindowOpened();
    EXPECT_FALSE(made.WindowClosed());
    EXPECT_TRUE(made.WindowClosed());
    EXPECT_TRUE(made.DeleteOutputFolder());
    EXPECT_FALSE(fs::exists(t.path() / "run"));
    // The run keeps its own copy of the description.
    CurrentRunDescription().outputFolder = "/elsewhere/";
    auto run = MakeResultsRun(d, true);
    CurrentRunDescription().outputFolder = "/later/";
    EXPECT_EQ(run->description().outputFolder, d.outputFolder);
}

// An archive's run, unpacked into a temporary folder of the program's, is the archive's: its
// windows ask nothing, and the whole unpack folder goes. A rerun made from its window lies in
// that folder too, but only its window holds it: it is no archive, and it takes the folder over.
TEST(ResultsRunTest, ARerunInAnArchivesUnpackFolderIsNoArchive) {
    // A folder named as the program's temporary folders are, such as an archive is unpacked into.
    const char* base = std::getenv("TMPDIR");
    // mkdtemp writes the final name over the X characters in place, so it needs a writable string.
    // An empty TMPDIR is treated like an unset one.
    std::string name = ((base && *base ? fs::path(base) : fs::path("/tmp")) / "ptrov_XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    // mkdtemp wants its template to end in the X characters, so the ".tmp" ending can be added
    // only afterwards, by renaming the folder.
    const fs::path unpacked = name + ".tmp";
    fs::rename(name, unpacked);
    RunDescription archive;
    archive.outputFolder = unpacked.string() + "/";
    const ResultsRun opened(archive, true);
    EXPECT_TRUE(opened.showsAnArchive());
    RunDescription rerun;
    rerun.outputFolder = (unpacked / "Rerun_SelectedSamples").string() + "/";
    fs::create_directories(rerun.outputFolder);
    // rerunRoot hands the enclosing folder to the next run that is constructed, so it has to be
    // set just before that. The constructor clears it again; a value left behind would give a
    // later, unrelated run the same folder to delete.
    MultiRun().rerunRoot = archive.outputFolder;
    const ResultsRun reran(rerun, true);
    EXPECT_TRUE(MultiRun().rerunRoot.empty());
    EXPECT_FALSE(reran.showsAnArchive());
    // The run's output folder is the subfolder, yet the delete must remove the whole unpack folder
    // around it, as the next check shows.
    EXPECT_TRUE(reran.DeleteOutputFolder());
    EXPECT_FALSE(fs::exists(unpacked));
    // A run of a folder the program did not make is neither, wherever it lies.
    EXPECT_FALSE(ResultsRun(archive, false).showsAnArchive());
    // Normally the folder is already gone here. This clears up after a failed check, and the error
    // code keeps a problem in doing so from throwing.
    std::error_code ec;
    fs::remove_all(unpacked, ec);
}

class DatabaseSampleInfo : public CoreTest {};

TEST_F(DatabaseSampleInfo, EveryRecordIsReadOnceAndNoneRewrittenWhenNothingChanged) {
    TempFolder t;
    const std::string path = (t.path() / "samples.par").string();
    {
        // The inner scope ends this archive object before the file's bytes are read and the file
        // is opened again.
        DataArchive db;
        ASSERT_EQ(db.NewFile(path), 0);
        for (int i = 1; i <= 5; ++i) {
            Pattern p;
            p.fileName("/data/s" + std::to_string(i) + ".raw");
            // Name, file name and label are kept distinct ("sample 1", "/data/s1.raw", "s1"), so
            // the last check can tell that the labels are the ones given to AddPattern.
            p.item("Chemical Name", Variant::Str(BStr("sample " + std::to_string(i))));
            ASSERT_EQ(db.AddPattern(p, "s" + std::to_string(i)), 0);
        }
        db.Flush();
    }
    const auto before = ReadFile(path);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(path, true), 0);
    std::vector<int> seen;
    // The return value is the number of records, and the callback gets positions counted from 1.
    // The list of positions would expose a record that was skipped, repeated or read out of order.
    EXPECT_EQ(ReadDatabaseSampleInfo(db, t.str() + "/", "/data/", [&](int position, int) { seen.push_back(position); }), 5);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    // The archive is closed before the comparison so that a write held back until closing would
    // also show up as a changed file.
    db.CloseArchive();
    EXPECT_EQ(ReadFile(path), before);
    DataArchive again;
    ASSERT_EQ(again.OpenFile(path, true), 0);
    // The folder holds neither labels.dat nor labels_old.dat, so the labels come from the archive
    // passed in.
    EXPECT_EQ(ReadPatternLabels(t.path(), &again), (std::vector<std::string>{"s1", "s2", "s3", "s4", "s5"}));
}
