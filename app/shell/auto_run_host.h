#pragma once
// The main window's side of automatic runs: the automatic-run window AutoDB is loaded as a
// child of the main window and runs its set-up and pipeline inside that loading, with the
// main window's menus off; it is unloaded once the run has ended. The finished run goes to
// the results window the run asks for, which keeps the run's databases open.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/runs/qt/auto_db.h"

namespace trov::app {

// Loads a new automatic-run window and runs it; while a run is going on, a launch only
// brings that run's window forward. Returns the window (unloaded once its run has ended).
AutoDB* ShowNewAutoDB();
AutoDB* ShowAutoDB();
// The window of the run going on, else null.
AutoDB* LoadedAutoDB();

// What each loading found in the main window's values, in order.
struct StartedAutoRun {
    std::string mode;
    std::string dataType;
    bool rerun = false;
};
std::vector<StartedAutoRun>& StartedAutoRuns();

// The stages the next runs call: the program's own (AutoRunPipelineStages); tests may put others
// (null puts the program's back).
AutoRunStages& CurrentAutoRunStages();
void SetAutoRunStages(std::shared_ptr<AutoRunStages> stages);

// The database-edition results window lives above the shell: the program installs the
// hand-over that fills and shows it, returning the window (which then keeps the run's
// databases). The program installs all three at start-up.
using DbDisplayHandOver = std::function<QWidget*(const AutoRunResults&)>;
void SetDbDisplayHandOver(DbDisplayHandOver handOver);
// The same for the automatic-run results window.
void SetAutoDisplayHandOver(DbDisplayHandOver handOver);
// The run a hand-over keeps beside the results window it went to, else null.
class ResultsRun;
std::shared_ptr<ResultsRun> KeptRun(const QWidget& window);

// The same for the professional edition's single-set results window.
void SetBasicDisplayHandOver(DbDisplayHandOver handOver);

}  // namespace trov::app
