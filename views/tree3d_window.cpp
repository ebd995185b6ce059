/*
 * Runs a window that shows trees in three dimensions, from menus and mouse input to the drawing of
 * transparent shapes. CreateScenes fills the scenes and makes the peeler, which is initialised at
 * the first frame drawn by the window's own GL renderer. Input arrives through Command or
 * eventFilter, changes shared state such as rotation, zoom, sceneMode and groupHideMode, and
 * mostly ends in Redraw. Pans and turns alike are multiplied into rotation. The link panel has its
 * own path: LinkSpin emits Moved, HScroll checks the position and regroups the scene, and
 * UpdateLinkPanel shows and reports the count.
 */
#include "views/tree3d_window.h"

#include <GL/gl.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QRubberBand>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "views/core/colour_file.h"
#include "views/core/helpers.h"
#include "views/core/trackball.h"
#include "views/depth_peeler.h"
#include "views/dialogs/window_dialogs.h"
#include "views/gl_renderer.h"
#include "views/oglwindow/window_resources.h"

namespace trov::views {

namespace {

// Status parts of the window's modes (the scene's caption is part 0, Simplified part 1).
constexpr std::size_t kStatusDragging = 2, kStatusMask = 3, kStatusClipped = 4, kStatusPopup = 5, kStatusTransparent = 6;

constexpr int kSpinWidth = 50, kEditWidth = 30, kPanelHeight = 18;

}  // namespace

OglHandle LinkedThreeDTreeWindow() { return LinkedWindowOf(LinkedKind::ThreeDTree); }

// ---- the spin control ---------------------------------------------------------------------

LinkSpin::LinkSpin(QWidget* parent) : QWidget(parent) {
    setObjectName("linkSpin");
    setToolTip("Cut/join links");
    left_ = new QToolButton(this);
    left_->setArrowType(Qt::LeftArrow);
    left_->setObjectName("linkSpinLeft");
    right_ = new QToolButton(this);
    right_->setArrowType(Qt::RightArrow);
    right_->setObjectName("linkSpinRight");
    left_->setGeometry(0, 0, kSpinWidth / 2, kPanelHeight);
    right_->setGeometry(kSpinWidth / 2, 0, kSpinWidth / 2, kPanelHeight);
    resize(kSpinWidth, kPanelHeight);
    connect(left_, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(right_, &QToolButton::clicked, this, [this] { Step(1); });
}

// Raises high to low if needed, because std::clamp requires ordered bounds. A value outside the
// new range is pulled in without emitting Moved: 5 becomes 3 when the range shrinks to 0..3.
void LinkSpin::SetRange(int low, int high) {
    low_ = low;
    high_ = std::max(low, high);
    value_ = std::clamp(value_, low_, high_);
}

// Emits nothing, so HScroll can put the old position back without being called again.
void LinkSpin::SetValue(int value) { value_ = std::clamp(value, low_, high_); }

// Emits Moved only on a real change, so a click at either end of the range does nothing. The new
// value is already stored when the signal goes out, so a receiver that refuses it has to set the
// old one back.
void LinkSpin::Step(int delta) {
    const int next = std::clamp(value_ + delta, low_, high_);
    if (next == value_) return;
    value_ = next;
    emit Moved(value_);
}

// ---- the window ---------------------------------------------------------------------------

COgl3DTreeWindow::COgl3DTreeWindow(const WindowCreationParams& p) : COglWindow(p, kTreeColourFile) {
    // A scale of zero or less counts as not given and takes the default.
    itemScale = p.itemScale > 0 ? p.itemScale : 0.01f;
    envelopeScale = p.envelopeScale > 0 ? p.envelopeScale : 2.5f;
    showAllLabels = p.hideLabels == 0 ? 1 : 0;
    optionFlag1 = (p.optionFlags & 1u) ? 1 : 0;
    optionFlag2 = (p.optionFlags & 2u) ? 1 : 0;
    multiDimensionalMode = p.multiDimensional ? 1 : 0;
    SetPickSize(1);
    SetDashTextureSize(16);
}

COgl3DTreeWindow::~COgl3DTreeWindow() {
    UnlinkWindow(LinkedKind::ThreeDTree, Handle());
    // The peeler's textures and programs go with the context still current.
    auto* gl = qobject_cast<QOpenGLWidget*>(SceneArea());
    // The context is null until the GL widget has been initialised, so a window that was never
    // drawn skips makeCurrent. The peeler is reset here and not left to member destruction, which
    // would run after doneCurrent.
    const bool current = gl && HasGl() && gl->context();
    if (current) gl->makeCurrent();
    peeler_.reset();
    if (current) gl->doneCurrent();
}

std::unique_ptr<COgl3DTreeScene> COgl3DTreeWindow::MakeScene(const std::string& fileName) {
    return std::make_unique<COgl3DTreeScene>(this, this, fileName);
}

// Stops at the first empty name and after five scenes: "a", "", "b" loads only "a". With nothing
// loaded it returns 0 and leaves the current scene and the peeler untouched.
unsigned COgl3DTreeWindow::CreateScenes(const std::vector<std::string>& fileNames) {
    unsigned n = 0;
    for (const std::string& name : fileNames) {
        if (name.empty() || n >= 5) break;
        SetScene(static_cast<int>(n++), MakeScene(name));
    }
    if (n == 0) return 0;
    SetCurrentScene(0);
    // Only constructed here. Its Init needs a current GL context and waits for DrawMainScene.
    peeler_ = std::make_unique<CDepthPeeler>();
    return n;
}

void COgl3DTreeWindow::SetCurrentScene(int index) { COglWindow::SetCurrentScene(index); }

// A null handle removes this window's own link.
void COgl3DTreeWindow::SetLinkedWindow(OglHandle handle) {
    if (handle) LinkWindow(LinkedKind::ThreeDTree, handle);
    else UnlinkWindow(LinkedKind::ThreeDTree, Handle());
}

void COgl3DTreeWindow::OnViewResized(float, int width, int height) {
    // Without a current context the projection can't be set, so a fixed scale stands in and
    // pixelScale below still gets a usable value, 0.65 * 12 = 7.8.
    if (Gl() && QOpenGLContext::currentContext()) SetFrustum(*Gl(), 0, 0, 0, nullptr);
    else projectionScale = 12.0f;
    pixelScale = 0.65f * projectionScale;
    // peelerReady_ is set only when Init succeeds, and a failed Init drops the peeler, so the flag
    // also vouches for the pointer. An unchanged size is skipped.
    if (peelerReady_ && QOpenGLContext::currentContext() && (peeler_->Width() != width || peeler_->Height() != height))
        peeler_->Resize(width, height);
}

// Sets up the frustum with the pick size and point in place of the zeros used for normal drawing,
// then draws the scenes with render off. When PickViewport returns null, the window's whole
// viewport is used.
int COgl3DTreeWindow::DrawForPick(Renderer& r, int x, int y) {
    std::array<int, 4> cell{};
    const std::array<int, 4>* vp = PickViewport(cell);
    const std::array<int, 4> v = vp ? *vp : viewport;
    r.Viewport(v[0], v[1], v[2], v[3]);
    SetFrustum(r, PickSize(), x, y, vp);
    DrawScenes(r, 0);
    return 0;
}

void COgl3DTreeWindow::SetupGL(int width, int height) {
    COglWindow::SetupGL(width, height);
    const GLfloat specular[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 100.0f);
    const GLfloat light[4] = {-1.0f, -0.5f, 2.0f, 0.0f};
    // The fourth component is 0, which makes this a direction and not a position. OpenGL
    // transforms it by the modelview matrix current at this call.
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void COgl3DTreeWindow::DrawMainScene(Renderer& r, COglScene& scene, int render, float split) {
    GlRenderer* gl = Gl();
    // The renderer must be the window's own GL renderer with a context current, because the steps
    // below call GL directly. Another renderer passed in, such as one for picking, goes straight
    // to the base drawing.
    if (gl && &r == gl && QOpenGLContext::currentContext() && peeler_ && !peelerReady_) {
        // The first frame: the window's frame buffer is bound, so its stencil and alpha bits
        // are those the drawing gets.
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        stencilBits = bits;
        peelerReady_ = peeler_->Init();
        if (!peelerReady_) {
            // With peeler_ gone, the condition above fails on later frames, so Init is not retried
            // and drawing falls back to the base class.
            peeler_.reset();
        } else {
            gl->SetFragmentPrograms(true);
            peeler_->Resize(clientWidth, clientHeight);
        }
        // Empties the error queue left by the set-up, so that peelErrors_ counts only errors seen
        // after peeled frames.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    // Peeling is used only for real rendering with some transparency switched on. Opaque frames
    // and passes with render 0 take the base path.
    if (render && gl && &r == gl && peelerReady_ && (transparent || transparentGroupMode)) {
        peeler_->Render(*gl, scene, split);
        ++peeledFrames_;
        // OpenGL may hold several error flags and glGetError hands back one a call, so the loop
        // reads until none is left.
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) ++peelErrors_;
        return;
    }
    COglWindow::DrawMainScene(r, scene, render, split);
}

int COgl3DTreeWindow::MostRepresentative(std::int32_t* list, std::size_t length) {
    COgl3DTreeScene* s = TreeScene();
    return s ? s->GetMarkedNumbers(list, length) : 0;
}

// The item index is in the upper 16 bits: 0x00050002 gives 5. The info is shown from the event
// loop, after the current handler has returned. The scene is looked up again at that point, and
// the timer is dropped if the window is destroyed first.
void COgl3DTreeWindow::ItemInfo(std::uint32_t value) {
    const int index = static_cast<int>(value >> 16);
    QTimer::singleShot(0, this, [this, index] {
        if (COgl3DTreeScene* s = TreeScene()) s->ShowRepresentativeInfo(index);
    });
}

// When there is no tree scene or the scene refuses the groups, the window unlinks itself and
// returns 0, so a link is not kept to a tree that doesn't match.
int COgl3DTreeWindow::ApplyTreeGroups(int count, const std::vector<TreeGroupEntry>& entries) {
    COgl3DTreeScene* s = TreeScene();
    if (!s || !s->CopyGroupsFromTree(count, entries)) {
        UnlinkWindow(LinkedKind::ThreeDTree, Handle());
        return 0;
    }
    Redraw();
    return 1;
}

// Repacks the groups as entries and hands them to ApplyTreeGroups, so a refusal unlinks the window
// here too.
int COgl3DTreeWindow::TakeTreeGroups(const std::vector<ItemGroup>& groups) {
    std::vector<TreeGroupEntry> entries;
    entries.reserve(groups.size());
    for (const ItemGroup& g : groups) entries.emplace_back(g.number, g.group);
    return ApplyTreeGroups(static_cast<int>(groups.size()), entries);
}

// rotation is both an operand and the result, so this relies on MultiplyMatrices accepting an
// output that aliases an input. It holds pans as well as turns, since both come through here.
void COgl3DTreeWindow::MultiplyModel(const Matrix4& m) { MultiplyMatrices(rotation, m, rotation); }

// ---- menus ----------------------------------------------------------------------------------

void COgl3DTreeWindow::LoadMenus() {
    QMenu* popup = BuildMenu(PopupMenu3D()[0]);
    std::array<QMenu*, 7> drops{};
    for (std::size_t i = 0; i < DropDowns3D().size() && i < drops.size(); ++i) drops[i] = BuildMenu(DropDowns3D()[i]);
    for (QMenu* menu : {popup, drops[2]}) {
        if (!menu) continue;
        // These removals must come before the action list is taken, because the positions below
        // are counted in what remains.
        for (int id : {40088, 40087, 140}) RemoveCommand(menu, id);
        // "Colour Atoms By" and "Label Atoms By" stand two and three places before "Dots".
        const QList<QAction*> actions = menu->actions();
        // indexOf gives -1 when the action isn't in this menu, and the test below then removes
        // nothing. The list is a snapshot, so removing one action doesn't shift the index of the
        // other: with "Dots" at 5, places 3 and 2 go.
        const qsizetype at = actions.indexOf(Action(40068));
        if (at >= 2) {
            menu->removeAction(actions[at - 2]);
            if (at >= 3) menu->removeAction(actions[at - 3]);
        }
    }
    SetPopupAndDropDowns(popup, drops);
}

void COgl3DTreeWindow::ShowToolbarButton(int command, bool show) {
    QToolBar* bar = Toolbar();
    if (!bar) return;
    auto* button = bar->findChild<QToolButton*>("button" + QString::number(command));
    // A toolbar controls the visibility of its widgets through their actions, so the action that
    // owns the button is looked up and switched, not the button itself.
    for (QAction* a : bar->actions())
        if (button && bar->widgetForAction(a) == button) a->setVisible(show);
}

// Links can be cut or joined only in the unsimplified mode with no group hiding. HScroll tests the
// same two fields again, so a change to the rule belongs in both places.
void COgl3DTreeWindow::EnableSpin() {
    if (linkSpin) linkSpin->setEnabled(sceneMode == 0 && groupHideMode == 0);
}

void COgl3DTreeWindow::UpdateMenus() {
    COglWindow::UpdateMenus();
    const COgl3DTreeScene* s = TreeScene();
    const bool extra = multiDimensionalMode && s && s->HasExtraDimensions();
    ShowToolbarButton(Cmd::NextCombination, extra);
    SetEnabled(Cmd::GrandTour, multiDimensionalMode != 0);
    const std::pair<int, std::int32_t> checks[] = {{40064, showMrmMarks}, {40082, showTopView}, {40073, groupHideMode},
                                                   {40081, popupGroupMode}, {40083, transparentGroupMode}, {40079, opaqueZone},
                                                   {40075, clipPlane}, {40068, renderDots}, {40072, transparent},
                                                   {40050, showAxis}, {40038, showGrid}};
    // groupHideMode may be -1, and the > 0 test shows its entry unchecked in that state.
    for (const auto& [id, value] : checks) SetChecked(id, value > 0);
    const bool references = s && s->referenceCount > 0;
    // The flags keep their value when the scene has no references. Only the check mark is held
    // back.
    SetChecked(40089, showEnvelope && references);
    SetChecked(40090, showReferences && references);
    SetEnabled(40089, references);
    SetEnabled(40090, references);
    SetEnabled(Cmd::ToggleMode, true);
    SetEnabled(40070, showAllLabels || showSelectedLabels);
    SetEnabled(Cmd::ObjectsColour, !(s && s->linkCount > 0));
    SetEnabled(Cmd::ShowGrid, true);
    SetEnabled(Cmd::AllLabels, dragLabelMode == 0);
    SetEnabled(40079, transparent != 0);
    EnableSpin();
}

void COgl3DTreeWindow::UpdateUi() {
    static const char* const kFilterInstalled = "trovTreeFilter";
    // The property marks the scene area as already set up. UpdateUi can run many times, and
    // without the mark each run would create another rubber band.
    if (SceneArea() && !SceneArea()->property(kFilterInstalled).toBool()) {
        SceneArea()->setProperty(kFilterInstalled, true);
        SceneArea()->installEventFilter(this);
        if (Toolbar()) Toolbar()->installEventFilter(this);
        band_ = new QRubberBand(QRubberBand::Rectangle, SceneArea());
    }
    COglWindow::UpdateUi();
    const COgl3DTreeScene* s = TreeScene();
    // Written after the base update so that the scene's own caption is the one that stays in part
    // 0.
    if (s) statusParts[0] = s->caption;
    if (!linkPanel) return;
    const std::uint32_t links = s ? s->linkCount : 0;
    // Action 320 has to come first because it builds the panel, and 316 does nothing until the
    // spin exists. The second call then moves the panel into the toolbar when that is visible.
    UpdateLinkPanel(linksShown, 320, links);
    if (Toolbar() && Toolbar()->isVisibleTo(this)) UpdateLinkPanel(0, 316, links);
}

// ---- the link panel ---------------------------------------------------------------------------

void COgl3DTreeWindow::UpdateLinkPanel(int value, int action, std::uint32_t linkCount) {
    // A scene without links never causes the panel to be built. Once it exists, a count of 0 still
    // goes through, because that is what hides it.
    if (linkCount == 0 && !linkSpin) return;
    QWidget* area = SceneArea();
    QToolBar* bar = Toolbar();
    if (!area) return;
    // The label doesn't exist on the call that builds the panel, so a width of 40 is assumed for
    // that layout.
    const int textWidth = linkLabel ? QFontMetrics(linkLabel->font()).horizontalAdvance("Links:") + 4 : 40;
    const bool shown = linkCount != 0;
    // Captures by reference, so the widgets created in case 320 below are visible here. It must
    // not run before they exist.
    auto showPanel = [&](bool withCut) {
        for (QWidget* w : {static_cast<QWidget*>(linkLabel), static_cast<QWidget*>(linkEdit), static_cast<QWidget*>(linkSpin)}) w->setVisible(shown);
        cutLabel_->setVisible(shown && withCut);
    };
    // Places the parts from the right edge leftwards: spin, edit, the optional "Cut" label, then
    // "Links:". In a parent 400 wide without "Cut", the spin starts at 350 and the edit at 320. In
    // a toolbar 30 high, y is (30 - 18) / 2 = 6, while in the scene area it is 0.
    auto layOut = [&](QWidget* parent, bool withCut) {
        const int right = parent->width();
        const int y = std::max(0, (parent == bar ? parent->height() - kPanelHeight : 0) / 2);
        const int cutWidth = withCut ? QFontMetrics(cutLabel_->font()).horizontalAdvance("Cut ") + 2 : 0;
        linkSpin->setGeometry(right - kSpinWidth, y, kSpinWidth, kPanelHeight);
        linkEdit->setGeometry(right - kSpinWidth - kEditWidth, y, kEditWidth, kPanelHeight);
        cutLabel_->setGeometry(right - kSpinWidth - kEditWidth - cutWidth, y, cutWidth, kPanelHeight);
        linkLabel->setGeometry(right - kSpinWidth - kEditWidth - cutWidth - textWidth, y, textWidth, kPanelHeight);
    };
    // Qt hides a widget when its parent is set, so showPanel has to follow this call. Widgets
    // already under the right parent are skipped and stay visible.
    auto moveTo = [&](QWidget* parent) {
        for (QWidget* w : {static_cast<QWidget*>(linkLabel), static_cast<QWidget*>(cutLabel_), static_cast<QWidget*>(linkEdit),
                           static_cast<QWidget*>(linkSpin)})
            if (w->parentWidget() != parent) w->setParent(parent);
    };
    switch (action) {
        case 320:
            if (!linkSpin) {
                linkSpin = new LinkSpin(area);
                connect(linkSpin, &LinkSpin::Moved, this, [this](int p) { HScroll(4, p); });
                linkEdit = new QLineEdit(area);
                linkEdit->setObjectName("linkEdit");
                linkEdit->setReadOnly(true);
                linkEdit->setAlignment(Qt::AlignRight);
                linkEdit->setToolTip("Links now");
                linkEdit->setFrame(true);
                linkEdit->setTextMargins(0, 0, 0, 0);
                linkLabel = new QLabel("Links:", area);
                linkLabel->setObjectName("linkLabel");
                linkLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                cutLabel_ = new QLabel("Cut ", area);
                cutLabel_->setObjectName("linkCutLabel");
                cutLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                for (QLabel* l : {linkLabel, cutLabel_}) l->setAutoFillBackground(true);
                const bool inBar = bar && bar->isVisibleTo(this);
                moveTo(inBar ? static_cast<QWidget*>(bar) : area);
                layOut(inBar ? static_cast<QWidget*>(bar) : area, inBar);
                showPanel(inBar);
            }
            // The range goes first because SetValue clamps to it. In the other order a new
            // position could be cut to the old maximum.
            linkSpin->SetRange(0, static_cast<int>(linkCount));
            linkSpin->SetValue(value & 0xFFFF);
            linkEdit->setText(QString::number(value));
            showPanel(linkLabel->parentWidget() == bar);
            break;
        case 316:
            if (!bar || !linkSpin) break;
            moveTo(bar);
            layOut(bar, true);
            showPanel(true);
            break;
        case 317:
            // Back to the scene area, where the "Cut" label is not shown.
            if (!linkSpin) break;
            moveTo(area);
            showPanel(false);
            layOut(area, false);
            break;
        case 318:
            if (!linkSpin) break;
            // Only the geometry is redone, under whichever parent holds the panel now. eventFilter
            // asks for this after a resize.
            layOut(linkLabel->parentWidget() == bar && bar ? static_cast<QWidget*>(bar) : area, linkLabel->parentWidget() == bar);
            break;
        case 319:
            // The one action that tells the host about the count. HScroll uses it once a move has
            // been accepted.
            if (linkEdit) linkEdit->setText(QString::number(value));
            Notify(NotificationKind::LinkCount, PackHalves(0, static_cast<std::uint32_t>(value)));
            break;
        default:
            break;
    }
}

// Takes a move of the spin, which LinkSpin has already applied to itself. A refused position is
// answered by setting the spin back to linksShown, so the control and the scene keep agreeing.
void COgl3DTreeWindow::HScroll(int code, int position) {
    COgl3DTreeScene* s = TreeScene();
    auto restore = [&] {
        if (linkSpin) linkSpin->SetValue(linksShown);
    };
    if (code != 4 || !s) return;
    // The low 16 bits are read as signed, so 0xFFFF becomes -1 and is refused by the p < 0 test
    // below.
    const int p = static_cast<std::int16_t>(position & 0xFFFF);
    if (p == linksShown || p < 0 || static_cast<std::uint32_t>(p) > s->linkCount || sceneMode != 0 || groupHideMode != 0) {
        restore();
        return;
    }
    // GroupByLinks takes no argument, so the new count is stored before it runs. The
    // representatives are marked after the regrouping, since they depend on the groups.
    linksShown = p;
    s->GroupByLinks();
    s->MarkRepresentatives();
    UpdateLinkPanel(p, 319, s->linkCount);
    Redraw();
}

// ---- commands ---------------------------------------------------------------------------------

void COgl3DTreeWindow::Toggle(std::int32_t& value, int command) {
    // Any nonzero value goes to 0, not only 1.
    value = value ? 0 : 1;
    SetChecked(command, value != 0);
    Redraw();
}

void COgl3DTreeWindow::SetStatus(std::size_t part, const char* text, bool on) { statusParts[part] = on ? text : ""; }

// Returns true when the command has been dealt with, which includes commands deliberately ignored
// in the present mode. Ids not listed here go to the base class.
bool COgl3DTreeWindow::Command(int id) {
    COgl3DTreeScene* s = TreeScene();
    switch (id) {
        case Cmd::ResetView:
        case Cmd::CentreSelection:
        case Cmd::ZoomIn:
        case Cmd::ZoomOut:
            // The view stays put while labels are being dragged. Returning true also keeps the
            // command from reaching the base class.
            if (dragLabelMode) return true;
            return COglWindow::Command(id);
        case Cmd::PanLeft:
        case Cmd::PanRight:
        case Cmd::PanUp:
        case Cmd::PanDown: {
            if (dragLabelMode || tiled) return true;
            const double step = 0.05;
            Matrix4 t;
            // The scene is shifted against the direction named: panning left moves it by +0.05 in
            // x.
            if (id == Cmd::PanLeft) TranslationMatrix(step, 0, 0, t);
            else if (id == Cmd::PanRight) TranslationMatrix(-step, 0, 0, t);
            else if (id == Cmd::PanUp) TranslationMatrix(0, -step, 0, t);
            else TranslationMatrix(0, step, 0, t);
            MultiplyModel(t);
            Redraw();
            return true;
        }
        case Cmd::ToggleMode:
        case Cmd::Toggle: {
            // The scene decides the new mode and returns it. The field, the status text and the
            // spin are changed only if it differs from the present one, and without a scene the
            // mode is 0.
            const int r = s ? s->ToggleMode() : 0;
            if (r != sceneMode) {
                sceneMode = r;
                SetStatus(1, " Simplified ", r == 1);
                EnableSpin();
            }
            Redraw();
            return true;
        }
        case Cmd::ArrowLeft:
        case Cmd::ArrowRight: {
            const bool forward = id == Cmd::ArrowRight;
            // With no group mode on, the arrows step the selection. Otherwise each active mode
            // steps its own group, so several can move on one key press.
            if (!popupGroupMode && !groupHideMode && !transparentGroupMode) {
                if (s && s->StepSelection(forward)) {
                    DrawAndFollow();
                    Redraw();
                }
                return true;
            }
            bool changed = false;
            auto move = [&](std::int32_t& group) {
                // A negative result, also used when there is no scene, leaves the group as it is.
                const int next = s ? s->NextGroup(forward, static_cast<std::uint32_t>(group)) : -1;
                if (next >= 0 && next != group) {
                    group = next;
                    changed = true;
                }
            };
            if (popupGroupMode) move(popupGroup);
            if (groupHideMode) move(maskedGroup);
            if (transparentGroupMode) move(transparentGroup);
            if (changed) Redraw();
            return true;
        }
        case 40064:
            Toggle(showMrmMarks, id);
            return true;
        case Cmd::Rendering: {
            // TakeDialog may refuse, and then nothing is opened. Each successful take must be
            // matched by ReleaseDialog after the dialog closes.
            if (!TakeDialog()) return true;
            RenderingDialog dialog(*this, renderQuality, transparencyLevel, lightPosition, window());
            dialog.exec();
            ReleaseDialog();
            return true;
        }
        case 40068:
            Toggle(renderDots, id);
            // The shape lists are rebuilt after the flag has changed, so that they are made for
            // the new setting.
            if (s) s->BuildShapeLists();
            return true;
        case 40070:
            if (!showAllLabels && !showSelectedLabels) return true;
            Toggle(dragLabelMode, id);
            SetStatus(kStatusDragging, " Dragging-labels ", dragLabelMode != 0);
            SetEnabled(Cmd::AllLabels, dragLabelMode == 0);
            return true;
        case Cmd::Transparent:
            Toggle(transparent, id);
            SetEnabled(40079, transparent != 0);
            return true;
        case Cmd::MaskGroup:
            // Turning this on always starts at 1, hiding the picked group, even if it was last
            // switched off at -1. The group is the one selected at this moment, and later only the
            // arrow keys move it here.
            groupHideMode = groupHideMode ? 0 : 1;
            maskedGroup = s ? s->GetSelectedGroup() : 0;
            SetChecked(id, groupHideMode != 0);
            SetStatus(kStatusMask, " Hiding-picked-group ", groupHideMode != 0);
            EnableSpin();
            Redraw();
            return true;
        case 40074:
            // Negating 0 would change nothing, yet a hiding text would appear in the status, so
            // the command is ignored while hiding is off. Otherwise the sign flips between 1 for
            // the picked group and -1 for the others.
            if (groupHideMode == 0) return true;
            groupHideMode = -groupHideMode;
            statusParts[kStatusMask] = groupHideMode < 0 ? " Hiding-unpicked-groups " : " Hiding-picked-group ";
            Redraw();
            return true;
        case 40075:
            Toggle(clipPlane, id);
            SetStatus(kStatusClipped, " Clipped ", clipPlane != 0);
            return true;
        case 40079:
            Toggle(opaqueZone, id);
            // Each time the zone is switched on it starts again around 0, reaching from -0.025 to
            // 0.025. The wheel moves and resizes it from there.
            if (opaqueZone) {
                opaqueZoneCentre = 0.0f;
                opaqueZoneHalfWidth = 0.025f;
            }
            return true;
        case 40081:
            Toggle(popupGroupMode, id);
            popupGroup = s ? s->GetSelectedGroup() : 0;
            SetStatus(kStatusPopup, " Popup-picked-group ", popupGroupMode != 0);
            return true;
        case 40082:
            Toggle(showTopView, id);
            return true;
        case 40083:
            Toggle(transparentGroupMode, id);
            transparentGroup = s ? s->GetSelectedGroup() : 0;
            SetStatus(kStatusTransparent, " Transparent-picked-group ", transparentGroupMode != 0);
            return true;
        case Cmd::ShowToolbar: {
            if (dragLabelMode) return true;
            COglWindow::Command(id);
            // Visibility is read after the base class has switched the toolbar. The panel moves
            // along with it, since its widgets would disappear with a hidden toolbar if they
            // stayed its children.
            const bool inBar = Toolbar() && Toolbar()->isVisibleTo(this);
            UpdateLinkPanel(0, inBar ? 316 : 317, s ? s->linkCount : 0);
            return true;
        }
        case 40089:
            Toggle(showEnvelope, id);
            return true;
        case 40090:
            Toggle(showReferences, id);
            return true;
        case Cmd::NextCombination:
        case 40102:
        case 40103:
            if (!multiDimensionalMode || !s) return true;
            // The two flags encode three commands: NextCombination passes true and false, 40102
            // false and true, and 40103 false twice.
            s->StepPlottedAxes(id == Cmd::NextCombination, id == 40102);
            statusParts[0] = s->caption;
            Redraw();
            return true;
        case Cmd::GrandTour: {
            // TakeDialog stands last so that it isn't called when an earlier test fails. Otherwise
            // this return would leave the dialog taken with no release.
            if (!multiDimensionalMode || !s || !TakeDialog()) return true;
            std::uint32_t axesWord = 0;
            int speed = 0, step = 0, length = 0;
            s->GetTourState(axesWord, speed, step, length);
            GrandTourDialog dialog(*this, axesWord, speed, step, length, window());
            dialog.exec();
            ReleaseDialog();
            return true;
        }
        case Cmd::CopySelection:
            // Arms a single region copy. The next drag draws the band whatever the mouse mode is,
            // and MouseUp copies the rectangle and clears the flag.
            regionCopy_ = true;
            if (SceneArea()) SceneArea()->setCursor(Qt::CrossCursor);
            return true;
        default:
            return COglWindow::Command(id);
    }
}

// ---- mouse ------------------------------------------------------------------------------------

bool COgl3DTreeWindow::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops the scene area from handling the event itself. Presses and releases of
    // other buttons return false and take their usual way.
    if (watched == SceneArea()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* e = static_cast<QMouseEvent*>(event);
                if (e->button() != Qt::LeftButton) return false;
                MouseDown(e);
                return true;
            }
            case QEvent::MouseMove:
                MouseMoved(static_cast<QMouseEvent*>(event));
                return true;
            case QEvent::MouseButtonRelease: {
                auto* e = static_cast<QMouseEvent*>(event);
                if (e->button() != Qt::LeftButton) return false;
                MouseUp(e);
                return true;
            }
            case QEvent::Wheel:
                WheelTurned(static_cast<QWheelEvent*>(event));
                return true;
            case QEvent::Resize:
                if (linkSpin && linkLabel->parentWidget() == SceneArea()) {
                    const COgl3DTreeScene* s = TreeScene();
                    // Deferred to the event loop so the layout runs after the resize has been
                    // carried out. The link count is captured by value, and the timer is dropped
                    // if the window goes first.
                    QTimer::singleShot(0, this, [this, links = s ? s->linkCount : 0u] { UpdateLinkPanel(0, 318, links); });
                }
                return false;
            default:
                return false;
        }
    }
    if (watched == Toolbar() && event->type() == QEvent::Resize && linkSpin && linkLabel->parentWidget() == Toolbar()) {
        const COgl3DTreeScene* s = TreeScene();
        QTimer::singleShot(0, this, [this, links = s ? s->linkCount : 0u] { UpdateLinkPanel(0, 318, links); });
    }
    return COglWindow::eventFilter(watched, event);
}

void COgl3DTreeWindow::MouseDown(QMouseEvent* e) {
    COglWindow::MousePress(e);
    press_ = last_ = e->position().toPoint();
    if (!dragLabelMode) return;
    COglScene* s = CurrentSceneObject();
    if (!s) return;
    // Cleared before picking, so a positive value afterwards can only come from this pick and not
    // from an earlier one.
    s->activeHandle = 0;
    Pick(press_.x(), press_.y(), false, false);
    if (s->activeHandle > 0) StartLabelDrag();
}

void COgl3DTreeWindow::StartLabelDrag() {
    COgl3DTreeScene* s = TreeScene();
    if (!s || !labelPositions || !SceneArea()) return;
    // activeHandle is one more than the item index, which leaves 0 to mean none.
    const int index = s->activeHandle - 1;
    const QString text = QString::fromStdString(std::string(LabelPart(s->GetItemLabel(index), labelLength)));
    QFont font = SceneArea()->font();
    font.setPixelSize(std::max(6, textMetrics.height - 2));
    const QFontMetrics fm(font);
    dragWidth = std::max(1, fm.horizontalAdvance(text));
    dragHeight = std::max(1, fm.height());
    dragPicture_ = QPixmap(dragWidth, dragHeight);
    dragPicture_.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the label below.
        QPainter p(&dragPicture_);
        p.setFont(font);
        QColor colour(foreground.r, foreground.g, foreground.b);
        if (colour == Qt::black) colour = Qt::white;
        p.setPen(colour);
        p.drawText(0, fm.ascent(), text);
    }
    if (!dragView_) {
        dragView_ = new QLabel(SceneArea());
        dragView_->setObjectName("dragLabel");
        // Mouse events pass through the floating label to the scene area, where the filter handles
        // them.
        dragView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    dragView_->setPixmap(dragPicture_);
    dragView_->resize(dragWidth, dragHeight);
    const std::vector<double>& table = *labelPositions;
    // The table holds three values for each handle: item 4 has handle 5 and starts at 15. Its y
    // counts up from the bottom, so with a height of 600, a y of 100 and a picture 14 high the
    // label's top is at 486.
    const std::size_t entry = static_cast<std::size_t>(index + 1) * 3;
    if (entry + 1 < table.size())
        dragView_->move(static_cast<int>(table[entry]), clientHeight - static_cast<int>(table[entry + 1]) - dragHeight);
    dragView_->show();
    dragging_ = true;
    SceneArea()->setCursor(Qt::SizeAllCursor);
}

void COgl3DTreeWindow::MouseMoved(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (!(e->buttons() & Qt::LeftButton)) {
        COglWindow::MouseMove(e);
        return;
    }
    if (dragging_) {
        const COgl3DTreeScene* s = TreeScene();
        if (s && labelPositions && dragView_) {
            const std::size_t entry = static_cast<std::size_t>(s->activeHandle) * 3;
            if (entry + 1 < labelPositions->size()) {
                // The offset is measured from the press point and the table is left alone during
                // the drag. MouseUp adds the total once at the end.
                const QPoint at(static_cast<int>((*labelPositions)[entry]), clientHeight - static_cast<int>((*labelPositions)[entry + 1]) - dragHeight);
                dragView_->move(at + (p - press_));
            }
        }
        return;
    }
    const std::uint32_t mode = MouseMode();
    // This branch returns before last_ is updated, so last_ stays at the press point during a band
    // drag. MouseUp depends on that to recognise a zoom box.
    if (regionCopy_ || (mode & 0x1u)) {
        if (band_) {
            band_->setGeometry(QRect(press_, p).normalized());
            band_->show();
        }
        return;
    }
    if (dragLabelMode) return;
    if (mode & 0x10u) {
        // Mouse positions are mapped to -1..1 with y upwards: x = 200 in a width of 800 gives
        // -0.5. The minimum of 1 avoids division by zero.
        const float w = static_cast<float>(std::max(1, clientWidth)), h = static_cast<float>(std::max(1, clientHeight));
        Quaternion q;
        TrackballRotation(q, 2.0f * static_cast<float>(last_.x()) / w - 1.0f, 1.0f - 2.0f * static_cast<float>(last_.y()) / h,
                          2.0f * static_cast<float>(p.x()) / w - 1.0f, 1.0f - 2.0f * static_cast<float>(p.y()) / h);
        Matrix4 m;
        QuaternionToMatrix(m, q);
        MultiplyModel(m);
    } else if (mode & 0x100u) {
        if (!tiled) {
            Matrix4 t;
            // Window y grows downwards and world y upwards, hence the minus sign.
            TranslationMatrix(PixelsToWorldX(p.x() - last_.x()), -PixelsToWorldY(p.y() - last_.y()), 0.0, t);
            MultiplyModel(t);
        }
    } else if (mode & 0x1000u) {
        // Ten pixels down multiply the item scale by 1.03, ten up by 0.97.
        itemScale *= static_cast<float>(1.0 + 0.003 * (p.y() - last_.y()));
    }
    last_ = p;
    Redraw();
}

void COgl3DTreeWindow::MouseUp(QMouseEvent* e) {
    if (e->modifiers() & Qt::AltModifier) return;
    const QPoint p = e->position().toPoint();
    if (band_) band_->hide();
    if (dragging_) {
        COgl3DTreeScene* s = TreeScene();
        if (s && labelPositions) {
            const std::size_t entry = static_cast<std::size_t>(s->activeHandle) * 3;
            // The x offset is added and the y offset subtracted, because the table's y counts
            // upwards: a release 30 to the right and 20 above the press adds 30 and 20.
            if (entry + 1 < labelPositions->size()) {
                (*labelPositions)[entry] += p.x() - press_.x();
                (*labelPositions)[entry + 1] -= p.y() - press_.y();
            }
        }
        if (dragView_) dragView_->hide();
        dragging_ = false;
    } else if (regionCopy_) {
        CopyRectToClipboard(QRect(press_, p).normalized());
    } else if (!dragLabelMode) {
        const std::uint32_t mode = MouseMode();
        // Compares with last_, not press_. After a turn or a pan last_ has followed the mouse and
        // the difference is small, while after a band drag it is the size of the box.
        if (std::abs(p.x() - last_.x()) > 9 && std::abs(p.y() - last_.y()) > 9) {
            if (!(mode & 0x100u) && (mode & 0x1u) && zoomAllowed && !tiled) {
                const double split = StripFraction();
                // Pans the middle of the box to the middle of the main view: with a width of 800
                // and a box from 100 to 300 the shift is 200 pixels. In y the middle lies at (1 +
                // split) / 2 of the height, because the strip takes the top.
                const double dx = PixelsToWorldX((clientWidth - (press_.x() + p.x())) / 2);
                const double dy = -PixelsToWorldY(((1.0 + split) * clientHeight - (press_.y() + p.y())) / 2);
                Matrix4 t;
                TranslationMatrix(dx, dy, 0.0, t);
                MultiplyModel(t);
                const double bw = std::max(1, std::abs(p.x() - press_.x())), bh = std::max(1, std::abs(p.y() - press_.y()));
                // The smaller ratio is used so that the whole box fits: 200 by 100 in a view of
                // 800 by 600 gives min(4, 6) = 4. The result is capped at 300.
                zoom = static_cast<float>(std::min(300.0, zoom * std::min(clientWidth / bw, (1.0 - split) * clientHeight / bh)));
            }
        } else if (std::abs(p.x() - press_.x()) < 10 || std::abs(p.y() - press_.y()) < 10) {
            // Counts as a click when the mouse stayed within 10 pixels of the press in at least
            // one direction.
            const bool shift = e->modifiers() & Qt::ShiftModifier;
            const bool ctrl = e->modifiers() & Qt::ControlModifier;
            // A click in the strip at the top belongs to the base class, which gets the release in
            // place of a pick in the main view.
            if (SceneCount() > 1 && StripFraction() > 0.1f && p.y() < clientHeight * StripFraction()) {
                COglWindow::MouseRelease(e);
                return;
            }
            if (!tiled) Pick(p.x(), p.y(), shift, ctrl);
        }
    }
    // Ends whatever the press began: no label stays active, the region copy is used up and the
    // normal cursor returns.
    if (COglScene* s = CurrentSceneObject()) s->activeHandle = 0;
    regionCopy_ = false;
    if (SceneArea()) SceneArea()->unsetCursor();
    Redraw();
}

void COgl3DTreeWindow::WheelTurned(QWheelEvent* e) {
    if (dragLabelMode) return;
    const double d = static_cast<double>(e->angleDelta().y()) / WheelDivisor();
    const auto mods = e->modifiers();
    if (mods & Qt::ControlModifier) {
        // A positive d shrinks the view: 5 multiplies the zoom by 0.95. When tiled, tiledZoom is
        // kept equal to zoom.
        zoom = std::clamp(static_cast<float>(zoom * (1.0 - 0.01 * d)), 0.1f, 300.0f);
        if (tiled) tiledZoom = zoom;
    } else if (mods & Qt::ShiftModifier) {
        if (opaqueZone) opaqueZoneHalfWidth = std::clamp(static_cast<float>(opaqueZoneHalfWidth - 0.001 * d), 0.0f, 0.5f);
    } else if (mods & Qt::AltModifier) {
        // With Alt the wheel is left to the base class, and only when there is more than one
        // scene. This window's own redraw is skipped.
        if (SceneCount() > 1) COglWindow::Wheel(e);
        return;
    } else {
        // Without a modifier the zone and the clip plane move together when both are on, each held
        // within -1..1.
        if (opaqueZone) opaqueZoneCentre = std::clamp(static_cast<float>(opaqueZoneCentre - 0.001 * d), -1.0f, 1.0f);
        if (clipPlane) clipDepth = std::clamp(static_cast<float>(clipDepth - 0.001 * d), -1.0f, 1.0f);
    }
    Redraw();
}

}  // namespace trov::views
