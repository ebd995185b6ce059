/*
 * Counts the windows with an open scope and holds back work until that count returns to zero. Each
 * window keeps its own nesting depth, and only its outermost BusyScope changes the shared count.
 */
#include "app/core/busy_scope.h"

#include <utility>
#include <vector>

namespace trov::app {

namespace {

// Windows are used on the user-interface thread only.
int gBusyWindows = 0;
std::vector<std::function<void()>> gWhenNoneBusy;

void LeftBusyState() {
    if (--gBusyWindows != 0) return;
    std::vector<std::function<void()>> waiting;
    // Taken out of the shared list first, because work may open a scope and queue more while this
    // loop runs; those entries then wait for that scope.
    waiting.swap(gWhenNoneBusy);
    for (auto& work : waiting) {
        try {
            work();
        } catch (...) {
        }
    }
}

}  // namespace

BusyWindow::~BusyWindow() = default;

bool BusyWindow::AnyBusy() { return gBusyWindows > 0; }

void BusyWindow::WhenNoneBusy(std::function<void()> work) {
    if (!work) return;
    if (gBusyWindows == 0) {
        work();
        return;
    }
    gWhenNoneBusy.push_back(std::move(work));
}

BusyScope::BusyScope(BusyWindow& window) : window_(window) {
    if (window_.depth_++ == 0) {
        ++gBusyWindows;
        try {
            window_.BeginBusy();
        } catch (...) {
            // No scope is left to end it: whatever began is undone here.
            window_.depth_ = 0;
            try {
                window_.EndBusy();
            } catch (...) {
            }
            // Balances the increment above, since a constructor that throws gets no destructor
            // call.
            LeftBusyState();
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
    LeftBusyState();
}

}  // namespace trov::app
