/*
 * Shows cluster panels in a grid of n x n, where gridSize is n and focus3 is the number of the
 * first panel shown. Zooming changes gridSize, while paging adds to focus3 the step that the
 * current scene returns. Drawing is left to the base class, but picking works out the one panel
 * under the pointer and draws that panel and the scroll arrows. A command given to PostCommand
 * runs later through the same Command path as the others.
 */
#include "views/silhouette_window.h"

#include <QMenu>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "views/core/colour_file.h"
#include "views/oglwindow/window_resources.h"

namespace trov::views {

COglSilhouetteWindow::COglSilhouetteWindow(const WindowCreationParams& p) : COgl2DWindow(p, kTreeColourFile) {
    referenceAspect = p.referenceAspect > 0 ? p.referenceAspect : 0.0f;
    silhouetteGroup = p.silhouetteGroup;
    // Sizes outside 2 to 10 start as 2; zooming in can still bring the grid down to 1 later.
    gridSize = p.silhouetteGridSize >= 2 && p.silhouetteGridSize <= 10 ? p.silhouetteGridSize : 2;
    focus3 = 0;
}

unsigned COglSilhouetteWindow::CreateScenes(const std::vector<std::string>& fileNames) {
    unsigned n = 0;
    for (const std::string& name : fileNames) {
        if (n >= 5) break;
        auto scene = std::make_unique<COglSilhouetteScene>(this, this, name);
        // Pushed in step with the scene slots, so that one index serves both in SetCurrentScene.
        silhouetteScenes_.push_back(scene.get());
        SetScene(static_cast<int>(n++), std::move(scene));
    }
    if (n) SetCurrentScene(0);
    return n;
}

void COglSilhouetteWindow::SetCurrentScene(int index) {
    COgl2DWindow::SetCurrentScene(index);
    currentSilhouetteScene_ =
        index >= 0 && index < static_cast<int>(silhouetteScenes_.size()) ? silhouetteScenes_[static_cast<std::size_t>(index)] : nullptr;
}

void COglSilhouetteWindow::LoadMenus() {
    COgl2DWindow::LoadMenus();
    for (int id : {Cmd::ShowAxis, Cmd::MaskGroup, Cmd::ShowItemColour, Cmd::ShowLine}) {
        RemoveCommand(PopupMenu(), id);
        RemoveCommand(DropDownMenu(2), id);
    }
}

void COglSilhouetteWindow::UpdateMenus() {
    COgl2DWindow::UpdateMenus();
    SetEnabled(Cmd::AllLabels, false);
    SetEnabled(Cmd::FindItem, false);
    if (silhouetteGroup >= 1) SetEnabled(Cmd::ObjectsColour, false);
}

void COglSilhouetteWindow::DrawScenes(Renderer& r, int render) {
    // The stripes of the striped group colours keep their width in the smaller panels.
    if (render) r.StripeScale(gridSize);
    COgl2DWindow::DrawScenes(r, render);
}

int COglSilhouetteWindow::DrawForPick(Renderer& r, int x, int y) {
    COglSilhouetteScene* scene = currentSilhouetteScene_;
    if (!scene) return 0;
    const int n = std::max(1, gridSize);
    const double cellWidth = static_cast<double>(clientWidth) / n;
    const double cellHeight = (1.0 - StripFraction()) * clientHeight / n;
    const int column = static_cast<int>(x / cellWidth);
    // y counts from the top and the strip lies above the panels, so its height comes off first.
    // With an 800 x 600 client, a strip of 0.1 and n = 2, panels are 400 x 270 and the point (500,
    // 400) falls in column 1, row 1.
    const int row = static_cast<int>((y - clientHeight * StripFraction()) / cellHeight);
    // GL viewports count from the bottom, so the row is flipped: of two rows, row 0 starts one
    // cell height up and row 1 starts at 0.
    const std::array<int, 4> cell = {static_cast<int>(column * cellWidth), static_cast<int>((n - row - 1) * cellHeight),
                                     static_cast<int>(cellWidth), static_cast<int>(cellHeight)};
    r.Viewport(cell[0], cell[1], cell[2], cell[3]);
    SetProjection(r, PickSize(), x, y, &cell);
    scene->DrawPanel(r, focus3 + row * n + column, n);
    // The arrows do not belong to one panel, so the viewport and the pick projection are set again
    // for the whole area below the strip.
    const std::array<int, 4> whole = {0, 0, clientWidth, static_cast<int>((1.0 - StripFraction()) * clientHeight)};
    r.Viewport(whole[0], whole[1], whole[2], whole[3]);
    SetProjection(r, PickSize(), x, y, &whole);
    scene->DrawScrollArrows(r, n);
    return 0;
}

// Does not check n; the callers keep it within 1 to 10.
void COglSilhouetteWindow::SetGridSize(int n) {
    gridSize = n;
    focus3 = std::max(focus3, 0);
}

bool COglSilhouetteWindow::Command(int id) {
    COglSilhouetteScene* scene = currentSilhouetteScene_;
    const int n = std::max(1, gridSize);
    switch (id) {
        case Cmd::PanUp:
            // A row is n panels, so n = 3 asks for a step of -3; what RowStep returns is the
            // change really made.
            if (scene) focus3 += scene->RowStep(focus3, -n, n);
            Redraw();
            return true;
        case Cmd::PanDown:
            if (scene) focus3 += scene->RowStep(focus3, n, n);
            Redraw();
            return true;
        case Cmd::ZoomIn:
            if (zoomAllowed) {
                // Fewer panels per side make each one larger, so zooming in lowers gridSize.
                if (gridSize > 1) SetGridSize(gridSize - 1);
                else SetGridSize(gridSize);
                Redraw();
            }
            return true;
        case Cmd::ZoomOut:
            if (zoomAllowed) {
                if (gridSize < 10) SetGridSize(gridSize + 1);
                else SetGridSize(gridSize);
                Redraw();
            }
            return true;
        default:
            return COgl2DWindow::Command(id);
    }
}

// The timer is bound to this window, so Qt drops the call if the window is destroyed first.
void COglSilhouetteWindow::PostCommand(int id) {
    // A scroll arrow was picked: carried out after the pick, as a posted command would be.
    QTimer::singleShot(0, this, [this, id] { Command(id); });
}

void COglSilhouetteWindow::Wheel(QWheelEvent* e) {
    const double d = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    const auto mods = e->modifiers();
    if (mods & Qt::ControlModifier) {
        // A delta of 120 takes a grid of 2 to 3, while 10 stays at 10.
        SetGridSize(static_cast<int>(std::clamp(gridSize + d / 120.0, 1.0, 10.0)));
    } else if (mods & Qt::ShiftModifier) {
        panX -= static_cast<float>(d * 0.01 / 120.0);
    } else if (mods & Qt::AltModifier) {
        COgl2DWindow::Wheel(e);
        return;
    } else if (currentSilhouetteScene_) {
        const int n = std::max(1, gridSize);
        // A delta of 120 with n = 3 asks for -3, one row up; a delta of 60 gives -1.5, which the
        // cast cuts to -1.
        focus3 += currentSilhouetteScene_->RowStep(focus3, static_cast<int>(-n * d / 120.0), n);
    }
    Redraw();
}

int COglSilhouetteWindow::Channel(std::int32_t* out, std::size_t length, int cluster, int channel) const {
    return currentSilhouetteScene_ ? currentSilhouetteScene_->GetChannel(out, length, cluster, channel) : 0;
}

}  // namespace trov::views
