#pragma once
// The libraries' progress bar and message box in a Qt host (platform/dialogs): a progress
// dialog on the screen, or status lines in a log where nobody looks; every message goes
// through the prompter, so it is shown, answered by a test or logged like any other box.

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dialogs/dialogs.h"

class QProgressDialog;

namespace trov {

class QtDialogsSink : public DialogsSink {
public:
    // With showBar, a bar opens a progress dialog on the GUI thread; otherwise (and on any
    // other thread) each status text goes to the log as one line. The log defaults to
    // standard error.
    explicit QtDialogsSink(bool showBar, std::function<void(const std::string&)> log = {});
    ~QtDialogsSink() override;

    bool CreateBar() override;
    bool BarOnScreen() const override;
    void SetStatus(std::string_view text) override;
    void SetPosition(std::int32_t position) override;
    void DestroyBar() override;
    void Message(std::string_view text, std::string_view title) override;

    // What the host has shown so far, for whoever checks it.
    int barsCreated() const { return barsCreated_; }
    const std::string& lastStatus() const { return lastStatus_; }
    std::int32_t lastPosition() const { return lastPosition_; }
    // The open progress dialog; null when none is shown.
    QProgressDialog* bar() const;

private:
    bool OnGuiThread() const;
    void Log(const std::string& line);

    bool showBar_;
    std::function<void(const std::string&)> log_;
    QPointer<QProgressDialog> bar_;
    bool barOpen_ = false;
    int barsCreated_ = 0;
    std::string lastStatus_;
    std::int32_t lastPosition_ = 0;
};

}  // namespace trov
