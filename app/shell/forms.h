#pragma once
// The program's loaded windows by name, as the relaunchers and the run windows look for them:
// the child windows of the main window in the order they were created, then the top-level
// windows. Unloading a window hides it at once and runs its own closing, but deletes it only
// when control is back in the event loop, so that a window whose command unloads it can still
// finish that command.

#include <QWidget>

#include <vector>

namespace trov::app {

// Loaded windows whose object name is exactly that name; windows already unloaded are left out.
std::vector<QWidget*> LoadedForms(const char* name);

// Hides the window (its frame too when it is a child of the main window), then closes it,
// which runs its closing handling, and deletes it later. A window that refuses to close stays
// loaded (hidden).
void UnloadForm(QWidget* form);
// Whether UnloadForm has been called on it (or MarkUnloaded, by a window closed another way).
bool IsUnloaded(const QWidget* form);
void MarkUnloaded(QWidget* form);

}  // namespace trov::app
