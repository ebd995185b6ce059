/*
 * Translates the quality-control window's view calls into the result-window library's longer
 * argument lists, fixing the arguments that this window does not vary. QcLibraryViews hands out
 * one shared instance without state; the views themselves are known only by their integer handles.
 */
#include "app/runs/qt/q_display_views.h"

#include <algorithm>

#include "app/results/core/view_loaders.h"
#include "views/zentrovogl.h"

namespace trov::app {

QcViewCalls::~QcViewCalls() = default;

namespace {

class Library final : public QcViewCalls {
public:
    void SetInitialParam1(float aspect, float zoom) override { ::SetInitialParam1(aspect, zoom, 0, 0, 0, 0, 0); }
    std::int32_t CreateThreeDTreeWindow(QWidget* parent, const QcThreeDView& v) override {
        // The string needs a name so that the pointer from c_str stays valid throughout the call.
        const std::string files = CreationFileList(v.file);
        return ::CreateThreeDTreeWindow(parent, 1, files.c_str(), v.itemScale, v.strictness, v.hideToolbar ? 1 : 0, 0,
                                        v.hideLabels ? 1 : 0);
    }
    std::int32_t CreatePatternWindow(QWidget* parent, float yOffset, bool typeFlag) override {
        // The one flag fills two neighbouring arguments, which PatternViewLibrary names flipY and
        // flipX.
        const std::int32_t t = typeFlag ? 1 : 0;
        return ::CreatePatternWindow(parent, yOffset, 0.025f, 1, 1, 1, t, t, 1);
    }
    void AddPattern(std::int32_t view, const QcCurve& c) override {
        // The peak count passed is 0; the array only supplies a valid pointer.
        const float peaks[1] = {0};
        ::AddPattern(view, c.index, c.colour, static_cast<std::int32_t>(c.y.size()), c.y.data(), 0, peaks, c.xStart,
                     c.xEnd, c.label.c_str(), c.key ? 1 : 0);
    }
    void RemovePattern(std::int32_t view, std::int32_t item) override { ::RemovePattern(view, item, 0); }
    std::vector<std::int32_t> Selections(std::int32_t view, std::int32_t n) override {
        // A negative n gives empty arrays. Entry 0 belongs to item 1, and flags is only there
        // because the library fills two arrays.
        std::vector<std::int32_t> items(static_cast<std::size_t>(std::max(n, 0))), flags(items.size());
        ::GetSelections(view, items.data(), flags.data(), n);
        return items;
    }
    void Resize(std::int32_t view) override { ::ResizeOGLWindow(view); }
    void Destroy(std::int32_t view) override { ::DestroyOGLWindow(view); }
};

}  // namespace

QcViewCalls& QcLibraryViews() {
    static Library library;
    return library;
}

}  // namespace trov::app
