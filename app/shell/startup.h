#pragma once
// Start-up and shut-down of the main program.

#include <filesystem>
#include <string>

class QLocale;

namespace trov::app {

// The start-up procedure: settings, pattern library, file types, decimal separator, result
// window settings, the single-instance test, the edition, cleaning up, then the splash, the
// main window and the welcome window. Returns when everything is shown or started.
void Main();

// The program's common way of closing down: every window is unloaded; with no window left
// the process ends. Safe to enter again from a window's own closing.
void EndProgram();
// Whether EndProgram has run (the program then ends instead of waiting for events).
bool ProgramEnded();
// Whether the program was asked to end (EndProgram called), though it may wait for a command
// still on the stack.
bool ProgramEndAsked();
void ResetProgramEnded();

// The decimal separator of a locale's standard number format: the second character of 1
// written with two decimals.
std::string LocaleDecimalSeparator(const QLocale& locale);
// Stores the locale's separator; when it differs from the one the settings were saved under,
// every setting returns to its default and is saved with the new separator.
void CheckDecimalSeparator(const QLocale& locale);

// Deletes the result windows' colour and view files, so that they start with their defaults.
void ResetResultWindowSettings();
// Deletes the temporary folders ("ptrov_*.tmp") that earlier runs abandoned in the per-user
// temporary folder: only those carrying the temporary folder's marker that no process holds
// (RemoveAbandonedTempFolders); links are passed over.
void DeleteTempFiles();

// Which welcome window the application title shows after the main window: "multiWelcome",
// "dbWelcome" or none.
std::string WelcomeWindowFor(const std::string& title);

// The running copy's hold on the per-user folder. True when another copy of the program
// holds it; otherwise this process now holds it until it ends (or ReleaseInstanceLock).
bool AnotherInstanceRunning();
void ReleaseInstanceLock();

}  // namespace trov::app
