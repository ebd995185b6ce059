// The automatic-run windows' most representative patterns with the real views (under Xvfb) on a
// copy of the kept automatic run: the marks of its "mmds.dat" listed in the words of the tab
// shown, the re-run's database and folder, and the single-set window's lines.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>

#include <cstdlib>

#include <fstream>
#include <sstream>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/run_log.h"
#include "app/results/auto_display.h"
#include "app/results/basic_display.h"
#include "app/results/tests/auto_gl/kept_run_fixture.h"
#include "app/runs/auto_run.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "views/zentrovogl.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// The logs and the next run's inputs as they were.
struct KeptGlobals {
    // Taken when gtest builds the fixture object, so before SetUp runs and before a window can
    // change these process-wide values.
    KeptGlobals()
        : runLog(RunLogFile()), report(ReportFolder()), data(runDataLocation()), known(runReferenceLocation()),
          output(Program().LastAutoRunFolders[2]) {}
    // Runs when gtest destroys the fixture object, which is after TearDown. The windows are
    // already unloaded by then, and the values go back even when an ASSERT ended the test early.
    ~KeptGlobals() {
        SetRunLogFile(runLog);
        SetReportFolder(report);
        SetRunDataLocation(data);
        SetRunReferenceLocation(known);
        Program().LastAutoRunFolders[2] = output;
    }
    std::string runLog, report, data, known, output;
};

// The view's marks as the library gives them, and the lines naming them.
std::vector<std::int32_t> Marks(std::int32_t view) {
    std::vector<std::int32_t> marks(static_cast<std::size_t>(MaxPatterns()), 0);
    const std::int32_t n = GetMRPs(view, marks.data(), static_cast<std::int32_t>(marks.size()));
    marks.resize(static_cast<std::size_t>(std::max(n, 0)));
    return marks;
}

// Builds the expected text by itself, so the window's message is compared with something it did
// not produce. Marks are 1-based: those below 1 or above db.count() are dropped before GetPattern
// is called. Mark 3 gives "3 - name", or "name - 3" with nameFirst, each ended by a line feed.
std::string Listed(DataArchive& db, const std::vector<std::int32_t>& marks, bool nameFirst) {
    std::string lines;
    for (const std::int32_t m : marks) {
        if (m < 1 || m > db.count()) continue;
        const std::string name = GetFileNamePart(db.GetPattern(m)->fileName());
        lines += (nameFirst ? name + " - " + std::to_string(m) : std::to_string(m) + " - " + name) + "\n";
    }
    return lines;
}

class AutoReviewViewsTest : public KeptAutoRunTest {
protected:
    // The name passed on tells the base class's TearDown which loaded windows to unload, so it
    // must match the window the tests open.
    AutoReviewViewsTest() : KeptAutoRunTest("AutoDisplay") {}
    KeptGlobals kept_;
};

class BasicReviewViewsTest : public KeptAutoRunTest {
protected:
    BasicReviewViewsTest() : KeptAutoRunTest("BasicDisplay") {}
    KeptGlobals kept_;
};

}  // namespace

TEST_F(AutoReviewViewsTest, TheMmdsMarksListedInTheWordsOfTheTabAndTheRerunOnThem) {
    AutoDisplay& w = OpenWith(&ShowAutoDisplayRun, true);
    w.SelectViewTab(3);
    Settle();
    ASSERT_NE(w.m3DPlotWindow, 0);
    const std::vector<std::int32_t> marks = Marks(w.m3DPlotWindow);
    ASSERT_FALSE(marks.empty());
    const std::string lines = Listed(*w.mSampleArchive, marks, false);
    ASSERT_FALSE(lines.empty());
    // The log so far is read before the command, so that only the text appended by it is compared
    // below.
    const std::string before = ReadFile(out_ / "TROVlog.txt");
    // The answer must be queued before the trigger, because the command shows its message while
    // trigger() is still running.
    prompter_->QueueMessage(MsgAnswer::OK);
    w.Menu("mnuListMRPs")->trigger();
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back(), "The index numbers of the MRPs (calculated from the MMDS) are:\n" + lines);
    std::string logged = lines;
    // The log ends its lines with CR LF. The step of 2 passes the pair just written; otherwise the
    // same line feed would be found again without end. In "3 - a\n" the line feed at 5 becomes a
    // pair at 5 and 6, and the search goes on from 7.
    for (std::size_t at = 0; (at = logged.find('\n', at)) != std::string::npos; at += 2) logged.replace(at, 1, "\r\n");
    EXPECT_EQ(ReadFile(out_ / "TROVlog.txt").substr(before.size()),
              "\r\nThe Most Representative Pattern for each cluster (calculated from the MMDS) are:\r\n" + logged);

    w.SelectViewTab(4);
    Settle();
    ASSERT_NE(w.m2DPlotWindow, 0);
    ASSERT_FALSE(Marks(w.m2DPlotWindow).empty());
    prompter_->QueueMessage(MsgAnswer::OK);
    w.Menu("mnuListMRPs")->trigger();
    // rfind with position 0 tests the start of the message only. Here the heading matters: the
    // same command must name the PCA and not the MMDS once tab 4 is shown.
    EXPECT_EQ(prompter_->messages().back().rfind("The index numbers of the MRPs (calculated from the PCA) are:\n", 0), 0u);

    // The re-run on the MMDS marks: their database, its folder, the next run's inputs.
    w.SelectViewTab(3);
    Settle();
    ASSERT_NE(w.m3DPlotWindow, 0);
    std::vector<std::string> started;
    // The hook notes the three run inputs at the moment it is called, which proves that they are
    // set before the start and not after it.
    w.rerunStart = [&] { started.push_back(runReferenceLocation() + "|" + runDataLocation() + "|" + runOutputFolder()); };
    prompter_->QueueMessage(MsgAnswer::OK);
    w.Menu("mnuRerunMRPs")->trigger();
    // Nothing left in the queue means that the command really asked its question.
    EXPECT_EQ(prompter_->pending(), 0u);
    DataArchive mrps;
    ASSERT_EQ(mrps.OpenFile((out_ / "mrpDatabase.par").string(), false), 0);
    // Listed writes one line feed for each mark, so their count is the number of patterns the new
    // database must hold.
    EXPECT_EQ(static_cast<std::size_t>(mrps.count()), static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n')));
    EXPECT_TRUE(fs::is_directory(out_ / "MRP_rerun"));
    ASSERT_EQ(started.size(), 1u);
    // The marks' database becomes the reference, while the data stays the whole run's database.
    EXPECT_EQ(started[0], (out_ / "mrpDatabase.par").string() + "|" + runDb_.string() + "|" + (out_ / "MRP_rerun").string());
}

TEST_F(BasicReviewViewsTest, TheSingleSetWindowNamesTheFileFirst) {
    BasicDisplay& w = OpenWith(&ShowBasicDisplayRun, true);
    w.SelectViewTab(4);
    Settle();
    ASSERT_NE(w.m2DPlotWindow, 0);
    const std::vector<std::int32_t> marks = Marks(w.m2DPlotWindow);
    ASSERT_FALSE(marks.empty());
    prompter_->QueueMessage(MsgAnswer::OK);
    w.Menu("mnuListMRPs")->trigger();
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back(),
              "The index numbers of the MRPs (calculated from the PCA) are:\n" + Listed(*w.mSampleArchive, marks, true));
    EXPECT_FALSE(w.Menu("mnuOverrideMixture")->isEnabled());
}

// The two menus of the review commands as the user sees them, kept when TROV_REVIEW_SHOTS names a folder.
TEST_F(AutoReviewViewsTest, Pictures) {
    const char* shots = std::getenv("TROV_REVIEW_SHOTS");
    if (!shots) GTEST_SKIP() << "set TROV_REVIEW_SHOTS to a folder to keep pictures";
    const fs::path folder(shots);
    fs::create_directories(folder);
    AutoDisplay& w = OpenWith(&ShowAutoDisplayRun, true);
    MDIMain::Instance().resize(1280, 960);
    MDIMain::Instance().show();
    if (auto* sub = w.parentWidget()) sub->showMaximized();
    w.SelectViewTab(3);
    Settle();
    for (const char* name : {"mnuTools", "mnuPattern"}) {
        QMenu* menu = w.Menu(name)->menu();
        ASSERT_TRUE(menu);
        // popup() returns at once, unlike exec(), so the loop can take the picture while the menu
        // is open.
        menu->popup(w.mapToGlobal(QPoint(300, 60)));
        Settle();
        // The whole screen is grabbed because an open menu is a window of its own and would be
        // absent from a grab of the main window.
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString::fromStdString((folder / (std::string(name) + ".png")).string()));
        menu->hide();
    }
}
