/*
 * GoogleTest cases that drive an automatic run from its launch values to its end, with a recording
 * window, host and set of stages in place of the real ones, a scripted prompter for dialogs and a
 * fixed clock. Most cases fill process-wide values through Launch, let Run load the form, and then
 * read what was recorded: stage calls, windows opened, messages, log files and results handed
 * over. Others call a set-up, button or shortening function directly on an AutoRun they hold,
 * because they need to look at its fields. Launch values, options, preferences and edition are
 * shared global state, so the fixture resets program values around each test, and anything that
 * differs from Launch has to be set after it.
 */
#include "app/runs/auto_run.h"
#include "app/runs/run_driver_entry.h"
#include "app/runs/viewed_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/core/edition.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "app/shell/program_values.h"
#include "runs_test_support.h"
#include "app/runs/tests/recording_stages.h"

namespace trov::app::test {
namespace {

// Throws from the middle of a run, after the import stage. FormLoad has to turn the exception into
// a logged line and one message; if it escaped, Run would never reach its checks.
class ThrowingStages : public RecordingAutoRunStages {
public:
    std::int16_t examineImportedData(AutoRun&) override { throw std::runtime_error("lost"); }
};

class AutoRunTest : public RunsTest {
protected:
    // The base class goes first here and last in TearDown, since the folders and Home() come from
    // it. The program and run values are global and outlive a test, so they are cleared at both
    // ends: one test's mode or file count would otherwise steer the next.
    void SetUp() override {
        RunsTest::SetUp();
        ResetProgramValues();
        AutoRunValues() = AutoRunGlobals{};
        data_ = Folder("data");
        out_ = Folder("out");
        SetEdition("ZenTROV", "ZenTROV");
        Prefs().MTarchiveResultsPath = (Home() / "archive").string() + "/";
    }
    void TearDown() override {
        UnloadOptions();
        ResetProgramValues();
        AutoRunValues() = AutoRunGlobals{};
        RunsTest::TearDown();
    }
    // A launcher's values: run mode, the flag, the three locations.
    void Launch(const std::string& mode = "Auto") {
        // Launch overwrites the mode, the flag and all three locations, so a test wanting another
        // folder or reference must set it afterwards. It leaves the data source, data type,
        // edition and preferences alone; a loop that changes those has to restore them itself.
        MDIMainValues().mode = mode;
        MDIMainValues().ZT_SelectedZenTROV = "TRUE";
        SetRunDataLocation(data_.string());
        SetRunOutputFolder(out_.string());
        SetRunReferenceLocation("<None>");
    }
    void Run(RecordingAutoRunStages& stages) {
        // The run lives only for this call. Tests that need its fields afterwards build one with
        // NewRun and call FormLoad themselves; the others judge by what the window, host, stages
        // and prompter recorded.
        AutoRun run(window_, host_, stages, clock_);
        FormLoad(run);
        // These two checks hold for every run passed through here, including refused, failed and
        // cancelled ones: whatever the outcome, the run ends as finished and its window is hidden.
        EXPECT_TRUE(run.finished);
        EXPECT_FALSE(window_.visible);
    }
    void FreshPrompter() {
        // Replaces both the fixture's pointer and the installed prompter, so messages are counted
        // from zero again. A loop expecting exactly one message per pass needs this, or the second
        // pass would count two.
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
    }
    AutoRun NewRun(RecordingAutoRunStages& stages) { return AutoRun(window_, host_, stages, clock_); }
    std::string ErrorLog() { return ReadFile(out_ / "errorlog.txt"); }
    std::string RunLog() { return ReadFile(out_ / "TROVlog.txt"); }
    static std::string Bytes(const fs::path& file) {
        // Read in binary so that the comparison of a database before and after a run covers its
        // exact bytes, with no line-end translation.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A pattern database of that many empty records.
    static void Database(const fs::path& path, int records) {
        DataArchive db;
        // A failing ASSERT returns from this helper only, not from the test that called it; that
        // is also why the helper returns void. With records = 0 the loop is skipped and an empty
        // but valid database remains, which the known-phase test relies on.
        ASSERT_EQ(db.NewFile(path.string()), 0);
        for (int k = 0; k < records; ++k) {
            Pattern p;
            ASSERT_EQ(db.AddPattern(p, "p" + std::to_string(k)), 0);
        }
        db.CloseArchive();
    }

    RecordingAutoRunWindow window_;
    RecordingAutoRunHost host_;
    RecordingAutoRunStages stages_;
    // The date is chosen to expose mix-ups: 13 cannot be a month, so swapped day and month would
    // show, and the one-digit hour, minute and second show the zero padding. It yields "Run
    // 12-13-2026.par" for the database and "04-05-09" in the archive's name.
    FixedClock clock_ = FixedClock::At(2026, 12, 13, 4, 5, 9);
    fs::path data_, out_;
};

TEST_F(AutoRunTest, AWindowNotLaunchedOrBehindAHiddenMainWindowWritesNothing) {
    for (bool launched : {false, true}) {
        Launch();
        if (!launched) MDIMainValues().ZT_SelectedZenTROV.clear();
        // Each pass breaks one condition only: first the flag is empty while the main window
        // shows, then the flag is set while the main window is hidden. Either alone must stop the
        // run.
        host_.mainWindowVisible = launched ? false : true;
        Run(stages_);
        EXPECT_TRUE(fs::is_empty(out_)) << launched;
        EXPECT_TRUE(stages_.calls.empty());
        EXPECT_TRUE(host_.windows.empty());
        EXPECT_TRUE(prompter_->messages().empty());
        // Even a refused run uses up the launch: the mode falls back to "Man" and the flag is
        // emptied, so a later load does not start from stale values.
        EXPECT_EQ(MDIMainValues().mode, "Man");
        EXPECT_EQ(MDIMainValues().ZT_SelectedZenTROV, "");
    }
}

TEST_F(AutoRunTest, ARunGoesThroughEveryStageToTheResultsWindow) {
    Launch();
    Run(stages_);
    // The order matters as much as the names. With the reference set to "<None>" the known-phase
    // import is still called, but the mixture and pie stages are not; those need known phases, as
    // a later test arranges.
    const std::vector<std::string> expected = {"importKnownPhases", "importNewDataFiles", "examineImportedData",
                                               "matchAutomatically", "runClusterAnalysis"};
    EXPECT_EQ(stages_.calls, expected);
    EXPECT_TRUE(fs::exists(out_ / "Run 12-13-2026.par"));
    ASSERT_EQ(host_.windows, std::vector<std::string>{"AutoDisplay"});
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(window_.statuses.back(), "Preparing results display, please wait...");
    EXPECT_FALSE(window_.controls["cmdMatchNow"].enabled);
    EXPECT_EQ(window_.caption, "ZenTROV - Automatic Mode");
    EXPECT_EQ(AutoRunValues().currentRunType, "AUTO");
    EXPECT_EQ(ReportFolder(), out_.string() + "/");
}

TEST_F(AutoRunTest, EachFailingStageWritesItsTextAndShowsOneMessage) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"importNewDataFiles", "Error during importing data files."},
        {"examineImportedData", "Error during comparing data files to known phases, or looking for non-crystalline files."},
        {"matchAutomatically", "Error during matching process."},
        {"runClusterAnalysis", "Error during cluster analysis."},
    };
    for (const auto& [stage, text] : table) {
        // The log is removed before each pass so that the text found afterwards must come from
        // this pass's run.
        fs::remove(out_ / "errorlog.txt");
        FreshPrompter();
        host_.windows.clear();
        RecordingAutoRunStages stages;
        // Any stage can be made to fail by its name; here a status of 7 stands for a plain
        // failure. The stages object is new in each pass, so the previous pass's failure does not
        // carry over.
        stages.status[stage] = 7;
        Launch();
        Run(stages);
        EXPECT_NE(ErrorLog().find(text), std::string::npos) << stage;
        ASSERT_EQ(prompter_->messages().size(), 1u) << stage;
        EXPECT_EQ(prompter_->messages()[0],
                  text + "\r\nAutomatic run has been cancelled. The errorlog.txt and TROVlog.txt files may contain more "
                         "information.");
        EXPECT_TRUE(host_.windows.empty());
        // The failing stage must be the last one called: a failure stops the sequence instead of
        // letting later stages work on incomplete data.
        EXPECT_EQ(stages.calls.back(), stage);
    }
}

TEST_F(AutoRunTest, MixturesAndPiesFailWithTheirOwnTexts) {
    // Known phases in a database of one record turn on the mixtures and the pie data.
    Database(Home() / "known.par", 1);
    for (const auto& [stage, text] : std::vector<std::pair<std::string, std::string>>{
             {"quantifyPossibleMixtures", "Error during checking for mixtures."},
             {"writePieData", "Error during creating data for OGL pies display."}}) {
        fs::remove(out_ / "errorlog.txt");
        FreshPrompter();
        RecordingAutoRunStages stages;
        stages.status[stage] = 1;
        stages.status["importKnownPhases"] = 0;
        Launch();
        // The reference is set after Launch, which would put "<None>" back and so switch off the
        // two stages under test.
        SetRunReferenceLocation((Home() / "known.par").string());
        Prefs().ZTincludeKnownsInMainCalculation = 1;
        Run(stages);
        EXPECT_NE(ErrorLog().find(text), std::string::npos) << stage;
        EXPECT_EQ(prompter_->messages().size(), 1u);
    }
}

TEST_F(AutoRunTest, TheUserCancellingTheImportAndAFailureWithoutText) {
    // Status 3 from the import means that the user cancelled it, and gets its own log text instead
    // of the general import error. It is still reported with one message, unlike a run the user
    // has left, where manualCancelRun is set.
    stages_.status["importNewDataFiles"] = 3;
    Launch();
    Run(stages_);
    EXPECT_NE(ErrorLog().find("User cancelled import process."), std::string::npos);
    EXPECT_EQ(prompter_->messages().size(), 1u);

    // The second half starts with no log and a new prompter, so that the generic text and the
    // single message can only come from the thrown exception.
    fs::remove(out_ / "errorlog.txt");
    FreshPrompter();
    ThrowingStages throwing;
    Launch();
    Run(throwing);
    EXPECT_NE(ErrorLog().find("Sorry, an unidentified error occurred during the automatic process."), std::string::npos);
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0],
              "Sorry, an error occurred during the automatic process. Cancelling run.\r\n"
              "Consult the errorlog.txt file for more information.");
}

TEST_F(AutoRunTest, AUserWhoLeftTheRunGetsNoMessageAndNoLine) {
    class Leaving : public RecordingAutoRunStages {
    public:
        std::int16_t importNewDataFiles(AutoRun& run) override {
            // The same status 3 as a cancelled import, but with manualCancelRun set first. The
            // flag must win: someone who has already left the run gets neither a message nor an
            // errorlog.txt.
            run.manualCancelRun = true;
            return 3;
        }
    } leaving;
    Launch();
    Run(leaving);
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_FALSE(fs::exists(out_ / "errorlog.txt"));
}

TEST_F(AutoRunTest, SameFoldersAreRefusedInteractivelyAndAcceptedUnattended) {
    // Names the data folder by a detour and with a trailing slash. Comparing the two location
    // strings as text would find them different, so the refusal shows that the locations are
    // resolved before they are compared.
    const std::string same = data_.string() + "/../data/";
    for (bool unattended : {false, true}) {
        FreshPrompter();
        host_.windows.clear();
        Launch();
        SetRunOutputFolder(same);
        Program().UnattendedRun = unattended;
        Run(stages_);
        if (!unattended) {
            ASSERT_EQ(prompter_->messages().size(), 1u);
            // rfind with start position 0 can match only at the beginning, so a result of 0 means
            // "starts with". The rest of the message is left open; the same form is used in other
            // tests.
            EXPECT_EQ(prompter_->messages()[0].rfind("Error: Input folder was set the same as the output folder.", 0), 0u);
            EXPECT_FALSE(fs::exists(data_ / "Run 12-13-2026.par"));
        } else {
            EXPECT_TRUE(prompter_->messages().empty());
            EXPECT_EQ(host_.windows.size(), 1u);
        }
    }
}

TEST_F(AutoRunTest, MissingFoldersFailWithTheirTexts) {
    Launch();
    SetRunDataLocation((Home() / "nowhere").string());
    Run(stages_);
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0].rfind("Error: Input folder is on a drive that is not accessible", 0), 0u);
}

TEST_F(AutoRunTest, ARunOnADatabaseWorksOnACopyAndLeavesTheChosenOneAsItWas) {
    const fs::path chosen = data_ / "samples.PAR";
    Database(chosen, 3);
    // The chosen database is made read-only to show that the working copy does not inherit this:
    // the stage below must be able to add a record to the copy.
    fs::permissions(chosen, fs::perms::owner_write, fs::perm_options::remove);
    const std::string before = Bytes(chosen);
    class Marking : public RecordingAutoRunStages {
    public:
        std::int16_t examineImportedData(AutoRun& run) override {
            Pattern p;
            // Counted before the record is added, so it shows that the copy arrived with the 3
            // original records. If AddPattern fails, the stage returns 1 and the run would show a
            // message, which the test would catch.
            count = run.db->count();
            return run.db->AddPattern(p, "marked") == 0 ? 0 : 1;
        }
        std::int32_t count = 0;
    } marking;
    Launch();
    SetRunDataLocation(chosen.string());
    Run(marking);
    EXPECT_EQ(marking.count, 3);
    EXPECT_TRUE(prompter_->messages().empty()) << (prompter_->messages().empty() ? "" : prompter_->messages()[0]);
    EXPECT_EQ(Bytes(chosen), before);
    EXPECT_TRUE(fs::exists(out_ / "samples.PAR"));
    // The patterns are already in the copied database, so importing data files is skipped
    // altogether.
    EXPECT_EQ(std::count(marking.calls.begin(), marking.calls.end(), "importNewDataFiles"), 0);
    ASSERT_EQ(host_.handedOver.size(), 1u);
    EXPECT_EQ(host_.handedOver[0].runType, "AUTO_DB");
    // The 3 copied records plus the marked one. The run object is gone by now, so the database
    // handed to the results window has to stay usable after the run that opened it.
    EXPECT_EQ(host_.handedOver[0].db->count(), 4);
}

TEST_F(AutoRunTest, TheResultsWindowFollowsTheEditionAndTheRunType) {
    struct Case {
        const char* edition;
        const char* dataSource;
        const char* window;
    };
    // ZenTROV appears twice on purpose: with a matrix as data source it opens dbDisplay2, without
    // one AutoDisplay. The data source therefore takes precedence over the edition for that
    // edition.
    for (const Case& c : {Case{"TROV-1D Pro", "", "BasicDisplay"}, Case{"dTROV", "", "dbDisplay2"},
                          Case{"ZenTROV", "MATRIX", "dbDisplay2"}, Case{"qTROV", "", "frmQdisplay"},
                          Case{"ZenTROV", "", "AutoDisplay"}}) {
        host_.windows.clear();
        host_.handedOver.clear();
        FreshPrompter();
        SetEdition(c.edition, c.edition);
        Launch();
        RecordingAutoRunStages stages;
        MDIMainValues().ZT_DataSource = c.dataSource;
        if (std::string(c.dataSource) == "MATRIX") {
            WriteFile(data_ / "matrix.txt", "1\t0.5\r\n0.5\t1\r\n");
            // A matrix run points at a file, not a folder, so this replaces the data folder Launch
            // has just set. The file's content must end up as correlations.txt in the output
            // folder, whatever its own name was.
            SetRunDataLocation((data_ / "matrix.txt").string());
        }
        Run(stages);
        EXPECT_TRUE(prompter_->messages().empty()) << c.edition;
        ASSERT_EQ(host_.windows, std::vector<std::string>{c.window}) << c.edition;
        const AutoRunResults& r = host_.handedOver[0];
        EXPECT_EQ(r.outputFolder, out_.string() + "/");
        if (std::string(c.dataSource) == "MATRIX") {
            EXPECT_EQ(r.runType, "MATRIX");
            EXPECT_EQ(ReadFile(out_ / "correlations.txt"), "1\t0.5\r\n0.5\t1\r\n");
            EXPECT_EQ(std::count(stages.calls.begin(), stages.calls.end(), "importNewDataFiles"), 0);
        } else {
            EXPECT_EQ(r.runType, "AUTO");
            EXPECT_EQ(r.dataFolder, data_.string() + "/");
        }
        if (std::string(c.edition) == "qTROV") {
            EXPECT_EQ(std::count(stages.calls.begin(), stages.calls.end(), "quantifyPossibleMixtures"), 0);
        }
        // Launch does not touch the data source, so without this the pass after the MATRIX case
        // would be a matrix run as well.
        MDIMainValues().ZT_DataSource.clear();
    }
}

TEST_F(AutoRunTest, AMatrixIsNeverCopiedOntoItself) {
    WriteFile(out_ / "correlations.txt", "1\r\n");
    Launch();
    MDIMainValues().ZT_DataSource = "MATRIX";
    // Source and target are the same file here. Opening it for writing before reading would empty
    // it, so the unchanged content shows that the copy is skipped or harmless in this case.
    SetRunDataLocation((out_ / "correlations.txt").string());
    Run(stages_);
    EXPECT_EQ(ReadFile(out_ / "correlations.txt"), "1\r\n");
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(AutoRunTest, AMatrixIsCopiedWithoutAByteOrderMark) {
    // The literal is split because a hex escape takes as many hex digits as follow it: joined to
    // the next text, \xBF1 would be read as a single escape. The three mark bytes must be dropped,
    // as they would otherwise stick to the first number, while the line ends stay as they are.
    WriteFile(data_ / "matrix.txt", "\xEF\xBB\xBF" "1 0.5\r\n0.5 1\r\n");
    Launch();
    MDIMainValues().ZT_DataSource = "MATRIX";
    SetRunDataLocation((data_ / "matrix.txt").string());
    Run(stages_);
    EXPECT_EQ(ReadFile(out_ / "correlations.txt"), "1 0.5\r\n0.5 1\r\n");
}

TEST_F(AutoRunTest, ANumericMatrixWhosePreparationFailedEndsWithItsMessage) {
    Launch();
    // Set once before the loop, since Launch changes neither the data source nor the data type.
    // Together the two values lead the run to prepareFragmentRun.
    MDIMainValues().ZT_DataSource = "MATRIX";
    MDIMainValues().ZT_DataType = "NUMERIC";
    // -1: the symmetry mapping failed, which is no cancel of the user's.
    for (std::int16_t status : {-1, 1, 5}) {
        FreshPrompter();
        Launch();
        RecordingAutoRunStages stages;
        stages.status["prepareFragmentRun"] = status;
        Run(stages);
        ASSERT_EQ(prompter_->messages().size(), 1u) << status;
        EXPECT_EQ(prompter_->messages()[0].rfind("Sorry, an error occurred when trying to parse the data and cqs files.", 0), 0u);
        EXPECT_TRUE(host_.windows.empty());
    }
}

TEST_F(AutoRunTest, NamesFollowTheClockInAnyLocale) {
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        // setlocale returns null for a locale that is not installed, and the pass is then skipped.
        // The names must not pick up a local date order or separator, as they are used as file
        // names.
        if (!std::setlocale(LC_ALL, locale)) continue;
        EXPECT_EQ(RunDatabaseName(clock_.Now()), "Run 12-13-2026.par") << locale;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST_F(AutoRunTest, ZenTrov2ArchivesTheOutputFolderWhenAsked) {
    SetEdition("ZenTROV", "ZenTROV 2");
    Prefs().MTsaveArchive = 1;
    Launch();
    Run(stages_);
    // Date and time both come from the fixed clock, so the full archive name is known in advance.
    // The time is written with dashes, keeping colons out of the file name.
    const fs::path archive = Home() / "archive" / "Run_12-13-2026_04-05-09.ptrovarchive";
    ASSERT_TRUE(fs::exists(archive)) << RunLog();
    EXPECT_NE(RunLog().find("Copy of results archived to " + archive.string()), std::string::npos);
    std::string listing;
    if (FILE* pipe = popen(("unzip -l '" + archive.string() + "'").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) listing += buffer;
        pclose(pipe);
    }
    // Without unzip the command prints nothing to the pipe, so an empty listing is taken as a
    // missing tool and not as an empty archive. GTEST_SKIP leaves the test at once, so the part
    // below does not run in that case either.
    if (listing.empty()) GTEST_SKIP() << "unzip is missing";
    EXPECT_NE(listing.find("Run 12-13-2026.par"), std::string::npos) << listing;
    EXPECT_NE(listing.find("TROVlog.txt"), std::string::npos) << listing;

    Prefs().MTsaveArchive = 0;
    // The clock stands still, so a second archive would get the very same name. The first one must
    // go, or its presence would be mistaken for a new one.
    fs::remove(archive);
    Launch();
    Run(stages_);
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_NE(RunLog().find("Warning: no automatic archiving of results has taken place for this run."),
              std::string::npos);
}

TEST_F(AutoRunTest, LongLocationsAreShortenedWithTheWholeAsToolTip) {
    AutoRun run = NewRun(stages_);
    // The two lengths sit on either side of the limit: 49 characters stay whole with no tool tip,
    // 50 are shortened.
    const std::string l49(49, 'a');
    const std::string l50 = "0123456789" + std::string(40, 'z');
    window_.SetText("lblFileLoc", l49);
    window_.SetText("lblOutputLoc", l50);
    TidyFileLocationInfo(run);
    EXPECT_EQ(window_.Text("lblFileLoc"), l49);
    EXPECT_EQ(window_.controls["lblFileLoc"].toolTip, "");
    // The first 10 characters, the 5 of " ... " and the last 40 make 55. The tool tip keeps the
    // full location, so nothing is lost to the user.
    EXPECT_EQ(window_.Text("lblOutputLoc").size(), 55u);
    EXPECT_EQ(window_.Text("lblOutputLoc"), "0123456789 ... " + std::string(40, 'z'));
    EXPECT_EQ(window_.controls["lblOutputLoc"].toolTip, l50);
}

// ---- The known-phase set-up

TEST_F(AutoRunTest, NoKnownPhasesFromTheLauncherOrTheOptions) {
    for (bool fromOptions : {false, true}) {
        AutoRun run = NewRun(stages_);
        Launch();
        if (fromOptions) {
            // An empty launcher value is different from "<None>": it makes the set-up fall back to
            // the options window's caption, so both sources have to be tried separately.
            SetRunReferenceLocation("");
            frmOptionsInstance()("lblknownDir").SetCaption("<None>");
            frmOptionsInstance()("lblknownDir").SetToolTip("");
        }
        setupKnownPhaseRun(run);
        EXPECT_FALSE(run.haveKnownPhases) << fromOptions;
        EXPECT_EQ(run.fileloc_knownphaseDB, "<None>");
    }
}

TEST_F(AutoRunTest, DatabaseNamesAndFolders) {
    Database(data_ / "a.PAR", 2);
    AutoRun run = NewRun(stages_);
    Launch();
    SetRunDataLocation((data_ / "a.PAR").string());
    // Zero in the options gives no usable count, and a folder run would then fall back to 4000.
    // For a database the count comes from its records instead, hence the 2 expected below.
    frmOptionsInstance()("NumFilesAuto").SetText("0");
    setupKnownPhaseRun(run);
    EXPECT_EQ(run.AutoMode, "AUTO_DB");
    EXPECT_EQ(run.fileloc_frames, data_.string() + "/");
    EXPECT_EQ(AutoRunValues().filesPerRun, 2);

    AutoRun mixed = NewRun(stages_);
    // No file of this name is created. The location is treated as a folder: the mode stays AUTO
    // and a slash is added after the name.
    SetRunDataLocation((data_ / "b.Par").string());
    setupKnownPhaseRun(mixed);
    EXPECT_EQ(mixed.AutoMode, "AUTO");
    EXPECT_EQ(mixed.fileloc_frames, (data_ / "b.Par").string() + "/");

    // A reference database without records counts as no known phases. Its file name is still kept,
    // and the location reads "None.", which is not the "<None>" of a launcher that chose nothing.
    Database(Home() / "empty.par", 0);
    AutoRun empty = NewRun(stages_);
    SetRunReferenceLocation((Home() / "empty.par").string());
    setupKnownPhaseRun(empty);
    EXPECT_FALSE(empty.haveKnownPhases);
    EXPECT_EQ(empty.fileloc_knownphaseDB, "None.");
    EXPECT_EQ(empty.knownPhaseDB, "empty.par");

    AutoRun folder = NewRun(stages_);
    // A reference that does not name a database is taken as a folder of known phases, and the
    // database to be built from it gets the fixed name knownPhaseDB.par.
    SetRunReferenceLocation((Home() / "known").string());
    setupKnownPhaseRun(folder);
    EXPECT_TRUE(folder.haveKnownPhases);
    EXPECT_EQ(folder.fileloc_knownphaseDB, (Home() / "known").string() + "/");
    EXPECT_EQ(folder.knownPhaseDB, "knownPhaseDB.par");
}

TEST_F(AutoRunTest, TheFileCountComesFromTheOptionsWithinTheLimit) {
    // The accepted range ends at 4000: 0, -1 and 4001 all fall back to 4000, while 96 is used as
    // given. In the fallback cases currentFilesToLoad stays 0, so the two counts are equal only
    // when the option itself was valid.
    for (const auto& [text, total] : std::vector<std::pair<std::string, int>>{
             {"0", 4000}, {"-1", 4000}, {"4001", 4000}, {"96", 96}}) {
        AutoRun run = NewRun(stages_);
        Launch();
        frmOptionsInstance()("NumFilesAuto").SetText(text);
        setupKnownPhaseRun(run);
        EXPECT_EQ(run.TotalFiles, total) << text;
        EXPECT_EQ(window_.Text("lblNumLeft"), std::to_string(total));
        EXPECT_EQ(window_.progressMaximum, total);
        EXPECT_EQ(run.currentFilesToLoad, total == 96 ? 96 : 0);
    }
}

TEST_F(AutoRunTest, TheLogsLieInTheOutputFolderAndARerunSaysSo) {
    const fs::path bare = Home() / "fresh";
    for (const char* name : {"brief_report.tmp", "long_report.tmp", "report_temp1.tmp", "report_temp2.tmp",
                             "report_temp3.tmp", "report_temp4.tmp", "update.dat", "keep.dat"}) {
        fs::create_directories(bare);
        WriteFile(bare / name, "x");
    }
    AutoRun run = NewRun(stages_);
    Launch();
    SetRunOutputFolder(bare.string());
    // A rerun announces itself on the log's first line, ahead of the usual start line, which is
    // why the log is checked at position 0 below.
    Program().RerunAnalysis = true;
    setupKnownPhaseRun(run);
    EXPECT_EQ(run.fileloc_trov, bare.string() + "/");
    EXPECT_EQ(RunLogFile(), bare.string() + "/TROVlog.txt");
    EXPECT_EQ(ErrorLogFile(), bare.string() + "/errorlog.txt");
    const std::string log = ReadFile(bare / "TROVlog.txt");
    EXPECT_EQ(log.rfind("Re-running analysis...", 0), 0u) << log;
    EXPECT_NE(log.find("ZenTROV Auto-mode run started at "), std::string::npos);
    EXPECT_NE(log.find("Pattern data directory: " + data_.string() + "/"), std::string::npos);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(bare)) left.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before comparing; capitals sort
    // first. Only keep.dat and the new log remain: the set-up removes the listed report leftovers
    // and update.dat but no other file, and creates no error log when nothing failed.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"TROVlog.txt", "keep.dat"}));
}

// ---- Viewing earlier results

FileDialogResult Chosen(const fs::path& file) {
    // An answer with accepted set and one file, as if the user had picked it. A default-built
    // result plays the closed dialog in the cancel test.
    FileDialogResult result;
    result.accepted = true;
    result.files = {file.string()};
    return result;
}

TEST_F(AutoRunTest, ViewingAMatrixSetsTheDataSourceAndDeletesNothing) {
    WriteFile(out_ / "correlations.txt", "1\r\n");
    // These two files are among those a new run's set-up deletes. Viewing must leave them, since
    // the folder holds someone's finished results.
    WriteFile(out_ / "update.dat", "u");
    WriteFile(out_ / "brief_report.tmp", "b");
    prompter_->QueueFile(Chosen(out_ / "correlations.txt"));
    Launch("Auto_Display");
    SetEdition("dTROV", "dTROV");
    Run(stages_);
    ASSERT_FALSE(prompter_->asked().empty());
    EXPECT_EQ(prompter_->asked()[0].file.filter,
              "Correlation Matrix (*.txt)|correlations.txt|Results Archive (*.ptrovarchive)|*.ptrovarchive|");
    EXPECT_EQ(prompter_->asked()[0].file.filterIndex, 3);
    EXPECT_EQ(MDIMainValues().ZT_DataSource, "MATRIX");
    EXPECT_TRUE(fs::exists(out_ / "update.dat"));
    EXPECT_TRUE(fs::exists(out_ / "brief_report.tmp"));
    EXPECT_EQ(Prefs().ZTlastViewDirectory, out_.string() + "/");
    EXPECT_EQ(AutoRunValues().viewedResultsFile, (out_ / "correlations.txt").string());
    EXPECT_NE(RunLog().find("User viewing results run at "), std::string::npos);
    ASSERT_EQ(host_.windows, std::vector<std::string>{"dbDisplay2"});
    EXPECT_EQ(host_.handedOver[0].runType, "AUTO_DISPLAY");
    EXPECT_TRUE(stages_.calls.empty());
    EXPECT_FALSE(window_.controls["lblOutputLoc"].visible);
    EXPECT_NE(std::find(window_.statuses.begin(), window_.statuses.end(), "Preparing Results Screen..."),
              window_.statuses.end());
}

// A results archive chosen to view is left to the archive's own road: nothing is said, shown or
// written beside it here.
TEST_F(AutoRunTest, ViewingAnArchiveLeavesItToTheArchivesRoadAndWritesNothingBesideIt) {
    const fs::path kept = Folder("kept");
    // Two bytes are enough, because this path must only pass the archive's name on and never open
    // it.
    WriteFile(kept / "Run 1.ptrovarchive", "PK");
    prompter_->QueueFile(Chosen(kept / "Run 1.ptrovarchive"));
    Launch("Auto_Display");
    SetEdition("dTROV", "dTROV");
    Run(stages_);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(kept)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Run 1.ptrovarchive"});
    EXPECT_TRUE(host_.windows.empty());
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(TakeArchiveChosenForViewing(), (kept / "Run 1.ptrovarchive").string());
    // Taking the name also clears it, so the same archive cannot be opened a second time by a
    // later caller.
    EXPECT_EQ(TakeArchiveChosenForViewing(), "");
}

TEST_F(AutoRunTest, ViewingATextFileOutsideARunSaysSoAndWritesNothingThere) {
    const fs::path notes = Folder("notes");
    WriteFile(notes / "notes.txt", "a note\r\n");
    prompter_->QueueFile(Chosen(notes / "notes.txt"));
    Launch("Auto_Display");
    SetEdition("dTROV", "dTROV");
    Run(stages_);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(notes)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(host_.windows.empty());
    const auto messages = prompter_->messages();
    // Searched for instead of compared as a whole, so further messages are allowed. The folder has
    // no correlations.txt, so no window opens, and no log may appear beside the user's own file.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Correlation matrix file is missing; unable to display results."),
              messages.end());
}

TEST_F(AutoRunTest, ViewingADatabaseOpensItReadOnly) {
    Database(out_ / "Run 01-02-2026.par", 2);
    prompter_->QueueFile(Chosen(out_ / "Run 01-02-2026.par"));
    Launch("Auto_Display");
    Run(stages_);
    ASSERT_FALSE(prompter_->asked().empty());
    EXPECT_EQ(prompter_->asked()[0].file.filterIndex, 2);
    EXPECT_EQ(MDIMainValues().ZT_DataSource, "");
    ASSERT_EQ(host_.windows, std::vector<std::string>{"AutoDisplay"});
    EXPECT_EQ(host_.handedOver[0].db->count(), 2);
    // Earlier results are only looked at, so the database is handed over read-only, unlike a new
    // run's working copy, which takes additional records.
    EXPECT_TRUE(host_.handedOver[0].db->ReadOnly());
}

TEST_F(AutoRunTest, CancellingTheViewSavesNoFolder) {
    Prefs().ZTlastViewDirectory = "/earlier/";
    FileDialogResult cancelled;
    prompter_->QueueFile(cancelled);
    Launch("Auto_Display");
    Run(stages_);
    EXPECT_EQ(Prefs().ZTlastViewDirectory, "/earlier/");
    // The remembered folder is where the dialog starts. A cancelled dialog must leave it as it
    // was, so that the next view starts there again.
    EXPECT_EQ(prompter_->asked()[0].file.initialFolder, "/earlier/");
    EXPECT_TRUE(host_.windows.empty());
    EXPECT_TRUE(prompter_->messages().empty());
}

// ---- Loading and buttons

TEST_F(AutoRunTest, ModesThatOnlyRemapRunNoSetUp) {
    // The quiet database run: the launcher left a matrix in the main window's values.
    WriteFile(data_ / "m.txt", "1\r\n");
    Launch("Auto_DB_Quiet");
    MDIMainValues().ZT_DataSource = "MATRIX";
    // This mode runs no set-up that would carry the launcher's locations over, so the main
    // window's own values are filled directly. The copied matrix and the label text show that
    // these are the values used.
    MDIMainValues().fileloc_frames = (data_ / "m.txt").string();
    MDIMainValues().fileloc_trov = out_.string() + "/";
    Run(stages_);
    EXPECT_TRUE(prompter_->asked().empty());
    // No set-up filled the window: it shows the matrix the launcher left.
    EXPECT_EQ(window_.Text("lblFileLoc"), ShortenedLocation((data_ / "m.txt").string()));
    ASSERT_EQ(host_.windows, std::vector<std::string>{"dbDisplay2"});
    EXPECT_EQ(ReadFile(out_ / "correlations.txt"), "1\r\n");
    EXPECT_EQ(MDIMainValues().mode, "Man");

    // The archive view takes the database and folder the run driver unpacked.
    host_.windows.clear();
    host_.handedOver.clear();
    MDIMainValues().ZT_DataSource.clear();
    Database(out_ / "Run 01-02-2026.par", 1);
    Launch("Auto_ArchiveView");
    CurrentRunDriverValues().autoRunDatabase = (out_ / "Run 01-02-2026.par").string();
    // The doubled slash is deliberate: the folder handed to the results window must end in exactly
    // one.
    CurrentRunDriverValues().reportFolder = out_.string() + "//";
    CurrentRunDriverValues().folderMadeByProgram = false;
    Run(stages_);
    EXPECT_TRUE(prompter_->asked().empty());
    ASSERT_EQ(host_.windows, std::vector<std::string>{"AutoDisplay"});
    EXPECT_EQ(host_.handedOver[0].db->count(), 1);
    EXPECT_EQ(host_.handedOver[0].outputFolder, out_.string() + "/");
    EXPECT_EQ(host_.handedOver[0].runType, "AUTO_DISPLAY");
    // The fixture does not name the run driver's values in its set-up or tear-down, so they are
    // emptied here, before another test can find this database in them.
    CurrentRunDriverValues() = {};
}

TEST_F(AutoRunTest, SetUpsWhoseDialogIsClosedCancelTheRun) {
    // Without a screen a dialog is closed by its close box at once.
    for (const char* mode : {"Auto_Files", "Auto_qTROV", "Auto_FilesDB"}) {
        RecordingAutoRunStages stages;
        Launch(mode);
        AutoRun run = NewRun(stages);
        // FormLoad is called directly because the run's own flags are checked afterwards. A
        // cancelled set-up must end the run before any stage is called and before a log is written
        // to the output folder.
        FormLoad(run);
        EXPECT_TRUE(run.cancelRun);
        EXPECT_FALSE(run.gotoTimer);
        EXPECT_TRUE(run.finished);
        EXPECT_TRUE(stages.calls.empty());
        EXPECT_TRUE(fs::is_empty(out_));
    }
}

TEST_F(AutoRunTest, ButtonsAskFirstAndNoChangesNothing) {
    AutoRun run = NewRun(stages_);
    run.TotalFiles = 50;
    run.currentFilesToLoad = 50;
    run.fileCounter = 0;
    run.domatch = true;
    LogInto(out_);
    // The clicks share one signature, so their addresses can go through one loop. Each must ask
    // first, and a No must leave counts, flags, log and options window untouched.
    for (auto click : {&cmdMatchNow_Click, &CmdPrefs_Click, &cmdQuit_Click}) {
        prompter_->QueueMessage(MsgAnswer::No);
        click(run);
    }
    prompter_->QueueMessage(MsgAnswer::No);
    // Key 27 is Escape and key 13 is Enter. Escape asks too, so leaving by keyboard is guarded in
    // the same way as by button.
    FormKeyDown(run, 27);
    EXPECT_EQ(run.TotalFiles, 50);
    EXPECT_TRUE(run.domatch);
    EXPECT_FALSE(run.manualCancelRun);
    EXPECT_FALSE(fs::exists(out_ / "TROVlog.txt"));
    EXPECT_EQ(host_.optionsShown, 0);

    prompter_->QueueMessage(MsgAnswer::Yes);
    FormKeyDown(run, 13);
    // Confirming sets the files still awaited and the time-out to zero, so the run stops waiting
    // for more data and goes on to match what it has.
    EXPECT_EQ(run.TotalFiles, 0);
    EXPECT_EQ(run.currentFilesToLoad, 0);
    EXPECT_EQ(frmOptionsInstance()("txtTimeOut").Text(), "0");
    EXPECT_NE(RunLog().find("Manual override at "), std::string::npos);

    frmOptionsInstance()("NumFilesAuto").SetText("12");
    prompter_->QueueMessage(MsgAnswer::Yes);
    CmdPrefs_Click(run);
    EXPECT_EQ(host_.optionsShown, 1);
    // The file count is read again once the options window has been shown, so a number changed
    // there takes effect in the run under way.
    EXPECT_EQ(run.currentFilesToLoad, 12);

    run.fileCounter = 3;
    host_.mainWindowVisible = false;
    MDIMainValues().ZT_SelectedZenTROV = "TRUE";
    prompter_->QueueMessage(MsgAnswer::Yes);
    cmdQuit_Click(run);
    EXPECT_TRUE(run.manualCancelRun);
    EXPECT_FALSE(run.domatch);
    EXPECT_FALSE(run.gotoTimer);
    // The total drops to the 3 files already counted, so nothing is left to wait for. Quitting
    // also empties the launch flag and brings the main window back, which was hidden for this
    // step.
    EXPECT_EQ(run.TotalFiles, 3);
    EXPECT_EQ(MDIMainValues().ZT_SelectedZenTROV, "");
    EXPECT_TRUE(host_.mainWindowVisible);
    EXPECT_NE(RunLog().find("Exit command received - returning to Manual mode at "), std::string::npos);
    // Four questions answered No and three answered Yes; each action asked exactly once.
    EXPECT_EQ(prompter_->messages().size(), 7u);
}

// Ended unasked (the program closing) while its set-up still asks, the run has not started: it
// ends as a cancel does, without an exit line or a message, whatever log is set; once running,
// the exit line is logged.
class EndedWhileAsking : public RecordingAutoRunStages {
public:
    void setupFilesDBRun(AutoRun& run) override {
        calls.emplace_back("setupFilesDBRun");
        EndRunByUser(run);
        run.cancelRun = true;  // the dialog closed under it answers Cancel
    }
    std::int16_t importNewDataFiles(AutoRun& run) override {
        // Here the run has already started, so the same call must log the exit line that the
        // set-up case above must not.
        EndRunByUser(run);
        return StandIn("importNewDataFiles");
    }
};

TEST_F(AutoRunTest, EndedWhileItsSetUpAsksTheRunLogsNoExit) {
    EndedWhileAsking stages;
    // A writable log is set on purpose. Its absence afterwards then shows that the run chose not
    // to log, not that it had nowhere to write.
    SetRunLogFile((out_ / "TROVlog.txt").string());
    Launch("Auto_FilesDB");
    Run(stages);
    EXPECT_EQ(stages.calls, std::vector<std::string>{"setupFilesDBRun"});
    EXPECT_FALSE(fs::exists(out_ / "TROVlog.txt"));
    EXPECT_TRUE(prompter_->messages().empty()) << ::testing::PrintToString(prompter_->messages());

    Launch();
    Run(stages);
    EXPECT_NE(RunLog().find("Exit command received - returning to Manual mode at "), std::string::npos);
}

// Ended unasked while it says that its output folder cannot be written, the run has no log to
// write its exit line to: it ends without a warning about the log, which would hold up the end.
TEST_F(AutoRunTest, EndedWithLogsThatCannotBeWrittenTheRunEndsWithoutAWarning) {
    // A plain file stands where a folder would be needed, so no log below this path can be opened
    // or created, whatever the user's rights.
    std::ofstream(out_ / "a file") << "x\n";
    const fs::path noFolder = out_ / "a file" / "dTROV_output";
    SetRunLogFile((noFolder / "TROVlog.txt").string());
    SetErrorLogFile((noFolder / "errorlog.txt").string());
    AutoRun run = NewRun(stages_);
    EndRunByUser(run);
    EXPECT_TRUE(run.manualCancelRun);
    EXPECT_FALSE(run.gotoTimer);
    EXPECT_TRUE(prompter_->messages().empty()) << ::testing::PrintToString(prompter_->messages());
}

}  // namespace
}  // namespace trov::app::test
