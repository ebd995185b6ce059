/*
 * Forwards the progress view's calls to the result-window library and supplies defaults for
 * implementations that offer less. The picture defaults form a chain: StartWindowPictureFrame asks
 * WindowPictureFrame, which asks WindowPicture, so overriding the last one changes what all three
 * give. Library replaces each link with the library's own call, and ResultWindowLibrary hands out
 * its single instance.
 */
#include "app/runs/qt/pattern_view_library.h"

#include "views/zentrovogl.h"

namespace trov::app {

PatternViewLibrary::~PatternViewLibrary() = default;

// A null image is the default, so an implementation need only provide SaveWindowPicture.
QImage PatternViewLibrary::WindowPicture(std::int32_t) { return {}; }

views::WindowFrame PatternViewLibrary::WindowPictureFrame(std::int32_t handle) {
    return views::WindowFrame(WindowPicture(handle), false);
}

// Nothing is deferred here: the picture is made in full during this call and only wrapped as
// pending.
views::PendingWindowFrame PatternViewLibrary::StartWindowPictureFrame(std::int32_t handle) {
    return views::PendingWindowFrame(WindowPictureFrame(handle));
}

namespace {

class Library final : public PatternViewLibrary {
public:
    void SetInitialParam1(float referenceAspect, float initialZoom, std::int32_t viewInt1, std::int32_t viewInt2,
                          std::int32_t labelsFromStart, std::int32_t swapMouseButtons, std::int32_t tiled) override {
        ::SetInitialParam1(referenceAspect, initialZoom, viewInt1, viewInt2, labelsFromStart, swapMouseButtons, tiled);
    }
    std::int32_t CreatePatternWindow(QWidget* parent, float patternShift, float itemScale, std::int32_t showAxes,
                                     std::int32_t showGrid, std::int32_t zoomAllowed, std::int32_t flipY,
                                     std::int32_t flipX, std::int32_t hideToolbar) override {
        return ::CreatePatternWindow(parent, patternShift, itemScale, showAxes, showGrid, zoomAllowed, flipY, flipX,
                                     hideToolbar);
    }
    void DestroyOGLWindow(std::int32_t handle) override { ::DestroyOGLWindow(handle); }
    std::int32_t AddPattern(std::int32_t handle, std::int32_t number, std::int32_t colourGroup,
                            std::int32_t pointCount, const float* intensities, std::int32_t peakCount,
                            const float* peakPositions, float xStart, float xEnd, const char* name,
                            std::int32_t showLegend) override {
        return ::AddPattern(handle, number, colourGroup, pointCount, intensities, peakCount, peakPositions, xStart,
                            xEnd, name, showLegend);
    }
    std::int32_t ResizeOGLWindow(std::int32_t handle) override { return ::ResizeOGLWindow(handle); }
    std::int32_t RemovePattern(std::int32_t handle, std::int32_t number, std::int32_t showLegend) override {
        return ::RemovePattern(handle, number, showLegend);
    }
    std::int32_t SaveWindowPicture(std::int32_t handle, const char* path, std::int32_t quality) override {
        return ::SaveWindowPicture(handle, path, quality);
    }
    // The picture calls come from the views namespace, unlike the global functions above.
    QImage WindowPicture(std::int32_t handle) override { return views::WindowPicture(handle); }
    views::WindowFrame WindowPictureFrame(std::int32_t handle) override { return views::WindowPictureFrame(handle); }
    views::PendingWindowFrame StartWindowPictureFrame(std::int32_t handle) override {
        return views::StartWindowPictureFrame(handle);
    }
};

}  // namespace

// The local static is made at the first call and lives until the program ends, so callers may keep
// the reference. Library holds no data of its own, so sharing it shares no state here.
PatternViewLibrary& ResultWindowLibrary() {
    static Library library;
    return library;
}

}  // namespace trov::app
