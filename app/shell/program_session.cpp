#include "app/shell/program_session.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <QSocketNotifier>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "app/shell/startup.h"

namespace trov::app {

namespace {

int gEndPipe[2] = {-1, -1};

void OnEndSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(gEndPipe[1], &byte, 1);
}

// "shown <class> <objectName> <title>" and "hidden ..." for windows and the main window's children;
// before "hidden", what the window held as it went: "held <class> <objectName> <control> <count>"
// for each named table (its rows) and each named text pane (its characters).
class WindowLog : public QObject {
public:
    explicit WindowLog(const QString& path) : file_(path) { file_.open(QIODevice::WriteOnly | QIODevice::Append); }

    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !file_.isOpen()) return false;
        QWidget* shown = widget;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(widget)) {
            if (sub->widget()) shown = sub->widget();
        } else if (!widget->isWindow()) {
            return false;
        }
        if (type == QEvent::Hide) WriteHeld(shown);
        const QString line = QString("%1 %2 %3 %4\n")
                                 .arg(type == QEvent::Show ? "shown" : "hidden")
                                 .arg(QString::fromLatin1(shown->metaObject()->className()))
                                 .arg(shown->objectName().isEmpty() ? "-" : shown->objectName())
                                 .arg(shown->windowTitle());
        file_.write(line.toUtf8());
        file_.flush();
        return false;
    }

private:
    void WriteHeld(QWidget* window) {
        const QString head = QString("held %1 %2 ")
                                 .arg(QString::fromLatin1(window->metaObject()->className()))
                                 .arg(window->objectName().isEmpty() ? "-" : window->objectName());
        for (QTableView* table : window->findChildren<QTableView*>())
            if (!table->objectName().isEmpty() && table->model())
                file_.write((head + QString("%1 %2\n").arg(table->objectName()).arg(table->model()->rowCount())).toUtf8());
        for (QTextEdit* text : window->findChildren<QTextEdit*>())
            if (!text->objectName().isEmpty())
                file_.write((head + QString("%1 %2\n").arg(text->objectName()).arg(text->toPlainText().size())).toUtf8());
    }
    QFile file_;
};

}  // namespace

void InstallEndRequestHandler() {
    if (gEndPipe[0] >= 0 || ::pipe2(gEndPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(gEndPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        char bytes[16];
        while (::read(gEndPipe[0], bytes, sizeof bytes) > 0) {
        }
        notifier->setEnabled(false);
        EndProgram();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void InstallWindowLog() {
    const char* path = std::getenv("TROV_WINDOW_LOG");
    if (!path || !*path) return;
    qApp->installEventFilter(new WindowLog(QString::fromLocal8Bit(path)));
}

}  // namespace trov::app
