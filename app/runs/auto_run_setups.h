#pragma once
// The set-ups of an automatic run that ask the user: a run over a folder or file the user
// picks (AutoRunOptions), a quality-control run (qRunOptions) and a run of the database
// editions (dbRunOn, frmNumericOptions). Each leaves the run's locations, counts and switches
// on the blackboard and starts the run log, or takes the cancel path (cancelRun), after which
// FormLoad runs nothing. Their dialogs are shown through the modal shower, which tests answer.

#include <string>

namespace trov::app {

class AutoRun;

// What a file run remembers for the next one while the program runs (not saved).
struct FileRunMemory {
    std::string lastFilesToLoad;
    int lastUseKnown = 0;
};
FileRunMemory& FileRunValues();

void setupFileRun(AutoRun& run);
void setupQualityControlRun(AutoRun& run);
void setupFilesDBRun(AutoRun& run);

}  // namespace trov::app
