// Detached view windows over a run's result folders, with their views drawn, the process's
// current folder somewhere else.
#include <QApplication>
#include <QComboBox>
#include <QFrame>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#define TROV_RESULTS_WINDOW_TESTS
#include "app/core/edition.h"
#include "app/core/outside_program.h"
#include "app/results/core/detached_view.h"
#include "app/results/m_display_pane.h"
#include "app/results/multi_display2.h"
#include "app/results/tests/results_fixture.h"
#include "app/results/db_display2.h"
#include "views/testing/engine_fixture.h"
#include "views/zentrovogl.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Every test works on a copy of the cluster results in folder_, while the process's current folder
// is elsewhere_. A pane that wrote by a bare file name would leave its file in elsewhere_, which
// is what the tests look for there. Show builds a pane and hands back a guarded pointer, and Open
// tells whether the pane survived its first showing.
class DetachedViewsTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        // A skip raised in the base set-up returns from that function only, so it has to be asked
        // for here before the fixtures are touched.
        if (IsSkipped()) return;
        // The count outlives a single test, so it starts from zero here and the exact counts below
        // hold whatever ran before.
        OpenDetachedViews() = 0;
        engine_ = views::testing::EngineFixtureFolder();
        ASSERT_FALSE(engine_.empty()) << "the cluster program made no result folder";
        count_ = static_cast<int>(views::testing::kFamilySizes[0] + views::testing::kFamilySizes[1] +
                                  views::testing::kFamilySizes[2] + views::testing::kFamilySizes[3]);
        folder_ = Root() / "results";
        fs::create_directories(folder_);
        fixture::InstallClusterResults(engine_, folder_, count_);
        elsewhere_ = Root() / "elsewhere";
        fs::create_directories(elsewhere_);
        fs::current_path(elsewhere_);
    }
    void TearDown() override {
        // The starter set by the structure viewer test refers to that test's locals, which are
        // gone by now, so it is taken out first.
        SetProgramStarter({});
        CloseDetachedViews();
        FlushDeletes();
        ResultsWindowTestBase::TearDown();
    }

    // A shown pane after its first showing has built (or closed) it.
    QPointer<mDisplayPane> Show(std::int16_t kind, int count = -1) {
        auto* pane = new mDisplayPane;
        // A negative count stands for the whole run: Show(kind) passes count_, Show(kind, 16)
        // passes 16. Kind, folder and count must be set before show(), because the first showing
        // builds the view from them.
        pane->setupGraphics(kind, folder_.string() + "/", static_cast<std::int16_t>(count < 0 ? count_ : count), "run");
        pane->show();
        QApplication::processEvents();
        // The guarded pointer is made before the pending deletions run, so a pane deleted there
        // reads as null afterwards instead of dangling.
        QPointer<mDisplayPane> kept(pane);
        FlushDeletes();
        return kept;
    }
    // A closed pane may be deleted already, or may still exist as an unloaded object. Both count
    // as not open, and the null test has to come first.
    bool Open(const QPointer<mDisplayPane>& pane) { return pane && !IsUnloaded(pane); }
    // Replaces a file already there. Binary mode keeps the line ends as given, and the temporary
    // stream closes at the end of the statement, so the text is on disk before a pane reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name, std::ios::binary) << text; }

    fs::path engine_, folder_, elsewhere_;
    int count_ = 0;
};

}  // namespace

TEST_F(DetachedViewsTest, KindsOutsideTheTableCloseSilently) {
    for (std::int16_t kind : {0, 14}) {
        const auto pane = Show(kind);
        EXPECT_FALSE(Open(pane)) << kind;
    }
    // A refused kind must leave no trace: no loaded pane, a count of zero and no message.
    EXPECT_TRUE(LoadedForms("mDisplayPane").empty());
    EXPECT_EQ(OpenDetachedViews(), 0);
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(DetachedViewsTest, AnEmptyPieFileGivesPseudoPiesBesideTheDendrogram) {
    // The installed pie file is cut to zero bytes but still exists. Here that must not close the
    // window: the pies come from "pseudo_pie.dat", written beside the other results.
    Write("pie.dat", "");
    const auto pane = Show(kDetachedPies);
    ASSERT_TRUE(Open(pane));
    EXPECT_NE(pane->hwnd_ogl, 0);
    EXPECT_EQ(ViewsIn(pane->frmOGL).size(), 1u);
    EXPECT_EQ(pane->windowTitle().toStdString(), "Cell Display for run");
    EXPECT_TRUE(fs::exists(folder_ / "pseudo_pie.dat"));
    EXPECT_GT(fs::file_size(folder_ / "pseudo_pie.dat"), 0u);
    EXPECT_FALSE(fs::exists(elsewhere_ / "pseudo_pie.dat"));
}

TEST_F(DetachedViewsTest, MissingOrEmptyResultsCloseTheWindow) {
    Write("mst.dat", "");
    EXPECT_FALSE(Open(Show(kDetachedMST)));
    fs::remove(folder_ / "silhouettes.dat");
    EXPECT_FALSE(Open(Show(kDetachedSilhouettes)));
    // With the file back, the same kind opens, which ties the refusal above to the missing file.
    // The copy relies on the removal, as copy_file fails when its target exists.
    fs::copy_file(engine_ / "silhouettes.dat", folder_ / "silhouettes.dat");
    const auto pane = Show(kDetachedSilhouettes);
    ASSERT_TRUE(Open(pane));
    EXPECT_NE(pane->hwnd_ogl, 0);
    // One and not three: the two panes that closed themselves must not stay in the count.
    EXPECT_EQ(OpenDetachedViews(), 1);
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(DetachedViewsTest, TheFragmentEditionColoursTheFullMmdsFile) {
    // The expectations below belong to this edition, so the test stops here under another title.
    ASSERT_EQ(AppTitle(), "dTROV");
    const auto pane = Show(kDetachedMMDS);
    ASSERT_TRUE(Open(pane));
    EXPECT_NE(pane->hwnd_ogl, 0);
    EXPECT_TRUE(fs::exists(folder_ / "mmds_coloured.dat"));
    EXPECT_GT(fs::file_size(folder_ / "mmds_coloured.dat"), 0u);
    EXPECT_FALSE(fs::exists(elsewhere_ / "mmds_coloured.dat"));
    EXPECT_FALSE(fs::exists(elsewhere_ / "pseudo_pie.dat"));
}

TEST_F(DetachedViewsTest, LaterFocusKeepsTheOneView) {
    const auto pane = Show(kDetachedDendrogram);
    ASSERT_TRUE(Open(pane));
    const std::int32_t handle = pane->hwnd_ogl;
    ASSERT_NE(handle, 0);
    for (int i = 0; i < 3; ++i) {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(pane, &activate);
        // The handler is also called directly, so focus arrives by two routes in each round. An
        // unchanged handle shows that the view was not rebuilt, and the single entry in the frame
        // that no second one was put beside it.
        pane->Form_GotFocus();
    }
    EXPECT_EQ(pane->hwnd_ogl, handle);
    EXPECT_EQ(ViewsIn(pane->frmOGL).size(), 1u);
    // The view follows its window.
    pane->resize(640, 300);
    QApplication::processEvents();
    EXPECT_EQ(pane->frmOGL->geometry(), pane->rect());
}

TEST_F(DetachedViewsTest, LabelsAreHiddenAboveTheSetting) {
    Prefs().ZTmaxFilesForLabels = 15;
    // 15 is the setting itself and 16 the first count above it. The view has to be built on both
    // sides of the limit.
    for (const int count : {15, 16}) {
        const auto pane = Show(kDetachedPCA, count);
        ASSERT_TRUE(Open(pane)) << count;
        EXPECT_NE(pane->hwnd_ogl, 0) << count;
    }
}

TEST_F(DetachedViewsTest, TheCountFollowsTheOpenWindows) {
    const fixture::RunFixture f = fixture::OneSetRun(Root() / "run", count_);
    fixture::InstallClusterResults(engine_, Root() / "run", count_);
    auto* w = new multiDisplay2(MakeResultsRun(f.description, true));
    bool switchOnly = false, reserved = false;
    w->setDataSources(0, 1, switchOnly, reserved);
    MDIMain::Instance().ShowChild(w);
    w->SelectViewTab(2);
    ASSERT_NE(w->mTreeWindow, 0);
    // Each trigger opens a pane for the tab in sight, here the dendrogram, so three triggers give
    // three panes of one kind on the same folder.
    for (int i = 0; i < 3; ++i) w->Menu("mnuNewWindow")->trigger();
    QApplication::processEvents();
    const auto panes = LoadedForms("mDisplayPane");
    ASSERT_EQ(panes.size(), 3u);
    EXPECT_EQ(OpenDetachedViews(), 3);
    for (QWidget* p : panes) {
        auto* pane = qobject_cast<mDisplayPane*>(p);
        ASSERT_TRUE(pane);
        EXPECT_EQ(pane->viewKind(), kDetachedDendrogram);
        EXPECT_EQ(pane->outputFolder(), w->fileloc_trov);
        EXPECT_NE(pane->hwnd_ogl, 0);
    }
    // The list was taken before this close, so its second entry must not be used after the
    // deletions have run.
    panes[1]->close();  // the user closes one
    FlushDeletes();
    EXPECT_EQ(OpenDetachedViews(), 2);
    // Queued ahead of the unload, so that a question asked while the window closes finds its
    // answer. The two panes still open must go with the window.
    prompter_->QueueMessage(MsgAnswer::No);
    UnloadForm(w);
    FlushDeletes();
    EXPECT_EQ(OpenDetachedViews(), 0);
    EXPECT_TRUE(LoadedForms("mDisplayPane").empty());
}

TEST_F(DetachedViewsTest, AFragmentPickStartsTheStructureViewerOnTheHit) {
    Write("linear_plot_coloured.dat", "phi psi\n1.5 0.25\n0.1 0.02 0.93\n3\n0 1 1 a\n3.0 7.5 2 b\n100 2 1 c\n");
    const fs::path data = Root() / "edition";
    fs::create_directories(data / "ccdc");
    // A pick's item number is matched with the line of that number: item 1 gives "ABCDEF_1", item
    // 2 the empty line.
    std::ofstream(data / "labels.dat", std::ios::binary) << "ABCDEF_1\r\n\r\nXYZ\r\n";
    std::ofstream(data / "ccdc" / "mercury") << "#!/bin/sh\n";
    ::chmod((data / "ccdc" / "mercury").c_str(), 0755);
    dbDisplay2& db = dbDisplay2Instance();
    db.fileloc_trov = (Root() / "out").string() + "/";
    fs::create_directories(Root() / "out");
    db.mDataFolder = data.string() + "/";
    // Given without a closing slash on purpose: the first pick adds one, and the second must not
    // add another.
    db.ccdcLocation = (data / "ccdc").string();
    Prefs().DBTuseMercury = true;
    std::vector<ProgramCall> started;
    // Records the call and reports success, so no program is run.
    SetProgramStarter([&](const ProgramCall& c) {
        started.push_back(c);
        return true;
    });

    const auto pane = Show(kDetachedRegressionColoured);
    ASSERT_TRUE(Open(pane));
    ASSERT_NE(pane->hwnd_ogl, 0);
    auto pick = [&](int item) {
        // The event queue owns a posted event, so it is made with new and never deleted here.
        // processEvents delivers it before pick returns.
        QApplication::postEvent(pane->frmOGL, new views::ResultWindowNotification(
                                                  pane->hwnd_ogl, views::ResultWindowNotice::Picked,
                                                  static_cast<std::uint32_t>(item)));
        QApplication::processEvents();
    };
    pick(1);
    const fs::path hitList = Root() / "out" / "refcode.gcd";
    // The label "ABCDEF_1" loses its underscore and what follows, leaving "ABCDEF" on a line of
    // its own.
    EXPECT_EQ(ReadFile(hitList), "ABCDEF\r\n");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, (data / "ccdc").string() + "/mercury");
    EXPECT_EQ(started[0].arguments, std::vector<std::string>{hitList.string()});
    EXPECT_EQ(db.ccdcLocation, (data / "ccdc").string() + "/");
    pick(1);
    EXPECT_EQ(db.ccdcLocation, (data / "ccdc").string() + "/");
    // An empty label: the list goes and nothing starts.
    pick(2);
    EXPECT_FALSE(fs::exists(hitList));
    // Still the two starts from picking item 1 twice.
    EXPECT_EQ(started.size(), 2u);

    // Picks in the other kinds do nothing.
    for (std::int16_t kind : {1, 2, 3, 4, 6, 8}) {
        const auto other = Show(kind);
        ASSERT_TRUE(Open(other)) << kind;
        // The hit list was removed by the pick of the empty label, so if it existed now, this pick
        // would have written it.
        other->frmOGL_Picked(1);
        EXPECT_FALSE(fs::exists(hitList)) << kind;
    }
    EXPECT_EQ(started.size(), 2u);
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(DetachedViewsTest, Screenshots) {
    const char* shots = std::getenv("TROV_RESULTS_SHOTS");
    if (!shots) GTEST_SKIP() << "set TROV_RESULTS_SHOTS to a folder to keep pictures";
    Write("linear_plot_coloured.dat", "phi psi\n1.5 0.25\n0.1 0.02 0.93\n3\n0 1 1 a\n3.0 7.5 2 b\n100 2 1 c\n");
    const std::pair<std::int16_t, const char*> kinds[] = {
        {kDetachedPies, "detached_pies"}, {kDetachedDendrogram, "detached_dendrogram"},
        {kDetachedMMDS, "detached_mmds"}, {kDetachedRegressionColoured, "detached_regression"}};
    for (const auto& [kind, name] : kinds) {
        const auto pane = Show(kind);
        ASSERT_TRUE(Open(pane)) << name;
        // Several rounds of events let the view finish its showing and painting before the picture
        // is taken.
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        pane->grab().save(QString::fromStdString((fs::path(shots) / (std::string(name) + ".png")).string()));
    }
}
