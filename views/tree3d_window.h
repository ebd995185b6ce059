#pragma once
// The three-dimensional tree window: one tree scene per result file, turned with a virtual
// trackball, moved and zoomed with the mouse, with group masks, pop-up and transparent groups,
// a clip plane and an opaque zone, Simplified mode, axis stepping of multi-dimensional data,
// label dragging, depth-peeled transparency, and a link panel ("Links:", the joined-link count
// and a spin control) that joins or cuts the links of a spanning tree and tells the parent.
// The fragment and map windows derive from it: they make their own scenes (MakeScene) and
// answer the operations that do nothing here.

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <memory>
#include <vector>

#include "views/core/linked_groups.h"
#include "views/core/tree3d_scene.h"
#include "views/oglwindow/oglwindow.h"

class QLabel;
class QLineEdit;
class QRubberBand;
class QToolButton;

namespace trov::views {

class CDepthPeeler;

// A horizontal up-down control: two arrow buttons over a position in a range; a click moves
// the position by one and reports it as the thumb position.
class LinkSpin : public QWidget {
    Q_OBJECT
public:
    explicit LinkSpin(QWidget* parent);
    int Value() const { return value_; }
    int Maximum() const { return high_; }
    void SetRange(int low, int high);
    // Moves the position without reporting it.
    void SetValue(int value);
    // As a click on the left (-1) or right (+1) arrow.
    void Step(int delta);

signals:
    void Moved(int position);

private:
    QToolButton* left_;
    QToolButton* right_;
    int value_ = 0, low_ = 0, high_ = 1;
};

class COgl3DTreeWindow : public COglWindow, public LinkedGroupsReceiver {
    Q_OBJECT
public:
    explicit COgl3DTreeWindow(const WindowCreationParams& params);
    ~COgl3DTreeWindow() override;

    unsigned CreateScenes(const std::vector<std::string>& fileNames) override;
    void OnViewResized(float aspect, int width, int height) override;
    int DrawForPick(Renderer& r, int x, int y) override;
    void LoadMenus() override;
    bool Command(int id) override;
    void UpdateMenus() override;
    void UpdateUi() override;
    void SetCurrentScene(int index) override;
    void SetLinkedWindow(OglHandle handle) override;
    void SetupGL(int width, int height) override;
    void DrawMainScene(Renderer& r, COglScene& scene, int render, float split) override;
    bool PeelingOn() const override { return peeler_ && peelerReady_; }
    int MostRepresentative(std::int32_t* list, std::size_t length) override;
    void ItemInfo(std::uint32_t value) override;

    // The dendrogram's groups by item number (its item count first); 0 and the link to the
    // dendrogram dropped when the counts differ.
    int ApplyTreeGroups(int count, const std::vector<TreeGroupEntry>& entries);
    // The linked dendrogram window's groups after each of its cuts.
    int TakeTreeGroups(const std::vector<ItemGroup>& groups) override;
    // A scroll notification of the spin control: code 4 carries the thumb position.
    void HScroll(int code, int position);
    // The link panel: 320 create or update, 316 into the toolbar, 317 out of it, 318 layout,
    // 319 the value changed (number shown, parent told).
    void UpdateLinkPanel(int value, int action, std::uint32_t linkCount);

    COgl3DTreeScene* TreeScene() const { return dynamic_cast<COgl3DTreeScene*>(CurrentSceneObject()); }
    CDepthPeeler* Peeler() const { return peelerReady_ ? peeler_.get() : nullptr; }
    // Frames drawn by depth peeling, and the OpenGL errors seen after them.
    int PeeledFrames() const { return peeledFrames_; }
    int PeelErrors() const { return peelErrors_; }
    const QPixmap& DragPicture() const { return dragPicture_; }
    // Multiplies a matrix into the model matrix (after the rotation so far).
    void MultiplyModel(const Matrix4& m);

    QLabel* linkLabel = nullptr;
    QLineEdit* linkEdit = nullptr;
    LinkSpin* linkSpin = nullptr;

protected:
    // The scene of one result file; the fragment and map windows make theirs.
    virtual std::unique_ptr<COgl3DTreeScene> MakeScene(const std::string& fileName);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void MouseDown(QMouseEvent* e);
    void MouseMoved(QMouseEvent* e);
    void MouseUp(QMouseEvent* e);
    void WheelTurned(QWheelEvent* e);
    // Toggles a switch with its check mark, then redraws.
    void Toggle(std::int32_t& value, int command);
    void SetStatus(std::size_t part, const char* text, bool on);
    void ShowToolbarButton(int command, bool show);
    void EnableSpin();
    void StartLabelDrag();
    // The fragment and map windows show no link panel.
    bool linkPanel = true;

private:
    std::unique_ptr<CDepthPeeler> peeler_;
    bool peelerReady_ = false;
    int peeledFrames_ = 0, peelErrors_ = 0;
    QLabel* cutLabel_ = nullptr;
    QRubberBand* band_ = nullptr;
    QLabel* dragView_ = nullptr;
    QPixmap dragPicture_;
    int dragWidth = 0, dragHeight = 0;
    bool dragging_ = false;
    bool regionCopy_ = false;
    QPoint press_, last_;
};

// The library-wide linked three-dimensional window, 0 when none.
OglHandle LinkedThreeDTreeWindow();

}  // namespace trov::views
