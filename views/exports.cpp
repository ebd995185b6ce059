// The library's exported calls: creation of the windows by kind, and the calls that address a
// window by its handle.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "platform/prompter.h"
#include "views/core/tree_scene.h"
#include "views/fragment_window.h"
#include "views/pattern_window.h"
#include "views/pcg_window.h"
#include "views/pie_window.h"
#include "views/point_windows.h"
#include "views/silhouette_window.h"
#include "views/som_window.h"
#include "views/tree3d_window.h"
#include "views/tree_window.h"
#include "views/view_changes.h"
#include "views/window_params.h"
#include "views/zentrovogl.h"

namespace trov::views {

// EventType() is static, so it can be called while the base class is still being constructed.
ResultWindowNotification::ResultWindowNotification(OglHandle handle, ResultWindowNotice notice, std::uint32_t value)
    : QEvent(EventType()), handle_(handle), notice_(notice), value_(value) {}

// Qt hands out the number on the first call and the static keeps it, so sender and receiver
// compare against the same value for the life of the process.
QEvent::Type ResultWindowNotification::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {

// Handles are never reused; a window that is gone leaves a null entry.
struct Registry {
    // Counting starts at 1 because 0 is the answer for "no window" in the creation calls.
    OglHandle next = 1;
    // QPointer turns null by itself when Qt deletes the window, for instance together with its
    // parent, so the map does not keep a dangling pointer.
    std::map<OglHandle, QPointer<COglWindow>> windows;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
// The map has no lock; the calls have to come from the GUI thread, as Qt widgets require.
Registry& Windows() {
    static Registry r;
    return r;
}

// The way from a handle to its window for the exported calls. Null means that the handle was not
// issued or that the window is gone; in the second case the stale entry is dropped on the way. The
// pointer should not be kept across anything that runs the event loop, since the window may be
// deleted there.
COglWindow* Find(OglHandle h) {
    auto& r = Windows();
    auto it = r.windows.find(h);
    if (it == r.windows.end()) return nullptr;
    if (!it->second) {
        r.windows.erase(it);
        return nullptr;
    }
    return it->second.data();
}

// Chooses the class for the kind. Three plot kinds share one class, which is therefore told the
// kind separately. A kind without a class gives null, which Create() reports as 0.
std::unique_ptr<COglWindow> MakeWindow(const WindowCreationParams& p) {
    switch (p.kind) {
        case ResultWindowKind::RegressionLine:
        case ResultWindowKind::Scree:
        case ResultWindowKind::Score:
            return std::make_unique<CPointPlotWindow>(p, p.kind);
        case ResultWindowKind::ThreeDTree:
            return std::make_unique<COgl3DTreeWindow>(p);
        case ResultWindowKind::Tree:
            return std::make_unique<COglTreeWindow>(p);
        case ResultWindowKind::Silhouette:
            return std::make_unique<COglSilhouetteWindow>(p);
        case ResultWindowKind::Pie:
            return std::make_unique<COglPieWindow>(p);
        case ResultWindowKind::Fragment:
            return std::make_unique<COglFragmentWindow>(p);
        case ResultWindowKind::Som:
            return std::make_unique<COglSomWindow>(p);
        case ResultWindowKind::Pattern:
            return std::make_unique<COglPatternWindow>(p);
        case ResultWindowKind::ParallelCoordinates:
            return std::make_unique<COglPcgWindow>(p);
        default:
            return nullptr;
    }
}

// The common end of the creation calls: builds the window, opens it under the parent and registers
// it. Every failure, exceptions included, comes back as handle 0, and the unique_ptr deletes a
// window that could not be opened. The parameters are taken by value because the file count is
// filled in here.
OglHandle Create(QWidget* parent, WindowCreationParams p) {
    try {
        if (!parent) return 0;
        // Set before MakeWindow(), since the window's constructor receives the parameters.
        p.fileCount = static_cast<std::uint32_t>(p.fileNames.size());
        auto window = MakeWindow(p);
        if (!window) return 0;
        const OglHandle handle = Windows().next;
        // The window is given its handle before it is opened, so the number is already there
        // during CreateOglWindow(). The counter moves on after success, so a failed creation does
        // not use up a number.
        window->SetHandle(handle);
        // Bit 0 hides the toolbar and 0x10000 links the window; both together make 0x10001.
        const std::uint32_t flags = (p.hideToolbar ? 1u : 0u) | (p.linkWindow ? 0x10000u : 0u);
        if (!window->CreateOglWindow(parent, flags, p.fileNames)) return 0;
        ++Windows().next;
        Windows().windows[handle] = window.release();  // owned by its parent widget from here on
        return handle;
    } catch (...) {
        return 0;
    }
}

}  // namespace

// Gives code outside this unit the same lookup as the exported calls, with null for a window that
// is gone.
COglWindow* WindowOfHandle(OglHandle handle) { return Find(handle); }

namespace {

// Starts from the defaults of the kind, so a creation call sets just the fields it has arguments
// for and the others keep their defaults.
WindowCreationParams Params(ResultWindowKind kind, std::int32_t count, const char* files) {
    WindowCreationParams p = WindowCreationParams::WithDefaults(kind);
    p.fileNames = SplitFileNames(files, count);
    return p;
}

}  // namespace
}  // namespace trov::views

using trov::views::COglWindow;
using trov::views::Create;
using trov::views::Find;
using trov::views::Params;
using trov::views::ResultWindowKind;

OglHandle CreateTreeWindow1(QWidget* parent, std::int32_t count, const char* files, float cutLevel, std::int32_t hideToolbar,
                            std::int32_t hideLabels) {
    auto p = Params(ResultWindowKind::Tree, count, files);
    p.cutLevel = cutLevel;
    p.hideToolbar = hideToolbar;
    p.hideLabels = hideLabels;
    return Create(parent, p);
}
// The shorter form of the call, with labels shown.
OglHandle CreateTreeWindow(QWidget* parent, std::int32_t count, const char* files, float cutLevel, std::int32_t hideToolbar) {
    return CreateTreeWindow1(parent, count, files, cutLevel, hideToolbar, 0);
}
OglHandle CreateFragmentWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, std::int32_t hideToolbar,
                               std::int32_t hideLabels, std::int32_t useProcrustes, std::int32_t fragmentValue) {
    auto p = Params(ResultWindowKind::Fragment, count, files);
    p.itemScale = itemScale;
    p.hideToolbar = hideToolbar;
    p.hideLabels = hideLabels;
    p.useProcrustes = useProcrustes;
    p.fragmentValue = fragmentValue;
    return Create(parent, p);
}
OglHandle CreatePCGWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, float envelopeScale,
                          std::int32_t hideToolbar, std::int32_t linkWindow, std::int32_t hideLabels) {
    auto p = Params(ResultWindowKind::ParallelCoordinates, count, files);
    p.itemScale = itemScale;
    p.envelopeScale = envelopeScale;
    p.hideToolbar = hideToolbar;
    // The link word has no effect on this kind.
    (void)linkWindow;
    p.hideLabels = hideLabels;
    return Create(parent, p);
}
OglHandle CreateThreeDTreeWindow1(QWidget* parent, std::int32_t count, const char* files, float itemScale, float envelopeScale,
                                  std::int32_t hideToolbar, std::int32_t linkWindow, std::int32_t hideLabels, std::int32_t multiDimensional) {
    auto p = Params(ResultWindowKind::ThreeDTree, count, files);
    p.itemScale = itemScale;
    p.envelopeScale = envelopeScale;
    p.hideToolbar = hideToolbar;
    p.linkWindow = linkWindow;
    p.hideLabels = hideLabels;
    p.multiDimensional = multiDimensional;
    return Create(parent, p);
}
// Passes 0 for multiDimensional and leaves the rest to the longer form.
OglHandle CreateThreeDTreeWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, float envelopeScale,
                                 std::int32_t hideToolbar, std::int32_t linkWindow, std::int32_t hideLabels) {
    return CreateThreeDTreeWindow1(parent, count, files, itemScale, envelopeScale, hideToolbar, linkWindow, hideLabels, 0);
}
OglHandle CreatePieWindow1(QWidget* parent, std::int32_t count, const char* files, std::int32_t pieToggle, std::int32_t hideToolbar,
                           std::int32_t pieCount, std::int32_t pieColumns, std::int32_t hideLabels) {
    auto p = Params(ResultWindowKind::Pie, count, files);
    // Any nonzero value becomes 1, so the window sees 0 or 1.
    p.pieToggle = pieToggle ? 1 : 0;
    p.hideToolbar = hideToolbar;
    p.pieCount = pieCount;
    p.pieColumns = pieColumns;
    p.hideLabels = hideLabels;
    return Create(parent, p);
}
OglHandle CreatePieWindow(QWidget* parent, std::int32_t count, const char* files, std::int32_t pieToggle, std::int32_t hideToolbar,
                          std::int32_t pieCount, std::int32_t pieColumns) {
    return CreatePieWindow1(parent, count, files, pieToggle, hideToolbar, pieCount, pieColumns, 0);
}
// Makes a pie window out of tree files: a pie data file is derived from each tree at the cut
// level, and the window is opened on the derived files in the same order. One tree that cannot be
// converted ends the call with 0 before any window exists; files written up to then stay on disk.
OglHandle CreatePseudoPieWindow1(QWidget* parent, std::int32_t count, const char* files, std::int32_t pieToggle,
                                 std::int32_t hideToolbar, std::int32_t pieCount, std::int32_t pieColumns, float cutLevel,
                                 std::int32_t linkWindow, std::int32_t hideLabels) {
    // The file work happens before Create() and its own handler, so exceptions from it are turned
    // into 0 here.
    try {
        auto p = Params(ResultWindowKind::Pie, count, files);
        // Each pie data file is written beside its tree file, where the window then opens it.
        std::vector<std::string> written;
        for (std::size_t i = 0; i < p.fileNames.size(); ++i) {
            const std::string name = trov::views::PseudoPieFileName(static_cast<int>(i));
            if (trov::views::WritePseudoPieFile(p.fileNames[i], name, cutLevel) == 0) return 0;
            // The folder comes from the tree file and the name from the index: "results/a.x" gives
            // "results/" plus the generated name. A tree given without a folder gives the bare
            // name.
            written.push_back((std::filesystem::path(p.fileNames[i]).parent_path() / name).string());
        }
        // Tested after the loop, so the pie files are written even when there is no parent to hold
        // a window.
        if (!parent) return 0;
        // From here on the tree files are out of the picture; Create() takes the file count from
        // this list.
        p.fileNames = written;
        p.pieToggle = pieToggle ? 1 : 0;
        p.hideToolbar = hideToolbar;
        p.pieCount = pieCount;
        p.pieColumns = pieColumns;
        p.linkWindow = linkWindow;
        p.hideLabels = hideLabels;
        return Create(parent, p);
    } catch (...) {
        return 0;
    }
}
OglHandle CreatePseudoPieWindow(QWidget* parent, std::int32_t count, const char* files, std::int32_t pieToggle, std::int32_t hideToolbar,
                                std::int32_t pieCount, std::int32_t pieColumns, float cutLevel, std::int32_t linkWindow) {
    return CreatePseudoPieWindow1(parent, count, files, pieToggle, hideToolbar, pieCount, pieColumns, cutLevel, linkWindow, 0);
}
OglHandle CreateSilhouetteWindow(QWidget* parent, std::int32_t count, const char* files, std::int32_t gridSize, std::int32_t group,
                                 std::int32_t hideToolbar) {
    auto p = Params(ResultWindowKind::Silhouette, count, files);
    p.silhouetteGridSize = gridSize;
    p.silhouetteGroup = group;
    p.hideToolbar = hideToolbar;
    return Create(parent, p);
}
OglHandle CreateSomWindow(QWidget* parent, std::int32_t count, const char* files, std::int32_t hideToolbar) {
    auto p = Params(ResultWindowKind::Som, count, files);
    p.hideToolbar = hideToolbar;
    // This kind has no label argument; its labels are hidden in every case.
    p.hideLabels = 1;
    return Create(parent, p);
}
// Takes the flip arguments with Y before X, while the option word has X in bit 0 and Y in bit 1.
// Both are plain integers, so the compiler does not notice a swap.
OglHandle CreatePatternWindow(QWidget* parent, float patternShift, float itemScale, std::int32_t showAxes, std::int32_t showGrid,
                              std::int32_t zoomAllowed, std::int32_t flipY, std::int32_t flipX, std::int32_t hideToolbar) {
    auto p = trov::views::WindowCreationParams::WithDefaults(ResultWindowKind::Pattern);
    // One scene and no file: the name only makes the scene.
    p.fileNames = {"patterns"};
    p.patternShift = patternShift;
    p.itemScale = itemScale;
    // Axes and grid together give 3; a flip in Y alone gives 2 in the second word.
    p.patternOptions1 = (showAxes ? 1u : 0u) | (showGrid ? 2u : 0u);
    p.patternOptions2 = (flipX ? 1u : 0u) | (flipY ? 2u : 0u);
    p.patternValue = zoomAllowed;
    p.hideToolbar = hideToolbar;
    return Create(parent, p);
}

OglHandle CreateRegresLineWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, std::int32_t hideToolbar,
                                 std::int32_t hideLabels, std::int32_t colourByGroup, std::int32_t showLine) {
    auto p = Params(ResultWindowKind::RegressionLine, count, files);
    p.itemScale = itemScale;
    p.hideToolbar = hideToolbar;
    p.hideLabels = hideLabels;
    // The line is bit 0 and colouring by group bit 1, so both give 3.
    p.optionFlags = (colourByGroup ? 2u : 0u) | (showLine ? 1u : 0u);
    return Create(parent, p);
}

OglHandle CreateScreeWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, std::int32_t hideToolbar) {
    auto p = Params(ResultWindowKind::Scree, count, files);
    p.itemScale = itemScale;
    p.hideToolbar = hideToolbar;
    return Create(parent, p);
}

OglHandle CreateScoreWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, std::int32_t hideToolbar) {
    auto p = Params(ResultWindowKind::Score, count, files);
    p.itemScale = itemScale;
    p.hideToolbar = hideToolbar;
    return Create(parent, p);
}

// Passes on the window's answer, or 0 when the handle has no window.
std::int32_t ResizeOGLWindow(OglHandle h) {
    COglWindow* w = Find(h);
    return w ? w->FitToParentLater() : 0;
}

// Runs the window's own command 40003. The answer is 0 whether or not the window exists, so it
// tells the caller nothing about success.
std::int32_t ResetViews(OglHandle h) {
    if (COglWindow* w = Find(h)) w->Command(40003);
    return 0;
}

// The second argument is ignored; the answer is 0 in every case.
std::int32_t CopyToClipboard(OglHandle h, std::int32_t) {
    if (COglWindow* w = Find(h)) w->Command(40042);
    return 0;
}

// A handle without a window gives a null image, which the caller can test with isNull().
QImage trov::views::WindowPicture(OglHandle h) {
    COglWindow* w = Find(h);
    return w ? w->SceneImage() : QImage();
}

// Works on a copy and leaves rows_ as grabbed, so repeated calls return the same picture.
QImage trov::views::WindowFrame::Picture() const {
    if (!bottomUp_) return rows_.convertToFormat(QImage::Format_RGB32);
    // Converted straight from the framebuffer's byte order, which gives every pixel value as
    // converting the grab's own rows would, then turned in place as the grab turns them.
    QImage picture = rows_.convertToFormat(QImage::Format_RGB32);
    // Turned top to bottom, not left to right: a bottom-up frame has its last line first.
    picture.mirror(false, true);
    return picture;
}

trov::views::WindowFrame trov::views::WindowPictureFrame(OglHandle h) {
    COglWindow* w = Find(h);
    return w ? w->SceneFrame() : WindowFrame();
}

// Begins a grab that can be collected later with Take(). A nonzero ticket stands for a grab under
// way; with ticket 0 the frame is taken at once and travels inside the result, so the caller
// handles both cases alike.
trov::views::PendingWindowFrame trov::views::StartWindowPictureFrame(OglHandle h) {
    COglWindow* w = Find(h);
    if (!w) return {};
    if (const std::uint64_t ticket = w->StartSceneFrame()) return PendingWindowFrame(h, ticket);
    return PendingWindowFrame(w->SceneFrame());
}

// Hands the frame out once. The exchange clears the ticket, or the ready frame, so a second call
// returns an empty frame. The window is looked up again by its handle, because it may have closed
// since the grab began; that too gives an empty frame.
trov::views::WindowFrame trov::views::PendingWindowFrame::Take() {
    const std::uint64_t ticket = std::exchange(ticket_, 0);
    if (ticket == 0) return std::exchange(ready_, WindowFrame());
    COglWindow* w = Find(handle_);
    return w ? w->TakeSceneFrame(ticket) : WindowFrame();
}

std::int32_t SaveWindowPicture(OglHandle h, const char* path, std::int32_t quality) {
    COglWindow* w = Find(h);
    if (!w || !path || !*path) return 0;
    // Without a format name Qt goes by the file's extension. Quality runs from 0 to 100, with -1
    // for Qt's default, so 250 becomes 100 and -5 becomes -1.
    return w->SceneImage().save(QString::fromUtf8(path), nullptr, std::clamp(quality, -1, 100)) ? 1 : 0;
}

std::int32_t GetSelections(OglHandle h, std::int32_t* items, std::int32_t* flags, std::int32_t length) {
    COglWindow* w = Find(h);
    // Lengths are tested while still signed: as a size_t, -1 would turn into a huge count.
    if (!w || length <= 0) return 0;
    return w->SelectionsOf(items, flags, static_cast<std::size_t>(length));
}

std::int32_t SetSelections(OglHandle h, const std::int32_t* items, const std::int32_t* flags, std::int32_t length) {
    COglWindow* w = Find(h);
    // Unlike in GetSelections(), length 0 is let through, so an empty list reaches the window.
    if (!w || length < 0) return 0;
    return w->SetSelectionsOf(items, flags, static_cast<std::size_t>(length));
}

void GetGroups(OglHandle h, float* result, std::int32_t* groups, std::uint32_t stride, std::int32_t length) {
    COglWindow* w = Find(h);
    if (!w) return;
    // One variable serves both ways: it carries the stride in and the window's result out. When
    // the handle has no window, neither result nor groups is touched.
    float value = static_cast<float>(stride);
    w->GroupsOf(groups, static_cast<std::size_t>(std::max(0, length)), &value);
    if (result) *result = value;
}

std::int32_t GetSilhouetteChannel(OglHandle h, std::int32_t* out, std::int32_t cluster, std::int32_t channel, std::int32_t length) {
    // dynamic_cast of a null pointer is null, so the single test below covers a missing window and
    // a window of another kind.
    auto* w = dynamic_cast<trov::views::COglSilhouetteWindow*>(Find(h));
    if (!w || !out || length <= 0) return 0;
    w->Channel(out, static_cast<std::size_t>(length), cluster & 0xFFFF, channel & 0xFFFF);
    return 0;
}
std::int32_t GetSomChannel(OglHandle h, float* out, std::int32_t channel, std::int32_t length) {
    auto* w = dynamic_cast<trov::views::COglSomWindow*>(Find(h));
    if (!w || !out || length <= 0) return 0;
    // The low 16 bits of the channel number are used.
    return w->SomChannel(out, static_cast<std::size_t>(length), channel & 0xFFFF);
}

std::int32_t GetMRPs(OglHandle h, std::int32_t* list, std::int32_t length) {
    COglWindow* w = Find(h);
    if (!w || !list || length <= 0) return 0;
    return w->MostRepresentative(list, static_cast<std::size_t>(length));
}
// A second name for GetMRPs(), with the same arguments and answer.
std::int32_t GetMRMs(OglHandle h, std::int32_t* list, std::int32_t length) { return GetMRPs(h, list, length); }

std::int32_t AddPattern(OglHandle h, std::int32_t number, std::int32_t colourGroup, std::int32_t pointCount, const float* intensities,
                        std::int32_t peakCount, const float* peakPositions, float xStart, float xEnd, const char* name,
                        std::int32_t showLegend) {
    COglWindow* w = Find(h);
    if (!w) return 0;
    // The entry is filled by position, and its order differs from the argument list: both counts
    // come before the colour group. Swapped integers would compile without complaint. The entry
    // ends with this call, so the window cannot keep its address.
    trov::views::PatternEntry e{pointCount, peakCount, colourGroup, intensities, peakPositions, xStart, xEnd, name, showLegend};
    return w->PatternMessage(number, &e);
}

std::int32_t RemovePattern(OglHandle h, std::int32_t number, std::int32_t showLegend) {
    COglWindow* w = Find(h);
    if (!w) return 0;
    // Uses the same message as AddPattern(), with an entry in which just the legend flag is filled
    // in.
    trov::views::PatternEntry e;
    e.showLegend = showLegend;
    return w->PatternMessage(number, &e);
}

std::int32_t SetVisibleFragments(OglHandle h, std::int32_t count, const std::int32_t* list) {
    COglWindow* w = Find(h);
    return w ? w->SetVisible(count, list) : 0;
}

// Builds the same word as the Find Item dialog does for an index: item 5 with select is
// 0x30000005. The window answers 0 for a match, which is turned round here, so the caller gets 1
// when the item was found.
std::int32_t FindItemBySeq(OglHandle h, std::int32_t seq, std::int32_t select, std::int32_t centre) {
    COglWindow* w = Find(h);
    if (!w) return 0;
    const std::uint32_t flags = 0x1000u | (select ? 0x2000u : 0u) | (centre ? 0x4000u : 0u);
    return w->FindItemMessage(nullptr, (static_cast<std::uint32_t>(seq) & 0xFFFFu) | (flags << 16)) == 0 ? 1 : 0;
}

std::int32_t FindItemByLabel(OglHandle h, const char* label, std::int32_t select, std::int32_t centre, std::int32_t caseSensitive,
                             std::int32_t skip) {
    // The skip count shares the high half of the word with the options and has the 12 bits below
    // 0x1000. A count of 4096 would read as the "by index" option. Skip 2 with select makes
    // 0x20020000.
    if (skip > 4095 || skip < 0) return 0;
    COglWindow* w = Find(h);
    if (!w || !label) return 0;
    const std::uint32_t flags = (select ? 0x2000u : 0u) | (centre ? 0x4000u : 0u) | (caseSensitive ? 0x8000u : 0u) |
                                static_cast<std::uint32_t>(skip);
    return w->FindItemMessage(label, flags << 16) == 0 ? 1 : 0;
}

// Closes and deletes the window before returning, after asking about unsaved changes. An unknown
// handle is ignored without a message.
void DestroyOGLWindow(OglHandle h) {
    COglWindow* w = Find(h);
    if (!w) return;
    // Stays 0 when there was nothing to ask; otherwise CloseWindow() receives the button the user
    // chose.
    int answer = 0;
    if (w->IsModified()) {
        answer = static_cast<int>(trov::MsgBox("Save changes to dendrogram?",
                                               trov::MsgStyle::YesNo | trov::MsgStyle::Exclamation, "Dendrogram"));
        // The message box runs an event loop, in which the window may have been deleted, so the
        // old pointer must not be used after it.
        w = Find(h);
        if (!w) return;
    }
    w->CloseWindow(answer);
    // Returns when the window is gone: the caller is outside the window's own handlers here.
    if ((w = Find(h))) delete w;
    // Removes the entry that the deletion left null; erasing a key that is already gone does
    // nothing.
    trov::views::Windows().windows.erase(h);
}

// A handle without a window counts as not modified.
std::int32_t IsOGLWindowModified(OglHandle h) {
    COglWindow* w = Find(h);
    return w && w->IsModified() ? 1 : 0;
}

// Takes no handle: the values are stored for the library as a whole. The last three arguments are
// C-style flags, where any nonzero value means true.
void SetInitialParam1(float referenceAspect, float initialZoom, std::int32_t viewInt1, std::int32_t viewInt2,
                      std::int32_t labelsFromStart, std::int32_t swapMouseButtons, std::int32_t tiled) {
    trov::views::StoreInitialParams1(referenceAspect, initialZoom, viewInt1, viewInt2, labelsFromStart != 0,
                                     swapMouseButtons != 0, tiled != 0);
}

// Goes to a store function of its own instead of calling SetInitialParam1() with zeros, so what
// becomes of the three flags is decided there.
void SetInitialParam(float referenceAspect, float initialZoom, std::int32_t viewInt1, std::int32_t viewInt2) {
    trov::views::StoreInitialParams(referenceAspect, initialZoom, viewInt1, viewInt2);
}
