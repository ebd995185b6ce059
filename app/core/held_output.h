#pragma once
// Output held back from worker threads, to be given later in order on the thread that owns the
// logs and the windows.

#include <functional>
#include <vector>

namespace trov::app {

// What work on a worker thread would have written or shown: while a HeldOutputScope lives on a
// thread, its report lines and load messages are kept here instead, to be given later, in
// order, on the thread that owns the logs and the windows.
class HeldOutput {
public:
    void Add(std::function<void()> output) { held_.push_back(std::move(output)); }
    void Give() {
        for (auto& output : held_) output();
        held_.clear();
    }

private:
    std::vector<std::function<void()>> held_;
};

class HeldOutputScope {
public:
    explicit HeldOutputScope(HeldOutput& held);
    ~HeldOutputScope();
    HeldOutputScope(const HeldOutputScope&) = delete;
    HeldOutputScope& operator=(const HeldOutputScope&) = delete;
    // The holder of this thread's output, or null when it is given at once.
    static HeldOutput* Current();

private:
    HeldOutput* previous_;
};

}  // namespace trov::app
