#include "app/core_gui/window_placement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace trov::app {

namespace {

// The step between windows opened one after another over the document area.
constexpr int kCascadeStep = 24;

QScreen* ScreenOf(const QWidget& window) {
    if (QScreen* screen = window.screen()) return screen;
    return QGuiApplication::primaryScreen();
}

// The main window: a window whose central widget is the document area.
QMdiArea* DocumentAreaOf(const QWidget& window) {
    const auto* main = qobject_cast<const QMainWindow*>(&window);
    return main ? qobject_cast<QMdiArea*>(main->centralWidget()) : nullptr;
}

QMdiArea* ShownDocumentArea() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !top->isMinimized())
            if (QMdiArea* area = DocumentAreaOf(*top)) return area;
    return nullptr;
}

// The top left that keeps a window of that size on the screen area, the wanted one where it can.
QPoint Within(const QRect& area, QPoint wanted, QSize size) {
    wanted.setX(std::max(area.left(), std::min(wanted.x(), area.right() + 1 - size.width())));
    wanted.setY(std::max(area.top(), std::min(wanted.y(), area.bottom() + 1 - size.height())));
    return wanted;
}

class WindowPlacement : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() || window->testAttribute(Qt::WA_Moved)) return false;
        const Qt::WindowType type = window->windowType();
        // A dialog that Qt itself put over its owner has not been placed by its code.
        if (type == Qt::Dialog || DocumentAreaOf(*window)) {
            CentreOnScreen(*window);
            // A message box sizes itself to its text only as it shows: centred again once it has,
            // unless something moved it meanwhile.
            QPointer<QWidget> shown(window);
            const QPoint placed = window->pos();
            QTimer::singleShot(0, window, [shown, placed] {
                if (shown && shown->isVisible() && shown->pos() == placed) CentreOnScreen(*shown);
            });
        } else if (type == Qt::Window) {
            PlaceOverDocumentArea(*window);
        }
        return false;
    }
};

QPointer<WindowPlacement> gPlacement;

}  // namespace

void CentreOnScreen(QWidget& window) {
    QScreen* screen = ScreenOf(window);
    if (!screen) return;
    const QRect area = screen->geometry();
    const QSize size = window.frameGeometry().size();
    window.move(Within(area, QPoint(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2), size));
}

void PlaceOverDocumentArea(QWidget& window) {
    QMdiArea* area = ShownDocumentArea();
    QScreen* screen = ScreenOf(window);
    if (!area || !screen) {
        CentreOnScreen(window);
        return;
    }
    const QRect room = screen->availableGeometry();
    const QSize size = window.frameGeometry().size();
    const QPoint origin = area->viewport()->mapToGlobal(QPoint(0, 0));
    // The first step at which no other window of the program stands already.
    QPoint at = Within(room, origin, size);
    for (int step = 0; step < 10; ++step) {
        const QPoint wanted = Within(room, origin + QPoint(step, step) * kCascadeStep, size);
        bool taken = false;
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other != &window && other->isVisible() && other->pos() == wanted) taken = true;
        at = wanted;
        if (!taken) break;
    }
    window.move(at);
}

void InstallWindowPlacement() {
    if (gPlacement || !qApp) return;
    gPlacement = new WindowPlacement;
    gPlacement->setParent(qApp);
    qApp->installEventFilter(gPlacement);
}

}  // namespace trov::app
