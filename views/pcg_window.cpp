/*
 * Runs the flat window for PCG scenes, one scene per file name. It builds its menus from the flat
 * tables itself, keeps the transparency switch, and opens the Rendering and Grand Tour dialogs;
 * other commands go to the base. The current scene is looked up at each use, so nothing here has
 * to be refreshed when the selection of scenes changes.
 */
#include "views/pcg_window.h"

#include <QMenu>

#include "views/core/colour_file.h"
#include "views/core/pcg_scene.h"
#include "views/dialogs/window_dialogs.h"
#include "views/oglwindow/window_resources.h"

namespace trov::views {

COglPcgWindow::COglPcgWindow(const WindowCreationParams& p) : COgl2DWindow(p, kTreeColourFile) {
    // Zero or negative parameters mean not given and fall back to 0, 0.01 and 2.5.
    referenceAspect = p.referenceAspect > 0 ? p.referenceAspect : 0.0f;
    itemScale = p.itemScale > 0 ? p.itemScale : 0.01f;
    envelopeScale = p.envelopeScale > 0 ? p.envelopeScale : 2.5f;
    showAllLabels = p.hideLabels == 0 ? 1 : 0;
    labelLength = p.labelLength;
    optionFlag1 = (p.optionFlags & 1u) ? 1 : 0;
    optionFlag2 = (p.optionFlags & 2u) ? 1 : 0;
    multiDimensionalMode = p.multiDimensional;
    transparent = 0;
}

// Null when there is no current scene or it is of another kind, so callers must check.
COglPcgScene* COglPcgWindow::PcgScene() const { return dynamic_cast<COglPcgScene*>(CurrentSceneObject()); }

unsigned COglPcgWindow::CreateScenes(const std::vector<std::string>& fileNames) {
    unsigned n = 0;
    for (const std::string& name : fileNames) {
        // An empty name ends the list instead of being skipped: "a", "", "b" makes one scene.
        if (name.empty() || n >= 5) break;
        SetScene(static_cast<int>(n++), std::make_unique<COglPcgScene>(this, this, name));
    }
    if (n) SetCurrentScene(0);
    return n;
}

void COglPcgWindow::LoadMenus() {
    // The flat windows' menus in full: this kind keeps Transparent and the Grand Tour.
    QMenu* popup = BuildMenu(PopupMenu2D()[0]);
    std::array<QMenu*, 7> drops{};
    // Bounded by both sizes: six tables fill slots 0 to 5 and the seventh stays null.
    for (std::size_t i = 0; i < DropDowns2D().size() && i < drops.size(); ++i) drops[i] = BuildMenu(DropDowns2D()[i]);
    for (int id : {Cmd::ShowAxis, Cmd::MaskGroup, Cmd::ShowItemColour, Cmd::ShowLine}) {
        RemoveCommand(popup, id);
        RemoveCommand(drops[2], id);
    }
    SetPopupAndDropDowns(popup, drops);
}

void COglPcgWindow::UpdateMenus() {
    COgl2DWindow::UpdateMenus();
    SetEnabled(Cmd::AllLabels, false);
    SetEnabled(Cmd::SelectedLabels, false);
    SetEnabled(Cmd::Transparent, true);
    SetChecked(Cmd::Transparent, transparent != 0);
}

bool COglPcgWindow::Command(int id) {
    switch (id) {
        case Cmd::Transparent:
            transparent = transparent ? 0 : 1;
            // Ticks the row at once, without waiting for the next UpdateMenus.
            SetChecked(id, transparent != 0);
            Redraw();
            return true;
        case Cmd::Rendering:
            OpenRenderingDialog();
            return true;
        case Cmd::GrandTour: {
            COglPcgScene* s = PcgScene();
            // The scene is tested first, so the library's single dialog slot is not taken when
            // there is nothing to tour. Once taken it must be given back by ReleaseDialog; a
            // return added in between would keep other dialogs from opening.
            if (!s || !TakeDialog()) return true;
            std::uint32_t axesWord = 0;
            int speed = 0, step = 0, length = 0;
            // Fetches the tour's present state so that the dialog opens with it.
            s->GetTourState(axesWord, speed, step, length);
            GrandTourDialog dialog(*this, axesWord, speed, step, length, window());
            dialog.exec();
            ReleaseDialog();
            return true;
        }
        default:
            return COgl2DWindow::Command(id);
    }
}

}  // namespace trov::views
