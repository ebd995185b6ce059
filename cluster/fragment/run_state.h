#pragma once
// The run state of the fragment cluster program: the values of the control file, the switches
// and results that its routines share, and the engine state that holds its file set. The
// engine's routines serve this program unchanged: its file slots are the engine's units, its
// WRITTEN flags the engine's keep flags, and the engine's switches carry VERBOSE and
// DENDROGRAM_ONLY.

#include <cstdint>
#include <string>
#include <vector>

#include "cluster/engine/arrays.h"
#include "cluster/engine/dendrogram.h"
#include "cluster/engine/engine_state.h"
#include "cluster/engine/units.h"

namespace dtrov {

using trovclus::IntMatrix;
using trovclus::IntVector;
using trovclus::RealMatrix;
using trovclus::RealVector;

// Objects (and columns) a run takes at most.
inline constexpr int kCapacity = 4000;

// File slots. Both file sets share the numbers; the variables set keeps its labels on 40.
inline constexpr int kControlSlot = 4;                             // "clustering.dat"
inline constexpr int kLogSlot = trovclus::kLogUnit;                // "TROVlog.txt"
inline constexpr int kErrorSlot = trovclus::kErrorUnit;            // "errorlog.txt"
inline constexpr int kPlotSlot = 20;                               // "linear_plot.dat"
inline constexpr int kCorrelationSlot = trovclus::kCorrelationUnit;  // "correlations.txt"
inline constexpr int kDendrogramSlot = trovclus::kDendrogramUnit;  // "dendrogram.dat"
inline constexpr int kMmdsSlot = trovclus::kMmdsUnit;              // "mmds.dat"
inline constexpr int kScreeSlot = trovclus::kScreeUnit;            // "scree.dat"
inline constexpr int kMembershipSlot = trovclus::kMembershipUnit;  // "membership.dat" or "update.dat"
inline constexpr int kSilhouetteSlot = trovclus::kSilhouetteUnit;  // "silhouettes.dat"
inline constexpr int kBriefReportSlot = trovclus::kBriefReportUnit;  // "brief_report.tmp"
inline constexpr int kLongReportSlot = trovclus::kLongReportUnit;    // "long_report.tmp"
inline constexpr int kCutPointsSlot = trovclus::kCutPointsUnit;      // "cut_points.dat"
inline constexpr int kDataMatrixSlot = trovclus::kDataMatrixUnit;    // "generate_matrix.dat"; variables set: "labels.dat"
inline constexpr int kLabelsSlot = 41;                             // "labels.dat" of the standard set
inline constexpr int kResultSlot = 50;                             // "cluster_output.dat"
inline constexpr int kCovarianceSlot = 51;                         // "covariance.txt"
inline constexpr int kVariablesSlot = 88;                          // "variables.dat"
inline constexpr int kExtraSlot = 89;                              // "new_data.dat"

// Lines 2 to 12 of "clustering.dat".
struct ControlValues {
    std::int32_t method = 0;          // 2: linkage method
    std::int32_t verbose = 0;         // 3
    std::int32_t debug = 0;           // 4
    float cutLevel = 0.0f;            // 5: read, not used
    std::int32_t dendrogramOnly = 0;  // 6
    std::int32_t guard = 0;           // 7: the last cluster count of the main program
    std::int32_t columnX = 0;         // 8
    std::int32_t columnY = 0;         // 9
    std::int32_t treeHeader = 0;      // 10: written into the header of "dendrogram.dat"
    float spare1 = 0.0f;              // 11
    float spare2 = 0.0f;              // 12
};

struct RunState {
    // The file set (E.Units), WRITTEN (E.KeepFlags), VERBOSE (E.Verbose), DENDROGRAM_ONLY
    // (E.RedoDendrogram), LABELS_PRESENT (E.LabelsPresent), the progress bar and the
    // seconds waited after it is made (tests set 0).
    trovclus::EngineState E;
    ControlValues Control;

    bool Rerun = false;  // "update.dat" existed when the analysis began
    bool VariablesPass = false;
    bool NoVariablesPass = false;
    bool DataMatrixPresent = false;
    bool ExtraData = false;

    int N = 0;
    int NClust = 0;
    float CutValue = 0.0f;
    int Status = 0;
    std::string SavedFolder;

    // The data matrix.
    int NRows = 0;
    int NCols = 0;
    int NExtra = 0;
    std::vector<std::string> RowLabels;     // 12 characters each
    std::vector<std::string> ColumnLabels;  // 12 characters each
    std::vector<float> ExtraRows;           // NExtra rows of NCols values
    RealMatrix DataRows;                    // NRows x NCols, as the variables pass reads them

    // The analysis matrices, each N x N once a pass knows N.
    RealMatrix First;
    RealMatrix Second;
    RealMatrix Coordinates;  // N x 6
    IntVector ClusterSizes;
    IntMatrix Membership;
    // The joins of the last tree, join s at index s.
    std::vector<trovclus::JoinRecord> Joins;

    // The fit of metric scaling: the magnitudes of Pearson's and Spearman's coefficients of
    // the displayed against the observed distances.
    float FitPearson = 1.0f;
    float FitSpearman = 1.0f;

    // The straight line of the last scatter plot.
    float FitA = 0.0f, FitB = 0.0f, FitSeA = 0.0f, FitSeB = 0.0f, FitR = 0.0f;
    std::vector<float> FitX, FitY;

    // QL steps one eigenvalue may take before metric scaling turns to Jacobi rotations.
    int QlStepLimit = 1000;

    void Log(std::string_view line) { E.Log(line); }
    void LogBlank() { E.LogBlank(); }
    // An error-log line; marks the error log written.
    void ErrorLog(std::string_view line) { E.ErrorLog(line); }
    void Message(std::string_view text) { E.Message(text, "dTROV Error"); }
    void MarkWritten(int slot) { E.KeepFlags[static_cast<std::size_t>(slot)] = 1; }
    bool Written(int slot) const { return E.KeepFlags[static_cast<std::size_t>(slot)] != 0; }
};

// Dissimilarity of a value s of "correlations.txt": 1 - |s| for the objects, 0.5 - 0.5 s for
// the variables (whose values are correlations).
void ToDissimilarities(const RunState& r, RealMatrix& m, int n);

}  // namespace dtrov
