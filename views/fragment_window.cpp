/*
 * Runs a 3D tree window that shows fragments, turning menu commands into changes of colouring,
 * labelling and atom display. Ids arrive in Command, which updates the window's mode fields,
 * passes colouring and atom display on to the current scene, then refreshes the check marks and
 * redraws. Ids it does not know go to the base window. The scene is looked up afresh at each use
 * and may be null, so callers test it first.
 */
#include "views/fragment_window.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "views/core/fragment_scene.h"
#include "views/oglwindow/window_resources.h"

namespace trov::views {

namespace {

constexpr int kColourByFragment = 138, kColourByType = 139, kColourByCluster = 120;
constexpr int kLabelByName = 40094, kLabelByNumber = 313, kAllAtoms = 140;

}  // namespace

COglFragmentWindow::COglFragmentWindow(const WindowCreationParams& p) : COgl3DTreeWindow(p) {
    useProcrustes_ = p.useProcrustes != 0;
    fragmentValue = p.fragmentValue;
    linkPanel = false;
}

std::unique_ptr<COgl3DTreeScene> COglFragmentWindow::MakeScene(const std::string& fileName) {
    auto scene = std::make_unique<COglFragmentScene>(this, this, fileName);
    // The superposition is our own: with useProcrustes on it is always there.
    scene->fit = useProcrustes_;
    return scene;
}

// Null both when there is no current scene and when the current one is of another type.
COglFragmentScene* COglFragmentWindow::FragmentScene() const { return dynamic_cast<COglFragmentScene*>(CurrentSceneObject()); }

void COglFragmentWindow::LoadMenus() {
    QMenu* popup = BuildMenu(PopupMenu3D()[0]);
    std::array<QMenu*, 7> drops{};
    for (std::size_t i = 0; i < DropDowns3D().size() && i < drops.size(); ++i) drops[i] = BuildMenu(DropDowns3D()[i]);
    for (QMenu* menu : {popup, drops[2]})
        for (int id : {Cmd::ShowItemColour, Cmd::ShowLine, Cmd::ToggleMode, 40064, 40090, 40089}) RemoveCommand(menu, id);
    SetPopupAndDropDowns(popup, drops);
    // The atom submenus are radio groups.
    for (const auto& ids : {std::vector<int>{kColourByFragment, kColourByType, kColourByCluster}, std::vector<int>{kLabelByName, kLabelByNumber}}) {
        // The window owns the group as its parent. A QActionGroup is exclusive by default, but
        // only among checkable actions, hence setCheckable below.
        auto* group = new QActionGroup(this);
        for (int id : ids)
            if (QAction* a = Action(id)) {
                a->setCheckable(true);
                group->addAction(a);
            }
    }
}

void COglFragmentWindow::UpdateMenus() {
    COgl3DTreeWindow::UpdateMenus();
    SetChecked(kAllAtoms, showAllAtoms != 0);
    const int colourIds[3] = {kColourByFragment, kColourByType, kColourByCluster};
    // A colour mode is an index into colourIds: with colourBy 1 only kColourByType is checked.
    for (int m = 0; m < 3; ++m) SetChecked(colourIds[m], colourBy == m);
    SetChecked(kLabelByName, labelBy == 0);
    SetChecked(kLabelByNumber, labelBy == 1);
}

bool COglFragmentWindow::Command(int id) {
    COglFragmentScene* s = FragmentScene();
    switch (id) {
        case kColourByFragment:
        case kColourByType:
        case kColourByCluster: {
            const int mode = id == kColourByFragment ? 0 : id == kColourByType ? 1 : 2;
            // The mode changes only if the scene accepts it; otherwise the old check mark stays,
            // and the command still counts as handled.
            if (s && s->SetAtomColouring(mode)) {
                colourBy = mode;
                UpdateMenus();
                Redraw();
            }
            return true;
        }
        case kAllAtoms:
            showAllAtoms = showAllAtoms ? 0 : 1;
            // The flag has flipped even when there is no scene, so the check mark follows the
            // window's state.
            if (s) s->ShowAllAtoms(showAllAtoms);
            UpdateMenus();
            Redraw();
            return true;
        case kLabelByName:
        case kLabelByNumber:
            labelBy = id == kLabelByName ? 0 : 1;
            UpdateMenus();
            Redraw();
            return true;
        // Swallowed here, so the base window does not get to act on it.
        case Cmd::GrandTour:
            return true;
        default:
            return COgl3DTreeWindow::Command(id);
    }
}

int COglFragmentWindow::SetVisible(std::int32_t count, const std::int32_t* list) {
    COglFragmentScene* s = FragmentScene();
    if (!s || !list || count <= 0) return 0;
    const int handled = s->SetVisibleFragments(count, list);
    Redraw();
    return handled;
}

}  // namespace trov::views
