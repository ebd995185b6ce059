/*
 * Keeps the handle and its owner together in one function-local static, so a handle of zero or
 * below is stored as 0 with no owner.
 */
#include "app/runs/shared_pattern_view.h"

namespace trov::app {

SharedPatternView& patternViewHandle() {
    static SharedPatternView view;
    return view;
}

bool OwnsPatternView(const void* window) {
    const SharedPatternView& v = patternViewHandle();
    // A null window never owns the view, even if a handle was recorded without an owner.
    return v.handle > 0 && window != nullptr && v.owner == window;
}

void SetPatternView(std::int32_t handle, const void* window) {
    SharedPatternView& v = patternViewHandle();
    v.handle = handle > 0 ? handle : 0;
    v.owner = v.handle > 0 ? window : nullptr;
}

bool ReleasePatternView(const void* window) {
    if (!OwnsPatternView(window)) return false;
    patternViewHandle() = SharedPatternView{};
    return true;
}

}  // namespace trov::app
