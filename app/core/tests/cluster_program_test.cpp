/*
 * Tests how clustering programs are started, watched, stopped and read back, with shell scripts
 * playing the programs. A run passes through the output folder: WriteClusteringControlFile writes
 * clustering.dat, StartClusterProgram starts the script in that folder, and
 * WaitForClusteringProgram returns 0 once the file is gone, or -1 when the program has ended and
 * left it there. ReadClusteringResultFile then takes the values from cluster_output.dat. The
 * fixture sets the program folder and the wait times, which outlive a single test, so they must be
 * set before a start or a wait and put back afterwards. The zombie check reads /proc and so needs
 * Linux.
 */
#include "app/core/cluster_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/core/helpers.h"
#include "core_test_support.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace {

class ClusterProgram : public test::CoreTest {
protected:
    // The base must run first: Home() dereferences the temporary folder that CoreTest::SetUp
    // creates.
    void SetUp() override {
        CoreTest::SetUp();
        programs_ = Home() / "bin";
        output_ = Home() / "run output";
        fs::create_directories(programs_);
        fs::create_directories(output_);
        SetClusterProgramFolder(programs_);
        // The first value is the time between polls, the second the grace time for a file left
        // behind by an ended program, both in seconds. With 0.1 and 0.3 a failing run costs a test
        // only a few tenths of a second.
        SetClusterWaitTimes(0.1f, 0.3f);
    }
    // Folder and wait times are held outside the fixture and would carry over into the next test,
    // so both go back to their defaults before the base removes the folder.
    void TearDown() override {
        SetClusterProgramFolder({});
        SetClusterWaitTimes();
        CoreTest::TearDown();
    }
    // A stand-in cluster program: a shell script under the program's name.
    void StandIn(const std::string& name, const std::string& body) {
        const fs::path file = programs_ / name;
        // The first line lets the system execute the script directly, and the process then carries
        // the script's file name, by which the process checks look it up. A freshly written file
        // has no execute permission, hence the mode set afterwards.
        test::WriteFile(file, "#!/bin/sh\n" + body);
        ::chmod(file.c_str(), 0755);
    }
    ClusteringControl Control() const {
        ClusteringControl c;
        c.outputFolder = output_.string() + "/";
        c.method = 7;
        c.cutLevel = 0.0f;
        c.laterStages = 2;
        c.line9 = 1;
        c.silhouetteLow = 0.5f;
        c.silhouetteHigh = 0.75f;
        c.noProcrustes = 1;
        c.noProcrustesScaling = 0;
        return c;
    }
    fs::path programs_;
    fs::path output_;
};

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Whether a child of this process by that name has ended but not been collected.
bool HasZombieChildNamed(const std::string& name) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The name stands in parentheses and may hold some itself, so its end is the last one in
        // the line. In "412 (stopsprobe) Z 398" the parentheses lie at 4 and 15, which gives the
        // 10 characters between them, and the state starts at 15 + 2 = 17.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || line.find('(') == std::string::npos) continue;
        const std::string comm = line.substr(line.find('(') + 1, close - line.find('(') - 1);
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        if (comm == name && state == 'Z' && parent == static_cast<long>(::getpid())) return true;
    }
    return false;
}

// Set in a process that is about to exit: its last finaliser, which runs after every static
// destructor, waits so that a started program ends while the process is being taken down.
bool gLingerAtExit = false;

// The flag stays false in ordinary runs, which therefore exit without delay. The 600 ms outlast
// the 0.2 s of the exitprobe script, so its end falls inside this sleep.
__attribute__((destructor)) void LingerAtExit() {
    if (gLingerAtExit) std::this_thread::sleep_for(std::chrono::milliseconds(600));
}

}  // namespace

// The program may exit while a started program still runs; that program's end must find
// nothing of the exiting process torn down.
TEST_F(ClusterProgram, AProgramEndingWhileThisOneExitsIsCollectedSafely) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StandIn("exitprobe", "sleep 0.2\n");
    // Code 2 tells a failed start apart from the expected 0. std::exit runs the static destructors
    // and finalisers, which _Exit would skip; a crash while the ended program is collected would
    // end the child by a signal and fail the match.
    EXPECT_EXIT(
        {
            if (!StartClusterProgram("exitprobe", output_)) std::_Exit(2);
            gLingerAtExit = true;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ClusterProgram, ControlFileHasFourteenLinesForThePatternProgram) {
    ASSERT_TRUE(WriteClusteringControlFile(output_, Control(), ControlForm::Pattern));
    const std::string expected = output_.string() + "/\r\n"
                                 "7\r\n"
                                 "0\r\n"
                                 "0\r\n"
                                 "0\r\n"
                                 "0\r\n"
                                 "0\r\n"
                                 "2\r\n"
                                 "1\r\n"
                                 "0\r\n"
                                 "0.5\r\n"
                                 "0.75\r\n"
                                 "1\r\n"
                                 "0\r\n";
    EXPECT_EQ(test::ReadFile(output_ / "clustering.dat"), expected);
}

TEST_F(ClusterProgram, ControlFileHasTwelveLinesForTheFragmentProgram) {
    ClusteringControl c = Control();
    c.method = -1;
    c.rerun = 1;
    c.clusters = 4;
    // 0.3125 is 5/16, which a float holds exactly, so the text has no rounding digits. The 1 and 4
    // after it are rerun and clusters, and this form stops after the silhouette limits, without
    // the two Procrustes lines.
    c.cutLevel = 0.3125f;
    ASSERT_TRUE(WriteClusteringControlFile(output_, c, ControlForm::Fragment));
    const std::string expected = output_.string() + "/\r\n-1\r\n0\r\n0\r\n0.3125\r\n1\r\n4\r\n2\r\n1\r\n0\r\n0.5\r\n0.75\r\n";
    EXPECT_EQ(test::ReadFile(output_ / "clustering.dat"), expected);
}

TEST_F(ClusterProgram, FirstRunValuesComeFromTheSettings) {
    Prefs().ClusterVerbose = true;
    Prefs().ClusterDebug = false;
    Prefs().ZTsilCutoffLow = 0.25f;
    Prefs().ZTsilCutoffHigh = 0.5f;
    // The settings say whether to use Procrustes, the control says whether to leave it out, so
    // both come back inverted: 0 gives noProcrustes 1, and 1 gives noProcrustesScaling 0.
    Prefs().ZTuseProcrustes = 0;
    Prefs().ZTuseProcrustesScaling = 1;
    const std::pair<std::int16_t, std::int32_t> methods[] = {{9, 6}, {0, 0}, {-1, -1}, {-2, 6}, {7, 7}, {8, 6}};
    for (auto [setting, line2] : methods) {
        Prefs().ClusterType = setting;
        const ClusteringControl c = FirstRunControl("out/", 2, 1);
        EXPECT_EQ(c.method, line2) << setting;
        EXPECT_EQ(c.verbose, 1);
        EXPECT_EQ(c.debug, 0);
        EXPECT_EQ(c.rerun, 0);
        EXPECT_EQ(c.clusters, 0);
        EXPECT_EQ(c.viewIndicator, 0);
        EXPECT_EQ(c.silhouetteLow, 0.25f);
        EXPECT_EQ(c.noProcrustes, 1);
        EXPECT_EQ(c.noProcrustesScaling, 0);
    }
    // With fast clustering on, NUMERIC takes the fragment form but PXRD keeps the pattern form.
    // With it off, a true second argument still turns NUMERIC to the fragment form.
    Prefs().ZTperformFastClustering = 1;
    EXPECT_EQ(ControlFormFor("NUMERIC", false), ControlForm::Fragment);
    EXPECT_EQ(ControlFormFor("PXRD", false), ControlForm::Pattern);
    Prefs().ZTperformFastClustering = 0;
    EXPECT_EQ(ControlFormFor("NUMERIC", false), ControlForm::Pattern);
    EXPECT_EQ(ControlFormFor("NUMERIC", true), ControlForm::Fragment);
}

TEST_F(ClusterProgram, WritingReplacesAnOldControlFile) {
    test::WriteFile(output_ / "clustering.dat", std::string(500, 'x'));
    ASSERT_TRUE(WriteClusteringControlFile(output_, Control(), ControlForm::Pattern));
    EXPECT_EQ(test::ReadFile(output_ / "clustering.dat"), ClusteringControlText(Control(), ControlForm::Pattern));
    EXPECT_FALSE(WriteClusteringControlFile(output_ / "missing", Control(), ControlForm::Pattern));
}

TEST_F(ClusterProgram, ResultFileReadsTwoOrThreeValues) {
    test::WriteFile(output_ / "cluster_output.dat", "   0.45000\r\n       3\r\n 2 \r\n");
    auto pattern = ReadClusteringResultFile(output_, "PXRD");
    ASSERT_TRUE(pattern);
    EXPECT_FLOAT_EQ(pattern->cutLevel, 0.45f);
    EXPECT_EQ(pattern->clusters, 3);
    EXPECT_EQ(pattern->viewIndicator, 2);
    auto numeric = ReadClusteringResultFile(output_, "NUMERIC");
    ASSERT_TRUE(numeric);
    EXPECT_EQ(numeric->viewIndicator, 0);

    test::WriteFile(output_ / "cluster_output.dat", "   0.45000\n    -999\n");
    // The value -999 comes through as read, and plain LF line ends are accepted like the CR LF
    // above.
    EXPECT_EQ(ReadClusteringResultFile(output_, "NUMERIC")->clusters, -999);
    EXPECT_FALSE(ReadClusteringResultFile(output_, "PXRD"));  // no third line
    fs::remove(output_ / "cluster_output.dat");
    EXPECT_FALSE(ReadClusteringResultFile(output_, "NUMERIC"));
}

TEST_F(ClusterProgram, WaitEndsAtOnceWhenTheControlFileIsGone) {
    // Polls two minutes apart: a wait that slept before it looked would take one of them, far
    // above the hang guard.
    SetClusterWaitTimes(120.0f, 0.3f);
    const auto start = Clock::now();
    EXPECT_EQ(WaitForClusteringProgram(output_ / "clustering.dat", 0), 0);
    EXPECT_LT(SecondsSince(start), 10.0);
}

TEST_F(ClusterProgram, StandInRunsInTheOutputFolderAndSignalsByDeletingTheControlFile) {
    // The working folder and the argument count go into started.txt for the check below. The 0.5 s
    // are longer than poll and grace time together, so the wait must not give up on a program that
    // still runs. The result is written before the rm, because the vanished control file is the
    // sign that it may be read.
    StandIn("trovclus",
            "pwd > started.txt\n"
            "echo $# >> started.txt\n"
            "sleep 0.5\n"
            "printf '   0.45000\\n       3\\n2\\n' > cluster_output.dat\n"
            "rm clustering.dat\n");
    ASSERT_TRUE(WriteClusteringControlFile(output_, Control(), ControlForm::Pattern));
    ASSERT_TRUE(StartClusterProgram("trovclus", output_));
    EXPECT_EQ(WaitForClusteringProgram(output_ / "clustering.dat", 0), 0);
    EXPECT_EQ(test::ReadFile(output_ / "started.txt"), fs::canonical(output_).string() + "\n0\n");
    auto result = ReadClusteringResultFile(output_, "PXRD");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->clusters, 3);
    EXPECT_TRUE(prompter_->asked().empty());
}

TEST_F(ClusterProgram, ProgramThatEndsWithoutDeletingTheControlFileFails) {
    StandIn("trovclus", "exit 0\n");
    ASSERT_TRUE(WriteClusteringControlFile(output_, Control(), ControlForm::Pattern));
    ASSERT_TRUE(StartClusterProgram("trovclus", output_));
    const auto start = Clock::now();
    EXPECT_EQ(WaitForClusteringProgram(output_ / "clustering.dat", 0), -1);
    EXPECT_LT(SecondsSince(start), 60.0);  // only a hang guard: a wait that never gives up is the fault
    EXPECT_FALSE(IsChildRunning("trovclus"));
}

TEST_F(ClusterProgram, AtTheUsualTimesTheWaitEndsWhenTheProgramDoes) {
    SetClusterWaitTimes();
    // Timed from the program's end, whatever its start cost: only the grace time for a file
    // left behind, no fixed poll.
    StandIn("trovclus", "exit 3\n");
    ASSERT_TRUE(WriteClusteringControlFile(output_, Control(), ControlForm::Pattern));
    ASSERT_TRUE(StartClusterProgram("trovclus", output_));
    // Waits for the script's end first, so that its start-up is outside the time measured. The 60
    // s limit turns a hang into the failed assertion that follows.
    for (auto until = Clock::now() + std::chrono::seconds(60); IsChildRunning("trovclus") && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(IsChildRunning("trovclus"));
    auto start = Clock::now();
    EXPECT_EQ(WaitForClusteringProgram(output_ / "clustering.dat", 0), -1);
    EXPECT_GE(SecondsSince(start), kClusterGraceSeconds - 0.01);
    EXPECT_LT(SecondsSince(start), kClusterGraceSeconds + 1.0);

    // Timed from the file's removal, by a program that works on: the wait ends a poll after it
    // (the old poll alone took 2 s).
    StandIn("trovclus", "while :; do sleep 0.05; done\n");
    ASSERT_TRUE(WriteClusteringControlFile(output_, Control(), ControlForm::Pattern));
    ASSERT_TRUE(StartClusterProgram("trovclus", output_));
    Clock::time_point removed{};
    // No ASSERT may stand between this thread's start and its join: a return in between would
    // destroy a joinable thread and end the test program. The removal time may be read only after
    // the join, since the thread writes it without a lock.
    std::thread remover([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fs::remove(output_ / "clustering.dat");
        removed = Clock::now();
    });
    EXPECT_EQ(WaitForClusteringProgram(output_ / "clustering.dat", 0), 0);
    // Taken before the join, so the time spent joining does not count. If the wait returns before
    // the thread notes its time, the difference is negative and still within the limit.
    const auto returned = Clock::now();
    remover.join();
    EXPECT_LT(std::chrono::duration<double>(returned - removed).count(), 1.5);
    StopChildProgram("trovclus");
}

TEST_F(ClusterProgram, FragmentProgramThatDiesNeverLeavesTheWaitHanging) {
    StandIn("dTROVv2", "exit 1\n");
    ASSERT_TRUE(WriteClusteringControlFile(output_, Control(), ControlForm::Fragment));
    ASSERT_TRUE(StartClusterProgram("dTROVv2", output_));
    EXPECT_EQ(WaitForClusteringProgram(output_ / "clustering.dat", 1), -1);
}

TEST_F(ClusterProgram, ProgramDeletingTheFileInTheGraceTimeSucceeds) {
    // Gone just after the poll found the program ended: the grace time catches it.
    StandIn("trovclus", "(sleep 0.25; rm -f clustering.dat) &\nexit 0\n");
    // A grace time far above the removal's, however slowly the machine gets to it.
    SetClusterWaitTimes(0.1f, 60.0f);
    ASSERT_TRUE(WriteClusteringControlFile(output_, Control(), ControlForm::Pattern));
    ASSERT_TRUE(StartClusterProgram("trovclus", output_));
    // The script exits at once while its background subshell removes the file 0.25 s later. The
    // wait finds no running program, then sees the file go within the 60 s and returns 0 instead
    // of -1.
    EXPECT_EQ(WaitForClusteringProgram(output_ / "clustering.dat", 0), 0);
}

TEST_F(ClusterProgram, ProcessNamesCompareExactly) {
    // A name of its own: other tests may run stand-ins called trovclus at the same time.
    // It works on until it is stopped, however slowly this test gets to look.
    StandIn("namesprobe", "while :; do sleep 0.05; done\n");
    ASSERT_TRUE(StartClusterProgram("namesprobe", output_));
    EXPECT_TRUE(IsChildRunning("namesprobe"));
    EXPECT_TRUE(IsProcessRunning("namesprobe"));
    EXPECT_FALSE(IsProcessRunning("NAMESPROBE"));
    EXPECT_FALSE(IsProcessRunning("namesprobe.exe"));
    EXPECT_TRUE(StopChildProgram("namesprobe"));
    EXPECT_FALSE(IsProcessRunning("namesprobe"));
}

// A stopped program is gone and collected when the call returns: one that ends when asked, and
// one that ignores the request and is killed after the grace time.
TEST_F(ClusterProgram, AStoppedProgramIsGoneAndCollected) {
    struct Case {
        const char* name;
        const char* body;
        double atLeast;
    };
    // The last value is the shortest time the stop may take. The first script ends on the request,
    // so 0; the second ignores TERM and is killed after 2 s, and 1.9 leaves some room for timing.
    // The second creates set.txt after its trap, so the file shows that the trap is in place.
    const Case cases[] = {
        {"stopsprobe", "touch set.txt\nwhile :; do sleep 0.05; done\n", 0.0},
        {"stubbornprobe", "trap '' TERM\ntouch set.txt\nwhile :; do sleep 0.05; done\n", 1.9},
    };
    EXPECT_FALSE(StopChildProgram("stopsprobe"));  // none running
    for (const Case& c : cases) {
        StandIn(c.name, c.body);
        // A set.txt left by the first case would end the waiting loop at once, and the stop could
        // reach the second script before its trap is set, ending it too early for the 1.9 s.
        fs::remove(output_ / "set.txt");
        ASSERT_TRUE(StartClusterProgram(c.name, output_)) << c.name;
        // The trap is set.
        for (auto until = Clock::now() + std::chrono::seconds(60); !fs::exists(output_ / "set.txt") && Clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(output_ / "set.txt")) << c.name;
        const auto start = Clock::now();
        EXPECT_TRUE(StopChildProgram(c.name)) << c.name;
        EXPECT_GE(SecondsSince(start), c.atLeast) << c.name;
        // Killed 2 s after the request, not left to the 7 s give-up.
        EXPECT_LT(SecondsSince(start), 6.0) << c.name;
        EXPECT_FALSE(IsChildRunning(c.name)) << c.name;
        EXPECT_FALSE(IsProcessRunning(c.name)) << c.name;
        EXPECT_FALSE(HasZombieChildNamed(c.name)) << c.name;
    }
}

TEST_F(ClusterProgram, AMissingClusterProgramIsNamedWithTheFolderLookedIn) {
    SetErrorLogFile((output_ / "errorlog.txt").string());
    EXPECT_FALSE(StartClusterProgram("dTROVv2", output_));
    const std::string text = "The cluster program dTROVv2 is not in the folder " + programs_.string() +
                             ".\r\nInstall the program again (its cluster programs lie beside it), or put dTROVv2 "
                             "into that folder.";
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_EQ(prompter_->asked()[0].text, text);
    EXPECT_NE(test::ReadFile(output_ / "errorlog.txt").find(text), std::string::npos);
    EXPECT_FALSE(IsChildRunning("dTROVv2"));
}

TEST_F(ClusterProgram, StartFailuresShowTheirNumberAndText) {
    EXPECT_FALSE(OpenWithShell((programs_ / "trovclus").string(), 10, {}, "", "open"));  // no such program
    // Program and folder are both missing here, and the folder's error 76 is expected rather than
    // 53, so the folder's error takes precedence.
    EXPECT_FALSE(OpenWithShell((programs_ / "x").string(), 10, {}, (Home() / "nowhere").string(), "open"));
    StandIn("dTROVv2", "exit 0\n");
    EXPECT_FALSE(OpenWithShell((programs_ / "dTROVv2").string(), 10, {}, "", "print"));
    ASSERT_EQ(prompter_->asked().size(), 3u);
    EXPECT_EQ(prompter_->asked()[0].text, "53\nFile not found");
    EXPECT_EQ(prompter_->asked()[1].text, "76\nPath not found");
    EXPECT_EQ(prompter_->asked()[2].text, "-2147220425\nNo application is associated with this file type.");
    EXPECT_EQ(prompter_->asked()[0].message.buttons(), trov::MsgStyle::OKOnly);

    EXPECT_EQ(ShellFailureMessage(11).first, -2147220445);
    EXPECT_EQ(ShellFailureMessage(0), ShellFailureMessage(8));
    EXPECT_EQ(ShellFailureMessage(14).second,
              "An error occurred occurred whilst trying to open or print the selected file.");
}

TEST_F(ClusterProgram, QuotedPathsAndArgumentsReachTheProgramUnchanged) {
    StandIn("tool", "for a in \"$@\"; do echo \"[$a]\"; done > args.txt\n");
    // Program and folder come in double quotes, which must be taken off before use, while the
    // quotes inside the last argument must stay. A shell in between would expand $HOME and cut the
    // argument at the semicolon.
    ASSERT_TRUE(OpenWithShell("\"" + (programs_ / "tool").string() + "\"", 10, {"a b", "$HOME;rm", "\"q\""},
                              "\"" + output_.string() + "\"", "open"));
    while (IsChildRunning("tool")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(test::ReadFile(output_ / "args.txt"), "[a b]\n[$HOME;rm]\n[\"q\"]\n");
}

TEST_F(ClusterProgram, OtherProcessesAreFoundByTheirName) {
    // Holds as long as the test executable is called core_tests; renaming it breaks this line.
    EXPECT_TRUE(IsProcessRunning("core_tests"));  // this test program itself
    EXPECT_FALSE(IsProcessRunning("kavimx"));
    const auto start = Clock::now();
    EXPECT_EQ(WaitForKavimx(), 0);
    EXPECT_LT(SecondsSince(start), 2.5);
}

TEST_F(ClusterProgram, DocumentsGoToTheDesktopOpener) {
    std::vector<std::string> opened;
    // The lambda refers to a local vector, so the opener must be reset before this test returns.
    // The PDF is written without execute permission and has to reach this opener without a child
    // being started.
    SetDocumentOpener([&opened](const std::string& document) { opened.push_back(document); });
    test::WriteFile(output_ / "guide.pdf", "%PDF");
    EXPECT_TRUE(OpenWithShell((output_ / "guide.pdf").string(), 1, {}, "", "open"));
    SetDocumentOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{(output_ / "guide.pdf").string()}));
    EXPECT_FALSE(IsChildRunning("guide.pdf"));
}
