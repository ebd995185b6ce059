#pragma once
// Window tests answer the modal windows a command opens: each answer waits for the modal window
// of its objectName and acts on it (which must close it). Polls on a timer, so the command's
// own exec() loop runs the answers.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace trov::qt::testing {

class ModalAnswers {
public:
    using Action = std::function<void(QDialog&)>;
    ModalAnswers() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }
    void Then(const char* name, Action action) { queue_.emplace_back(name, std::move(action)); }
    bool done() const { return queue_.empty(); }
    // Names of the modal windows answered, in order.
    const std::vector<std::string>& answered() const { return answered_; }

private:
    void Poll() {
        if (queue_.empty()) return;
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal || modal->objectName().toStdString() != queue_.front().first) return;
        Action action = std::move(queue_.front().second);
        answered_.push_back(queue_.front().first);
        queue_.pop_front();
        action(*modal);
    }

    QTimer timer_;
    std::deque<std::pair<std::string, Action>> queue_;
    std::vector<std::string> answered_;
};

}  // namespace trov::qt::testing
