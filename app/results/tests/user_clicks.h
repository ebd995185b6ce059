#pragma once
// A user's clicks on a shown window: through the window system at a point of the window, so
// that whatever lies on top there gets them, and the menu a click opens.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

namespace trov::app::test {

// A click of the button at a point of the widget, given to its top-level window as the window
// system gives it: the widget on top at that point receives it (a right button also asks for a
// context menu there).
inline bool ClickThroughWindow(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* top = widget.window();
    QWindow* handle = top ? top->windowHandle() : nullptr;
    if (!handle) return false;
    QTest::mouseClick(handle, button, Qt::NoModifier, widget.mapTo(top, at));
    QApplication::processEvents();
    return true;
}

// The tab of the bar with that caption, clicked; false when there is none.
inline bool ClickTab(QTabBar& bar, const QString& caption) {
    for (int i = 0; i < bar.count(); ++i)
        if (bar.tabText(i) == caption) return ClickThroughWindow(bar, bar.tabRect(i).center());
    return false;
}

// The menu that an action opened (its name and its items' captions, separators left out),
// closed again; the name is empty when none opened. A menu that runs its own loop is read
// from inside it.
struct OpenedMenu {
    std::string name;
    std::vector<std::string> items;
};
inline OpenedMenu MenuOpenedBy(const std::function<void()>& act) {
    OpenedMenu opened;
    auto take = [&opened] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !opened.name.empty()) return;
        opened.name = menu->objectName().isEmpty() ? std::string("-") : menu->objectName().toStdString();
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && item->isVisible()) opened.items.push_back(item->text().toStdString());
        menu->close();
    };
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, take);
    timer.start();
    act();
    for (int i = 0; i < 10 && opened.name.empty(); ++i) {
        QApplication::processEvents();
        take();
    }
    return opened;
}

}  // namespace trov::app::test
