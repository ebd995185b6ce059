#include "app/core/busy_scope.h"

namespace trov::app {

BusyWindow::~BusyWindow() = default;

BusyScope::BusyScope(BusyWindow& window) : window_(window) {
    if (window_.depth_++ == 0) {
        try {
            window_.BeginBusy();
        } catch (...) {
            // No scope is left to end it: whatever began is undone here.
            window_.depth_ = 0;
            try {
                window_.EndBusy();
            } catch (...) {
            }
            throw;
        }
    }
}

BusyScope::~BusyScope() {
    if (--window_.depth_ != 0) return;
    try {
        window_.EndBusy();
    } catch (...) {
    }
}

}  // namespace trov::app
