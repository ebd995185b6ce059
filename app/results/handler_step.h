#pragma once
// The results window's handlers that carry on after a failing step run each step through this.

#include <functional>

namespace trov::app {

inline void Step(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace trov::app
