/*
 * Runs the import of new data files against real folders on disk and checks the records, logs,
 * report pieces and window state it leaves behind. A test fills data_, calls the import with a
 * clock, then reads back what was written under out_. The import call blocks until the run has its
 * files, a button is pressed or the time-out passes, so a test that must act meanwhile does it
 * from the window's yield hook or from a second thread. Where the time-out itself has to pass, a
 * sped-up clock keeps the test short. The last test drives the import as one stage of a whole run.
 */
#include "app/runs/auto_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>
#include <thread>

#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/runs/folder_listing.h"
#include "auto_import_support.h"
#include "pattern/tests/reader_test_support.h"
#include "platform/tests/private_tmpdir.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The name alone is judged here, before a reader opens the file. Mixed case such as "b.Txt" is
// refused, while "r1" passes without a dot because the closing digit is enough. Being accepted
// does not promise an import: "c.xy0" passes here, yet the folder test below expects it to be
// reported as a failure.
TEST(ImportFileNames, AcceptedTypesAreAllUpperOrAllLowerCaseOrEndInZeroOrOne) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"a.txt", true},   {"a.TXT", true},  {"b.Txt", false}, {"c.xy0", true},  {"d.001", true},
        {"e.raw", true},   {"f.RAW", true},  {"g.Raw", false}, {"h.spc", true},  {"i.dpt", true},
        {"j.xrdml", false}, {"k.jpg", false}, {"l.csv", true},  {"m.pat", true},  {"n.uxd", true},
        {"o.mdi", true},   {"p.prn", true},  {"q.cif", true},  {"r1", true},     {"", false}};
    for (const auto& [name, accepted] : cases) EXPECT_EQ(IsImportedDataFileName(name), accepted) << name;
}

// The limits are inclusive: "60" gives 60000 ms and "61" falls back to 1000.
TEST(ImportPause, SecondsOutsideOneToSixtyOrNotANumberGiveOneSecond) {
    struct Case {
        const char* text;
        float timeOut;
        bool dowait;
        std::int32_t ms;
    };
    // Two switches outrank the text. A time-out of 0 turns "5" into 1000 ms, and with dowait off
    // the pause is 60 ms whatever the text says, even for "x".
    const Case cases[] = {{"0", 5, true, 1000},  {"61", 5, true, 1000}, {"x", 5, true, 1000},
                          {"5", 5, true, 5000},  {"60", 5, true, 60000}, {"5", 0, true, 1000},
                          {"5", 5, false, 60},   {"x", 5, false, 60}};
    for (const Case& c : cases) EXPECT_EQ(ImportPauseMs(c.text, c.timeOut, c.dowait), c.ms) << c.text;
}

// Accepted values run from 0.1 to 720 minutes, both ends included. Below that the value becomes
// 0.5, above it 10.
TEST_F(AutoImportTest, TheTimeOutIsCheckedAgainstItsBounds) {
    struct Case {
        const char* text;
        float timeOut;
        float used;
        const char* line;  // in both logs, after "--Error--"
    };
    // The option text and the number in use are set apart from each other. In the first case the
    // number 5 would be acceptable, so the change to 10 comes from the unreadable text alone.
    const Case cases[] = {
        {"abc", 5.0f, 10.0f, "Error in Time Out value set in program options. Using default value of 10 minutes."},
        {"5", 0.05f, 0.5f, "Time Out value set in program options is too small. Using value of 0.5 minutes."},
        {"5", 0.1f, 0.1f, nullptr},
        {"5", 720.0f, 720.0f, nullptr},
        {"5", 721.0f, 10.0f, "Time Out value set in program options is too large. Using value of 10 minutes."},
    };
    for (const Case& c : cases) {
        // Both logs are removed for each case, so a line left by an earlier case cannot satisfy a
        // later check, and an accepted value can be shown to log nothing.
        fs::remove(out_ / "TROVlog.txt");
        fs::remove(out_ / "errorlog.txt");
        frmOptionsInstance()("txtTimeOut").SetText(c.text);
        autoRun_.currentTimeOut = c.timeOut;
        CheckImportTimeOut(autoRun_);
        EXPECT_FLOAT_EQ(autoRun_.currentTimeOut, c.used) << c.text << " " << c.timeOut;
        if (c.line) {
            EXPECT_NE(RunLog().find(std::string("--Error--\r\n") + c.line), std::string::npos) << c.line;
            EXPECT_NE(ErrorLog().find(c.line), std::string::npos) << c.line;
            EXPECT_NE(ErrorLog().find("--Error--"), std::string::npos);
        } else {
            EXPECT_EQ(RunLog(), "");
        }
    }
    // An unreadable text is also replaced in the options window itself, so the next reading of the
    // control finds "10" and not the bad text.
    frmOptionsInstance()("txtTimeOut").SetText("abc");
    CheckImportTimeOut(autoRun_);
    EXPECT_EQ(frmOptionsInstance()("txtTimeOut").Text(), "10");
}

// The order of precedence is background, smoothing, peak picking. A switch further down that is
// also on is not mentioned, so the heading does not list everything that was applied.
TEST_F(AutoImportTest, TheProcessingHeadingNamesTheFirstSwitchThatIsOn) {
    Prefs().ZTsmoothingFactor = 2.0f;
    Prefs().ZTpeakThresh = 0.05f;
    EXPECT_EQ(ImportProcessingLine(true, true, true), "Automatic background subtraction applied.");
    EXPECT_EQ(ImportProcessingLine(false, true, true), "Automatic smoothing applied, using smoothing factor 2");
    EXPECT_EQ(ImportProcessingLine(false, false, true),
              "Automatic peak picking applied, using minimum peak threshold 0.05");
    EXPECT_EQ(ImportProcessingLine(false, false, false), "No processing applied.");

    // Background and smoothing both on: only the background line under the heading.
    autoRun_.currentBGsub = true;
    autoRun_.currentSmooth = true;
    // No data file was written, so this call shows that the heading and the first report piece are
    // produced even when nothing is loaded, and that the status is still 0.
    EXPECT_EQ(ImportNewDataFiles(autoRun_, FastClock()), 0);
    const std::string log = RunLog();
    EXPECT_NE(log.find("Data will be processed as follows: \r\nAutomatic background subtraction applied.\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Automatic smoothing applied"), std::string::npos);
    EXPECT_EQ(ReportPart(1),
              "Data was imported using the following processing options:\r\nAutomatic background subtraction "
              "applied.\r\n");
}

// The folder of the Part's example beside the real files, imported without waiting.
TEST_F(AutoImportTest, AFolderImportsItsUsableFilesInNameOrderAndReportsEachFailureOnce) {
    // Gives the test a temporary folder of its own, so that the last check can show the import
    // left no temporary file behind.
    trov::test::PrivateTmpdir tmp;
    // Each synthetic file stands for one outcome: a.txt loads, b.Txt is refused by its name, c.xy0
    // passes by name but has no reader, and the two names used by the run's own output files are
    // passed over although their content is a good pattern.
    WriteSharpPattern(data_ / "a.txt", 1);
    WriteSharpPattern(data_ / "b.Txt", 2);
    WriteSharpPattern(data_ / "c.xy0", 3);
    WriteSharpPattern(data_ / "correlations.txt", 4);
    WriteSharpPattern(data_ / "errorlog.txt", 5);
    // Without peaks and with seed 0 every y is exactly 50, which is what the no-signal check has
    // to catch.
    WritePatternText(data_ / "flat.txt", 500, 10, 0.1, {}, 50.0);
    WritePatternText(data_ / "nine.txt", 9, 10, 0.1, {{{10.4, 100, 0.1}}});
    std::set<std::string> realNames;
    for (const fs::path& file : readertest::RealFiles()) {
        // Links let the import see the real files under their own names in the data folder without
        // copying them.
        fs::create_symlink(file, data_ / file.filename());
        realNames.insert(file.filename().string());
    }

    // Several listings pass before the time-out.
    EXPECT_EQ(ImportNewDataFiles(autoRun_, FastClock(2.0)), 0);

    // The expected list is worked out rather than written down, because it depends on which real
    // files are present. Of the synthetic files just a.txt may become a record.
    std::vector<std::string> expected = {"a.txt"};
    for (const std::string& name : realNames) {
        if (!IsImportedDataFileName(name)) continue;
        // Files in another locale's number format neither loader can agree on are left out.
        Pattern p;
        // The same conditions as in the import are applied by hand: the file reads, is not almost
        // constant and has more than ten points.
        const bool reads = p.LoadFromFile((data_ / name).string(), "") == 0 && !p.IsAlmostConstantData() &&
                           readertest::Floats(p.profile()).size() > 10;
        const auto rows = readertest::XyconvRows(data_ / name);
        if (reads && readertest::HaveXyconv() && rows.size() >= 10) expected.push_back(name);
    }
    // Records are expected in the order of FolderNameLess, so the list must be sorted with that
    // comparison and not with the plain string order.
    std::sort(expected.begin(), expected.end(), FolderNameLess);
    const std::vector<std::string> names = RecordNames();
    EXPECT_EQ(names, expected);
    for (int i = 1; i <= autoRun_.db->count(); ++i) {
        auto p = autoRun_.db->GetPattern(i);
        const std::string name = autoRun_.db->itemName(i);
        EXPECT_EQ(ToText(p->item("fileName")), name);
        EXPECT_EQ(ToText(p->item("longfilename")), autoRun_.fileloc_frames + name);
        EXPECT_FLOAT_EQ(ToSingle(p->item("Scale Factor")), 1.0f) << name;
        if (name != "a.txt" && readertest::HaveXyconv()) {
            // The second reader is used as an independent check that no point was dropped or added
            // on the way into the archive.
            EXPECT_EQ(readertest::Floats(p->profile()).size(), readertest::XyconvRows(data_ / name).size()) << name;
        }
    }
    const std::string errors = ErrorLog();
    // The folder is listed several times before the time-out and the bad files stay in it. A count
    // of exactly 1 therefore shows that a failed file is remembered and not tried or reported
    // again.
    EXPECT_EQ(Count(errors, "Sorry, file " + autoRun_.fileloc_frames + "nine.txt could not be imported."), 1);
    EXPECT_EQ(Count(errors, "Sample flat.txt contained no signal. It has not been imported."), 1);
    // Looked at, but no reader reads that name.
    EXPECT_EQ(Count(errors, "Sorry, file " + autoRun_.fileloc_frames + "c.xy0 could not be imported."), 1);
    // Files passed over by name must leave no trace in the error log, unlike files that were
    // opened and failed.
    EXPECT_EQ(errors.find("b.Txt"), std::string::npos);
    EXPECT_EQ(errors.find("correlations.txt"), std::string::npos);
    EXPECT_EQ(errors.find("errorlog.txt could"), std::string::npos);
    EXPECT_GE(autoWindow_.yields, 4);

    std::string loaded;
    for (const std::string& name : names) loaded += name + "\r\n";
    EXPECT_EQ(ReportPart(2), loaded);
    const std::string failed = ReportPart(3);
    EXPECT_EQ(Count(failed, "nine.txt\r\n"), 1);
    EXPECT_EQ(Count(failed, "flat.txt\r\n"), 1);
    // The counter, the label and the grid rows count loaded patterns; files that failed are not
    // included.
    EXPECT_EQ(autoRun_.fileCounter, static_cast<std::int32_t>(names.size()));
    EXPECT_EQ(autoWindow_.Text("lblNumLoaded"), std::to_string(names.size()));
    ASSERT_EQ(autoWindow_.patternRows.size(), names.size());
    // A row is the record number, a tab and the full path, and the numbering starts at 1.
    EXPECT_EQ(autoWindow_.patternRows[0], "1\t" + autoRun_.fileloc_frames + names[0]);
    // Just the first pattern is shown as selected, however many follow it.
    EXPECT_EQ(autoWindow_.selectedShown, std::vector<std::string>{names[0]});
    EXPECT_EQ(autoWindow_.gridSetups, 1);
    EXPECT_TRUE(autoWindow_.patternViewsVisible);
    EXPECT_NE(RunLog().find("Timed out waiting for files at "), std::string::npos);
    EXPECT_NE(RunLog().find(std::to_string(names.size()) + " new patterns loaded at "), std::string::npos);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// ---- The watch, with ZTdowait 1: a pause of 5 s per file and three files awaited.

class AutoImportWatchTest : public AutoImportTest {
protected:
    // The import ends once three files are in. One is present from the start, so a test decides
    // through the other two how long the watch goes on. New files are written in the staging
    // folder and renamed into data_, so the import cannot meet a half-written one.
    void SetUp() override {
        AutoImportTest::SetUp();
        Prefs().ZTdowait = 1;
        Prefs().ZTTimeOut = 1.0f;
        frmOptionsInstance()("txtWaitforData").SetText("5");
        AutoRunValues().filesPerRun = 3;
        autoRun_.TotalFiles = 3;
        staging_ = Folder("staging");
        WriteSharpPattern(data_ / "a.txt", 1);
    }
    // The thread must be joined before the fixture goes: destroying a std::thread that is still
    // joinable terminates the process, and the thread works with the fixture's paths.
    void TearDown() override {
        if (mover_.joinable()) mover_.join();
        AutoImportTest::TearDown();
    }
    // Uses the real clock, since the pauses and the moves made by the second thread have to run on
    // the same time scale.
    std::int16_t Import() { return ImportNewDataFiles(autoRun_, SteadySeconds); }
    fs::path staging_;
    std::thread mover_;
};

TEST_F(AutoImportWatchTest, AFileRenamedInDuringAPauseIsImportedWithinASecond) {
    // Pauses of 20 s (the last file's pause is waited out): a file seen only once its pause is
    // over would come about 20 s late, twice the hang guard.
    frmOptionsInstance()("txtWaitforData").SetText("20");
    WriteSharpPattern(staging_ / "b.txt", 2);
    WriteSharpPattern(staging_ / "c.txt", 3);
    // A default time point means "not seen yet", so the hook below records the first sighting and
    // leaves it alone afterwards.
    Clock::time_point moved{}, bSeen{}, cMoved{}, cSeen{};
    // The hook runs inside the import call, on the same thread, so it may read the archive there
    // without a lock.
    autoWindow_.onYield = [&] {
        const auto now = Clock::now();
        const int n = autoRun_.db->count();
        if (n >= 2 && bSeen == Clock::time_point{}) bSeen = now;
        if (n >= 3 && cSeen == Clock::time_point{}) cSeen = now;
    };
    // b.txt arrives 0.7 s after the start, during the pause that follows a.txt, and c.txt 1.5 s
    // after that. The thread writes moved and cMoved, so they may be read only after the join.
    mover_ = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        moved = Clock::now();
        fs::rename(staging_ / "b.txt", data_ / "b.txt");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        cMoved = Clock::now();
        fs::rename(staging_ / "c.txt", data_ / "c.txt");
    });
    EXPECT_EQ(Import(), 0);
    mover_.join();
    EXPECT_EQ(RecordNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    // An unset bSeen would lie before moved and would pass the limit below without proving
    // anything.
    ASSERT_NE(bSeen, Clock::time_point{});
    EXPECT_LT(bSeen - moved, std::chrono::seconds(10));
    EXPECT_LT(cSeen - cMoved, std::chrono::seconds(10));
}

TEST_F(AutoImportWatchTest, MatchNowEndsTheImportWithStatusZeroAndExitWithThree) {
    // Pauses of a minute: a button that waited for the pause's end would end the import a
    // minute late, far above the hang guard.
    frmOptionsInstance()("txtWaitforData").SetText("60");
    for (bool exit : {false, true}) {
        // Each round needs an empty archive, a cleared cancel flag and a fresh log, otherwise the
        // record count and the log lines of the first round would carry over into the second.
        autoRun_.db = std::make_shared<DataArchive>();
        fs::remove(out_ / "Run.par");
        ASSERT_EQ(autoRun_.db->NewFile(autoRun_.fileloc_trov + "Run.par"), 0);
        autoRun_.manualCancelRun = false;
        autoRun_.TotalFiles = 3;
        fs::remove(out_ / "TROVlog.txt");
        bool pressed = false;
        Clock::time_point pressedAt{};
        autoWindow_.onYield = [&] {
            // The press waits until a.txt has been counted, so that it falls into the long pause
            // after that file. The flag keeps later yields from pressing again.
            if (pressed || autoRun_.fileCounter < 1) return;
            pressed = true;
            pressedAt = Clock::now();
            // Queued before the click, so that a question asked while the handler runs finds its
            // answer waiting.
            prompter_->QueueMessage(MsgAnswer::Yes);
            if (exit) cmdQuit_Click(autoRun_);
            else cmdMatchNow_Click(autoRun_);
        };
        const std::int16_t status = Import();
        EXPECT_LT(Clock::now() - pressedAt, std::chrono::seconds(20)) << exit;
        EXPECT_EQ(status, exit ? 3 : 0);
        EXPECT_EQ(autoRun_.fileCounter, 1);
        const std::string log = RunLog();
        // The cancel line must be there for the exit and must be absent for the early match, so
        // one comparison checks both rounds.
        EXPECT_EQ(log.find("Run cancelled by user at ") != std::string::npos, exit) << log;
        if (exit) {
            EXPECT_NE(log.find("\r\nExiting Program."), std::string::npos);
        }
        else EXPECT_NE(log.find("1 new patterns loaded at "), std::string::npos);
    }
}

// The folder is gone from 0.3 s to 2.8 s, and b.txt arrives at about 3.1 s. As two files are
// awaited here, the import can only finish in full if it picks up the folder again.
TEST_F(AutoImportWatchTest, ARemovedDataFolderThatComesBackGoesOn) {
    frmOptionsInstance()("txtWaitforData").SetText("1");
    AutoRunValues().filesPerRun = 2;
    autoRun_.TotalFiles = 2;
    WriteSharpPattern(staging_ / "b.txt", 2);
    const fs::path away = Home() / "away";
    mover_ = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fs::rename(data_, away);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        fs::rename(away, data_);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fs::rename(staging_ / "b.txt", data_ / "b.txt");
    });
    EXPECT_EQ(Import(), 0);
    mover_.join();
    EXPECT_EQ(RecordNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
    // A passing absence is not an error. The next test shows that the line does appear when the
    // folder is still missing at the time-out.
    EXPECT_EQ(ErrorLog().find("Possible network failure"), std::string::npos);
}

TEST_F(AutoImportTest, ATimeOutLogsItsLineAndAMissingFolderItsNetworkLine) {
    // The round without a folder comes second because it deletes data_. Both rounds return 0: a
    // time-out ends the import but is not a failure of it, and the network line comes in addition
    // to the time-out line.
    for (bool missing : {false, true}) {
        fs::remove(out_ / "errorlog.txt");
        if (missing) fs::remove_all(data_);
        EXPECT_EQ(ImportNewDataFiles(autoRun_, FastClock()), 0);
        const std::string errors = ErrorLog();
        EXPECT_EQ(Count(errors, "Timed out waiting for files at "), 1) << missing;
        EXPECT_EQ(Count(errors, "Possible network failure or data directory read error."), missing ? 1 : 0);
    }
}

// A count written under the data is no point: the pattern is imported as the file without that
// line, and the run log names the line after the file's "loaded successfully".
TEST_F(AutoImportTest, ALineUnderTheDataThatIsNoPointIsLeftOutAndNamed) {
    WriteSharpPattern(data_ / "a.txt", 1);
    std::ifstream in(data_ / "a.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(data_ / "b.txt", std::ios::binary) << text << "2500 points\r\n";
    EXPECT_EQ(ImportNewDataFiles(autoRun_, FastClock(2.0)), 0);
    ASSERT_EQ(RecordNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
    const auto a = autoRun_.db->GetPattern(1), b = autoRun_.db->GetPattern(2);
    EXPECT_EQ(b->StartAngle(), a->StartAngle());
    EXPECT_EQ(b->EndAngle(), a->EndAngle());
    EXPECT_EQ(readertest::Floats(b->profile()), readertest::Floats(a->profile()));
    const std::string log = RunLog();
    const std::size_t loaded = log.find("Pattern b.txt loaded successfully at ");
    ASSERT_NE(loaded, std::string::npos);
    // The search starts at the "loaded successfully" line, so a match also proves that the note
    // comes after it.
    EXPECT_NE(log.find("In b.txt 1 line was left out: line 2501 \"2500 points\" (does not continue the x sequence).",
                       loaded),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("In a.txt"), std::string::npos);
}

// Lines left out for their values inside the data leave a range the reader did not measure: the
// run log says so after the lines it names, as a run of the data set does.
TEST_F(AutoImportTest, LinesLeftOutInsideTheDataAreSaidToLeaveAnUnmeasuredRange) {
    WriteSharpPattern(data_ / "a.txt", 1);
    std::ifstream in(data_ / "a.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Five lines in the middle lose their counts.
    std::size_t at = text.size() / 2;
    // The middle of the text may fall inside a line, so the edit starts after the next line break.
    at = text.find('\n', at) + 1;
    for (int k = 0; k < 5; ++k) {
        // Only the count is replaced; the x value and the line ending stay. For example "35.02 20"
        // becomes "35.02 n.a.". Since the text changes length, the start of the next line is
        // searched anew each time.
        const std::size_t blank = text.find_first_of(" \t,", at), end = text.find('\n', at);
        text.replace(blank + 1, end - blank - 1 - (text[end - 1] == '\r' ? 1 : 0), "n.a.");
        at = text.find('\n', at) + 1;
    }
    std::ofstream(data_ / "b.txt", std::ios::binary) << text;
    EXPECT_EQ(ImportNewDataFiles(autoRun_, FastClock(2.0)), 0);
    ASSERT_EQ(RecordNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
    const std::string log = RunLog();
    const std::size_t loaded = log.find("Pattern b.txt loaded successfully at ");
    ASSERT_NE(loaded, std::string::npos) << log;
    EXPECT_NE(log.find("In b.txt 5 lines were left out", loaded), std::string::npos) << log;
    EXPECT_NE(log.find("b.txt holds no measured points from x ", loaded), std::string::npos) << log;
    EXPECT_EQ(log.find("a.txt holds no measured points"), std::string::npos) << log;
}

TEST_F(AutoImportTest, AVanishedOutputFolderEndsTheImportWithStatusOne) {
    WriteSharpPattern(data_ / "a.txt", 1);
    // The log paths were fixed during set-up and still lead to out_, so the error can be recorded
    // although the run's own output folder does not exist.
    autoRun_.fileloc_trov = (Home() / "gone").string() + "/";
    EXPECT_EQ(ImportNewDataFiles(autoRun_, FastClock()), 1);
    EXPECT_NE(ErrorLog().find("Problem trying to write to database file in output folder at "), std::string::npos);
}

}  // namespace
}  // namespace trov::app::test

namespace trov::app::test {
namespace {

// The whole pipeline of a run on a folder with these stages: set-up, import, examination, the
// stand-ins after them and the results window.
TEST_F(AutoImportTest, ARunOnAFolderGoesThroughTheImportAndTheExaminationToItsResults) {
    WriteSharpPattern(data_ / "a.txt", 1);
    WriteSharpPattern(data_ / "b.txt", 2);
    MDIMainValues().mode = "Auto";
    MDIMainValues().ZT_SelectedZenTROV = "TRUE";
    SetRunDataLocation(data_.string());
    SetRunOutputFolder(out_.string());
    SetRunReferenceLocation("<None>");
    stages_.elapsed = FastClock();
    // Replaces the real measurement with fixed results. With these values both records are
    // expected to count as crystalline, hence the "1" in the record and the "0" in amorphous.dat.
    stages_.measure = [](Pattern&) {
        AmorphousMeasurement m;
        m.percentage = 10;
        m.peaks.count = 5;
        return m;
    };
    // A run of its own is used because FormLoad does the set-up itself; the fixture's run already
    // has an open database and preset values.
    RecordingAutoRunWindow window;
    AutoRun run(window, host_, stages_, autoClock_);
    FormLoad(run);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(host_.windows, std::vector<std::string>{"AutoDisplay"});
    ASSERT_EQ(run.db->count(), 2);
    EXPECT_EQ(ToText(run.db->GetPattern(2)->item("crystalline")), "1");
    EXPECT_EQ(ReadFile(out_ / "amorphous.dat"), "0\r\n");
    // The order matters as much as the names: references are taken in before the data, and
    // matching follows the examination. The known-phases stage is called even though the location
    // is "<None>".
    const std::vector<std::string> expected = {"importKnownPhases", "importNewDataFiles", "examineImportedData",
                                               "matchAutomatically", "runClusterAnalysis"};
    EXPECT_EQ(stages_.calls, expected);
    EXPECT_NE(RunLog().find("2 new patterns loaded at "), std::string::npos);
    EXPECT_TRUE(prompter_->messages().empty());
}

}  // namespace
}  // namespace trov::app::test
