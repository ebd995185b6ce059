#pragma once
// The output folder of a new multi-dataset run, made ready before any data is loaded: the
// short labels of the data types, the folder of every data set (and the names of the folders
// of their combinations), the run databases or copied input files of every data set, and the
// head of the run log. Each works on the run description; the ones with a status give 0 on
// success and 1 when the run must end at its failure end.

#include <cstdint>
#include <optional>
#include <string>

#include "app/runs/run_context.h"

namespace trov::app {

// The short label of a data type text: "Powder..." "PXRD", "Raman..." "Raman", "DSC..."
// "DSC", "IR..." "IR", "Numeric..." "Number", "Other..." "Other", "None..." "None"; numbered
// (n = 1 to 4): "PXRD<n>", "Raman<n>", "DSC<n>", "IR<n>", "Num<n>", "Other<n>", "None".
// Nothing for a text that begins with none of these.
std::optional<std::string> DataTypeLabel(const std::string& typeName, bool numbered, int number);

// Fills dataTypeLabel of data sets 0 to 3 (a type text of no known beginning leaves its label).
void populateDatatypeLabels(RunContext& context, bool numbered);

// Fills combinationFolder 0 to 14 (0 to 3 the data sets, 4 to 14 their combinations, labels
// joined by "&") below the output folder, and makes the folder of every used data set when
// the run has more than one. A folder that cannot be made writes "A major problem occurred
// when trying to create the output folders in <output folder>" to both logs: 1.
std::int16_t createCombinationFolders(RunContext& context);

// For every data set: its sample database (a new "SampleDatabase_<date>.par", a copy of the
// chosen database or matrix, or the data matrix written from the numeric file) and, when it
// uses known phases, its reference database ("ReferenceDatabase_<date>.par", new or copied),
// in the output folder with one data set, else in the data set's folder. A database that
// cannot be made drops the data set or its known phases (both logs say so); any other
// failure writes "A major error occurred when trying to create the output databases." to
// both logs: 1.
std::int16_t createDatabases(RunContext& context);

// Points the run log and the error log into the output folder, sets the report's start time
// and user, and writes the head of the run log: who started the run where and when, with
// more than one data set what is to be loaded from where, and the note of a numeric or matrix
// run. A failure shows "An error occurred when trying to setup the logfile and errorlog for
// output. Unable to continue.": 1.
std::int16_t writeRunLogHeader(RunContext& context);

}  // namespace trov::app
