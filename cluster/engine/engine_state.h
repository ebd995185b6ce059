#pragma once
// The run state that every module of the engine shares: the switches of one clusterF call,
// the file set on its fixed handles, the work matrices (sized to the pass's pattern count,
// not to the capacity), and the results that one module leaves for the next.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cluster/engine/arrays.h"
#include "cluster/engine/multi_dataset_state.h"
#include "cluster/engine/prepared_eigen.h"
#include "cluster/engine/units.h"

namespace trovclus {

// One entry of the member list that the silhouettes and the dendrogram choice share.
struct ClusterMember {
    std::int32_t pattern = 0;
    std::int32_t cluster = 0;
    float silhouette = 0.0f;
};

class TreeBank;

struct EngineState {
    // --- switches of the call ---
    bool Verbose = false;
    bool Debug = false;
    bool RedoDendrogram = false;
    int FullAnalysis = 1;
    bool Procrustes = true;
    bool ProcrustesScaling = true;
    bool Rerun = false;          // "update.dat" existed when the call began
    bool QualityControl = false; // "qtrov.dat" exists
    int LogUnit = kLogUnit;
    // Seconds waited after a progress bar window is put on screen, long enough to be seen.
    double StartWaitSeconds = 0.1;
    // A file of the call could not be created or written: the call reports failure.
    bool WriteFailed = false;
    // Wall-clock seconds of each module of the call, in the order they ran.
    std::vector<std::pair<std::string, double>> ModuleSeconds;

    // --- files ---
    UnitTable Units;
    // One flag per handle 0..100: 1 when the module writing that handle completed its file;
    // closing keeps flagged result files and deletes the others.
    std::array<int, 101> KeepFlags{};
    bool MatrixGenerated = false;  // this pass built "correlations.txt" from a data matrix
    bool DataMatrixMode = false;
    // Row labels of the last data matrix read, for "labels.dat".
    bool LabelsPresent = false;
    std::vector<std::string> PatternLabels;

    // --- multi-dataset run (set by the preparation of several data sets) ---
    bool MultiDataSetRun = false;
    std::string ProgressLabel = "ZenTROV2";
    std::string BaseFolder;
    int FolderCount = 1;
    std::vector<std::string> FolderName;  // folder k at index k - 1
    IntVector FolderStatus;
    IntVector ClusterCount;
    int AnalysisMode = 0;
    int DataSetCount = 0;
    int EntryCount = 0;
    int IndscalStartSwitch = 0;
    MultiDataSetState Multi;
    ScalingState Scaling;

    // The values of the correlation unit as last read whole (n x n, column-major), with the
    // unit's version then: a run reads the same file many times.
    struct ReadValues {
        std::uint64_t version = 0;
        int n = 0;
        LargeVector<float> values;
    } CorrelationValues;

    // --- patterns ---
    int PatternCount = 0;  // N
    int NonCrystallineCount = 0;
    bool NoFlagsFile = true;
    Array1<std::uint8_t> AmorphousFlags;  // one per pattern number 1..N
    bool DebugMatrixPrinted = false;

    // --- extra information blended into the correlations ---
    bool ExtraDataOn = false;
    float ExtraWeight = 0.0f;
    int ExtraItemCount = 0;
    IntMatrix ExtraItems;       // item i of pattern k at (i, k)
    RealMatrix AdditionalMatrix;

    // --- work areas, each N x N (or N x 3, N x 6) once the pass knows N ---
    RealMatrix CorrelationMatrix;
    RealMatrix InputMatrixCopy;
    RealMatrix ReducedMatrixCopy;
    RealMatrix WorkMatrix;
    RealMatrix SecondWorkMatrix;
    RealMatrix CoordinateDistances;
    RealMatrix PlotCoordinates;             // N x 6
    RealMatrix ReferenceCoordinates;        // N x 3
    RealMatrix ReducedReferenceCoordinates; // N x 3
    RealMatrix AlignedCoordinates;          // N x 3, the display being turned
    RealVector SingularValues;
    // Eigen solutions of the displays made ahead of need (the pre-scan's for a symmetric
    // matrix, and those started before it); the display modules take them. Off, every
    // module solves its own (the results are the same; tests compare the two).
    PreparedEigen Prepared;
    bool SolveAhead = true;
    // The trees of the method choice, made ahead beside the displays (with SolveAhead).
    std::shared_ptr<TreeBank> Trees;
    RealVector Eigenvalues;
    RealVector WorkVectorE;
    RealVector WorkVectorS;
    IntVector PatternNumbers;
    IntMatrix ClusterMembership;            // N x N labels of the agglomerations
    RealMatrix PlotPoints;                  // N x 4: x, y, z and the cluster number
    std::vector<ClusterMember> ClusterMemberList;

    // --- results ---
    std::array<float, 17> FitStatistics{};   // 1..16
    std::array<int, 21> ClusterEstimates{};  // 1..20
    int ClusterNumber = 0;
    float CutValue = 0.0f;
    std::array<int, 3> ClusterRange{};       // 1..2
    int ModuleStatus = 0;

    // --- progress bar ---
    int ProgressStage = 0;
    int ProgressPosition = 0;
    int ProgressStep = 0;
    bool ProgressShown = false;

    // Sizes every work area for n patterns (n within the capacity).
    void SizeFor(int n);

    // Run-log and error-log lines; an error-log line marks the error log as written.
    void Log(std::string_view line) { Units.Write(LogUnit, line); }
    void LogBlank() { Units.Write(LogUnit, ""); }
    void ErrorLog(std::string_view line) {
        Units.Write(kErrorUnit, line);
        KeepFlags[kErrorUnit] = 1;
    }
    // A message box of the Dialogs library.
    void Message(std::string_view text, std::string_view title);
    // Writes the run log and the error log through to their files (so that a crash leaves the
    // log up to here), then reports every file that could not be written since the last
    // check: a line in the error log for each, and WriteFailed.
    void CheckWrites();
};

// The library's one state: the engine is not re-entrant.
EngineState& Engine();

// A module this build does not carry yet reports its failure in the error log; the caller
// then takes the failure status the module defines.
void ReportUnavailable(EngineState& e, std::string_view routine);

}  // namespace trovclus
