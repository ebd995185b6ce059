#include "cluster/fragment/run.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "cluster/engine/engine_dialogs.h"
#include "cluster/engine/files.h"
#include "cluster/engine/mtrov.h"
#include "cluster/fragment/dendrogram.h"
#include "cluster/fragment/files.h"
#include "cluster/fragment/geometry.h"
#include "cluster/fragment/mmds.h"
#include "cluster/fragment/progress.h"
#include "cluster/fragment/variables.h"
#include "platform/fixed_field.h"

namespace dtrov {

namespace {

using trovclus::OpenStatus;

void Wait(const RunState& r) { trovclus::PauseForBar(r.E.StartWaitSeconds); }

void LogCpuTime(RunState& r) {
    const double seconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    r.LogBlank();
    r.Log(" Current cpu time is " + trov::FixedF(seconds, 8, 2) + "s");
}

void MarkEveryFile(RunState& r) { r.E.KeepFlags.fill(1); }

// A failed step: its error-log line and message; the run goes to its end.
void Failed(RunState& r, const std::string& line, const std::string& message) {
    r.ErrorLog(line);
    r.Message(message);
}

// The slots of the result files a pass writes.
constexpr int kResultSlots[] = {kDendrogramSlot, kMmdsSlot,      kScreeSlot,      kMembershipSlot,
                                kSilhouetteSlot, kBriefReportSlot, kLongReportSlot, kDataMatrixSlot};

// The silhouettes of the pass, and its closing lines.
void SilhouetteStep(RunState& r) {
    SILHOUETTES(r);
    if (r.Status == 1) {
        Failed(r, " Error running silhouettes calculations", "Error running silhouettes");
    } else {
        r.LogBlank();
        r.Log(" Silhouettes complete.");
        LogCpuTime(r);
    }
}

void RunDendrogram(RunState& r, bool resultFile) {
    r.E.ProgressStage = 2;
    UPDATE_PROGRESS_BAR(r);
    int method = r.Control.method;
    DENDROGRAM(r, method);
    if (resultFile) {
        auto& u = r.E.Units;
        u.Rewind(kResultSlot);
        u.Write(kResultSlot, trov::FixedF(r.CutValue, 10, 5));
        u.Write(kResultSlot, trov::FixedI(r.NClust, 8));
        u.EndFile(kResultSlot);
        // Written before the step's status is looked at: a failed tree leaves its values too.
        r.MarkWritten(kResultSlot);
    }
}

}  // namespace

bool ReadControlFile(RunState& r) {
    auto& u = r.E.Units;
    std::string line;
    if (!u.ReadLine(kControlSlot, line)) return false;  // line 1: the folder, not read
    auto whole = [&](std::int32_t& v) { return u.ReadInts(kControlSlot, &v, 1) == trovclus::ReadResult::Ok; };
    auto real = [&](float& v) { return u.ReadReals(kControlSlot, &v, 1) == trovclus::ReadResult::Ok; };
    ControlValues& c = r.Control;
    return whole(c.method) && whole(c.verbose) && whole(c.debug) && real(c.cutLevel) && whole(c.dendrogramOnly) &&
           whole(c.guard) && whole(c.columnX) && whole(c.columnY) && whole(c.treeHeader) && real(c.spare1) &&
           real(c.spare2);
}

void CLUSTERF(RunState& r) {
    auto& e = r.E;
    auto& u = e.Units;
    e.KeepFlags.fill(0);
    e.LogUnit = kLogSlot;
    const ControlValues& c = r.Control;

    if (c.columnX > 0 && c.columnY > 0) {
        SCATTER_PLOT(r, c.columnX, c.columnY);
        return;
    }

    r.Rerun = trovclus::Exists("update.dat");
    e.ProgressShown = true;
    e.Verbose = c.verbose != 0 || c.debug != 0;
    e.RedoDendrogram = c.dendrogramOnly != 0;
    const bool dendrogramOnly = e.RedoDendrogram;
    if (!r.Rerun && !dendrogramOnly) {
        CREATE_PROGRESS_BAR(r);
        Wait(r);
        e.ProgressStage = 0;
        UPDATE_PROGRESS_BAR(r);
    } else if (r.Rerun) {
        CREATE_PROGRESS_BAR_RERUN(r);
        Wait(r);
    } else {
        e.ProgressShown = false;
    }

    trovclus::REMOVE_TMP(e);
    u.Open(kErrorSlot, "errorlog.txt", OpenStatus::Unknown, true);

    // The objects' pass first; only the variables pass (or a re-run of its silhouettes) sets it.
    r.VariablesPass = false;
    // The last step of the variables pass (alone in a re-run started in a variables folder).
    bool variablesSilhouettes = false;
    [&] {
        OPEN_FILES(r);
        if (r.Status == 1) return Failed(r, " Error generating distance matrix", "Error generating distance matrix");
        if (dendrogramOnly && c.guard == 0) {
            // No cluster count to cut at: the run ends, and the files it opened but did not
            // write go at the close like those of any other failed run.
            r.Status = 1;
            return;
        }
        GET_READY(r);
        if (r.Status == 1) return Failed(r, " Error running data setup", "Error running data setup");

        if (dendrogramOnly) {
            r.LogBlank();
            r.Log(" Re-running the dendrogram module.");
            MarkEveryFile(r);
            // The tree is cut where the main program's last clustering was.
            r.NClust = c.guard;
        } else if (r.Rerun) {
            MarkEveryFile(r);
            r.LogBlank();
            r.Log(" Re-running the silhouettes module.");
            if (trovclus::Exists("variables.dat")) {
                OPEN_FILES_V2(r);
                r.VariablesPass = true;
                variablesSilhouettes = true;
                return;
            }
        } else {
            MMDS(r);
            if (r.Status == 1) return Failed(r, " Error running MMDS calculations", "Error running MMDS calculations");
            r.LogBlank();
            r.Log(" MMDS complete.");
            LogCpuTime(r);
        }
        if (!r.Rerun || dendrogramOnly) {
            RunDendrogram(r, true);
            if (r.Status == 1)
                return Failed(r, " Error running dendrogram calculations", "Error running dendrogram calculations");
            LogCpuTime(r);
        }
        if (r.Rerun) {
            UPDATE_PROGRESS_BAR_RERUN(r);
        } else {
            e.ProgressStage = 3;
            UPDATE_PROGRESS_BAR(r);
        }
        SilhouetteStep(r);
        CLOSE_FILES(r, true);
        trovclus::CLOSE_LOGFILE(e);

        if (r.NoVariablesPass) return;
        r.VariablesPass = true;
        READ_CCDC(r, r.Status);
        if (r.Status == 1) return Failed(r, " Error reading data matrix", " Error reading data matrix");
        r.N = r.NCols;
        std::error_code ec;
        r.SavedFolder = std::filesystem::current_path(ec).string();
        int status = 0;
        trovclus::CREATE_DIRECTORY(e, "Variables", status);
        if (status != 0) return Failed(r, " Error creating Variables folder", "Error creating Variables folder");
        GOTO_DIRECTORY("Variables", status);
        if (status != 0) return Failed(r, " Error entering Variables folder", "Error entering Variables folder");
        // The variables' results count as written only once this pass writes them.
        for (int slot : kResultSlots) e.KeepFlags[static_cast<std::size_t>(slot)] = 0;
        OPEN_FILES_V2(r);
        PrepareVariablesSpace(r);
        r.Status = 0;
        // The objects' results are on disk; the variables' matrices replace them.
        r.First = RealMatrix();
        r.Second = RealMatrix();
        MMDS(r);
        if (r.Status == 1) return Failed(r, " Error running MMDS calculations", "Error running MMDS calculations");
        RunDendrogram(r, false);
        if (r.Status == 1)
            return Failed(r, " Error running dendrogram calculations", "Error running dendrogram calculations");
        LogCpuTime(r);
        variablesSilhouettes = true;
    }();
    if (variablesSilhouettes) {
        SILHOUETTES(r);
        if (r.Status == 1) Failed(r, " Error running silhouettes calculations", "Error running silhouettes");
        e.BaseFolder = r.SavedFolder;
        trovclus::GO_BACK(e);
    }

    CLOSE_PROGRESS_BAR(r);
    trovclus::CLOSE_LOGFILE(e);
    CLOSE_FILES(r, false);
}

void RunDtrov(RunState& r) {
    auto& u = r.E.Units;
    if (!trovclus::Exists("clustering.dat")) {
        r.Message("No input file found");
        return;
    }
    if (!u.Open(kControlSlot, "clustering.dat", OpenStatus::Old) || !ReadControlFile(r)) {
        r.Message("Incomplete input file");
        u.Close(kControlSlot, false);
        return;
    }
    CLUSTERF(r);
    u.Close(kErrorSlot, true);
    // Its disappearance tells the waiting main program that the run has finished.
    u.Close(kControlSlot, false);
}

void RUN_DTROV() {
    auto r = std::make_unique<RunState>();
    RunDtrov(*r);
    r.reset();
    std::exit(0);
}

}  // namespace dtrov
