/*
 * Runs the set-up half of an auto run from start to finish: the dialogs are answered by callbacks,
 * and the tests then check what the run, the shared values, the settings file and the output
 * folder hold. A test puts its answers in a map keyed by form name, queues message and file
 * answers on the prompter, makes an AutoRun, and calls either one set-up function or FormLoad for
 * the whole path. File runs, structure comparison, quality control and the database editions are
 * covered in turn. Much of the state is shared by the whole program, so the fixture resets it
 * before and after each test.
 */
#include "app/runs/auto_run_setups.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/options/current_options.h"
#include "app/options/db_run_on.h"
#include "app/protein_compare/protein_compare.h"
#include "app/protein_compare/tests/generated_structures.h"
#include "app/runs/auto_run.h"
#include "app/runs/auto_run_options.h"
#include "app/runs/compare_pdb_files.h"
#include "app/runs/numeric_options.h"
#include "app/runs/q_run_options.h"
#include "app/shell/program_values.h"
#include "runs_test_support.h"
#include "app/runs/tests/recording_stages.h"

namespace trov::app::test {
namespace {

using Answer = std::function<void(ModalForm&)>;

// Base of the fixtures here. It owns the recording window, host and stages that stand in for the
// real ones, and a modal shower that finds each dialog's answer by the form's name.
class AutoRunSetupsTest : public RunsTest {
protected:
    // The base set-up comes first, because the folders made below rely on it. The shared values
    // are reset here as well as in TearDown, so a test does not depend on what ran before it.
    void SetUp() override {
        RunsTest::SetUp();
        ResetProgramValues();
        AutoRunValues() = AutoRunGlobals{};
        FileRunValues() = FileRunMemory{};
        data_ = Folder("data");
        out_ = Folder("out");
        SetEdition("ZenTROV", "ZenTROV");
        MDIMainValues() = MainWindowValues{};
        MDIMainValues().ZT_SelectedZenTROV = "TRUE";
        // Each showing is counted, then the matching answer is run. A form without an answer
        // returns as though nothing had been pressed, so a dialog nobody expected shows up in
        // shown_ instead of blocking the test.
        SetModalShower([this](ModalForm& form) {
            ++shown_[form.Name()];
            const auto answer = answers_.find(form.Name());
            if (answer != answers_.end()) answer->second(form);
        });
    }
    void TearDown() override {
        // The shower holds a pointer to this fixture, so it must be removed before the fixture is
        // destroyed.
        SetModalShower({});
        SetStructureComparison({});
        UnloadOptions();
        ResetProgramValues();
        AutoRunValues() = AutoRunGlobals{};
        MDIMainValues() = MainWindowValues{};
        RunsTest::TearDown();
    }

    // The window, host and clock are the fixture's, while the stages are passed in so that a test
    // running several times can give each run its own recording.
    AutoRun NewRun(RecordingAutoRunStages& stages) { return AutoRun(autoWindow_, host_, stages, clock_); }
    // Read in binary mode, so that two copies compare equal only when every byte agrees, line ends
    // included.
    static std::string Bytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Writes a database of empty patterns named p0, p1 and so on; 0 records gives a valid but
    // empty one. A failed ASSERT here leaves only this helper, not the test that called it.
    static void Database(const fs::path& path, int records) {
        DataArchive db;
        ASSERT_EQ(db.NewFile(path.string()), 0);
        for (int k = 0; k < records; ++k) ASSERT_EQ(db.AddPattern(Pattern{}, "p" + std::to_string(k)), 0);
        db.CloseArchive();
    }
    // The file run's dialog answered by its controls' names, then OK.
    void AnswerFileRun(const fs::path& data, std::function<void(ModalForm&)> more = {}) {
        // The callback runs later, when the dialog is shown, so data and more are copied into it.
        // The extra step comes after the locations and before OK, so it can add to or overwrite
        // what was set.
        answers_["AutoRunOptions"] = [this, data, more](ModalForm& f) {
            f("lblDataLocation").SetCaption(data.string());
            f("lblOutputLocation").SetCaption(out_.string());
            if (more) more(f);
            f("cmdOK").Click();
        };
    }
    // The settings a run saves, read by Python's configparser.
    static std::string IniValue(const std::string& section, const std::string& key) {
        const fs::path ini = UserFolder() / "trov.ini";
        const std::string command = std::string(TROV_PYTHON) +
                                    " -c \"import configparser,sys; c=configparser.ConfigParser(interpolation=None); "
                                    "c.optionxform=str; c.read(sys.argv[1]); print(c.get(sys.argv[2], sys.argv[3], "
                                    "fallback='<missing>'))\" '" +
                                    ini.string() + "' " + section + " " + key;
        FILE* pipe = popen(command.c_str(), "r");
        std::string text;
        char buffer[512];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        if (pipe) pclose(pipe);
        // Python's print ends the value with a newline, which is not part of the setting.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    // Reads from whatever out_ is now, so a test that changes out_ gets the log of the newer
    // folder.
    std::string RunLog() { return ReadFile(out_ / "TROVlog.txt"); }

    // Keyed by the form's Name(). Assigning to an entry again replaces the answer for the next
    // showing.
    std::map<std::string, Answer> answers_;
    std::map<std::string, int> shown_;
    RecordingAutoRunWindow autoWindow_;
    RecordingAutoRunHost host_;
    RecordingAutoRunStages stages_;
    fs::path data_, out_;
};

// ---- File runs

TEST_F(AutoRunSetupsTest, AFolderRunsAsFilesAndRemembersOnlyAfterOk) {
    Prefs().ZTTimeOut = 3;
    AnswerFileRun(data_, [](ModalForm& f) {
        // The range box is off although a minimum is typed in, so the 12 must be ignored and both
        // ends must come out as -999.
        f("chkMatchRange").SetCheck(0);
        f("txtMinRange").SetText("12");
        f("chkSmooth").SetCheck(1);
        f("chkWait").SetCheck(1);
        f("txtNumFilesToLoad").SetText("25");
    });
    // A set-up that succeeds turns this mode into "Auto"; the cancel test below shows it left
    // alone.
    MDIMainValues().mode = "Auto_Files";
    AutoRun run = NewRun(stages_);
    setupFileRun(run);
    EXPECT_FALSE(run.cancelRun);
    EXPECT_EQ(run.AutoMode, "AUTO_FILES");
    EXPECT_EQ(MDIMainValues().mode, "Auto");
    EXPECT_EQ(run.fileloc_frames, data_.string() + "/");
    EXPECT_EQ(run.fileloc_trov, out_.string() + "/");
    // The 25 typed into the dialog has to reach the run, the shared run values and the memory for
    // the next dialog.
    EXPECT_EQ(run.TotalFiles, 25);
    EXPECT_EQ(AutoRunValues().filesPerRun, 25);
    EXPECT_TRUE(run.currentSmooth);
    EXPECT_EQ(AutoRunValues().matchRangeFrom, -999.0f);
    EXPECT_EQ(AutoRunValues().matchRangeTo, -999.0f);
    EXPECT_FALSE(AutoRunValues().matchWithinRange);
    EXPECT_EQ(FileRunValues().lastFilesToLoad, "25");
    // The data folder is saved as it stood in the dialog, without a final slash, although the run
    // itself uses it with one. The output folder is saved with the slash added.
    EXPECT_EQ(IniValue("Advanced", "ZTlastDataDirectory"), data_.string());
    EXPECT_EQ(IniValue("Advanced", "ZTlastOutputDirectory"), out_.string() + "/");
    EXPECT_EQ(IniValue("Advanced", "ZTdowait"), "1");
    const std::string log = RunLog();
    // The time comes from the fixture's clock, so it can be compared literally. The text stops at
    // the opening quote because the user name after it depends on the machine.
    EXPECT_NE(log.find("ZenTROV Auto-mode run started at 31/12/2009 17:05:09\r\nStarted by user '"), std::string::npos);
    EXPECT_NE(log.find("\r\nData loaded from: " + data_.string() + "\r\n"), std::string::npos);
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(AutoRunSetupsTest, TheMatchRangeIsKeptWhenTicked) {
    AnswerFileRun(data_, [](ModalForm& f) {
        f("chkMatchRange").SetCheck(1);
        f("txtMinRange").SetText("12.5");
        f("txtMaxRange").SetText("60");
    });
    AutoRun run = NewRun(stages_);
    setupFileRun(run);
    // 12.5 and 60 are exact in a float, so the comparisons below need no tolerance.
    EXPECT_TRUE(AutoRunValues().matchWithinRange);
    EXPECT_EQ(AutoRunValues().matchRangeFrom, 12.5f);
    EXPECT_EQ(AutoRunValues().matchRangeTo, 60.0f);
}

TEST_F(AutoRunSetupsTest, CancelLeavesTheSettingsFileAndWritesNoLog) {
    // Saving first makes sure there is a file to compare with, byte for byte, after the cancelled
    // run.
    SavePreferences();
    const std::string before = Bytes(UserFolder() / "trov.ini");
    answers_["AutoRunOptions"] = [this](ModalForm& f) {
        f("lblDataLocation").SetCaption(data_.string());
        // With OK this tick would be saved as ZTdowait, as the test above shows, so it makes a
        // write after Cancel visible.
        f("chkWait").SetCheck(1);
        f("cmdCancel").Click();
    };
    MDIMainValues().mode = "Auto_Files";
    AutoRun run = NewRun(stages_);
    // FormLoad takes the whole path, so this also shows that a cancel stops the run there: no
    // timer, no stage called and no results window opened.
    FormLoad(run);
    EXPECT_TRUE(run.cancelRun);
    EXPECT_TRUE(run.manualCancelRun);
    EXPECT_FALSE(run.gotoTimer);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(MDIMainValues().mode, "Auto_Files");
    EXPECT_EQ(Bytes(UserFolder() / "trov.ini"), before);
    EXPECT_TRUE(fs::is_empty(out_));
    EXPECT_TRUE(stages_.calls.empty());
    EXPECT_TRUE(host_.windows.empty());
}

TEST_F(AutoRunSetupsTest, APatternDatabaseWaitsForItsRecordsAndAnEmptyOneCancels) {
    // The two databases differ only in their record count: 3 gives a run of TotalFiles 3, and 0
    // cancels it.
    Database(data_ / "three.par", 3);
    Database(data_ / "none.par", 0);
    AnswerFileRun(data_ / "three.par");
    AutoRun run = NewRun(stages_);
    setupFileRun(run);
    EXPECT_FALSE(run.cancelRun);
    EXPECT_EQ(run.AutoMode, "AUTO_DB");
    EXPECT_EQ(run.TotalFiles, 3);
    // For a database the data location is the folder that holds it, not the file itself.
    EXPECT_EQ(run.fileloc_frames, data_.string() + "/");
    // The run works on a copy in its output folder.
    EXPECT_EQ(run.db->count(), 3);
    EXPECT_TRUE(fs::exists(out_ / "three.par"));

    // A new folder keeps the first run's copy and log out of the second run. The answer is set
    // again because the data file changes too.
    out_ = Folder("out2");
    AnswerFileRun(data_ / "none.par");
    AutoRun empty = NewRun(stages_);
    setupFileRun(empty);
    EXPECT_TRUE(empty.cancelRun);
    // No message is expected from either run; any that came is reported with its text.
    for (const std::string& m : prompter_->messages()) ADD_FAILURE() << m;
}

TEST_F(AutoRunSetupsTest, AMatrixAsksForItsLabelsAndYesCopiesThem) {
    // A 2 by 2 matrix with a tab after each value, CRLF line ends and a closing line that holds
    // one blank.
    std::ofstream(data_ / "matrix.txt") << " 1\t0.5\t\r\n 0.5\t1\t\r\n \r\n";
    std::ofstream(data_ / "names.txt") << "\xEF\xBB\xBFone\ntwo\n";  // saved with a byte-order mark
    // The caption is set directly, so the file pick that would have set the data source never
    // happens; the callback sets it instead.
    AnswerFileRun(data_ / "matrix.txt", [](ModalForm&) { MDIMainValues().ZT_DataSource = "MATRIX"; });
    // Yes answers the question about labels, and the file queued after it answers the request
    // which that Yes leads to.
    prompter_->QueueMessage(MsgAnswer::Yes);
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {(data_ / "names.txt").string()};
    prompter_->QueueFile(chosen);
    AutoRun run = NewRun(stages_);
    setupFileRun(run);
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0], "Do you wish to select a labels file for use with this correlation matrix?");
    // The labels are copied without the three bytes of the byte-order mark, which would otherwise
    // become part of the first label.
    EXPECT_EQ(ReadFile(out_ / "labels.dat"), "one\ntwo\n");
    EXPECT_NE(RunLog().find("Output generated directly from correlation matrix.\r\n"), std::string::npos);
}

TEST_F(AutoRunSetupsTest, AnUnopenableKnownPhaseCopyIsSaidAndCancels) {
    std::ofstream(data_ / "broken.par") << "not a database";
    AnswerFileRun(data_, [this](ModalForm& f) {
        f("chkUseKnown").SetCheck(1);
        // The file exists but does not hold a database, so the failure comes on opening it. The
        // run has to stop before its log is written.
        f("lblKnownLocation").SetCaption((data_ / "broken.par").string());
    });
    AutoRun run = NewRun(stages_);
    setupFileRun(run);
    EXPECT_TRUE(run.cancelRun);
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0], "Sorry, " + (data_ / "broken.par").string() + " could not be opened.");
    EXPECT_FALSE(fs::exists(out_ / "TROVlog.txt"));
}

TEST_F(AutoRunSetupsTest, AKnownPhaseDatabaseAlreadyInPlaceIsUsedAsItIs) {
    // The known phases already lie in the output folder under the name the run gives its own copy,
    // so source and target are one file. Its two records must survive.
    Database(out_ / "knownPhaseDB.par", 2);
    const std::string before = Bytes(out_ / "knownPhaseDB.par");
    AnswerFileRun(data_, [this](ModalForm& f) {
        f("chkUseKnown").SetCheck(1);
        f("lblKnownLocation").SetCaption((out_ / "knownPhaseDB.par").string());
    });
    AutoRun run = NewRun(stages_);
    setupFileRun(run);
    EXPECT_FALSE(run.cancelRun);
    EXPECT_TRUE(run.haveKnownPhases);
    EXPECT_EQ(run.phaseDB->count(), 2);
    EXPECT_EQ(run.knownPhaseDB, (out_ / "knownPhaseDB.par").string());
}

TEST_F(AutoRunSetupsTest, ZenTrov2HidesTheOutputFrameAndRunsInAPrivateFolder) {
    SetEdition("ZenTROV", "ZenTROV 2");
    // Starts as true so that the check fails if the dialog is never shown.
    bool frameShown = true;
    AnswerFileRun(data_, [&](ModalForm& f) { frameShown = f("Frame3").Visible(); });
    AutoRun run = NewRun(stages_);
    setupFileRun(run);
    EXPECT_FALSE(frameShown);
    EXPECT_TRUE(run.outputFolderMadeByProgram);
    const fs::path folder(run.fileloc_trov);
    // The location ends in a slash, so parent_path only strips that slash and filename then gives
    // the folder's own name: "/t/ptrov_1/" leads to "ptrov_1". rfind from position 0 tests for a
    // prefix.
    EXPECT_EQ(folder.parent_path().filename().string().rfind("ptrov_", 0), 0u) << run.fileloc_trov;
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::exists(folder / "TROVlog.txt"));
    // The run made this folder, not the fixture, so the test has to remove it.
    fs::remove_all(folder);
}

// The whole run hands its results over with the mark of whose folder it wrote into: the
// private folder of "ZenTROV 2" is the program's, a folder the user chose never is.
TEST_F(AutoRunSetupsTest, AFileRunTellsTheResultsWindowWhetherItsFolderIsTheProgramsOwn) {
    for (const char* title : {"ZenTROV 2", "ZenTROV"}) {
        SetEdition("ZenTROV", title);
        host_.handedOver.clear();
        host_.windows.clear();
        // Set again in each pass, because a successful set-up leaves the mode as "Auto" and the
        // second title would otherwise not start as a file run.
        MDIMainValues().mode = "Auto_Files";
        MDIMainValues().ZT_SelectedZenTROV = "TRUE";
        AnswerFileRun(data_);
        RecordingAutoRunStages stages;
        AutoRun run = NewRun(stages);
        FormLoad(run);
        EXPECT_TRUE(run.finished) << title;
        ASSERT_EQ(host_.handedOver.size(), 1u) << title;
        // The mark matters to whoever receives the results, since only a folder the program made
        // may be treated as the program's own.
        const AutoRunResults& r = host_.handedOver[0];
        EXPECT_EQ(r.outputFolder, run.fileloc_trov) << title;
        if (std::string(title) == "ZenTROV 2") {
            EXPECT_TRUE(r.outputFolderMadeByProgram);
            EXPECT_EQ(fs::path(r.outputFolder).parent_path().filename().string().rfind("ptrov_", 0), 0u)
                << r.outputFolder;
            fs::remove_all(r.outputFolder);
        } else {
            EXPECT_FALSE(r.outputFolderMadeByProgram);
            EXPECT_EQ(r.outputFolder, out_.string() + "/");
        }
    }
}

// ---- Structure comparison

class ComparePdbFilesTest : public AutoRunSetupsTest {
protected:
    // Three spellings of the extension, a blank in the folder name, and a labels file from before
    // that a successful comparison must replace and a failed one must leave alone. B is a changed
    // copy of a, so the two are alike but not equal.
    void SetUp() override {
        AutoRunSetupsTest::SetUp();
        pdb_ = Folder("my structures");
        const auto helix = protein::test::Helix(40);
        protein::test::WritePdb((pdb_ / "a.pdb").string(), helix);
        protein::test::WritePdb((pdb_ / "B.PDB").string(), protein::test::Moved(helix, 25, {3, 1, -2}, 0.3, 5));
        protein::test::WritePdb((pdb_ / "c.Pdb").string(), helix);
        std::ofstream(out_ / "labels.dat") << "older\nlabels\nhere\n";
    }
    fs::path pdb_;
};

TEST_F(ComparePdbFilesTest, TheFolderIsComparedAndLabelled) {
    AutoRun run = NewRun(stages_);
    run.fileloc_trov = out_.string() + "/";
    // The chosen file only names the folder. c.Pdb is not compared even though it was the one
    // chosen: ".pdb" and ".PDB" are taken, the mixed spelling is not, which leaves the labels a
    // and B.
    ASSERT_TRUE(comparePdbFiles(run, (pdb_ / "c.Pdb").string()));
    EXPECT_EQ(ReadFile(out_ / "labels.dat"), "a\nB\n");
    EXPECT_EQ(run.fileloc_frames, out_.string() + "/correlations.tmp");
    // The comparison must not leave any .D file beside the user's structures.
    for (const auto& entry : fs::directory_iterator(pdb_)) EXPECT_NE(entry.path().extension(), ".D") << entry.path();
    std::istringstream matrix(ReadFile(out_ / "correlations.tmp"));
    std::vector<std::vector<double>> rows;
    // Values are split at white space and lines without numbers are skipped, so the check does not
    // depend on the tabs or on a blank closing line.
    for (std::string line; std::getline(matrix, line);) {
        std::istringstream values(line);
        std::vector<double> row;
        for (double v; values >> v;) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], 1.0);
    EXPECT_EQ(rows[1][1], 1.0);
    // Both halves come from one comparison, so they must agree exactly, and the changed copy must
    // score below 1.
    EXPECT_EQ(rows[0][1], rows[1][0]);
    EXPECT_LT(rows[0][1], 1.0);
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(ComparePdbFilesTest, TheListKeepsBlanksInsidePaths) {
    std::vector<std::string> seen;
    // Looks at the list on its way through and then hands the call to the real comparison, so the
    // run still gets its matrix.
    SetStructureComparison([&](char mode, std::int32_t count, const char* list, const char* matrix) {
        EXPECT_EQ(mode, 'i');
        const char* at = list;
        for (std::int32_t k = 0; k < count; ++k) {
            seen.emplace_back(at);
            // Each path ends in a null character with one more character before the next path, so
            // a path of 10 characters puts the next one 12 further on. Blanks inside a path
            // therefore do not split it.
            at += seen.back().size() + 2;
        }
        return RcsbCompPdbs(mode, count, list, matrix);
    });
    AutoRun run = NewRun(stages_);
    run.fileloc_trov = out_.string() + "/";
    ASSERT_TRUE(comparePdbFiles(run, (pdb_ / "a.pdb").string()));
    // Listed by name without regard to case, as the folder lists them.
    EXPECT_EQ(seen, (std::vector<std::string>{(pdb_ / "a.pdb").string(), (pdb_ / "B.PDB").string()}));
}

TEST_F(ComparePdbFilesTest, AFailingCallIsSaidAndKeepsTheLabels) {
    // Any status but 0 stands for failure here. The old labels and the run's data location must
    // then stay, and the window must no longer be marked busy.
    SetStructureComparison([](char, std::int32_t, const char*, const char*) { return 3; });
    AutoRun run = NewRun(stages_);
    run.fileloc_trov = out_.string() + "/";
    run.fileloc_frames = "before";
    EXPECT_FALSE(comparePdbFiles(run, (pdb_ / "a.pdb").string()));
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Failed to prepare PDB files for analysis."});
    EXPECT_EQ(ReadFile(out_ / "labels.dat"), "older\nlabels\nhere\n");
    EXPECT_EQ(run.fileloc_frames, "before");
    EXPECT_FALSE(autoWindow_.busy);
}

TEST_F(ComparePdbFilesTest, MoreThan4001FilesAreRefused) {
    const fs::path many = Folder("many");
    // One file more than the 4001 allowed. Empty files will do, since the refusal comes before the
    // comparison is called.
    for (int k = 0; k < 4002; ++k) std::ofstream(many / ("s" + std::to_string(k) + ".pdb"));
    bool called = false;
    SetStructureComparison([&](char, std::int32_t, const char*, const char*) {
        called = true;
        return 0;
    });
    AutoRun run = NewRun(stages_);
    run.fileloc_trov = out_.string() + "/";
    EXPECT_FALSE(comparePdbFiles(run, (many / "s1.pdb").string()));
    EXPECT_FALSE(called);
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Uable to prepare PDB files for analysis."});
    EXPECT_EQ(ReadFile(out_ / "labels.dat"), "older\nlabels\nhere\n");
}

TEST_F(ComparePdbFilesTest, AStructureFileRunAsksNothingAndReachesTheDatabaseResultsWindow) {
    // The data source is MATRIX as in the labels test above, but here the comparison writes the
    // labels itself, so the question about a labels file must not appear.
    AnswerFileRun(pdb_ / "a.pdb", [](ModalForm&) { MDIMainValues().ZT_DataSource = "MATRIX"; });
    MDIMainValues().mode = "Auto_Files";
    AutoRun run = NewRun(stages_);
    FormLoad(run);
    EXPECT_TRUE(prompter_->asked().empty());
    EXPECT_EQ(ReadFile(out_ / "labels.dat"), "a\nB\n");
    EXPECT_EQ(run.AutoMode, "MATRIX");
    EXPECT_EQ(host_.windows, std::vector<std::string>{"dbDisplay2"});
    // The clustering is the only stage called, since the matrix is already there and no patterns
    // need matching.
    EXPECT_EQ(stages_.calls, std::vector<std::string>{"runClusterAnalysis"});
    // The comparison's matrix went on as the run's.
    EXPECT_EQ(ReadFile(out_ / "correlations.txt"), ReadFile(out_ / "correlations.tmp"));
}

// ---- Quality control

TEST_F(AutoRunSetupsTest, QualityControlWithoutAReferenceFolderIsRefused) {
    for (const char* reference : {"<None>", "<Select Location>"}) {
        // A new prompter for each placeholder, so that the message list holds this pass's message
        // alone.
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
        // This folder does not exist yet. The refusal has to come before the output folder is
        // made, which is checked below.
        const fs::path output = Home() / "qc out";
        answers_["qRunOptions"] = [&](ModalForm& f) {
            f("lblKnownLocation").SetCaption(reference);
            f("lblOutputLocation").SetCaption(output.string());
            f("cmdOK").Click();
        };
        MDIMainValues().mode = "Auto_qTROV";
        AutoRun run = NewRun(stages_);
        FormLoad(run);
        EXPECT_TRUE(run.cancelRun) << reference;
        EXPECT_FALSE(run.haveKnownPhases);
        EXPECT_EQ(prompter_->messages(),
                  std::vector<std::string>{"Sorry, you must select a folder of reference files to use this option."});
        EXPECT_FALSE(fs::exists(output)) << reference;
        EXPECT_EQ(MDIMainValues().mode, "Auto_qTROV");
    }
}

TEST_F(AutoRunSetupsTest, QualityControlTakesAnyFolderAndAShortTimeOut) {
    // A value the quality control run must not take over: its time-out comes out as 0.1, not 7.
    Prefs().ZTTimeOut = 7;
    Prefs().ZTlastDataDirectory = data_.string();
    std::string presetData;
    answers_["qRunOptions"] = [&](ModalForm& f) {
        // Read while the dialog is open, before the answer changes anything, to show that the data
        // folder was filled in from the settings.
        presetData = f("lblDataLocation").Caption();
        // A folder that does not exist is still accepted; only the two placeholders of the test
        // above are refused. The run adds a final slash and does not look for the folder here.
        f("lblKnownLocation").SetCaption((Home() / "not there").string());
        f("lblOutputLocation").SetCaption(out_.string());
        f("cmdOK").Click();
    };
    AutoRun run = NewRun(stages_);
    setupQualityControlRun(run);
    EXPECT_EQ(presetData, data_.string());
    EXPECT_FALSE(run.cancelRun);
    EXPECT_TRUE(run.haveKnownPhases);
    EXPECT_EQ(run.AutoMode, "qTROV");
    EXPECT_EQ(run.fileloc_knownphaseDB, (Home() / "not there").string() + "/");
    // A bare file name with no folder, unlike the full path that a file run keeps.
    EXPECT_EQ(run.knownPhaseDB, "knownPhaseDB.par");
    EXPECT_FLOAT_EQ(run.currentTimeOut, 0.1f);
    EXPECT_EQ(run.fileloc_control, "");
    EXPECT_NE(RunLog().find("ZenTROV quality control mode run started at 31/12/2009 17:05:09\r\nStarted by user '"),
              std::string::npos);
    EXPECT_NE(RunLog().find("\r\nSample data directory: " + data_.string() + "/\r\n"), std::string::npos);
    // The window is relabelled for this kind of run: the count of files left is hidden, and Label5
    // speaks of new data.
    EXPECT_FALSE(autoWindow_.controls["lblNumLeft"].visible);
    EXPECT_EQ(autoWindow_.Text("Label5"), "New Data: ");
    // Nothing is remembered.
    EXPECT_FALSE(fs::exists(UserFolder() / "trov.ini"));
}

TEST_F(AutoRunSetupsTest, QualityControlOptionsFromTheSettings) {
    Prefs().ZTknownPhasesDir = "<None>";
    Prefs().ZToutputDir = out_.string();
    Prefs().QTstrictnessLevel = 0.75f;
    // The captions are filled by the constructor, with no separate Load as AutoRunOptions needs.
    // No data folder is set, so its label shows the placeholder.
    qRunOptions dialog;
    EXPECT_EQ(dialog.Caption(), "Run On...");
    EXPECT_EQ(dialog.lblDataLocation.Caption(), "<Select Location>");
    EXPECT_EQ(dialog.lblKnownLocation.Caption(), "<None>");
    EXPECT_EQ(dialog.lblOutputLocation.Caption(), out_.string());
    EXPECT_EQ(dialog.lblStrict.Caption(), "0.75");

    // The reference request starts at the data folder's parent.
    dialog.lblDataLocation.SetCaption((data_ / "batch1").string() + "/");
    // The data folder is given as data/batch1/, so the request must open at data/. The folder
    // batch1 is never made, which shows that the parent is worked out from the text.
    prompter_->QueueFolder((Home() / "refs").string());
    dialog("cmdBrowseKnown").Click();
    EXPECT_EQ(prompter_->asked().back().folder.initialFolder, data_.string() + "/");
    EXPECT_EQ(dialog.lblKnownLocation.Caption(), (Home() / "refs").string() + "/");
    // A cancelled request keeps the caption.
    prompter_->QueueFolder(std::nullopt);
    dialog("cmdBrowseOutput").Click();
    EXPECT_EQ(prompter_->asked().back().folder.initialFolder, out_.string());
    EXPECT_EQ(dialog.lblOutputLocation.Caption(), out_.string());
    // A placeholder starts at the home folder.
    dialog.lblDataLocation.SetCaption("<Select Location>");
    prompter_->QueueFolder(data_.string() + "/");
    dialog("cmdBrowseData").Click();
    EXPECT_EQ(prompter_->asked().back().folder.initialFolder, HomeFolder().string());
    EXPECT_EQ(dialog.lblDataLocation.Caption(), data_.string() + "/");

    // 13 is the Enter key and acts as OK; 27 below is Escape and acts as Cancel. One dialog is
    // shown twice, so doneCancel has to follow the latest key.
    answers_["qRunOptions"] = [](ModalForm& f) { static_cast<qRunOptions&>(f).Form_KeyDown(13); };
    dialog.ShowModal();
    EXPECT_FALSE(dialog.doneCancel);
    answers_["qRunOptions"] = [](ModalForm& f) { static_cast<qRunOptions&>(f).Form_KeyDown(27); };
    dialog.ShowModal();
    EXPECT_TRUE(dialog.doneCancel);
}

// ---- Database editions

class FilesDBRunTest : public AutoRunSetupsTest {
protected:
    // One input for each route: a raw table, two fragment files, a square matrix, and labels that
    // start with a byte-order mark. The mode set last is the one these set-ups start from.
    void SetUp() override {
        AutoRunSetupsTest::SetUp();
        SetEdition("dTROV", "dTROV");
        std::ofstream(data_ / "table.dat") << "1 2 3\n4 5 6\n";
        std::ofstream(data_ / "path.dat") << "fragments\n";
        std::ofstream(data_ / "extra.fgd") << "more\n";
        std::ofstream(data_ / "matrix.cor") << " 1\t0.2\t\r\n 0.2\t1\t\r\n \r\n";
        std::ofstream(data_ / "names.txt") << "\xEF\xBB\xBFx\ny\n";  // saved with a byte-order mark
        MDIMainValues().mode = "Auto_FilesDB";
    }
    // The run-on dialog answered: the data file, the output folder, what its pick set.
    void AnswerRunOn(const fs::path& data, const char* source, const char* type, bool extra = false) {
        // Sets doneCancel and hides the dialog instead of clicking OK, so the dialog's own checks
        // are passed over and the source and type are exactly what the test gives.
        answers_["dbRunOn"] = [=, this](ModalForm& f) {
            f("lblDataLocation").SetCaption(data.string());
            f("lblOutputLocation").SetCaption(out_.string());
            f("lblCQSlocation").SetCaption((data_ / "search.cqs").string());
            if (extra) {
                f("chkUseKnown").SetCheck(1);
                f("lblKnownLocation").SetCaption((data_ / "extra.fgd").string());
            }
            MDIMainValues().ZT_DataSource = source;
            MDIMainValues().ZT_DataType = type;
            auto& dialog = static_cast<dbRunOn&>(f);
            dialog.doneCancel = false;
            dialog.Hide();
        };
    }
    // The state each numeric route must end in, whether it began as a table or a matrix. The four
    // pattern options are off because they do not apply to numbers, and the file count is set to
    // the program's maximum.
    void ExpectMarkedNumericMatrix(const AutoRun& run) {
        EXPECT_EQ(MDIMainValues().ZT_DataType, "NUMERIC");
        EXPECT_EQ(MDIMainValues().ZT_DataSource, "MATRIX");
        EXPECT_EQ(MDIMainValues().mode, "Auto");
        EXPECT_FALSE(run.currentSmooth || run.currentBGsub || run.currentShift || run.currentAmorph);
        EXPECT_EQ(run.TotalFiles, MaxPatterns());
        EXPECT_EQ(AutoRunValues().filesPerRun, MaxPatterns());
        EXPECT_EQ(run.AutoMode, "AUTO_FILES");
    }
};

TEST_F(FilesDBRunTest, RawNumericDataCopiesTheSideFilesAndLogsIt) {
    // The last argument ticks the box for further fragments, so extra.fgd is copied as
    // new_data.dat, while path.dat, found beside the table, is copied under its own name.
    AnswerRunOn(data_ / "table.dat", "MATRIX", "NUMERIC", true);
    answers_["frmNumericOptions"] = [](ModalForm& f) {
        // Raw numeric data must come up with Option1 already chosen; the matrix test below expects
        // Option2.
        EXPECT_TRUE(f("Option1").Option());
        f("txtLambda").SetText("3.5");
        f("cmdOK").Click();
    };
    AutoRun run = NewRun(stages_);
    setupFilesDBRun(run);
    EXPECT_FALSE(run.cancelRun);
    EXPECT_EQ(ReadFile(out_ / "path.dat"), "fragments\n");
    EXPECT_EQ(ReadFile(out_ / "new_data.dat"), "more\n");
    EXPECT_EQ(Prefs().DBTlambdaValue, 3.5f);
    EXPECT_EQ(Program().QueryFileLocation, (data_ / "search.cqs").string());
    EXPECT_NE(RunLog().find("Output generated from raw numeric data.\r\n"), std::string::npos);
    EXPECT_NE(RunLog().find("Data loaded from: " + (data_ / "table.dat").string()), std::string::npos);
    // A raw table is read where it lies, whereas a matrix is run from its copy in the output
    // folder.
    EXPECT_EQ(run.fileloc_frames, (data_ / "table.dat").string());
    ExpectMarkedNumericMatrix(run);
    // Nothing is saved by this set-up.
    EXPECT_FALSE(fs::exists(UserFolder() / "trov.ini"));
}

// The window behind Run On... says nothing the run does not have while the dialog asks (no
// reference phases, no count of files, no locations yet); once answered it shows the input and
// the output folder. A cancelled dialog leaves it saying nothing.
TEST_F(FilesDBRunTest, TheWindowBehindTheDialogShowsOnlyWhatTheRunHas) {
    const std::vector<std::string> runLabels = {"Label5",       "lblFileLoc",   "lblGotKnownPhases",
                                                "lblKnownPhaseLoc", "Label10",  "lblOutputLoc",
                                                "lblNumLoaded", "Label2",       "lblNumLeft"};
    std::vector<std::string> shownWhileAsking;
    // Collects the visible labels instead of failing at once, so that one message can name all of
    // them.
    const auto asked = [&] {
        for (const std::string& label : runLabels)
            if (autoWindow_.controls[label].visible) shownWhileAsking.push_back(label);
    };
    AnswerRunOn(data_ / "table.dat", "MATRIX", "NUMERIC");
    // This has to be a copy: the entry is overwritten next, and a reference to it would make the
    // new callback call itself without end.
    const auto answer = answers_["dbRunOn"];
    answers_["dbRunOn"] = [&](ModalForm& f) {
        asked();
        answer(f);
    };
    answers_["frmNumericOptions"] = [](ModalForm& f) { f("cmdOK").Click(); };
    AutoRun run = NewRun(stages_);
    setupFilesDBRun(run);
    // The visible labels checked below mean something only for a run that went ahead, so a
    // cancelled one ends the test here.
    ASSERT_FALSE(run.cancelRun);
    EXPECT_TRUE(shownWhileAsking.empty()) << ::testing::PrintToString(shownWhileAsking);
    for (const char* label : {"Label5", "lblFileLoc", "Label10", "lblOutputLoc"})
        EXPECT_TRUE(autoWindow_.controls[label].visible) << label;
    // The window shows the shortened form of each path, so the expected text goes through the same
    // function.
    EXPECT_EQ(autoWindow_.Text("lblFileLoc"), ShortenedLocation((data_ / "table.dat").string()));
    EXPECT_EQ(autoWindow_.Text("lblOutputLoc"), ShortenedLocation(out_.string() + "/"));
    for (const char* label : {"lblGotKnownPhases", "lblKnownPhaseLoc", "lblNumLoaded", "Label2", "lblNumLeft"})
        EXPECT_FALSE(autoWindow_.controls[label].visible) << label;

    // Forgets what the first run showed, so that any visible label found below was shown by the
    // cancelled run.
    autoWindow_.controls.clear();
    answers_["dbRunOn"] = [](ModalForm& f) { f("cmdCancel").Click(); };
    AutoRun cancelled = NewRun(stages_);
    setupFilesDBRun(cancelled);
    EXPECT_TRUE(cancelled.cancelRun);
    for (const std::string& label : runLabels) EXPECT_FALSE(autoWindow_.controls[label].visible) << label;
}

TEST_F(FilesDBRunTest, AMatrixIsCopiedWithItsLabels) {
    AnswerRunOn(data_ / "matrix.cor", "MATRIX", "");
    answers_["frmNumericOptions"] = [this](ModalForm& f) {
        EXPECT_TRUE(f("Option2").Option());
        // Puts the labels file straight into the dialog's field in place of a file request.
        static_cast<frmNumericOptions&>(f).labelsFileName = (data_ / "names.txt").string();
        f("cmdOK").Click();
    };
    AutoRun run = NewRun(stages_);
    setupFilesDBRun(run);
    EXPECT_EQ(ReadFile(out_ / "correlations.txt"), ReadFile(data_ / "matrix.cor"));
    EXPECT_EQ(ReadFile(out_ / "labels.dat"), "x\ny\n");
    EXPECT_EQ(run.fileloc_frames, (out_ / "correlations.txt").string());
    EXPECT_NE(RunLog().find("Output generated directly from correlation matrix.\r\n"), std::string::npos);
    ExpectMarkedNumericMatrix(run);
}

// A matrix saved with a UTF-8 byte-order mark is taken as square and copied without the mark.
TEST_F(FilesDBRunTest, AMatrixWithAByteOrderMarkIsCopiedWithoutIt) {
    const std::string matrix = " 1\t0.2\t\r\n 0.2\t1\t\r\n \r\n";
    // The same matrix as matrix.cor with three bytes in front. Read as text they would spoil the
    // first number, so the copy is compared with the matrix alone.
    std::ofstream(data_ / "marked.cor") << "\xEF\xBB\xBF" << matrix;
    AnswerRunOn(data_ / "marked.cor", "MATRIX", "");
    answers_["frmNumericOptions"] = [](ModalForm& f) { f("cmdOK").Click(); };
    AutoRun run = NewRun(stages_);
    setupFilesDBRun(run);
    EXPECT_FALSE(run.cancelRun);
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(ReadFile(out_ / "correlations.txt"), matrix);
    EXPECT_EQ(run.fileloc_frames, (out_ / "correlations.txt").string());
}

TEST_F(FilesDBRunTest, AProteinFrontRunAsksNothingAndTheNextRunAsksAgain) {
    const fs::path work = Folder("work");
    std::ofstream(work / "matrix.dat") << "0 1\n";
    // With this flag the output folder and the matrix come from the program values and no dialog
    // is shown. The matrix is already in the output folder, so it is used in place and no
    // correlations.txt appears.
    Program().ProteinFrontRun = true;
    Program().ProteinFrontOutputDir = work.string();
    Program().ProteinFrontMatrixFile = (work / "matrix.dat").string();
    MDIMainValues().ZT_DataType = "NUMERIC";
    AutoRun run = NewRun(stages_);
    setupFilesDBRun(run);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(run.fileloc_trov, work.string() + "/");
    EXPECT_EQ(run.fileloc_frames, (work / "matrix.dat").string());
    EXPECT_FALSE(fs::exists(work / "correlations.txt"));
    EXPECT_EQ(Prefs().ZTlastOutputDirectory, work.string());
    // The set-up itself clears the flag; if it stayed on, the next run would take the same matrix
    // again without asking.
    EXPECT_FALSE(Program().ProteinFrontRun);
    ExpectMarkedNumericMatrix(run);

    answers_["dbRunOn"] = [](ModalForm& f) { f("cmdCancel").Click(); };
    AutoRun next = NewRun(stages_);
    setupFilesDBRun(next);
    EXPECT_EQ(shown_["dbRunOn"], 1);
    EXPECT_TRUE(next.cancelRun);
}

// Run On... twice in the numeric-data mode, the second time on the input the dialog remembers
// (OK alone): it goes through the numeric options as the first run took it and runs the same.
TEST_F(FilesDBRunTest, ARememberedTableOrMatrixGoesThroughTheNumericOptionsAsTheLastRunTookIt) {
    Program().NumericDataMode = true;
    Prefs().ZTwarnOnFileDelete = 0;  // each run goes into the same folder
    // Square and symmetric with ones on the diagonal, so it reads as a matrix, while table.dat
    // with its 2 rows of 3 does not.
    std::ofstream(data_ / "similarities.txt") << "1.0 0.9226 0.2\n0.9226 1.0 0.3\n0.2 0.3 1.0\n";
    struct Case {
        const char* name;
        fs::path input;
        int filter;          // the File... dialog's filter for the first run
        bool takenAsMatrix;  // the numeric options' answer in the first run
    };
    const Case cases[] = {
        {"a matrix", data_ / "similarities.txt", 3, true},
        {"a matrix picked under raw data, then taken as a matrix", data_ / "similarities.txt", 2, true},
        {"a table", data_ / "table.dat", 2, false},
        {"a table picked under matrices, then taken as raw data", data_ / "table.dat", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets which input the numeric options last took, so that a case does not start with
        // the answer of the one before.
        Program().NumericOptionsInput.clear();
        // The order matters: the second pass has no file queued and lives on the input and the
        // choice that the first pass left behind.
        for (const bool remembered : {false, true}) {
            SCOPED_TRACE(remembered ? "again" : "first");
            answers_["dbRunOn"] = [&](ModalForm& f) {
                if (!remembered) {
                    prompter_->QueueFile({true, {c.input.string()}, false, c.filter});
                    f("cmdGetDatabase").Click();
                }
                f("lblOutputLocation").SetCaption(out_.string());
                f("cmdOK").Click();
            };
            // Empty until the options dialog is shown, which tells "never asked" apart from "asked
            // with Option2 off".
            std::optional<bool> offeredMatrix;
            answers_["frmNumericOptions"] = [&](ModalForm& f) {
                offeredMatrix = f("Option2").Option();
                // The offered choice is recorded first and only then overridden, since setting the
                // option would hide what had been offered.
                f(c.takenAsMatrix ? "Option2" : "Option1").SetOption(true);
                f("cmdOK").Click();
            };
            AutoRun run = NewRun(stages_);
            setupFilesDBRun(run);
            ASSERT_FALSE(run.cancelRun);
            EXPECT_EQ(Prefs().ZTlastDataDirectory, c.input.string());
            ASSERT_TRUE(offeredMatrix.has_value()) << "no numeric data options";
            // File... offers what the file reads as, whatever its filter; the remembered input
            // what the options took.
            EXPECT_EQ(*offeredMatrix, remembered ? c.takenAsMatrix : c.input.filename() == "similarities.txt");
            // similarities.txt, taken as a matrix, runs from the copy correlations.txt; table.dat,
            // taken as raw data, runs from its own place.
            EXPECT_EQ(run.fileloc_frames, c.takenAsMatrix ? (out_ / "correlations.txt").string() : c.input.string());
            ExpectMarkedNumericMatrix(run);
        }
    }
    // A remembered table the numeric options never took is offered as raw numeric data, and a
    // ConQuest result goes on as fragments.
    Prefs().ZTlastDataDirectory = (data_ / "other.dat").string();
    // The first column holds text, and the numeric options have not seen this file, so there is no
    // earlier choice to fall back on.
    std::ofstream(data_ / "other.dat") << "a 1 2\nb 3 4\n";
    std::optional<bool> offeredMatrix;
    answers_["frmNumericOptions"] = [&](ModalForm& f) {
        offeredMatrix = f("Option2").Option();
        f("cmdOK").Click();
    };
    answers_["dbRunOn"] = [&](ModalForm& f) {
        f("lblOutputLocation").SetCaption(out_.string());
        f("cmdOK").Click();
    };
    AutoRun other = NewRun(stages_);
    setupFilesDBRun(other);
    EXPECT_EQ(offeredMatrix, std::optional<bool>(false));
    // A .cor file with an .fgd file of the same name beside it. That pair sends the run on as
    // fragments, although matrix.cor, which has no such partner, is taken as a matrix.
    std::ofstream(data_ / "hits.cor") << "x\n";
    std::ofstream(data_ / "hits.fgd") << "x\n";
    Prefs().ZTlastDataDirectory = (data_ / "hits.cor").string();
    // The counter has grown through all the runs above, so what is checked is that it does not
    // move, not that it is 0.
    const int options = shown_["frmNumericOptions"];
    AutoRun fragments = NewRun(stages_);
    setupFilesDBRun(fragments);
    EXPECT_FALSE(fragments.cancelRun);
    EXPECT_EQ(shown_["frmNumericOptions"], options);
}

TEST_F(FilesDBRunTest, AQuietRunTellsNumericDataByItsExtension) {
    Program().QuietRun = true;
    // Source and type are left empty, so only the file name can tell what the data is: the .cor
    // file is taken as a matrix without a question.
    AnswerRunOn(data_ / "matrix.cor", "", "");
    AutoRun run = NewRun(stages_);
    setupFilesDBRun(run);
    EXPECT_EQ(shown_["frmNumericOptions"], 0);
    ExpectMarkedNumericMatrix(run);

    AnswerRunOn(data_ / "table.dat", "", "");
    answers_["frmNumericOptions"] = [](ModalForm& f) { f("cmdOK").Click(); };
    AutoRun quiet = NewRun(stages_);
    setupFilesDBRun(quiet);
    // For the .dat file the extension does not settle the matter, so the options are shown once,
    // even in a quiet run.
    EXPECT_EQ(shown_["frmNumericOptions"], 1);
}

}  // namespace
}  // namespace trov::app::test
