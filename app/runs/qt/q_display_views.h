#pragma once
// The result-window library's calls of the quality-control results window, behind one seam:
// the program passes them to the library, tests record them.

#include <cstdint>
#include <string>
#include <vector>

#include "app/runs/q_display_model.h"

class QWidget;

namespace trov::app {

class QcViewCalls {
public:
    virtual ~QcViewCalls();
    virtual void SetInitialParam1(float aspect, float zoom) = 0;
    // The 3-D view of one coordinate file; 0 when none was made.
    virtual std::int32_t CreateThreeDTreeWindow(QWidget* parent, const QcThreeDView& view) = 0;
    virtual std::int32_t CreatePatternWindow(QWidget* parent, float yOffset, bool typeFlag) = 0;
    virtual void AddPattern(std::int32_t view, const QcCurve& curve) = 0;
    virtual void RemovePattern(std::int32_t view, std::int32_t item) = 0;
    // One entry per item 1 to n: above 0 when selected.
    virtual std::vector<std::int32_t> Selections(std::int32_t view, std::int32_t n) = 0;
    virtual void Resize(std::int32_t view) = 0;
    virtual void Destroy(std::int32_t view) = 0;
};

// The library itself.
QcViewCalls& QcLibraryViews();

}  // namespace trov::app
