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

namespace trov::app {

class BusyWindow {
public:
    virtual ~BusyWindow();
    // True while a scope over this window is open.
    bool IsBusy() const { return depth_ > 0; }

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
