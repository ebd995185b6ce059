#include "app/shell/program_session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringList>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVariant>
#include <QVariantMap>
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
// for each named table (its rows, its column captions as "<table>.columns", a text pane, and its
// first rows' cells as "<table>.rows", one line each), each named list of items (its entries, and their captions as
// "text" lines as below), each named text pane (its characters, and its first lines as
// "text <class> <objectName> <control> <line>") and each drawing area shown (as
// "<holder>.picture", the pixels that differ from its background; a view that names its items
// as "<holder>.items", its labels as the lines of a text pane, what its last frame drew of each
// as "<holder>.drawn", where as "<holder>.boxes" ("x y width height" in the view's pixels, "-"
// for a label not drawn) and the view's size as "<holder>.area"). SIGUSR1 writes the same for
// every window shown now, with where it, its tabs, list entries, buttons and menus are on the screen and what
// its labels say, then "looked <process id> <number>".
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
            WriteEntries(window);
            WritePlaces(window, widget);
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
        for (QTableView* table : window->findChildren<QTableView*>()) {
            if (table->objectName().isEmpty() || !table->model()) continue;
            file_.write((head + QString("%1 %2\n").arg(table->objectName()).arg(table->model()->rowCount())).toUtf8());
            // Its column captions, as the lines of a text pane "<table>.columns".
            const int columns = table->model()->columnCount();
            const QString control = table->objectName() + ".columns";
            file_.write((head + QString("%1 %2\n").arg(control).arg(columns)).toUtf8());
            const QString textHead = "text" + head.mid(4) + control + " ";
            for (int k = 0; k < columns && k < kTextLines; ++k)
                file_.write((textHead + table->model()->headerData(k, Qt::Horizontal).toString() + "\n").toUtf8());
            // Its first rows as shown, each the cells' texts a blank apart, as the lines of a
            // text pane "<table>.rows".
            const int rows = std::min(table->model()->rowCount(), kTextLines);
            const QString rowsHead = "text" + head.mid(4) + table->objectName() + ".rows ";
            file_.write((head + QString("%1.rows %2\n").arg(table->objectName()).arg(rows)).toUtf8());
            for (int r = 0; r < rows; ++r) {
                QStringList cells;
                for (int c = 0; c < columns && c < kTextLines; ++c)
                    cells << table->model()->index(r, c).data(Qt::DisplayRole).toString().simplified();
                file_.write((rowsHead + cells.join(' ') + "\n").toUtf8());
            }
        }
        // A named list: its entries, and their captions as the lines of a text pane.
        auto writeList = [&](const QWidget* list, int count, const std::function<QString(int)>& caption) {
            if (list->objectName().isEmpty()) return;
            file_.write((head + QString("%1 %2\n").arg(list->objectName()).arg(count)).toUtf8());
            const QString textHead = "text" + head.mid(4) + list->objectName() + " ";
            for (int k = 0; k < count && k < kTextLines; ++k)
                file_.write((textHead + caption(k).simplified() + "\n").toUtf8());
        };
        for (QTreeWidget* list : window->findChildren<QTreeWidget*>())
            writeList(list, list->topLevelItemCount(), [list](int k) { return list->topLevelItem(k)->text(0); });
        for (QListWidget* list : window->findChildren<QListWidget*>())
            writeList(list, list->count(), [list](int k) { return list->item(k)->text(); });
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
        // A view that names its items (a pie's label): "<holder>.items" as a text pane, what it
        // draws of each name as "<holder>.drawn", where as "<holder>.boxes", and its size.
        for (QWidget* view : window->findChildren<QWidget*>()) {
            if (!view->property("itemLabels").isValid() || !view->isVisible()) continue;
            QVariantMap drawn;
            QMetaObject::invokeMethod(view, "DrawnLabels", Q_RETURN_ARG(QVariantMap, drawn));
            drawn["items"] = view->property("itemLabels");
            for (const char* kind : {"items", "drawn", "boxes", "area"}) {
                const QStringList labels = drawn[kind].toStringList();
                const QString control = HolderName(view, window) + "." + kind;
                file_.write((head + QString("%1 %2\n").arg(control).arg(labels.size())).toUtf8());
                const QString textHead = "text" + head.mid(4) + control + " ";
                for (int k = 0; k < labels.size() && k < kTextLines; ++k) file_.write((textHead + labels[k] + "\n").toUtf8());
            }
        }
        file_.flush();
    }
    // One item of a control on the screen: "<kind> <class> <objectName> <control> <index> <x> <y>
    // <caption>".
    void WritePoint(const char* kind, QWidget* window, const QString& control, int index, QPoint at,
                    const QString& caption) {
        file_.write(QString("%1 %2 %3 %4 %5 %6 %7 %8\n")
                        .arg(QString::fromLatin1(kind))
                        .arg(QString::fromLatin1(window->metaObject()->className()))
                        .arg(window->objectName().isEmpty() ? "-" : window->objectName())
                        .arg(control)
                        .arg(index)
                        .arg(at.x())
                        .arg(at.y())
                        .arg(caption)
                        .toUtf8());
    }
    // Where the window's tabs are on the screen, for whoever clicks them from outside:
    // "tab <class> <objectName> <tab bar> <index> <x> <y> <caption>".
    void WriteTabs(QWidget* window) {
        for (QTabBar* bar : window->findChildren<QTabBar*>()) {
            if (bar->objectName().isEmpty() || !bar->isVisible()) continue;
            for (int i = 0; i < bar->count(); ++i) {
                WritePoint("tab", window, bar->objectName(), i, bar->mapToGlobal(bar->tabRect(i).center()), bar->tabText(i));
            }
        }
    }
    // Where the entries of the window's lists are on the screen, for whoever clicks them from
    // outside: "entry <class> <objectName> <list> <index> <x> <y> <caption>"; the items of a view
    // that places them as the entries of "<holder>.items", each by its number and label.
    void WriteEntries(QWidget* window) {
        for (QWidget* view : window->findChildren<QWidget*>()) {
            if (!view->isVisible() || view->metaObject()->indexOfMethod("ItemPoints()") < 0) continue;
            // A view of a child window of the main window is that child's.
            QWidget* sub = view->parentWidget();
            while (sub && !qobject_cast<QMdiSubWindow*>(sub)) sub = sub->parentWidget();
            if (sub && static_cast<QMdiSubWindow*>(sub)->widget() != window) continue;
            QVariantList points;
            if (!QMetaObject::invokeMethod(view, "ItemPoints", Q_RETURN_ARG(QVariantList, points))) continue;
            const QStringList labels = view->property("itemLabels").toStringList();
            const QString control = HolderName(view, window) + ".items";
            for (const QVariant& point : points) {
                const QVariantList p = point.toList();
                if (p.size() != 3) continue;
                const int number = p[0].toInt();
                const QString label = number >= 1 && number <= labels.size() ? labels[number - 1] : QString::number(number);
                WritePoint("entry", window, control, number, QPoint(p[1].toInt(), p[2].toInt()), label);
            }
        }
        for (QTreeWidget* list : window->findChildren<QTreeWidget*>()) {
            if (list->objectName().isEmpty() || !list->isVisible()) continue;
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                const QRect r = list->visualItemRect(list->topLevelItem(i));
                if (r.isEmpty()) continue;
                WritePoint("entry", window, list->objectName(), i, list->viewport()->mapToGlobal(r.center()),
                           list->topLevelItem(i)->text(0).simplified());
            }
        }
    }
    // Where the window is on the screen, and what a user sees on it to read and to press:
    // "place <class> <objectName> <x> <y> <width> <height>" (its frame; for the main window and
    // its children also "area ..." with the main window's document area), "button <class> <objectName>
    // <control> <x> <y> <caption>" (the centre of each named button shown), "label <class>
    // <objectName> <control> <text>" (each named label shown, its text on one line), "menu <class>
    // <objectName> <x> <y> <title>" (each title of its menu bar) and, for an open menu, "item
    // <class> <objectName> <x> <y> <caption>" (each item); each check box or option also "ticked
    // <class> <objectName> <control> 0|1".
    void WritePlaces(QWidget* window, QWidget* frame) {
        const QString head = QString("%1 %2")
                                 .arg(QString::fromLatin1(window->metaObject()->className()))
                                 .arg(window->objectName().isEmpty() ? "-" : window->objectName());
        auto rect = [](const QRect& r) { return QString("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
        const QRect outer = frame->isWindow() ? frame->frameGeometry()
                                              : QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        file_.write(QString("place %1 %2\n").arg(head, rect(outer)).toUtf8());
        QMdiArea* area = nullptr;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) area = sub->mdiArea();
        else if (auto* main = qobject_cast<QMainWindow*>(window)) area = qobject_cast<QMdiArea*>(main->centralWidget());
        if (area) {
            const QWidget* viewport = area->viewport();
            file_.write(QString("area %1 %2\n")
                            .arg(head, rect(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size())))
                            .toUtf8());
        }
        // A control of a child window of the main window is that child's, not the main window's.
        auto mine = [frame](QWidget* control) {
            for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
                if (qobject_cast<QMdiSubWindow*>(w)) return w == frame;
            return true;
        };
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->objectName().isEmpty() || !button->isVisible() || !mine(button)) continue;
            const QPoint at = button->mapToGlobal(button->rect().center());
            file_.write(QString("button %1 %2 %3 %4 %5\n")
                            .arg(head, button->objectName())
                            .arg(at.x())
                            .arg(at.y())
                            .arg(button->text())
                            .toUtf8());
            // A check box or option as it stands: "ticked <class> <objectName> <control> 0|1".
            if (button->isCheckable())
                file_.write(QString("ticked %1 %2 %3\n")
                                .arg(head, button->objectName())
                                .arg(button->isChecked() ? 1 : 0)
                                .toUtf8());
        }
        // The titles of its menu bar, and the items of a menu that is open.
        for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
            if (!bar->isVisible() || !mine(bar)) continue;
            for (QAction* action : bar->actions()) {
                const QRect r = bar->actionGeometry(action);
                if (!action->isVisible() || r.isEmpty()) continue;
                const QPoint at = bar->mapToGlobal(r.center());
                file_.write(QString("menu %1 %2 %3 %4\n").arg(head).arg(at.x()).arg(at.y()).arg(Caption(action->text())).toUtf8());
            }
        }
        if (auto* menu = qobject_cast<QMenu*>(window)) {
            for (QAction* action : menu->actions()) {
                const QRect r = menu->actionGeometry(action);
                if (!action->isVisible() || action->isSeparator() || r.isEmpty()) continue;
                const QPoint at = menu->mapToGlobal(r.center());
                file_.write(QString("item %1 %2 %3 %4\n").arg(head).arg(at.x()).arg(at.y()).arg(Caption(action->text())).toUtf8());
            }
        }
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->objectName().isEmpty() || !label->isVisible() || label->text().isEmpty() || !mine(label)) continue;
            file_.write(QString("label %1 %2 %3\n").arg(head, label->objectName(), label->text().simplified()).toUtf8());
        }
    }
    // A menu caption as it reads: without its mnemonic marks or its shortcut column.
    static QString Caption(QString text) {
        text = text.left(text.indexOf('\t') < 0 ? text.size() : text.indexOf('\t'));
        text.replace("&&", QString(QChar(0x1)));
        text.remove('&');
        text.replace(QChar(0x1), "&");
        return text;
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
