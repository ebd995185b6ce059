#include "app/core_gui/menu_controls.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace trov::app {

QMenu* AddMenuControl(QMenuBar& bar, QAction*& control, const char* name, const char* caption) {
    QMenu* m = bar.addMenu(caption);
    m->setObjectName(name);
    control = m->menuAction();
    control->setObjectName(name);
    return m;
}

QAction* AddMenuItem(QMenu& menu, QAction*& control, const char* name, const char* caption, const char* shortcut,
                     bool enabled) {
    control = menu.addAction(caption);
    control->setObjectName(name);
    if (*shortcut) {
        control->setShortcut(QKeySequence(shortcut));
        control->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    control->setEnabled(enabled);
    return control;
}

}  // namespace trov::app
