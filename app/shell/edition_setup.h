#pragma once
// SetupEdition fixes the edition of this build: the edition name and the application title
// "dTROV", the version, the pattern limit and one setting override; it loads the main window
// (whose loading reads the command line) and adapts the menus, the splash window and the
// result windows' defaults to the edition.

namespace trov::app {

// Runs once, after the settings are loaded; every failing step is skipped.
void SetupEdition();

// The quick-start guides of the Help menu (the last entry is a separator line).
constexpr int kQuickStartCount = 8;
extern const char* const kQuickStartCaptions[kQuickStartCount];

}  // namespace trov::app
