// Results windows that share a run's sample database, driven as a user drives them: two
// windows overriding samples in turn, the peak comparison outliving the window it came from,
// and a refused rerun that must leave the save question for the window's close box.
#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/variant_convert.h"
#include "app/results/core/partial_rerun.h"
#include "app/results/multi_display2.h"
#include "app/results/peak_viewer.h"
#include "app/runs/run_driver_entry.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSaveQuestion =
    "Do you wish to save the results from the current run?\nThe results will be lost if you choose not to save!";

class OneDatabaseTest : public ResultsWindowTestBase {
protected:
    void TearDown() override {
        SetRunDriverEntry({});
        for (QWidget* w : LoadedForms("peakViewer")) UnloadForm(w);
        ResultsWindowTestBase::TearDown();
    }
    multiDisplay2* Open(const fixture::RunFixture& f) {
        run_ = f.description;
        return OpenRunResultsWindow(MakeResultsRun(f.description, true));
    }
    static void Trigger(multiDisplay2* w, const char* name) {
        QAction* a = w->Menu(name);
        ASSERT_TRUE(a) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        // A command that starts once its menu's event is over (a re-run) comes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    // A click on cell (row, column) of the results grid, both 1-based: the diagonal shows
    // that sample, any other cell selects the pair.
    static void ClickCell(multiDisplay2* w, int row, int column) {
        emit w->grdResults->clicked(w->grdResults->model()->index(row - 1, column - 1));
    }
    // The close box of the window's frame.
    static void CloseBox(QWidget* w) {
        QWidget* frame = w->parentWidget() ? w->parentWidget() : w;
        frame->close();
        FlushDeletes();
    }
    static std::vector<multiDisplay2*> Windows() {
        std::vector<multiDisplay2*> out;
        for (QWidget* w : LoadedForms("multiDisplay2")) out.push_back(static_cast<multiDisplay2*>(w));
        return out;
    }
    static std::string Item(const Pattern& p, const char* name) {
        return p.exists(name) ? ToText(p.item(name)) : std::string("<missing>");
    }
    RunDescription run_;
};

// ---------------------------------------------------------------- two windows, one database

enum class SecondWindow { NewWindowCommand, DataSetTab };

class TwoWindowsTest : public OneDatabaseTest, public ::testing::WithParamInterface<SecondWindow> {};

TEST_P(TwoWindowsTest, OverridesInTurnKeepEveryRecordReadable) {
    multiDisplay2* a = Open(fixture::TwoSetRun(Root() / "run"));
    const std::string samples = run_.sampleDatabase[0];
    if (GetParam() == SecondWindow::NewWindowCommand) {
        // The data-set list shows data set A: a second window on it.
        Trigger(a, "mnuOpenNewResultsWindow");
    } else {
        // A second window on data set B, whose tab then switches it to data set A.
        a->lstDatasets->setCurrentItem(a->lstDatasets->topLevelItem(1));
        Trigger(a, "mnuOpenNewResultsWindow");
    }
    auto windows = Windows();
    ASSERT_EQ(windows.size(), 2u) << ::testing::PrintToString(prompter_->messages());
    multiDisplay2* b = windows[0] == a ? windows[1] : windows[0];
    if (GetParam() == SecondWindow::DataSetTab) {
        ASSERT_EQ(b->mDataSet, 1);
        ASSERT_EQ(b->TabStrip2->count(), 2);
        emit b->TabStrip2->tabBarClicked(0);
    }
    ASSERT_EQ(b->SampleDatabase().fileName(), samples);
    ASSERT_EQ(a->SampleDatabase().fileName(), samples);

    // A: sample 2 is a mixture; B: sample 6 is not crystalline; A: sample 3 a single phase;
    // B: sample 1 not crystalline. Each record grows, so each write moves it.
    ClickCell(a, 2, 2);
    prompter_->QueueMessage(MsgAnswer::Yes);
    Trigger(a, "mnuOverrideMixture");
    ClickCell(b, 6, 6);
    prompter_->QueueMessage(MsgAnswer::No);
    Trigger(b, "mnuOverrideCrystallinity");
    ClickCell(a, 3, 3);
    prompter_->QueueMessage(MsgAnswer::No);
    Trigger(a, "mnuOverrideMixture");
    ClickCell(b, 1, 1);
    prompter_->QueueMessage(MsgAnswer::No);
    Trigger(b, "mnuOverrideCrystallinity");
    for (const std::string& m : prompter_->messages())
        EXPECT_EQ(m.find("Sorry"), std::string::npos) << m;

    // Each window reads the other's change, and so does a reader after both have closed.
    auto check = [&](const DataArchive& db, const std::string& who) {
        ASSERT_EQ(db.count(), 6) << who;
        for (std::int32_t i = 1; i <= 6; ++i) {
            const auto p = db.GetPattern(i);
            ASSERT_TRUE(p) << who << " record " << i;
            EXPECT_EQ(db.itemName(i), "sample_" + std::to_string(i) + ".raw") << who;
            EXPECT_EQ(p->fileName(), "/data/sample_" + std::to_string(i) + ".raw") << who;
        }
        EXPECT_EQ(Item(*db.GetPattern(2), "nearestKnownPhase"), "0") << who;
        EXPECT_EQ(Item(*db.GetPattern(3), "nearestKnownPhase"), "-1") << who;
        EXPECT_EQ(Item(*db.GetPattern(6), "crystalline"), "0") << who;
        EXPECT_EQ(Item(*db.GetPattern(1), "crystalline"), "0") << who;
        EXPECT_EQ(Item(*db.GetPattern(4), "crystalline"), "<missing>") << who;
    };
    check(a->SampleDatabase(), "window A");
    check(b->SampleDatabase(), "window B");
    CloseBox(b);
    prompter_->QueueMessage(MsgAnswer::No);
    CloseBox(a);
    ASSERT_TRUE(Windows().empty());
    DataArchive reader;
    ASSERT_EQ(reader.OpenFile(samples, false), 0);
    check(reader, "reader");
}

INSTANTIATE_TEST_SUITE_P(Roads, TwoWindowsTest,
                         ::testing::Values(SecondWindow::NewWindowCommand, SecondWindow::DataSetTab),
                         [](const auto& info) {
                             return info.param == SecondWindow::NewWindowCommand ? "NewWindowCommand" : "DataSetTab";
                         });

// ---------------------------------------------------------------- the peak comparison

enum class Owner { ClosedByItsBox, SwitchedToAnotherDataSet };

class PeakComparisonTest : public OneDatabaseTest, public ::testing::WithParamInterface<Owner> {};

TEST_P(PeakComparisonTest, ARowClickAfterTheWindowLetGoStillReadsTheDatabase) {
    multiDisplay2* w = Open(fixture::TwoSetRun(Root() / "peaks"));
    ClickCell(w, 1, 3);  // samples 1 and 3 selected
    Trigger(w, "mnuViewPeakComparison");
    peakViewer& viewer = PeakViewerInstance();
    ASSERT_EQ(viewer.model->rowCount(), 2);
    ASSERT_EQ(viewer.model->grid().rows[1].record, 3);
    ASSERT_FALSE(viewer.model->isBold(1));
    if (GetParam() == Owner::ClosedByItsBox) {
        prompter_->QueueMessage(MsgAnswer::No);
        CloseBox(w);
        ASSERT_TRUE(Windows().empty());
    } else {
        emit w->TabStrip2->tabBarClicked(1);
        ASSERT_EQ(w->SampleDatabase().fileName(), run_.sampleDatabase[1]);
    }
    viewer.grdResults_Click(1);
    EXPECT_TRUE(viewer.model->isBold(1));
    // The viewer still has data set A's database open.
    ASSERT_NE(viewer.database(), nullptr);
    EXPECT_EQ(viewer.database()->fileName(), run_.sampleDatabase[0]);
    ASSERT_EQ(viewer.database()->count(), 6);
    const auto third = viewer.database()->GetPattern(3);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->fileName(), "/data/sample_3.raw");
    viewer.grdResults_Click(1);
    EXPECT_FALSE(viewer.model->isBold(1));
}

INSTANTIATE_TEST_SUITE_P(Roads, PeakComparisonTest,
                         ::testing::Values(Owner::ClosedByItsBox, Owner::SwitchedToAnotherDataSet),
                         [](const auto& info) {
                             return info.param == Owner::ClosedByItsBox ? "ClosedByItsBox" : "SwitchedToAnotherDataSet";
                         });

// ---------------------------------------------------------------- a refused rerun

struct RefusedRerun {
    const char* name;
    const char* menu;
    const char* refusal;
    bool asksFirst;  // the question and the archive save come before the refusal
};

class RefusedRerunTest : public OneDatabaseTest, public ::testing::WithParamInterface<RefusedRerun> {};

TEST_P(RefusedRerunTest, TheCloseBoxStillAsksToSaveAndKeepsTheFolderOnNo) {
    const RefusedRerun c = GetParam();
    int runs = 0;
    SetRunDriverEntry([&](std::string&) { ++runs; });
    multiDisplay2* w = Open(fixture::OneSetRun(Root() / c.name));
    const fs::path folder = Root() / c.name;
    ClickCell(w, 1, 3);  // two samples selected, none marked non-crystalline
    if (c.asksFirst) {
        prompter_->QueueMessage(MsgAnswer::Yes);
        prompter_->QueueFile(FileDialogResult{});  // the archive save before the rerun: cancelled
    }
    Trigger(w, c.menu);
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back(), c.refusal);
    if (!c.asksFirst) EXPECT_EQ(prompter_->messages().size(), 1u) << "asked before the refusal";
    EXPECT_EQ(runs, 0);

    const std::size_t before = prompter_->asked().size();
    prompter_->QueueMessage(MsgAnswer::No);
    CloseBox(w);
    ASSERT_TRUE(Windows().empty());
    ASSERT_GT(prompter_->asked().size(), before);
    EXPECT_EQ(prompter_->asked()[before].text, kSaveQuestion);
    EXPECT_TRUE(fs::exists(folder / "PXRD_samples.par"));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedRerunTest,
    ::testing::Values(RefusedRerun{"amorph", "mnuRerunNoAmorph",
                                   "No patterns are marked as non-crystalline in the current display.", false},
                      RefusedRerun{"selection", "mnuRerunSelection",
                                   "Sorry, at least 4 patterns must be selected to re-run the analysis.", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
