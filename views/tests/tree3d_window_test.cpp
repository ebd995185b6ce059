// The three-dimensional tree window over the cluster program's files: the link panel and its
// notifications, the commands and modes, picking, the trackball, and depth peeling under Mesa.
#include <GL/gl.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QOpenGLWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/scripted_prompter.h"
#include "views/core/display_list.h"
#include "views/core/helpers.h"
#include "views/core/pick_renderer.h"
#include "views/core/trackball.h"
#include "views/depth_peeler.h"
#include "views/gl_renderer.h"
#include "views/tests/window_test_support.h"
#include "views/testing/engine_fixture.h"
#include "views/tree3d_window.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;
using testing::FileList;
using testing::Flush;
using testing::WaitUntil;
using testing::GlSelectRenderer;
using testing::NearestHit;
using testing::RecordingHost;
using testing::WindowOf;

// Where an item is drawn in the main view of a three-dimensional window (scene-area pixels).
QPoint ItemPoint3D(COgl3DTreeWindow& w, const CSceneNode& item) {
    // These steps must match the transform the window draws with, or the point returned will not
    // lie on the item. As in OpenGL, the step given last acts first: a point is turned, scaled,
    // then moved 30 back. At that depth the view spans 30 / 5 = 6 times halfWidth to each side.
    PickRenderer r;
    r.Viewport(0, 0, w.clientWidth, w.clientHeight);
    r.MatrixMode(MatrixKind::Projection);
    r.Frustum(-w.halfWidth, w.halfWidth, -w.halfHeight, w.halfHeight, 5, 60);
    r.MatrixMode(MatrixKind::ModelView);
    r.Translate(0, 0, -30);
    const double k = w.pixelScale * w.zoom;
    r.Scale(k, k, k);
    r.MultMatrix(w.rotation.data());
    const auto win = r.Project(item.displayCoords[0], item.displayCoords[1], item.displayCoords[2]);
    // OpenGL counts window rows from the bottom and Qt from the top, hence the subtraction: in a
    // view 400 high, row 100 becomes 300.
    return {static_cast<int>(std::lround(win[0])), w.clientHeight - static_cast<int>(std::lround(win[1]))};
}

// Counts distinct group numbers, so gaps in the numbering do not matter.
int GroupCount(const COgl3DTreeScene& s) {
    std::set<int> g;
    for (const CSceneNode* n : s.items) g.insert(n->group);
    return static_cast<int>(g.size());
}

// Opens tree windows on the cluster program's result files inside the shared host widget. Tests
// read the window's fields directly and drive it by command numbers, as its menu and keys would.
class TreeWindow : public testing::HostedWindowsTest {
protected:
    void SetUp() override {
        folder = testing::EngineFixtureFolder();
        // A fatal failure leaves SetUp at once, before the base class is set up. Googletest then
        // skips the test body but still calls TearDown.
        ASSERT_FALSE(folder.empty()) << "the cluster program made no result folder";
        HostedWindowsTest::SetUp();
    }
    void TearDown() override {
        HostedWindowsTest::TearDown();
        // The hook belongs to the class and not to a window, so one left set would change the
        // driver facts for every later test.
        CDepthPeeler::SetDriverFactsHook(nullptr);
    }
    // Opens one window with a scene per file name. Returns null when creation gives handle 0, and
    // also when the handle belongs to another kind of window, so callers assert on the result.
    COgl3DTreeWindow* Open(const std::vector<std::string>& names, int hideToolbar = 0, int linkWindow = 0, int multi = 0,
                           float itemScale = 0.008f) {
        const std::string list = FileList(names);
        const OglHandle h = CreateThreeDTreeWindow1(&host, static_cast<std::int32_t>(names.size()), list.c_str(), itemScale, 0.0f,
                                                    hideToolbar, linkWindow, 0, multi);
        if (!h) return nullptr;
        // Tests use handles.back() as the window opened last. A test that destroys a window itself
        // also pops its handle, so the list names open windows only.
        handles.push_back(h);
        Flush();
        return dynamic_cast<COgl3DTreeWindow*>(WindowOf(h));
    }
    std::string File(const char* name) const { return (folder / name).string(); }
    // Makes the window draw a frame now (needs a display).
    static void Paint(COgl3DTreeWindow& w) {
        // repaint() draws at once, where update() would only queue a request; Flush then runs
        // whatever events the drawing left behind.
        w.SceneArea()->repaint();
        Flush();
    }
    fs::path folder;
};

TEST_F(TreeWindow, TheLinkPanelJoinsAndCutsLinks) {
    COgl3DTreeWindow* w = Open({File("mst.dat")});
    ASSERT_NE(w, nullptr);
    COgl3DTreeScene& s = *w->TreeScene();
    ASSERT_NE(w->findChild<QLabel*>("linkLabel"), nullptr);
    auto* edit = w->findChild<QLineEdit*>("linkEdit");
    auto* spin = w->findChild<LinkSpin*>("linkSpin");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(w->linkLabel->text(), "Links:");
    // The links form a spanning tree, so 23 links connect 24 items and each joined link merges two
    // groups. With 19 joined there are 24 - 19 = 5 groups, and with 18 there are 6.
    EXPECT_EQ(edit->text(), "19");
    EXPECT_EQ(spin->Value(), 19);
    EXPECT_EQ(spin->Maximum(), 23);
    EXPECT_EQ(spin->toolTip(), "Cut/join links");
    EXPECT_EQ(edit->toolTip(), "Links now");
    EXPECT_TRUE(spin->isVisibleTo(w));
    EXPECT_EQ(GroupCount(s), 5);
    std::vector<std::int32_t> before(10, 0);
    EXPECT_EQ(GetMRPs(handles.back(), before.data(), 10), 4);

    // Empties the record of notices, so that the counts below cover this one step and nothing from
    // opening the window.
    host.Clear();
    spin->Step(-1);  // one link fewer joined
    Flush();
    EXPECT_EQ(w->linksShown, 18);
    EXPECT_EQ(edit->text(), "18");
    EXPECT_EQ(GroupCount(s), 6);
    ASSERT_EQ(host.values.size(), 1u);
    EXPECT_EQ(host.notices[0], ResultWindowNotice::LinkCount);
    // The link count travels in the upper 16 bits of the value with the lower half zero: 18 << 16
    // is 1179648.
    EXPECT_EQ(host.values[0], 18u << 16);
    std::vector<std::int32_t> after(10, 0);
    const int marked = GetMRPs(handles.back(), after.data(), 10);
    EXPECT_GE(marked, 4);
    EXPECT_EQ(GetMRMs(handles.back(), after.data(), 2), 2);  // never past the caller's list

    // The groups for the host: rows of the stride, the link count in the result.
    float result = 0.0f;
    // One row per group, six at this point, each 24 wide so that even a group holding every item
    // would fit. The result is the total of 23 links, not the 18 joined.
    std::vector<std::int32_t> rows(6 * 24, 0);
    GetGroups(handles.back(), &result, rows.data(), 24, static_cast<std::int32_t>(rows.size()));
    EXPECT_EQ(result, 23.0f);
    EXPECT_EQ(rows[0], 1);

    // Positions outside 0..links, the same position, and any position in Simplified mode or
    // with a masked group are ignored.
    host.Clear();
    // 24 is past the maximum of 23, 18 is the present position and -1 is below the range. The
    // fourth call gives a valid position but a first argument other than 4. None may move the
    // count or send a notice.
    w->HScroll(4, 24);
    w->HScroll(4, 18);
    w->HScroll(4, -1);
    w->HScroll(2, 10);
    // Both commands are toggles, so each is sent a second time to restore the state. The scroll
    // between the two would be valid otherwise, which shows that the mode alone blocks it.
    w->Command(40035);
    EXPECT_FALSE(spin->isEnabled());
    w->HScroll(4, 10);
    w->Command(40035);
    EXPECT_TRUE(spin->isEnabled());
    w->Command(40073);
    EXPECT_FALSE(spin->isEnabled());
    w->HScroll(4, 10);
    w->Command(40073);
    EXPECT_EQ(w->linksShown, 18);
    EXPECT_TRUE(host.values.empty());
    // Joining the link again restores the five groups and sends exactly one notice, so the ignored
    // calls left nothing pending.
    spin->Step(1);
    Flush();
    EXPECT_EQ(GroupCount(s), 5);
    EXPECT_EQ(host.values, (std::vector<std::uint32_t>{19u << 16}));
}

TEST_F(TreeWindow, ACoordinatesFileHasNoLinkPanel) {
    COgl3DTreeWindow* w = Open({File("mmds.dat")});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<LinkSpin*>("linkSpin"), nullptr);
    // With no links the range is empty and there is no spin box, so the scroll has to leave the
    // count at 0.
    w->HScroll(4, 0);
    EXPECT_EQ(w->linksShown, 0);
    EXPECT_TRUE(w->Action(40077)->isEnabled());  // "&Objects Colour..."
    EXPECT_EQ(w->statusParts[0], w->TreeScene()->caption);
    // rfind with position 0 can only match at the very start, so this tests that the caption
    // begins with the text.
    EXPECT_EQ(w->TreeScene()->caption.rfind(" Fit = ", 0), 0u);
    // The tree window's own menu: no atom items.
    const QList<QAction*> popup = w->PopupMenu()->actions();
    EXPECT_FALSE(popup.contains(w->Action(140)));
    for (QAction* a : popup) {
        EXPECT_NE(a->text(), "Colour Atoms By");
        EXPECT_NE(a->text(), "Label Atoms By");
    }
    EXPECT_TRUE(popup.contains(w->Action(40068)));
    // The contrast to the window above: a file with links greys the colour command that a
    // coordinates file leaves enabled.
    COgl3DTreeWindow* tree = Open({File("mst.dat")});
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->Action(40077)->isEnabled());
}

TEST_F(TreeWindow, HidingTheToolbarMovesThePanelIntoTheView) {
    COgl3DTreeWindow* w = Open({File("mst.dat")});
    ASSERT_NE(w, nullptr);
    // The same widgets move between toolbar and view, so the parent widget tells where the panel
    // is.
    EXPECT_EQ(w->linkSpin->parentWidget(), w->Toolbar());
    EXPECT_EQ(w->findChild<QLabel*>("linkCutLabel")->text(), "Cut ");
    EXPECT_TRUE(w->findChild<QLabel*>("linkCutLabel")->isVisibleTo(w));
    w->Command(40086);
    Flush();
    EXPECT_EQ(w->linkSpin->parentWidget(), w->SceneArea());
    EXPECT_EQ(w->linkLabel->parentWidget(), w->SceneArea());
    EXPECT_FALSE(w->findChild<QLabel*>("linkCutLabel")->isVisibleTo(w));
    const int right = w->SceneArea()->width();
    // The panel is laid out from the right edge: 50 pixels for the spin box, 30 for the edit, then
    // the label. QRect::right() is the last pixel inside, so in a view 600 wide the spin box
    // starts at 550, the edit at 520 and the label ends at 519, which is right - 81.
    EXPECT_EQ(w->linkSpin->geometry(), QRect(right - 50, 0, 50, 18));
    EXPECT_EQ(w->linkEdit->geometry(), QRect(right - 80, 0, 30, 18));
    EXPECT_EQ(w->linkLabel->geometry().right(), right - 81);
    host.resize(760, 560);
    // A shown window's new size arrives from the window system.
    ASSERT_TRUE(WaitUntil([&] { return host.size() == QSize(760, 560); }));
    ResizeOGLWindow(handles.back());
    // The window, its view and the panel follow as their events come.
    WaitUntil([&] {
        return w->geometry() == host.rect() && w->SceneArea()->width() != right &&
               w->linkSpin->geometry().right() == w->SceneArea()->width() - 1;
    });
    Flush();
    EXPECT_NE(w->SceneArea()->width(), right);
    EXPECT_EQ(w->linkSpin->geometry().right(), w->SceneArea()->width() - 1);
    w->Command(40086);
    Flush();
    EXPECT_EQ(w->linkSpin->parentWidget(), w->Toolbar());
    WaitUntil([&] { return w->linkSpin->geometry().right() == w->Toolbar()->width() - 1; });
    EXPECT_EQ(w->linkSpin->geometry().right(), w->Toolbar()->width() - 1);
    // A window made with its toolbar hidden starts with the panel in the view.
    COgl3DTreeWindow* hidden = Open({File("mst.dat")}, 1);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->linkSpin->parentWidget(), hidden->SceneArea());
    // With no toolbar above it, the view starts at the top of the window.
    EXPECT_EQ(hidden->sceneTop, 0);
}

TEST_F(TreeWindow, DragLabelLocksTheView) {
    COgl3DTreeWindow* w = Open({File("mst.dat")});
    ASSERT_NE(w, nullptr);
    w->Command(40070);
    EXPECT_EQ(w->dragLabelMode, 1);
    EXPECT_EQ(w->statusParts[2], " Dragging-labels ");
    // Labels cannot be switched off while they are being dragged, so their command is grey in this
    // mode.
    EXPECT_FALSE(w->Action(40092)->isEnabled());
    const float zoom = w->zoom;
    const Matrix4 rotation = w->rotation;
    // These commands change the view in normal mode. Here zoom and rotation must stay bit for bit
    // the same, so the comparison allows no tolerance.
    for (int id : {40033, 40034, 40003, 40006, 40016, 40018}) w->Command(id);
    EXPECT_EQ(w->zoom, zoom);
    EXPECT_EQ(w->rotation, rotation);
    // Qt gives wheel turns in eighths of a degree, and 120 is one notch of a common mouse. With
    // Ctrl it is tried as a zoom, which must be refused as well.
    QWheelEvent wheel(QPointF(50, 50), w->SceneArea()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->SceneArea(), &wheel);
    EXPECT_EQ(w->zoom, zoom);
    // The toolbar command is locked too, so the toolbar stays visible.
    w->Command(40086);
    EXPECT_TRUE(w->Toolbar()->isVisible());
    w->Command(40070);
    EXPECT_EQ(w->dragLabelMode, 0);
    EXPECT_EQ(w->statusParts[2], "");
    // Without labels on, Drag Label does not switch on.
    w->Command(40092);
    w->Command(40070);
    EXPECT_EQ(w->dragLabelMode, 0);
}

TEST_F(TreeWindow, GroupModesClipAndZone) {
    COgl3DTreeWindow* w = Open({File("mst.dat")});
    ASSERT_NE(w, nullptr);
    w->Command(40073);  // nothing selected: masked group 0
    // The mode is 1 when the picked group is hidden, -1 when the others are hidden and 0 when
    // nothing is. The second command only flips between 1 and -1, so from 0 it has no effect.
    EXPECT_EQ(w->groupHideMode, 1);
    EXPECT_EQ(w->maskedGroup, 0);
    EXPECT_EQ(w->statusParts[3], " Hiding-picked-group ");
    w->Command(40074);
    EXPECT_EQ(w->groupHideMode, -1);
    EXPECT_EQ(w->statusParts[3], " Hiding-unpicked-groups ");
    w->Command(40073);
    EXPECT_EQ(w->groupHideMode, 0);
    w->Command(40074);  // Space without a mask does nothing
    EXPECT_EQ(w->groupHideMode, 0);
    COgl3DTreeScene& s = *w->TreeScene();
    // Pick takes item names, which count from 1: name 9 is items[8].
    s.Pick(30, 9, false, false, 0, 0);
    w->Command(40081);
    EXPECT_EQ(w->popupGroup, s.items[8]->group);
    EXPECT_EQ(w->statusParts[5], " Popup-picked-group ");
    // Right steps the popped-up group to the next group number.
    const int first = w->popupGroup;
    w->Command(40061);
    EXPECT_EQ(w->popupGroup, s.NextGroup(true, static_cast<std::uint32_t>(first)));
    // The popup is switched off before the transparent group is tried, so that only one group mode
    // is active at a time.
    w->Command(40081);
    w->Command(40083);
    EXPECT_EQ(w->transparentGroupMode, 1);
    EXPECT_EQ(w->statusParts[6], " Transparent-picked-group ");
    w->Command(40083);
    // Clip plane and opaque zone follow the wheel.
    EXPECT_FALSE(w->Action(40079)->isEnabled());
    w->Command(40072);
    EXPECT_TRUE(w->Action(40079)->isEnabled());
    w->Command(40079);
    EXPECT_FLOAT_EQ(w->opaqueZoneHalfWidth, 0.025f);
    w->Command(40075);
    EXPECT_EQ(w->statusParts[4], " Clipped ");
    QWheelEvent turn(QPointF(50, 50), w->SceneArea()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120 * 5), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // Five notches move the clip plane to -0.005, or 0.001 a notch, and the centre of the opaque
    // zone moves along with it.
    QApplication::sendEvent(w->SceneArea(), &turn);
    EXPECT_FLOAT_EQ(w->clipDepth, -0.005f);
    EXPECT_FLOAT_EQ(w->opaqueZoneCentre, -0.005f);
    QWheelEvent shift(QPointF(50, 50), w->SceneArea()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120 * 10), Qt::NoButton,
                      Qt::ShiftModifier, Qt::NoScrollPhase, false);
    // With Shift the wheel changes the width of the zone instead: ten notches backwards widen it
    // from 0.025 to 0.035.
    QApplication::sendEvent(w->SceneArea(), &shift);
    EXPECT_FLOAT_EQ(w->opaqueZoneHalfWidth, 0.035f);
    // Left with no group mode steps the selection.
    w->Command(40083);
    w->Command(40083);
    s.ClearSelection();
    // Name 5 is items[4], so one step back has to select items[3].
    s.Pick(30, 5, false, false, 0, 0);
    w->Command(40060);
    EXPECT_EQ(s.items[3]->selected, 1);
}

TEST_F(TreeWindow, PageKeysStepThePlottedAxes) {
    COgl3DTreeWindow* w = Open({File("mmds.dat")}, 0, 0, 1);
    ASSERT_NE(w, nullptr);
    COgl3DTreeScene& s = *w->TreeScene();
    // Three axes out of six dimensions give 20 combinations, numbered 0 to 19. Number 0 plots X1,
    // X2, X3 and number 19 plots X4, X5, X6, so one step back from the first wraps to 19.
    EXPECT_EQ(s.dimensionCount, 6);
    EXPECT_EQ(w->statusParts[0], " Plotting X1, X2, X3");
    EXPECT_TRUE(w->Action(40111)->isEnabled());
    w->Command(40103);  // Page Up at the first: the last
    EXPECT_EQ(s.axisCombination, 19);
    EXPECT_EQ(w->statusParts[0], " Plotting X4, X5, X6");
    w->Command(40101);  // Page Down at the last wraps
    EXPECT_EQ(s.axisCombination, 0);
    // One step forward and one back have to cancel out.
    w->Command(40101);
    w->Command(40102);
    EXPECT_EQ(s.axisCombination, 0);
    // Without multi-dimensional mode the keys do nothing and the tour is grey.
    COgl3DTreeWindow* plain = Open({File("mmds.dat")});
    ASSERT_NE(plain, nullptr);
    plain->Command(40101);
    EXPECT_EQ(plain->TreeScene()->axisCombination, 0);
    EXPECT_FALSE(plain->Action(40111)->isEnabled());
    EXPECT_EQ(plain->statusParts[0].rfind(" Fit = ", 0), 0u);
}

TEST_F(TreeWindow, ClicksPickItemsAndRepresentativesTellTheirInformation) {
    // Items are drawn larger than Open's default of 0.008, which makes them easier to hit with a
    // click.
    COgl3DTreeWindow* w = Open({File("mst.dat")}, 0, 0, 0, 0.02f);
    ASSERT_NE(w, nullptr);
    COgl3DTreeScene& s = *w->TreeScene();
    // A plain item.
    int plain = -1, rep = -1;
    // Keeps the index of the last plain and the last marked item, simply to prove that the file
    // holds both kinds.
    for (std::size_t i = 0; i < s.items.size(); ++i) (s.items[i]->marked ? rep : plain) = static_cast<int>(i);
    ASSERT_GE(plain, 0);
    ASSERT_GE(rep, 0);
    // Find items whose picks are not covered by others: try each and keep one that picks itself.
    int clicked = 0;
    // A nearer item may cover the one aimed at. A click counts only if the host hears exactly this
    // item's number, i + 1, and the record is cleared before each try so that earlier clicks
    // cannot match.
    for (std::size_t i = 0; i < s.items.size() && clicked == 0; ++i) {
        if (s.items[i]->marked) continue;
        host.Clear();
        testing::Click(*w, ItemPoint3D(*w, *s.items[i]));
        if (host.values == std::vector<std::uint32_t>{static_cast<std::uint32_t>(i + 1)}) clicked = static_cast<int>(i + 1);
    }
    EXPECT_GT(clicked, 0);
    EXPECT_EQ(s.items[static_cast<std::size_t>(clicked - 1)]->selected, 1);
    std::vector<std::int32_t> selected(24, 0), flags(24, 0);
    // The selection list is indexed by item, so the item with number clicked is found at clicked -
    // 1.
    GetSelections(handles.back(), selected.data(), flags.data(), 24);
    EXPECT_EQ(selected[static_cast<std::size_t>(clicked - 1)], 1);
    // A selected representative shows its information box.
    prompter->QueueMessage(MsgAnswer::OK);
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        if (!s.items[i]->marked) continue;
        // A representative may be covered as well, so they are tried in turn until a box has been
        // shown. The short wait gives a box opened from a timer the chance to appear.
        testing::Click(*w, ItemPoint3D(*w, *s.items[i]));
        QTest::qWait(10);
        Flush();
        if (!prompter->messages().empty()) break;
    }
    ASSERT_FALSE(prompter->messages().empty());
    EXPECT_NE(prompter->messages().back().find(" : MRM of the cluster\nMean Member-Member Distance = "), std::string::npos);
    EXPECT_EQ(prompter->asked().back().title, "MRM");
}

TEST_F(TreeWindow, AShiftDragTurnsTheModelLikeABall) {
    COgl3DTreeWindow* w = Open({File("mst.dat")});
    ASSERT_NE(w, nullptr);
    // The key press goes first because it puts the window into its turning mode before the mouse
    // button goes down.
    QTest::keyPress(w->SceneArea(), Qt::Key_Shift);
    EXPECT_EQ(w->MouseMode(), 0x10u);
    const QPoint from(w->clientWidth / 2, w->clientHeight / 2);
    QTest::mousePress(w->SceneArea(), Qt::LeftButton, Qt::ShiftModifier, from);
    // QTest::mouseMove takes neither buttons nor modifiers, so the move is built by hand to carry
    // the left button and Shift.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(60, 0)), w->SceneArea()->mapToGlobal(QPointF(from + QPoint(60, 0))),
                     Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(w->SceneArea(), &move);
    QTest::mouseRelease(w->SceneArea(), Qt::LeftButton, Qt::ShiftModifier, from + QPoint(60, 0));
    QTest::keyRelease(w->SceneArea(), Qt::Key_Shift);
    // The front of the model (0, 0, 1) moved right: row 2, column 0 of the model matrix.
    EXPECT_GT(w->rotation[8], 0.05);
    EXPECT_NEAR(w->rotation[9], 0.0, 1e-9);
    // The buttons move the model; reset puts it back.
    const Matrix4 turned = w->rotation;
    w->Command(40016);
    // Entry 12 is the shift along x; the button adds 0.05 to it.
    EXPECT_NEAR(w->rotation[12] - turned[12], 0.05, 1e-9);
    w->Command(40003);
    // The comparison is exact, so reset has to restore the identity itself. Undoing the single
    // moves would leave rounding errors.
    EXPECT_EQ(w->rotation, IdentityMatrix4());
}

TEST_F(TreeWindow, EveryEngineFileOpens) {
    const fs::path flagged = testing::EngineFixtureWithFlagsFolder();
    ASSERT_FALSE(flagged.empty());
    for (const fs::path& f : {folder / "mmds.dat", folder / "pca.dat", folder / "mst.dat", flagged / "mmds_na.dat", flagged / "pca_na.dat"}) {
        COgl3DTreeWindow* w = Open({f.string()});
        ASSERT_NE(w, nullptr) << f;
        EXPECT_GE(w->TreeScene()->itemCount, 22) << f;
    }
    // Six files are passed on purpose: a window holds five scenes at most, and the sixth file is
    // dropped without making the whole call fail.
    COgl3DTreeWindow* five = Open({File("mmds.dat"), File("pca.dat"), File("mst.dat"), (flagged / "mmds_na.dat").string(),
                                   (flagged / "pca_na.dat").string(), File("mmds.dat")});
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->SceneCount(), 5);
    // A file the reader refuses makes no window.
    const std::string list = FileList({File("correlations.txt")});
    EXPECT_EQ(CreateThreeDTreeWindow(&host, 1, list.c_str(), 0.01f, 2.5f, 0, 0, 0), 0);
    // A file count of zero makes no window either, whatever the list says.
    EXPECT_EQ(CreateThreeDTreeWindow(&host, 0, list.c_str(), 0.01f, 2.5f, 0, 0, 0), 0);
}

// Until the dendrogram window hands its groups over, they are applied as a typed list.
TEST_F(TreeWindow, ALinkedWindowTakesTheDendrogramsGroups) {
    COgl3DTreeWindow* w = Open({File("mmds.dat")}, 0, 1);
    ASSERT_NE(w, nullptr);
    const OglHandle h = handles.back();
    EXPECT_EQ(LinkedThreeDTreeWindow(), h);
    std::vector<TreeGroupEntry> entries;
    // Puts items 1 to 6 in group 1, 7 to 12 in group 2 and so on up to group 4; item 7 gives 6 / 6
    // + 1 = 2.
    for (int i = 1; i <= 24; ++i) entries.push_back({i, (i - 1) / 6 + 1});
    EXPECT_EQ(w->ApplyTreeGroups(24, entries), 1);
    float result = 0.0f;
    // Four groups of six fill the rows exactly, with no padding, so the flat list must read 1 to
    // 24. The result is 0 because a coordinates file has no links.
    std::vector<std::int32_t> rows(4 * 6, 0);
    GetGroups(h, &result, rows.data(), 6, static_cast<std::int32_t>(rows.size()));
    EXPECT_EQ(rows, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    EXPECT_EQ(result, 0.0f);
    EXPECT_EQ(w->ApplyTreeGroups(20, entries), 0);  // another item count ends the link
    EXPECT_EQ(LinkedThreeDTreeWindow(), 0);
    COgl3DTreeWindow* again = Open({File("mmds.dat")}, 0, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(LinkedThreeDTreeWindow(), handles.back());
    DestroyOGLWindow(handles.back());
    // The handle is removed by hand because the window is already gone and must not be used again
    // by the clean-up.
    handles.pop_back();
    EXPECT_EQ(LinkedThreeDTreeWindow(), 0);
}

// ---- OpenGL ---------------------------------------------------------------------------------

TEST_F(TreeWindow, ThePeelerRunsUnderMesaAndTheInformationSaysSo) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no OpenGL context is made";
    COgl3DTreeWindow* w = Open({File("mst.dat")});
    ASSERT_NE(w, nullptr);
    // The peeler is asked for only after a frame has been drawn, since setting it up needs a live
    // OpenGL context.
    Paint(*w);
    ASSERT_NE(w->Peeler(), nullptr);
    EXPECT_FALSE(w->Peeler()->IsAti());
    EXPECT_EQ(w->Peeler()->PeelProgramText(), CDepthPeeler::PeelProgram());
    EXPECT_GT(w->stencilBits, 0);
    w->Command(104);
    ASSERT_FALSE(prompter->messages().empty());
    EXPECT_NE(prompter->messages().back().find("OIT: Enabled\n"), std::string::npos);
    EXPECT_EQ(prompter->asked().back().title, "OpenGL");
    // A transparent frame is peeled and leaves no OpenGL error.
    w->Command(40072);
    Paint(*w);
    EXPECT_GE(w->PeeledFrames(), 1);
    EXPECT_EQ(w->PeelErrors(), 0);
    const QImage image = w->SceneImage();
    EXPECT_FALSE(image.isNull());
    // Transparency is switched off again, so that the next peeled frame can come only from the
    // transparent group.
    w->Command(40072);
    w->Command(40083);  // a transparent group peels too
    // The count is taken after the commands and before the paint, so the rise must come from
    // frames drawn in this mode.
    const int frames = w->PeeledFrames();
    Paint(*w);
    EXPECT_GT(w->PeeledFrames(), frames);
    EXPECT_EQ(w->PeelErrors(), 0);
}

TEST_F(TreeWindow, WithoutRectangleTexturesThereIsNoPeeler) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no OpenGL context is made";
    // The hook is set before the window opens, because the facts are consulted when its OpenGL
    // side is set up. Both extension names are removed so that neither can satisfy the check.
    CDepthPeeler::SetDriverFactsHook([](GlDriverFacts& f) {
        f.extensions.erase("GL_EXT_texture_rectangle");
        f.extensions.erase("GL_NV_texture_rectangle");
    });
    COgl3DTreeWindow* w = Open({File("mst.dat")});
    ASSERT_NE(w, nullptr);
    Paint(*w);
    EXPECT_EQ(w->Peeler(), nullptr);
    w->Command(104);
    ASSERT_FALSE(prompter->messages().empty());
    EXPECT_NE(prompter->messages().back().find("OIT: Disabled\n"), std::string::npos);
    w->Command(40072);  // transparency still draws, by blending
    Paint(*w);
    EXPECT_EQ(w->PeeledFrames(), 0);
}

TEST_F(TreeWindow, AnAtiVendorLoadsTheCompareProgram) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no OpenGL context is made";
    // Only the vendor name is replaced; the driver beneath stays the same. The other peel program
    // therefore really has to load and draw here without an OpenGL error.
    CDepthPeeler::SetDriverFactsHook([](GlDriverFacts& f) { f.vendor = "ATI Technologies Inc."; });
    COgl3DTreeWindow* w = Open({File("mst.dat")});
    ASSERT_NE(w, nullptr);
    Paint(*w);
    ASSERT_NE(w->Peeler(), nullptr);
    EXPECT_TRUE(w->Peeler()->IsAti());
    EXPECT_EQ(w->Peeler()->PeelProgramText(), CDepthPeeler::PeelProgramAti());
    w->Command(40072);
    Paint(*w);
    EXPECT_GE(w->PeeledFrames(), 1);
    EXPECT_EQ(w->PeelErrors(), 0);
}

// The CPU picks what OpenGL selection picks: items, links and nothing, around every item.
TEST_F(TreeWindow, CpuPickingMatchesOpenGlSelection) {
    if (!testing::HaveGl()) GTEST_SKIP() << "no display: no OpenGL context is made";
    COgl3DTreeWindow* w = Open({File("mst.dat")}, 0, 0, 0, 0.02f);
    ASSERT_NE(w, nullptr);
    Paint(*w);
    // Every link joined: the links between the families are long enough to show between the
    // items, the short ones inside a family lie mostly within its spheres.
    w->HScroll(4, static_cast<int>(w->TreeScene()->linkCount));
    ASSERT_EQ(w->linksShown, static_cast<std::int32_t>(w->TreeScene()->linkCount));
    // A turned model, so that links and items overlap in depth.
    Matrix4 turn;
    // The four numbers form a nearly unit quaternion, with squares adding up to 0.9993, as a plain
    // rotation needs. Other values should keep that sum close to 1.
    QuaternionToMatrix(turn, {0.2f, 0.3f, 0.1f, 0.927f});
    w->MultiplyModel(turn);
    auto* area = qobject_cast<QOpenGLWidget*>(w->SceneArea());
    ASSERT_NE(area, nullptr);
    std::vector<QPoint> points;
    for (const CSceneNode* item : w->TreeScene()->items) {
        const QPoint p = ItemPoint3D(*w, *item);
        // Nine points per item: its centre and uneven offsets around it, so that some fall near
        // the rim or beside the item, where the two ways of picking are most likely to differ.
        for (int dx : {-8, 0, 6})
            for (int dy : {-7, 0, 5}) points.push_back(p + QPoint(dx, dy));
    }
    const COgl3DTreeScene& s = *w->TreeScene();
    for (int l = 0; l < w->linksShown; ++l) {
        const LinkRecord& link = s.links[static_cast<std::size_t>(l)];
        // A stand-alone node serves as the point to project, since ItemPoint3D reads nothing but
        // its display coordinates. A straight link stays straight in perspective, so its midpoint
        // still lands on the drawn line.
        CSceneNode mid;
        for (std::size_t c = 0; c < 3; ++c)
            mid.displayCoords[c] = (s.items[static_cast<std::size_t>(link.from)]->displayCoords[c] + s.items[static_cast<std::size_t>(link.to)]->displayCoords[c]) / 2;
        const QPoint p = ItemPoint3D(*w, mid);
        for (int d : {-2, 0, 2}) points.push_back(p + QPoint(d, d));
    }
    // A coarse grid over the whole view adds places with nothing beneath, where both ways must
    // agree on no hit.
    for (int x = 0; x < w->clientWidth; x += 71)
        for (int y = 0; y < w->clientHeight; y += 61) points.push_back({x, y});
    GlyphLists noText;
    int agreeing = 0, items = 0, links = 0;
    for (const QPoint& p : points) {
        // Each point gets a fresh renderer, so no hits carry over from the point before.
        PickRenderer cpu;
        cpu.InitNames();
        w->DrawForPick(cpu, p.x(), p.y());
        const int cpuHits = cpu.Finish();
        // Outside its own paint call the widget's context is not current, so it has to be made
        // current before any direct OpenGL call and released afterwards.
        area->makeCurrent();
        std::vector<GLuint> buffer(4096);
        // OpenGL requires the buffer to be set before selection mode is entered.
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        GlSelectRenderer gl(noText);
        // The name stack can be set up only once selection mode is on; outside it OpenGL ignores
        // the call.
        gl.InitNames();
        w->DrawForPick(gl, p.x(), p.y());
        // Leaving selection mode returns the number of hit records, or a negative number if they
        // overflowed the 4096 entries.
        const int glHits = glRenderMode(GL_RENDER);
        area->doneCurrent();
        const auto a = NearestHit(cpuHits, cpu.Buffer());
        const auto b = NearestHit(glHits, std::vector<std::uint32_t>(buffer.begin(), buffer.end()));
        EXPECT_EQ(a, b) << "at " << p.x() << "," << p.y();
        agreeing += a == b;
        // Item names run from 1 to 20000 and link names lie above, so 20003 counts as a link. A
        // name of 0 adds to neither count.
        items += b.second >= 1 && b.second <= 20000;
        links += b.second > 20000;
    }
    EXPECT_EQ(agreeing, static_cast<int>(points.size()));
    // Without these two lower bounds the test could pass on empty background alone, where both
    // ways trivially agree.
    EXPECT_GT(items, 30);
    EXPECT_GT(links, 3);
}

// A picture of the window for a person to look at (run with --gtest_also_run_disabled_tests
// under xvfb-run; VIEWS_SHOT_DIR names the folder).
TEST_F(TreeWindow, DISABLED_Screenshots) {
    const char* dir = std::getenv("VIEWS_SHOT_DIR");
    const fs::path shots = dir ? dir : ::testing::TempDir();
    // Clearing every extension leaves the window without a peeler, so the same pictures can be
    // taken with plain blending for comparison. TearDown removes the hook.
    if (std::getenv("NO_PEEL")) CDepthPeeler::SetDriverFactsHook([](GlDriverFacts& f) { f.extensions.clear(); });
    host.resize(900, 650);
    QTest::qWait(100);
    struct Shot {
        const char* name;
        std::function<void(COgl3DTreeWindow&)> set;
    };
    // Each entry changes a newly opened window, so no setting carries over from one picture to the
    // next, and every entry that needs the model turned does so itself.
    const std::vector<Shot> shotsToTake = {
        {"tree3d", [](COgl3DTreeWindow&) {}},
        {"tree3d_turned", [](COgl3DTreeWindow& w) {
             Matrix4 turn;
             QuaternionToMatrix(turn, {0.25f, 0.35f, 0.05f, 0.9f});
             w.MultiplyModel(turn);
             w.TreeScene()->Pick(30, 10, false, false, 0, 0);
             w.Command(40082);
         }},
        {"tree3d_transparent", [](COgl3DTreeWindow& w) { w.Command(40072); }},
        {"x_turn", [](COgl3DTreeWindow& w) {
             Matrix4 turn;
             QuaternionToMatrix(turn, {0.25f, 0.35f, 0.05f, 0.9f});
             w.MultiplyModel(turn);
         }},
        {"x_turn_top", [](COgl3DTreeWindow& w) {
             Matrix4 turn;
             QuaternionToMatrix(turn, {0.25f, 0.35f, 0.05f, 0.9f});
             w.MultiplyModel(turn);
             w.Command(40082);
         }},
        {"x_turn_sel", [](COgl3DTreeWindow& w) {
             Matrix4 turn;
             QuaternionToMatrix(turn, {0.25f, 0.35f, 0.05f, 0.9f});
             w.MultiplyModel(turn);
             w.TreeScene()->Pick(30, 10, false, false, 0, 0);
         }},
        {"tree3d_hidden_toolbar", [](COgl3DTreeWindow& w) {
             w.Command(40086);
             w.Command(40035);
         }},
    };
    for (const Shot& shot : shotsToTake) {
        COgl3DTreeWindow* w = Open({File("mst.dat")}, 0, 0, 0, 0.01f);
        ASSERT_NE(w, nullptr);
        shot.set(*w);
        QTest::qWait(300);
        // Draws once more after the wait, so that the picture shows the state left by the commands
        // and any timers.
        Paint(*w);
        host.grab().save(QString::fromStdString((shots / (std::string(shot.name) + ".png")).string()));
        if (std::getenv("VIEWS_SHOT_ROOT")) {
            const std::string command = "import -window root " + (shots / (std::string(shot.name) + "_root.png")).string();
            std::system(command.c_str());
        }
        // Closing the window here keeps it from covering the next one, since all of them share one
        // host.
        DestroyOGLWindow(handles.back());
        handles.pop_back();
    }
}

}  // namespace
}  // namespace trov::views
