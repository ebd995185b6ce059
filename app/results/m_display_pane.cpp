/*
 * Runs a top-level window around one view of the graphics library. OpenDetachedView stores the
 * opener's values and shows the window; a zero-delay timer or a window activation then calls
 * Form_GotFocus, which plans and creates the view. Three flags keep the life cycle in order:
 * built_ allows one attempt at building, counted_ pairs the increment of the open-window count
 * with its decrement, and unloaded_ keeps the teardown from running twice. The view is destroyed
 * before the frame it lies in.
 */
#include "app/results/m_display_pane.h"
#include "app/results/auto_display.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QTimer>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/results/core/detached_view.h"
#include "app/results/core/fragment_pick.h"
#include "app/results/core/results_layout.h"
#include "app/results/handler_step.h"
#include "app/results/view_creation.h"
#include "app/shell/forms.h"
#include "app/results/db_display2.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace {

// The client area as designed, in twips.
constexpr int kClientWidthTwips = 12750;
// A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips and the design size of 12750 by 6015
// becomes 850 by 401 pixels.
constexpr int kClientHeightTwips = 6015;

// What a fragment pick needs of the database-edition results window; the one place that
// window is read.
FragmentPickSource DatabaseEditionSource() {
    // The lookup and the software folder refer into the window itself, so the returned source
    // should be used at once, as frmOGL_Picked does, and not kept.
    dbDisplay2& db = dbDisplay2Instance();
    FragmentPickSource source;
    source.referenceCode = [&db](int n) { return db.GetRefCode(static_cast<std::int16_t>(n), true); };
    source.outputFolder = db.fileloc_trov;
    source.softwareFolder = &db.ccdcLocation;
    return source;
}

}  // namespace

// The count is handed out by reference to a function-local static, so everyone who reads or
// changes it works on the same number.
std::int16_t& OpenDetachedViews() {
    static std::int16_t count = 0;
    return count;
}

mDisplayPane::mDisplayPane() {
    setObjectName("mDisplayPane");
    // The window deletes itself when closed, so a pointer kept from OpenDetachedView is no longer
    // valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    frmOGL = new QFrame(this);
    frmOGL->setObjectName("frmOGL");
    // Pick notices arrive at the frame rather than at this window, so they are caught with a
    // filter on it.
    frmOGL->installEventFilter(this);
    const int twips = TwipsPerPixel(GetScreenDpi());
    resize(kClientWidthTwips / twips, kClientHeightTwips / twips);
}

mDisplayPane::~mDisplayPane() {
    // The view must not outlive its frame.
    if (!unloaded_) Step([this] { Form_Unload(); });
}

void mDisplayPane::setupGraphics(std::int16_t kind, const std::string& folder, std::int16_t patternCount,
                                 const std::string& title) {
    mViewKind = kind;
    mOutputFolder = folder;
    mPatternCount = patternCount;
    mViewTitle = title;
}

void mDisplayPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!counted_) {
        counted_ = true;
        ++OpenDetachedViews();
    }
    // Built once the window is on the screen, outside the showing itself.
    if (!built_) QTimer::singleShot(0, this, [this] { Form_GotFocus(); });
}

void mDisplayPane::Form_GotFocus() {
    if (built_ || unloaded_) return;
    // Set before the work starts: an activation that arrives while the view is being made returns
    // above, and a failed attempt is not repeated.
    built_ = true;
    DetachedViewInputs in;
    in.kind = mViewKind;
    in.folder = std::filesystem::path(mOutputFolder);
    in.patternCount = mPatternCount;
    in.title = mViewTitle;
    in.piesPerRowSetting = Prefs().NumOGLPiesPerRow;
    in.maxFilesForLabels = Prefs().ZTmaxFilesForLabels;
    in.appTitle = AppTitle();
    // These two kinds take the colour and amorphous switches from the automatic results window.
    // Without one loaded, the defaults of the inputs stand.
    if (mViewKind == kDetachedMMDS || mViewKind == kDetachedPCA) {
        if (AutoDisplay* automatic = LoadedAutoDisplayWindow()) {
            in.useDendroColours = automatic->mnuUseDendroColours->isChecked();
            in.showAmorphEnabled = automatic->mnuShowAmorph->isEnabled();
            in.showAmorphChecked = automatic->mnuShowAmorph->isChecked();
        }
    }
    const DetachedViewPlan plan = PlanDetachedView(in);
    if (plan.close) {
        CloseQuietly();
        return;
    }
    try {
        setWindowTitle(QString::fromStdString(plan.caption));
        if (plan.colouring) {
            const std::int32_t piesPerRow = PiesPerRow(in.piesPerRowSetting);
            // The plot file is prepared before the view is created. An empty plain name selects
            // the conversion to pseudo pies; otherwise the plot file is coloured.
            if (plan.colouring->plain.empty()) ConvertToPseudoPies(*plan.colouring, mPatternCount, piesPerRow);
            else ColourPlotFile(*plan.colouring, mPatternCount, piesPerRow);
        }
        frmOGL->setGeometry(rect());
        hwnd_ogl = CreateResultView(frmOGL, plan.creation);
    } catch (...) {
        // The window keeps what it shows.
    }
}

void mDisplayPane::CloseQuietly() {
    hide();
    UnloadForm(this);
}

void mDisplayPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void mDisplayPane::Form_Resize() {
    // The frame fills the client area; the view follows its frame.
    Step([this] { frmOGL->setGeometry(rect()); });
    Step([this] {
        if (hwnd_ogl > 0) ResizeOGLWindow(hwnd_ogl);
    });
}

void mDisplayPane::cleanUpOGL() {
    // Clearing the handle after the destruction makes a second call harmless; CloseDetachedViews
    // and Form_Unload can both come here for the same window.
    if (hwnd_ogl <= 0) return;
    DestroyOGLWindow(hwnd_ogl);
    hwnd_ogl = 0;
}

void mDisplayPane::closeEvent(QCloseEvent* event) {
    if (!unloaded_) Form_Unload();
    MarkUnloaded(this);
    event->accept();
}

void mDisplayPane::Form_Unload() {
    unloaded_ = true;
    Step([this] { cleanUpOGL(); });
    if (counted_) {
        counted_ = false;
        --OpenDetachedViews();
    }
}

bool mDisplayPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frmOGL && event->type() == views::ResultWindowNotification::EventType()) {
        const auto* notice = static_cast<views::ResultWindowNotification*>(event);
        // The item is in the low 16 bits of the value: 0x00020005 gives item 5. Notices other than
        // a pick are consumed as well, without effect.
        if (notice->notice() == views::ResultWindowNotice::Picked)
            frmOGL_Picked(static_cast<std::int32_t>(notice->value() & 0xFFFFu));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool mDisplayPane::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) Form_GotFocus();
    return QWidget::event(event);
}

void mDisplayPane::frmOGL_Picked(std::int32_t item) {
    if (!IsFragmentPickKind(mViewKind)) return;
    Step([item] { FragmentPick(item, DatabaseEditionSource(), Prefs().DBTuseMercury); });
}

mDisplayPane* OpenDetachedView(std::int16_t kind, const std::string& folder, std::int16_t patternCount,
                               const std::string& title) {
    if (kind < 1 || kind > 13) return nullptr;
    auto* pane = new mDisplayPane;
    pane->setupGraphics(kind, folder, patternCount, title);
    pane->show();
    return pane;
}

void CloseDetachedViews() {
    for (QWidget* form : LoadedForms("mDisplayPane")) {
        // The two steps are caught separately, so a view that fails to go does not keep its
        // window, or the next ones, open.
        if (auto* pane = qobject_cast<mDisplayPane*>(form)) Step([pane] { pane->cleanUpOGL(); });
        Step([form] { UnloadForm(form); });
    }
}

}  // namespace trov::app
