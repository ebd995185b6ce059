#pragma once
// Public interface of the result-window library: calls that open OpenGL result windows over the
// result files of a run and act on them by handle. A handle is a non-zero integer, never reused;
// a call on a handle whose window is gone does nothing and answers 0. Windows live on the GUI
// thread as children of the host's widget, which they fill; what the user picks reaches the
// host as a ResultWindowNotification event posted to that widget.

#include <QEvent>
#include <QImage>

#include <cstdint>

#include "views/core/pattern_entry.h"

class QWidget;

#define ZENTROVOGL_API extern "C" __attribute__((visibility("default")))

using OglHandle = std::int32_t;

namespace trov::views {

// What a notification tells; `value` is the packed value of the original messages.
enum class ResultWindowNotice : std::int32_t {
    Picked = 1,         // low 16 bits: item number
    Unpicked = 2,       // low: item number, high: 0xFFFF (a pick of the same item follows)
    LegendGroup = 3,    // high: group number
    Cut = 4,            // low: 0xFFFF, high: trunc(level x 10000)
    TreeEdited = 5,
    SilhouetteBar = 6,  // low: cluster position, high: bar
    Pie = 7,            // low: pie, high: group
    LinkCount = 8,      // high: link count
    Scene = 9,          // the new current scene counted from 1
};

class __attribute__((visibility("default"))) ResultWindowNotification : public QEvent {
public:
    ResultWindowNotification(OglHandle handle, ResultWindowNotice notice, std::uint32_t value);
    static QEvent::Type EventType();
    OglHandle handle() const { return handle_; }
    ResultWindowNotice notice() const { return notice_; }
    std::uint32_t value() const { return value_; }

private:
    OglHandle handle_;
    ResultWindowNotice notice_;
    std::uint32_t value_;
};

// The picture that SaveWindowPicture writes, for a caller that encodes it elsewhere (a null
// image without such a window). Taken on the thread that draws the window.
__attribute__((visibility("default"))) QImage WindowPicture(OglHandle handle);

// The same picture in two steps: the frame as drawn, taken on the thread that draws the window,
// and the picture made from it on any thread. Only the drawing and the reading stay with the
// window's thread; the frame's buffer serves again once the frame is gone.
class __attribute__((visibility("default"))) WindowFrame {
public:
    WindowFrame() = default;
    // `bottomUp`: the rows as an OpenGL framebuffer holds them.
    WindowFrame(QImage rows, bool bottomUp) : rows_(std::move(rows)), bottomUp_(bottomUp) {}
    bool isNull() const { return rows_.isNull(); }
    QImage Picture() const;

private:
    QImage rows_;
    bool bottomUp_ = false;
};
__attribute__((visibility("default"))) WindowFrame WindowPictureFrame(OglHandle handle);

// The frame of WindowPictureFrame with its reading under way: drawn at the start, collected
// later on the window's thread, so that the reading runs beside that thread's next work. Where
// the window reads only at once it holds the frame already.
class __attribute__((visibility("default"))) PendingWindowFrame {
public:
    PendingWindowFrame() = default;
    explicit PendingWindowFrame(WindowFrame ready) : ready_(std::move(ready)) {}
    PendingWindowFrame(OglHandle handle, std::uint64_t ticket) : handle_(handle), ticket_(ticket) {}
    bool isNull() const { return ticket_ == 0 && ready_.isNull(); }
    // The frame, once; null when it was lost on the way (the window went meanwhile).
    WindowFrame Take();

private:
    WindowFrame ready_;
    OglHandle handle_ = 0;
    std::uint64_t ticket_ = 0;
};
__attribute__((visibility("default"))) PendingWindowFrame StartWindowPictureFrame(OglHandle handle);

}  // namespace trov::views

// Creating calls: `files` holds `count` names, each ended by two zero bytes; at most five are
// taken. Each answers the new window's handle, 0 when no window was made.
ZENTROVOGL_API OglHandle CreateTreeWindow(QWidget* parent, std::int32_t count, const char* files, float cutLevel, std::int32_t hideToolbar);
ZENTROVOGL_API OglHandle CreateTreeWindow1(QWidget* parent, std::int32_t count, const char* files, float cutLevel, std::int32_t hideToolbar, std::int32_t hideLabels);
ZENTROVOGL_API OglHandle CreateFragmentWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, std::int32_t hideToolbar, std::int32_t hideLabels, std::int32_t useProcrustes, std::int32_t fragmentValue);
ZENTROVOGL_API OglHandle CreatePCGWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, float envelopeScale, std::int32_t hideToolbar, std::int32_t linkWindow, std::int32_t hideLabels);
ZENTROVOGL_API OglHandle CreateThreeDTreeWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, float envelopeScale, std::int32_t hideToolbar, std::int32_t linkWindow, std::int32_t hideLabels);
ZENTROVOGL_API OglHandle CreateThreeDTreeWindow1(QWidget* parent, std::int32_t count, const char* files, float itemScale, float envelopeScale, std::int32_t hideToolbar, std::int32_t linkWindow, std::int32_t hideLabels, std::int32_t multiDimensional);
ZENTROVOGL_API OglHandle CreatePieWindow(QWidget* parent, std::int32_t count, const char* files, std::int32_t pieToggle, std::int32_t hideToolbar, std::int32_t pieCount, std::int32_t pieColumns);
ZENTROVOGL_API OglHandle CreatePieWindow1(QWidget* parent, std::int32_t count, const char* files, std::int32_t pieToggle, std::int32_t hideToolbar, std::int32_t pieCount, std::int32_t pieColumns, std::int32_t hideLabels);
ZENTROVOGL_API OglHandle CreatePseudoPieWindow(QWidget* parent, std::int32_t count, const char* files, std::int32_t pieToggle, std::int32_t hideToolbar, std::int32_t pieCount, std::int32_t pieColumns, float cutLevel, std::int32_t linkWindow);
ZENTROVOGL_API OglHandle CreatePseudoPieWindow1(QWidget* parent, std::int32_t count, const char* files, std::int32_t pieToggle, std::int32_t hideToolbar, std::int32_t pieCount, std::int32_t pieColumns, float cutLevel, std::int32_t linkWindow, std::int32_t hideLabels);
ZENTROVOGL_API OglHandle CreateRegresLineWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, std::int32_t hideToolbar, std::int32_t hideLabels, std::int32_t colourByGroup, std::int32_t showLine);
ZENTROVOGL_API OglHandle CreateScreeWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, std::int32_t hideToolbar);
ZENTROVOGL_API OglHandle CreateScoreWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, std::int32_t hideToolbar);
ZENTROVOGL_API OglHandle CreateSilhouetteWindow(QWidget* parent, std::int32_t count, const char* files, std::int32_t gridSize, std::int32_t group, std::int32_t hideToolbar);
ZENTROVOGL_API OglHandle CreateSomWindow(QWidget* parent, std::int32_t count, const char* files, std::int32_t hideToolbar);
ZENTROVOGL_API OglHandle CreatePatternWindow(QWidget* parent, float patternShift, float itemScale, std::int32_t showAxes, std::int32_t showGrid, std::int32_t zoomAllowed, std::int32_t flipY, std::int32_t flipX, std::int32_t hideToolbar);

// Calls on an existing window.
ZENTROVOGL_API std::int32_t ResizeOGLWindow(OglHandle hwnd);
ZENTROVOGL_API std::int32_t ResetViews(OglHandle hwnd);
ZENTROVOGL_API std::int32_t CopyToClipboard(OglHandle hwnd, std::int32_t ignored);
// The picture CopyToClipboard copies, taken from the view's framebuffer and written to the
// file in the format its extension names (JPEG quality 0 to 100, -1 the default); the
// clipboard is not touched. 1 when the file was written.
ZENTROVOGL_API std::int32_t SaveWindowPicture(OglHandle hwnd, const char* path, std::int32_t quality);
// items[number - 1] := selected, flags[position] := 0; nothing at or past `length`.
ZENTROVOGL_API std::int32_t GetSelections(OglHandle hwnd, std::int32_t* items, std::int32_t* flags, std::int32_t length);
// The inverse, for a view opened again: exactly the items whose entry is 1 or more are selected
// (items and flags as GetSelections writes them; flags may be null: a pie then shows its largest
// group picked). No pick is reported. Answers the view's item count, 0 without a view.
ZENTROVOGL_API std::int32_t SetSelections(OglHandle hwnd, const std::int32_t* items, const std::int32_t* flags,
                                          std::int32_t length);
// *result := the value the scene leaves (-1 without groups); groups filled below `length`.
ZENTROVOGL_API void GetGroups(OglHandle hwnd, float* result, std::int32_t* groups, std::uint32_t stride, std::int32_t length);
// The members of a silhouette bar: 1 + the line index of each, below `length`.
ZENTROVOGL_API std::int32_t GetSilhouetteChannel(OglHandle hwnd, std::int32_t* out, std::int32_t cluster, std::int32_t channel, std::int32_t length);
ZENTROVOGL_API std::int32_t GetSomChannel(OglHandle hwnd, float* out, std::int32_t channel, std::int32_t length);
// The most representative members; the count the window left.
ZENTROVOGL_API std::int32_t GetMRPs(OglHandle hwnd, std::int32_t* list, std::int32_t length);
ZENTROVOGL_API std::int32_t GetMRMs(OglHandle hwnd, std::int32_t* list, std::int32_t length);
ZENTROVOGL_API std::int32_t AddPattern(OglHandle hwnd, std::int32_t number, std::int32_t colourGroup, std::int32_t pointCount, const float* intensities, std::int32_t peakCount, const float* peakPositions, float xStart, float xEnd, const char* name, std::int32_t showLegend);
ZENTROVOGL_API std::int32_t RemovePattern(OglHandle hwnd, std::int32_t number, std::int32_t showLegend);
ZENTROVOGL_API std::int32_t SetVisibleFragments(OglHandle hwnd, std::int32_t count, const std::int32_t* list);
// 1 when found.
ZENTROVOGL_API std::int32_t FindItemBySeq(OglHandle hwnd, std::int32_t seq, std::int32_t select, std::int32_t centre);
ZENTROVOGL_API std::int32_t FindItemByLabel(OglHandle hwnd, const char* label, std::int32_t select, std::int32_t centre, std::int32_t caseSensitive, std::int32_t skip);
// Asks "Save changes to dendrogram?" when the tree was edited; returns when the window is gone.
ZENTROVOGL_API void DestroyOGLWindow(OglHandle hwnd);
ZENTROVOGL_API void SetInitialParam1(float referenceAspect, float initialZoom, std::int32_t viewInt1, std::int32_t viewInt2, std::int32_t labelsFromStart, std::int32_t swapMouseButtons, std::int32_t tiled);
ZENTROVOGL_API void SetInitialParam(float referenceAspect, float initialZoom, std::int32_t viewInt1, std::int32_t viewInt2);
