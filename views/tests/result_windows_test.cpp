/*
 * Drives the result windows through their exported functions, simulated mouse and key input and
 * menu commands, then checks the window, its scene and what the host was told. The ResultWindows
 * fixture gives each test a shown host, a home folder of its own and the engine's scree file, and
 * destroys the windows whose handles were recorded. A click travels from the scene area through a
 * pick to the host, whose recorded values the tests read back, clearing them between steps. Items
 * are numbered from 1 towards the host but from 0 in the scene's order. The tests at the end cover
 * creation parameters, which are shared by the whole process.
 */
#include <GL/gl.h>

#include <QAction>
#include <QOpenGLWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QProcess>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/scripted_prompter.h"
#include "views/core/colour_file.h"
#include "views/core/pick_renderer.h"
#include "views/core/point_plots.h"
#include "views/gl_renderer.h"
#include "views/tests/window_test_support.h"
#include "views/testing/engine_fixture.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;
using testing::Click;
using testing::FileList;
using testing::Flush;
using testing::WaitUntil;
using testing::GlSelectRenderer;
using testing::NearestHit;
using testing::ItemPoint;
using testing::RecordingHost;
using testing::WindowOf;

// Windows made through Open are destroyed in TearDown. A test that creates one with another export
// has to push the handle itself, or the window outlives the test's home folder.
class ResultWindows : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::EngineFixtureFolder();
        // A fatal failure in SetUp keeps the test body from running, so the tests can take the
        // folder for granted.
        ASSERT_FALSE(folder.empty()) << "the cluster program made no result folder";
        scree = (folder / "scree.dat").string();
        // A per-user folder of this test alone: tests of this program run side by side.
        std::string templ = (fs::temp_directory_path() / "views_home_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable string; templ
        // holds the real folder name only after this call.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        home = templ;
        setenv("TROV_HOME", home.c_str(), 1);
        // These defaults belong to the process, not to a window, so values left by an earlier test
        // are overwritten before any window is made.
        SetInitialParam1(0.0f, 1.0f, 0, 0, 0, 0, 0);
        host.show();
        Flush();
    }
    void TearDown() override {
        // Windows go before the folder: destroying one writes its colour file into the home
        // folder, as CreateCountAndDestroy shows.
        for (OglHandle h : handles) DestroyOGLWindow(h);
        fs::remove_all(home);
    }
    // Returns 0 when the window is refused and then records nothing, so a test may also use it for
    // the failing cases. Flush lets pending events finish before the test looks at the window.
    OglHandle Open(int count, const std::vector<std::string>& names, int hideToolbar = 0) {
        const std::string list = FileList(names);
        const OglHandle h = CreateScreeWindow(&host, count, list.c_str(), 0.01f, hideToolbar);
        if (h) handles.push_back(h);
        Flush();
        return h;
    }
    fs::path folder, home;
    std::string scree;
    RecordingHost host;
    std::vector<OglHandle> handles;
};

TEST_F(ResultWindows, CreateCountAndDestroy) {
    const OglHandle h = Open(7, std::vector<std::string>(7, scree));
    ASSERT_NE(h, 0);
    // Seven names were passed, but a window holds at most five scenes.
    EXPECT_EQ(WindowOf(h)->SceneCount(), 5);
    EXPECT_EQ(Open(0, {scree}), 0);
    EXPECT_EQ(CreateScreeWindow(nullptr, 1, FileList({scree}).c_str(), 0.01f, 0), 0);
    EXPECT_EQ(Open(1, {(folder / "absent.dat").string()}), 0);
    EXPECT_EQ(Open(1, {(folder / "correlations.txt").string()}), 0);  // not a scree file
    EXPECT_EQ(CreateTreeWindow(&host, 1, FileList({scree}).c_str(), 0.5f, 0), 0);  // not a tree file

    // A name far longer than the old platform's limit is still read whole.
    const fs::path deep = fs::temp_directory_path() / std::string(200, 'd') / std::string(120, 'e');
    // The long path is made of two nested folders, of 200 and 120 characters, because a single
    // folder name on common Linux file systems may not exceed 255 bytes.
    fs::create_directories(deep);
    fs::copy_file(scree, deep / "scree.dat", fs::copy_options::overwrite_existing);
    const OglHandle longName = Open(2, {scree, (deep / "scree.dat").string()});
    ASSERT_NE(longName, 0);
    EXPECT_EQ(WindowOf(longName)->SceneCount(), 2);
    fs::remove_all(fs::temp_directory_path() / std::string(200, 'd'));

    // An unusual colour is set so the file written on destruction can be told from one holding
    // defaults.
    WindowOf(h)->foreground = {250, 240, 230, 255};
    DestroyOGLWindow(h);
    EXPECT_EQ(WindowOf(h), nullptr);
    EXPECT_TRUE(fs::exists(home / kTreeColourFile));
    // Three components with two spaces and the line end make exactly 12 characters; the fourth
    // component, 255, is not on that line.
    EXPECT_EQ(testing::ReadWholeFile(home / kTreeColourFile).substr(0, 12), "250 240 230\n");
    std::int32_t items[4] = {};
    // A handle whose window is gone must make the exports answer 0. TearDown depends on this too,
    // since h is still in handles and gets destroyed once more.
    EXPECT_EQ(ResizeOGLWindow(h), 0);
    EXPECT_EQ(GetSelections(h, items, items, 4), 0);
    EXPECT_EQ(FindItemBySeq(h, 1, 1, 0), 0);
    EXPECT_EQ(ResetViews(h), 0);
    DestroyOGLWindow(h);  // a second time does nothing
}

// The engine's scree plot of 13 components: each component number on the axis stands under
// the point of that component, on a tick, and the labels are whole numbers.
TEST_F(ResultWindows, TheScreeAxisLabelsStandAtTheirComponents) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no frame is drawn";
    const OglHandle h = Open(1, {scree});
    ASSERT_NE(h, 0);
    auto& w = dynamic_cast<COgl2DWindow&>(*WindowOf(h));
    const COglScene& s = *w.CurrentSceneObject();
    const int n = static_cast<int>(s.order.size());
    ASSERT_EQ(n, 13);
    const testing::FrameRecorder frame = testing::RecordFrame(w);
    // The axis line: the longest level line at the bottom of the plot.
    QLineF axis;
    // Screen y grows downwards, so the larger y1 is the lower line. A level line replaces the
    // candidate when it is no more than half a pixel shorter and not higher up, starting from an
    // empty line of length 0.
    for (const QLineF& l : frame.lines)
        if (std::abs(l.dy()) < 0.5 && std::abs(l.dx()) > std::abs(axis.dx()) - 0.5 && l.y1() >= axis.y1()) axis = l;
    // Guards against having settled on a tick or another short stroke, which would make the
    // positions below meaningless.
    ASSERT_GT(std::abs(axis.dx()), 50.0);
    // The line may have been drawn in either direction.
    const double left = std::min(axis.x1(), axis.x2()), right = std::max(axis.x1(), axis.x2());
    std::vector<double> ticks;
    // A tick is an upright line whose upper end touches the axis, within half a pixel.
    for (const QLineF& l : frame.lines)
        if (std::abs(l.dx()) < 0.5 && std::abs(std::min(l.y1(), l.y2()) - axis.y1()) < 0.5) ticks.push_back(l.x1());
    int labelled = 0;
    for (const auto& t : frame.texts) {
        // Text above the axis and text with anything but digits, such as a title, is not an axis
        // label.
        if (t.at.y() <= axis.y1() + 1 || t.text.find_first_not_of("0123456789") != std::string::npos) continue;
        const int c = std::stoi(t.text);
        // A text's position is its left edge, so half its estimated width is added: two digits at
        // an average of 8 pixels add 8.
        const double centre = t.at.x() + t.text.size() * w.textMetrics.averageCharWidth / 2.0;
        // Component c stands c/n of the way along. On an axis from 100 to 750 with 13 components,
        // label 4 belongs at 100 + 650 * 4 / 13 = 300.
        const double where = left + (right - left) * c / n;
        EXPECT_NEAR(centre, where, 1.5) << "label " << t.text << " stands at component " << (centre - left) / (right - left) * n;
        // Label 0 marks the start of the axis and has no point; component c is at index c - 1.
        if (c >= 1) EXPECT_NEAR(centre, testing::ItemPoint(w, *s.order[static_cast<std::size_t>(c - 1)]).x(), 2.0) << t.text;
        EXPECT_TRUE(std::any_of(ticks.begin(), ticks.end(), [&](double x) { return std::abs(x - where) < 0.75; }))
            << "no tick at " << t.text;
        ++labelled;
    }
    // Without this the test would pass even if no text had been recognised as a label.
    EXPECT_GE(labelled, 4);
}

TEST_F(ResultWindows, ClicksPostInOrder) {
    const OglHandle h = Open(1, {scree});
    ASSERT_NE(h, 0);
    COglWindow& w = *WindowOf(h);
    COglScene& s = *w.CurrentSceneObject();
    Click(w, ItemPoint(w, *s.order[1]));
    EXPECT_EQ(host.values, (std::vector<std::uint32_t>{2}));
    host.Clear();
    Click(w, ItemPoint(w, *s.order[1]), Qt::ControlModifier);
    // Control on the selected item takes it back: the first value carries all ones in the high
    // half and item 2 in the low half, sent as Unpicked, and the plain number follows.
    EXPECT_EQ(host.values, (std::vector<std::uint32_t>{0xFFFF0002u, 2}));
    EXPECT_EQ(host.notices[0], ResultWindowNotice::Unpicked);
    host.Clear();
    Click(w, ItemPoint(w, *s.order[4]));
    // Shift extends from the last clicked item to this one, here backwards: indices 1 to 4 end up
    // selected, both ends included.
    Click(w, ItemPoint(w, *s.order[1]), Qt::ShiftModifier);
    // Filled with -1 and longer than the 13 asked for, so a write past the caller's length would
    // show at index 13.
    std::vector<std::int32_t> selected(20, -1), flags(20, -1);
    GetSelections(h, selected.data(), flags.data(), 13);
    EXPECT_EQ(std::vector<std::int32_t>(selected.begin(), selected.begin() + 8), (std::vector<std::int32_t>{0, 1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(selected[13], -1);  // nothing past the caller's length
    EXPECT_EQ(flags[13], -1);
    // A click on nothing picks nothing.
    host.Clear();
    Click(w, QPoint(3, 3));
    EXPECT_TRUE(host.values.empty());
}

TEST_F(ResultWindows, TheSecondSmallSceneBecomesCurrent) {
    const OglHandle h = Open(2, {scree, scree});
    ASSERT_NE(h, 0);
    COglWindow& w = *WindowOf(h);
    EXPECT_FLOAT_EQ(w.StripFraction(), 0.33f);
    // Three quarters across falls in the second of the two small scenes, and a tenth of the height
    // is well inside the strip, which takes up 0.33 of it.
    Click(w, QPoint(w.clientWidth * 3 / 4, static_cast<int>(w.clientHeight * 0.1)));
    ASSERT_EQ(host.values.size(), 1u);
    EXPECT_EQ(host.notices[0], ResultWindowNotice::Scene);
    // The host is told scene 2, counting from 1, while the window's own index is 1.
    EXPECT_EQ(host.values[0], 2u);
    EXPECT_EQ(w.CurrentSceneIndex(), 1);
    host.Clear();
    Click(w, QPoint(w.clientWidth * 3 / 4, static_cast<int>(w.clientHeight * 0.1)));  // already current
    EXPECT_TRUE(host.values.empty());
    // Items of the current scene are picked in the main view below the strip.
    COglScene& s = *w.CurrentSceneObject();
    Click(w, ItemPoint(w, *s.order[2]));
    EXPECT_EQ(host.values, (std::vector<std::uint32_t>{3}));
}

TEST_F(ResultWindows, CommandsByObjectName) {
    const OglHandle h = Open(1, {scree});
    ASSERT_NE(h, 0);
    COglWindow& w = *WindowOf(h);
    QAction* zoomIn = w.findChild<QAction*>("id40033");
    ASSERT_NE(zoomIn, nullptr);
    EXPECT_EQ(zoomIn->text(), "Zoom &In");
    // At the upper limit zooming in must change nothing; likewise 0.1 is the lower limit further
    // down.
    w.zoom = 300.0f;
    zoomIn->trigger();
    EXPECT_FLOAT_EQ(w.zoom, 300.0f);
    w.zoom = 1.0f;
    zoomIn->trigger();
    // One step multiplies by 1.1.
    EXPECT_FLOAT_EQ(w.zoom, 1.1f);
    w.zoom = 0.1f;
    w.findChild<QAction*>("id40034")->trigger();
    EXPECT_FLOAT_EQ(w.zoom, 0.1f);

    QAction* toolbar = w.findChild<QAction*>("id40086");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->text(), "&Show Toolbar");
    EXPECT_TRUE(toolbar->isChecked());
    const int height = w.SceneArea()->height();
    // The scene area starts below the toolbar, so this is the height the area gains when the
    // toolbar is hidden.
    const int top = w.sceneTop;
    EXPECT_GT(top, 0);
    toolbar->trigger();
    // The new layout takes effect through events, so the geometry is read only after they have
    // been handled.
    Flush();
    EXPECT_EQ(w.sceneTop, 0);
    EXPECT_EQ(w.SceneArea()->height(), height + top);
    toolbar->trigger();
    Flush();
    EXPECT_EQ(w.SceneArea()->height(), height);
    // The window's own copy of the height has to follow the widget, because positions such as the
    // strip clicks are worked out from it.
    EXPECT_EQ(w.clientHeight, height);
    EXPECT_TRUE(toolbar->isChecked());

    QAction* wheel = w.findChild<QAction*>("id40078");
    wheel->trigger();
    // The command switches the divisor between 120 and 12. One notch of an ordinary wheel is 120
    // in Qt's units, so the same turn counts ten times as much.
    EXPECT_EQ(w.WheelDivisor(), 12.0f);
    EXPECT_TRUE(wheel->isChecked());
    wheel->trigger();
    EXPECT_EQ(w.WheelDivisor(), 120.0f);
    // The scree window swallows Find Item and has no axis or line items.
    EXPECT_FALSE(w.findChild<QAction*>("id40085")->isEnabled());
    EXPECT_FALSE(w.PopupMenu()->actions().contains(w.findChild<QAction*>("id40050")));
    EXPECT_FALSE(w.PopupMenu()->actions().contains(w.Action(40111)));
}

TEST_F(ResultWindows, FindItemByLabel) {
    // Labels that repeat: the engine's scree file with its labels doubled.
    const fs::path file = fs::path(::testing::TempDir()) / "scree_twice.dat";
    // The five items are labelled A, B, A, B, A, so a search can pass over one match and still
    // find another.
    std::ofstream(file) << "TITLE Scree plot\nA 3 4 9.0\nB 3 4 5.0\nA 3 7 1.0\nB 3 7 0.5\nA 3 7 0.1\n";
    const OglHandle h = Open(1, {file.string()});
    ASSERT_NE(h, 0);
    COglWindow& w = *WindowOf(h);
    // With 1 as the last argument the first A is passed over, and the match is the third item:
    // index 2 in the order, 3 for the host. The lower-case "a" matches because the search ignores
    // case here.
    EXPECT_EQ(FindItemByLabel(h, "a", 1, 0, 0, 1), 1);
    Flush();
    EXPECT_EQ(w.CurrentSceneObject()->order[2]->selected, 1);
    EXPECT_EQ(w.CurrentSceneObject()->order[0]->selected, 0);
    EXPECT_EQ(host.values, (std::vector<std::uint32_t>{3}));
    EXPECT_NE(w.TipText().find("A: "), std::string::npos);
    EXPECT_EQ(FindItemByLabel(h, "a", 1, 0, 1, 0), 0);  // case-sensitive: no "a"
    // A last argument far beyond the five items finds nothing and must not read past the list.
    EXPECT_EQ(FindItemByLabel(h, "A", 1, 0, 0, 4096), 0);
    EXPECT_EQ(FindItemByLabel(h, "A", 1, 0, 0, 0), 1);
    EXPECT_EQ(FindItemBySeq(h, 5, 1, 1), 1);
    EXPECT_EQ(w.CurrentSceneObject()->order[4]->selected, 1);
    // Sequence numbers count from 1, so 5 is the last item and 6 does not exist.
    EXPECT_EQ(FindItemBySeq(h, 6, 1, 1), 0);
}

TEST_F(ResultWindows, GroupsResizeAndHover) {
    // A regression window: the hover box over the point read as (3.0, 7.5) shows data units.
    const fs::path file = fs::path(::testing::TempDir()) / "linear_plot.dat";
    // The header supplies the axis names that the hover text must show, and the item rows hold x,
    // y, a number and the label. The stream closes at the end of the statement, before the window
    // reads the file.
    std::ofstream(file) << "phi psi\n1.5 0.25\n0.1 0.02 0.93\n3\n0 1 1 a\n3.0 7.5 2 b\n100 2 1 c\n";
    const std::string list = FileList({file.string()});
    const OglHandle h = CreateRegresLineWindow(&host, 1, list.c_str(), 0.01f, 0, 0, -1, -1);
    ASSERT_NE(h, 0);
    handles.push_back(h);
    Flush();
    COglWindow& w = *WindowOf(h);
    const QPoint at = ItemPoint(w, *w.CurrentSceneObject()->order[1]);
    // Built by hand with no button held, so the window takes it as plain movement and not as a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), w.SceneArea()->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w.SceneArea(), &move);
    // Called directly, which spares the test the real wait.
    w.HoverTimer();  // the mouse has rested for a second
    EXPECT_EQ(w.CurrentSceneObject()->hoverText, " b (phi:3.000 psi:7.500) ");
    EXPECT_EQ(w.CurrentSceneObject()->order[1]->selected, 0);  // hovering selects nothing
    EXPECT_TRUE(w.findChild<QAction*>("id40087")->isChecked());
    w.findChild<QAction*>("id40087")->trigger();  // "Show &Line" toggles without reloading
    EXPECT_EQ(w.optionFlag1, 0);

    float value = 0;
    GetGroups(h, &value, nullptr, 5, 0);
    EXPECT_FLOAT_EQ(value, -1.0f);  // no groups in this kind
    host.resize(700, 500);
    // A shown window's new size arrives from the window system.
    ASSERT_TRUE(WaitUntil([&] { return host.size() == QSize(700, 500); })) << host.width() << "x" << host.height();
    // Fits the window to the host's current size, so the host must have reached its new size
    // first. The second call finds nothing left to change and must still answer 0.
    EXPECT_EQ(ResizeOGLWindow(h), 0);
    EXPECT_EQ(ResizeOGLWindow(h), 0);
    // The outcome of the wait is ignored because the comparison after it reports a mismatch with
    // both rectangles.
    WaitUntil([&] { return w.geometry() == host.rect(); });
    EXPECT_EQ(w.geometry(), host.rect());
}

// At 20000 items a pick is made on the CPU: no frame is drawn for it.
TEST_F(ResultWindows, APickOfTwentyThousandItemsDrawsNoFrame) {
    const fs::path file = fs::path(::testing::TempDir()) / "score_20000.dat";
    {
        // The inner block closes the stream, so all rows are on disk before the window opens the
        // file.
        std::ofstream out(file);
        // The items form a grid of 200 columns and 100 rows. Item i = 12345 is in column 145 and
        // row 61, so it lies at 145/400 - 0.25 = 0.1125 and 61/200 - 0.25 = 0.055.
        for (int i = 0; i < 20000; ++i)
            out << "P" << i + 1 << " 1 " << i % 5 + 1 << " " << (i % 200) / 400.0 - 0.25 << " " << (i / 200) / 200.0 - 0.25 << "\n";
    }
    const std::string list = FileList({file.string()});
    const OglHandle h = CreateScoreWindow(&host, 1, list.c_str(), 0.002f, 0);
    ASSERT_NE(h, 0);
    handles.push_back(h);
    Flush();
    COglWindow& w = *WindowOf(h);
    // Counted after Flush, so a paint still pending from creation is not blamed on the pick.
    const int frames = w.FramesDrawn();
    const CSceneNode& item = *w.CurrentSceneObject()->order[12345];
    const QPoint at = ItemPoint(w, item);
    EXPECT_EQ(w.Pick(at.x(), at.y(), false, false), 0);
    EXPECT_EQ(w.FramesDrawn(), frames);
    // The item under the pointer or a neighbour a pixel away: exactly one is selected and told.
    int selected = 0;
    for (const CSceneNode* n : w.CurrentSceneObject()->order) selected += n->selected;
    EXPECT_EQ(selected, 1);
    Flush();
    ASSERT_EQ(host.values.size(), 1u);
    // Index 12345 is number 12346. A neighbour in the next row is 200 numbers away and one more to
    // the side makes 201, which is the allowance.
    EXPECT_NEAR(static_cast<double>(host.values[0]), 12346.0, 201.0);
}

TEST_F(ResultWindows, KeysAndMouseModes) {
    const OglHandle h = Open(1, {scree});
    ASSERT_NE(h, 0);
    COglWindow& w = *WindowOf(h);
    QTest::keyPress(w.SceneArea(), Qt::Key_Shift);
    // Shift changes the mode only while it is held: 0x10 when pressed, back to 0x1 on release.
    EXPECT_EQ(w.MouseMode(), 0x10u);
    QTest::keyRelease(w.SceneArea(), Qt::Key_Shift);
    EXPECT_EQ(w.MouseMode(), 0x1u);
    QTest::keyPress(w.SceneArea(), Qt::Key_Q);
    Flush();
    // The letter is passed on to the host, whereas the Shift press before it was not.
    EXPECT_EQ(host.keys, (std::vector<int>{Qt::Key_Q}));
    w.Command(40115);  // swapped buttons: Shift gives the rubber band
    QTest::keyPress(w.SceneArea(), Qt::Key_Shift);
    EXPECT_EQ(w.MouseMode(), 0x1u);
    QTest::keyRelease(w.SceneArea(), Qt::Key_Shift);
    EXPECT_EQ(w.MouseMode(), 0x10u);
}

TEST_F(ResultWindows, DragZoomsToTheRectangleUpTo300) {
    const OglHandle h = Open(1, {scree});
    ASSERT_NE(h, 0);
    COglWindow& w = *WindowOf(h);
    QTest::mousePress(w.SceneArea(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(w.SceneArea(), QPoint(300, 250));
    QTest::mouseRelease(w.SceneArea(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
    // The rectangle is 200 by 150 pixels, a small part of the view, so filling the view with it
    // more than doubles the zoom.
    EXPECT_GT(w.zoom, 2.0f);
    // An 11 by 12 pixel rectangle magnifies many times over, and doing it twice would go far
    // beyond 300 if the zoom were not held there.
    QTest::mousePress(w.SceneArea(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseRelease(w.SceneArea(), Qt::LeftButton, Qt::NoModifier, QPoint(111, 112));
    QTest::mousePress(w.SceneArea(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseRelease(w.SceneArea(), Qt::LeftButton, Qt::NoModifier, QPoint(111, 112));
    EXPECT_FLOAT_EQ(w.zoom, 300.0f);
}

// CPU picking answers what OpenGL selection answers, on and around every item and elsewhere.
TEST_F(ResultWindows, CpuPickingMatchesOpenGlSelection) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no OpenGL context is made";
    const OglHandle h = Open(1, {scree});
    ASSERT_NE(h, 0);
    COglWindow& w = *WindowOf(h);
    w.SceneArea()->repaint();
    auto* area = qobject_cast<QOpenGLWidget*>(w.SceneArea());
    ASSERT_NE(area, nullptr);
    std::vector<QPoint> points;
    for (const CSceneNode* item : w.CurrentSceneObject()->order) {
        const QPoint p = ItemPoint(w, *item);
        // Six horizontal and five vertical offsets give 30 probes per item, some on the glyph and
        // some beside it, so the edges are compared as well as the centres.
        for (int dx : {-9, -7, -3, 0, 4, 8})
            for (int dy : {-8, -2, 0, 6, 9}) points.push_back(p + QPoint(dx, dy));
    }
    for (int x = 0; x < w.clientWidth; x += 37)
        for (int y = 0; y < w.clientHeight; y += 41) points.push_back({x, y});
    GlyphLists noText;
    int agreeing = 0, hitsFound = 0;
    for (const QPoint& p : points) {
        PickRenderer cpu;
        // The name stack has to be set up before drawing, and the hit buffer is read after Finish,
        // which also returns the number of hits.
        cpu.InitNames();
        w.DrawForPick(cpu, p.x(), p.y());
        const int cpuHits = cpu.Finish();

        // The OpenGL calls below act on whichever context is current, so the area's own must be
        // made current first and released after the pass.
        area->makeCurrent();
        std::vector<GLuint> buffer(4096);
        // The buffer must be handed over before entering selection mode; OpenGL refuses the call
        // once that mode is active.
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        GlSelectRenderer gl(noText);
        gl.InitNames();
        w.DrawForPick(gl, p.x(), p.y());
        // Leaving selection mode is what returns the hit count, so the buffer is meaningful only
        // after this.
        const int glHits = glRenderMode(GL_RENDER);
        area->doneCurrent();
        const std::vector<std::uint32_t> glBuffer(buffer.begin(), buffer.end());
        // Both buffers are reduced to their nearest hit, the part that decides what is picked, and
        // not compared word for word.
        const auto a = NearestHit(cpuHits, cpu.Buffer());
        const auto b = NearestHit(glHits, glBuffer);
        EXPECT_EQ(a, b) << "at " << p.x() << "," << p.y();
        agreeing += a == b;
        hitsFound += b.second != 0;
    }
    // Two pickers that found nothing anywhere would also agree, so more hits than there are items
    // are required.
    EXPECT_GT(hitsFound, 13);
    EXPECT_EQ(agreeing, static_cast<int>(points.size()));
    // Clicks on the items pick them, in order.
    for (std::size_t i = 0; i < w.CurrentSceneObject()->order.size(); ++i) {
        host.Clear();
        Click(w, ItemPoint(w, *w.CurrentSceneObject()->order[i]));
        ASSERT_EQ(host.values.size(), 1u) << i;
        EXPECT_EQ(host.values[0], i + 1);
    }
}

TEST_F(ResultWindows, PrintsTwoPagesOfTheSceneArea) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no OpenGL context is made";
    // A negative result means the program could not be run at all; any exit code of its own is
    // zero or more.
    if (QProcess::execute("pdfinfo", {"-v"}) < 0) GTEST_SKIP() << "poppler-utils is not installed";
    auto prompter = std::make_shared<ScriptedPrompter>();
    auto old = SetPrompter(prompter);
    // Run with the toolbar shown and hidden, because the printed image must have the size of the
    // scene area in both cases.
    for (int hidden : {0, 1}) {
        const OglHandle h = Open(1, {scree}, hidden);
        ASSERT_NE(h, 0);
        COglWindow& w = *WindowOf(h);
        const fs::path pdf = fs::path(::testing::TempDir()) / ("scree" + std::to_string(hidden) + ".pdf");
        PrintChoice choice;
        choice.copies = 2;
        choice.outputFile = pdf.string();
        // The answer has to be queued before the command, which asks the prompter while it runs.
        prompter->QueuePrint(choice);
        w.findChild<QAction*>("id40048")->trigger();
        ASSERT_TRUE(fs::exists(pdf));
        QProcess info;
        info.start("pdfinfo", {QString::fromStdString(pdf.string())});
        info.waitForFinished(120000);
        // Two copies to a file come out as two pages of one document.
        EXPECT_TRUE(QString(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+2\\n")));
        QProcess images;
        images.start("pdfimages", {"-list", QString::fromStdString(pdf.string())});
        images.waitForFinished(120000);
        const QStringList lines = QString(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 4) << lines.join("\n").toStdString();  // two header lines, one image per page
        const QSize area = w.SceneArea()->size();
        for (int page = 0; page < 2; ++page) {
            // The columns are padded with blanks, so runs are squeezed to one before splitting;
            // page is then field 0, width field 3 and height field 4.
            const QStringList f = lines[2 + page].simplified().split(' ');
            EXPECT_EQ(f[0].toInt(), page + 1);
            EXPECT_EQ(f[3].toInt(), area.width());
            EXPECT_EQ(f[4].toInt(), area.height());
        }
        if (hidden) EXPECT_EQ(area.height(), host.height());
        else EXPECT_EQ(area.height() + w.Toolbar()->height(), host.height());
    }
    // The prompter is shared by the process, so the earlier one is put back.
    SetPrompter(old);
}

}  // namespace
}  // namespace trov::views

namespace trov::views {
namespace {

TEST(InitialParams, StoredDefaultsAndTheLabelLengthFlag) {
    SetInitialParam1(1.5f, 2.5f, 3, 4, -1, 1, 0);
    InitialParams d = CurrentInitialParams();
    // The fifth argument decides the sign: -1 gives 11, and the 0 passed below gives -11.
    EXPECT_EQ(d.labelLength, 11);
    EXPECT_EQ(d.swapMouseButtons, 1);
    EXPECT_EQ(d.viewInt2, 4);
    SetInitialParam1(0, 0, 0, 0, 0, 0, 0);
    SetInitialParam(2.0f, 1.5f, 0, 0);
    d = CurrentInitialParams();
    EXPECT_EQ(d.labelLength, -11);
    EXPECT_FLOAT_EQ(d.referenceAspect, 2.0f);
    EXPECT_FLOAT_EQ(d.initialZoom, 1.5f);
    // New creation parameters start from the stored values, so the zoom just set reaches a window
    // made after it.
    const auto p = WindowCreationParams::WithDefaults(ResultWindowKind::Scree);
    EXPECT_FLOAT_EQ(p.initialZoom, 1.5f);
    SetInitialParam1(7.51f, 0.98f, 0, 0, 0, 0, 0);
    EXPECT_EQ(CurrentInitialParams().labelLength, -11);
    // Puts back the values the fixture uses, so later tests in this process do not inherit 7.51
    // and 0.98.
    SetInitialParam1(0.0f, 1.0f, 0, 0, 0, 0, 0);
}

TEST(InitialParams, FileListsTakeAtMostFiveNamesRead) {
    const std::string list = testing::FileList({"a", "b", "c", "d", "e", "f", "g"});
    // At most five names are taken even when seven are announced and present; a smaller count
    // stops the reading earlier.
    EXPECT_EQ(SplitFileNames(list.c_str(), 7).size(), 5u);
    EXPECT_EQ(SplitFileNames(list.c_str(), 2), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(SplitFileNames(list.c_str(), 0).empty());
    // Names separated by a single zero byte: the second is taken from its second character.
    const char single[] = "first\0second\0\0";
    // The reader steps over two bytes after each name. "first" ends at offset 5, so the next name
    // starts at offset 7, and the "s" at offset 6 is lost.
    EXPECT_EQ(SplitFileNames(single, 2)[1], "econd");
    const std::string longName(300, 'x');
    // A name of 300 characters must come through whole, not cut to a fixed path length.
    EXPECT_EQ(SplitFileNames(testing::FileList({"a", longName}).c_str(), 2)[1].size(), 300u);
}

}  // namespace
}  // namespace trov::views
