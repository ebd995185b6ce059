#pragma once
// The main job of trov_classify: one "Powder XRD" data set of a folder of pattern files, run by
// the program's run driver from a control file as the main program's command line runs one,
// unattended, then reported on standard output.

#include <filesystem>
#include <string>

namespace trov::app {

struct ControlFileJob {
    std::filesystem::path data;      // the folder of pattern files
    bool defaultData = false;        // data is the compiled-in default, no folder was given
    std::filesystem::path output;    // empty: the driver makes a fresh folder
    std::filesystem::path trovclus;  // the pattern cluster program to use
    // A run control file of the user's, run as it stands instead of the job's own (its data are
    // then what it says, and so is its output folder unless output is given).
    std::filesystem::path control;
};

// The job's own control file: one powder set of data without known phases, the output folder
// (empty: the driver makes a fresh one; any other, however short its name, is the folder the
// run writes into) and a last line that ends the run without display.
std::string JobControlText(const ControlFileJob& job);

// What the job says of a data folder that is not there: the folder, and, for the default (the
// real data folder beside the clone the program was built from), how to give one.
std::string MissingDataFolderText(const ControlFileJob& job);

// Runs the job and prints the output folder, the run log, the archive if one was written, the
// cut level and each cluster's members by record name (of a run of several data sets, those of
// every set and combination analysed, each under its name); at the failure end, and when the
// cluster program failed (-999 clusters) or wrote no membership, the error log. The program's exit
// status: 0 after a run that reached its results with the clusters' membership and left out no
// set; a run that went on without a set whose table or matrix was refused ends with a line naming
// each such set, and 1.
int RunControlFileJob(const ControlFileJob& job);

}  // namespace trov::app
