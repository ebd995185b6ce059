/*
 * Serves three plot kinds with one class: the kind given at construction decides which scene is
 * built and which commands remain. The base menus are loaded first and then cut down, and a menu
 * update lets the base set its states before this class overrides some of them. For the regression
 * line, two option flags follow their menu commands and lead to a redraw. Commands not handled
 * here go on to the flat window.
 */
#include "views/point_windows.h"

#include <QMenu>

#include "views/core/point_plots.h"
#include "views/oglwindow/window_resources.h"

namespace trov::views {

CPointPlotWindow::CPointPlotWindow(const WindowCreationParams& p, ResultWindowKind kind)
    : COgl2DWindow(p, kTreeColourFile), kind_(kind) {
    referenceAspect = p.referenceAspect > 0 ? p.referenceAspect : 0.0f;
    zoom = p.initialZoom > 0 ? p.initialZoom : 0.0f;
    // Scales that are not positive take a default, 0.01 here and 2.5 for the envelope.
    itemScale = p.itemScale > 0 ? p.itemScale : 0.01f;
    envelopeScale = p.envelopeScale > 0 ? p.envelopeScale : 2.5f;
    showAllLabels = p.hideLabels == 0 ? 1 : 0;
    labelLength = p.labelLength;
    // Bits 1 and 2 preset the flags that ShowLine and ShowItemColour toggle for a regression line;
    // an optionFlags of 3 sets both.
    optionFlag1 = (p.optionFlags & 1u) ? 1 : 0;
    optionFlag2 = (p.optionFlags & 2u) ? 1 : 0;
    multiDimensionalMode = p.multiDimensional;
}

unsigned CPointPlotWindow::CreateScenes(const std::vector<std::string>& fileNames) {
    unsigned n = 0;
    for (const std::string& name : fileNames) {
        // The first empty name ends the list, even if other names follow it.
        if (name.empty() || n >= 5) break;
        std::unique_ptr<COglScene> scene;
        if (kind_ == ResultWindowKind::RegressionLine) scene = std::make_unique<COglRegressionScene>(this, this, name);
        else if (kind_ == ResultWindowKind::Score) scene = std::make_unique<COglScoreScene>(this, this, name);
        else scene = std::make_unique<COglScreeScene>(this, this, name);
        SetScene(static_cast<int>(n++), std::move(scene));
    }
    if (n) SetCurrentScene(0);
    return n;
}

void CPointPlotWindow::LoadMenus() {
    COgl2DWindow::LoadMenus();
    std::vector<int> gone = {Cmd::ShowAxis, Cmd::MaskGroup};
    // The regression line keeps these two entries, because Command toggles its flags through them.
    if (kind_ != ResultWindowKind::RegressionLine) gone.insert(gone.end(), {Cmd::ShowItemColour, Cmd::ShowLine});
    for (int id : gone) {
        RemoveCommand(PopupMenu(), id);
        RemoveCommand(DropDownMenu(2), id);
    }
}

void CPointPlotWindow::UpdateMenus() {
    COgl2DWindow::UpdateMenus();
    SetEnabled(Cmd::AllLabels, true);
    if (kind_ == ResultWindowKind::RegressionLine) {
        SetEnabled(Cmd::ShowGrid, true);
        SetChecked(Cmd::ShowGrid, showGrid != 0);
        SetEnabled(Cmd::ObjectsColour, false);
        SetChecked(Cmd::ShowLine, optionFlag1 != 0);
        SetChecked(Cmd::ShowItemColour, optionFlag2 != 0);
    } else if (kind_ == ResultWindowKind::Scree) {
        SetEnabled(Cmd::ObjectsColour, false);
        SetEnabled(Cmd::FindItem, false);
    }
}

bool CPointPlotWindow::Command(int id) {
    if (kind_ == ResultWindowKind::RegressionLine && (id == Cmd::ShowLine || id == Cmd::ShowItemColour)) {
        std::int32_t& flag = id == Cmd::ShowLine ? optionFlag1 : optionFlag2;
        flag = flag ? 0 : 1;
        SetChecked(id, flag != 0);
        Redraw();
        return true;
    }
    // Reported as handled, so a request that does not come through the disabled menu entry stops
    // here too.
    if (kind_ == ResultWindowKind::Scree && id == Cmd::FindItem) return true;
    return COgl2DWindow::Command(id);
}

}  // namespace trov::views
