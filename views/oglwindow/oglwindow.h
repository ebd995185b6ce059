#pragma once
// The window base of every result window: a child of the host's widget that it fills, with a
// toolbar over the scene area, up to five scenes in one of three layouts (one scene, the current
// scene under a strip of small ones, or tiled cells), the draw cycle, mouse modes, picking, hover
// boxes, the commands of menus, toolbar and keys, and the notifications to the host.

#include <QImage>
#include <QVariant>
#include <QVariantMap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "views/core/colour_file.h"
#include "views/core/ogl_scene.h"
#include "views/window_params.h"
#include "views/zentrovogl.h"

class QAction;
class QMenu;
class QOpenGLWidget;
class QRubberBand;
class QTimer;
class QToolBar;
class QToolButton;

namespace trov::views {

class GlRenderer;
class GlyphLists;
struct MenuEntry;

class COglWindow : public QWidget, public COglViewSettings, public COglColourSettings, public SceneHost {
    Q_OBJECT
public:
    COglWindow(const WindowCreationParams& params, const char* colourFile);
    ~COglWindow() override;

    // Pure operations of every kind.
    virtual unsigned CreateScenes(const std::vector<std::string>& fileNames) = 0;
    virtual void OnViewResized(float aspect, int width, int height) = 0;
    virtual int DrawForPick(Renderer& r, int x, int y) = 0;
    virtual void LoadMenus() = 0;

    // A command of menus, toolbar or keys; a kind handles its own first (answer true) and passes
    // the rest to its base.
    virtual bool Command(int id);
    virtual int Pick(int x, int y, bool shift, bool ctrl);
    virtual double PixelsToWorldX(double dx);
    virtual double PixelsToWorldY(double dy);
    virtual void DrawScenes(Renderer& r, int render);
    virtual void UpdateMenus();
    virtual void UpdateUi();
    virtual void SetupGL(int width, int height);
    virtual void SetCurrentScene(int index) { currentScene = index; }
    virtual void UpdateLayout() {}
    virtual void SetLinkedWindow(OglHandle) {}
    // The current scene in the main view (the three-dimensional kinds peel transparent frames).
    virtual void DrawMainScene(Renderer& r, COglScene& scene, int render, float split);
    // Whether transparent frames are drawn by depth peeling (the OpenGL information says so).
    virtual bool PeelingOn() const { return false; }

    // Makes the window over the parent: scenes, toolbar, menus, the scene area. False (and no
    // window shown) when the parent is missing, no name is given or no scene could be made.
    bool CreateOglWindow(QWidget* parent, std::uint32_t flags, const std::vector<std::string>& fileNames);
    void SetHandle(OglHandle handle) { handle_ = handle; }
    OglHandle Handle() const { return handle_; }

    // Typed forms of the private messages.
    int FitToParentLater();  // coalesced: several requests in a row move the window once
    int SelectionsOf(std::int32_t* items, std::int32_t* flags, std::size_t length);
    int SetSelectionsOf(const std::int32_t* items, const std::int32_t* flags, std::size_t length);
    // Where a click picks each item the view shows now, for whoever clicks it from outside: a
    // list of (number, x, y) on the screen; empty for a kind that does not place its items.
    Q_INVOKABLE QVariantList ItemPoints();
    // What of each name the current scene's last frame drew ("drawn") and where ("boxes": "x y
    // width height" in the scene area's pixels, "-" for a name not drawn), and the scene area's
    // "width height" ("area").
    Q_INVOKABLE QVariantMap DrawnLabels() const;
    void GroupsOf(std::int32_t* groups, std::size_t length, float* value);
    virtual int MostRepresentative(std::int32_t*, std::size_t) { return 0; }
    virtual int IsModified() { return 0; }
    virtual int PatternMessage(std::int32_t, const PatternEntry*) { return 0; }
    virtual int SetVisible(std::int32_t, const std::int32_t*) { return 0; }
    // Before the window goes: the dendrogram saves here when the answer was Yes.
    virtual void CloseWindow(int saveAnswer);
    // 0 found, 1 not found.
    int FindItemMessage(const char* label, std::uint32_t packed);
    void SetObjectColours(const std::vector<ItemListRecord>& records);
    void SetQuality(int q);
    void SetTransparency(int t);
    void SetLight(std::uint32_t l);
    void TourStep(int step);
    void TourAxes(std::uint32_t fixed, int speed);

    // Picture of the scene area as last drawn (drawn afresh first).
    QImage SceneImage();
    // The same picture as a frame read straight from the scene area's framebuffer, the turning
    // and converting left to whoever makes the picture.
    WindowFrame SceneFrame();
    // The same frame in two steps: drawn now and left in the framebuffer while the driver
    // draws it beside this thread, then taken with the answer, after other work. It is read
    // when taken or before anything draws over it. 0 where only SceneFrame reads.
    std::uint64_t StartSceneFrame();
    // The frame of that start; null when it was lost on the way (the framebuffer went, or
    // something drew over it unread). Each frame is taken once.
    WindowFrame TakeSceneFrame(std::uint64_t ticket);
    // Reads the frame left in the framebuffer, before anything draws over it; `framebuffer`:
    // its size where the scene area's has changed already.
    void ReadLeftFrame(QSize framebuffer = {});
    void CopyRectToClipboard(const QRect& rect);
    void CopyWindowToClipboard();
    void PrintWindowImage();

    // What the kinds and the tests use.
    COglScene* Scene(int index) const;
    COglScene* CurrentSceneObject() const { return Scene(currentScene); }
    int SceneCount() const { return sceneCount; }
    int CurrentSceneIndex() const { return currentScene; }
    void SelectScene(int index);
    int DrawAndFollow();
    void Redraw();
    void ResizeView(int width, int height);
    void ViewCommand(int op);
    // The perspective projection of the three-dimensional kinds (optionally a pick region around
    // (x, y), y from the top), the model 30 units away.
    void SetFrustum(Renderer& r, int pickSize, int x, int y, const std::array<int, 4>* viewport);
    QAction* Action(int id) const;
    QToolBar* Toolbar() const { return rebar_; }
    QWidget* SceneArea() const;
    QMenu* PopupMenu() const { return popupMenu_; }
    QMenu* DropDownMenu(int index) const { return dropDownMenus_[static_cast<std::size_t>(index)]; }
    bool HasGl() const { return glReadyContext_; }
    int FramesDrawn() const { return framesDrawn_; }
    std::uint32_t MouseMode() const { return mouseMode_; }
    float StripFraction() const { return stripFraction_; }
    float WheelDivisor() const { return static_cast<float>(wheelDivisor_); }
    const std::string& TipText() const { return tipText_; }
    bool TipShown() const { return tipShown_; }
    static int ShowMessage(const std::string& text, int kind);

    // Notifications of the scenes to the host.
    void Notify(NotificationKind kind, std::uint32_t value) override;
    void ItemInfo(std::uint32_t) override {}

protected:
    // Scene table of the kinds.
    void SetScene(int index, std::unique_ptr<COglScene> scene);
    // A menu resource's submenu as a menu of this window's actions.
    QMenu* BuildMenu(const MenuEntry& entry);
    void RemoveCommand(QMenu* menu, int id);
    void SetPopupAndDropDowns(QMenu* popup, const std::array<QMenu*, 7>& dropDowns);
    void SetChecked(int id, bool on);
    void SetEnabled(int id, bool on);
    // The view's projection for a frame or a pick (the kinds' OnViewResized and DrawForPick).
    int PickSize() const { return pickSize_; }
    void SetPickSize(int size) { pickSize_ = size; }
    void SetDashTextureSize(int texels) { dashTextureSize_ = texels; }
    std::array<int, 4> CellViewport(int cell) const;
    // Where a pick draws: the picked cell of a tiled window, or the current scene's view under
    // the strip of small scenes (both written to `cell`); null for the whole window.
    const std::array<int, 4>* PickViewport(std::array<int, 4>& cell) const;
    int CellAt(int x, int yFromBottom) const;
    int pickCell_ = -1;
    int gridColumns_ = 2, gridRows_ = 2;
    GlRenderer* Gl() const { return gl_.get(); }

    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

public:
    // Scene-area events (coordinates from the scene area's top left).
    void InitializeGl();
    void PaintGl();
    virtual void PaintOverlay(QWidget* area);
    virtual void MousePress(QMouseEvent* e);
    virtual void MouseMove(QMouseEvent* e);
    virtual void MouseRelease(QMouseEvent* e);
    virtual void Wheel(QWheelEvent* e);
    void ContextMenu(const QPoint& globalPos);
    void FocusLost();
    void HoverTimer();
    void FitToParent();
    void Draw(Renderer& r);
    bool LoadScenes();
    // What the current scene names, as the property "itemLabels" for whoever looks at the window
    // from outside (the program's window log).
    void PublishLabels();
    void BuildToolbar(bool hidden);
    void BuildAccelerators();
    void ChooseWindowColour(int command);
    void ChooseLabelFont();
    void ApplyFont(const LabelFont& font);
    void OpenFindItem();
    void OpenObjectColour();
    // The Rendering dialog (F12), when no other dialog of the library is open.
    void OpenRenderingDialog();
    void ShowTip();
    // Whether OpenGL contexts can be made here (no display: no context is made).
    static bool GlAvailable();
    // The library's one modal dialog at a time: true when it was free and is now taken.
    static bool TakeDialog();
    static void ReleaseDialog();

private:
    WindowCreationParams params_;
    OglHandle handle_ = 0;
    QPointer<QWidget> parentWindow_;
    std::vector<std::unique_ptr<COglScene>> scenes_;
    int sceneCount = 0;
    int currentScene = 0;
    float stripFraction_ = 0.0f;
    int pickSize_ = 2;
    int dashTextureSize_ = 128;
    std::uint32_t mouseMode_ = 1, defaultMouseMode_ = 1;
    QPoint anchor_, cursor_, pressPoint_;
    int wheelDivisor_ = 120;
    bool hoverShown_ = false;
    bool tipShown_ = false;
    int tipCountdown_ = 0;
    std::string tipText_;
    bool regionCopyMode_ = false;
    bool glReady_ = false;
    bool glReadyContext_ = false;
    bool titlesShown_ = false;
    std::string colourFileName_;
    std::optional<LabelFont> labelFont_;
    QFont font_;
    bool fontDirty_ = true;
    std::array<std::uint32_t, 16> customColours_{};

    QToolBar* rebar_ = nullptr;
    QWidget* area_ = nullptr;
    QRubberBand* rubberBand_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    std::array<QMenu*, 7> dropDownMenus_{};
    std::map<int, QAction*> actions_;
    std::map<int, QToolButton*> buttons_;
    QTimer* hoverTimer_ = nullptr;
    QTimer* fitTimer_ = nullptr;
    QTimer* titleTimer_ = nullptr;
    std::unique_ptr<GlyphLists> glyphs_;
    std::unique_ptr<GlRenderer> gl_;
    std::array<std::uint8_t, 128> faceStipple_{}, currentMarkStipple_{};
    unsigned stripeTexture_ = 0;
    // The scene area drawn afresh for reading its framebuffer; null where only the grab serves.
    QOpenGLWidget* DrawnForReading();
    struct FrameReads;
    std::unique_ptr<FrameReads> frameReads_;
    QImage lastFrame_;
    QImage blank_;  // the picture without OpenGL, handed out again while it fits
    int framesDrawn_ = 0;
};

// The two-dimensional window base: an orthographic projection with an optional pick matrix, the
// flat kinds' menus, and the arrow keys stepping the selection.
class COgl2DWindow : public COglWindow {
    Q_OBJECT
public:
    using COglWindow::COglWindow;
    void OnViewResized(float aspect, int width, int height) override;
    int DrawForPick(Renderer& r, int x, int y) override;
    void LoadMenus() override;
    bool Command(int id) override;
    virtual void SetProjection(Renderer& r, int pickSize, int x, int y, const std::array<int, 4>* viewport);
};

}  // namespace trov::views

namespace trov::views {
// The window of a handle while it exists (the exports' registry).
COglWindow* WindowOfHandle(OglHandle handle);
}  // namespace trov::views
