/*
 * Runs a Qt window that shows up to five scenes, either one large view with a strip of small ones
 * above it or a tiled grid. CreateOglWindow builds menus, toolbar, scene area and timers and then
 * loads the scenes. From then on the scene area forwards its mouse, wheel, key and paint events to
 * the window, which changes its view settings and asks for a repaint. PaintGl draws the scenes
 * through GlRenderer, while Pick sends the same scene drawing through a PickRenderer on the CPU.
 * Drawn frames can be read back as images, at once or later by ticket.
 */
#include "views/oglwindow/oglwindow.h"

#include <GL/gl.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPrinter>
#include <QRubberBand>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/prompter.h"
#include "views/core/helpers.h"
#include "views/core/pick_renderer.h"
#include "views/dialogs/window_dialogs.h"
#include "views/gl_renderer.h"
#include "views/oglwindow/frame_buffers.h"
#include "views/oglwindow/toolbar_icons.h"
#include "views/oglwindow/window_resources.h"

namespace trov::views {

namespace {

// Shared by the probe in GlAvailable and by GlArea, so the probe asks for the same kind of context
// that the widget will ask for.
QSurfaceFormat CompatibilityFormat() {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(24);
    f.setStencilBufferSize(8);
    f.setAlphaBufferSize(8);
    return f;
}

// The scene area: forwards its events to the window. With OpenGL it is a QOpenGLWidget; without
// a display it is a plain widget, and picking (done on the CPU) still works.
template <class Base>
class SceneArea : public Base {
public:
    // Mouse tracking delivers moves with no button held, which the hover timer in MouseMove
    // depends on. WA_OpaquePaintEvent tells Qt not to erase the area before a paint, as the area
    // fills itself.
    explicit SceneArea(COglWindow& w) : Base(&w), window_(w) {
        this->setMouseTracking(true);
        this->setFocusPolicy(Qt::StrongFocus);
        this->setObjectName("sceneArea");
        this->setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // A right press opens the menu and stops there, so it leaves the anchor and press point of
        // the left button alone.
        if (e->button() == Qt::RightButton) window_.ContextMenu(e->globalPosition().toPoint());
        else if (e->button() == Qt::LeftButton) window_.MousePress(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override { window_.MouseMove(e); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) window_.MouseRelease(e);
    }
    void wheelEvent(QWheelEvent* e) override { window_.Wheel(e); }
    // Once the focus is gone, the release of a held Shift, Control or Alt may go to another
    // widget. FocusLost therefore puts the default mouse mode back here.
    void focusOutEvent(QFocusEvent* e) override {
        window_.FocusLost();
        Base::focusOutEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override { QApplication::sendEvent(&window_, e); }
    void keyReleaseEvent(QKeyEvent* e) override { QApplication::sendEvent(&window_, e); }
    // Sizes are turned from logical into device pixels, the unit in which the left frame was
    // recorded: 400 x 300 at ratio 2 is compared as 800 x 600.
    void resizeEvent(QResizeEvent* e) override {
        // A new size takes a new framebuffer: the frame left in the old one is read first.
        window_.ReadLeftFrame(e->oldSize() * this->devicePixelRatio());
        Base::resizeEvent(e);
        window_.ResizeView(this->width(), this->height());
    }
    COglWindow& window_;
};

class GlArea : public SceneArea<QOpenGLWidget> {
public:
    explicit GlArea(COglWindow& w) : SceneArea<QOpenGLWidget>(w) { setFormat(CompatibilityFormat()); }

protected:
    // Whatever draws reads the frame left in the framebuffer first.
    void paintEvent(QPaintEvent* e) override {
        window_.ReadLeftFrame();
        SceneArea<QOpenGLWidget>::paintEvent(e);
    }
    void initializeGL() override { window_.InitializeGl(); }
    // Nothing to do here: PaintGl calls ResizeView with the size in device pixels before it draws.
    void resizeGL(int, int) override {}
    void paintGL() override {
        // The scenes come first and the QPainter overlay second, so that text boxes and titles lie
        // on top of them.
        window_.PaintGl();
        window_.PaintOverlay(this);
    }
};

class PlainArea : public SceneArea<QWidget> {
public:
    using SceneArea<QWidget>::SceneArea;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const Rgb& b = window_.background;
        p.fillRect(rect(), QColor(b.r, b.g, b.b));
        // PaintOverlay opens a painter of its own on this widget, and Qt allows one active painter
        // per device, so this one ends first.
        p.end();
        window_.PaintOverlay(this);
    }
};

// The current framebuffer's rows, bottom row first, in the byte order of the drivers' own
// framebuffers (the ordering of the grab's rows is left to whoever makes the picture of them):
// a plain copy where any other order would be converted pixel by pixel.
QImage ReadRows(QSize size, bool alpha) {
    QImage rows = FrameBuffer(size, alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888);
    // Needs the area's context to be current. Both formats hold four bytes a pixel and the image's
    // line is width * 4, so the default pack alignment of 4 adds no padding between rows.
    if (!rows.isNull()) glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, rows.bits());
    return rows;
}

// At most one of the library's dialogs is open in the process.
bool gDialogOpen = false;

// Holds the process-wide dialog slot for a scope. The destructor gives back only a slot that was
// taken here, so a refused guard does not free the one the open dialog holds.
struct DialogGuard {
    bool taken = false;
    DialogGuard() : taken(COglWindow::TakeDialog()) {}
    ~DialogGuard() {
        if (taken) COglWindow::ReleaseDialog();
    }
};

// Draws text in a white box 20 pixels below the given point, moved left or flipped above the point
// where it would leave the client area. With a client of 300 x 300 and a box of 100 x 20, the
// point (250, 270) gives x = 200, and as 270 + 20 + 20 exceeds 300 the box spans y 250 to 270.
void DrawTextBox(QPainter& p, const QString& text, int x, int y, int clientWidth, int clientHeight, int scroll) {
    p.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const QFontMetrics fm(p.font());
    const int w = fm.horizontalAdvance(text) + 4, h = fm.height() + 4;
    if (x + w > clientWidth - scroll) x = clientWidth - scroll - w;
    QRect box;
    if (y + 20 + h > clientHeight - scroll) box = QRect(x, y - h, w, h);
    else box = QRect(x, y + 20, w, h);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.drawText(box.adjusted(2, 2, -1, -1), Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

// A dialog's exec runs a nested event loop, in which a second dialog command can arrive; the flag
// turns that one away. It is a plain bool without a lock, so the calls belong on one thread.
bool COglWindow::TakeDialog() {
    if (gDialogOpen) return false;
    gDialogOpen = true;
    return true;
}

void COglWindow::ReleaseDialog() { gDialogOpen = false; }

bool COglWindow::GlAvailable() {
    // The probe runs on the first call and its answer, yes or no, holds for the life of the
    // process. It needs the application object, whose platform name it reads.
    static const bool available = [] {
        // The offscreen and minimal platforms cannot host an OpenGL widget.
        const QString platform = QGuiApplication::platformName();
        if (platform == "minimal" || platform == "offscreen") return false;
        QOpenGLContext context;
        context.setFormat(CompatibilityFormat());
        return context.create();
    }();
    return available;
}

COglWindow::COglWindow(const WindowCreationParams& params, const char* colourFile)
    : params_(params), colourFileName_(colourFile) {
    setObjectName("OpenGL Draw Window");
    tiled = params.tiled;
    referenceAspect = params.referenceAspect;
    labelLength = params.labelLength;
    // A zero or negative initial zoom means 1, as the pixel conversions divide by the zoom.
    zoom = params.initialZoom > 0 ? params.initialZoom : 1.0f;
    // Bits of the mouse mode, as MouseMove reads them: 0x1 draws a rubber band, 0x100 pans and
    // 0x1000 scales the items. 0x10 has no branch there, so with swapped buttons a plain drag does
    // nothing in this class and holding Shift brings the rubber band back.
    defaultMouseMode_ = mouseMode_ = params.swapMouseButtons ? 0x10u : 0x1u;
    font_ = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font_.setPixelSize(13);
    // Closing the widget only hides it; Cmd::Close deletes it through deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// The frame last drawn for reading, left in the scene area's framebuffer while the driver
// draws it, and the frames read from there and not yet taken.
struct COglWindow::FrameReads {
    // The most frames kept for callers that have not taken them yet; the oldest goes first.
    static constexpr std::size_t kKept = 8;
    std::uint64_t left = 0;  // 0: none left
    // Compared with framesDrawn_ later: a different count means that another frame has been drawn
    // over this one.
    int drawn = 0;           // the frame count once it was drawn
    // In device pixels, the unit glReadPixels works in.
    QSize size;
    bool alpha = false;
    // Turns null by itself when the context is destroyed, so a new context at the same address is
    // not taken for the old one.
    QPointer<QOpenGLContext> context;
    // Ordered by ticket, which makes begin() the oldest frame.
    std::map<std::uint64_t, QImage> read;
    // Raised before use, so the first ticket is 1 and 0 stays free to mean no frame.
    std::uint64_t lastTicket = 0;
};

COglWindow::~COglWindow() {
    WriteColourFile(ColourFilePath(colourFileName_), *this, *this, labelFont_);
    // Textures can be deleted only with their context current. The scene area is a child widget
    // that goes in QWidget's destructor, after this body, so its context still exists here. If
    // creation stopped before the area was made, the cast gives null and the block is skipped.
    if (auto* gl = dynamic_cast<QOpenGLWidget*>(area_); gl && glReadyContext_ && gl->context()) {
        gl->makeCurrent();
        if (glyphs_) glyphs_->Release();
        if (stripeTexture_) glDeleteTextures(1, &stripeTexture_);
        gl->doneCurrent();
    }
    // The scenes go while the window's other members are still alive, since InitGL gave each
    // loaded scene a pointer to the window.
    scenes_.clear();
}

COglScene* COglWindow::Scene(int index) const {
    if (index < 0 || index >= static_cast<int>(scenes_.size())) return nullptr;
    return scenes_[static_cast<std::size_t>(index)].get();
}

// Takes ownership and destroys a scene already held at that index. Indexes outside 0 to 4 are
// ignored, and the scene passed in is destroyed with them. Filling index 2 first leaves 0 and 1
// null, so callers of Scene must expect null.
void COglWindow::SetScene(int index, std::unique_ptr<COglScene> scene) {
    if (index < 0 || index >= 5) return;
    if (static_cast<int>(scenes_.size()) <= index) scenes_.resize(static_cast<std::size_t>(index + 1));
    scenes_[static_cast<std::size_t>(index)] = std::move(scene);
}

QWidget* COglWindow::SceneArea() const { return area_; }

// Null for a command that has no action; SetChecked, SetEnabled and RemoveCommand rely on this to
// skip commands that a layout does not offer.
QAction* COglWindow::Action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// ---- creation -----------------------------------------------------------------------------

bool COglWindow::CreateOglWindow(QWidget* parent, std::uint32_t flags, const std::vector<std::string>& fileNames) {
    // The parent is required because the window takes its geometry and posts notices and unhandled
    // keys to it.
    if (!parent || fileNames.empty()) return false;
    parentWindow_ = parent;
    std::vector<std::string> names(fileNames.begin(), fileNames.begin() + static_cast<long>(std::min<std::size_t>(fileNames.size(), 5)));
    sceneCount = static_cast<int>(CreateScenes(names));
    if (sceneCount == 0) return false;
    // The flags hold two halves: a nonzero low half hides the toolbar, and a nonzero high half
    // links the window further down. 0x00010001 does both.
    const bool hideToolbar = (flags & 0xFFFFu) != 0;

    setParent(parent);
    setGeometry(parent->rect());
    // Menus first: the toolbar's buttons share their actions.
    if (tiled) {
        popupMenu_ = BuildMenu(PopupMenuTiled()[0]);
        for (int i : {1, 3, 4, 5})
            if (static_cast<std::size_t>(i) < DropDowns2D().size()) dropDownMenus_[static_cast<std::size_t>(i)] = BuildMenu(DropDowns2D()[static_cast<std::size_t>(i)]);
    } else {
        LoadMenus();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolbar(hideToolbar);
    layout->addWidget(rebar_);
    // Without a usable context the plain area shows just the background and the overlay, while
    // picks still work on the CPU.
    glReadyContext_ = GlAvailable();
    if (glReadyContext_) area_ = new GlArea(*this);
    else area_ = new PlainArea(*this);
    layout->addWidget(area_, 1);
    // A child of the scene area, so its geometry uses the same coordinates as the mouse events.
    rubberBand_ = new QRubberBand(QRubberBand::Rectangle, area_);

    hoverTimer_ = new QTimer(this);
    // Single shot, like the other two timers: each start gives one timeout, and starting again
    // before it comes restarts the wait.
    hoverTimer_->setSingleShot(true);
    connect(hoverTimer_, &QTimer::timeout, this, [this] { HoverTimer(); });
    fitTimer_ = new QTimer(this);
    fitTimer_->setSingleShot(true);
    connect(fitTimer_, &QTimer::timeout, this, [this] { FitToParent(); });
    titleTimer_ = new QTimer(this);
    titleTimer_->setSingleShot(true);
    connect(titleTimer_, &QTimer::timeout, this, [this] {
        titlesShown_ = false;
        Redraw();
    });

    if (flags >> 16) SetLinkedWindow(handle_);
    for (std::size_t i = 0; i < dropDownMenus_.size(); ++i) {
        // The button that opens drop-down i. The tiled layout fills just entries 1, 3, 4 and 5,
        // and the null test passes over the rest.
        static const int kButtons[7] = {40003, 40039, 40041, 40042, 40040, 40100, 40101};
        auto it = buttons_.find(kButtons[i]);
        if (it != buttons_.end() && dropDownMenus_[i]) it->second->setMenu(dropDownMenus_[i]);
    }
    SetChecked(Cmd::ShowToolbar, !hideToolbar);
    // Commands 121 to 125 stand for line widths 1 to 5, so a width of 1 checks 121.
    for (int i = 0; i < 5; ++i) SetChecked(121 + i, static_cast<int>(lineWidth) - 1 == i);
    UpdateMenus();
    BuildAccelerators();

    // Read after the menus exist and before the scenes load. If the file yields no font, the
    // system font set in the constructor stays.
    if (auto font = ReadColourFile(ColourFilePath(colourFileName_), *this, *this)) ApplyFont(*font);
    // What the set-up fixes before the scenes load.
    layout->activate();
    // A window that has not been shown may have an area without a size yet. The window's own size,
    // less the toolbar's height, then stands in, and at least 1 pixel each way keeps the aspect
    // ratio finite.
    const QSize areaSize = area_->size().isEmpty() ? QSize(std::max(1, width()), std::max(1, height() - (hideToolbar ? 0 : rebar_->sizeHint().height()))) : area_->size();
    clientWidth = std::max(1, areaSize.width());
    clientHeight = std::max(1, areaSize.height());
    // If the caller gives no reference aspect, the first size of the area becomes it;
    // OnViewResized shrinks the picture when a later size is narrower than that.
    if (referenceAspect <= 0.0f) referenceAspect = static_cast<float>(clientWidth) / static_cast<float>(clientHeight);
    if (zoom == 0.0f) zoom = 1.0f;
    zoom = std::clamp(zoom, 0.1f, 300.0f);
    labelLength = std::clamp(labelLength, -32, 32);
    if (!tiled) {
        if (sceneCount > 1) stripFraction_ = 0.33f;
    } else {
        tiledZoom = zoom;
        // Up to two scenes share one row; three or more take two rows.
        gridRows_ = sceneCount > 2 ? 2 : 1;
    }
    textMetrics = FontMetricsOf(font_);
    // The scenes load after this call, so they find the client size, aspect and pixel scale
    // already set.
    ResizeView(clientWidth, clientHeight);
    if (!LoadScenes()) return false;
    // Set once every scene has loaded. Until then PaintGl clears to black and does not touch the
    // scenes.
    glReady_ = true;
    show();
    // Only a view on screen takes the focus: in a hidden parent, Qt would keep a focus chain
    // through the parents that outlives the view.
    if (area_->isVisible()) area_->setFocus();
    Redraw();
    return true;
}

// Fills the toolbar from the button table, reusing an action the menus already made for the same
// command. A check mark or greying then shows in both places, which is why the menus must be built
// before this.
void COglWindow::BuildToolbar(bool hidden) {
    rebar_ = new QToolBar(this);
    rebar_->setObjectName("rebar");
    rebar_->setIconSize(QSize(16, 16));
    rebar_->setMovable(false);
    for (const ToolbarButton& b : ToolbarButtons()) {
        if (b.image < 0) {
            rebar_->addSeparator();
            continue;
        }
        QAction* action = Action(b.command);
        if (!action) {
            action = new QAction(QString::fromUtf8(b.tip), this);
            action->setObjectName("id" + QString::number(b.command));
            // The command number is copied so that the lambda holds the value and not a reference
            // to the loop's table entry.
            const int id = b.command;
            connect(action, &QAction::triggered, this, [this, id] { Command(id); });
            actions_[b.command] = action;
        }
        action->setIcon(ToolbarIcon(b.image));
        auto* button = new QToolButton(rebar_);
        button->setDefaultAction(action);
        button->setToolTip(QString::fromUtf8(b.tip));
        button->setObjectName("button" + QString::number(b.command));
        button->setAutoRaise(true);
        if (b.dropDown) button->setPopupMode(QToolButton::MenuButtonPopup);
        // In a QToolBar a widget is hidden through the action that addWidget returns, not by
        // hiding the widget itself.
        QAction* slot = rebar_->addWidget(button);
        bool hide = b.hidden;
        // The tiled layout has no pan, centre or toggle buttons; "Reset view" is plain there.
        if (tiled && ((b.command >= 40016 && b.command <= 40019) || b.command == 40006 || b.command == 40041)) hide = true;
        if (tiled && b.command == 40003) button->setPopupMode(QToolButton::DelayedPopup);
        slot->setVisible(!hide);
        buttons_[b.command] = button;
    }
    rebar_->setVisible(!hidden);
    // The height the toolbar takes above the scene area; ShowTip subtracts it from the tip's
    // position.
    sceneTop = hidden ? 0 : rebar_->sizeHint().height();
}

void COglWindow::BuildAccelerators() {
    for (const Accelerator& a : Accelerators(tiled != 0)) {
        auto* shortcut = new QAction(this);
        shortcut->setShortcut(a.key);
        // The keys work while the window or one of its children has the focus, which includes the
        // scene area, and not elsewhere in the application.
        shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setObjectName("key" + QString::number(a.command));
        const int id = a.command;
        connect(shortcut, &QAction::triggered, this, [this, id] { Command(id); });
        addAction(shortcut);
    }
}

// Builds a menu recursively from its table: id 0 is a separator, a negative id a submenu and a
// positive id a command. The action for a command is made once and shared, so the first entry that
// names it settles its text, greying and check mark.
QMenu* COglWindow::BuildMenu(const MenuEntry& entry) {
    auto* menu = new QMenu(QString::fromUtf8(entry.text), this);
    for (const MenuEntry& item : entry.children) {
        if (item.id == 0) {
            menu->addSeparator();
        } else if (item.id < 0) {
            menu->addMenu(BuildMenu(item));
        } else {
            QAction* action = Action(item.id);
            // Drops the key hint after the tab: "Copy\tCtrl+C" becomes "Copy". The keys themselves
            // are bound in BuildAccelerators.
            const QString text = QString::fromUtf8(item.text).section('\t', 0, 0);
            if (!action) {
                action = new QAction(text, this);
                action->setObjectName("id" + QString::number(item.id));
                const int id = item.id;
                connect(action, &QAction::triggered, this, [this, id] { Command(id); });
                actions_[item.id] = action;
                action->setEnabled(!item.grey);
                if (item.check) {
                    action->setCheckable(true);
                    action->setChecked(true);
                }
            }
            menu->addAction(action);
        }
    }
    return menu;
}

void COglWindow::SetPopupAndDropDowns(QMenu* popup, const std::array<QMenu*, 7>& dropDowns) {
    popupMenu_ = popup;
    dropDownMenus_ = dropDowns;
}

// Takes the action out of this one menu. It stays in actions_, so the toolbar and other menus keep
// it.
void COglWindow::RemoveCommand(QMenu* menu, int id) {
    if (!menu) return;
    if (QAction* a = Action(id)) menu->removeAction(a);
}

// Makes the action checkable first, as only such an action shows a mark. setChecked emits toggled
// but not triggered, so setting the mark does not run Command again.
void COglWindow::SetChecked(int id, bool on) {
    if (QAction* a = Action(id)) {
        a->setCheckable(true);
        a->setChecked(on);
    }
}

void COglWindow::SetEnabled(int id, bool on) {
    if (QAction* a = Action(id)) a->setEnabled(on);
}

bool COglWindow::LoadScenes() {
    // A copy of the settings part of the window. Each scene is loaded against these same values,
    // so the changes one scene makes do not reach the next.
    const COglViewSettings start = *this;
    // From the last scene to the first, so that the window is left with the settings of scene 0. A
    // load or set-up that fails, by result or by an exception from LoadData, ends the creation.
    for (int i = sceneCount - 1; i >= 0; --i) {
        COglScene* scene = Scene(i);
        if (!scene) return false;
        try {
            if (scene->LoadData() != 0) return false;
        } catch (...) {
            return false;
        }
        UpdateLayout();
        if (scene->InitGL(this) != 0) return false;
        // Stores the view that the scene has just set up as preset 0, which "Reset view" later
        // restores through 311.
        ViewCommand(310);
        if (tiled) {
            // In the tiled layout each scene keeps its own copy of the settings; otherwise the
            // scenes other than the first put theirs aside through SwapView.
            scene->privateView = *this;
        } else if (i != 0) {
            scene->SwapView(this, 1, false);
        }
        // Assigns only the settings base, leaving widgets, scenes and menus as they are. Scene 0
        // comes last and is not undone.
        if (i != 0) static_cast<COglViewSettings&>(*this) = start;
    }
    PublishLabels();
    UpdateUi();
    return true;
}

void COglWindow::PublishLabels() {
    const COglScene* scene = CurrentSceneObject();
    if (!scene) return;
    QStringList labels;
    for (const std::string& label : scene->ItemLabels()) labels << QString::fromStdString(label);
    // Published as a dynamic property that can be read from the widget by name. An empty list
    // leaves the former value in place.
    if (!labels.isEmpty()) setProperty("itemLabels", labels);
}

// Describes the labels as lists with one entry per item: "drawn" holds the texts and "boxes" their
// places as "x y width height", such as "10 20 40 12", or "-" for a label that was not drawn.
// "area" is the client size. Without a scene the map is empty.
QVariantMap COglWindow::DrawnLabels() const {
    QVariantMap out;
    const COglScene* scene = CurrentSceneObject();
    if (!scene) return out;
    const std::size_t items = scene->ItemLabels().size();
    QStringList drawn, boxes;
    const std::vector<COglScene::DrawnLabel>& frame = scene->DrawnLabels();
    // The recorded frame is used only if it has one entry per item; otherwise the entries could
    // not be matched to the items by position.
    if (frame.size() == items) {
        for (const COglScene::DrawnLabel& d : frame) {
            drawn << QString::fromStdString(d.text);
            boxes << (d.drawn ? QString("%1 %2 %3 %4").arg(d.x).arg(d.y).arg(d.width).arg(d.height) : QString("-"));
        }
    } else {
        // Before the first frame: each name under the window's length limit.
        const std::vector<std::string> names = scene->ItemNames();
        const int limit = LimitKeepingLabelsApart(names, labelLength);
        for (const std::string& name : names) {
            drawn << QString::fromStdString(std::string(LabelPart(name, limit)));
            boxes << "-";
        }
    }
    out["drawn"] = drawn;
    out["boxes"] = boxes;
    out["area"] = QStringList{QString("%1 %2").arg(clientWidth).arg(clientHeight)};
    return out;
}

// ---- view -----------------------------------------------------------------------------------

void COglWindow::ResizeView(int width, int height) {
    // At least 1 pixel each way, because the sizes are divided by below and in the pixel
    // conversions.
    width = std::max(1, width);
    height = std::max(1, height);
    clientWidth = width;
    clientHeight = height;
    viewport = {0, 0, width, height};
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The shorter side spans -1 to 1 and the longer one grows with the aspect: 800 x 400 gives
    // half sizes 2 and 1, and 400 x 800 gives 1 and 2. Nothing is stretched that way.
    if (aspect >= 1.0f) {
        halfWidth = aspect;
        halfHeight = 1.0f;
    } else {
        halfWidth = 1.0f;
        halfHeight = 1.0f / aspect;
    }
    OnViewResized(aspect, width, height);
}

void COglWindow::Redraw() {
    if (area_) area_->update();
}

// 310 stores the current view as preset 0, 311 restores it and 312 sets defaults without touching
// the preset. The rotation is kept beside the preset in savedRotation, so both must be saved and
// loaded together.
void COglWindow::ViewCommand(int op) {
    if (op == 310) {
        StorePreset(0);
        savedRotation = rotation;
    } else if (op == 311) {
        LoadPreset(0);
        rotation = savedRotation;
        if (tiled) tiledZoom = zoom;
    } else if (op == 312) {
        spinAngle = panX = panY = 0.0f;
        tiledZoom = zoom = 1.0f;
        focus1 = CurrentSceneObject() ? CurrentSceneObject()->GetDefaultFocus() : 0;
        focus2 = pieRows / 2 + 1;
        level = 0.5f;
        itemScale = 0.01f;
        focus3 = 0;
        gridSize = 2;
        rotation = IdentityMatrix4();
    }
}

// Sets a perspective view for drawing or, with a nonzero pickSize, one narrowed to a small square
// around the mouse. The pick matrix has to be multiplied in before the frustum, and y is flipped
// because OpenGL counts it from the bottom.
void COglWindow::SetFrustum(Renderer& r, int pickSize, int x, int y, const std::array<int, 4>* vp) {
    r.MatrixMode(MatrixKind::Projection);
    r.LoadIdentity();
    if (pickSize) {
        const std::array<int, 4> v = vp ? *vp : viewport;
        const int vv[4] = {v[0], v[1], v[2], v[3]};
        r.PickMatrix(x, clientHeight - y, pickSize, pickSize, vv);
    }
    r.Frustum(-halfWidth, halfWidth, -halfHeight, halfHeight, 5.0, 60.0);
    r.MatrixMode(MatrixKind::ModelView);
    r.LoadIdentity();
    r.Translate(0.0, 0.0, -30.0);
    // The full width of the view at distance 30, in units of halfWidth: the frustum is 2 *
    // halfWidth wide at the near plane 5, and 30 / 5 = 6 times that at the scene. PixelsToWorldX
    // and PixelsToWorldY need it.
    projectionScale = 12.0f;
}

// The share of the viewport that dx covers, times the visible width, with zoom and pixel scale
// taken out. With 800 pixels, halfWidth 2, projectionScale 2, zoom 1 and pixelScale 1.4, 80 pixels
// are 0.1 * 2 * 2 / 1.4, about 0.29.
double COglWindow::PixelsToWorldX(double dx) {
    return dx / std::max(1, viewport[2]) * halfWidth * projectionScale / zoom / pixelScale;
}

// Keeps the sign of dy. Widget y runs downwards and the view's y upwards, so callers negate the
// result or subtract it.
double COglWindow::PixelsToWorldY(double dy) {
    return dy / std::max(1, viewport[3]) * halfHeight * projectionScale / zoom / pixelScale;
}

// Cells count from the top left, row by row, while OpenGL viewports start at the bottom, so the
// row is reversed. With 2 columns and 2 rows in 800 x 600, cell 1 is {400, 300, 400, 300}.
std::array<int, 4> COglWindow::CellViewport(int k) const {
    const int c = k % gridColumns_;
    const int rFromTop = k / gridColumns_;
    const int r = gridRows_ - 1 - rFromTop;
    return {c * clientWidth / gridColumns_, r * clientHeight / gridRows_, clientWidth / gridColumns_, clientHeight / gridRows_};
}

// Gives the viewport a pick must use, or null when it is the whole view. The pointer leads to the
// caller's cell, which must outlive its use. With several untiled scenes the main view lies under
// the strip: at a height of 600 and a strip of 0.25 it is 450 high.
const std::array<int, 4>* COglWindow::PickViewport(std::array<int, 4>& cell) const {
    if (tiled && pickCell_ >= 0) {
        cell = CellViewport(pickCell_);
        return &cell;
    }
    if (!tiled && SceneCount() > 1) {
        cell = {0, 0, clientWidth, static_cast<int>((1.0f - StripFraction()) * static_cast<float>(clientHeight))};
        return &cell;
    }
    return nullptr;
}

// Takes y counted from the bottom, as CellViewport does. Both edges belong to a cell, so a point
// on a shared edge goes to the lower number. -1 means no cell with a scene.
int COglWindow::CellAt(int x, int yFromBottom) const {
    for (int k = 0; k < sceneCount && k < gridColumns_ * gridRows_; ++k) {
        const auto v = CellViewport(k);
        if (x >= v[0] && x <= v[0] + v[2] && yFromBottom >= v[1] && yFromBottom <= v[1] + v[3]) return k;
    }
    return -1;
}

// Draws the scenes for the screen when render is nonzero and for a pick when it is 0. Both passes
// run the same code, so what is hit matches what is seen.
void COglWindow::DrawScenes(Renderer& r, int render) {
    if (sceneCount == 0) return;
    if (tiled) {
        for (int k = 0; k < sceneCount && k < gridColumns_ * gridRows_; ++k) {
            // A pick concerns the one cell that Pick found under the mouse.
            if (!render && k != pickCell_) continue;
            const auto v = CellViewport(k);
            r.Viewport(v[0], v[1], v[2], v[3]);
            // The window's viewport follows the cell while its scene draws, since the pixel
            // conversions divide by it. The whole client area is put back after the loop.
            viewport = v;
            COglScene* s = Scene(k);
            s->SyncView();
            s->Draw(r, render, 0, 1.0f / static_cast<float>(gridColumns_), 1.0f / static_cast<float>(gridRows_), nullptr, 1);
        }
        viewport = {0, 0, clientWidth, clientHeight};
        return;
    }
    COglScene* current = CurrentSceneObject();
    if (!current) return;
    if (sceneCount == 1) {
        current->SyncView();
        DrawMainScene(r, *current, render, 0.0f);
        return;
    }
    const int mainHeight = static_cast<int>((1.0f - stripFraction_) * static_cast<float>(clientHeight));
    r.Viewport(0, 0, clientWidth, mainHeight);
    viewport = {0, 0, clientWidth, mainHeight};
    current->SyncView();
    DrawMainScene(r, *current, render, stripFraction_);
    // The strip is drawn for the screen alone, and above 0.1 of the height. Pick and MouseRelease
    // use the same limit to decide whether a click falls on the strip, so the three must change
    // together.
    if (render && stripFraction_ > 0.1f) {
        const int n = sceneCount;
        for (int i = 0; i < n; ++i) {
            // The small views share the width evenly: with 4 scenes in 800 pixels, scene 2 starts
            // at 400.
            const int x = static_cast<int>(i * (1.0 / n) * clientWidth);
            const int y = static_cast<int>((1.0f - stripFraction_) * static_cast<float>(clientHeight));
            const int w = static_cast<int>(clientWidth * (1.0 / n));
            const int h = static_cast<int>(static_cast<float>(clientHeight) * stripFraction_);
            r.Viewport(x, y, w, h);
            Scene(i)->Draw(r, render, 0, 1.0f / static_cast<float>(n), stripFraction_, nullptr, 1);
            if (i == currentScene) {
                // Marks the current scene by laying a stippled rectangle over its small view.
                // Lighting and depth test are off so that it covers the picture in the plain axis
                // colour, and PopAttrib brings the saved state back.
                r.PushAttrib(AttribBits::Enable | AttribBits::Polygon);
                r.Enable(Cap::PolygonStipple);
                r.PolygonStipple(currentMarkStipple_.data());
                r.Disable(Cap::Lighting);
                r.Disable(Cap::DepthTest);
                r.Colour(axisColour.r / 255.0f, axisColour.g / 255.0f, axisColour.b / 255.0f);
                r.Rect(-100.5, -100.5, 100.5, 100.5);
                r.PopAttrib();
            }
        }
        r.Viewport(0, 0, clientWidth, mainHeight);
    }
    // The viewport stays at the main view after drawing, so later mouse drags are converted
    // against the part of the window in which they take place.
    viewport = {0, 0, clientWidth, mainHeight};
}

void COglWindow::DrawMainScene(Renderer& r, COglScene& scene, int render, float split) {
    scene.Draw(r, render, 1, 1.0f, 1.0f - split, nullptr, 1);
}

// ---- OpenGL -----------------------------------------------------------------------------------

void COglWindow::InitializeGl() {
    glyphs_ = std::make_unique<GlyphLists>();
    // The renderer keeps a reference to the glyph cache, so the cache is made first and must stay
    // as long as the renderer is used.
    gl_ = std::make_unique<GlRenderer>(*glyphs_);
    SetupGL(clientWidth, clientHeight);
}

// Sets the state that stays the same from frame to frame. It must run with the context current,
// which initializeGL ensures.
void COglWindow::SetupGL(int width, int height) {
    faceStipple_ = BuildStipplePattern(2);
    currentMarkStipple_ = BuildStipplePattern(1);
    glPolygonStipple(faceStipple_.data());
    std::vector<GLubyte> texels(static_cast<std::size_t>(dashTextureSize_));
    // Every fourth texel is about half as bright as the others. Multiplied into the surface colour
    // by GL_MODULATE, this gives repeating darker stripes.
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = i % 4 == 0 ? 127 : 255;
    glGenTextures(1, &stripeTexture_);
    glBindTexture(GL_TEXTURE_1D, stripeTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE, dashTextureSize_, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    const GLdouble plane[4] = {1.5, -1.75, 0.0, 0.0};
    // OpenGL transforms an eye plane by the inverse of the modelview matrix current at the call.
    // With the identity loaded the plane stays fixed to the eye, so the stripes do not turn with
    // the scene.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTexGendv(GL_S, GL_EYE_PLANE, plane);
    ResizeView(width, height);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_CULL_FACE);
    // Scaling in the modelview matrix changes the length of the normals; without this the
    // brightness would change with the scale.
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glScissor(0, 0, 0, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void COglWindow::Draw(Renderer& r) {
    // ReadLeftFrame compares this count to notice that a frame it meant to read has been drawn
    // over.
    ++framesDrawn_;
    statusOffset = 0;
    // glClear obeys the scissor, and SetupGL leaves an empty scissor box: with the test on,
    // nothing would be cleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f);
    // The stencil goes with the depth even where no stencil test reads it: a packed depth and
    // stencil buffer cleared in part is read and written pixel by pixel.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    r.Colour(foreground.r / 255.0f, foreground.g / 255.0f, foreground.b / 255.0f, foreground.a / 255.0f);
    r.LineWidth(lineWidth);
    DrawScenes(r, 1);
    // Labels are queued during the drawing and go out here in one batch; without the flush the
    // last ones would be missing from the frame.
    if (gl_ && &r == gl_.get()) gl_->FlushText();
    // Reports at most 8 errors a frame, so a context that goes on returning errors cannot hold up
    // the loop.
    for (GLenum e = glGetError(), n = 0; e != GL_NO_ERROR && n < 8; e = glGetError(), ++n)
        DebugPrint("Last glError: " + std::to_string(e));
}

// Draws one frame with the context current. A paint that arrives before the scenes have loaded
// gets a black area.
void COglWindow::PaintGl() {
    if (!glReady_ || !gl_) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const qreal ratio = area_->devicePixelRatioF();
    // Building the glyph texture needs a current context, so ApplyFont just raises the flag and
    // the work waits until here.
    if (fontDirty_) {
        const TextMetrics m = glyphs_->Build(font_);
        textMetrics = m;
        fontDirty_ = false;
    }
    // The area's size in device pixels; the projection follows it.
    ResizeView(static_cast<int>(area_->width() * ratio), static_cast<int>(area_->height() * ratio));
    gl_->SetSurface(clientWidth, clientHeight);
    gl_->Viewport(0, 0, clientWidth, clientHeight);
    Draw(*gl_);
}

// Paints what lies above the scenes: the status line, the hover text and, in the tiled layout, the
// cell titles.
void COglWindow::PaintOverlay(QWidget* area) {
    QPainter p(area);
    std::string status;
    for (const std::string& part : statusParts) status += part;
    status = status.substr(0, 127);
    // DrawTextBox places its box 20 pixels below the y it gets, so the 15 taken off leaves the
    // status 5 pixels under the strip's lower edge.
    if (!status.empty() && !tiled)
        DrawTextBox(p, QString::fromStdString(status), statusOffset + 1, static_cast<int>(clientHeight * stripFraction_) - 15,
                    area->width(), area->height(), 0);
    if (hoverShown_ && CurrentSceneObject()) {
        // In the tiled layout the text comes from the cell of the last pick, which is the one that
        // turned the hover on.
        COglScene* s = tiled && pickCell_ >= 0 ? Scene(pickCell_) : CurrentSceneObject();
        if (s && !s->hoverText.empty())
            DrawTextBox(p, QString::fromStdString(s->hoverText), anchor_.x(), anchor_.y(), area->width(), area->height(), 0);
    }
    if (titlesShown_ && tiled) {
        QFont f = font_;
        f.setPixelSize(50);
        p.setFont(f);
        p.setPen(QColor(foreground.r, foreground.g, foreground.b));
        for (int k = 0; k < gridColumns_ * gridRows_; ++k) {
            // Widget rows count from the top, so the row is not reversed here as it is in
            // CellViewport.
            const int c = k % gridColumns_, r = k / gridColumns_;
            const QRect cell(c * area->width() / gridColumns_ + 50, r * area->height() / gridRows_,
                             area->width() / gridColumns_ - 100, area->height() / gridRows_);
            const COglScene* s = Scene(k);
            const QString text = s && !s->title.empty() ? QString::fromStdString(s->title) : QString("No. %1").arg(k + 1);
            // Titles too wide for the cell, less its margin of 50 pixels on either side, end in an
            // ellipsis.
            p.drawText(cell, Qt::AlignCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, cell.width()));
        }
    }
}

// Gives the scene area as an upright RGB32 picture, or one of plain background colour when OpenGL
// gives none. A frame still waiting in the framebuffer is read first, because the grab draws over
// it.
QImage COglWindow::SceneImage() {
    ReadLeftFrame();
    QImage image;
    if (auto* gl = dynamic_cast<QOpenGLWidget*>(area_); gl && glReadyContext_) image = gl->grabFramebuffer();
    if (image.isNull()) {
        const QSize size = area_ ? area_->size() : QSize(1, 1);
        const QColor colour(background.r, background.g, background.b);
        // The plain picture is kept and made anew only when the size or the background colour has
        // changed.
        if (blank_.size() != size || blank_.isNull() || blank_.pixel(0, 0) != colour.rgb()) {
            blank_ = QImage(size, QImage::Format_RGB32);
            blank_.fill(colour);
        }
        return blank_;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// Draws a frame now and returns the widget with its context current, ready for glReadPixels. Null
// tells the caller that this way is closed and it must fall back or give up.
QOpenGLWidget* COglWindow::DrawnForReading() {
    auto* gl = dynamic_cast<QOpenGLWidget*>(area_);
    QOpenGLContext* context = gl && glReadyContext_ && gl->isValid() ? gl->context() : nullptr;
    // Read here only as the widget's own grab would read it: desktop OpenGL 1.2 or later and
    // one sample a pixel (no resolving), and only where a paint event draws; anything else
    // takes the grab.
    const QSurfaceFormat f = context ? context->format() : QSurfaceFormat();
    // The version test turns away 1.0 and 1.1 and lets 1.2 and 2.0 through.
    if (!context || context->isOpenGLES() || (f.majorVersion() < 2 && f.minorVersion() < 2) ||
        gl->format().samples() > 0 || !gl->updatesEnabled())
        return nullptr;
    // Drawn into the area's framebuffer as a repaint draws it, then read from there.
    QPaintEvent paint(gl->rect());
    QCoreApplication::sendEvent(gl, &paint);
    // Binds the widget's own framebuffer again, as the painting may have left another one or no
    // context current.
    gl->makeCurrent();
    return gl;
}

// The flag passed to WindowFrame tells rows that start at the bottom, as ReadRows gives them, from
// the upright picture of SceneImage.
WindowFrame COglWindow::SceneFrame() {
    QOpenGLWidget* gl = DrawnForReading();
    if (!gl) return WindowFrame(SceneImage(), false);
    QImage rows = ReadRows(gl->size() * gl->devicePixelRatio(), gl->format().hasAlpha());
    if (rows.isNull()) return WindowFrame(SceneImage(), false);
    return WindowFrame(std::move(rows), true);
}

// Draws a frame and leaves it in the framebuffer, returning a ticket for TakeSceneFrame. 0 means
// that nothing was started and the caller has to use another way.
std::uint64_t COglWindow::StartSceneFrame() {
    // Drawing reads the frame left before, if any.
    QOpenGLWidget* gl = DrawnForReading();
    if (!gl) return 0;
    if (!frameReads_) frameReads_ = std::make_unique<FrameReads>();
    FrameReads& f = *frameReads_;
    f.left = ++f.lastTicket;
    // The count, size and context noted here are what ReadLeftFrame checks later to be sure the
    // framebuffer still holds this frame.
    f.drawn = framesDrawn_;
    f.size = gl->size() * gl->devicePixelRatio();
    f.alpha = gl->format().hasAlpha();
    f.context = gl->context();
    // The driver draws it now, beside this thread; reading it later then only copies it.
    glFlush();
    return f.left;
}

// Copies the left frame into memory under its ticket. It is called before whatever would overwrite
// it: a repaint, a resize or a grab. An invalid size means the widget's present one.
void COglWindow::ReadLeftFrame(QSize framebuffer) {
    if (!frameReads_ || frameReads_->left == 0) return;
    FrameReads& f = *frameReads_;
    // Cleared before the checks, so a left frame gets one attempt at being read. If a check below
    // fails, its ticket later yields an empty frame.
    const std::uint64_t ticket = std::exchange(f.left, 0);
    auto* gl = dynamic_cast<QOpenGLWidget*>(area_);
    // Lost, never mistaken, when anything drew over it or the framebuffer went meanwhile.
    if (!gl || !gl->isValid() || !f.context || gl->context() != f.context || framesDrawn_ != f.drawn) return;
    // On a resize the widget already has its new size while the framebuffer still has the old one,
    // so resizeEvent passes the old size in.
    if ((framebuffer.isValid() ? framebuffer : gl->size() * gl->devicePixelRatio()) != f.size) return;
    gl->makeCurrent();
    QImage rows = ReadRows(f.size, f.alpha);
    if (rows.isNull()) return;
    // Frames nobody takes do not pile up.
    if (f.read.size() >= FrameReads::kKept) f.read.erase(f.read.begin());
    f.read.emplace(ticket, std::move(rows));
}

// Hands a frame out once, since extract removes it. The result is empty for ticket 0 and for a
// frame that was lost, already taken or pushed out by newer ones.
WindowFrame COglWindow::TakeSceneFrame(std::uint64_t ticket) {
    if (!frameReads_ || ticket == 0) return {};
    if (frameReads_->left == ticket) ReadLeftFrame();
    auto node = frameReads_->read.extract(ticket);
    return node ? WindowFrame(std::move(node.mapped()), true) : WindowFrame();
}

// ---- picking ----------------------------------------------------------------------------------

int COglWindow::Pick(int x, int y, bool shift, bool ctrl) {
    // Returns 1 where there is nothing to hit and otherwise the scene's answer, in which
    // HoverTimer takes 0 for a found item.
    if (tiled) {
        pickCell_ = CellAt(x, clientHeight - y);
        if (pickCell_ < 0) return 1;
    } else if (sceneCount > 1 && stripFraction_ > 0.1f && clientHeight * stripFraction_ >= y) {
        // Clicks on the strip choose a scene in MouseRelease and do not pick items.
        return 1;
    }
    PickRenderer r;
    r.InitNames();
    r.MatrixMode(MatrixKind::Projection);
    r.PushMatrix();
    // Sets a projection narrowed to the mouse position and replaces the saved one, then runs the
    // scenes with render 0. The renderer collects the hits while they draw.
    DrawForPick(r, x, y);
    r.MatrixMode(MatrixKind::Projection);
    r.PopMatrix();
    r.MatrixMode(MatrixKind::ModelView);
    const int hits = r.Finish();
    if (hits < 1) return 1;
    COglScene* scene = tiled ? Scene(pickCell_) : CurrentSceneObject();
    return scene ? scene->ProcessHits(hits, r.Buffer(), shift, ctrl, x, y) : 1;
}

// Lays the view out to find where the tip of the found item falls. If the tip had to be clamped,
// the selection is centred and 1 is returned.
int COglWindow::DrawAndFollow() {
    // A frame's layout on the CPU: it places the found item's tip as drawing would.
    {
        PickRenderer r;
        const int saved = pickSize_;
        // A pick size of 0 leaves the pick matrix out, so the pass covers the whole view and not a
        // small square. The former size is put back at the end.
        pickSize_ = 0;
        tipClamped = 0;
        DrawForPick(r, 0, 0);
        pickSize_ = saved;
    }
    Redraw();
    if (tipClamped) {
        if (COglScene* s = CurrentSceneObject()) s->CentreSelection();
        return 1;
    }
    return 0;
}

// ---- mouse --------------------------------------------------------------------------------------

void COglWindow::MousePress(QMouseEvent* e) {
    // During a pan or a scaling drag anchor_ moves along with the mouse, while pressPoint_ keeps
    // the place of the press for MouseRelease.
    cursor_ = anchor_ = pressPoint_ = e->position().toPoint();
    hoverTimer_->stop();
    if (hoverShown_) {
        hoverShown_ = false;
        Redraw();
    }
}

void COglWindow::MouseMove(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // The tip of a found item lasts a few moves: from a countdown of 3, the third move hides it.
    if (tipShown_ && --tipCountdown_ <= 0) {
        tipShown_ = false;
        QToolTip::hideText();
    }
    if (!(e->buttons() & Qt::LeftButton)) {
        if (hoverShown_) {
            hoverShown_ = false;
            hoverTimer_->stop();
            Redraw();
        } else {
            // Each move restarts the timer, so the hover pick runs once the mouse has rested for a
            // second, at the last position.
            anchor_ = p;
            hoverTimer_->start(1000);
        }
        return;
    }
    if ((mouseMode_ & 0x1u) || regionCopyMode_) {
        cursor_ = p;
        rubberBand_->setGeometry(QRect(anchor_, cursor_).normalized());
        rubberBand_->show();
    } else if (mouseMode_ & 0x100u) {
        // Works in small steps: each move adds the distance since the previous one and then shifts
        // the anchor. panY is reduced because widget y grows downwards.
        panX += static_cast<float>(PixelsToWorldX(p.x() - anchor_.x()));
        panY -= static_cast<float>(PixelsToWorldY(p.y() - anchor_.y()));
        anchor_ = cursor_ = p;
        Redraw();
    } else if (mouseMode_ & 0x1000u) {
        // Moving down enlarges and moving up shrinks: 100 pixels down in one step gives a factor
        // of 1.3.
        itemScale *= static_cast<float>((p.y() - anchor_.y()) * 0.003 + 1.0);
        anchor_ = cursor_ = p;
        Redraw();
    }
}

// Finishes a left-button action: a region copy, a zoom into the rubber band, a choice of scene
// from the strip or a pick.
void COglWindow::MouseRelease(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    cursor_ = p;
    rubberBand_->hide();
    // A drag must cover at least 10 pixels both across and down. A move of 50 by 4 spans no useful
    // rectangle and counts as a click.
    const bool drag = std::abs(anchor_.x() - p.x()) >= 10 && std::abs(anchor_.y() - p.y()) >= 10;
    if (regionCopyMode_) {
        CopyRectToClipboard(QRect(anchor_, cursor_).normalized());
    } else if (dragLabelMode) {
    } else if (drag) {
        if (mouseMode_ & 0x100u) return;
        if ((mouseMode_ & 0x1u) && zoomAllowed && !tiled) {
            // How often the rectangle fits into the view across and, below, down, with the strip
            // left out of the height. A rectangle 200 wide in 800 gives 4. The smaller factor is
            // used so that the whole rectangle stays visible.
            const float rx = static_cast<float>(clientWidth) / static_cast<float>(std::abs(anchor_.x() - p.x()));
            const float ry = (1.0f - stripFraction_) * static_cast<float>(clientHeight) / static_cast<float>(std::abs(anchor_.y() - p.y()));
            // The way from the rectangle's centre to the view's centre: from 100 to 300 in a width
            // of 800 it is 200 pixels. It is worked out before the zoom changes, because the
            // conversion divides by the zoom.
            const double dx = PixelsToWorldX((clientWidth - (anchor_.x() + p.x())) / 2);
            // The main view's centre lies at half of height * (1 + strip) from the top: for 600
            // and 0.25 that is 375, the middle of 150 to 600.
            const double dy = -PixelsToWorldY(static_cast<int>(clientHeight * (1.0f + stripFraction_) - static_cast<float>(anchor_.y() + p.y())) / 2);
            zoom = std::min(300.0f, zoom * std::min(rx, ry));
            panX += static_cast<float>(dx);
            panY += static_cast<float>(dy);
        }
    } else if (std::abs(pressPoint_.x() - p.x()) < 10 || std::abs(pressPoint_.y() - p.y()) < 10) {
        const bool shift = e->modifiers() & Qt::ShiftModifier;
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        if (sceneCount > 1 && stripFraction_ > 0.1f && p.y() < clientHeight * stripFraction_) {
            // The small views share the width evenly, so with 4 scenes in 800 pixels x = 500 gives
            // 2000 / 800 = 2.
            SelectScene(static_cast<int>(static_cast<unsigned>(std::max(0, p.x())) * static_cast<unsigned>(sceneCount) / static_cast<unsigned>(std::max(1, clientWidth))));
        } else if (!tiled) {
            Pick(p.x(), p.y(), shift, ctrl);
        }
    }
    // Region copying serves one press and release; the next drag zooms again.
    regionCopyMode_ = false;
    area_->unsetCursor();
    Redraw();
}

void COglWindow::Wheel(QWheelEvent* e) {
    // Qt reports 120 for one notch of a usual wheel, so a step is 1 with the divisor at 120 and 10
    // with the accelerated 12.
    const double step = static_cast<double>(e->angleDelta().y()) / wheelDivisor_;
    const auto mods = e->modifiers();
    if (mods & Qt::ControlModifier) {
        // One notch changes the zoom by 1 percent, within the limits that CreateOglWindow sets
        // too.
        zoom = std::clamp(static_cast<float>(zoom * (1.0 - step * 0.01)), 0.1f, 300.0f);
        if (tiled) tiledZoom = zoom;
    } else if (mods & Qt::ShiftModifier) {
        panX -= static_cast<float>(step * 0.01);
    } else if (mods & Qt::AltModifier) {
        if (sceneCount < 2) return;
        // One notch moves the border between strip and main view by 5 percent of the height.
        stripFraction_ = std::clamp(static_cast<float>(stripFraction_ - step * 0.05), 0.0f, 1.0f);
    } else {
        panY -= static_cast<float>(step * 0.01);
    }
    Redraw();
}

void COglWindow::ContextMenu(const QPoint& globalPos) {
    if (popupMenu_) popupMenu_->popup(globalPos);
}

void COglWindow::FocusLost() { mouseMode_ = defaultMouseMode_; }

// Serves both phases of the hover: the first timeout picks under the resting mouse and shows the
// text on a hit, and the second, 5 seconds later, hides it. hoverPass is 1 just while this pick
// runs.
void COglWindow::HoverTimer() {
    if (!hoverShown_) {
        hoverPass = 1;
        const int r = Pick(anchor_.x(), anchor_.y(), false, false);
        hoverPass = 0;
        if (r == 0) {
            hoverShown_ = true;
            hoverTimer_->start(5000);
            Redraw();
        }
    } else {
        hoverShown_ = false;
        Redraw();
    }
}

// Shift, Control and Alt choose what a left drag does. The first one replaces the default mode and
// further ones add their bits, so MouseMove's order of tests decides between them. Swapped buttons
// give the keys other bits.
void COglWindow::keyPressEvent(QKeyEvent* e) {
    const bool swapped = defaultMouseMode_ == 0x10u;
    std::uint32_t flag = 0;
    if (e->key() == Qt::Key_Shift) flag = swapped ? 0x1u : 0x10u;
    else if (e->key() == Qt::Key_Control) flag = swapped ? 0x100u : 0x1000u;
    else if (e->key() == Qt::Key_Alt) flag = swapped ? 0x1000u : 0x100u;
    if (flag) {
        if (mouseMode_ == defaultMouseMode_) mouseMode_ = 0;
        mouseMode_ |= flag;
        return;
    }
    // Other keys go on to the parent as a new event, because postEvent takes ownership and deletes
    // it, while the one received belongs to Qt.
    if (parentWindow_)
        QCoreApplication::postEvent(parentWindow_, new QKeyEvent(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), static_cast<ushort>(e->count())));
}

void COglWindow::keyReleaseEvent(QKeyEvent* e) {
    const bool swapped = defaultMouseMode_ == 0x10u;
    std::uint32_t flag = 0;
    if (e->key() == Qt::Key_Shift) flag = swapped ? 0x1u : 0x10u;
    else if (e->key() == Qt::Key_Control) flag = swapped ? 0x100u : 0x1000u;
    else if (e->key() == Qt::Key_Alt) flag = swapped ? 0x1000u : 0x100u;
    if (flag) {
        // Takes out the bit of the released key and falls back to the default once none is left.
        // With Control and Alt held the mode is 0x1100, and releasing Control leaves 0x100.
        mouseMode_ &= ~flag;
        if (mouseMode_ == 0) mouseMode_ = defaultMouseMode_;
        return;
    }
    if (parentWindow_)
        QCoreApplication::postEvent(parentWindow_, new QKeyEvent(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), static_cast<ushort>(e->count())));
}

// ---- scenes and notifications ------------------------------------------------------------

void COglWindow::SelectScene(int index) {
    if (index < 0 || index >= sceneCount || index == currentScene) return;
    // The old scene swaps its view out before the new one swaps its own in, since both work on
    // this window's settings. The order must stay. The second call returns the mode of the new
    // scene.
    Scene(currentScene)->SwapView(this, sceneMode, false);
    currentScene = index;
    SetCurrentScene(index);
    sceneMode = Scene(index)->SwapView(this, sceneMode, true);
    UpdateUi();
    // Scenes are numbered from 1 in the notice, although indexes here start at 0.
    Notify(NotificationKind::Scene, static_cast<std::uint32_t>(index + 1));
}

void COglWindow::Notify(NotificationKind kind, std::uint32_t value) {
    // Posted and not sent, so the parent handles it later from its event loop and not inside the
    // call that caused it.
    if (parentWindow_)
        QCoreApplication::postEvent(parentWindow_, new ResultWindowNotification(handle_, static_cast<ResultWindowNotice>(kind), value));
}

// Restarts a wait of 100 ms, so a burst of calls ends in a single change of geometry.
int COglWindow::FitToParentLater() {
    fitTimer_->stop();
    fitTimer_->start(100);
    return 0;
}

void COglWindow::FitToParent() {
    if (parentWindow_) setGeometry(parentWindow_->rect());
}

// Without a scene the caller's arrays are left as they were; the result is 0 in both cases.
int COglWindow::SelectionsOf(std::int32_t* items, std::int32_t* flags, std::size_t length) {
    if (COglScene* s = CurrentSceneObject()) s->GetSelections(items, flags, length);
    return 0;
}

int COglWindow::SetSelectionsOf(const std::int32_t* items, const std::int32_t* flags, std::size_t length) {
    COglScene* s = CurrentSceneObject();
    if (!s) return 0;
    const int n = s->SetSelections(items, flags, length);
    Redraw();
    return n;
}

// Gives number and global screen position for each item the scene places. The list is empty
// without a scene and in the tiled layout.
QVariantList COglWindow::ItemPoints() {
    QVariantList points;
    COglScene* s = CurrentSceneObject();
    if (!s || tiled || !area_) return points;
    // A layout pass on the CPU, as a pick makes one, over the whole view.
    s->PlaceItemPoints(true);
    {
        PickRenderer r;
        r.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        const int saved = pickSize_;
        pickSize_ = 0;
        DrawForPick(r, 0, 0);
        pickSize_ = saved;
    }
    // Copied before the recording of points is switched off again.
    const std::vector<COglScene::ItemPoint> placed = s->PlacedItemPoints();
    s->PlaceItemPoints(false);
    for (const COglScene::ItemPoint& p : placed) {
        const QPoint at = area_->mapToGlobal(QPoint(p.x, p.y));
        points.push_back(QVariantList{p.number, at.x(), at.y()});
    }
    return points;
}

void COglWindow::GroupsOf(std::int32_t* groups, std::size_t length, float* value) {
    if (COglScene* s = CurrentSceneObject()) s->GetGroups(groups, length, value);
}

void COglWindow::CloseWindow(int) {}

// The packed value carries a number in its low half and options in its high half. 0x60010005
// passes 5 to FindItem, with option number 1, and has 0x4000 and 0x2000 set, which together centre
// the selection. Returns 0 when the item was found.
int COglWindow::FindItemMessage(const char* label, std::uint32_t packed) {
    const std::uint32_t flags = packed >> 16;
    COglScene* s = CurrentSceneObject();
    if (!s) return 1;
    const int r = s->FindItem(tipText_, label, static_cast<int>(packed & 0xFFFFu), (flags & 0x2000u) != 0,
                              (flags & 0x8000u) != 0, static_cast<int>(flags & 0xFFFu));
    if (r == 0) {
        if ((flags & 0x4000u) && (flags & 0x2000u)) s->CentreSelection();
        // Must come before the tip is shown, as this layout pass settles tipClamped, which the
        // text below depends on.
        DrawAndFollow();
        tipText_ += tipClamped ? ": Off here" : ": Here";
        tipShown_ = true;
        tipCountdown_ = 3;
        ShowTip();
        return 0;
    }
    if (tipShown_) {
        tipShown_ = false;
        QToolTip::hideText();
    }
    return 1;
}

void COglWindow::ShowTip() {
    if (!area_ || !isVisible()) return;
    // The anchor's y includes the toolbar, so its height is taken off to get a position inside the
    // scene area.
    QToolTip::showText(area_->mapToGlobal(QPoint(tipAnchor[0], tipAnchor[1] - sceneTop)), QString::fromStdString(tipText_), area_);
}

void COglWindow::SetObjectColours(const std::vector<ItemListRecord>& records) {
    if (COglScene* s = CurrentSceneObject()) s->SetGroups(records);
    Redraw();
}

void COglWindow::SetQuality(int q) {
    // Kept in the window even when there is no scene to pass it to.
    renderQuality = q;
    if (COglScene* s = CurrentSceneObject()) s->SetDetail(q);
    Redraw();
}
void COglWindow::SetTransparency(int t) {
    transparencyLevel = t;
    Redraw();
}
void COglWindow::SetLight(std::uint32_t l) {
    lightPosition = l;
    Redraw();
}
void COglWindow::TourStep(int step) {
    if (COglScene* s = CurrentSceneObject()) s->SetTourStep(step);
    Redraw();
}
void COglWindow::TourAxes(std::uint32_t fixed, int speed) {
    if (COglScene* s = CurrentSceneObject()) s->SetTourAxes(fixed, speed);
    Redraw();
}

int COglWindow::ShowMessage(const std::string& text, int kind) { return COglScene::ShowMessage(text, kind); }

// ---- commands -------------------------------------------------------------------------------------

void COglWindow::UpdateMenus() {
    SetEnabled(Cmd::ZoomIn, zoomAllowed != 0);
    SetEnabled(Cmd::ZoomOut, zoomAllowed != 0);
    SetChecked(Cmd::AllLabels, showAllLabels != 0);
    SetChecked(Cmd::SelectedLabels, showSelectedLabels != 0);
    // With all labels shown, a choice for the selected ones alone has no effect, so it is greyed.
    SetEnabled(Cmd::SelectedLabels, showAllLabels == 0);
}

void COglWindow::UpdateUi() {
    UpdateMenus();
    statusParts[1] = sceneMode > 0 ? " Simplified " : "";
}

// The common end of menu items, toolbar buttons and shortcut keys. Returns true for a command that
// is handled, even when it changes nothing.
bool COglWindow::Command(int id) {
    COglScene* scene = CurrentSceneObject();
    switch (id) {
        case Cmd::GlInfo: {
            std::string text;
            if (auto* gl = dynamic_cast<QOpenGLWidget*>(area_); gl && glReadyContext_) {
                // glGetString needs a current context. It may return null, which the helper turns
                // into an empty string.
                gl->makeCurrent();
                auto str = [](GLenum e) { const GLubyte* s = glGetString(e); return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); };
                text = "GL_VERSION: " + str(GL_VERSION) + "\nGL_RENDERER: " + str(GL_RENDERER) + "\nGL_VENDOR: " + str(GL_VENDOR) + "\n";
                gl->doneCurrent();
            }
            text += PeelingOn() ? "OIT: Enabled\n" : "OIT: Disabled\n";
            MsgBox(text, MsgStyle::Information, "OpenGL");
            return true;
        }
        case Cmd::Help:
            MsgBox("Help: not implemented yet!", MsgStyle::Information, "Help");
            return true;
        case 121: case 122: case 123: case 124: case 125:
        case Cmd::ChangeLineWidth: {
            // Commands 121 to 125 give widths 1 to 5, so 123 sets 3; ChangeLineWidth goes back to
            // 1.
            const int n = id == Cmd::ChangeLineWidth ? 1 : id - 120;
            lineWidth = static_cast<float>(n);
            for (int i = 0; i < 5; ++i) SetChecked(121 + i, i == n - 1);
            Redraw();
            return true;
        }
        case Cmd::Redraw:
            Redraw();
            return true;
        case Cmd::ResetView:
            // Restores preset 0, which LoadScenes stored after setting up the scene.
            ViewCommand(311);
            if (scene) scene->ClearSelection();
            Redraw();
            return true;
        case Cmd::CentreSelection:
            if (scene && scene->CentreSelection()) Redraw();
            return true;
        case Cmd::Clockwise: spinAngle -= 5.0f; Redraw(); return true;
        case Cmd::CountClockwise:
        case Cmd::SpinPie: spinAngle += 5.0f; Redraw(); return true;
        case Cmd::Close:
            CloseWindow(0);
            // Deferred, because the command is running inside an action or event handler of this
            // very window.
            deleteLater();
            return true;
        case Cmd::PanLeft: panX += 0.05f; Redraw(); return true;
        case Cmd::PanRight: panX -= 0.05f; Redraw(); return true;
        case Cmd::PanUp: panY -= 0.05f; Redraw(); return true;
        case Cmd::PanDown: panY += 0.05f; Redraw(); return true;
        case Cmd::Foreground: case Cmd::Background: case Cmd::Axes: case Cmd::ChangeColour:
            ChooseWindowColour(id);
            Redraw();
            return true;
        case Cmd::Font:
            ChooseLabelFont();
            Redraw();
            return true;
        case Cmd::ZoomIn:
            if (zoomAllowed) {
                if (zoom < 300.0f) zoom *= 1.1f;
                if (tiled) tiledZoom = zoom;
                Redraw();
            }
            return true;
        case Cmd::ZoomOut:
            if (zoomAllowed) {
                if (zoom > 0.1f) zoom *= 0.9f;
                if (tiled) tiledZoom = zoom;
                Redraw();
            }
            return true;
        case Cmd::ToggleMode:
        case Cmd::Toggle: {
            const int r = scene ? scene->ToggleMode() : 0;
            // A scene that keeps its mode needs no redraw.
            if (r != sceneMode) {
                sceneMode = r;
                statusParts[1] = r ? " Simplified " : "";
                Redraw();
            }
            return true;
        }
        case Cmd::DeselectAll:
            if (scene) scene->ClearSelection();
            Redraw();
            return true;
        case Cmd::SelectedLabels:
            showSelectedLabels = !showSelectedLabels;
            SetChecked(id, showSelectedLabels != 0);
            SetEnabled(40070, showSelectedLabels != 0);
            Redraw();
            return true;
        case Cmd::ShowGrid:
            showGrid = !showGrid;
            SetChecked(id, showGrid != 0);
            Redraw();
            return true;
        case Cmd::ShowAxis:
            showAxis = !showAxis;
            SetChecked(id, showAxis != 0);
            Redraw();
            return true;
        case Cmd::AllLabels:
            showAllLabels = !showAllLabels;
            SetChecked(id, showAllLabels != 0);
            SetEnabled(40070, showAllLabels != 0);
            SetEnabled(Cmd::SelectedLabels, showAllLabels == 0);
            Redraw();
            return true;
        case Cmd::CopyGraph:
        case Cmd::Copy:
            CopyWindowToClipboard();
            return true;
        case Cmd::Print:
            PrintWindowImage();
            return true;
        case Cmd::CopySelection:
            area_->setCursor(Qt::CrossCursor);
            // Arms the next left drag: MouseRelease copies its rectangle to the clipboard instead
            // of zooming and then clears the mode.
            regionCopyMode_ = true;
            return true;
        case Cmd::ObjectsColour:
            OpenObjectColour();
            return true;
        case Cmd::AccelerateWheel:
            // Switches between one step and ten steps for a wheel notch.
            wheelDivisor_ = wheelDivisor_ == 120 ? 12 : 120;
            SetChecked(id, wheelDivisor_ == 12);
            return true;
        case Cmd::FindItem:
            OpenFindItem();
            return true;
        case Cmd::ShowToolbar: {
            const bool show = !rebar_->isVisible();
            const int height = rebar_->sizeHint().height();
            rebar_->setVisible(show);
            SetChecked(id, show);
            sceneTop = show ? height : 0;
            // Lays the window out at once, so that the scene area already has its new size when
            // ResizeView reads it on the next line.
            if (layout()) layout()->activate();
            ResizeView(area_->width(), area_->height());
            Redraw();
            return true;
        }
        case Cmd::SwapMouse:
            params_.swapMouseButtons = !params_.swapMouseButtons;
            defaultMouseMode_ = mouseMode_ = params_.swapMouseButtons ? 0x10u : 0x1u;
            Redraw();
            return true;
        case Cmd::CellTitles:
            if (tiled) {
                // Choosing the command again while titles are shown starts their 5 seconds anew.
                titleTimer_->stop();
                titlesShown_ = true;
                Redraw();
                titleTimer_->start(5000);
            }
            return true;
        default:
            return id >= 40054 && id <= 40111;  // the kinds' commands: nothing in the base
    }
}

void COglWindow::ChooseWindowColour(int command) {
    Rgb* target = nullptr;
    // The foreground also has an alpha value, so its three colours are edited in a copy and
    // written back, which leaves the alpha alone.
    Rgb fg{foreground.r, foreground.g, foreground.b};
    if (command == Cmd::Foreground) target = &fg;
    else if (command == Cmd::Axes) target = &axisColour;
    else target = &background;
    ColourRequest request;
    request.title = "Color";
    // Red sits in the lowest byte: red 255, green 128, blue 0 is 0x0080FF. The answer is unpacked
    // in the same order.
    request.initial = static_cast<std::uint32_t>(target->r) | (static_cast<std::uint32_t>(target->g) << 8) | (static_cast<std::uint32_t>(target->b) << 16);
    const auto answer = CurrentPrompter().Colour(request);
    if (!answer) return;
    target->r = static_cast<std::uint8_t>(*answer & 0xFF);
    target->g = static_cast<std::uint8_t>((*answer >> 8) & 0xFF);
    target->b = static_cast<std::uint8_t>((*answer >> 16) & 0xFF);
    if (command == Cmd::Foreground) {
        foreground.r = fg.r;
        foreground.g = fg.g;
        foreground.b = fg.b;
    }
    ComplementHighlights();
}

void COglWindow::ChooseLabelFont() {
    FontRequest request;
    request.title = "Font";
    request.initial.family = font_.family().toStdString();
    // Points are converted at 96 pixels an inch, as on the way back: 13 pixels are 9.75 points.
    request.initial.pointSize = font_.pixelSize() > 0 ? font_.pixelSize() * 72.0 / 96.0 : font_.pointSizeF();
    request.initial.bold = font_.bold();
    request.initial.italic = font_.italic();
    const auto answer = CurrentPrompter().Font(request);
    if (!answer) return;
    LabelFont f;
    f.face = answer->family.substr(0, kFaceLength);
    // The height is stored as a negative pixel size: 12 points become -16. ApplyFont takes the
    // absolute value.
    f.height = -std::lround(answer->pointSize * 96.0 / 72.0);
    f.weight = answer->bold ? 700 : 400;
    f.italic = answer->italic ? 1 : 0;
    ApplyFont(f);
}

void COglWindow::ApplyFont(const LabelFont& f) {
    QFont font(QString::fromStdString(f.face));
    // Takes either sign of the height and keeps the font at 6 pixels or more.
    font.setPixelSize(static_cast<int>(std::max(6L, std::labs(f.height))));
    font.setBold(f.weight >= 600);
    font.setItalic(f.italic != 0);
    font_ = font;
    labelFont_ = f;
    // The glyph texture waits for the next PaintGl, but the metrics are renewed at once, so that a
    // CPU layout pass before that frame already measures with the new font.
    fontDirty_ = true;
    textMetrics = FontMetricsOf(font_);
}

// Does nothing while another of the library's dialogs is open. The guard lives until exec returns,
// so the slot stays taken for as long as this dialog is shown.
void COglWindow::OpenFindItem() {
    DialogGuard guard;
    if (!guard.taken) return;
    FindItemDialog dialog(*this, window());
    dialog.exec();
}

void COglWindow::OpenObjectColour() {
    DialogGuard guard;
    if (!guard.taken) return;
    COglScene* s = CurrentSceneObject();
    if (!s) return;
    auto list = s->GetItemList();
    // A scene without items has nothing to colour, so no dialog opens; the guard frees the slot on
    // the way out.
    if (list.empty()) return;
    ObjectColourDialog dialog(*this, std::move(list), window());
    dialog.exec();
}

void COglWindow::OpenRenderingDialog() {
    DialogGuard guard;
    if (!guard.taken) return;
    RenderingDialog dialog(*this, renderQuality, transparencyLevel, lightPosition, window());
    dialog.exec();
}

// ---- clipboard and printing -------------------------------------------------------------------

void COglWindow::CopyRectToClipboard(const QRect& rect) {
    const QImage image = SceneImage();
    // Cut to the picture first, as QImage::copy would fill whatever lies outside it with empty
    // pixels.
    QGuiApplication::clipboard()->setImage(image.copy(rect.intersected(image.rect())));
}

void COglWindow::CopyWindowToClipboard() { QGuiApplication::clipboard()->setImage(SceneImage()); }

void COglWindow::PrintWindowImage() {
    // Taken before the print dialog opens, so the page shows the scene as it was when the command
    // was given.
    const QImage image = SceneImage();
    PrintRequest request;
    request.title = "Print";
    request.minPage = request.maxPage = 1;
    request.allowPageRange = false;
    request.initial.fromPage = request.initial.toPage = 1;
    const auto choice = CurrentPrompter().Print(request);
    if (!choice) return;
    QPrinter printer(QPrinter::HighResolution);
    // A file name turns the output into a PDF and takes precedence over a printer name. With
    // neither, the default printer is used.
    if (!choice->outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(choice->outputFile));
    } else if (!choice->printerName.empty()) {
        printer.setPrinterName(QString::fromStdString(choice->printerName));
    }
    printer.setDocName("ZenTROVOgl Window");
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowMessage("Printer doesn't support raster images", 1101);
        return;
    }
    const QScreen* screen = area_ && area_->screen() ? area_->screen() : QGuiApplication::primaryScreen();
    const double screenX = screen ? screen->logicalDotsPerInchX() : 96.0, screenY = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Keeps the size the picture has on the screen: at 600 dots an inch against 96 the factor is
    // 6.25, so 800 pixels cover 5000 dots.
    const double fx = printer.logicalDpiX() / screenX, fy = printer.logicalDpiY() / screenY;
    const QRect target(0, 0, static_cast<int>(image.width() * fx), static_cast<int>(image.height() * fy));
    // Copies are printed as separate pages, with at least one even if the count is 0.
    for (int copy = 0; copy < std::max(1, choice->copies); ++copy) {
        if (copy > 0) printer.newPage();
        painter.drawImage(target, image);
    }
    painter.end();
}

// ---- 2-D window base ------------------------------------------------------------------------------

void COgl2DWindow::SetProjection(Renderer& r, int pickSize, int x, int y, const std::array<int, 4>* vp) {
    r.MatrixMode(MatrixKind::Projection);
    r.LoadIdentity();
    if (pickSize) {
        const std::array<int, 4> v = vp ? *vp : viewport;
        const int vv[4] = {v[0], v[1], v[2], v[3]};
        r.PickMatrix(x, clientHeight - y, pickSize, pickSize, vv);
    }
    // A flat view without perspective, in which halfWidth and halfHeight are the visible limits in
    // world units.
    r.Ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, -1.0, 1.0);
    r.MatrixMode(MatrixKind::ModelView);
    r.LoadIdentity();
    // The visible width is 2 * halfWidth, which is the factor the pixel conversions need here.
    projectionScale = 2.0f;
}

void COgl2DWindow::OnViewResized(float aspect, int, int) {
    // A resize event can arrive without a current context, and then the matrices are left alone.
    // PaintGl calls ResizeView again with the context current, so the next frame gets its
    // projection.
    if (Gl() && QOpenGLContext::currentContext()) SetProjection(*Gl(), 0, 0, 0, nullptr);
    projectionScale = 2.0f;
    pixelScale = 0.7f * projectionScale;
    // Shrinks the picture when the view is narrower than the reference: with a reference of 2 and
    // an aspect of 1, the scale falls from 1.4 to 0.7.
    if (aspect < referenceAspect) pixelScale *= aspect / referenceAspect;
}

// Projects onto the part of the window that the pick concerns and runs the scenes with render 0. A
// pick size of 0 gives the whole-view pass that DrawAndFollow and ItemPoints use.
int COgl2DWindow::DrawForPick(Renderer& r, int x, int y) {
    std::array<int, 4> cell{};
    const std::array<int, 4>* vp = PickViewport(cell);
    SetProjection(r, PickSize(), x, y, vp);
    DrawScenes(r, 0);
    return 0;
}

void COgl2DWindow::LoadMenus() {
    // Built here in full, then the items that do not apply are taken out.
    auto* popup = BuildMenu(PopupMenu2D()[0]);
    std::array<QMenu*, 7> drops{};
    for (std::size_t i = 0; i < DropDowns2D().size() && i < 7; ++i) drops[i] = BuildMenu(DropDowns2D()[i]);
    // Drop-down 2 and the popup share one action for the command, so it is taken out of each menu
    // separately.
    RemoveCommand(drops[2], Cmd::Transparent);
    RemoveCommand(popup, Cmd::Transparent);
    RemoveCommand(popup, Cmd::GrandTour);
    SetPopupAndDropDowns(popup, drops);
}

// The left and right arrows step the selection, and a step that succeeds is followed by a layout
// pass that keeps the item in view. Other commands go to the base class.
bool COgl2DWindow::Command(int id) {
    if (id == Cmd::ArrowLeft || id == Cmd::ArrowRight) {
        COglScene* s = CurrentSceneObject();
        if (s && s->StepSelection(id == Cmd::ArrowRight)) {
            if (DrawAndFollow()) Redraw();
            Redraw();
        }
        return true;
    }
    return COglWindow::Command(id);
}

}  // namespace trov::views
