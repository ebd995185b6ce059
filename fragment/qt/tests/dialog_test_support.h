#pragma once
// Test support for the library's windows: the host's set-up that lets the dialogs show, and
// clicks on the drawing pane.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "fragment/pane_geometry.h"
#include "fragment/qt/dtrovfront.h"
#include "fragment/qt/graph_pane.h"

namespace trov::fragment::testing {

// The host's set-up with the Qt dialogs for the life of the object.
struct DialogsShown {
    DialogsShown() { SetupFrontLibrary(1); }
    ~DialogsShown() { SetupFrontLibrary(0); }
};

inline void Release(QWidget* widget, QPoint at) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

inline void ClickAtom(GraphPane* pane, const AtomLayout& atom) { Release(pane, {atom.screenX, atom.screenY}); }

}  // namespace trov::fragment::testing
