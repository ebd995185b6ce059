#pragma once
// The program's one shared pattern view as the viewer windows use it: making it takes it from
// whichever window made the last one, and only its owner draws into it.

#include <cstdint>

class QWidget;

namespace trov::app {

class Pattern;
class PatternViewLibrary;

// A new pattern view in host for owner; windowWidth is the owner's width in pixels.
void RecreateViewerPatternWindow(PatternViewLibrary& views, QWidget* host, int windowWidth, const void* owner);

// The pattern (processed profile, else raw) added as item index, named by its file or record
// number, its range divided by its scale factor; nothing when owner no longer owns the view.
void AddViewerPattern(PatternViewLibrary& views, const Pattern& pattern, std::int32_t record, std::int32_t index,
                      const void* owner);

}  // namespace trov::app
