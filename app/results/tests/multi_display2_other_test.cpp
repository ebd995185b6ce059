// The results window's commands that open other windows, its archive save, the reruns on part
// of the data, the difference and shifted pairs of the grid and the 6-D plot file, offscreen.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QLabel>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/outside_program.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/database/db_info.h"
#include "app/matching/mixture_analysis.h"
#include "app/matching/qt/frm_match.h"
#include "app/core/sample_info.h"
#include "app/results/core/partial_rerun.h"
#include "app/results/core/six_d_plot.h"
#include "app/results/multi_display2.h"
#include "app/results/peak_viewer.h"
#include "app/results/result_view_calls_library.h"
#include "app/runs/run_driver_entry.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// The overlay view's curves as the window hands them over.
class CurveRecorder : public ResultViewCalls {
public:
    // Number and x range are enough to recognise a curve and to measure a shift; the intensities
    // and the title are dropped.
    struct Curve {
        std::int32_t number;
        float xStart, xEnd;
    };
    void SetInitialParam1(float) override {}
    // Each new view empties the list and takes the next handle, so `curves` only ever describes
    // the newest view. A test that wants to compare two views must copy the list before the second
    // one is created.
    std::int32_t CreatePatternWindow(QWidget*, float, bool, bool, bool) override {
        curves.clear();
        return ++lastView;
    }
    void AddPattern(std::int32_t view, std::int32_t number, std::int32_t, const std::vector<float>&, float xStart,
                    float xEnd, const std::string&, bool) override {
        // A curve sent to an earlier handle is ignored, so a window still holding an old view
        // number shows up as a missing curve.
        if (view == lastView) curves.push_back({number, xStart, xEnd});
    }
    void Destroy(std::int32_t) override {}
    void Resize(std::int32_t) override {}
    // The answer has exactly n entries, all zero, whichever view is asked about.
    std::vector<std::int32_t> Selections(std::int32_t, std::size_t n) override { return std::vector<std::int32_t>(n, 0); }
    // `level` is an output and is set even though the lists come back empty.
    GroupLists Groups(std::int32_t, std::size_t, float& level) override {
        level = 0;
        return {};
    }
    // Pre-incremented on creation, so the first view a test sees is 701.
    std::int32_t lastView = 700;
    std::vector<Curve> curves;
};

// Fixture for the tests below. A test opens a window through one of the Open helpers, drives its
// menu entries or slots, and reads the result from the prompter, from the loaded forms or from the
// files under Root().
class OtherCommandsTest : public ResultsWindowTestBase {
protected:
    // The two hooks are reset first because the tests install lambdas that capture their own
    // locals by reference, and those locals are gone by now. The match and database windows are
    // then unloaded before the base class takes down what they were opened from.
    void TearDown() override {
        SetProgramStarter({});
        SetRunDriverEntry({});
        // The setting is stored outside the fixture object, so a viewer path written by one test
        // would otherwise still be there for the next.
        WriteIniValue("Database", "RawViewerProgram", "");
        for (QWidget* w : LoadedForms("frmMatch")) UnloadForm(w);
        for (QWidget* w : LoadedForms("DBInfo")) UnloadForm(w);
        ResultsWindowTestBase::TearDown();
    }
    // `name` becomes the run's folder under Root(), so a test that opens several runs must give
    // each its own name.
    multiDisplay2* OpenOne(const char* name = "one", int samples = 6) {
        const fixture::RunFixture f = fixture::OneSetRun(Root() / name, samples);
        run_ = f.description;
        return OpenOn(f.description);
    }
    multiDisplay2* OpenTwo(const char* name = "two", int samples = 6) {
        const fixture::RunFixture f = fixture::TwoSetRun(Root() / name, samples);
        run_ = f.description;
        return OpenOn(f.description);
    }
    // Opens a window on a description the test may have altered first. It leaves `run_` alone, so
    // a test calling it directly must keep its own copy of the description.
    multiDisplay2* OpenOn(const RunDescription& run) {
        auto* w = new multiDisplay2(MakeResultsRun(run, true));
        bool switchOnly = false, reserved = false;
        w->setDataSources(0, 1, switchOnly, reserved);
        MDIMain::Instance().ShowChild(w);
        return w;
    }
    // The cast is unchecked and relies on "frmMatch" being the form name of that one class.
    std::vector<frmMatch*> MatchWindows() {
        std::vector<frmMatch*> out;
        for (QWidget* w : LoadedForms("frmMatch")) out.push_back(static_cast<frmMatch*>(w));
        return out;
    }
    // Archive records are numbered from 1, so name i of the archive lands at index i - 1 of the
    // result.
    static std::vector<std::string> Names(const DataArchive& db) {
        std::vector<std::string> names;
        for (std::int32_t i = 1; i <= db.count(); ++i) names.push_back(db.itemName(i));
        return names;
    }
    // Finds the databases made for match windows by the "match" prefix. The run's own databases,
    // such as PXRD_samples.par, lie in the same folder and must not be counted. The folder has to
    // exist, since directory_iterator throws otherwise, and the order of the result is
    // unspecified.
    static std::vector<fs::path> ParFiles(const fs::path& folder) {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind("match", 0) == 0 && e.path().extension() == ".par") out.push_back(e.path());
        return out;
    }
    // Set by OpenOne and OpenTwo; after a second call it describes the newer run only.
    RunDescription run_;
};

}  // namespace

// Checks the command's temporary database: what it holds, in which order, and that its file lives
// only as long as the match window does.
TEST_F(OtherCommandsTest, ReferenceMatchHoldsTheSampleThenEachKnownPhaseAndGoesWithItsWindow) {
    multiDisplay2* w = OpenOne();
    // Makes record 3 the shown one; the command takes its sample from there.
    w->UpdatePatternInformation(3, 0);
    w->Menu("mnuMatchAgainstKnownPhases")->trigger();
    const auto windows = MatchWindows();
    ASSERT_EQ(windows.size(), 1u) << ::testing::PrintToString(prompter_->messages());
    const DataArchive& db = *windows[0]->database();
    // The sample comes first, followed by the known phases in their own order, here sample_1.raw
    // and sample_2.raw.
    EXPECT_EQ(Names(db), (std::vector<std::string>{"sample_3.raw", "sample_1.raw", "sample_2.raw"}));
    // This is the record number in the run's sample database, not the sample's place in the
    // temporary one, where it is record 1.
    EXPECT_EQ(windows[0]->mSampleIndex, 3);
    EXPECT_TRUE(Prefs().UseFilenameForDisplay);
    const auto files = ParFiles(Root() / "one");
    ASSERT_EQ(files.size(), 1u);
    UnloadForm(windows[0]);
    // Unloading leaves the deletion of the form pending; the file can only be expected to be gone
    // once the pending deletes have run.
    FlushDeletes();
    EXPECT_FALSE(fs::exists(files[0]));
    // Without known phases nothing opens.
    w->mHaveReferenceDB = false;
    // The slot is called directly because a disabled QAction ignores trigger(), which would make
    // the check pass without running the command.
    w->mnuMatchAgainstKnownPhases_Click();
    EXPECT_TRUE(MatchWindows().empty());
    EXPECT_TRUE(ParFiles(Root() / "one").empty());
}

// Follows one match window from opening through analysis to closing, then opens another to show
// that the removed copy does not stand in the way of a new one.
TEST_F(OtherCommandsTest, SampleMatchTakesTheShownRecordsNumber) {
    multiDisplay2* w = OpenOne();
    w->UpdatePatternInformation(5, 0);
    w->Menu("mnuMatchAgainstSamplePhases")->trigger();
    const auto windows = MatchWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->mSampleIndex, 5);
    EXPECT_EQ(windows[0]->database()->count(), 6);
    EXPECT_TRUE(prompter_->messages().empty());
    // The window matches a private copy of the sample database, open for writing, in the output
    // folder: what its analyses store stays out of the run's own database.
    const DataArchive& samples = w->SampleDatabase();
    const DataArchive& copy = *windows[0]->database();
    EXPECT_NE(copy.fileName(), samples.fileName());
    EXPECT_FALSE(copy.ReadOnly());
    EXPECT_EQ(Names(copy), Names(samples));
    // Equal names alone could hide a shifted copy, so record 5 is also compared by the data file
    // it refers to.
    EXPECT_EQ(copy.GetPattern(5)->fileName(), samples.GetPattern(5)->fileName());
    const auto files = ParFiles(Root() / "one");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].string(), copy.fileName());
    // Its mixture analysis stores its marks and shares in the copy, never in the run's database.
    const std::string before = ReadFile(samples.fileName());
    // The mixture analysis is started from the second tab, so that tab is selected before its
    // button is clicked.
    windows[0]->tbsSwitch->setCurrentIndex(1);
    windows[0]->cmdOffset->click();
    // Without this check a failed analysis would also leave the run's database unchanged and the
    // next comparison would prove nothing.
    EXPECT_NE(windows[0]->lblStatus->text().toStdString(), kAnalysisFailedStatus)
        << ::testing::PrintToString(prompter_->messages());
    // Compares the whole file content, so any write to the run's database is caught, not just
    // changed names or counts.
    EXPECT_EQ(ReadFile(samples.fileName()), before);
    UnloadForm(windows[0]);
    FlushDeletes();
    EXPECT_FALSE(fs::exists(files[0]));
    w->Menu("mnuMatchAgainstSamplePhases")->trigger();
    ASSERT_EQ(MatchWindows().size(), 1u);
    // A record number past the database: the message, no window.
    w->mCurrentRecord = 9;
    w->mnuMatchAgainstSamplePhases_Click();
    // The one window counted here is the one reopened above; the failed call adds none.
    EXPECT_EQ(MatchWindows().size(), 1u);
    EXPECT_EQ(prompter_->messages().back(), "Sorry, an error occurred. Unable to display the selected pattern.");
}

// Covers the three outcomes in turn: no viewer configured, a file type that is accepted, and one
// that is refused.
TEST_F(OtherCommandsTest, RawViewerTakesRawAndRAWOnly) {
    multiDisplay2* w = OpenOne();
    const fs::path viewer = Root() / "bin" / "rawviewer";
    fs::create_directories(viewer.parent_path());
    // The script gives the setting an existing, executable file to point at. It is not run,
    // because the starter installed below only records the call.
    std::ofstream(viewer) << "#!/bin/sh\nexit 0\n";
    ::chmod(viewer.c_str(), 0755);
    std::vector<ProgramCall> calls;
    SetProgramStarter([&](const ProgramCall& call) {
        calls.push_back(call);
        return true;
    });
    // The folder is joined to the label text as it stands, so the trailing slash is needed:
    // "/data/pxrd/" and "x.RAW" give "/data/pxrd/x.RAW".
    w->fileloc_data = "/data/pxrd/";
    // Unset: the refusal names the setting.
    w->lblFullPath->setText("x.raw");
    w->Menu("mnuOpenPatInRawViewer")->trigger();
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_NE(prompter_->messages()[0].find("RawViewerProgram"), std::string::npos);
    WriteIniValue("Database", "RawViewerProgram", viewer.string());
    for (const char* name : {"x.raw", "x.RAW"}) {
        w->lblFullPath->setText(name);
        w->mnuOpenPatInRawViewer_Click();
        // Guards the back() calls below, which are undefined on an empty vector.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().program, viewer.string());
        EXPECT_EQ(calls.back().arguments, std::vector<std::string>{std::string("/data/pxrd/") + name});
    }
    EXPECT_EQ(calls.size(), 2u);
    // The extension test knows just the two spellings "raw" and "RAW"; the mixed "Raw" is refused
    // like a foreign format.
    for (const char* name : {"x.Raw", "x.xrdml"}) {
        w->lblFullPath->setText(name);
        w->mnuOpenPatInRawViewer_Click();
        EXPECT_EQ(prompter_->messages().back(), "Sorry, only RAW format data files can be directly opened into RawViewer.");
    }
    EXPECT_EQ(calls.size(), 2u);
}

// Opens both databases and then the peak comparison, whose viewer is a single shared instance
// rather than one window per call.
TEST_F(OtherCommandsTest, DatabaseWindowsAndThePeakComparison) {
    multiDisplay2* w = OpenOne();
    w->Menu("mnuSampleDatabase")->trigger();
    w->Menu("mnuEditReference")->trigger();
    const auto windows = LoadedForms("DBInfo");
    ASSERT_EQ(windows.size(), 2u);
    // The forms are listed in the order they were opened: the sample database first, then the
    // reference database.
    EXPECT_EQ(static_cast<DBInfo*>(windows[0])->database()->count(), 6);
    EXPECT_EQ(static_cast<DBInfo*>(windows[1])->database()->fileName(), run_.referenceDatabase[0]);
    // Other objects on the window's files only read them.
    EXPECT_TRUE(static_cast<DBInfo*>(windows[0])->database()->ReadOnly());
    EXPECT_TRUE(static_cast<DBInfo*>(windows[1])->database()->ReadOnly());
    // No known phases: no window.
    w->mHaveReferenceDB = false;
    w->mnuEditReference_Click();
    EXPECT_EQ(LoadedForms("DBInfo").size(), 2u);

    // The flags are indexed by record number and entry 0 is unused, so this selects records 1 and
    // 3, which become rows 0 and 1 of the viewer.
    w->mPatternSelected = {0, 1, 0, 1, 0, 0, 0};
    w->Menu("mnuViewPeakComparison")->trigger();
    EXPECT_EQ(LoadedForms("peakViewer").size(), 1u);
    peakViewer& viewer = PeakViewerInstance();
    ASSERT_NE(viewer.database(), nullptr);
    EXPECT_EQ(viewer.database()->fileName(), run_.sampleDatabase[0]);
    ASSERT_EQ(viewer.model->rowCount(), 2);
    EXPECT_EQ(viewer.model->grid().rows[0].record, 1);
    EXPECT_EQ(viewer.model->grid().rows[1].record, 3);
    w->mnuViewPeakComparison_Click();
    EXPECT_EQ(LoadedForms("peakViewer").size(), 1u);  // one instance, re-targeted
}

// The archive must be built from the run the window was opened on, not from the global current
// description, which may have moved on to another run.
TEST_F(OtherCommandsTest, ArchivePacksTheWindowsOwnRunOnly) {
    multiDisplay2* w = OpenOne("packed");
    fs::create_directories(Root() / "packed" / "thumbs");
    fixture::WriteText(Root() / "packed" / "thumbs" / "sample_1.raw.jpg", "jpg");
    // A newer run elsewhere is none of this window's.
    CurrentRunDescription().outputFolder = (Root() / "newer").string() + "/";
    fs::create_directories(Root() / "newer");
    fixture::WriteText(Root() / "newer" / "newer_only.dat", "x");
    // The dialog's answer has to be queued before the menu entry is triggered, because the command
    // asks for the file name while it runs.
    auto save = [&](const std::string& name, bool accepted) {
        FileDialogResult r;
        r.accepted = accepted;
        if (accepted) r.files = {(Root() / name).string()};
        prompter_->QueueFile(r);
        w->Menu("mnuSaveAs")->trigger();
    };
    save("a.ptrovarchive", true);
    ASSERT_TRUE(fs::exists(Root() / "a.ptrovarchive"));
    // Reads the archive's table of contents with the external unzip tool. If the tool cannot run,
    // the listing stays empty and the entry checks below fail rather than pass unnoticed.
    const std::string listing = [&] {
        const std::string cmd = "unzip -l '" + (Root() / "a.ptrovarchive").string() + "'";
        std::string out;
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), &pclose);
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
        return out;
    }();
    for (const char* entry : {"PXRD_samples.par", "PXRD_known.par", "labels.dat", "correlations.txt", "thumbs/",
                              "thumbs/sample_1.raw.jpg"})
        EXPECT_NE(listing.find(entry), std::string::npos) << entry << "\n" << listing;
    EXPECT_EQ(listing.find("newer_only.dat"), std::string::npos);
    // Other names and Cancel write nothing and leave an existing file.
    fixture::WriteText(Root() / "a.zip", "kept");
    // The extension is matched by case, so "a.PTROVARCHIVE" is refused even though
    // "a.ptrovarchive" was accepted above.
    for (const char* name : {"a.PTROVARCHIVE", "a.zip"}) save(name, true);
    save("", false);
    EXPECT_FALSE(fs::exists(Root() / "a.PTROVARCHIVE"));
    std::ifstream kept(Root() / "a.zip");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "kept");
}

// Marks records 2 and 5 as non-crystalline and follows the rerun through: the question, the
// reduced database, the copied thumbnails, the hand-over to the driver and the ownership of the
// folder.
TEST_F(OtherCommandsTest, NonCrystallineRerunHandsTheOthersToTheDriver) {
    multiDisplay2* w = OpenOne("amorph");
    {
        // The inner scope ends this writable archive before the window reopens the same file.
        DataArchive db;
        ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], true), 0);
        for (std::int32_t i : {2, 5}) {
            auto p = db.GetPattern(i);
            p->item("crystalline", Variant::I2(0));
            ASSERT_EQ(db.UpdatePattern(*p, db.itemName(i)), 0);
        }
        db.Flush();
    }
    // Replaces the archive the window opened earlier, so that it reads the records with the new
    // marks.
    w->mSampleDB = std::make_unique<DataArchive>();
    ASSERT_EQ(w->mSampleDB->OpenFile(run_.sampleDatabase[0], true), 0);
    fs::create_directories(Root() / "amorph" / "thumbs");
    for (int i = 1; i <= 6; ++i)
        fixture::WriteText(Root() / "amorph" / "thumbs" / ("sample_" + std::to_string(i) + ".raw.jpg"), "jpg");
    RunDescription handed;
    int runs = 0;
    std::string root;
    // Stands in for the driver. The description and the rerun root are global and the root is
    // cleared after the hand-over, so both are copied during the call.
    SetRunDriverEntry([&](std::string&) {
        handed = CurrentRunDescription();
        root = MultiRun().rerunRoot;
        ++runs;
    });
    prompter_->QueueMessage(MsgAnswer::Yes);
    // A default result is not accepted, which counts as Cancel. The rerun still goes ahead, into
    // the folder Rerun_NoAmorph that the program makes inside the output folder.
    FileDialogResult cancel;
    prompter_->QueueFile(cancel);
    w->Menu("mnuRerunNoAmorph")->trigger();
    FlushDeletes();
    ASSERT_EQ(runs, 1) << ::testing::PrintToString(prompter_->messages());
    const fs::path target = Root() / "amorph" / "Rerun_NoAmorph";
    EXPECT_EQ(fs::path(handed.sampleDatabase[0]), target / "NoAmorph.par");
    EXPECT_EQ(handed.outputFolder, target.string() + "/");
    DataArchive copy;
    ASSERT_EQ(copy.OpenFile(handed.sampleDatabase[0], false), 0);
    // The four remaining samples are numbered afresh without gaps: sample_3.raw is record 2 here
    // and sample_6.raw is record 4.
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"sample_1.raw", "sample_3.raw", "sample_4.raw", "sample_6.raw"}));
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(fs::exists(target / "thumbs" / ("sample_" + std::to_string(i) + ".raw.jpg")), i != 2 && i != 5) << i;
    // The rerun's own run takes over the program-made folder it lies in (the driver's window
    // would have made it during the hand-over; the recorder makes none).
    EXPECT_EQ(root, (Root() / "amorph").string() + "/");
    EXPECT_TRUE(MultiRun().rerunRoot.empty());
    // Puts the root back as it was during the hand-over, so that the next call can take it over
    // and clear it.
    MultiRun().rerunRoot = root;
    auto rerun = MakeResultsRun(handed, true);
    EXPECT_TRUE(MultiRun().rerunRoot.empty());
    // Deletes the taken-over root "amorph" with everything in it, not just the rerun's own
    // subfolder.
    EXPECT_TRUE(rerun->DeleteOutputFolder());
    EXPECT_FALSE(fs::exists(Root() / "amorph"));
}

TEST_F(OtherCommandsTest, NonCrystallineRerunRefusals) {
    int runs = 0;
    SetRunDriverEntry([&](std::string&) { ++runs; });
    // Two sets: refused before the question.
    multiDisplay2* two = OpenTwo();
    two->mnuRerunNoAmorph_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, this option is only available when working with a single dataset");
    // Nothing marked: the message, before anything is asked.
    multiDisplay2* w = OpenOne("none");
    const std::size_t before = prompter_->messages().size();
    w->mnuRerunNoAmorph_Click();
    // Exactly one more message: the refusal, with nothing else shown around it.
    EXPECT_EQ(prompter_->messages().size(), before + 1);
    EXPECT_EQ(prompter_->messages().back(), "No patterns are marked as non-crystalline in the current display.");
    EXPECT_EQ(runs, 0);
}

// Declines the rerun once and then accepts it with the same selection, which the refusal must
// therefore leave in place.
TEST_F(OtherCommandsTest, SelectionRerunOfBothSets) {
    multiDisplay2* w = OpenTwo("sel");
    RunDescription handed;
    int runs = 0;
    SetRunDriverEntry([&](std::string&) {
        handed = CurrentRunDescription();
        ++runs;
    });
    // No: the log line only.
    SetRunLogFile(RunLogFileIn((Root() / "sel").string() + "/"));
    prompter_->QueueMessage(MsgAnswer::No);
    // Selects records 1, 2, 4 and 5; entry 0 is unused. Hence the count of 4 expected in each
    // set's database.
    w->mPatternSelected = {0, 1, 1, 0, 1, 1, 0};
    w->mnuRerunSelection_Click();
    EXPECT_EQ(runs, 0);
    {
        std::ifstream first(Root() / "sel" / "TROVlog.txt", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(kRerunSelectionLogLine), std::string::npos);
    }
    prompter_->QueueMessage(MsgAnswer::Yes);
    prompter_->QueueFile(FileDialogResult{});
    w->mnuRerunSelection_Click();
    ASSERT_EQ(runs, 1) << ::testing::PrintToString(prompter_->messages());
    // Each set gets its own subfolder, named after its data type, with a database of the same
    // selection.
    for (const char* type : {"PXRD", "Other"}) {
        const fs::path sub = Root() / "sel" / "Rerun_SelectedSamples" / type;
        DataArchive db;
        ASSERT_EQ(db.OpenFile((sub / "SelectedSamples.par").string(), false), 0) << type;
        EXPECT_EQ(db.count(), 4) << type;
    }
    // After a Yes the line must also be found in the log inside the rerun's folder, not just in
    // the log of the run it came from.
    std::ifstream log(Root() / "sel" / "Rerun_SelectedSamples" / "TROVlog.txt", std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find(kRerunSelectionLogLine), std::string::npos);
}

// The database vanishes between opening the window and asking for the rerun; the driver must not
// be started on a half-made copy.
TEST_F(OtherCommandsTest, SelectionRerunOnARemovedDatabaseStartsNothing) {
    multiDisplay2* w = OpenOne("gone");
    int runs = 0;
    SetRunDriverEntry([&](std::string&) { ++runs; });
    // Closed first so that the window no longer holds the file when it is removed.
    w->mSampleDB->CloseArchive();
    fs::remove(run_.sampleDatabase[0]);
    w->mPatternSelected = {0, 1, 1, 1, 1, 0, 0};
    prompter_->QueueMessage(MsgAnswer::Yes);
    prompter_->QueueFile(FileDialogResult{});
    w->mnuRerunSelection_Click();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(prompter_->messages().back(), kRerunFailedMessage);
}

// Only record 2 gets a "Scale Factor", so it alone can serve as the first pattern of a difference
// plot here.
TEST_F(OtherCommandsTest, DifferencePlotOfTheCellsPair) {
    multiDisplay2* w = OpenOne("diff");
    {
        DataArchive db;
        ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], true), 0);
        auto p = db.GetPattern(2);
        p->item("Scale Factor", Variant::R4(2.0f));
        ASSERT_EQ(db.UpdatePattern(*p, db.itemName(2)), 0);
        db.Flush();
    }
    w->mSampleDB = std::make_unique<DataArchive>();
    ASSERT_EQ(w->mSampleDB->OpenFile(run_.sampleDatabase[0], true), 0);
    std::vector<std::string> calls;
    // Records the arguments as text instead of drawing. std::to_string prints six decimals, which
    // is why the expected string reads 1.000000 and 0.500000.
    w->plotDifference = [&](const Pattern& a, const Pattern& b, float f, float s, std::int32_t k, float x) {
        calls.push_back(GetFileNamePart(a.fileName()) + " " + GetFileNamePart(b.fileName()) + " " + std::to_string(f) +
                        " " + std::to_string(s) + " " + std::to_string(k) + " " + std::to_string(x));
        return 1;
    };
    // Starts from false so that the check for true further down shows that the command itself
    // switched it.
    Prefs().UseFilenameForDisplay = false;
    w->grdResults->setCurrentIndex(w->gridModel->index(1, 4));  // cell (2, 5)
    w->Menu("mnuShowDiffPlot")->trigger();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "sample_2.raw sample_5.raw 1.000000 1.000000 0 0.500000");
    EXPECT_TRUE(Prefs().UseFilenameForDisplay);
    // The diagonal, and a first pattern without "Scale Factor": nothing.
    w->grdResults->setCurrentIndex(w->gridModel->index(1, 1));
    w->mnuShowDiffPlot_Click();
    // Model index (2, 4) is cell (3, 5), whose first pattern is record 3 and has no scale factor.
    w->grdResults->setCurrentIndex(w->gridModel->index(2, 4));
    w->mnuShowDiffPlot_Click();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(OtherCommandsTest, OffsetsReadAndTheShiftedPair) {
    const fixture::RunFixture f = fixture::OneSetRun(Root() / "shift", 6);
    RunDescription run = f.description;
    // Has to be set before the window is opened, because the offsets file is read during opening.
    run.processingOptions[0].shiftCorrection = 1;
    std::string text;
    // The file starts with a 6 x 6 correlation matrix, then two blank lines, then the offsets as
    // tab-separated "a0,a1" pairs, one row per pattern.
    for (int i = 0; i < 6; ++i) text += "1 1 1 1 1 1\n";
    text += "\n\n";
    for (int i = 1; i <= 6; ++i) {
        // Only cell (1, 2) carries an offset. Its mirror cell (2, 1) is left at zero, so the check
        // below shows that offsets are read per cell and not mirrored.
        for (int j = 1; j <= 6; ++j) text += i == 1 && j == 2 ? "1.25,0.00\t" : "0.00,0.00\t";
        text += "\n";
    }
    fixture::WriteText(Root() / "shift" / "correlations_offsets.txt", text);
    multiDisplay2* w = OpenOn(run);
    EXPECT_TRUE(prompter_->messages().empty()) << ::testing::PrintToString(prompter_->messages());
    EXPECT_EQ(w->mOffsets.A0(1, 2), 1.25f);
    EXPECT_EQ(w->mOffsets.A0(2, 1), 0.0f);
    // The tool tip formats its numbers with the system separator; fixing it to a point makes
    // "1.25" hold under any locale.
    SetSystemDecimalSeparator(".");
    CurveRecorder views;
    w->viewCalls = &views;
    // The plain pair, then the shifted one: the first curve moves by a0, the second stays.
    w->FillGraph(1, 0, -1);
    w->AddSelectedPattern(2);
    ASSERT_EQ(views.curves.size(), 2u);
    // A copy, because showing the shifted pair creates a new view, and the recorder then empties
    // its list.
    const auto plain = views.curves;
    w->ShowShiftedPatternPair(1, 2);
    EXPECT_EQ(w->gridToolTip, "Calculated Offset a0: 1.25, a1: 0");
    ASSERT_EQ(views.curves.size(), 2u);
    EXPECT_EQ(views.curves[0].number, 1);
    // Compared with a tolerance since adding 1.25 in float may round differently from the window's
    // own arithmetic.
    EXPECT_NEAR(views.curves[0].xStart, plain[0].xStart + 1.25f, 1e-4f);
    EXPECT_NEAR(views.curves[0].xEnd, plain[0].xEnd + 1.25f, 1e-4f);
    EXPECT_EQ(views.curves[1].xStart, plain[1].xStart);
    // The diagonal changes nothing, not even the tool tip.
    w->gridToolTip = "kept";
    w->ShowShiftedPatternPair(3, 3);
    EXPECT_EQ(w->gridToolTip, "kept");
    // A click on the pair's cell shows it shifted while "Show Calculated X-Shift" is ticked.
    w->gridToolTip.clear();
    ASSERT_TRUE(w->Menu("mnuShowCalcXShift")->isChecked());
    w->grdResults_Click(1, 2, 1, 2);
    EXPECT_EQ(w->gridToolTip, "Calculated Offset a0: 1.25, a1: 0");
    EXPECT_NEAR(views.curves[0].xStart, plain[0].xStart + 1.25f, 1e-4f);
    w->Menu("mnuShowCalcXShift")->setChecked(false);
    w->grdResults_Click(1, 2, 1, 2);
    EXPECT_EQ(w->gridToolTip.find("Calculated Offset"), std::string::npos);
    EXPECT_EQ(views.curves[0].xStart, plain[0].xStart);
    // The recorder is a local and dies with the test, while the window is closed later, so the
    // window must not keep pointing to it.
    w->viewCalls = &LibraryViewCalls();
}

// The second offsets row ends after two of its six pairs and the remaining rows are absent. The
// message must appear, but what was read before the break stays usable.
TEST_F(OtherCommandsTest, AShortOffsetsRowGivesTheMessage) {
    const fixture::RunFixture f = fixture::OneSetRun(Root() / "short", 6);
    RunDescription run = f.description;
    run.processingOptions[0].shiftCorrection = 1;
    std::string text;
    for (int i = 0; i < 6; ++i) text += "1 1 1 1 1 1\n";
    text += "\n\n0.00,0.00\t0.50,0.00\t0,0\t0,0\t0,0\t0,0\n0,0\t0,0\n";
    fixture::WriteText(Root() / "short" / "correlations_offsets.txt", text);
    multiDisplay2* w = OpenOn(run);
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages()[0], kOffsetsParseMessage);
    // Pair (1, 2) stands in the complete first row, so its 0.5 survives the failure.
    EXPECT_EQ(w->mOffsets.A0(1, 2), 0.5f);
}

// Checks how the ticked settings replace columns of mmds.dat in 6Dplot.dat, and that a failing
// second attempt leaves the finished file untouched.
TEST_F(OtherCommandsTest, ApplyWritesTheSixDPlotFileFromTheFields) {
    multiDisplay2* w = OpenOne("sixd");
    const fs::path folder = Root() / "sixd";
    // One header line, then one line per sample. The values 3, 7 and 1 after the name are the ones
    // that size, colour and shape settings may replace.
    std::string mmds = " 0.5\n";
    for (int i = 1; i <= 6; ++i) mmds += "S" + std::to_string(i) + " 3 7 1 0.1 0.2 0.3 0 0 0\n";
    fixture::WriteText(folder / "mmds.dat", mmds);
    const int savedCount = SampleInfoFieldCount();
    const auto savedFields = SampleInfoFields();
    const SampleInfoTableData savedTable = SampleInfoTable();
    // The sample information is global. Restoring it in a destructor covers every way out of the
    // test body, including an early return or an exception.
    struct Restore {
        int count;
        std::array<SampleInfoField, kSampleInfoMaxFields> fields;
        SampleInfoTableData table;
        ~Restore() {
            SampleInfoFieldCount() = count;
            SampleInfoFields() = fields;
            SampleInfoTable() = table;
        }
    } restore{savedCount, savedFields, savedTable};
    SampleInfoFieldCount() = 1;
    SampleInfoFields()[0] = {"Temperature", "C", true, 60, 10, "", true};
    SampleInfoFields()[1] = {"Form", "", false, 2, 1000, "a;b;", false};
    // Seven rows for six samples, because samples are numbered from 1 and row 0 stays unused.
    SampleInfoTable().Reset(7, 2);
    for (int i = 1; i <= 6; ++i) {
        // Field 0 runs from 10 to 60, the range the sizes are scaled over; field 1 alternates
        // between "a" for odd and "b" for even samples.
        SampleInfoTable().at(i, 0) = std::to_string(i * 10);
        SampleInfoTable().at(i, 1) = i % 2 ? "a" : "b";
    }
    w->SelectViewTab(6);
    // Size and shape are taken from fields while colour stays unticked. For S1 the 3 therefore
    // becomes 1, and the 7 is carried over from mmds.dat.
    w->Check1[0]->setChecked(true);
    w->Check1[1]->setChecked(false);
    w->Check1[2]->setChecked(true);
    w->cmbSetting[0]->setCurrentIndex(0);
    w->cmbSetting[2]->setCurrentIndex(0);
    w->cmd6DSettings->click();
    EXPECT_TRUE(prompter_->messages().empty()) << ::testing::PrintToString(prompter_->messages());
    EXPECT_TRUE(w->m6DPlotReady);
    std::ifstream in(folder / "6Dplot.dat", std::ios::binary);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "0.5");
    // 10 over 10..60: size 1; "a": shape 1.
    EXPECT_EQ(second, "S1\t1\t7\t1\t0.1\t0.2\t0.3");

    // Dendrogram colours without "pseudo_pie.dat": the message, the file as it was.
    in.close();
    // The bytes are kept for comparison after the failure, which would reveal a file that was
    // truncated or partly rewritten.
    const std::string before = [&] {
        std::ifstream again(folder / "6Dplot.dat", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    }();
    // fs::remove simply returns false if the file is not there, so the step holds whether or not
    // the fixture made one.
    fs::remove(folder / "pseudo_pie.dat");
    w->Check1[1]->setChecked(true);
    // The dendrogram choice is the last entry of the colour list, so its index is taken from the
    // count.
    w->cmbSetting[1]->setCurrentIndex(w->cmbSetting[1]->count() - 1);
    w->mnuCust3DPlot_Click();
    EXPECT_EQ(prompter_->messages().back(), kSixDFailedMessage);
    std::ifstream after(folder / "6Dplot.dat", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), before);
}
