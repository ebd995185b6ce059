// The results window's most representative patterns with real views: the MMDS view's marks
// listed, logged and copied into "mrpDatabase.par", and the rerun that takes them as the data
// set's known phases through the pattern library and shows the new pies.
#include <QAction>
#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <fstream>
#include <sstream>

#define TROV_RESULTS_WINDOW_TESTS
#include "app/core/run_log.h"
#include "app/core/variant_convert.h"
#include "app/results/multi_display2.h"
#include "app/results/tests/results_fixture.h"
#include "app/shell/mdi_main.h"
#include "views/testing/engine_fixture.h"
#include "views/zentrovogl.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Gives each test a one-set run with its own pattern database and the cluster program's results,
// and sends the run and error logs to the run's folder so that logged text can be read back. Marks
// asks a live view for its representative patterns, and Item reads a field from the database on
// disk. The tests compare what the window lists, logs and writes with those two sources.
class MrpViewsTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        if (IsSkipped()) return;
        const fs::path engine = views::testing::EngineFixtureFolder();
        ASSERT_FALSE(engine.empty()) << "the cluster program made no result folder";
        count_ = static_cast<int>(views::testing::kFamilySizes[0] + views::testing::kFamilySizes[1] +
                                  views::testing::kFamilySizes[2] + views::testing::kFamilySizes[3]);
        fixture_ = fixture::OneSetRun(Folder(), count_);
        fixture::InstallClusterResults(engine, Folder(), count_);
        run_ = MakeResultsRun(fixture_.description, true);
        // The log paths are shared by the whole process, so the old ones are kept here and put
        // back in TearDown.
        oldRunLog_ = RunLogFile();
        oldErrorLog_ = ErrorLogFile();
        SetRunLogFile(RunLogFileIn(Folder().string()));
        SetErrorLogFile(ErrorLogFileIn(Folder().string()));
    }
    void TearDown() override {
        SetRunLogFile(oldRunLog_);
        SetErrorLogFile(oldErrorLog_);
        ResultsWindowTestBase::TearDown();
    }
    multiDisplay2* Open() {
        multiDisplay2* w = OpenRunResultsWindow(run_);
        QApplication::processEvents();
        return w;
    }
    fs::path Folder() const { return Root() / "run"; }
    // The view's marks as the library gives them.
    std::vector<std::int32_t> Marks(std::int32_t view) const {
        // The library fills a buffer owned by the caller and returns how many marks there are.
        // With one place more than there are patterns, the buffer has room even if each pattern
        // were marked.
        std::vector<std::int32_t> marks(static_cast<std::size_t>(count_) + 1, 0);
        const std::int32_t n = GetMRPs(view, marks.data(), static_cast<std::int32_t>(marks.size()));
        // A negative return becomes an empty list. Cast to an unsigned size as it stands, it would
        // ask for a huge vector.
        marks.resize(static_cast<std::size_t>(std::max(n, 0)));
        return marks;
    }
    std::string Item(int record, const char* name) const {
        // The archive is opened anew on each call, so the value comes from the file and not from
        // what the window holds in memory.
        DataArchive db;
        EXPECT_EQ(db.OpenFile(fixture_.description.sampleDatabase[0], false), 0);
        auto p = db.GetPattern(record);
        // A missing record and a missing field both give "<missing>", which a test can tell apart
        // from a field that exists but is empty.
        return p && p->exists(name) ? ToText(p->item(name)) : std::string("<missing>");
    }
    fixture::RunFixture fixture_;
    std::shared_ptr<ResultsRun> run_;
    int count_ = 0;
    std::string oldRunLog_, oldErrorLog_;
};

}  // namespace

TEST_F(MrpViewsTest, TheMMDSViewsMarksListedLoggedAndOnThePCATab) {
    multiDisplay2* w = Open();
    w->SelectViewTab(3);
    ASSERT_NE(w->m3DPlotWindow, 0);
    const std::vector<std::int32_t> marks = Marks(w->m3DPlotWindow);
    ASSERT_FALSE(marks.empty());
    std::string lines;
    // Mark 3, for example, gives the line "3 - sample_3.raw". The message ends its lines with a
    // line feed, the log with carriage return and line feed, hence the two texts built.
    for (std::int32_t m : marks) lines += std::to_string(m) + " - sample_" + std::to_string(m) + ".raw\n";
    // The log already holds text, so its length now marks where the command's own lines begin, and
    // only those are compared.
    const std::string before = ReadFile(Folder() / "TROVlog.txt");
    prompter_->QueueMessage(MsgAnswer::OK);
    w->Menu("mnuListMRPs")->trigger();
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back(), "The index numbers of the MRPs (calculated from the MMDS) are:\n" + lines);
    std::string logged = "\r\nThe Most Representative Pattern for each cluster (calculated from the MMDS) are:\r\n";
    for (std::int32_t m : marks) logged += std::to_string(m) + " - sample_" + std::to_string(m) + ".raw\r\n";
    EXPECT_EQ(ReadFile(Folder() / "TROVlog.txt").substr(before.size()), logged);

    // The database of those records, as the rerun asks for it.
    ASSERT_EQ(w->listMRPs(w->m3DPlotWindow, true), 1);
    DataArchive mrps;
    ASSERT_EQ(mrps.OpenFile((Folder() / "mrpDatabase.par").string(), false), 0);
    ASSERT_EQ(mrps.count(), static_cast<std::int32_t>(marks.size()));
    // Records in the archive count from 1 and the marks from 0, so marks[k] is found at record k +
    // 1. The order of the marks is kept.
    for (std::size_t k = 0; k < marks.size(); ++k)
        EXPECT_EQ(mrps.itemName(static_cast<std::int32_t>(k + 1)), "sample_" + std::to_string(marks[k]) + ".raw");
    EXPECT_EQ(multiDisplay2::MrpDatabasePath(), (Folder() / "mrpDatabase.par").string());

    w->SelectViewTab(4);
    ASSERT_NE(w->m2DPlotWindow, 0);
    ASSERT_FALSE(Marks(w->m2DPlotWindow).empty());
    prompter_->QueueMessage(MsgAnswer::OK);
    w->Menu("mnuListMRPs")->trigger();
    // A search limited to position 0 tests how the message begins. The lines after the heading are
    // left open, since the PCA view has marks of its own.
    EXPECT_EQ(prompter_->messages().back().rfind("The index numbers of the MRPs (calculated from the PCA) are:\n", 0), 0u);
}

TEST_F(MrpViewsTest, TheRerunThroughTheLibraryTwiceInARow) {
    multiDisplay2* w = Open();
    w->SelectViewTab(3);
    ASSERT_NE(w->m3DPlotWindow, 0);
    // Taken once, before the first rerun: both rounds must give phases in this same order.
    const std::vector<std::int32_t> marks = Marks(w->m3DPlotWindow);
    ASSERT_FALSE(marks.empty());
    for (int round = 0; round < 2; ++round) {
        // Removed in each round, so that finding the file afterwards proves that this rerun wrote
        // it.
        fs::remove(Folder() / "QuantitativeResults.dat");
        prompter_->QueueMessage(MsgAnswer::OK);
        w->Menu("mnuRerunMRPs")->trigger();
        // The queued OK must have been used up, or it would answer a later question.
        EXPECT_EQ(prompter_->pending(), 0u);
        EXPECT_TRUE(fs::exists(Folder() / "QuantitativeResults.dat")) << round;
        // The key word ends in a space and each name begins with one, so two spaces stand before
        // the first name. Marks 2 and 5 would give "KEYTABLE  sample_2 sample_5 Other Amorph.".
        std::string key = "KEYTABLE ";
        for (std::int32_t m : marks) key += " sample_" + std::to_string(m);
        key += " Other Amorph.";
        const std::string pie = ReadFile(Folder() / "pie.dat");
        EXPECT_EQ(pie.substr(0, pie.find("\r\n")), key);
        // One line end for the key table and one for each pattern.
        EXPECT_EQ(std::count(pie.begin(), pie.end(), '\n'), count_ + 1);
        // Each MRP is its own nearest known phase.
        for (std::size_t k = 0; k < marks.size(); ++k)
            EXPECT_EQ(Item(marks[k], "nearestKnownPhase"), std::to_string(k + 1));
        EXPECT_NE(Item(1, "possMixture"), "<missing>");
        EXPECT_TRUE(w->mHaveReferenceDB);
        EXPECT_EQ(w->mReferenceDB->count(), static_cast<std::int32_t>(marks.size()));
        EXPECT_NE(w->m3DPlotWindow, 0);
        EXPECT_EQ(ReadFile(Folder() / "TROVlog.txt").find("Problems occurred"), std::string::npos);
    }
    w->SelectViewTab(1);
    EXPECT_NE(w->mPieWindow, 0);
    if (const char* shot = std::getenv("TROV_MRP_PIES_SHOT")) {
        MDIMain::Instance().resize(1280, 960);
        MDIMain::Instance().show();
        if (QWidget* sub = w->parentWidget()) sub->showMaximized();
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        // This grabs the whole screen and not just a widget, so the main window has to be shown
        // and painted first.
        QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
    }
}
