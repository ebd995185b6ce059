// The review lists of the multi-dataset results window over a copy of the run driver's kept
// two-set run, opened through the main window's "View Results..." as a user opens it: a list
// stays usable, reading and writing its own data set, after the window shows the other set; a
// further window on the other set names that set on its data-set tab.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/variant_convert.h"
#include "app/results/tests/user_clicks.h"
#include "app/results/multi_display2.h"
#include "app/results/review_dialog_windows.h"
#include "app/runs/tests/fixture/run_driver_fixture.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/run_driver_install.h"
#include "app/shell/tests/shell_test_support.h"
#include "platform/qt/testing/modal_answers.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

std::string WholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The data set's sample database in its folder.
fs::path SampleDatabaseIn(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("SampleDatabase_", 0) == 0) return entry.path();
    return {};
}

std::string CrystallineOf(const fs::path& database, int record) {
    DataArchive db;
    if (db.OpenFile(database.string(), false) != 0) return "<no database>";
    const auto p = db.GetPattern(record);
    return p && p->exists("crystalline") ? ToText(p->item("crystalline")) : std::string("<missing>");
}

void ClickButton(QDialog& d, const char* name) {
    if (auto* b = d.findChild<QPushButton*>(name)) b->click();
    else ADD_FAILURE() << name;
}

QWidget* VisibleWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

class KeptTwoSetRunTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (!fixture::HaveRunDriverRuns()) GTEST_SKIP() << "the run driver fixture made no runs";
        // A copy of the run, its description naming the copy's folders.
        run_ = Root() / "two_sets";
        fs::copy(fixture::TwoSetRunFolder(), run_, fs::copy_options::recursive);
        const std::string kept = fixture::TwoSetRunFolder().string();
        std::string description = WholeFile(run_ / "results.ptrov");
        for (std::size_t at = description.find(kept); at != std::string::npos; at = description.find(kept, at))
            description.replace(at, kept.size(), run_.string());
        WriteFile(run_ / "results.ptrov", description);
        MultiRun() = MultiRunValues{};
        InstallReviewDialogWindows();
        InstallProgramRunDriver(OpenDriverRunResults);
    }
    void TearDown() override {
        for (QWidget* w : LoadedForms("multiDisplay2")) {
            prompter_->QueueMessage(MsgAnswer::No);
            UnloadForm(w);
        }
        FlushDeletes();
        RemoveReviewDialogWindows();
        SetRunDriverEntry(nullptr);
        ShellTest::TearDown();
    }
    // Main window > View Results..., the run's "results.ptrov" chosen.
    multiDisplay2* OpenRun() {
        MDIMain::Instance();
        prompter_->QueueFile(FileDialogResult{true, {(run_ / "results.ptrov").string()}});
        MDIMain::Instance().mnuMTROVresultsOnly->trigger();
        QApplication::processEvents();
        const auto windows = LoadedForms("multiDisplay2");
        return windows.empty() ? nullptr : static_cast<multiDisplay2*>(windows.front());
    }
    // The sample of a row of the results grid shown in the panel: a click on its diagonal cell.
    static void ShowSample(multiDisplay2& w, int sample) {
        const QModelIndex cell = w.grdResults->model()->index(sample - 1, sample - 1);
        QTest::mouseClick(w.grdResults->viewport(), Qt::LeftButton, Qt::NoModifier,
                          w.grdResults->visualRect(cell).center());
        QApplication::processEvents();
    }
    // Pattern > Override Crystallinity Indicator..., answered with that button.
    static void OverrideShown(multiDisplay2& w, const char* button) {
        qt::testing::ModalAnswers answers;
        answers.Then("frmZTcrystOverride", [button](QDialog& d) { ClickButton(d, button); });
        w.Menu("mnuOverrideCrystallinity")->trigger();
        EXPECT_TRUE(answers.done());
    }
    fs::path run_;
};

}  // namespace

// Two samples of the first set marked non-crystalline, their list opened; the window then shows
// the other set. The list still shows and overrides its own set's samples.
TEST_F(KeptTwoSetRunTest, TheNonCrystallineListKeepsItsSetAfterTheOtherSetIsShown) {
    multiDisplay2* w = OpenRun();
    ASSERT_NE(w, nullptr) << ::testing::PrintToString(prompter_->messages());
    ASSERT_EQ(w->TabStrip2->count(), 2);
    const fs::path pxrd = SampleDatabaseIn(run_ / "PXRD"), other = SampleDatabaseIn(run_ / "Other");
    ASSERT_FALSE(pxrd.empty());
    ASSERT_FALSE(other.empty());
    const std::string otherBefore = CrystallineOf(other, 4);
    for (const int sample : {2, 4}) {
        ShowSample(*w, sample);
        ASSERT_EQ(w->mCurrentRecord, sample);
        OverrideShown(*w, "cmdNonCryst");
        EXPECT_EQ(CrystallineOf(pxrd, sample), "0");
    }
    w->Menu("mnuListAmorphous")->trigger();
    auto* list = static_cast<AmorphListWindow*>(VisibleWindow("frmZTamorphList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->grid->rowCount(), 2);
    const std::string secondName = list->grid->item(1, 1)->text().toStdString();

    // The other data set's tab: the window lets the first set's database go.
    ASSERT_TRUE(ClickTab(*w->TabStrip2, "Other"));
    ASSERT_NE(w->mSampleDB->fileName(), pxrd.string());

    // The list's second row, clicked: its sample is read from the first set.
    QTableWidget& grid = *list->grid;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualItemRect(grid.item(1, 0)).center());
    QApplication::processEvents();
    EXPECT_EQ(list->currentRecord(), 4);
    EXPECT_EQ(list->lblSample->text().toStdString(), secondName);
    for (const std::string& m : prompter_->messages())
        EXPECT_NE(m, "Sorry, an error occurred when trying to plot these patterns.");

    // Override... > Crystalline writes into the first set's database, record 4 only.
    qt::testing::ModalAnswers answers;
    answers.Then("frmZTcrystOverride", [](QDialog& d) { ClickButton(d, "cmdCryst"); });
    list->cmdOverride->click();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(CrystallineOf(pxrd, 4), "1");
    EXPECT_EQ(CrystallineOf(pxrd, 2), "0");
    EXPECT_EQ(CrystallineOf(other, 4), otherBefore);
}

// The run's possible mixtures listed, then the other set shown: the list still draws its own
// set's samples and works out their residual against its own set's known phases.
TEST_F(KeptTwoSetRunTest, TheMixturesListKeepsItsSetAfterTheOtherSetIsShown) {
    multiDisplay2* w = OpenRun();
    ASSERT_NE(w, nullptr) << ::testing::PrintToString(prompter_->messages());
    w->Menu("mnuListMixtures")->trigger();
    auto* list = static_cast<ExamineMixturesWindow*>(VisibleWindow("frmZTExamineMixtures"));
    ASSERT_NE(list, nullptr) << ::testing::PrintToString(prompter_->messages());
    ASSERT_GE(list->grid->rowCount(), 2);
    const int second = std::stoi(list->grid->item(1, 0)->text().toStdString());

    ASSERT_TRUE(ClickTab(*w->TabStrip2, "Other"));
    ASSERT_EQ(w->mSampleDB->fileName().find((run_ / "PXRD").string()), std::string::npos);

    QTableWidget& grid = *list->grid;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualItemRect(grid.item(1, 0)).center());
    QApplication::processEvents();
    EXPECT_EQ(list->model().shown(), second);
    ASSERT_GT(list->gridResults->rowCount(), 0);
    {
        qt::testing::ModalAnswers answers;
        answers.Then("frmResidual", [](QDialog& d) { d.reject(); });
        list->cmdResidual->click();
        EXPECT_TRUE(answers.done());
    }
    for (const std::string& m : prompter_->messages()) {
        EXPECT_NE(m, "Sorry, an error occurred when trying to plot these patterns.");
        EXPECT_NE(m, frmZTExamineMixtures::kResidualFailure);
    }
}

// The other set chosen in the data-set list, then Display > "Create New Results Viewer Window":
// the new window shows that set, and its data-set tab over the sample panel names it.
TEST_F(KeptTwoSetRunTest, ANewResultsWindowOnTheOtherSetHasThatSetsTabSelected) {
    multiDisplay2* w = OpenRun();
    ASSERT_NE(w, nullptr) << ::testing::PrintToString(prompter_->messages());
    QTreeWidget& list = *w->lstDatasets;
    ASSERT_GE(list.topLevelItemCount(), 2);
    ASSERT_EQ(list.topLevelItem(1)->text(0), "Other");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualItemRect(list.topLevelItem(1)).center());
    QApplication::processEvents();
    w->Menu("mnuOpenNewResultsWindow")->trigger();
    QApplication::processEvents();
    multiDisplay2* added = nullptr;
    for (QWidget* other : LoadedForms("multiDisplay2"))
        if (other != w) added = static_cast<multiDisplay2*>(other);
    ASSERT_NE(added, nullptr) << ::testing::PrintToString(prompter_->messages());
    const fs::path other = SampleDatabaseIn(run_ / "Other");
    EXPECT_EQ(added->mSampleDB->fileName(), other.string());
    ASSERT_EQ(added->TabStrip2->count(), 2);
    EXPECT_EQ(added->TabStrip2->tabText(added->TabStrip2->currentIndex()).toStdString(), "Other");
}
