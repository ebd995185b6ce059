#pragma once
// The result-window library's calls that the run window's progress pattern view makes, behind
// one seam: the program passes them to the library, tests record them.

#include <QImage>

#include <cstdint>

#include "views/zentrovogl.h"

class QWidget;

namespace trov::app {

class PatternViewLibrary {
public:
    virtual ~PatternViewLibrary();
    virtual void SetInitialParam1(float referenceAspect, float initialZoom, std::int32_t viewInt1,
                                  std::int32_t viewInt2, std::int32_t labelsFromStart, std::int32_t swapMouseButtons,
                                  std::int32_t tiled) = 0;
    virtual std::int32_t CreatePatternWindow(QWidget* parent, float patternShift, float itemScale,
                                             std::int32_t showAxes, std::int32_t showGrid, std::int32_t zoomAllowed,
                                             std::int32_t flipY, std::int32_t flipX, std::int32_t hideToolbar) = 0;
    virtual void DestroyOGLWindow(std::int32_t handle) = 0;
    virtual std::int32_t AddPattern(std::int32_t handle, std::int32_t number, std::int32_t colourGroup,
                                    std::int32_t pointCount, const float* intensities, std::int32_t peakCount,
                                    const float* peakPositions, float xStart, float xEnd, const char* name,
                                    std::int32_t showLegend) = 0;
    virtual std::int32_t ResizeOGLWindow(std::int32_t handle) = 0;
    // Takes the entry of that number out of the view; views that never take one out need not.
    virtual std::int32_t RemovePattern(std::int32_t /*handle*/, std::int32_t /*number*/, std::int32_t /*showLegend*/) {
        return 0;
    }
    // 1 when the view's picture was written to the file.
    virtual std::int32_t SaveWindowPicture(std::int32_t handle, const char* path, std::int32_t quality) = 0;
    // The picture SaveWindowPicture would write, to be encoded off the user-interface thread;
    // a null image where only SaveWindowPicture serves.
    virtual QImage WindowPicture(std::int32_t /*handle*/);
    // The same picture as a frame whose picture is made on the thread that encodes it.
    virtual views::WindowFrame WindowPictureFrame(std::int32_t handle);
    // The same frame, its reading begun now and the frame collected later on this thread.
    virtual views::PendingWindowFrame StartWindowPictureFrame(std::int32_t handle);
};

// The result-window library itself.
PatternViewLibrary& ResultWindowLibrary();

}  // namespace trov::app
