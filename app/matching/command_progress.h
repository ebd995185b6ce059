#pragma once
// What a long matching command tells its window while it runs: the status text, the progress
// bar, and the moments at which the window may process its pending events. Commands run on the
// caller's thread and call these only from it.

#include <cstdint>
#include <string>

namespace trov::app {

class CommandProgress {
public:
    virtual ~CommandProgress();
    // The status label's text.
    virtual void Status(const std::string& text);
    // The progress bar shown for values 1 to maximum.
    virtual void Begin(std::int32_t maximum);
    virtual void Step(std::int32_t value);
    // The progress bar hidden.
    virtual void End();
    // Pending window events may be processed now.
    virtual void Yield();
};

// Reports to nobody.
CommandProgress& SilentProgress();

}  // namespace trov::app
