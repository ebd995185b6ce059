/*
 * Adapts the 3D tree window to trained maps by giving it another scene type, through MakeScene,
 * and a smaller menu. Commands and menu states come from the base class except for the Grand Tour
 * and the axis entry. SomChannel asks the current scene for the members of a unit and copies them
 * to the caller's buffer.
 */
#include "views/som_window.h"

#include <QMenu>

#include "views/core/som_scene.h"
#include "views/oglwindow/window_resources.h"

namespace trov::views {

COglSomWindow::COglSomWindow(const WindowCreationParams& p) : COgl3DTreeWindow(p) { linkPanel = false; }

std::unique_ptr<COgl3DTreeScene> COglSomWindow::MakeScene(const std::string& fileName) {
    return std::make_unique<COglSomScene>(this, this, fileName);
}

// Null when there is no scene or it has another type, so callers must test the result.
COglSomScene* COglSomWindow::SomScene() const { return dynamic_cast<COglSomScene*>(CurrentSceneObject()); }

void COglSomWindow::LoadMenus() {
    QMenu* popup = BuildMenu(PopupMenu2D()[0]);
    std::array<QMenu*, 7> drops{};
    for (std::size_t i = 0; i < DropDowns2D().size() && i < drops.size(); ++i) drops[i] = BuildMenu(DropDowns2D()[i]);
    for (QMenu* menu : {popup, drops[2]})
        for (int id : {Cmd::Transparent, Cmd::MaskGroup, Cmd::ShowItemColour, Cmd::ShowLine}) RemoveCommand(menu, id);
    RemoveCommand(popup, Cmd::GrandTour);
    SetPopupAndDropDowns(popup, drops);
}

void COglSomWindow::UpdateMenus() {
    COgl3DTreeWindow::UpdateMenus();
    SetEnabled(Cmd::ShowAxis, true);
}

bool COglSomWindow::Command(int id) {
    // Counted as handled and not passed on to the base class.
    if (id == Cmd::GrandTour) return true;
    return COgl3DTreeWindow::Command(id);
}

int COglSomWindow::SomChannel(float* out, std::size_t length, int unit) {
    const COglSomScene* s = SomScene();
    if (!s || !out) return 0;
    const std::vector<std::int32_t> members = s->Channel(unit);
    // Stops at the shorter of the two: 7 members with length 5 give the first 5, and with length
    // 10 the last 3 entries stay untouched.
    for (std::size_t i = 0; i < members.size() && i < length; ++i) out[i] = static_cast<float>(members[i]);
    return 0;
}

}  // namespace trov::views
