#include "app/shell/program_session.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringList>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <initializer_list>

#include "app/shell/startup.h"

namespace trov::app {

namespace {

int gEndPipe[2] = {-1, -1};
int gLookPipe[2] = {-1, -1};

void OnEndSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(gEndPipe[1], &byte, 1);
}

void OnLookSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gLookPipe[1], &byte, 1);
}

// A signal that writes a byte into a pipe, read on the event loop.
bool CatchSignalsOnLoop(int (&fds)[2], void (*handler)(int), std::initializer_list<int> caught,
                        std::function<void()> onLoop) {
    if (fds[0] >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&fds, onLoop = std::move(onLoop)] {
        char bytes[16];
        while (::read(fds[0], bytes, sizeof bytes) > 0) {
        }
        onLoop();
    });
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : caught) ::sigaction(signal, &action, nullptr);
    return true;
}

// The widgets of a window that no name of their own tells apart (a view's drawing area) go by
// the nearest named holder: the first ancestor whose name has no blank.
QString HolderName(QWidget* widget, QWidget* window) {
    for (QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().contains(' ')) return w->objectName();
    return "-";
}

// The pixels of a picture that differ from its commonest colour (its background).
long DrawnPixels(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, long> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) ++counts[line[x] & 0xffffff];
    }
    long most = 0, all = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        most = std::max(most, it.value());
        all += it.value();
    }
    return all - most;
}

// "shown <class> <objectName> <title>" and "hidden ..." for windows and the main window's children;
// before "hidden", what the window held as it went: "held <class> <objectName> <control> <count>"
// for each named table (its rows), each named text pane (its characters, and its first lines as
// "text <class> <objectName> <control> <line>") and each drawing area shown (as
// "<holder>.picture", the pixels that differ from its background; a view that names its items
// as "<holder>.items", its labels as the lines of a text pane). SIGUSR1 writes the same for
// every window shown now, with where its tabs are on the screen, then "looked <process id> <number>".
class WindowLog : public QObject {
public:
    explicit WindowLog(const QString& path) : file_(path) { file_.open(QIODevice::WriteOnly | QIODevice::Append); }

    void Look() {
        if (!file_.isOpen()) return;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (!widget->isVisible()) continue;
            QWidget* window = widget;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(widget)) window = sub->widget();
            else if (!widget->isWindow()) continue;
            if (!window) continue;
            WriteHeld(window);
            WriteTabs(window);
        }
        file_.write(QString("looked %1 %2\n").arg(QCoreApplication::applicationPid()).arg(++looks_).toUtf8());
        file_.flush();
    }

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
        for (QTextEdit* text : window->findChildren<QTextEdit*>()) {
            if (text->objectName().isEmpty()) continue;
            const QString plain = text->toPlainText();
            file_.write((head + QString("%1 %2\n").arg(text->objectName()).arg(plain.size())).toUtf8());
            const QString textHead = "text" + head.mid(4) + text->objectName() + " ";
            int written = 0;
            for (const QString& line : plain.split('\n')) {
                if (line.trimmed().isEmpty()) continue;
                if (++written > kTextLines) break;
                file_.write((textHead + line.trimmed() + "\n").toUtf8());
            }
        }
        for (QWidget* area : window->findChildren<QWidget*>()) {
            if (!area->inherits("QOpenGLWidget") || !area->isVisible()) continue;
            file_.write((head + QString("%1.picture %2\n").arg(HolderName(area, window)).arg(DrawnPixels(area->grab().toImage()))).toUtf8());
        }
        // A view that names its items (a pie's label): "<holder>.items" as a text pane.
        for (QWidget* view : window->findChildren<QWidget*>()) {
            const QVariant items = view->property("itemLabels");
            if (!items.isValid() || !view->isVisible()) continue;
            const QStringList labels = items.toStringList();
            const QString control = HolderName(view, window) + ".items";
            file_.write((head + QString("%1 %2\n").arg(control).arg(labels.size())).toUtf8());
            const QString textHead = "text" + head.mid(4) + control + " ";
            for (int k = 0; k < labels.size() && k < kTextLines; ++k) file_.write((textHead + labels[k] + "\n").toUtf8());
        }
        file_.flush();
    }
    // Where the window's tabs are on the screen, for whoever clicks them from outside:
    // "tab <class> <objectName> <tab bar> <index> <x> <y> <caption>".
    void WriteTabs(QWidget* window) {
        for (QTabBar* bar : window->findChildren<QTabBar*>()) {
            if (bar->objectName().isEmpty() || !bar->isVisible()) continue;
            for (int i = 0; i < bar->count(); ++i) {
                const QPoint at = bar->mapToGlobal(bar->tabRect(i).center());
                file_.write(QString("tab %1 %2 %3 %4 %5 %6 %7\n")
                                .arg(QString::fromLatin1(window->metaObject()->className()))
                                .arg(window->objectName().isEmpty() ? "-" : window->objectName())
                                .arg(bar->objectName())
                                .arg(i)
                                .arg(at.x())
                                .arg(at.y())
                                .arg(bar->tabText(i))
                                .toUtf8());
            }
        }
    }
    static constexpr int kTextLines = 200;
    QFile file_;
    int looks_ = 0;
};

QPointer<WindowLog> gWindowLog;

}  // namespace

void InstallEndRequestHandler() {
    CatchSignalsOnLoop(gEndPipe, OnEndSignal, {SIGTERM, SIGINT, SIGHUP}, [] {
        // Once: a second request finds the program already ending.
        static bool ending = false;
        if (ending) return;
        ending = true;
        EndProgram();
    });
}

void InstallWindowLog() {
    const char* path = std::getenv("TROV_WINDOW_LOG");
    if (!path || !*path || gWindowLog) return;
    gWindowLog = new WindowLog(QString::fromLocal8Bit(path));
    qApp->installEventFilter(gWindowLog);
    CatchSignalsOnLoop(gLookPipe, OnLookSignal, {SIGUSR1}, [] {
        if (gWindowLog) gWindowLog->Look();
    });
}

}  // namespace trov::app
