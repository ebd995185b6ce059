/*
 * Shows dendrogram scenes and lets the user move the cut level, mask groups and drag a subtree
 * onto another branch. Toolbar, scroll bar, wheel, axis click and mouse drag all go through
 * ChangeCutLevel, which changes the level and raises cutChanged_; the next rendering pass of
 * DrawScenes then calls ReportCut to hand the new groups to the linked windows and notify. A
 * Shift-drag runs from MousePress through MouseMove to MouseRelease, with its outline painted by a
 * separate overlay widget. Finished moves and undos are announced through TreeEdited. The enabled
 * state of the save command doubles as the record of unsaved changes.
 */
#include "views/tree_window.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/prompter.h"
#include "views/core/colour_file.h"
#include "views/oglwindow/window_resources.h"

namespace trov::views {

namespace {
constexpr int kSaveTrees = 40054, kUndoMove = 40057, kInvertMasking = 40074;
// The answer on which CloseWindow saves; any other value, including the 0 passed when no question
// was asked, closes without saving.
constexpr int kIdYes = 6;
}  // namespace

// The outline of the dragged subtree over the scene area, following the pointer; drawn apart
// from the scene so that a move of the pointer does not draw the whole tree again.
class DragOutlineOverlay : public QWidget {
public:
    DragOutlineOverlay(COglTreeWindow& window, QWidget* area) : QWidget(area), window_(window) {
        // The overlay covers the whole scene area, so it must let mouse events through or the drag
        // it illustrates would stop receiving them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName("dragOutline");
        setGeometry(area->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!window_.Dragging()) return;
        QPainter p(this);
        // XOR with white inverts the pixels underneath, which keeps the outline visible on light
        // and dark backgrounds alike.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1));
        const QPoint d = window_.DragOffset();
        const auto& s = window_.DragOutline();
        // The outline is a flat list of x1, y1, x2, y2. Testing i + 3 against the size, rather
        // than subtracting from the unsigned size, handles an empty list and ignores an incomplete
        // last segment.
        for (std::size_t i = 0; i + 3 < s.size(); i += 4)
            p.drawLine(s[i] + d.x(), s[i + 1] + d.y(), s[i + 2] + d.x(), s[i + 3] + d.y());
    }

private:
    COglTreeWindow& window_;
};

COglTreeWindow::COglTreeWindow(const WindowCreationParams& p) : COgl2DWindow(p, kTreeColourFile) {
    level = p.cutLevel;
    // A zero or negative aspect is stored as 0, and likewise focus numbers below 1 become 0.
    referenceAspect = p.referenceAspect > 0 ? p.referenceAspect : 0.0f;
    focus1 = p.viewInt1 >= 1 ? p.viewInt1 : 0;
    focus2 = p.viewInt2 >= 1 ? p.viewInt2 : 0;
    showAllLabels = p.hideLabels == 0 ? 1 : 0;
    labelLength = p.labelLength;
    SetPickSize(4);
}

COglTreeWindow::~COglTreeWindow() = default;

// Returns null for an index outside the created scenes, so callers must test the result.
COglTreeScene* COglTreeWindow::TreeScene(int index) const {
    if (index < 0 || index >= static_cast<int>(treeScenes_.size())) return nullptr;
    return treeScenes_[static_cast<std::size_t>(index)];
}

COglTreeScene* COglTreeWindow::CurrentTreeScene() const { return currentTreeScene_; }

// Takes file names up to the first empty one and at most five, and returns how many scenes were
// made.
unsigned COglTreeWindow::CreateScenes(const std::vector<std::string>& fileNames) {
    unsigned n = 0;
    for (const std::string& name : fileNames) {
        if (name.empty() || n >= 5) break;
        auto scene = std::make_unique<COglTreeScene>(this, this, name);
        // The raw pointer has to be taken before the move below empties the unique_ptr;
        // treeScenes_ does not own the scenes.
        treeScenes_.push_back(scene.get());
        SetScene(static_cast<int>(n++), std::move(scene));
    }
    if (n) {
        SetCurrentScene(0);
        const std::filesystem::path first = fileNames.front();
        // For example, data/run.dat gives data/run_mod.dat.
        modifiedTreePath_ = first.parent_path() / (first.stem().string() + "_mod" + first.extension().string());
    }
    return n;
}

void COglTreeWindow::LoadMenus() {
    COgl2DWindow::LoadMenus();
    for (int id : {Cmd::ShowItemColour, Cmd::ShowLine}) {
        RemoveCommand(PopupMenu(), id);
        RemoveCommand(DropDownMenu(2), id);
    }
}

// Keeps the cached currentTreeScene_ in step with the base class; it becomes null when the index
// has no tree scene.
void COglTreeWindow::SetCurrentScene(int index) {
    COgl2DWindow::SetCurrentScene(index);
    currentTreeScene_ = TreeScene(index);
}

void COglTreeWindow::UpdateMenus() {
    COgl2DWindow::UpdateMenus();
    SetEnabled(Cmd::ShowAxis, true);
    SetChecked(Cmd::ShowAxis, showAxis != 0);
    SetChecked(Cmd::MaskGroup, groupHideMode != 0);
    SetEnabled(Cmd::ToggleMode, true);
    SetEnabled(Cmd::ObjectsColour, false);
    SetEnabled(kSaveTrees, treeModified != 0);
    SetEnabled(kUndoMove, currentTreeScene_ && currentTreeScene_->CanUndo());
    // The toolbar's up and down buttons move the cut here.
    for (auto [id, tip] : {std::pair{Cmd::PanUp, "Increase best-cut"}, std::pair{Cmd::PanDown, "Decrease best-cut"}}) {
        if (QAction* a = Action(id)) {
            a->setToolTip(tip);
            a->setText(tip);
        }
        if (auto* b = findChild<QToolButton*>("button" + QString::number(id))) b->setToolTip(tip);
    }
    // Made on the first call that finds a scene area, then kept; later calls just place it and
    // show or hide it.
    if (!scrollBar_ && SceneArea()) {
        scrollBar_ = new QScrollBar(Qt::Vertical, SceneArea());
        scrollBar_->setObjectName("cutScrollBar");
        // The bar serves as a pair of step buttons: its value is never read here, and the wide
        // range with a start in the middle leaves room to step either way.
        scrollBar_->setRange(-1000000, 1000000);
        scrollBar_->setValue(0);
        connect(scrollBar_, &QScrollBar::actionTriggered, this, [this](int action) {
            switch (action) {
                case QAbstractSlider::SliderSingleStepSub: Scroll(0); break;
                case QAbstractSlider::SliderSingleStepAdd: Scroll(1); break;
                case QAbstractSlider::SliderPageStepSub: Scroll(2); break;
                case QAbstractSlider::SliderPageStepAdd: Scroll(3); break;
                // Other actions, such as dragging the slider, leave the cut alone and skip the
                // redraw.
                default: return;
            }
            Scroll(8);
        });
        SceneArea()->installEventFilter(this);
    }
    if (scrollBar_ && SceneArea()) {
        const int w = scrollBar_->sizeHint().width();
        scrollBar_->setGeometry(SceneArea()->width() - w, 0, w, SceneArea()->height());
        // Hidden in the tiled view, where ChangeCutLevel refuses to move the cut.
        scrollBar_->setVisible(!tiled);
    }
}

void COglTreeWindow::DrawScenes(Renderer& r, int render) {
    COgl2DWindow::DrawScenes(r, render);
    // Passes with render 0, such as the one that collects the drag outline, must not report; the
    // flag then waits for a real drawing pass. Several cut changes before one drawing are reported
    // once.
    if (render && cutChanged_) ReportCut();
}

// The scroll bar and the overlay are placed by hand, not by a layout, so they must follow each
// resize of the scene area. The event still goes on to the base class.
bool COglTreeWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == SceneArea() && e->type() == QEvent::Resize) {
        if (scrollBar_) {
            const int w = scrollBar_->sizeHint().width();
            scrollBar_->setGeometry(SceneArea()->width() - w, 0, w, SceneArea()->height());
        }
        if (overlay_) overlay_->setGeometry(SceneArea()->rect());
    }
    return COgl2DWindow::eventFilter(watched, e);
}

void COglTreeWindow::ReportCut() {
    COglTreeScene* scene = currentTreeScene_;
    // Leaves cutChanged_ set, so the report is made by a later drawing once there is a current
    // scene.
    if (!scene) return;
    // The linked windows take the groups first: the three-dimensional one, then the pie one.
    const std::vector<ItemGroup> items = scene->GetItemTable();
    for (LinkedKind kind : {LinkedKind::ThreeDTree, LinkedKind::Pie}) {
        const std::int32_t h = LinkedWindowOf(kind);
        // Skips a kind with no linked window, and this window itself, which must not receive its
        // own groups.
        if (!h || h == Handle()) continue;
        if (auto* receiver = dynamic_cast<LinkedGroupsReceiver*>(WindowOfHandle(h))) receiver->TakeTreeGroups(items);
    }
    // The level travels as an integer in ten-thousandths, cut to 16 bits: 0.5 is sent as 5000. The
    // 0xFFFF half tells a cut from the 0xFFFE of TreeEdited.
    Notify(NotificationKind::Cut, PackHalves(0xFFFF, static_cast<std::uint32_t>(level * 10000.0f) & 0xFFFFu));
    cutChanged_ = false;
}

void COglTreeWindow::Beep() {
    ++beeps_;
    QApplication::beep();
}

// Adds delta to the level and clamps it to levelMin..levelMax; returns 0 when accepted. It beeps
// and returns 1 while groups are masked, in another scene mode, in the tiled view, or when the
// range is narrower than 0.002. It does not redraw: callers do, and that drawing sends the report.
int COglTreeWindow::ChangeCutLevel(float delta) {
    if (groupHideMode != 0 || sceneMode != 0 || levelMax - levelMin < 0.002f || tiled) {
        Beep();
        return 1;
    }
    level = std::clamp(level + delta, levelMin, levelMax);
    cutChanged_ = true;
    treeModified = 1;
    SetEnabled(kSaveTrees, true);
    return 0;
}

void COglTreeWindow::TreeEdited() {
    Notify(NotificationKind::TreeEdited, PackHalves(0xFFFE, static_cast<std::uint32_t>(level * 10000.0f) & 0xFFFFu));
}

bool COglTreeWindow::SaveModifiedTrees() {
    // Each scene's tree beside its own file, so that no edited tree is lost.
    bool ok = true;
    for (COglTreeScene* scene : treeScenes_) {
        const std::filesystem::path path = scene->fileName.parent_path() / "tree_mod.dat";
        // A failed save does not stop the remaining scenes from being saved, but it keeps the save
        // and undo commands as they were so the user can try again.
        if (scene->SaveTree(path) != 1) ok = false;
    }
    if (ok) {
        SetEnabled(kSaveTrees, false);
        SetEnabled(kUndoMove, false);
    }
    return ok;
}

// Reads the save command's enabled state rather than treeModified, so code that edits the tree
// must also enable that command. Without the action the answer is 0.
int COglTreeWindow::IsModified() {
    QAction* a = Action(kSaveTrees);
    return a && a->isEnabled() ? 1 : 0;
}

void COglTreeWindow::CloseWindow(int saveAnswer) {
    if (saveAnswer == kIdYes) SaveModifiedTrees();
}

// Clears markerPick, then lets the base class pick. A zero result with markerPick set means the
// axis was hit; the value is used as an offset from the current level, not as a level. The base
// result is returned either way.
int COglTreeWindow::Pick(int x, int y, bool shift, bool ctrl) {
    markerPick = 0.0f;
    const int result = COgl2DWindow::Pick(x, y, shift, ctrl);
    if (result == 0 && markerPick != 0.0f) {
        // A click on the axis: the cut goes to the level under the pointer.
        ChangeCutLevel(markerPick);
        markerPick = 0.0f;
    }
    return result;
}

// Codes 0 and 2 raise the cut and 1 and 3 lower it, so a page step moves as far as a line step:
// 0.02. Code 8 ends the scroll and does the redraw.
void COglTreeWindow::Scroll(int code) {
    switch (code) {
        case 0:
        case 2:
            focus2 -= 1;
            ChangeCutLevel(+0.02f);
            break;
        case 1:
        case 3:
            focus2 += 1;
            ChangeCutLevel(-0.02f);
            break;
        case 8:
            Redraw();
            break;
        default:
            break;
    }
}

bool COglTreeWindow::Command(int id) {
    COglTreeScene* scene = currentTreeScene_;
    switch (id) {
        case Cmd::PanUp:
            ChangeCutLevel(+0.02f);
            Redraw();
            return true;
        case Cmd::PanDown:
            ChangeCutLevel(-0.02f);
            Redraw();
            return true;
        case kSaveTrees:
            SaveModifiedTrees();
            Redraw();
            return true;
        case kUndoMove:
            // A nonzero result means no move was undone, so nothing is marked as modified or
            // announced.
            if (!scene || scene->UndoMove() != 0) return true;
            treeModified = 1;
            SetEnabled(kSaveTrees, true);
            TreeEdited();
            Redraw();
            return true;
        case Cmd::ArrowLeft:
        case Cmd::ArrowRight:
            // While masking is on the arrows step the masked group instead of doing their usual
            // work; a negative group number means there is none to go to.
            if (groupHideMode != 0) {
                if (!scene) return true;
                const int g = scene->NextGroup(id == Cmd::ArrowRight, static_cast<std::uint32_t>(maskedGroup));
                if (g < 0) return true;
                maskedGroup = g;
                Redraw();
                return true;
            }
            return COgl2DWindow::Command(id);
        case Cmd::MaskGroup:
            if (groupHideMode == 0) {
                groupHideMode = 1;
                // Masking starts with the group selected in the scene. Until it is switched off,
                // ChangeCutLevel refuses to move the cut.
                maskedGroup = scene ? scene->GetSelectedGroup() : 0;
                statusParts[3] = " Hiding-picked-group ";
            } else {
                groupHideMode = 0;
                maskedGroup = 0;
                statusParts[3].clear();
            }
            SetChecked(Cmd::MaskGroup, groupHideMode != 0);
            Redraw();
            return true;
        case kInvertMasking:
            if (groupHideMode != 0) {
                // The sign holds the direction: 1 hides the picked group, -1 hides the others, and
                // 0 stays off.
                groupHideMode = -groupHideMode;
                statusParts[3] = groupHideMode < 0 ? " Hiding-unpicked-groups " : " Hiding-picked-group ";
            }
            Redraw();
            return true;
        case Cmd::Close: {
            int answer = 0;
            if (IsModified())
                answer = static_cast<int>(MsgBox("Save changes to dendrogram?", MsgStyle::YesNo | MsgStyle::Exclamation, "Dendrogram"));
            CloseWindow(answer);
            // Deletion is deferred to the event loop because this window's own method is still
            // running.
            deleteLater();
            return true;
        }
        default: {
            const bool handled = COgl2DWindow::Command(id);
            if (id == Cmd::ToggleMode || id == Cmd::Toggle) UpdateMenus();
            return handled;
        }
    }
}

// ---- mouse ----------------------------------------------------------------------------------

std::vector<int> COglTreeWindow::BuildDragOutline() {
    COglTreeScene* scene = currentTreeScene_;
    if (!scene) return {};
    DragOutlineRenderer r(scene->dragFirst, scene->dragLast, clientHeight);
    r.Viewport(0, 0, clientWidth, clientHeight);
    const std::int32_t savedMode = renderMode;
    renderMode = kFeedbackRenderMode;
    SetProjection(r, 0, 0, 0, nullptr);
    DrawScenes(r, 0);
    renderMode = savedMode;
    return r.Segments();
}

// Ends a drag whether it was dropped or called off, resetting the range in all scenes. The overlay
// is kept for the next drag; with dragging_ false its repaint draws nothing, which removes the
// outline.
void COglTreeWindow::EndDrag() {
    dragging_ = false;
    for (COglTreeScene* s : treeScenes_) {
        s->dragFirst = s->dragLast = 0;
        s->activeHandle = 0;
    }
    dragOutline_.clear();
    if (SceneArea()) SceneArea()->unsetCursor();
    if (overlay_) overlay_->update();
}

void COglTreeWindow::MousePress(QMouseEvent* e) {
    COgl2DWindow::MousePress(e);
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    COglTreeScene* scene = currentTreeScene_;
    if (!shift || sceneMode != 0 || tiled || !scene) return;
    const QPoint p = e->position().toPoint();
    // Cleared first so that a nonzero handle after Pick can only come from this click.
    scene->activeHandle = 0;
    Pick(p.x(), p.y(), true, e->modifiers() & Qt::ControlModifier);
    if (scene->activeHandle == 0) return;
    scene->dragLast = static_cast<std::uint32_t>(scene->activeHandle);
    // A subtree is a contiguous run of numbers ending at its root: handle 12 with 4 descendants
    // gives 8 to 12.
    scene->dragFirst = static_cast<std::uint32_t>(scene->activeHandle - scene->CountDescendants(scene->activeHandle));
    dragging_ = true;
    dragStart_ = dragCurrent_ = p;
    if (SceneArea()) SceneArea()->setCursor(Qt::SizeAllCursor);
    // Needs the range set above. It is built once per drag; pointer moves merely shift it by
    // DragOffset.
    dragOutline_ = BuildDragOutline();
    if (!overlay_ && SceneArea()) overlay_ = new DragOutlineOverlay(*this, SceneArea());
    if (overlay_) {
        overlay_->setGeometry(SceneArea()->rect());
        overlay_->show();
        overlay_->raise();
        overlay_->update();
    }
    Redraw();
}

void COglTreeWindow::MouseMove(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (dragging_ && (e->buttons() & Qt::LeftButton)) {
        if (e->modifiers() & Qt::ShiftModifier) {
            dragCurrent_ = p;
            if (overlay_) overlay_->update();
        } else {
            // Shift let go: the move is off, without a beep.
            EndDrag();
            Redraw();
        }
        return;
    }
    if ((e->buttons() & Qt::LeftButton) && (MouseMode() & 0x1000u)) {
        // The item-scaling drag of the other kinds moves the cut here.
        ChangeCutLevel(static_cast<float>(-PixelsToWorldY(p.y() - dragCurrent_.y())));
        dragCurrent_ = p;
        Redraw();
        return;
    }
    // Remembered on plain moves too, so that a cut drag measures from the last pointer position
    // and not from an old one.
    dragCurrent_ = p;
    COgl2DWindow::MouseMove(e);
}

void COglTreeWindow::MouseRelease(QMouseEvent* e) {
    if (!dragging_) {
        COgl2DWindow::MouseRelease(e);
        return;
    }
    COglTreeScene* scene = currentTreeScene_;
    const QPoint p = e->position().toPoint();
    // With Shift let go before the button, the drag ends with neither a move nor a beep.
    if ((e->modifiers() & Qt::ShiftModifier) && !tiled && scene) {
        const double mainHeight = SceneCount() > 1 ? (1.0 - StripFraction()) * clientHeight : clientHeight;
        // With several scenes the main one fills the lower part of the window. At height 600 and a
        // strip fraction of 0.2 it is 480 high, so its centre lies at y = 360; a single scene has
        // it at 300.
        const double centre = clientHeight - mainHeight / 2.0;
        const float dropLevel = static_cast<float>(PixelsToWorldY(centre - p.y()) - panY + scene->verticalOffset);
        const std::uint32_t first = scene->dragFirst, last = scene->dragLast;
        scene->activeHandle = 0;
        Pick(p.x(), p.y(), true, e->modifiers() & Qt::ControlModifier);
        const std::int32_t target = scene->activeHandle;
        // A subtree cannot be hung inside itself: with the range 8 to 12, dropping on 10 beeps, as
        // does dropping on nothing.
        const bool outside = target != 0 && (static_cast<std::uint32_t>(target) < first || static_cast<std::uint32_t>(target) > last);
        if (outside && scene->MoveSubtree(static_cast<int>(last), target, dropLevel) == 0) {
            treeModified = 1;
            SetEnabled(kSaveTrees, true);
            SetEnabled(kUndoMove, true);
            TreeEdited();
        } else {
            Beep();
        }
    }
    EndDrag();
    Redraw();
}

void COglTreeWindow::Wheel(QWheelEvent* e) {
    // Some platforms report a wheel turned with a modifier key held as horizontal, hence the
    // fallback to x.
    const double d = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    const auto mods = e->modifiers();
    if (mods & Qt::ControlModifier) {
        // A notch is 120 units, so one forward notch multiplies the zoom by 0.99; the result stays
        // within 0.1 to 300.
        zoom = std::clamp(static_cast<float>(zoom * (1.0 - d * 0.01 / 120.0)), 0.1f, 300.0f);
        if (tiled) tiledZoom = zoom;
    } else if (mods & Qt::ShiftModifier) {
        panX -= static_cast<float>(d * 0.01 / 120.0);
    } else if (mods & Qt::AltModifier) {
        COgl2DWindow::Wheel(e);
        return;
    } else {
        // One notch moves the cut by 0.01, half a step of the toolbar buttons.
        ChangeCutLevel(static_cast<float>(d * 0.01 / 120.0));
    }
    Redraw();
}

}  // namespace trov::views
