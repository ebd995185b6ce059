// The fragment viewer over the kept fragment road of generated carboxylate hits, under Xvfb:
// picks in the database results window open the viewer, the fragment front end superposes the
// picked hits on the atoms a scripted choice takes, and zentrovogl_a, loaded from its file,
// draws them in a fragment window.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <set>

#include "app/core/settings.h"
#include "app/results/core/fragment_viewer_files.h"
#include "app/results/core/picks.h"
#include "app/results/core/results_run.h"
#include "app/results/db_display2.h"
#include "app/results/frm_fragment_viewer.h"
#include "app/results/tests/fragment_viewer_support.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/tests/shell_test_support.h"
#include "fragment/frame.h"
#include "views/zentrovogl.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// The atom choice of the superposition, answered as a user would: every offered atom, or Cancel.
class ScriptedAtomChoice : public fragment::DialogLaunchers {
public:
    int ShowSelectDialog(const std::string&, int, const std::vector<std::array<std::int32_t, 2>>&,
                         std::vector<std::int32_t>& chosen) override {
        ++asked;
        if (cancel) return 1;
        std::fill(chosen.begin(), chosen.end(), 1);
        return 0;
    }
    int asked = 0;
    bool cancel = false;
};

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Child widgets that are result windows of the library.
int ResultWindowsIn(const QWidget* frame) {
    int n = 0;
    for (QWidget* c : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->inherits("trov::views::COglWindow")) ++n;
    return n;
}

class FragmentViewerGl : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MultiRun() = MultiRunValues{};
        MDIMainValues().ZT_DataSource = "MATRIX";
        MDIMain::Instance();
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
        const fs::path road = fs::path(FRAGMENT_ROAD_DIR) / "carboxylate" / "output";
        ASSERT_TRUE(fs::exists(road / "search_selected.cor")) << "no kept fragment road in " << road
                                                              << " (the CTest fixture fragment_road makes it)";
        run_ = Root() / "out" / "carboxylate";
        fs::create_directories(run_.parent_path());
        fs::copy(road, run_, fs::copy_options::recursive);
        elsewhere_ = Root() / "elsewhere";
        fs::create_directories(elsewhere_);
        fs::current_path(elsewhere_);
        choice_ = std::make_shared<ScriptedAtomChoice>();
        previousLaunchers_ = fragment::SetDialogLaunchers(choice_);
        SetFragmentWindowLibraryPath(FRAGMENT_WINDOW_LIBRARY);
    }
    void TearDown() override {
        for (QWidget* v : LoadedForms("frmFragmentViewer")) UnloadForm(v);
        if (dbDisplay2* w = LoadedDbDisplay2()) UnloadForm(w);
        FlushDeletes();
        fragment::SetDialogLaunchers(previousLaunchers_);
        SetFragmentWindowLibraryPath({});
        ShellTest::TearDown();
    }
    dbDisplay2& Open() {
        std::string given = run_.string(), frames, runType = "AUTO";
        float cut = 0.5f;
        bool shift = false;
        std::int16_t count = 0;
        dbDisplay2& w = ShowDbDisplayRun(given, frames, cut, runType, shift, count);
        QApplication::processEvents();
        return w;
    }
    // Three hits picked in the dendrogram's tab, one of each end and the middle.
    dbDisplay2& OpenWithThreePicks() {
        dbDisplay2& w = Open();
        w.SelectViewTab(2);
        const std::size_t n = w.mLabels.size();
        // The last found and selected in the dendrogram, which reports the pick to its frame (the
        // label as "labels.dat" holds it); the other two added as further picks would add them.
        const auto last = static_cast<std::int16_t>(n);
        EXPECT_NE(FindItemBySeq(w.hwnd_tree, last, -1, 0), 0);
        w.FramePick(DbFrame::Dendro, PackPick(last, 0));
        EXPECT_EQ(w.mSelectedLabels[n - 1].substr(0, w.mLabels[n - 1].size()), w.mLabels[n - 1]);
        w.mSelectedLabels[0] = w.mLabels[0];
        w.mSelectedLabels[n / 2] = w.mLabels[n / 2];
        picked_ = {w.mLabels[0], w.mLabels[n / 2], w.mLabels[n - 1]};
        selectedFile_.clear();
        for (const std::string& label : w.mSelectedLabels)
            if (!label.empty()) selectedFile_ += label + "\r\n";
        return w;
    }
    QPointer<frmFragmentViewer> Viewer() { return OpenFragmentViewerWindow(); }

    fs::path run_, elsewhere_;
    std::shared_ptr<ScriptedAtomChoice> choice_;
    std::shared_ptr<fragment::DialogLaunchers> previousLaunchers_;
    std::vector<std::string> picked_;
    std::string selectedFile_;
};

}  // namespace

TEST_F(FragmentViewerGl, ThreePicksShowThreeSuperposedHitsInAFragmentWindow) {
    dbDisplay2& w = OpenWithThreePicks();
    ASSERT_NE(w.hwnd_tree, 0);
    ASSERT_GE(w.mLabels.size(), 6u);
    w.Menu("mnuViewSelectedFragments")->trigger();
    EXPECT_EQ(choice_->asked, 1);
    for (const std::string& m : prompter_->messages()) ADD_FAILURE() << m;
    QPointer<frmFragmentViewer> viewer = Viewer();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    ASSERT_EQ(viewer->List1->count(), 3);
    std::set<std::string> listed;
    for (int i = 0; i < 3; ++i) listed.insert(viewer->List1->item(i)->text().toStdString());
    EXPECT_EQ(listed, std::set<std::string>(picked_.begin(), picked_.end()));
    EXPECT_NE(viewer->FragmentWindow(), 0);
    EXPECT_EQ(ResultWindowsIn(viewer->Frame1), 1);

    // The tree's groups went to "clusters.dat", one line per object, and each pick got its cluster.
    const std::vector<ClusterEntry> clusters = ReadClusterTable(run_ / "clusters.dat");
    EXPECT_EQ(clusters.size(), w.mLabels.size());
    const std::string search = ReadFile(run_ / "search.dat");
    EXPECT_EQ(Occurrences(search, "**FRAG**"), 3);
    EXPECT_EQ(Occurrences(search, "CLUS\t"), 3);
    EXPECT_EQ(search.find("CLUS\t0"), std::string::npos);
    EXPECT_EQ(ReadFile(run_ / "selected.dat"), selectedFile_);
    EXPECT_TRUE(fs::exists(run_ / "search_proc.dat"));
    EXPECT_TRUE(fs::exists(run_ / "search_selected_procrustes.fgd"));

    viewer->List1->item(1)->setSelected(true);
    viewer->update->click();
    viewer->resize(900, 600);
    QApplication::processEvents();
    if (const char* folder = std::getenv("TROV_SCREENSHOT_DIR")) {
        for (int i = 0; i < 30; ++i) QApplication::processEvents();
        EXPECT_TRUE(viewer->grab().save(QString(folder) + "/frmFragmentViewer.png"));
    }

    // Closing takes the superposed file and the clusters list with it.
    viewer->close();
    FlushDeletes();
    EXPECT_FALSE(viewer);
    EXPECT_FALSE(fs::exists(run_ / "search_proc.dat"));
    EXPECT_FALSE(fs::exists(run_ / "clusters.dat"));
    EXPECT_TRUE(fs::exists(run_ / "search_selected.fgd"));
    EXPECT_TRUE(fs::exists(run_ / "search_selected.cor"));
    EXPECT_TRUE(fs::exists(run_ / "selected.dat"));
    // Now another may open.
    w.mnuViewSelectedFragments_Click();
    EXPECT_TRUE(Viewer());
}

TEST_F(FragmentViewerGl, TheKeptRoadsPicksAreListedAndTheViewerClosesWithItsResultsWindow) {
    // The fragment run as trov_classify left it: its coordinates file untouched.
    EXPECT_EQ(ReadFile(run_ / "search_selected.cor"),
              ReadFile(fs::path(FRAGMENT_ROAD_DIR) / "carboxylate" / "output" / "search_selected.cor"));
    dbDisplay2& w = OpenWithThreePicks();
    w.Menu("mnuViewSelectedFragments")->trigger();
    QPointer<frmFragmentViewer> viewer = Viewer();
    ASSERT_TRUE(viewer);
    ASSERT_EQ(viewer->List1->count(), 3);
    for (int i = 0; i < 3; ++i) viewer->List1->item(i)->setSelected(true);
    viewer->update->click();
    QApplication::processEvents();
    EXPECT_NE(viewer->FragmentWindow(), 0);
    UnloadForm(&w);
    FlushDeletes();
    EXPECT_FALSE(viewer);
    EXPECT_FALSE(OpenFragmentViewerWindow());
}

TEST_F(FragmentViewerGl, TheListsChoiceReachesTheWindowLibrary) {
    SetFragmentWindowLibraryPath(FRAGMENT_WINDOW_RECORDER);
    ClearFragmentWindowRecord();
    dbDisplay2& w = OpenWithThreePicks();
    w.mnuViewSelectedFragments_Click();
    QPointer<frmFragmentViewer> viewer = Viewer();
    ASSERT_TRUE(viewer);
    ASSERT_EQ(viewer->List1->count(), 3);
    viewer->update->click();
    viewer->List1->item(0)->setSelected(true);
    viewer->List1->item(2)->setSelected(true);
    viewer->update->click();
    QTest::keyRelease(viewer->List1, Qt::Key_Space);
    QTest::keyRelease(viewer->List1, Qt::Key_Up);
    EXPECT_EQ(RecordedCalls("SetVisibleFragments"),
              (std::vector<std::string>{"SetVisibleFragments 7 3 0 0 0", "SetVisibleFragments 7 3 -1 0 -1",
                                        "SetVisibleFragments 7 3 -1 0 -1"}));
    // A second viewer while this one is open.
    w.mnuViewSelectedFragments_Click();
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Sorry, only one fragment viewer can be opened at a time. "
                                                              "Please close the open window and try again."});
    EXPECT_EQ(choice_->asked, 1);
}

TEST_F(FragmentViewerGl, ACancelledChoiceOrNoLibraryEndQuietly) {
    dbDisplay2& w = OpenWithThreePicks();
    choice_->cancel = true;
    w.mnuViewSelectedFragments_Click();
    FlushDeletes();
    EXPECT_FALSE(Viewer());
    EXPECT_TRUE(prompter_->messages().empty());
    choice_->cancel = false;
    SetFragmentWindowLibraryPath((Root() / "lib" / kFragmentWindowLibraryName).string());
    w.mnuViewSelectedFragments_Click();
    FlushDeletes();
    EXPECT_FALSE(Viewer());
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(choice_->asked, 2);
    SetFragmentWindowLibraryPath(FRAGMENT_WINDOW_LIBRARY);
    w.mnuViewSelectedFragments_Click();
    ASSERT_TRUE(Viewer());
    EXPECT_NE(Viewer()->FragmentWindow(), 0);
}

// A structure whose label holds "_" not followed by a number, as a user's CIF "my_acid.cif"
// joined to the hits gives: the run's first structure renamed so in every file of the run. Picked
// with two others, all three are listed, superposed and drawn.
TEST_F(FragmentViewerGl, AStructureWhoseLabelHoldsAnUnderscoreIsShownWithTheOthers) {
    std::string first;
    std::istringstream(ReadFile(run_ / "labels.dat")) >> first;
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.find('_'), std::string::npos) << first;
    // The refcode alone (CARB1 but not CARB12), with two of the blanks after it where it has them,
    // so that the columns stay where they were.
    const std::regex refcode(first + "(?![0-9])( {2})?");
    int renamed = 0;
    for (const auto& entry : fs::recursive_directory_iterator(run_)) {
        if (!entry.is_regular_file()) continue;
        const std::string text = ReadFile(entry.path());
        const std::string changed = std::regex_replace(text, refcode, "my_acid");
        if (changed == text) continue;
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << changed;
        ++renamed;
    }
    ASSERT_GE(renamed, 3) << "labels, coordinates and tree";
    dbDisplay2& w = OpenWithThreePicks();
    ASSERT_EQ(w.mLabels.front(), "my_acid");
    ASSERT_EQ(picked_.front(), "my_acid");
    w.Menu("mnuViewSelectedFragments")->trigger();
    for (const std::string& m : prompter_->messages()) ADD_FAILURE() << m;
    QPointer<frmFragmentViewer> viewer = Viewer();
    ASSERT_TRUE(viewer);
    std::set<std::string> listed;
    for (int i = 0; i < viewer->List1->count(); ++i) listed.insert(viewer->List1->item(i)->text().toStdString());
    EXPECT_EQ(listed, std::set<std::string>(picked_.begin(), picked_.end()));
    const std::string search = ReadFile(run_ / "search.dat");
    EXPECT_EQ(Occurrences(search, "**FRAG**"), 3);
    EXPECT_NE(search.find("my_acid **FRAG**"), std::string::npos) << search;
    EXPECT_TRUE(fs::exists(run_ / "search_proc.dat"));
    EXPECT_NE(viewer->FragmentWindow(), 0);
    for (int i = 0; i < viewer->List1->count(); ++i) viewer->List1->item(i)->setSelected(true);
    viewer->update->click();
    QApplication::processEvents();
}
