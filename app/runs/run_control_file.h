#pragma once
// The run control file of an unattended multi-dataset run: the data sets with their types,
// known-phase and data locations, the output folder and whether the results are shown. It is
// read into a loaded, hidden setupMultipleData, whose OK then runs as if pressed.
//
// Layout, one field per line (comma-or-line-delimited, see InputFields):
//   the data-set count n (1 to 4)
//   per data set: its type (position in the type list: 0 to 5 for the first set, 0 to 6 for
//     the others), the known-phase flag (1 = use), the known-phase location (only when the
//     flag is 1), the data location
//   the output folder (used when it has 4 characters or more)
//   the display line (beginning "DISPLAY": show the results; anything else: end the program)

#include <optional>
#include <string>

#include "app/runs/run_context.h"
#include "app/runs/setup_multiple_data.h"

namespace trov::app {

struct RunControlResult {
    // False when the run must end at its failure end; the reason is in both logs then.
    bool ok = false;
    // The output folder, relative ones taken from the control file's folder; nothing when the
    // file names none of 4 characters or more, so that the run makes a fresh one.
    std::optional<std::string> outputFolder;
    // The display line did not begin with "DISPLAY".
    bool exitAfterRun = false;
};

// Reads the file into the dialog's controls: the type list, known-phase box and label and
// data label of each data set it describes; data sets after the last described become
// "None". Whole numbers are read as numbers rounded to the nearest (halves to even); a
// relative location is taken from the control file's folder. Sets the run values'
// exitAfterRun. On success runs the dialog's OK (the dialog stays hidden).
//
// A count outside 1 to 4 writes "Incorrect number of data sets specified in control file;
// expected 1 - 4; found <n>" and "Aborting run." to the run log and the error log; a field
// that is no number where one belongs, a type outside the list, a file that cannot be read
// or ends early write a line naming the file and the field, then "Aborting run.". What was
// read until then stays in the dialog.
RunControlResult ReadRunControlFile(const std::string& path, setupMultipleData& dialog,
                                    RunValues& values = CurrentRunValues());

}  // namespace trov::app
