// The results window's loaders with their views drawn: a two-set run whose folders hold the
// cluster program's result files, the process's current folder somewhere else.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <optional>
#include <fstream>
#include <sstream>

#define TROV_RESULTS_WINDOW_TESTS
#include "app/core/cluster_program.h"
#include "app/core/edition.h"
#include "app/results/multi_display2.h"
#include "app/results/tests/results_fixture.h"
#include "views/testing/engine_fixture.h"
#include "views/zentrovogl.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Notes, with each message, how many views the validation frame held at that moment.
class WatchingPrompter : public ScriptedPrompter {
public:
    const QWidget* frame = nullptr;
    std::vector<std::size_t> viewsAtMessage;
    MsgAnswer Message(const MessageRequest& request) override {
        viewsAtMessage.push_back(frame ? ViewsIn(frame).size() : 0);
        return ScriptedPrompter::Message(request);
    }
};

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class ResultViewsTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        if (IsSkipped()) return;
        watching_ = std::make_shared<WatchingPrompter>();
        prompter_ = watching_;
        SetPrompter(prompter_);
        const fs::path engine = views::testing::EngineFixtureFolder();
        ASSERT_FALSE(engine.empty()) << "the cluster program made no result folder";
        const int count = static_cast<int>(views::testing::kFamilySizes[0] + views::testing::kFamilySizes[1] +
                                           views::testing::kFamilySizes[2] + views::testing::kFamilySizes[3]);
        const fixture::RunFixture f = fixture::TwoSetRun(Root() / "run", count, 6);
        for (const char* folder : {"PXRD", "Other", "PXRD_Other"})
            fixture::InstallClusterResults(engine, Root() / "run" / folder, count);
        fs::remove(Root() / "run" / "PXRD_Other" / "pie.dat");
        run_ = MakeResultsRun(f.description, true);
        elsewhere_ = Root() / "elsewhere";
        fs::create_directories(elsewhere_);
        fs::current_path(elsewhere_);
    }

    multiDisplay2* Open(std::int16_t dataSet) {
        auto* w = new multiDisplay2(run_);
        bool switchOnly = false, reserved = false;
        w->setDataSources(dataSet, static_cast<std::int16_t>(MultiRun().openResultsWindows + 1), switchOnly, reserved);
        MDIMain::Instance().ShowChild(w);
        watching_->frame = w->frmAdvanced;
        return w;
    }
    void Choose(multiDisplay2& w, int position) {
        // The page opens on the scree plot; the list then chooses.
        if (w.SelectedViewTab() != 7) w.SelectViewTab(7);
        w.cmbAdvanced->setCurrentIndex(position);
        w.cmbAdvanced_Click();
    }
    fs::path Folder(const char* name) const { return Root() / "run" / name; }

    std::shared_ptr<WatchingPrompter> watching_;
    std::shared_ptr<ResultsRun> run_;
    fs::path elsewhere_;
};

}  // namespace

TEST_F(ResultViewsTest, TheDendrogramTabLogsTheGroupsOnce) {
    multiDisplay2* w = Open(0);
    ASSERT_EQ(w->fileloc_trov, Folder("PXRD").string() + "/");
    w->SelectViewTab(2);
    ASSERT_NE(w->mTreeWindow, 0);
    EXPECT_EQ(ViewsIn(w->frmDendro).size(), 1u);
    const std::string log = ReadFile(Folder("PXRD") / "TROVlog.txt");
    EXPECT_EQ(Occurrences(log, "The current clusters at cut-level"), 1) << log;
    EXPECT_FALSE(w->mGroupsPending);
    EXPECT_GT(w->mNumberOfClusters, 0);
    EXPECT_NE(log.find("Group A:"), std::string::npos);
    // Away and back: the groups were reported for this data set already.
    w->SelectViewTab(1);
    EXPECT_EQ(w->mTreeWindow, 0);
    w->SelectViewTab(2);
    EXPECT_NE(w->mTreeWindow, 0);
    EXPECT_EQ(Occurrences(ReadFile(Folder("PXRD") / "TROVlog.txt"), "The current clusters at cut-level"), 1);
    EXPECT_TRUE(watching_->messages().empty());
}

TEST_F(ResultViewsTest, TheCombinationsPiesComeFromItsOwnFolder) {
    multiDisplay2* w = Open(2);
    ASSERT_EQ(w->fileloc_trov, Folder("PXRD_Other").string() + "/");
    EXPECT_TRUE(w->mnuShowPseudoCells->isChecked());
    w->SelectViewTab(1);
    EXPECT_TRUE(fs::exists(Folder("PXRD_Other") / "pseudo_pie.dat"));
    EXPECT_FALSE(fs::exists(elsewhere_ / "pseudo_pie.dat"));
    EXPECT_NE(w->mPieWindow, 0);
    EXPECT_EQ(ViewsIn(w->frmPies).size(), 1u);
    EXPECT_TRUE(w->lblPieWarning->isVisibleTo(w));
    EXPECT_EQ(w->lblPieWarning->text().toStdString(), kPseudoPieNote);
    EXPECT_EQ(w->lblPieWarning->y(), w->frmPies->y() + w->frmPies->height());
    // The note is on its page, not cut off below it.
    EXPECT_LE(w->lblPieWarning->geometry().bottom(), w->Picture1[0]->height());
    // A data set with references shows its pie file; the note goes.
    multiDisplay2* v = Open(0);
    v->SelectViewTab(1);
    EXPECT_NE(v->mPieWindow, 0);
    EXPECT_FALSE(v->lblPieWarning->isVisibleTo(v));
    EXPECT_FALSE(fs::exists(Folder("PXRD") / "pseudo_pie.dat"));
}

TEST_F(ResultViewsTest, ColouredPlotsAreWrittenBesideTheirFiles) {
    multiDisplay2* w = Open(0);
    ASSERT_TRUE(w->Menu("mnuUseDendroColours")->isChecked());
    w->SelectViewTab(3);
    EXPECT_NE(w->m3DPlotWindow, 0);
    EXPECT_EQ(ViewsIn(w->frm3Dplot).size(), 1u);
    EXPECT_TRUE(fs::exists(Folder("PXRD") / "mmds_coloured.dat"));
    EXPECT_TRUE(fs::exists(Folder("PXRD") / "pseudo_pie.dat"));
    EXPECT_FALSE(fs::exists(elsewhere_ / "mmds_coloured.dat"));
    EXPECT_FALSE(fs::exists(elsewhere_ / "pseudo_pie.dat"));
    w->SelectViewTab(4);
    EXPECT_EQ(w->m3DPlotWindow, 0);
    EXPECT_NE(w->m2DPlotWindow, 0);
    EXPECT_TRUE(fs::exists(Folder("PXRD") / "pca_coloured.dat"));

    // Plain: the plot file itself, nothing written.
    fs::remove(Folder("PXRD") / "mmds_coloured.dat");
    w->Menu("mnuUseDendroColours")->setChecked(false);
    w->SelectViewTab(3);
    EXPECT_NE(w->m3DPlotWindow, 0);
    EXPECT_FALSE(fs::exists(Folder("PXRD") / "mmds_coloured.dat"));
    EXPECT_TRUE(watching_->messages().empty());
}

TEST_F(ResultViewsTest, WithoutADendrogramTheColourWarningComesBeforeTheSilhouettes) {
    for (const char* name : {"dendrogram.dat", "dendrogram_clean.dat", "dendrogram_index.dat"})
        fs::remove(Folder("Other") / name);
    multiDisplay2* w = Open(1);
    ASSERT_EQ(w->fileloc_trov, Folder("Other").string() + "/");
    Choose(*w, 2);
    ASSERT_EQ(watching_->messages(),
              (std::vector<std::string>{"Warning: Cluster colours on this plot do not coincide with colours on the "
                                        "dendrogram/3D plots."}));
    // Only the scree plot the page opened on was there: the silhouettes came after it.
    EXPECT_EQ(watching_->viewsAtMessage, (std::vector<std::size_t>{1}));
    EXPECT_NE(w->mAdvancedWindow, 0);
    EXPECT_EQ(ViewsIn(w->frmAdvanced).size(), 1u);
    EXPECT_FALSE(fs::exists(Folder("Other") / "silhouettes_coloured.dat"));
}

TEST_F(ResultViewsTest, AnUpdateFileAsksForAQuietReclusteringAndGoes) {
    multiDisplay2* w = Open(0);
    fixture::WriteText(Folder("PXRD") / "update.dat", "1\r\n");
    SetClusterProgramFolder(fs::path(TROVCLUS_PROGRAM).parent_path());
    w->mGroupsPending = false;
    w->StandInCalls.clear();
    Choose(*w, 1);
    EXPECT_EQ(std::count(w->StandInCalls.begin(), w->StandInCalls.end(), "mnuRedoClustering_Click"), 1);
    EXPECT_FALSE(w->mQuietMode);
    EXPECT_TRUE(w->mGroupsPending);
    EXPECT_TRUE(watching_->asked().empty());
    EXPECT_FALSE(fs::exists(Folder("PXRD") / "update.dat"));
    EXPECT_NE(w->mAdvancedWindow, 0);
    // No request: no re-clustering.
    w->StandInCalls.clear();
    Choose(*w, 2);
    EXPECT_EQ(std::count(w->StandInCalls.begin(), w->StandInCalls.end(), "mnuRedoClustering_Click"), 0);
    SetClusterProgramFolder({});
}

TEST_F(ResultViewsTest, AnEmptyMinimumSpanningTreeGivesItsMessageAndAnEmptySlot) {
    multiDisplay2* w = Open(0);
    Choose(*w, 0);  // the scree plot first
    ASSERT_NE(w->mAdvancedWindow, 0);
    fixture::WriteText(Folder("PXRD") / "mst.dat", "");
    w->cmbAdvanced->setCurrentIndex(1);
    w->cmbAdvanced_Click();
    EXPECT_EQ(watching_->messages(),
              (std::vector<std::string>{"Sorry, MST results are not available for this data set."}));
    EXPECT_EQ(w->mAdvancedWindow, 0);
    EXPECT_TRUE(ViewsIn(w->frmAdvanced).empty());
}

TEST_F(ResultViewsTest, ThePicksOfARealDendrogramReachTheWindow) {
    multiDisplay2* w = Open(0);
    w->SelectViewTab(2);
    ASSERT_NE(w->mTreeWindow, 0);
    views::ResultWindowNotification cut(w->mTreeWindow, views::ResultWindowNotice::Cut, PackPick(-1, 4500));
    QCoreApplication::sendEvent(w->frmDendro, &cut);
    EXPECT_FLOAT_EQ(w->mUserTreeCutoff, 0.45f);
    // A pick in the tree asks the view for its selection.
    w->mPatternSelected.assign(w->mPatternSelected.size(), 1);
    views::ResultWindowNotification pick(w->mTreeWindow, views::ResultWindowNotice::Picked, PackPick(3, 0));
    QCoreApplication::sendEvent(w->frmDendro, &pick);
    EXPECT_EQ(std::count(w->StandInCalls.begin(), w->StandInCalls.end(), "Deal_Selections(3, 2)"), 1);
    // Nothing is selected in the fresh view: every flag rewritten to 0.
    EXPECT_EQ(std::count(w->mPatternSelected.begin() + 1, w->mPatternSelected.end(), 1), 0);
}

TEST_F(ResultViewsTest, TheGridsDiagonalShowsOnePattern) {
    multiDisplay2* w = Open(0);
    w->grdResults_Click(3, 3, 3, 3);
    EXPECT_EQ(w->frmPatInfo->title(), "Selected Sample (3):");
    EXPECT_TRUE(w->Menu("mnuPattern")->isEnabled());
    EXPECT_EQ(w->lblFullPath->text(), "sample_3.raw");
    // The pattern view holds the one profile once the library makes pattern views.
    EXPECT_EQ(w->mNumProfilesOnGraph, w->mPatternWindow != 0 ? 1 : 0);
    w->grdResults_Click(2, 5, 2, 5);
    EXPECT_EQ(w->mNumProfilesOnGraph, w->mPatternWindow != 0 ? 2 : 0);
    EXPECT_EQ(w->frmPatInfo->title().toStdString().rfind("Selected Samples (2, 5 - PXRD Rank: ", 0), 0u);
}

TEST_F(ResultViewsTest, AChannelPickListsItsPatternsAndF4FindsThemInThePcaView) {
    multiDisplay2* w = Open(0);
    Choose(*w, 2);
    ASSERT_NE(w->mAdvancedWindow, 0);
    // A bar of the view with members: its items as the view gives them.
    std::vector<std::int32_t> items;
    std::int16_t cluster = 0, channel = 0;
    for (std::int16_t c = 1; c <= 4 && items.empty(); ++c)
        for (std::int16_t ch = 1; ch <= 20 && items.empty(); ++ch) {
            std::vector<std::int32_t> out(static_cast<std::size_t>(MaxPatterns()), 0);
            GetSilhouetteChannel(w->mAdvancedWindow, out.data(), c, ch, static_cast<std::int32_t>(out.size()));
            for (std::int32_t v : out)
                if (v > 0) items.push_back(v);
            if (!items.empty()) cluster = c, channel = ch;
        }
    ASSERT_FALSE(items.empty());
    // Each item is the first field of its line of "silhouettes.dat".
    std::vector<std::string> lines;
    {
        std::ifstream in(Folder("PXRD") / "silhouettes.dat");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::string expected = "Selected patterns: ";
    std::vector<std::string> sequence;
    for (std::size_t k = 0; k < items.size(); ++k) {
        std::istringstream fields(lines.at(static_cast<std::size_t>(items[k] - 1)));
        std::string first;
        fields >> first;
        sequence.push_back(first);
        expected += (k ? ", " : "") + first;
    }
    expected += ".\r\nTo locate these patterns, switch to one of the 3D displays or dendrogram, and press F4 repeatedly to "
                "cycle through them.";
    views::ResultWindowNotification pick(w->mAdvancedWindow, views::ResultWindowNotice::SilhouetteBar,
                                         PackPick(cluster, channel));
    QCoreApplication::sendEvent(w->frmAdvanced, &pick);
    ASSERT_EQ(watching_->messages(), (std::vector<std::string>{expected}));
    sequence.push_back("");
    EXPECT_EQ(w->mPickedPatterns, sequence);

    // F4 in the PCA view finds each in turn and starts again.
    w->SelectViewTab(4);
    ASSERT_NE(w->m2DPlotWindow, 0);
    for (std::size_t k = 0; k + 1 < sequence.size(); ++k) {
        w->cycleSelection();
        EXPECT_EQ(w->mCycleCursor, static_cast<std::int16_t>((k + 1) % (sequence.size() - 1))) << k;
    }
    EXPECT_EQ(watching_->messages().size(), 1u);
    // A pattern the view does not hold: the message, and the same entry next time.
    w->mPickedPatterns = {"999", ""};
    w->mCycleCursor = 0;
    w->cycleSelection();
    w->cycleSelection();
    EXPECT_EQ(watching_->messages().back(), "Pattern not found");
    EXPECT_EQ(watching_->messages().size(), 3u);
    EXPECT_EQ(w->mCycleCursor, 0);
}

// A second window opened while a view of the first has the focus: the new window's pattern view,
// made while it is still hidden, must leave no focus chain behind.
TEST_F(ResultViewsTest, ASecondWindowOpensWhileAViewOfTheFirstHasTheFocus) {
    multiDisplay2* w = Open(0);
    MDIMain::Instance().show();
    if (auto* sub = qobject_cast<QWidget*>(w->parentWidget())) sub->showMaximized();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    w->SelectViewTab(2);
    Choose(*w, 5);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    multiDisplay2* combined = Open(2);
    combined->SelectViewTab(1);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_TRUE(combined->isVisible());
}

// Pictures of the window with each kind of view, kept when TROV_RESULTS_SHOTS names a folder.
TEST_F(ResultViewsTest, Screenshots) {
    const char* folder = std::getenv("TROV_RESULTS_SHOTS");
    if (!folder) GTEST_SKIP() << "set TROV_RESULTS_SHOTS to a folder to keep pictures";
    multiDisplay2* w = Open(0);
    auto* sub = qobject_cast<QWidget*>(w->parentWidget());
    MDIMain::Instance().resize(1280, 1000);
    MDIMain::Instance().show();
    if (sub) sub->showMaximized();
    auto shoot = [&](const std::string& name) {
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        MDIMain::Instance().grab().save(QString::fromStdString((fs::path(folder) / (name + ".png")).string()));
    };
    const std::pair<int, const char*> tabs[] = {{1, "pies"}, {2, "dendrogram"}, {3, "mmds"}, {4, "pca"}};
    for (const auto& [tab, name] : tabs) {
        w->SelectViewTab(tab);
        shoot(name);
    }
    const char* validation[] = {"scree", "mst", "silhouettes", "fuzzy", "parallel", "explorer"};
    for (int i = 0; i < 6; ++i) {
        if (i == 3) continue;  // no fuzzy file here
        Choose(*w, i);
        shoot(validation[i]);
    }
    multiDisplay2* combined = Open(2);
    if (auto* s = qobject_cast<QWidget*>(combined->parentWidget())) s->showMaximized();
    combined->SelectViewTab(1);
    shoot("pseudo_pies");
}

namespace {

// Where the view drew item `seq`: asking the view to find it leaves its tip at the item, and
// the tip is placed beside that point (to the lower right, or flipped at the screen's edges).
// The tip is read at once, before any event: on a display shared with other programs a window
// of theirs taking the focus hides it. An old tip goes first, as one still shown with the same
// text would be kept where it was.
std::optional<QPoint> ItemPointByTip(std::int32_t view, QWidget* area, std::int32_t seq) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel")) top->hide();
    if (FindItemBySeq(view, seq, 0, 0) != 1) return std::nullopt;
    QWidget* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) tip = top;
    if (!tip) return std::nullopt;
    const QRect shown = tip->geometry();
    const QRect inArea(area->mapToGlobal(QPoint(0, 0)), area->size());
    for (int x : {shown.x() - 2, shown.x() + shown.width() + 2})
        for (int y : {shown.y() - 16, shown.y() + shown.height() + 8})
            if (inArea.contains(x, y)) return area->mapFromGlobal(QPoint(x, y));
    return std::nullopt;
}

// Turns the wheel with Control held: in by `steps` notches, or back out.
void Zoom(QWidget* area, int steps, bool in) {
    const QPointF at(area->width() / 2.0, area->height() / 2.0);
    for (int k = 0; k < steps; ++k) {
        QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, in ? -120 : 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area, &wheel);
    }
    QApplication::processEvents();
}

}  // namespace

TEST_F(ResultViewsTest, TwoPatternsPickedInTheMmdsViewDrawTwoCurves) {
    MDIMain::Instance().resize(620, 460);
    MDIMain::Instance().move(0, 0);
    MDIMain::Instance().show();
    multiDisplay2* w = Open(0);
    if (auto* sub = qobject_cast<QWidget*>(w->parentWidget())) sub->showMaximized();
    w->SelectViewTab(3);
    ASSERT_NE(w->m3DPlotWindow, 0);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QWidget* area = w->frm3Dplot->findChild<QWidget*>("sceneArea");
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->isVisible());

    // Pattern 3 lies close to its neighbours: brought to the middle and zoomed in on first.
    ASSERT_EQ(FindItemBySeq(w->m3DPlotWindow, 3, 1, 1), 1);
    Zoom(area, 160, true);
    const std::optional<QPoint> three = ItemPointByTip(w->m3DPlotWindow, area, 3);
    ASSERT_TRUE(three.has_value());
    // A plain click only replaces the selection: near the tip's point until the click lands on 3
    // and not on a neighbour drawn in front of it.
    for (int r = 0; r <= 12 && w->mPatternSelected[3] != 1; r += 2)
        for (const QPoint d : {QPoint(0, 0), QPoint(r, 0), QPoint(-r, 0), QPoint(0, r), QPoint(0, -r), QPoint(r, r),
                               QPoint(-r, -r), QPoint(r, -r), QPoint(-r, r)}) {
            if (w->mPatternSelected[3] == 1) break;
            QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, *three + d);
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
        }
    EXPECT_EQ(w->mPatternSelected[3], 1);
    EXPECT_EQ(std::count(w->mPatternSelected.begin() + 1, w->mPatternSelected.end(), 1), 1);

    Zoom(area, 160, false);
    const std::optional<QPoint> seven = ItemPointByTip(w->m3DPlotWindow, area, 7);
    ASSERT_TRUE(seven.has_value());
    // Control toggles: a click that lands on another pattern is undone by the same click again.
    auto ctrlClick = [&](QPoint at) {
        QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, at);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    for (int r = 0; r <= 12 && w->mPatternSelected[7] != 1; r += 2)
        for (const QPoint d : {QPoint(0, 0), QPoint(r, 0), QPoint(-r, 0), QPoint(0, r), QPoint(0, -r), QPoint(r, r),
                               QPoint(-r, -r), QPoint(r, -r), QPoint(-r, r)}) {
            if (w->mPatternSelected[7] == 1) break;
            const std::vector<std::int16_t> before = w->mPatternSelected;
            ctrlClick(*seven + d);
            if (w->mPatternSelected[7] != 1 && w->mPatternSelected != before) ctrlClick(*seven + d);
        }
    EXPECT_EQ(w->mPatternSelected[3], 1);
    EXPECT_EQ(w->mPatternSelected[7], 1);
    EXPECT_EQ(std::count(w->mPatternSelected.begin() + 1, w->mPatternSelected.end(), 1), 2);
    ASSERT_NE(w->mPatternWindow, 0);
    EXPECT_EQ(w->mNumProfilesOnGraph, 2);
    const std::string cell = w->gridModel->CellText(3, 7);
    EXPECT_EQ(w->frmPatInfo->title().toStdString(), "Selected Samples (3, 7 - PXRD Rank: " + cell + "):");
}
