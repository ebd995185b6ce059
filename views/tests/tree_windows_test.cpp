// The dendrogram, silhouette and pie windows driven as the host drives them: through the
// exports, the toolbar's actions and the mouse.
#include <QAction>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "platform/scripted_prompter.h"
#include "views/core/linked_groups.h"
#include "views/core/pick_renderer.h"
#include "views/pie_window.h"
#include "views/silhouette_window.h"
#include "views/tests/window_test_support.h"
#include "views/testing/engine_fixture.h"
#include "views/tree3d_window.h"
#include "views/tree_window.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;
using testing::FileList;
using testing::Flush;
using testing::RecordingHost;
using testing::WindowOf;
using Partition = std::set<std::set<int>>;

// Where the primitives under each pick name land, in scene-area pixels (y from the top).
class NameLocator : public TrackingRenderer {
public:
    explicit NameLocator(int height) : height_(height) {}
    // Answers false because nothing is put on screen: a pass through this renderer only collects
    // where vertices would land.
    bool Rendering() const override { return false; }
    void InitNames() override { names_.clear(); }
    void PushName(std::uint32_t n) override { names_.push_back(n); }
    void PopName() override {
        // A pop or a load on an empty stack is ignored, so unbalanced naming in a scene cannot
        // touch an empty vector.
        if (!names_.empty()) names_.pop_back();
    }
    void LoadName(std::uint32_t n) override {
        if (!names_.empty()) names_.back() = n;
    }
    void Begin(Primitive) override {}
    void End() override {}
    void RasterPos(double, double, double) override {}
    void Vertex(double x, double y, double z) override {
        // Vertices drawn before any name is pushed belong to nothing pickable and are dropped.
        if (names_.empty()) return;
        const auto p = Project(x, y, z);
        // Projected y counts from the bottom and mouse y from the top, hence the flip: at height
        // 480 a projected y of 100 becomes 380. The point is filed under the innermost name only,
        // so outer names on the stack do not receive it.
        points[names_.back()].push_back(QPointF(p[0], height_ - p[1]));
    }
    // Points stay in drawing order, and the tests index into them by that order. InitNames does
    // not clear this map, so a second pass through the same object would append to it; use a new
    // locator for each pass.
    std::map<std::uint32_t, std::vector<QPointF>> points;

private:
    std::vector<std::uint32_t> names_;
    int height_;
};

// Each test gets its own scratch folder, a visible 640 x 480 host that records notices, and a
// scripted prompter in place of the current one. Windows made through Keep are destroyed in
// TearDown; a test that destroys one itself must also take it out of the handle list, or it would
// be destroyed twice.
class TreeWindows : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::EngineFixtureFolder();
        ASSERT_FALSE(folder.empty());
        std::string templ = (fs::temp_directory_path() / "tree_windows_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the string must be writable and holds the real
        // folder name only after this call.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        scratch = templ;
        setenv("TROV_HOME", scratch.c_str(), 1);
        // Set again for every test because the parameters outlive a window: the pie grid test
        // changes the first one to 1.0, and that must not reach the next test.
        SetInitialParam1(0.0f, 1.0f, 0, 0, 0, 0, 0);
        old_ = SetPrompter(prompter);
        host.resize(640, 480);
        host.show();
        Flush();
    }
    void TearDown() override {
        // The windows go first, while the scripted prompter is still installed and the scratch
        // folder still exists, so a question or a file written on closing does not reach the
        // restored prompter or a deleted folder.
        for (OglHandle h : handles) DestroyOGLWindow(h);
        SetPrompter(old_);
        fs::remove_all(scratch);
    }
    OglHandle Keep(OglHandle h) {
        // A zero handle means creation failed; it is returned for the caller's assertion but not
        // remembered for TearDown.
        if (h) handles.push_back(h);
        Flush();
        return h;
    }
    void Frame(COglWindow& w) {
        // repaint draws at once rather than queueing a paint, and the flush then lets the events
        // posted by that frame be handled before the test goes on.
        w.SceneArea()->repaint();
        Flush();
    }
    // Picks out the values of one kind of notice in order of arrival. The host's notices and
    // values run in parallel, one entry in each per notice.
    std::vector<std::uint32_t> ValuesOf(ResultWindowNotice notice) const {
        std::vector<std::uint32_t> v;
        for (std::size_t i = 0; i < host.values.size(); ++i)
            if (host.notices[i] == notice) v.push_back(host.values[i]);
        return v;
    }
    // Reads the groups as a square table, one group per row, with 0 for unused places. The stride
    // must cover both the number of groups and the largest group. A row 5 6 0 0 becomes {5, 6}; as
    // sets of sets, two results compare equal whatever the order of groups or members.
    Partition Groups(OglHandle h, int stride) {
        std::vector<std::int32_t> rows(static_cast<std::size_t>(stride * stride), 0);
        float cut = 0;
        GetGroups(h, &cut, rows.data(), static_cast<std::uint32_t>(stride), static_cast<std::int32_t>(rows.size()));
        Partition p;
        for (int row = 0; row < stride; ++row) {
            std::set<int> members;
            // Item numbers start at 1, so a zero cell is padding and is skipped; rows made only of
            // zeros are left out below.
            for (int k = 0; k < stride; ++k)
                if (const int n = rows[static_cast<std::size_t>(row * stride + k)]) members.insert(n);
            if (!members.empty()) p.insert(members);
        }
        return p;
    }
    fs::path folder, scratch;
    RecordingHost host;
    // Windows that TearDown still has to destroy, in order of creation.
    std::vector<OglHandle> handles;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    std::shared_ptr<Prompter> old_;
};

// The engine's tree of 24 leaves, labelled 1 to 24: each label is written whole, level under
// its leaf where the labels fit between the leaves, turned to read downwards where they do not;
// never one digit under the other.
TEST_F(TreeWindows, TwoDigitLeafLabelsAreWrittenWhole) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no frame is drawn";
    const std::string tree = (folder / "dendrogram.dat").string();
    const OglHandle h = Keep(CreateTreeWindow(&host, 1, FileList({tree}).c_str(), -1.0f, 0));
    ASSERT_NE(h, 0);
    auto& w = dynamic_cast<COglTreeWindow&>(*WindowOf(h));
    w.showAllLabels = 1;
    struct Case {
        int width;
        bool turned;
    };
    // The 24 leaves have at most 900 / 24 = 37.5 pixels each in the wide window, enough for two
    // level digits, but only about 10.8 in the narrow one, which forces the turned form.
    for (const Case c : {Case{900, false}, Case{260, true}}) {
        SCOPED_TRACE(c.width);
        host.resize(c.width, 480);
        // A shown window's new size arrives from the window system.
        ASSERT_TRUE(testing::WaitUntil([&] { return host.size() == QSize(c.width, 480); }));
        // The window takes its size from the host, so the host must already have its new size
        // here; the wait that follows ends once the window fills the host again.
        ResizeOGLWindow(h);
        ASSERT_TRUE(testing::WaitUntil([&] { return w.geometry() == host.rect(); }));
        Frame(w);
        const testing::FrameRecorder frame = testing::RecordFrame(w);
        std::vector<testing::FrameRecorder::Written> labels;
        for (const auto& t : frame.texts) {
            // Only texts made wholly of digits count as leaf labels; a scale value such as 0.5 is
            // ruled out by its point.
            const bool number = !t.text.empty() && t.text.find_first_not_of("0123456789") == std::string::npos;
            if (number) labels.push_back(t);
        }
        int whole = 0;
        for (const auto& t : labels) {
            const int value = std::stoi(t.text);
            EXPECT_TRUE(value >= 1 && value <= 24) << "no leaf is labelled " << t.text;
            // If a label were written digit by digit, each piece would be recorded as a
            // one-character text and this count would stay at zero.
            if (value >= 10) ++whole;
            EXPECT_EQ(t.turned, c.turned) << t.text;
        }
        EXPECT_GE(whole, 3) << "the two-digit labels were not written whole";
        // The labels stand side by side, none over its neighbour: a level one takes its
        // characters' width, a turned one the text's height.
        std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.at.x() < b.at.x(); });
        for (std::size_t i = 1; i < labels.size(); ++i) {
            // For a level label the room grows with its length: with characters 7 pixels wide,
            // "12" needs 14 pixels before the next label may start. For a turned label the length
            // runs downwards, so only the text height counts.
            const double room = c.turned ? w.textMetrics.height
                                         : labels[i - 1].text.size() * w.textMetrics.averageCharWidth;
            EXPECT_GE(labels[i].at.x(), labels[i - 1].at.x() + room) << labels[i - 1].text << " runs into " << labels[i].text;
        }
    }
}

TEST_F(TreeWindows, EngineTreeGivesTheMembershipGroups) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no frame is drawn";
    const std::string tree = (folder / "dendrogram.dat").string();
    // A cut of -1 asks for the one stored with the tree; a cut such as 0.99 in the next test is
    // used as given.
    const OglHandle h = Keep(CreateTreeWindow(&host, 1, FileList({tree}).c_str(), -1.0f, 0));
    ASSERT_NE(h, 0);
    Frame(*WindowOf(h));
    // Each line of the file gives an item and its cluster. The cluster numbers serve only to
    // collect the members and are then dropped, so the tree may number its groups differently.
    std::map<int, std::set<int>> byCluster;
    std::istringstream lines(testing::ReadWholeFile(folder / "membership.dat"));
    for (int item, cluster; lines >> item >> cluster;) byCluster[cluster].insert(item);
    Partition expected;
    for (auto& [c, members] : byCluster) expected.insert(members);
    EXPECT_EQ(Groups(h, 30), expected);
    // Its own cut was taken: nothing to save.
    EXPECT_FALSE(WindowOf(h)->findChild<QAction*>("id40054")->isEnabled());
    // A cut notice carries 0xFFFF in the low half and the cut times 10000 in the high half, so
    // 4649 stands for 0.4649. Comparing the whole vector also shows that it was sent exactly once.
    EXPECT_EQ(ValuesOf(ResultWindowNotice::Cut), (std::vector<std::uint32_t>{0xFFFFu | (4649u << 16)}));
}

TEST_F(TreeWindows, CutButtonsReportEveryCutAndMaskingHoldsTheCut) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no frame is drawn";
    const std::string tree = (folder / "dendrogram.dat").string();
    const OglHandle h = Keep(CreateTreeWindow(&host, 1, FileList({tree}).c_str(), 0.99f, 0));
    ASSERT_NE(h, 0);
    auto& w = dynamic_cast<COglTreeWindow&>(*WindowOf(h));
    Frame(w);
    EXPECT_EQ(ValuesOf(ResultWindowNotice::Cut), (std::vector<std::uint32_t>{0xFFFFu | (9900u << 16)}));
    // The notice from opening is dropped so that only those caused by the button are counted.
    host.Clear();
    for (int press = 0; press < 3; ++press) {
        w.findChild<QAction*>("id40018")->trigger();
        Frame(w);
    }
    // The first press takes the cut from 0.99 to 1.00 and the other two hold it at that limit, yet
    // every press reports: three notices of 10000.
    EXPECT_EQ(ValuesOf(ResultWindowNotice::Cut), (std::vector<std::uint32_t>(3, 0xFFFFu | (10000u << 16))));
    EXPECT_EQ(w.findChild<QAction*>("id40018")->toolTip(), "Increase best-cut");
    EXPECT_TRUE(w.findChild<QAction*>("id40054")->isEnabled());

    // A wheel notch moves the cut by 0.01; with a group masked it only beeps.
    QWheelEvent down(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // The handler is called directly, so the result does not depend on where the pointer is. An
    // angle of -120 is one notch towards the user and lowers the cut from 1.00 to 0.99.
    w.Wheel(&down);
    EXPECT_NEAR(w.level, 0.99f, 1e-6f);
    // This action masks a group. While the mask is on, the wheel and the lowering button below
    // must both leave the cut at 0.99.
    w.findChild<QAction*>("id40073")->trigger();
    EXPECT_NE(w.groupHideMode, 0);
    const int beeps = w.Beeps();
    w.Wheel(&down);
    EXPECT_NEAR(w.level, 0.99f, 1e-6f);
    EXPECT_EQ(w.Beeps(), beeps + 1);
    w.findChild<QAction*>("id40019")->trigger();
    EXPECT_NEAR(w.level, 0.99f, 1e-6f);
}

// Six leaves: ((1 2) 0.1, (3 4) 0.15) 0.4 and (5 6) 0.2, all joined at 0.7; cut 0.35.
const char* kSixLeaves = "0.35 0 1\n6\nL1\nL2\nL3\nL4\nL5\nL6\n1 2 0.1\n3 4 0.15\n5 6 0.2\n1 3 0.4\n1 5 0.7\n";

TEST_F(TreeWindows, ShiftDragMovesASubtreeUndoRedoAndSaveOnClose) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no frame is drawn";
    const fs::path file = scratch / "six.dat";
    // A join names a cluster by one of its leaves: "1 3 0.4" joins the pair (1 2) with the pair (3
    // 4), and "1 5 0.7" joins that four with (5 6).
    std::ofstream(file) << kSixLeaves;
    const OglHandle h = Keep(CreateTreeWindow(&host, 1, FileList({file.string()}).c_str(), -1.0f, 0));
    ASSERT_NE(h, 0);
    auto& w = dynamic_cast<COglTreeWindow&>(*WindowOf(h));
    Frame(w);
    COglTreeScene& scene = *w.CurrentTreeScene();
    // The cut of 0.35 lies above the joins at 0.1, 0.15 and 0.2 and below those at 0.4 and 0.7,
    // which leaves three pairs.
    EXPECT_EQ(Groups(h, 8), (Partition{{1, 2}, {3, 4}, {5, 6}}));
    QAction* save = w.findChild<QAction*>("id40054");
    EXPECT_FALSE(save->isEnabled());

    // The root's first child is the join at 0.7; its children are the join at 0.4 and the pair (5
    // 6). These pointers are used only up to the first accepted drop, since an edit or an undo may
    // change the tree under them.
    const CSceneNode* top = scene.Root()->children.front();
    const CSceneNode* left = top->children[0];
    const CSceneNode* pair12 = left->children[0];
    const CSceneNode* pair56 = top->children[1];
    // Draws the scene through a new locator with the window's own viewport and projection, so the
    // points match mouse positions. A join's pick name is 20000 plus its index in nodeBySequence:
    // index 3 is found under 20003. A node that is not listed gives no points, and at() in the
    // callers then throws instead of reading past the end.
    auto locate = [&](const CSceneNode* node) {
        NameLocator r(w.clientHeight);
        r.Viewport(0, 0, w.clientWidth, w.clientHeight);
        w.SetProjection(r, 0, 0, 0, nullptr);
        w.DrawScenes(r, 0);
        for (std::size_t k = 0; k < scene.nodeBySequence.size(); ++k)
            if (scene.nodeBySequence[k] == node) return r.points[static_cast<std::uint32_t>(20000 + k)];
        return std::vector<QPointF>{};
    };
    // The middle of a join's horizontal line, and a point on its stem up towards its parent.
    auto joinPoint = [&](const CSceneNode* node) {
        // A join's first two points are the ends of its horizontal line; with ends at x 100 and
        // 140 the press lands at 120.
        const auto p = locate(node);
        return ((p.at(0) + p.at(1)) / 2).toPoint();
    };
    // The third and fourth points are the stem's lower and upper ends: along is 0 at the join
    // itself and 1 at the parent's line.
    auto stemPoint = [&](const CSceneNode* node, double along) {
        const auto p = locate(node);
        return (p.at(2) + (p.at(3) - p.at(2)) * along).toPoint();
    };

    // A drop on the subtree's own descendant is refused with a beep.
    int beeps = w.Beeps();
    // Shift with the left button on a join picks up everything below it, here leaves 1 to 4.
    QTest::mousePress(w.SceneArea(), Qt::LeftButton, Qt::ShiftModifier, joinPoint(left));
    EXPECT_TRUE(w.Dragging());
    EXPECT_FALSE(w.DragOutline().empty());
    // The stem of (1 2) is part of the subtree being dragged, so accepting this drop would hang
    // the subtree below itself. The beep must come with no edit notice and nothing to save.
    QTest::mouseRelease(w.SceneArea(), Qt::LeftButton, Qt::ShiftModifier, stemPoint(pair12, 0.5));
    Flush();
    EXPECT_EQ(w.Beeps(), beeps + 1);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(ValuesOf(ResultWindowNotice::TreeEdited).empty());

    // (5 6) dropped on the stem of (1 2), above its join.
    host.Clear();
    QTest::mousePress(w.SceneArea(), Qt::LeftButton, Qt::ShiftModifier, joinPoint(pair56));
    ASSERT_TRUE(w.Dragging());
    // Copied while the button is still down, because the release ends the drag.
    const auto outline = w.DragOutline();
    // The outline holds four entries for each line segment, so the four segments expected of this
    // pair make at least 16.
    EXPECT_EQ(outline.size() % 4, 0u);
    EXPECT_GE(outline.size(), 4u * 4u);  // two leaf stems, the join line and its stem at least
    QTest::mouseRelease(w.SceneArea(), Qt::LeftButton, Qt::ShiftModifier, stemPoint(pair12, 0.6));
    Flush();
    EXPECT_FALSE(w.Dragging());
    const auto edited = ValuesOf(ResultWindowNotice::TreeEdited);
    ASSERT_EQ(edited.size(), 1u);
    // A tree edit is marked by 0xFFFE in the low half; the high half still holds the cut, 0.35
    // times 10000, which the edit has not moved.
    EXPECT_EQ(edited[0], 0xFFFEu | (3500u << 16));
    EXPECT_TRUE(save->isEnabled());
    Frame(w);
    // On an evenly spaced height scale, 0.6 of the way from 0.1 to 0.4 is about 0.28. That is
    // above the 0.2 of (5 6) and below the cut of 0.35, so both pairs fall into one group.
    EXPECT_EQ(Groups(h, 8), (Partition{{1, 2, 5, 6}, {3, 4}}));

    QAction* undo = w.findChild<QAction*>("id40057");
    undo->trigger();
    Frame(w);
    EXPECT_EQ(Groups(h, 8), (Partition{{1, 2}, {3, 4}, {5, 6}}));
    // Ending on the redone state matters: the edited tree has to be in place when the window
    // closes and saves it.
    undo->trigger();  // a second undo redoes
    Frame(w);
    EXPECT_EQ(Groups(h, 8), (Partition{{1, 2, 5, 6}, {3, 4}}));

    // Closed through the host with Yes: the edited tree goes beside the file.
    prompter->QueueMessage(MsgAnswer::Yes);
    // The question is asked inside this call, so its answer has to be queued beforehand.
    DestroyOGLWindow(h);
    // The only window is already gone, and TearDown must not destroy it again.
    handles.clear();
    ASSERT_EQ(prompter->messages(), (std::vector<std::string>{"Save changes to dendrogram?"}));
    const std::string saved = testing::ReadWholeFile(scratch / "tree_mod.dat");
    // rfind with position 0 can match only at the start, so this checks that the file begins with
    // the title line.
    EXPECT_EQ(saved.rfind("TITLE Saved tree from ZenTROVOgl\n", 0), 0u) << saved;
    // Reopened with -1, the saved file must supply the cut as well as the tree for the same groups
    // to come back.
    const OglHandle again = Keep(CreateTreeWindow(&host, 1, FileList({(scratch / "tree_mod.dat").string()}).c_str(), -1.0f, 0));
    ASSERT_NE(again, 0);
    Frame(*WindowOf(again));
    EXPECT_EQ(Groups(again, 8), (Partition{{1, 2, 5, 6}, {3, 4}}));
}

TEST_F(TreeWindows, ShiftLetGoCancelsTheDragWithoutABeep) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no frame is drawn";
    const fs::path file = scratch / "six.dat";
    std::ofstream(file) << kSixLeaves;
    const OglHandle h = Keep(CreateTreeWindow(&host, 1, FileList({file.string()}).c_str(), -1.0f, 0));
    ASSERT_NE(h, 0);
    auto& w = dynamic_cast<COglTreeWindow&>(*WindowOf(h));
    Frame(w);
    COglTreeScene& scene = *w.CurrentTreeScene();
    const CSceneNode* pair56 = scene.Root()->children.front()->children[1];
    NameLocator r(w.clientHeight);
    r.Viewport(0, 0, w.clientWidth, w.clientHeight);
    w.SetProjection(r, 0, 0, 0, nullptr);
    w.DrawScenes(r, 0);
    int sequence = 0;
    // The index found here, added to 20000, is the pick name under which the pair's join line was
    // recorded.
    for (std::size_t k = 0; k < scene.nodeBySequence.size(); ++k)
        if (scene.nodeBySequence[k] == pair56) sequence = static_cast<int>(k);
    const auto& p = r.points[static_cast<std::uint32_t>(20000 + sequence)];
    const QPoint at = ((p.at(0) + p.at(1)) / 2).toPoint();
    QTest::mousePress(w.SceneArea(), Qt::LeftButton, Qt::ShiftModifier, at);
    ASSERT_TRUE(w.Dragging());
    // The move keeps the left button down but carries no modifier, which is how letting go of
    // Shift in the middle of a drag reaches the window.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(5, 5)), w.SceneArea()->mapToGlobal(QPointF(at + QPoint(5, 5))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    w.MouseMove(&move);
    EXPECT_FALSE(w.Dragging());
    // Counted after the drag was cancelled, so the comparison covers the release alone: with no
    // drag left it must not act as a refused drop.
    const int beeps = w.Beeps();
    QTest::mouseRelease(w.SceneArea(), Qt::LeftButton, Qt::NoModifier, at + QPoint(5, 5));
    EXPECT_EQ(w.Beeps(), beeps);
}

TEST_F(TreeWindows, PseudoPieFilesAndALinkedPieWindowFollowingTheCut) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no frame is drawn";
    std::vector<std::string> names;
    // All three inputs are copies with the same file name in different folders, so the numbers in
    // the output names come from their place in the list.
    for (const char* sub : {"a", "b", "c"}) {
        fs::create_directories(scratch / sub);
        fs::copy_file(folder / "dendrogram.dat", scratch / sub / "dendrogram.dat");
        names.push_back((scratch / sub / "dendrogram.dat").string());
    }
    const std::string list = FileList(names);
    // Without a parent the call only writes the files and returns no window. Each file goes beside
    // its own input; the first has no number and the later ones count from 1.
    EXPECT_EQ(CreatePseudoPieWindow1(nullptr, 3, list.c_str(), 0, 0, 0, 0, -1.0f, 0, 0), 0);
    EXPECT_TRUE(fs::exists(scratch / "a" / "pseudo_pie.dat"));
    EXPECT_TRUE(fs::exists(scratch / "b" / "pseudo_pie1.dat"));
    EXPECT_TRUE(fs::exists(scratch / "c" / "pseudo_pie2.dat"));
    EXPECT_EQ(testing::ReadWholeFile(scratch / "a" / "pseudo_pie.dat").substr(0, 17), "KEYTABLE A B C D ");

    // The 1 before the last argument links this window to the tree; the call above passed 0 there.
    const OglHandle pie = Keep(CreatePseudoPieWindow1(&host, 1, FileList({names[0]}).c_str(), 0, 0, 0, 0, -1.0f, 1, 0));
    ASSERT_NE(pie, 0);
    EXPECT_EQ(LinkedWindowOf(LinkedKind::Pie), pie);
    auto& pieWindow = dynamic_cast<COglPieWindow&>(*WindowOf(pie));
    EXPECT_EQ(pieWindow.CurrentPieScene()->PieCount(), 24);
    Frame(pieWindow);

    // Opened on the same file as the pies, so item numbers mean the same in both windows.
    const OglHandle tree = Keep(CreateTreeWindow(&host, 1, FileList({names[0]}).c_str(), -1.0f, 0));
    ASSERT_NE(tree, 0);
    auto& treeWindow = dynamic_cast<COglTreeWindow&>(*WindowOf(tree));
    Frame(treeWindow);
    // The cut lowered until the groups change.
    for (int press = 0; press < 22; ++press) treeWindow.findChild<QAction*>("id40019")->trigger();
    // Twenty-two steps of 0.01 lower the cut by about 0.22 in all.
    Frame(treeWindow);
    const auto items = treeWindow.CurrentTreeScene()->GetItemTable();
    ASSERT_EQ(items.size(), 24u);
    int largest = 0;
    for (const ItemGroup& item : items) largest = std::max(largest, item.group);
    // Guards the loop below: the group numbers must run past 4, so the pies are not merely
    // compared with a grouping that the lower cut left alone.
    EXPECT_GT(largest, 4);
    Frame(pieWindow);
    for (const ItemGroup& item : items) {
        host.Clear();
        // Finding an item also sends a pie notice with the item and its group. The host is cleared
        // for each item, so exactly one notice is expected, and its group must be the tree's
        // current one.
        ASSERT_EQ(FindItemBySeq(pie, item.number, 1, 0), 1);
        Flush();
        const auto picks = ValuesOf(ResultWindowNotice::Pie);
        ASSERT_EQ(picks.size(), 1u) << item.number;
        EXPECT_EQ(picks[0], PackHalves(static_cast<std::uint32_t>(item.number), static_cast<std::uint32_t>(item.group)));
    }
    DestroyOGLWindow(pie);
    // Taken off the list because it was destroyed above; the tree window stays for TearDown.
    handles.erase(std::find(handles.begin(), handles.end(), pie));
    EXPECT_EQ(LinkedWindowOf(LinkedKind::Pie), 0);
}

// The three-dimensional window linked to the dendrogram takes the same groups at every cut.
TEST_F(TreeWindows, ALinkedThreeDimensionalWindowFollowsTheCut) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no frame is drawn";
    const OglHandle view = Keep(CreateThreeDTreeWindow(&host, 1, FileList({(folder / "mmds.dat").string()}).c_str(), 0.01f,
                                                       2.5f, 0, 1, 0));
    ASSERT_NE(view, 0);
    EXPECT_EQ(LinkedWindowOf(LinkedKind::ThreeDTree), view);
    const OglHandle tree = Keep(CreateTreeWindow(&host, 1, FileList({(folder / "dendrogram.dat").string()}).c_str(), -1.0f, 0));
    ASSERT_NE(tree, 0);
    auto& treeWindow = dynamic_cast<COglTreeWindow&>(*WindowOf(tree));
    Frame(treeWindow);
    // The first round compares the groups as opened, the second after 22 lowering steps, so both
    // the initial link and later changes are covered.
    for (int lowered : {0, 22}) {
        for (int press = 0; press < lowered; ++press) treeWindow.findChild<QAction*>("id40019")->trigger();
        Frame(treeWindow);
        Partition fromTree;
        std::map<int, std::set<int>> members;
        for (const ItemGroup& item : treeWindow.CurrentTreeScene()->GetItemTable()) members[item.group].insert(item.number);
        for (const auto& [group, set] : members) fromTree.insert(set);
        // A single group holding every item could match without the link following anything, so at
        // least two are required.
        EXPECT_GT(fromTree.size(), 1u);
        // A stride of 24 fits both extremes for 24 items: 24 groups of one, or one group of 24.
        EXPECT_EQ(Groups(view, 24), fromTree) << "after lowering the cut " << lowered << " times";
    }
    DestroyOGLWindow(view);
    handles.erase(std::find(handles.begin(), handles.end(), view));
    EXPECT_EQ(LinkedWindowOf(LinkedKind::ThreeDTree), 0);
}

// No frame is drawn here, so the test also runs without a display: the grid and the mode are read
// from the window's own state.
TEST_F(TreeWindows, PieGridAndTheFirstToggleFromColumns) {
    const fs::path file = scratch / "pie.dat";
    {
        std::ofstream out(file);
        // After the name comes the number of slices, then a slice number and its share for each:
        // here two halves.
        for (int i = 1; i <= 25; ++i) out << "W" << i << " 2 1 0.5 2 0.5\n";
    }
    SetInitialParam1(1.0f, 1.0f, 0, 0, 0, 0, 0);
    const OglHandle h = Keep(CreatePieWindow(&host, 1, FileList({file.string()}).c_str(), 1, 0, 0, 0));
    ASSERT_NE(h, 0);
    auto& w = dynamic_cast<COglPieWindow&>(*WindowOf(h));
    // Six columns by five rows give 30 cells for the 25 pies, wider than tall like the 640 x 480
    // host.
    EXPECT_EQ(w.pieColumns, 6);
    EXPECT_EQ(w.pieRows, 5);
    EXPECT_EQ(w.sceneMode, 1);
    w.findChild<QAction*>("id40035")->trigger();  // the scene starts in pies: the first toggle agrees
    EXPECT_EQ(w.sceneMode, 1);
    // Window and scene agree after the first toggle, so this one really changes the mode.
    w.findChild<QAction*>("id40035")->trigger();
    EXPECT_EQ(w.sceneMode, 0);

    const fs::path one = scratch / "one.dat";
    std::ofstream(one) << "Only 1 1 1.0\n";
    // This parent is local to the test, so its window must be destroyed before the test returns;
    // TearDown would come after the parent is gone.
    QWidget narrow;
    narrow.resize(60, 600);
    narrow.show();
    Flush();
    SetInitialParam1(0.0f, 1.0f, 0, 0, 0, 0, 0);
    const OglHandle single = Keep(CreatePieWindow(&narrow, 1, FileList({one.string()}).c_str(), 0, 1, 0, 0));
    ASSERT_NE(single, 0);
    auto& s = dynamic_cast<COglPieWindow&>(*WindowOf(single));
    // Even in a host only 60 pixels wide the grid must keep at least one column and one row.
    EXPECT_EQ(s.pieColumns, 1);
    EXPECT_EQ(s.pieRows, 1);
    DestroyOGLWindow(single);
    handles.pop_back();
}

TEST_F(TreeWindows, SilhouetteChannelsAndABarPick) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no frame is drawn";
    const std::string file = (folder / "silhouettes.dat").string();
    const OglHandle h = Keep(CreateSilhouetteWindow(&host, 1, FileList({file}).c_str(), 2, 0, 0));
    ASSERT_NE(h, 0);
    auto& w = dynamic_cast<COglSilhouetteWindow&>(*WindowOf(h));
    Frame(w);
    // A multiset keeps repeats. Together, 24 entries and 24 distinct values show that every line
    // sits in exactly one channel of one cluster.
    std::multiset<int> lines;
    for (int cluster = 1; cluster <= 4; ++cluster)
        for (int channel = 1; channel <= 20; ++channel) {
            // Made anew for each channel so nothing is carried over from the last call; zeros mark
            // unused places, and 30 is more than all 24 lines need.
            std::vector<std::int32_t> out(30, 0);
            EXPECT_EQ(GetSilhouetteChannel(h, out.data(), cluster, channel, 30), 0);
            for (std::int32_t v : out)
                if (v) lines.insert(v);
        }
    EXPECT_EQ(lines.size(), 24u);
    EXPECT_EQ(std::set<int>(lines.begin(), lines.end()).size(), 24u);

    // Points over the lower left panel (the third cluster of a 2 x 2 grid) pick its bars.
    host.Clear();
    // Samples the panel on a grid 3 pixels apart across and 6 down. Points that miss a bar may add
    // nothing, so the check below that some bar was hit keeps the loop over the picks from passing
    // on an empty list.
    for (int x = 2; x < w.clientWidth / 2; x += 3)
        for (int y = w.clientHeight / 2 + 2; y < w.clientHeight; y += 6) w.Pick(x, y, false, false);
    Flush();
    const auto bars = ValuesOf(ResultWindowNotice::SilhouetteBar);
    ASSERT_FALSE(bars.empty());
    for (std::uint32_t v : bars) {
        // The low half is the cluster and the high half the channel, which runs from 1 to 20 as in
        // the loops above.
        EXPECT_EQ(v & 0xFFFFu, 3u);
        EXPECT_GE(v >> 16, 1u);
        EXPECT_LE(v >> 16, 20u);
    }
    // Zooming out shows more panels, zooming in from 2 a single one.
    w.findChild<QAction*>("id40034")->trigger();
    EXPECT_EQ(w.gridSize, 3);
    // The grid size goes from 3 back to 2 and then to 1 with these two presses.
    w.findChild<QAction*>("id40033")->trigger();
    w.findChild<QAction*>("id40033")->trigger();
    EXPECT_EQ(w.gridSize, 1);
}

}  // namespace
}  // namespace trov::views
