#pragma once
// Long commands of a window (imports, re-processing, copies, binding a database): while one
// runs the window shows it is at work (hourglass, commands disabled, progress shown) and keeps
// yielding to the message loop; when it ends, however it ends, the window is restored.
//
//   void DBInfo::itmProcess_Click() {
//       if (IsBusy()) return;          // a command already running is not entered again
//       BusyScope busy(*this);         // BeginBusy now, EndBusy on every way out
//       ...
//   }
//
// A window must not go, nor the program end, under a command that is still on the stack: the
// program counts the busy windows, and what has to wait for them (closing a window, Exit) asks
// to be told when the last one is done.

#include <functional>

namespace trov::app {

class BusyWindow {
public:
    virtual ~BusyWindow();
    // True while a scope over this window is open.
    bool IsBusy() const { return depth_ > 0; }

    // True while any window of the program runs a long command.
    static bool AnyBusy();
    // Calls work once no window is busy any more: right after the last busy window's EndBusy,
    // from inside the end of its scope, so work should only post what it has to do. When no
    // window is busy now, work is called at once.
    static void WhenNoneBusy(std::function<void()> work);

protected:
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;

private:
    friend class BusyScope;
    int depth_ = 0;
};

// Scopes nest: only the outermost one begins and ends the busy state. A failure of EndBusy is
// swallowed, so that leaving a scope never throws.
class BusyScope {
public:
    explicit BusyScope(BusyWindow& window);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyWindow& window_;
};

}  // namespace trov::app
