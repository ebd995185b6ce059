/*
 * Shows measured patterns as curves in a flat window. The constructor turns the creation
 * parameters into view settings, CreateScenes makes empty pattern scenes, and PatternMessage later
 * passes the host's curves to the current one and redraws. The scene pointer is cached by
 * SetCurrentScene, so until a scene has been selected curves are refused and the mode toggle does
 * nothing.
 */
#include "views/pattern_window.h"

#include <QOpenGLContext>

#include "views/core/colour_file.h"
#include "views/core/pattern_scene.h"
#include "views/gl_renderer.h"
#include "views/oglwindow/window_resources.h"

namespace trov::views {

COglPatternWindow::COglPatternWindow(const WindowCreationParams& p) : COgl2DWindow(p, kPatternColourFile) {
    // The tiny threshold also catches zero and negative values: such a shift becomes 0 and such a
    // scale 0.01. A usable scale is halved, so 0.04 is kept as 0.02.
    patternShift = p.patternShift > 1e-12f ? p.patternShift : 0.0f;
    itemScale = p.itemScale > 1e-12f ? p.itemScale / 2.0f : 0.01f;
    showAxis = (p.patternOptions1 & 1u) ? 1 : 0;
    showGrid = (p.patternOptions1 & 2u) ? 1 : 0;
    flipY = (p.patternOptions2 & 2u) ? 1 : 0;
    flipX = (p.patternOptions2 & 1u) ? 1 : 0;
    zoomAllowed = p.patternValue;
    foreground = {0, 0, 0, foreground.a};
    axisColour = {0, 0, 0};
    background = {255, 255, 255};
    SetPickSize(4);
}

unsigned COglPatternWindow::CreateScenes(const std::vector<std::string>& fileNames) {
    unsigned n = 0;
    // The names only set how many scenes are made, at most five; their text is not read.
    for (std::size_t i = 0; i < fileNames.size() && n < 5; ++i) SetScene(static_cast<int>(n++), std::make_unique<COglPatternScene>(this, this));
    if (n) SetCurrentScene(0);
    return n;
}

void COglPatternWindow::SetCurrentScene(int index) {
    // The base stores the index first, because CurrentSceneObject reads it; the other order would
    // cache the previous scene.
    COgl2DWindow::SetCurrentScene(index);
    scene_ = dynamic_cast<COglPatternScene*>(CurrentSceneObject());
}

void COglPatternWindow::OnViewResized(float, int, int) {
    // The projection needs both the renderer and a current context; without them only the scales
    // below are set.
    if (Gl() && QOpenGLContext::currentContext()) SetProjection(*Gl(), 0, 0, 0, nullptr);
    projectionScale = 2.0f;
    pixelScale = 0.7f * projectionScale;
}

void COglPatternWindow::LoadMenus() {
    COgl2DWindow::LoadMenus();
    for (int id : {Cmd::ShowAxis, Cmd::MaskGroup, Cmd::ShowItemColour, Cmd::ShowLine}) {
        RemoveCommand(PopupMenu(), id);
        RemoveCommand(DropDownMenu(2), id);
    }
}

void COglPatternWindow::UpdateMenus() {
    // Runs first so that the settings below have the last word.
    COgl2DWindow::UpdateMenus();
    SetEnabled(Cmd::AllLabels, false);
    SetEnabled(Cmd::SelectedLabels, false);
    SetEnabled(Cmd::FindItem, false);
    SetEnabled(Cmd::ShowGrid, true);
    SetEnabled(Cmd::ToggleMode, true);
    SetChecked(Cmd::ShowGrid, showGrid != 0);
}

bool COglPatternWindow::Command(int id) {
    switch (id) {
        case Cmd::ToggleMode:
        case Cmd::Toggle: {
            if (!scene_) return true;
            const int r = scene_->ToggleMode();
            // An unchanged mode needs neither a cleared status nor a redraw.
            if (r == sceneMode) return true;
            sceneMode = r;
            statusParts[1].clear();
            Redraw();
            return true;
        }
        // Answered here so that Ctrl-F, which does not depend on the menu row, never reaches the
        // base's search.
        case Cmd::FindItem:
            return true;
        default:
            return COgl2DWindow::Command(id);
    }
}

int COglPatternWindow::PatternMessage(std::int32_t number, const PatternEntry* entry) {
    if (!scene_ || !entry) return 1;
    if (scene_->AddCurve(number, *entry) != 0) return 1;
    Redraw();
    return 0;
}

}  // namespace trov::views
