#include "cluster/engine/cluster.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>

#include "cluster/engine/amorphous.h"
#include "cluster/engine/choose_dendrogram.h"
#include "cluster/engine/correlation.h"
#include "cluster/engine/count_clusters.h"
#include "cluster/engine/datacheck.h"
#include "cluster/engine/dendrogram.h"
#include "cluster/engine/files.h"
#include "cluster/engine/fuzzy.h"
#include "cluster/engine/indscal.h"
#include "cluster/engine/large_blocks.h"
#include "cluster/engine/mmds.h"
#include "cluster/engine/mst.h"
#include "cluster/engine/mtrov.h"
#include "cluster/engine/pca.h"
#include "cluster/engine/procrustes.h"
#include "cluster/engine/progress.h"
#include "cluster/engine/qtrov.h"
#include "cluster/engine/silhouettes.h"
#include "cluster/engine/symmetric_eigen.h"
#include "cluster/engine/text_fields.h"
#include "cluster/engine/tree_bank.h"
#include "platform/fixed_field.h"

namespace trovclus {

namespace {

enum class PassEnd {
    Close,    // close the folder's files and logs
    Discard,  // a combination given up: nothing of the folder survives
    StopRun,  // files already closed; no further folder
};

// Ends one module after another: its wall-clock time goes into ModuleSeconds, the logs are
// written through to their files and files that could not be written are reported.
class ModuleClock {
public:
    explicit ModuleClock(EngineState& e) : e_(e), start_(std::chrono::steady_clock::now()) {}
    void End(const char* module) {
        const auto now = std::chrono::steady_clock::now();
        e_.ModuleSeconds.emplace_back(module, std::chrono::duration<double>(now - start_).count());
        e_.CheckWrites();
        start_ = std::chrono::steady_clock::now();
    }

private:
    EngineState& e_;
    std::chrono::steady_clock::time_point start_;
};

void Stage(EngineState& e, int stage) {
    e.ProgressStage = stage;
    UPDATE_PROGRESS_BAR(e, e.ProgressLabel);
}

void RerunStage(EngineState& e, int stage) {
    e.ProgressStage = stage;
    UPDATE_PROGRESS_BAR_RERUN(e, e.ProgressLabel);
}

void KeepEverything(EngineState& e) {
    for (int u = 1; u <= 100; ++u) e.KeepFlags[static_cast<std::size_t>(u)] = 1;
}

// Principal components, metric scaling and their alignment (full runs only).
void AnalyseDisplays(EngineState& e, ClusterArguments& a, int n, int m, ModuleClock& clock, int& status) {
    const bool reduced = !e.MultiDataSetRun && e.NonCrystallineCount > 0;
    auto& fit = e.FitStatistics;
    int estimate = 0;
    int scratch = 0;

    // Principal components, part 1: only the estimate is used.
    Stage(e, 2);
    PCA(e, e.CorrelationMatrix, e.CoordinateDistances, e.WorkMatrix, e.Eigenvalues, e.WorkVectorE,
        e.WorkVectorS, e.PatternNumbers, n, estimate, 1, 0, status);
    RESTORE_DISTANCE(e.CorrelationMatrix, e.InputMatrixCopy, n);
    if (reduced) {
        REDUCE_MATRIX(e, e.CorrelationMatrix, e.WorkMatrix, n, scratch);
        CopyBlock(e.CorrelationMatrix, e.ReducedMatrixCopy, m);
        PCA(e, e.CorrelationMatrix, e.CoordinateDistances, e.WorkMatrix, e.Eigenvalues, e.WorkVectorE,
            e.WorkVectorS, e.PatternNumbers, m, estimate, 1, 1, status);
        RESTORE_DISTANCE(e.CorrelationMatrix, e.InputMatrixCopy, n);
    }
    if (status == 0) e.ClusterEstimates[1] = estimate;
    clock.End("principal components, part 1");

    // Principal components, part 2: the display and its fit to the input dissimilarities.
    Stage(e, 3);
    PCA(e, e.CorrelationMatrix, e.CoordinateDistances, e.WorkMatrix, e.Eigenvalues, e.WorkVectorE,
        e.WorkVectorS, e.PatternNumbers, n, estimate, 2, 0, status);
    int pcaStatus = status;
    RESTORE_DISTANCE(e.CorrelationMatrix, e.InputMatrixCopy, n);
    GENERATE_PCA_COORDS(e, e.CorrelationMatrix, e.WorkMatrix, e.PlotCoordinates, n);
    GEN_DISTANCE_MATRIX(e, e.PlotCoordinates, e.CoordinateDistances, n);
    float r = 0.0f, p = 0.0f;
    CORRELATION(r, p, e.CoordinateDistances.view(), e.CorrelationMatrix.view(), n, status);
    fit[1] = p;
    fit[9] = std::fabs(r);
    SPEARMAN(e.CoordinateDistances.view(), e.CorrelationMatrix.view(), n, r, p, status);
    fit[3] = p;
    fit[11] = std::fabs(r);
    OUT_PCA_COORDS(e, e.PlotCoordinates, n, kPcaUnit, e.PatternNumbers, 0);
    GET_REFERENCE_COORDS(e, kPcaUnit, e.ReferenceCoordinates, n, status);
    if (reduced) {
        CopyBlock(e.ReducedMatrixCopy, e.CorrelationMatrix, m);
        PCA(e, e.CorrelationMatrix, e.CoordinateDistances, e.WorkMatrix, e.Eigenvalues, e.WorkVectorE,
            e.WorkVectorS, e.PatternNumbers, m, estimate, 2, 1, status);
        pcaStatus = status;
        GENERATE_PCA_COORDS(e, e.CorrelationMatrix, e.WorkMatrix, e.PlotCoordinates, m);
        RESTORE_DISTANCE(e.CorrelationMatrix, e.InputMatrixCopy, n);
        GEN_DISTANCE_MATRIX(e, e.PlotCoordinates, e.CoordinateDistances, m);
        CORRELATION(r, p, e.CoordinateDistances.view(), e.ReducedMatrixCopy.view(), m, status);
        fit[2] = p;
        fit[10] = std::fabs(r);
        SPEARMAN(e.CoordinateDistances.view(), e.ReducedMatrixCopy.view(), m, r, p, status);
        fit[4] = p;
        fit[12] = std::fabs(r);
        OUT_PCA_COORDS(e, e.PlotCoordinates, m, kPcaNaUnit, e.PatternNumbers, 1);
        GET_REFERENCE_COORDS(e, kPcaNaUnit, e.ReducedReferenceCoordinates, m, status);
    }
    if (pcaStatus == 0) e.ClusterEstimates[2] = estimate;
    CPU_TIME_LINE(e);
    clock.End("principal components, part 2");

    // Metric scaling, then the weaker display is turned onto the better one.
    Stage(e, 4);
    MMDS(e, e.CorrelationMatrix, e.PlotCoordinates, e.WorkMatrix, e.CoordinateDistances,
         e.InputMatrixCopy, e.PatternNumbers, n, 1, estimate, kMmdsUnit, 0, false, status);
    const int mmdsStatus = status;
    if (e.MultiDataSetRun) OUT_MMDS_COORDS_INDSCAL(e, e.PlotCoordinates, n, kIndscalStartUnit);
    if (fit[13] + fit[15] > fit[9] + fit[11]) {
        GET_REFERENCE_COORDS(e, kMmdsUnit, e.ReferenceCoordinates, n, scratch);
        PROCRUSTES(e, e.ReferenceCoordinates, e.PlotCoordinates, e.InputMatrixCopy,
                   e.CoordinateDistances, n, kPcaUnit, 1, 3, status);
    } else {
        PROCRUSTES(e, e.ReferenceCoordinates, e.PlotCoordinates, e.InputMatrixCopy,
                   e.CoordinateDistances, n, kMmdsUnit, 5, 7, status);
    }
    if (e.MultiDataSetRun) OUT_MMDS_COORDS_INDSCAL(e, e.PlotCoordinates, n, kIndscalStartUnit);
    if (status == 0 && mmdsStatus == 0) e.ClusterEstimates[3] = estimate;
    if (reduced) {
        RESTORE_DISTANCE(e.CorrelationMatrix, e.InputMatrixCopy, n);
        CopyBlock(e.ReducedMatrixCopy, e.CorrelationMatrix, m);
        MMDS(e, e.CorrelationMatrix, e.PlotCoordinates, e.WorkMatrix, e.CoordinateDistances,
             e.ReducedMatrixCopy, e.PatternNumbers, m, 1, estimate, kMmdsNaUnit, 1, false, status);
        if (status == 0) e.ClusterEstimates[3] = estimate;
        if (fit[14] + fit[16] > fit[10] + fit[12]) {
            GET_REFERENCE_COORDS(e, kMmdsNaUnit, e.ReducedReferenceCoordinates, m, scratch);
            PROCRUSTES(e, e.ReducedReferenceCoordinates, e.PlotCoordinates, e.ReducedMatrixCopy,
                       e.CoordinateDistances, m, kPcaNaUnit, 2, 4, status);
        } else {
            PROCRUSTES(e, e.ReducedReferenceCoordinates, e.PlotCoordinates, e.ReducedMatrixCopy,
                       e.CoordinateDistances, m, kMmdsNaUnit, 6, 8, status);
        }
        RESTORE_DISTANCE(e.CorrelationMatrix, e.InputMatrixCopy, n);
    }
    OUTPUT_CORRELATIONS(e, a.preferredPlot);
    CPU_TIME_LINE(e);
    clock.End("metric scaling and alignment");
}

// The eigenproblems of the principal components of the transformed matrix and of metric
// scaling depend on the input matrix alone: they are started on threads of their own beside
// the pre-scan, which solves the third (small runs gain nothing by it). Returns the
// distances they work from (null when none are started).
std::shared_ptr<const RealMatrix> StartDisplaySolutions(EngineState& e, int n) {
    constexpr int kAhead = 100;
    if (n < kAhead || !e.SolveAhead) return nullptr;
    auto distances = std::make_shared<RealMatrix>(n, n);
    RESTORE_DISTANCE(*distances, e.InputMatrixCopy, n);
    using Kind = PreparedEigen::Kind;
    const int threads = SideBySideThreads();
    e.Prepared.Start(Kind::Transformed, distances, n, [distances, n, threads] {
        PreparedEigen::Solution s;
        auto solver = std::make_shared<SymmetricEigen>();
        solver->SetThreads(threads);
        {
            // Given back before the long solve, for the matrices made meanwhile.
            RealMatrix scratch(n, n);
            if (!TransformedProducts(*distances, scratch, n, solver->Matrix(n))) return s;
        }
        s.status = solver->Solve(true);
        s.solver = std::move(solver);
        return s;
    });
    e.Prepared.Start(Kind::ScalarProducts, distances, n, [distances, n, threads] {
        PreparedEigen::Solution s;
        auto solver = std::make_shared<SymmetricEigen>();
        solver->SetThreads(threads);
        ScalarProducts(*distances, n, 1, solver->Matrix(n));
        s.status = solver->Solve(true);
        s.solver = std::move(solver);
        return s;
    });
    return distances;
}

// True when the n x n block is symmetric, element for element.
bool Mirrored(const RealMatrix& m, int n) {
    for (int b = 2; b <= n; ++b)
        for (int a = 1; a < b; ++a)
            if (!(m(a, b) == m(b, a))) return false;
    return true;
}

// The trial trees of the method choice depend on the input alone: with the method left open
// they are made from one distance matrix on threads of their own beside the displays. Runs
// whose logs list the joins, runs with non-crystalline patterns and runs that blend extra
// information into the correlations build them as they go. displays: the distances of the
// display solutions, or null.
void StartTrees(EngineState& e, int method, int m, const std::shared_ptr<const RealMatrix>& displays) {
    constexpr int kAhead = 100;
    if (method >= 0 || !e.SolveAhead || e.Verbose || e.Debug || e.NonCrystallineCount != 0 || e.ExtraDataOn ||
        m < kAhead)
        return;
    float largest = -999.9f;
    std::shared_ptr<const RealMatrix> distances;
    if (displays && m == e.PatternCount && displays->rows() == m && Mirrored(*displays, m)) {
        // The input copy holds what the tree would read from the file in this pass (all
        // patterns crystalline, nothing blended in), and the displays' 1 - |r| of it are then
        // the tree's distances: one matrix serves both.
        for (int b = 1; b <= m; ++b)
            for (int a = 1; a <= m; ++a) largest = std::max(largest, e.InputMatrixCopy(a, b));
        distances = displays;
    } else {
        auto own = std::make_shared<RealMatrix>(m, m);
        // Only the reduced analysis needs a scratch matrix, and it builds its trees as it goes.
        RealMatrix noScratch;
        int status = 0;
        LoadTreeMatrix(e, *own, noScratch, m, true, status);
        if (status != 0) return;
        for (int b = 1; b <= m; ++b)
            for (int a = 1; a <= m; ++a) largest = std::max(largest, (*own)(a, b));
        for (int b = 1; b <= m; ++b)
            for (int a = 1; a <= m; ++a) (*own)(a, b) = 1.0f - std::fabs((*own)(a, b));
        SYMMETRISE(*own, m);
        distances = std::move(own);
    }
    if (!e.Trees) e.Trees = std::make_shared<TreeBank>();
    e.Trees->Start(distances, m, e.Units.Version(kCorrelationUnit), largest);
}

// The trees made ahead, when they are those of these m patterns as the file now holds them.
TreeBank* BankedTrees(EngineState& e, int m) {
    if (!e.Trees || e.Verbose || e.Debug || e.NonCrystallineCount != 0 || e.ExtraDataOn) return nullptr;
    return e.Trees->Holds(m, e.Units.Version(kCorrelationUnit)) ? e.Trees.get() : nullptr;
}

void ClearTrees(EngineState& e) {
    if (e.Trees) e.Trees->Clear();
}

// The file set and the run log of a folder, each checked for files it could not write.
void CloseFolderFiles(EngineState& e) {
    CLOSE_FILES(e);
    e.CheckWrites();
    CLOSE_LOGFILE(e);
    e.CheckWrites();
}

// Steps of one result folder k, up to (not including) its closing.
PassEnd RunPass(EngineState& e, ClusterArguments& a, int method, int k, int& status) {
    int n = 0;
    ModuleClock clock(e);
    if (e.MultiDataSetRun) {
        const std::string name = TrimRight(e.FolderName[static_cast<std::size_t>(k - 1)]);
        GOTO_DIRECTORY(e, TrimRight(e.BaseFolder) + "/" + name, status);
        if (status != 0) return PassEnd::Close;
        OPEN_FILES(e, n, status);
        std::string label = name;
        for (char& c : label)
            if (c == '&') c = '+';
        e.ProgressLabel = label;
        WRITE_TITLE(e, k);
        WRITE_REPORT_HEADERS(e, k);
    } else {
        OPEN_FILES(e, n, status);
    }
    e.PatternCount = n;
    if (status != 0) {
        a.clusters = -999;
        return PassEnd::Close;
    }
    const int m = n - e.NonCrystallineCount;

    if (e.AnalysisMode == 0 && k > e.DataSetCount) {
        SINDSCAL(e, e.CorrelationMatrix, e.InputMatrixCopy, e.PlotCoordinates, n, status);
        if (k <= e.FolderStatus.size()) e.FolderStatus(k) = status == 0 ? 1 : (status == 1 ? 0 : 2);
        if (status > 0) return status == 2 ? PassEnd::Discard : PassEnd::Close;
    }
    if (e.RedoDendrogram && a.clusters == 0) {
        status = 1;
        a.clusters = -999;
        return PassEnd::Close;
    }

    e.FitStatistics.fill(0.0f);
    e.ProgressStage = 1;
    if (e.Rerun) UPDATE_PROGRESS_BAR_RERUN(e, e.ProgressLabel);
    else UPDATE_PROGRESS_BAR(e, e.ProgressLabel);
    UPDATE_PROGRESS_BAR(e, e.ProgressLabel);

    INPUT_CC_MX(e, e.CorrelationMatrix, e.InputMatrixCopy, n, e.ProgressLabel, status);
    if (status != 0) {
        a.clusters = -999;
        return PassEnd::Close;
    }
    clock.End("input");

    bool toSilhouettes = false;
    if (e.RedoDendrogram) {
        e.ClusterNumber = a.clusters;
        e.LogBlank();
        e.Log(" Re-running the dendrogram module.");
        KeepEverything(e);
    } else if (e.Rerun) {
        KeepEverything(e);
        e.LogBlank();
        e.Log(" Re-running the silhouettes and fuzzy clustering modules.");
        toSilhouettes = true;
    } else {
        const auto displays = StartDisplaySolutions(e, n);
        StartTrees(e, method, m, displays);
        PRE_SCAN(e, e.CorrelationMatrix, e.InputMatrixCopy, e.WorkMatrix, e.SingularValues, n, status);
        if (status != 0) {
            a.clusters = -999;
            return PassEnd::Close;
        }
        if (e.Verbose) {
            e.LogBlank();
            e.Log(" Input data checking complete.");
            CPU_TIME_LINE(e);
        }
        clock.End("pre-scan");
        AnalyseDisplays(e, a, n, m, clock, status);
        e.Prepared.Clear();

        // The number of clusters.
        Stage(e, 5);
        if (n > 2) {
            GET_RANGE(e, e.ClusterRange[1], e.ClusterRange[2], m, e.ClusterEstimates[3]);
            READ_CORRELATION_MATRIX(e, e.CorrelationMatrix, n, status);
            int scratch = 0;
            REDUCE_MATRIX(e, e.CorrelationMatrix, e.WorkMatrix, n, scratch);
            int entry = 4;
            CUT(e, e.CorrelationMatrix, m, e.ClusterEstimates, entry, e.ClusterRange[1], e.ClusterRange[2],
                e.ClusterNumber, e.ModuleStatus, 0, e.ProgressLabel);
            if (k <= e.ClusterCount.size()) e.ClusterCount(k) = e.ClusterNumber;
        }
        a.clusters = e.ClusterNumber;
        CPU_TIME_LINE(e);
        clock.End("number of clusters");
    }

    if (!toSilhouettes) {
        float largest = 0.0f;
        int useMethod = method;
        if (method < 0) {
            Stage(e, 6);
            const int choice = method != -1 ? 1 : 0;
            e.Units.Rewind(kCutPointsUnit);
            int trialMethod = 1;
            TreeBank* bank = BankedTrees(e, m);
            for (int t = 1; t <= 7; ++t) {
                if (bank) {
                    const TreeBank::Tree& tree = bank->Get(trialMethod);
                    TrialFromTree(e, trialMethod, tree.rec, tree.counts, tree.joins, bank->Largest(), largest,
                                  e.ClusterNumber, e.CutValue, e.ClusterRange[1], e.ClusterRange[2], status);
                } else {
                    DENDROGRAM(e, trialMethod, e.InputMatrixCopy, e.CorrelationMatrix, e.SecondWorkMatrix,
                               e.PatternNumbers, e.ClusterMembership, m, largest, e.ClusterNumber, e.CutValue,
                               e.ClusterRange[1], e.ClusterRange[2], a.preferredPlot, status, 1);
                }
                ++trialMethod;
            }
            e.Units.EndFile(kCutPointsUnit);
            e.Units.Rewind(kCutPointsUnit);
            clock.End("trial dendrograms");
            useMethod = CHOOSE_DENDROGRAM(e, e.InputMatrixCopy, e.CorrelationMatrix, choice, e.PatternNumbers,
                                          e.ClusterMembership, m, largest, a.clusters, a.preferredPlot,
                                          e.ModuleStatus);
            ClearTrees(e);
            CPU_TIME_LINE(e);
            clock.End("choice of the method");
        } else {
            Stage(e, 7);
        }
        Stage(e, 8);
        DENDROGRAM(e, useMethod, e.InputMatrixCopy, e.CorrelationMatrix, e.SecondWorkMatrix, e.PatternNumbers,
                   e.ClusterMembership, n, largest, e.ClusterNumber, e.CutValue, e.ClusterRange[1],
                   e.ClusterRange[2], a.preferredPlot, status, 0);
        if (e.RedoDendrogram && status != 0) {
            // The tree cannot give the number asked for: the earlier results stay as they
            // were and the host reports the failure, not a number the run did not make.
            a.clusters = -999;
            return PassEnd::Close;
        }
        a.cutLevel = e.CutValue;
        CPU_TIME_LINE(e);
        clock.End("final dendrogram");
        if (e.FullAnalysis == 0) {
            CLOSE_PROGRESS_BAR(e);
            CloseFolderFiles(e);
            return PassEnd::StopRun;
        }
    }

    const bool reduced = !e.MultiDataSetRun && e.NonCrystallineCount > 0;
    int scratch = 0;
    if (e.Rerun) RerunStage(e, 2);
    else Stage(e, 9);
    READ_CORRELATION_MATRIX(e, e.CorrelationMatrix, n, status);
    SILHOUETTES(e, e.CorrelationMatrix, n, e.ClusterNumber, 0, status);
    CPU_TIME_LINE(e);
    clock.End("silhouettes");

    if (e.Rerun) RerunStage(e, 3);
    else Stage(e, 10);
    READ_CORRELATION_MATRIX(e, e.CorrelationMatrix, n, status);
    if (reduced) REDUCE_MATRIX(e, e.CorrelationMatrix, e.WorkMatrix, n, scratch);
    FUZZY(e, e.CorrelationMatrix, e.ClusterNumber, m, 0, a.fuzzyOwnLimit, a.fuzzyOtherLimit, e.ModuleStatus);
    CPU_TIME_LINE(e);
    clock.End("fuzzy clusters");

    Stage(e, 11);
    READ_CORRELATION_MATRIX(e, e.CorrelationMatrix, n, status);
    if (reduced) REDUCE_MATRIX(e, e.CorrelationMatrix, e.WorkMatrix, n, scratch);
    if (m > 2) MINIMUM_SPANNING_TREE(e, e.CorrelationMatrix, e.ClusterMembership, m, e.ClusterNumber, 0);
    clock.End("spanning tree");
    if (e.MultiDataSetRun && e.Rerun) GO_BACK(e);
    CLOSE_PROGRESS_BAR(e);
    return PassEnd::Close;
}

void ClosePass(EngineState& e, bool discard) {
    e.Prepared.Clear();
    ClearTrees(e);
    if (e.MultiDataSetRun && discard) {
        e.Units.Close(e.LogUnit, false);
        for (int u = 13; u <= 50; ++u)
            if (u != 20) e.Units.Close(u, false);
    } else {
        CloseFolderFiles(e);
    }
    if (e.MultiDataSetRun) GO_BACK(e);
}

// The last step of every call: the error log is closed, and a file that could not be
// written makes the call a failure, whatever it computed.
void Finish(EngineState& e, ClusterArguments& a) {
    e.CheckWrites();
    ALL_DONE(e);
    e.CheckWrites();
    if (e.WriteFailed) a.clusters = -999;
    // The matrices a run dropped are not kept for the next one.
    large_blocks::ReleaseAll();
}

}  // namespace

void CPU_TIME_LINE(EngineState& e) {
    if (!e.Verbose) return;
    const double seconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    e.LogBlank();
    e.Log(" Current cpu time is " + trov::FixedF(seconds, 8, 2) + "s");
}

void RunClusterF(EngineState& e, ClusterArguments& a) {
    e.KeepFlags.fill(0);
    e.DebugMatrixPrinted = false;
    e.EntryCount = 0;
    e.IndscalStartSwitch = 0;
    e.LogUnit = kLogUnit;
    e.WriteFailed = false;
    e.ModuleSeconds.clear();
    e.Units.TakeWriteFailures();

    std::error_code ec;
    e.Rerun = std::filesystem::exists("update.dat", ec);
    e.Verbose = a.verbose != 0 || a.debug != 0;
    e.Debug = a.debug != 0;
    e.RedoDendrogram = a.redoDendrogram != 0;
    e.FullAnalysis = a.fullAnalysis;
    const int method = a.method;

    RUNNING_QTROV(e);
    e.Procrustes = a.procrustesOff != 1;
    e.ProcrustesScaling = a.scalingOff != 1;
    OPEN_ERRORLOG(e);

    if (e.QualityControl) {
        int n = 0, status = 0;
        OPEN_QTROV_FILES(e, n, status);
        if (status != 0) {
            e.Message(" ZenTROV error", "ZenTROV error");
            CLOSE_QTROV_FILES(e);
            // No footers; the logs are only closed, so that their lines reach the disk.
            e.Units.Close(e.LogUnit, true);
            a.clusters = -999;
            Finish(e, a);
            return;
        }
        int preferred = a.preferredPlot;
        RUN_QTROV(e, n, a.fuzzyOwnLimit, preferred, status);
        if (status != 0) {
            e.Message(" ZenTROV error", "ZenTROV error");
            a.clusters = -999;
        }
        a.preferredPlot = preferred;
        CLOSE_QTROV_FILES(e);
        e.CheckWrites();
        CLOSE_LOGFILE(e);
        Finish(e, a);
        return;
    }

    int n = 0, status = 0;
    PREPARE_FOR_MTROV(e, n, status);
    if (status != 0) {
        // The data sets cannot all be read: nothing is analysed, not even the output folder.
        a.clusters = -999;
        Finish(e, a);
        return;
    }
    for (int k = 1; k <= e.FolderCount; ++k) {
        // Every pass starts with no unit written and a fresh listing.
        if (k > 1) e.KeepFlags.fill(0);
        status = 0;
        const PassEnd end = RunPass(e, a, method, k, status);
        if (end == PassEnd::StopRun) {
            Finish(e, a);
            return;
        }
        ClosePass(e, end == PassEnd::Discard);
    }
    if (e.MultiDataSetRun) CLEAN_UP(e);
    Finish(e, a);
}

}  // namespace trovclus
