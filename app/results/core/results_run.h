#pragma once
// One run as its results windows see it. The driver makes it when the run ends and hands it
// to each window it opens; a window's command that opens a further window passes it on. The
// windows read this copy of the run description, never the program-wide one that the next
// run rewrites, and the last window of the run to close owns the save question and the
// deletion of the output folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/run_description.h"
#include "app/core/sample_info.h"
#include "app/results/core/run_report.h"

namespace trov::app {

class ResultsRun {
public:
    // madeByProgram: the output folder was made for this run by the program (a temporary
    // folder, an unpacked archive) and may go when the run's last window closes; a folder a
    // control file named or a saved run's folder is never deleted.
    ResultsRun(RunDescription description, bool madeByProgram);

    const RunDescription& description() const { return description_; }
    // The entries a window's command changes for the rest of the run (in memory only).
    RunDescription& description() { return description_; }
    // The run's output folder (the description's outputFolder).
    const std::filesystem::path& outputFolder() const { return outputFolder_; }
    bool madeByProgram() const { return madeByProgram_; }
    // The run is an archive the program unpacked into a temporary folder of its own: the
    // archive still holds it, so closing its windows loses nothing.
    bool showsAnArchive() const { return showsAnArchive_; }

    // The windows of this run that are open now.
    int openWindows() const { return openWindows_; }
    void WindowOpened() { ++openWindows_; }
    // Counts one window fewer; answers whether it was the run's last one.
    bool WindowClosed();

    // When the run began and ended and who ran it, as its report names them; kept by the
    // run's first window.
    struct ReportValues {
        bool kept = false;
        std::string startTime;
        std::string endTime;
        std::string userMachine;
        // The sample-information fields and values of this run, which a later run replaces
        // program-wide.
        std::vector<ReportField> fields;
        SampleInfoTableData sampleInfo;
    };
    ReportValues reportValues;

    // Deletes the output folder (for a rerun, the program-made folder of the run it came from,
    // which holds it) with everything in it when the program made it; answers
    // whether the folder is gone. Read-only files are not forced: a folder that keeps some
    // stays with them.
    bool DeleteOutputFolder() const;

private:
    RunDescription description_;
    std::filesystem::path outputFolder_;
    std::filesystem::path deletedFolder_;  // the output folder, or the folder a rerun lies in
    bool madeByProgram_;
    bool showsAnArchive_ = false;
    int openWindows_ = 0;
};

// A new run from the program-wide description of the run that just ended.
std::shared_ptr<ResultsRun> MakeResultsRun(bool madeByProgram);
std::shared_ptr<ResultsRun> MakeResultsRun(const RunDescription& description, bool madeByProgram);

// The program-wide values of multi-dataset runs that the results windows read and keep.
struct MultiRunValues {
    // Results windows that have loaded and not yet closed.
    std::int16_t openResultsWindows = 0;
    // The cluster program's display hint is the cluster stages' (CurrentClusterRunValues()).
    // The cluster count of the last cluster run (line 7 of a re-clustering's control file).
    std::int32_t lastClusterCount = 0;
    // The run came from a run control file: messages go to the run log only.
    bool haveControlFile = false;
    // The database the automatic run left (used when a data set has no records of its own).
    std::string autoRunDatabase;
    // A run is under way: the driver's window must stay while it runs.
    bool runUnderWay = false;
    // A rerun on part of the data was handed to the driver from a run whose folder the program
    // made: the rerun's folder lies inside it, and the rerun's last window removes this one.
    std::string rerunRoot;
};

MultiRunValues& MultiRun();

}  // namespace trov::app
