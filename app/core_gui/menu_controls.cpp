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
    // The window's own key: its menus stand in the main window's bar while it is the current
    // child, so the key acts there whatever has the focus, and in no other child.
    if (*shortcut) control->setShortcut(QKeySequence(shortcut));
    control->setEnabled(enabled);
    return control;
}

}  // namespace trov::app
