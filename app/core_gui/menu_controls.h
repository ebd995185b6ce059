#pragma once
// Menus of a child window built by control name: a menu's control is its menu action, named as
// the menu, and every item carries its control's name as objectName.

class QAction;
class QMenu;
class QMenuBar;

namespace trov::app {

// A menu at the end of the bar; control becomes its menu action.
QMenu* AddMenuControl(QMenuBar& bar, QAction*& control, const char* name, const char* caption);

// An item at the end of the menu. A shortcut acts while the window that holds the menu is the
// active one: inside the main window, while it is the current child, whose menus then stand in
// the main window's bar in place of the main window's own (which carry the same keys).
QAction* AddMenuItem(QMenu& menu, QAction*& control, const char* name, const char* caption, const char* shortcut = "",
                     bool enabled = true);

}  // namespace trov::app
