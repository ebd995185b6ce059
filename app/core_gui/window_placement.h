#pragma once
// Where a window that opens on its own first stands. Dialogs (and the main window) are centred
// on the screen; every other window that opens on its own (a detached view, a viewer, a log
// window) opens over the main window's document area, below its menus, each further one a step
// lower and to the right, and within the screen. A window that its own code placed keeps its
// place.

class QWidget;

namespace trov::app {

// Centred on the screen the window is on (the primary one before it has one).
void CentreOnScreen(QWidget& window);
// At the top left of the main window's document area (a shown main window whose central widget
// is a document area), a step further for each window already standing there; centred on the
// screen when there is no such main window.
void PlaceOverDocumentArea(QWidget& window);
// The program-wide rule: a window's first showing places it as above, unless its code placed it.
void InstallWindowPlacement();

}  // namespace trov::app
