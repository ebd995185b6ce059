#pragma once
// The dendrogram window: one tree scene per file, the cut level moved by buttons, keys, scroll
// bar, wheel and clicks on the axis, every cut reported to the host and the groups handed to
// the linked pie and three-dimensional windows, one group masked, subtrees moved by dragging
// with Shift and the move undone, and the edited tree saved when the window closes.

#include <QPointer>

#include <filesystem>
#include <vector>

#include "views/core/tree_scene.h"
#include "views/oglwindow/oglwindow.h"

class QScrollBar;

namespace trov::views {

class DragOutlineOverlay;

class COglTreeWindow : public COgl2DWindow {
    Q_OBJECT
public:
    explicit COglTreeWindow(const WindowCreationParams& params);
    ~COglTreeWindow() override;

    unsigned CreateScenes(const std::vector<std::string>& fileNames) override;
    void LoadMenus() override;
    void DrawScenes(Renderer& r, int render) override;
    void UpdateMenus() override;
    void SetCurrentScene(int index) override;
    int Pick(int x, int y, bool shift, bool ctrl) override;
    bool Command(int id) override;
    int IsModified() override;
    void CloseWindow(int saveAnswer) override;
    void MousePress(QMouseEvent* e) override;
    void MouseMove(QMouseEvent* e) override;
    void MouseRelease(QMouseEvent* e) override;
    void Wheel(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // The scroll bar's requests (line or page up 0 / 2, down 1 / 3, end of scrolling 8).
    void Scroll(int code);
    // 0 when the cut moved, 1 when refused (with a beep).
    int ChangeCutLevel(float delta);
    bool SaveModifiedTrees();
    // The dragged subtree's line segments in scene-area pixels (x1, y1, x2, y2 each).
    std::vector<int> BuildDragOutline();

    COglTreeScene* CurrentTreeScene() const;
    COglTreeScene* TreeScene(int index) const;
    const std::filesystem::path& ModifiedTreePath() const { return modifiedTreePath_; }
    bool CutChanged() const { return cutChanged_; }
    bool Dragging() const { return dragging_; }
    int Beeps() const { return beeps_; }
    const std::vector<int>& DragOutline() const { return dragOutline_; }
    QPoint DragOffset() const { return dragCurrent_ - dragStart_; }

private:
    void Beep();
    void ReportCut();
    void EndDrag();
    void TreeEdited();

    std::vector<COglTreeScene*> treeScenes_;
    COglTreeScene* currentTreeScene_ = nullptr;
    bool cutChanged_ = true;
    std::vector<int> dragOutline_;
    std::filesystem::path modifiedTreePath_;
    bool dragging_ = false;
    QPoint dragStart_, dragCurrent_;
    int beeps_ = 0;
    QPointer<DragOutlineOverlay> overlay_;
    QPointer<QScrollBar> scrollBar_;
};

}  // namespace trov::views
