// The automatic-run results window's grid: the right button's difference plot reaching the real
// difference window, which shows the pair the grid's current cell names. The poor-data warning
// of a hand-over reaching the prompter and the run log.
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTableView>

#include <cmath>
#include <iterator>

#include "app/matching/qt/frm_difference.h"
#include "app/matching/residual.h"
#include "app/core/run_description.h"
#include "app/core/run_log.h"
#include "app/core/preprocess_pattern.h"
#include "app/results/core/signal_test.h"
#include "app/results/tests/auto/auto_display_fixture.h"
#include "app/runs/setup_tables.h"
#include "graph/graph.h"
#include "platform/qt/testing/modal_answers.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Runs the automatic results window on small test runs and checks what comes out of it: the curve
// handed to the difference window, the enabled state of two cluster commands on each tab, and the
// poor-data message in the prompter and the run log. A test hands a database to a new window, acts
// through menu entries or handlers, and compares with a result computed directly by
// PatternDifference or SingleSetSignalMessage. Dialogs are answered by handlers queued before the
// command, because a modal dialog holds the command until it closes. Preferences, mask ranges and
// the log path are shared program state, which the poor-data tests reset at their end.
class AutoDisplayDifferenceTest : public AutoWindowTestBase {
protected:
    void SetUp() override {
        AutoWindowTestBase::SetUp();
        // A skip raised in the base's set-up leaves only that function, so each derived set-up has
        // to ask again before it touches anything.
        if (IsSkipped()) return;
        AutoDisplay::SetDifferencePlot({});
    }
    void TearDown() override {
        // The windows go first, while views_, which they were handed, and the base's set-up still
        // exist.
        UnloadAll("AutoDisplay");
        AutoWindowTestBase::TearDown();
    }
    // The window handed a one-set run of six samples in Root() / name.
    AutoDisplay* SixSamples(const char* name) {
        const fs::path folder = Root() / name;
        const fixture::RunFixture f = fixture::OneSetRun(folder, 6);
        return HandOverSamples(folder, SampleDatabaseOf(f.description.sampleDatabase[0]), views_);
    }
    RecordingViews views_;
};

// Four records of a real pattern whose first part holds no signal at all: the first peak lies
// far above the start.
std::shared_ptr<DataArchive> QuietStartDatabase(const fs::path& file) {
    const auto& sources = fixture::SourceProfiles();
    // No source profile gives a null database, which the callers turn into a skipped test.
    if (sources.empty()) return nullptr;
    const fixture::SourceProfile& s = sources.front();
    DataArchive made;
    if (made.NewFile(file.string()) != 0) return nullptr;
    for (int i = 0; i < 4; ++i) {
        std::vector<float> y = s.y;
        // The zeroed share is rounded down: of 1000 points the first 400 become zero and the other
        // 600 keep their measured values. The work is done on a copy, so every record starts from
        // the whole profile.
        std::fill(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(y.size() * 2 / 5), 0.0f);
        Pattern p;
        p.profile(Variant::Array(SafeArray::FromValues(VT_R4, y.data(), static_cast<std::int32_t>(y.size()))));
        p.StartAngle(s.start);
        // n points span n - 1 steps: 1001 points from 5 degrees in steps of 0.02 end at 25.
        p.EndAngle(s.start + s.step * static_cast<float>(y.size() - 1));
        const std::string name = "quiet_" + std::to_string(i + 1) + ".raw";
        p.fileName("/data/" + name);
        float jump = 0.0f;
        PreprocessPattern(false, p, 0.05f, false, true, true, 0, 1.0f, jump);
        if (made.AddPattern(p, name) != 0) return nullptr;
    }
    // The first archive is still open when the second opens the same file, so the records have to
    // be on disk by now.
    made.Flush();
    auto db = std::make_shared<DataArchive>();
    db->OpenFile(file.string(), true);
    return db;
}

TEST_F(AutoDisplayDifferenceTest, TheGridsDifferencePlotShowsTheCurrentCellsPairInTheDifferenceWindow) {
    const fs::path folder = Root() / "grid";
    const fixture::RunFixture f = fixture::OneSetRun(folder, 6);
    const auto db = SampleDatabaseOf(f.description.sampleDatabase[0]);
    AutoDisplay* w = HandOverSamples(folder, db, views_);

    const auto first = db->GetPattern(2);
    const auto second = db->GetPattern(5);
    ASSERT_TRUE(first && second);
    const std::optional<DifferenceData> expected = PatternDifference(*first, *second, 1.0f);
    ASSERT_TRUE(expected);

    // Filled while the dialog is open and checked after the command has returned. A count still at
    // 0 means that no dialog came.
    struct Shown {
        int windows = 0;
        std::string first, second, percent;
        std::vector<double> values;
        float start = 0, end = 0;
    } shown;
    qt::testing::ModalAnswers answers;
    // The handler must be queued before the trigger, and its accept ends the modal loop; without
    // it the trigger would not return.
    answers.Then("frmDifference", [&](QDialog& d) {
        auto& window = static_cast<frmDifference&>(d);
        ++shown.windows;
        shown.first = window.lblPatname->text().toStdString();
        shown.second = window.lblDBPatName->text().toStdString();
        shown.percent = window.lblPercent->text().toStdString();
        // Series are numbered from 1. With no series or several, the values stay empty and the
        // size check below fails.
        if (window.Graph1->SeriesCount() == 1) {
            const graph::GraphSeries& s = window.Graph1->SeriesAt(1);
            shown.start = s.StartAngle;
            shown.end = s.EndAngle;
            // The data may be held by reference, so it is resolved before the array test. The loop
            // takes both bounds from the array and assumes no base.
            const Variant& v = s.Data.deref();
            if (v.isArray() && v.array())
                for (std::int32_t i = v.array()->lowerBound(); i <= v.array()->upperBound(); ++i)
                    shown.values.push_back(v.array()->at<double>(i));
        }
        d.accept();
    });
    // The right button on the grid, then its one offer with cell (2, 5) current.
    w->SelectViewTab(7);
    w->grdResults_MouseDown(2, 5, 5);
    // The handler leaves its popup open. It is put away because the command is started through its
    // action instead of a choice in the menu.
    w->mnuLogFileClick->hide();
    // Model indexes count from 0 and records from 1: index (1, 4) is the cell of records 2 and 5,
    // the pair used for the expected curve.
    w->grdResults->setCurrentIndex(w->gridModel->index(1, 4));
    w->Menu("mnuShowDiffPlot")->trigger();

    ASSERT_EQ(shown.windows, 1);
    EXPECT_NE(shown.first.find(fs::path(first->fileName()).stem().string()), std::string::npos) << shown.first;
    EXPECT_NE(shown.second.find(fs::path(second->fileName()).stem().string()), std::string::npos) << shown.second;
    EXPECT_EQ(shown.percent, "100");
    EXPECT_FLOAT_EQ(shown.start, expected->start);
    EXPECT_FLOAT_EQ(shown.end, expected->end);
    ASSERT_EQ(shown.values.size(), expected->values.size());
    // Compared exactly, unlike the angles above, so the window has to show the very numbers
    // PatternDifference gives.
    EXPECT_EQ(shown.values, expected->values);
    // Pattern 2 less pattern 5: not all nothing, as two different samples.
    double largest = 0;
    // Two curves of nothing but zeros would pass the comparison above as well, so at least one
    // value must differ from zero.
    for (double v : shown.values) largest = std::max(largest, std::fabs(v));
    EXPECT_GT(largest, 0.0);
}

// A diagonal cell pairs a sample with itself: no difference window. The command switches the
// file-name display on whatever cell is current.
TEST_F(AutoDisplayDifferenceTest, ADiagonalCellShowsNoDifferencePlot) {
    AutoDisplay* w = SixSamples("diagonal");
    int windows = 0;
    qt::testing::ModalAnswers answers;
    answers.Then("frmDifference", [&](QDialog& d) {
        ++windows;
        d.accept();
    });
    // Starts as false so that the check below proves the command set it, even though no window
    // came.
    Prefs().UseFilenameForDisplay = false;
    w->SelectViewTab(7);
    // Index (3, 3) pairs sample 4 with itself; index (3, 1) further down pairs it with sample 2
    // and uses up the same queued handler.
    w->grdResults->setCurrentIndex(w->gridModel->index(3, 3));
    w->Menu("mnuShowDiffPlot")->trigger();
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(Prefs().UseFilenameForDisplay);
    // Off the diagonal the window comes.
    w->grdResults->setCurrentIndex(w->gridModel->index(3, 1));
    w->Menu("mnuShowDiffPlot")->trigger();
    EXPECT_EQ(windows, 1);
}

// The cluster commands of the Tools menu need the dendrogram's groups: on its tab they are
// offered; on the others only once a listing was made.
TEST_F(AutoDisplayDifferenceTest, TheClusterCommandsAreOfferedOnTheDendrogramTab) {
    AutoDisplay* w = SixSamples("menus");
    // A listing left from loading would keep the commands enabled on every tab and hide the effect
    // of the tab itself.
    w->mClusterListing.clear();
    for (int tab : {1, 3, 4, 5, 6, 7, 8, 2}) {
        w->SelectViewTab(tab);
        for (const char* name : {"mnuListClusters", "mnuExportClusters"})
            EXPECT_EQ(w->Menu(name)->isEnabled(), tab == 2) << name << " on tab " << tab;
    }
    // With a listing present, tab 1 offers the commands that the loop above found disabled there.
    w->mClusterListing = "Cluster 1: a, b";
    w->SelectViewTab(1);
    for (const char* name : {"mnuListClusters", "mnuExportClusters"}) EXPECT_TRUE(w->Menu(name)->isEnabled()) << name;
}

TEST_F(AutoDisplayDifferenceTest, APoorDataRunIsToldThroughThePrompterAndTheRunLog) {
    for (const bool warn : {true, false}) {
        const fs::path folder = Root() / (warn ? "warned" : "quiet");
        fs::create_directories(folder);
        const auto db = QuietStartDatabase(folder / "samples.par");
        if (!db) GTEST_SKIP() << "no real patterns";
        // Computed from the same records the window gets, so the test need not repeat the angles
        // in the text.
        const std::optional<std::string> expected = SingleSetSignalMessage(SignalRecordsOf(*db), false);
        ASSERT_TRUE(expected);
        ASSERT_NE(expected->find("There appears to be a region in this dataset between around "), std::string::npos)
            << *expected;
        Prefs().ZTwarnPoorData = warn ? 1 : 0;
        // The log of a run shown before this one.
        fs::create_directories(Root() / "earlier");
        // The log points at another run's file beforehand. The window must switch to its own
        // folder's log before it writes the warning, or the text would land in the earlier file.
        SetRunLogFile((Root() / "earlier" / "TROVlog.txt").string());
        // The prompter keeps its messages over both passes and the text is the same in each, so
        // only those added after this point are counted.
        const std::size_t before = prompter_->messages().size();
        AutoDisplay* w = HandOverSamples(folder, db, views_);
        const auto messages = prompter_->messages();
        const std::string log = ReadFile(folder / "TROVlog.txt");
        if (!warn) {
            EXPECT_EQ(std::count(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end(), *expected), 0);
            EXPECT_EQ(log.find(*expected), std::string::npos);
        } else {
            EXPECT_EQ(std::count(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end(), *expected), 1);
            EXPECT_NE(log.find(*expected + "\r\n"), std::string::npos) << log;
            EXPECT_EQ(ReadFile(Root() / "earlier" / "TROVlog.txt").find(*expected), std::string::npos);
        }
        // Counted over the whole list, since this message may come from neither pass.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "Warning! Unable to write to the logfile."), 0);
        UnloadForm(w);
    }
    Prefs().ZTwarnPoorData = 1;
    SetRunLogFile("");
}

// Only the automatic run's own first masked range spares the warning; the multi-dataset run's
// ranges are another run's.
TEST_F(AutoDisplayDifferenceTest, TheAutomaticRunsOwnFirstMaskedRangeDecidesThePoorDataWarning) {
    struct Case {
        const char* name;
        float autoFlag;
        bool multiDatasetRangeOn;
        bool warned;
    };
    const Case cases[] = {
        {"auto_on", 1.0f, false, false},
        {"multi_on", -1.0f, true, true},
        {"both_off", -1.0f, false, true},
    };
    Prefs().ZTwarnPoorData = 1;
    for (const Case& c : cases) {
        const fs::path folder = Root() / c.name;
        fs::create_directories(folder);
        const auto db = QuietStartDatabase(folder / "samples.par");
        if (!db) GTEST_SKIP() << "no real patterns";
        const std::optional<std::string> expected = SingleSetSignalMessage(SignalRecordsOf(*db), false);
        ASSERT_TRUE(expected);
        // The first value of a range is its on/off flag and the next two are its bounds. The
        // bounds are alike in all three cases, so only the flags can change the outcome.
        AutoRunMaskRanges()[0] = {c.autoFlag, 10.0f, 12.0f};
        RunDescription& run = CurrentRunDescription();
        // Set in every pass, because the run description is shared and would carry the previous
        // case's flag over.
        run.processingOptions[0].mask[0] = {c.multiDatasetRangeOn ? 1.0f : 0.0f, 10.0f, 12.0f, 0.0f, 0.0f};
        const std::size_t before = prompter_->messages().size();
        AutoDisplay* w = HandOverSamples(folder, db, views_);
        const auto messages = prompter_->messages();
        EXPECT_EQ(std::count(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end(), *expected),
                  c.warned ? 1 : 0)
            << c.name;
        EXPECT_EQ(ReadFile(folder / "TROVlog.txt").find(*expected) != std::string::npos, c.warned) << c.name;
        UnloadForm(w);
    }
    // Switches the shared first range off again, so that later tests in the process do not inherit
    // a mask.
    AutoRunMaskRanges()[0] = {-1.0f, 0.0f, 0.0f};
    ClearRunDescription();
    SetRunLogFile("");
}

}  // namespace
