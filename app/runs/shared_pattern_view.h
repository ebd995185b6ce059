#pragma once
// patternViewHandle: the one pattern view of the library that the windows with a reference or
// single-pattern view share. It records the window that made it, so a window draws and picks
// only in a view it owns and never into another window's.

#include <cstdint>

namespace trov::app {

struct SharedPatternView {
    std::int32_t handle = 0;  // 0 = none
    const void* owner = nullptr;
};

SharedPatternView& patternViewHandle();
// Whether the shared view exists and belongs to the window.
bool OwnsPatternView(const void* window);
// Records a new view of the window (0 = none).
void SetPatternView(std::int32_t handle, const void* window);
// Forgets the view when the window owns it; true when it did.
bool ReleasePatternView(const void* window);

}  // namespace trov::app
