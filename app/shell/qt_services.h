#pragma once
// Connects the core's services to Qt for the running program: the prompter (Qt dialogs, or
// unattended when nobody can answer), the libraries' progress bar and message box (a progress
// dialog and the prompter, or the run log unattended), the options dialog's live values, the
// event pump of long loops, the document opener and the screen's dpi.

namespace trov::app {

// The prompter is unattended when $TROV_PROMPTER is "unattended" or the program runs
// without a screen (the offscreen platform), interactive otherwise.
void InstallQtServices();

}  // namespace trov::app
