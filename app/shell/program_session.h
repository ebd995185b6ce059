#pragma once
// The running program's ties to its session: a request to end (SIGTERM, SIGINT, SIGHUP, as at
// log-out) closes the windows as the program's own closing does, so that each window finishes
// its run (its save question, its folders); and, when $TROV_WINDOW_LOG names a file, one line per
// window shown or hidden and what a window held (its tables' rows, its text panes, whether its
// views drew anything), for whoever watches the program from outside; SIGUSR1 asks for what
// every shown window holds now.

namespace trov::app {

// Call once the application object exists.
void InstallEndRequestHandler();
void InstallWindowLog();

}  // namespace trov::app
