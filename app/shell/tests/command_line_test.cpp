/*
 * Checks how a command line is cut into arguments and how those arguments, together with the
 * edition and title, decide the way the program starts. SplitCommandLine produces the vector that
 * DispatchCommandLine reads; the dispatch then writes its decisions into the shared values behind
 * MDIMainValues(), Program() and Prefs() and asks a host for the window work. FakeHost takes the
 * place of the windows and logs each request, so a test can compare both the requests and their
 * order. Because the values are shared, loops over several cases reset them before each dispatch.
 */
#include "app/shell/command_line.h"

#include <fstream>

#include "app/core/run_log.h"
#include "app/shell/tests/shell_test_support.h"

using namespace trov::app;
using namespace trov::app::test;

namespace {

// Records what the dispatch asks of the windows.
struct FakeHost : CommandLineHost {
    std::vector<std::string> calls;
    // Returned by OpenPatternDB: 0 lets the start go on with the database, while the 2 used in a
    // later test stands for a failed opening.
    int openStatus = 0;
    void ShowMainWindow() override { calls.push_back("show"); }
    void HideMainWindowToTray() override { calls.push_back("tray"); }
    void LoadPreferences() override { calls.push_back("settings"); }
    void ReadSampleInfoFormat() override { calls.push_back("format"); }
    // The brackets make blanks in the kind visible: an archive arrives as a blank followed by its
    // path, a control file run as "Control".
    void RunMultipleData(std::string& kind) override { calls.push_back("driver[" + kind + "]"); }
    // The run goes while the window is shown: it reads the table with the settings of then.
    void ShowNewAutoDB() override {
        // The mode is logged as it stands during the call, which proves that the dispatch set it
        // before asking for the run.
        calls.push_back("autodb:" + MDIMainValues().mode);
        const Settings& s = Prefs();
        // Copies labels, weights and variable names, in that order. The copies are needed because
        // the dispatch puts the user's settings back before the test can look.
        runReading = {s.DBThaveLabels, s.DBTusingWeights, s.DBThaveVariableNames};
        runSetWeightsAside = Program().WeightsSettingSetAside;
    }
    std::vector<int> runReading;
    bool runSetWeightsAside = false;
    int OpenPatternDB(const std::string& path, bool& readOnly) override {
        // The flag is logged with its value on entry. No expected call carries " ro", so the
        // dispatch has to pass false.
        calls.push_back("opendb[" + path + "]" + (readOnly ? " ro" : ""));
        return openStatus;
    }
    void EditPatternFileReadOnly(const std::string& path) override { calls.push_back("editor[" + path + "]"); }
    void SetAutomaticRunFolders(const std::string& data, const std::string& output,
                                const std::optional<std::string>& files, const std::string& known) override {
        // A missing file count is logged as "-", which keeps it apart from a number such as 24.
        calls.push_back("folders[" + data + "|" + output + "|" + files.value_or("-") + "|" + known + "]");
    }
    void ImportSubmission() override { calls.push_back("submission"); }
};

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    // The comma depends on the text so far being non-empty, which works because no logged call is
    // an empty string.
    for (const auto& x : v) s += (s.empty() ? "" : ",") + x;
    return s;
}

}  // namespace

TEST(SplitCommandLine, QuotesGroupBlanksAndTheEleventhArgumentIsDropped) {
    struct Case {
        std::string line;
        std::vector<std::string> args;
    };
    // Element 0 is empty in every expected result, so real arguments count from 1 as in argv. With
    // twelve letters, a to j fill elements 1 to 10, and both k and l are lost.
    const Case cases[] = {
        {"", {""}},
        {"   \t ", {""}},
        {"a.par", {"", "a.par"}},
        {"  5\t/data/matrix.txt ", {"", "5", "/data/matrix.txt"}},
        {"\"/my data/a b.par\"", {"", "/my data/a b.par"}},
        {"ab\"c d\"e", {"", "abc d", "e"}},            // a closing quote ends the argument
        {"\"\" x", {"", "x"}},                          // an empty pair gives no argument
        {"1 \"2 3", {"", "1", "2 3"}},                   // an open quote runs to the end
        {"a b c d e f g h i j k l", {"", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << "[" << c.line << "]";
    // The limit counts arguments without the empty element 0, so a limit of 2 gives three
    // elements.
    EXPECT_EQ(SplitCommandLine("a b c", 2), (std::vector<std::string>{"", "a", "b"}));
}

// The program name is left out and an argument is quoted when it holds a blank or a tab. Splitting
// the joined line must then give back the same arguments behind the empty element 0.
TEST(SplitCommandLine, ArgumentVectorsComeBackWhole) {
    const char* argv[] = {"trov", "5", "/data/my matrix.txt", "x\ty"};
    std::string line = CommandLineFromArguments(4, argv);
    EXPECT_EQ(line, "5 \"/data/my matrix.txt\" \"x\ty\"");
    EXPECT_EQ(SplitCommandLine(line), (std::vector<std::string>{"", "5", "/data/my matrix.txt", "x\ty"}));
}

class DispatchTest : public ShellTest {};

TEST_F(DispatchTest, ModesFollowTheFirstArgumentAndTheEdition) {
    const std::string root = Root().string();
    struct Case {
        std::string edition, title, line;
        std::string mode;   // MDIMain.mode afterwards
        bool showMain;      // ShowMainWindow afterwards
        std::string calls;  // what the windows were asked
    };
    // A file name that is not recognised leaves the mode "Man", while a numbered form that the
    // edition does not take, or that lacks arguments, leaves it empty; both show the main window.
    // In "1 /in /out x /k.par" the x is no number, so the file count is absent, yet the path after
    // it is still used.
    const Case cases[] = {
        {"dTROV", "dTROV", "", "Man", true, ""},
        {"dTROV", "dTROV", "notes.txt", "Man", true, ""},
        {"dTROV", "dTROV", "/d/a.par", "", false, "opendb[/d/a.par]"},
        {"dTROV", "dTROV", "/d/A.PAR", "", false, "opendb[/d/A.PAR]"},
        {"dTROV", "dTROV", "/d/a.Par", "Man", true, ""},  // mixed case is not recognised
        {"dTROV", "dTROV", "/my data/s.pat", "", false, "show,editor[/my data/s.pat]"},
        {"dTROV", "dTROV", "/r/run.ptrovarchive", "ViewArchive", false,
         "settings,format,driver[ /r/run.ptrovarchive]"},
        {"dTROV", "dTROV", "/r/RUN.PTROVARCHIVE", "ViewArchive", false,
         "settings,format,driver[ /r/RUN.PTROVARCHIVE]"},
        {"dTROV", "dTROV", "relative.par", "", false, "opendb[" + root + "/relative.par]"},
        // forms of other editions are ignored: an interactive start with an empty mode
        {"dTROV", "dTROV", "1 /c/run.txt", "", true, ""},
        {"dTROV", "dTROV", "3 1 0 /s/list.txt", "", true, ""},
        {"TROV-1D", "TROV-1D", "5 /m/matrix.txt", "", true, ""},
        {"dTROV", "TROV-1D", "1 /c/run.txt", "", true, ""},
        {"mTROV", "ZenTROV 2", "1 /c/run.txt", "Auto", false, "settings,format,tray,driver[Control]"},
        {"mTROV", "ZenTROV 3", "1 /c/run.txt", "Auto", false, "settings,format,tray,driver[Control]"},
        {"ZenTROV", "ZenTROV", "1 /in /out", "Auto", false, "folders[/in|/out|-|<None>],format,show,autodb:Auto"},
        {"ZenTROV", "ZenTROV", "1 /in /out 24", "Auto", false,
         "folders[/in|/out|24|<None>],format,show,autodb:Auto"},
        {"ZenTROV", "ZenTROV", "1 /in /out x /k.par", "Auto", false,
         "folders[/in|/out|-|/k.par],format,show,autodb:Auto"},
        {"ZenTROV", "ZenTROV", "1 /in", "", true, ""},  // without its folders: interactive
        {"Velk", "Velk", "3 1 0 /s/list.txt", "Velk", true, "submission"},
        {"Velk", "Velk", "3 1 x /s/list.txt", "", true, ""},
        {"Velk", "Velk", "3 1 0", "", true, ""},
    };
    for (const auto& c : cases) {
        // The reset comes first so that nothing it clears can undo the start folder and edition of
        // this case.
        ResetProgramValues();
        SetStartFolder(Root());
        SetEdition(c.edition, c.title);
        FakeHost host;
        DispatchCommandLine(SplitCommandLine(c.line), host);
        EXPECT_EQ(MDIMainValues().mode, c.mode) << c.title << " [" << c.line << "]";
        EXPECT_EQ(Program().ShowMainWindow, c.showMain) << c.title << " [" << c.line << "]";
        EXPECT_EQ(Joined(host.calls), c.calls) << c.title << " [" << c.line << "]";
    }
}

TEST_F(DispatchTest, ControlFileRunSetsItsValues) {
    SetEdition("mTROV", "ZenTROV 2");
    FakeHost host;
    DispatchCommandLine(SplitCommandLine("1 \"/runs/my run.txt\""), host);
    // The quotes are gone and the blank is kept, so the path reached the dispatch as one argument.
    EXPECT_EQ(Program().RunControlFilePath, "/runs/my run.txt");
    EXPECT_EQ(MDIMainValues().ZT_SelectedZenTROV, "TRUE");
}

TEST_F(DispatchTest, AutomaticRunWithFoldersAsksToWait) {
    SetEdition("ZenTROV", "ZenTROV");
    FakeHost host;
    DispatchCommandLine(SplitCommandLine("1 /in /out"), host);
    EXPECT_EQ(Prefs().ZTdowait, 1);
    EXPECT_EQ(MDIMainValues().ZT_SelectedZenTROV, "TRUE");
}

TEST_F(DispatchTest, SubmissionFlagsComeFromItsArguments) {
    SetEdition("Velk", "Velk");
    FakeHost host;
    // The two flags differ, so a dispatch that swapped them would be caught: 0 goes to
    // velk_superuser and 1 to velk_mode.
    DispatchCommandLine(SplitCommandLine("3 0 1 /s/list.txt"), host);
    const MainWindowValues& mdi = MDIMainValues();
    EXPECT_TRUE(mdi.velk);
    EXPECT_EQ(mdi.velk_superuser, 0);
    EXPECT_EQ(mdi.velk_mode, 1);
    EXPECT_EQ(mdi.velk_path, "/s/list.txt");
}

// The quiet run reads its table as labelled rows without weights line or names row; when it has
// ended, the settings are the user's again (before, they stayed as the run set them, and the next
// save wrote them into the settings file).
TEST_F(DispatchTest, QuietDatabaseRunPreparesItsOutputFolderAndValues) {
    const std::filesystem::path data = Root() / "my data";
    std::filesystem::create_directories(data);
    // The temporary stream is closed at the end of this statement, so the table is complete on
    // disk before the dispatch runs.
    std::ofstream(data / "frames.txt") << "a 1 2\nb 3 4\n";
    // Each of the three settings starts as the opposite of what the run needs. That makes both the
    // change for the run and the return to the user's values visible.
    Prefs().DBThaveLabels = 0;
    Prefs().DBThaveVariableNames = 1;
    Prefs().DBTusingWeights = 1;
    FakeHost host;
    // An unquoted path with a blank arrives as two arguments and is joined again.
    DispatchCommandLine(SplitCommandLine("5 " + (data / "frames.txt").string()), host);
    const MainWindowValues& mdi = MDIMainValues();
    EXPECT_EQ(mdi.mode, "Auto_DB_Quiet");
    EXPECT_EQ(mdi.fileloc_frames, (data / "frames.txt").string());
    // The output folder is made beside the table, inside the table's own folder, and both logs are
    // then directed into it.
    EXPECT_EQ(mdi.fileloc_trov, data.string() + "/dTROV_output");
    EXPECT_TRUE(std::filesystem::is_directory(data / "dTROV_output"));
    EXPECT_EQ(RunLogFile(), data.string() + "/dTROV_output/TROVlog.txt");
    EXPECT_EQ(ErrorLogFile(), data.string() + "/dTROV_output/errorlog.txt");
    EXPECT_EQ(mdi.ZT_DataType, "NUMERIC");
    EXPECT_EQ(mdi.ZT_DataSource, "MATRIX");
    EXPECT_EQ(mdi.ZT_SelectedZenTROV, "TRUE");
    EXPECT_FALSE(mdi.ZT_Report_StartTime.empty());
    EXPECT_TRUE(Program().QuietRun);
    EXPECT_FALSE(Program().ShowMainWindow);
    // Seen from inside the run: labels on, weights off, variable names off.
    EXPECT_EQ(host.runReading, (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(host.runSetWeightsAside);
    // After the dispatch the user's 0, 1, 1 are back and the set-aside mark is cleared, although
    // the run saw 1, 0, 0 with the mark set.
    EXPECT_EQ(Prefs().DBThaveLabels, 0);
    EXPECT_EQ(Prefs().DBTusingWeights, 1);
    EXPECT_EQ(Prefs().DBThaveVariableNames, 1);
    EXPECT_FALSE(Program().WeightsSettingSetAside);
    // Unlike a control file run, this one asks for neither the preferences nor the sample format.
    EXPECT_EQ(Joined(host.calls), "show,autodb:Auto_DB_Quiet");
}

TEST_F(DispatchTest, ADatabaseThatCannotBeOpenedIsReportedAndTheStartGoesOnInteractively) {
    FakeHost host;
    host.openStatus = 2;
    DispatchCommandLine(SplitCommandLine("\"/d/broken file.par\""), host);
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Sorry, /d/broken file.par could not be opened."});
    // A database that opens leaves this false, so the failure has to switch the main window back
    // on.
    EXPECT_TRUE(Program().ShowMainWindow);
}

// A file the command line does not take is refused with the kinds it takes, and the start goes
// on interactively; the kinds follow the edition.
TEST_F(DispatchTest, AFileTheCommandLineDoesNotTakeIsRefusedWithTheKindsItTakes) {
    // This part is the same for every edition. What follows depends on the numbered form the
    // edition takes: "5" with a table, "1" with a control file, or just a full stop.
    const std::string kinds =
        "The command line takes a pattern database (\".par\"), a pattern file (\".pat\") or a results archive "
        "(\".ptrovarchive\")";
    struct Case {
        std::string edition, title, line, message;
    };
    // "/my runs/notes.txt" is not quoted and is split at its blank, so the message shows that the
    // pieces are joined again before the file is refused.
    const Case cases[] = {
        {"dTROV", "dTROV", "/out/results.ptrov",
         "Sorry, /out/results.ptrov cannot be opened.\r\n" + kinds +
             ", or \"5\" followed by a table of raw numeric data (a label in the first column of each line, not a "
             "matrix)."},
        {"dTROV", "dTROV", "/d/a.Par",
         "Sorry, /d/a.Par cannot be opened.\r\n" + kinds +
             ", or \"5\" followed by a table of raw numeric data (a label in the first column of each line, not a "
             "matrix)."},
        {"mTROV", "ZenTROV 2", "/my runs/notes.txt",
         "Sorry, /my runs/notes.txt cannot be opened.\r\n" + kinds + ", or \"1\" followed by a run control file."},
        {"TROV-1D", "TROV-1D", "/x/y.doc", "Sorry, /x/y.doc cannot be opened.\r\n" + kinds + "."},
    };
    for (const Case& c : cases) {
        ResetProgramValues();
        SetEdition(c.edition, c.title);
        FakeHost host;
        // Messages pile up in the prompter across the cases, so each one is checked as exactly one
        // more than before. Asserting the count also guards the call to back() below.
        const std::size_t before = prompter_->messages().size();
        DispatchCommandLine(SplitCommandLine(c.line), host);
        const auto messages = prompter_->messages();
        ASSERT_EQ(messages.size(), before + 1) << c.line;
        EXPECT_EQ(messages.back(), c.message);
        EXPECT_EQ(MDIMainValues().mode, "Man");
        EXPECT_TRUE(Program().ShowMainWindow);
        EXPECT_TRUE(host.calls.empty());
    }
    // No file: no message.
    FakeHost host;
    // An empty line splits into the single empty element 0, which names no file to refuse.
    const std::size_t before = prompter_->messages().size();
    DispatchCommandLine(SplitCommandLine(""), host);
    EXPECT_EQ(prompter_->messages().size(), before);
}
