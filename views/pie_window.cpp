/*
 * Turns keys, wheel turns and mouse drags into a grid position, a zoom and a drawing mode for
 * charts shown as pies or stacked columns. The fields focus1, focus2, zoom and sceneMode hold this
 * state; the handlers change them and ask for a redraw. CreateScenes fills the scene slots and
 * then selects slot 0, which sets the typed scene pointer used by the commands and by the group
 * link. Groups arrive through TakeTreeGroups, and the destructor ends the link.
 */
#include "views/pie_window.h"

#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "views/core/colour_file.h"
#include "views/gl_renderer.h"
#include "views/oglwindow/window_resources.h"

namespace trov::views {

// A zero or negative aspect, focus or column count becomes 0, and pieCount is capped at kMaxItems.
COglPieWindow::COglPieWindow(const WindowCreationParams& p) : COglWindow(p, kPieColourFile) {
    sceneMode = p.pieToggle ? 1 : 0;
    referenceAspect = p.referenceAspect > 0 ? p.referenceAspect : 0.0f;
    focus1 = p.viewInt1 > 0 ? p.viewInt1 : 0;
    focus2 = p.viewInt2 > 0 ? p.viewInt2 : 0;
    pieCount = std::min<std::int32_t>(p.pieCount, static_cast<std::int32_t>(kMaxItems));
    pieColumns = p.pieColumns > 0 ? p.pieColumns : 0;
    showAllLabels = p.hideLabels == 0 ? 1 : 0;
    showSelectedLabels = 0;
    labelLength = p.labelLength;
}

COglPieWindow::~COglPieWindow() { UnlinkWindow(LinkedKind::Pie, Handle()); }

unsigned COglPieWindow::CreateScenes(const std::vector<std::string>& fileNames) {
    unsigned n = 0;
    for (const std::string& name : fileNames) {
        if (name.empty() || n >= 5) break;
        auto scene = std::make_unique<COglPieScene>(this, this, name);
        // The raw pointer is taken before the move empties scene. pieScenes_ gets the same indices
        // as the scene slots, which SetCurrentScene relies on.
        pieScenes_.push_back(scene.get());
        SetScene(static_cast<int>(n++), std::move(scene));
    }
    if (n) SetCurrentScene(0);
    return n;
}

void COglPieWindow::SetCurrentScene(int index) {
    COglWindow::SetCurrentScene(index);
    currentPieScene_ = index >= 0 && index < static_cast<int>(pieScenes_.size()) ? pieScenes_[static_cast<std::size_t>(index)] : nullptr;
}

void COglPieWindow::OnViewResized(float, int, int) {
    // GL calls need a current context, which a resize may come without.
    if (Gl() && QOpenGLContext::currentContext()) SetFrustum(*Gl(), 0, 0, 0, nullptr);
    projectionScale = 12.0f;
    pixelScale = 0.85f * projectionScale;
}

int COglPieWindow::DrawForPick(Renderer& r, int x, int y) {
    std::array<int, 4> cell{};
    const std::array<int, 4>* vp = PickViewport(cell);
    SetFrustum(r, PickSize(), x, y, vp);
    DrawScenes(r, 0);
    return 0;
}

void COglPieWindow::LoadMenus() {
    auto* popup = BuildMenu(PopupMenu2D()[0]);
    std::array<QMenu*, 7> drops{};
    for (std::size_t i = 0; i < DropDowns2D().size() && i < 7; ++i) drops[i] = BuildMenu(DropDowns2D()[i]);
    for (int id : {Cmd::ShowAxis, Cmd::MaskGroup, Cmd::ShowItemColour, Cmd::ShowLine, Cmd::Transparent}) {
        RemoveCommand(popup, id);
        RemoveCommand(drops[2], id);
    }
    RemoveCommand(popup, Cmd::GrandTour);
    SetPopupAndDropDowns(popup, drops);
}

void COglPieWindow::UpdateMenus() {
    COglWindow::UpdateMenus();
    SetEnabled(Cmd::Axes, false);
    SetEnabled(Cmd::ObjectsColour, false);
    SetEnabled(Cmd::ToggleMode, true);
}

void COglPieWindow::UpdateUi() {
    COglWindow::UpdateUi();
    statusParts[1].clear();
}

void COglPieWindow::UpdateLayout() {
    // pieColumns goes in and comes back out: the computed count replaces the 0 the constructor may
    // have left, and the next call starts from it.
    const PieLayout layout = ComputePieLayout(pieCount, pieColumns, referenceAspect, halfWidth, halfHeight, projectionScale);
    pieColumns = layout.columns;
    pieRows = layout.rows;
    cellWidth = layout.cellWidth;
    cellHeight = layout.cellHeight;
}

void COglPieWindow::SetLinkedWindow(OglHandle hwnd) {
    if (hwnd) LinkWindow(LinkedKind::Pie, hwnd);
    else UnlinkWindow(LinkedKind::Pie, Handle());
}

// Returns 1 when the groups were taken. Having no current scene ends the link just as a refused
// list does.
int COglPieWindow::TakeTreeGroups(const std::vector<ItemGroup>& groups) {
    if (!currentPieScene_ || currentPieScene_->CopyGroupsFromTree(groups) == 0) {
        // A list of another length ends the link.
        UnlinkWindow(LinkedKind::Pie, Handle());
        return 0;
    }
    Redraw();
    return 1;
}

double COglPieWindow::PixelsToWorldX(double dx) {
    // The share of the viewport width is scaled to world units and shrinks with zoom: 100 pixels
    // of 800 with halfWidth 1, projectionScale 12 and zoom 2 give 0.75. The max keeps an empty
    // viewport from dividing by zero.
    return dx / std::max(1, viewport[2]) * halfWidth * projectionScale / zoom;
}

double COglPieWindow::PixelsToWorldY(double dy) {
    return dy / std::max(1, viewport[3]) * halfHeight * projectionScale / zoom;
}

bool COglPieWindow::Command(int id) {
    COglPieScene* scene = currentPieScene_;
    switch (id) {
        case Cmd::PanLeft: focus1 -= 1; Redraw(); return true;
        case Cmd::PanRight: focus1 += 1; Redraw(); return true;
        case Cmd::PanUp: focus2 -= 1; Redraw(); return true;
        case Cmd::PanDown: focus2 += 1; Redraw(); return true;
        case Cmd::ToggleMode:
        case Cmd::Toggle: {
            // The scene answers with its mode after the toggle, and no scene counts as mode 0. An
            // unchanged mode needs no redraw.
            const int r = scene ? scene->ToggleMode() : 0;
            if (r == sceneMode) return true;
            sceneMode = r;
            statusParts[1].clear();
            Redraw();
            return true;
        }
        case Cmd::ArrowDown:
        case Cmd::ArrowUp:
            if (scene && sceneMode == 1) scene->StepComponent(id == Cmd::ArrowUp);
            Redraw();
            return true;
        case Cmd::ArrowLeft:
        case Cmd::ArrowRight:
            if (scene && scene->StepPie(id == Cmd::ArrowRight)) DrawAndFollow();
            Redraw();
            return true;
        case Cmd::Rendering:
            OpenRenderingDialog();
            Redraw();
            return true;
        default:
            return COglWindow::Command(id);
    }
}

void COglPieWindow::MousePress(QMouseEvent* e) {
    // Kept for MouseRelease, which measures the drag from here.
    press_ = e->position().toPoint();
    COglWindow::MousePress(e);
}

void COglPieWindow::MouseMove(QMouseEvent* e) {
    // The item-scaling drag of the other kinds changes nothing here.
    if ((e->buttons() & Qt::LeftButton) && (MouseMode() & 0x1000u)) return;
    COglWindow::MouseMove(e);
}

void COglPieWindow::MouseRelease(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // The drag must cover 10 pixels in both directions, which also keeps the divisions below away
    // from zero.
    const bool drag = std::abs(press_.x() - p.x()) >= 10 && std::abs(press_.y() - p.y()) >= 10;
    if (tiled && drag && (MouseMode() & 0x1u) && zoomAllowed) {
        // The zoom box works in the tiled layout too.
        const float rx = static_cast<float>(clientWidth) / static_cast<float>(std::abs(press_.x() - p.x()));
        const float ry = static_cast<float>(clientHeight) / static_cast<float>(std::abs(press_.y() - p.y()));
        // The smaller ratio keeps the whole box in view: a 200 x 100 box in an 800 x 600 client
        // gives 4 and 6, so zoom grows fourfold, up to the limit of 300.
        zoom = std::min(300.0f, zoom * std::min(rx, ry));
        tiledZoom = zoom;
    }
    COglWindow::MouseRelease(e);
}

void COglPieWindow::Wheel(QWheelEvent* e) {
    const double unit = WheelDivisor();
    // Qt can report a wheel turn as horizontal, for instance with Alt held, so the x delta stands
    // in when y is 0.
    const double d = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    const auto mods = e->modifiers();
    if (mods & Qt::ControlModifier) {
        // One unit of positive delta takes 1 % off the zoom, so 2.0 becomes 1.98.
        zoom = std::clamp(static_cast<float>((1.0 - d * 0.01 / unit) * zoom), 0.1f, 300.0f);
    } else if (mods & Qt::ShiftModifier) {
        focus1 = static_cast<std::int32_t>(focus1 - d / unit);
    } else if (mods & Qt::AltModifier) {
        COglWindow::Wheel(e);
        return;
    } else {
        focus2 = static_cast<std::int32_t>(focus2 - d / unit);
    }
    Redraw();
}

}  // namespace trov::views
