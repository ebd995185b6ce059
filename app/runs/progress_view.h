#pragma once
// What the run window's progress pattern view is asked to draw for a pattern, and how the run
// window lays out its controls on a resize, without windows: the Qt window passes these on.

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/pattern.h"

namespace trov::app {

// The arguments of the view's AddPattern: entry 1 replaces the pattern shown, no peaks.
struct ProgressPatternRequest {
    std::vector<float> intensities;  // the processed profile, else the profile
    float xStart = 0.0f;             // StartAngle / scale factor
    float xEnd = 0.0f;               // EndAngle / scale factor
    std::string caption;             // the file name, else the number
};
ProgressPatternRequest MakeProgressPatternRequest(const Pattern& pattern, std::int32_t number);

// The run window's controls in twips.
struct RunWindowLayout {
    std::int32_t progressWidth = 0;  // pbProgress
    std::int32_t frameWidth = 0;     // Frame1
    std::int32_t frameTop = 0;
    std::int32_t frameHeight = 0;
    std::int32_t logWidth = 0;       // RichTextBox1
    std::int32_t logHeight = 0;
    std::int32_t graphWidth = 0;     // frmNewGraph
    std::int32_t graphHeight = 0;
};
// Form_Resize: only a window taller than 10000 and wider than 13000 twips changes the layout.
RunWindowLayout ResizedRunWindowLayout(RunWindowLayout layout, std::int32_t width, std::int32_t height);

}  // namespace trov::app
