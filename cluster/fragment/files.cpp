/*
 * Opens, checks and closes the numbered file slots of a run, and turns stored similarities into
 * dissimilarities. OPEN_FILES comes first: it builds the matrix through GEN_DIST and leaves N in
 * the run state, where GET_READY tests it against the capacity. The slots live in r.E.Units and
 * are shared with the analysis modules. The written flags gathered during the run decide at
 * CLOSE_FILES which outputs stay in the folder.
 */
#include "cluster/fragment/files.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "cluster/engine/files.h"
#include "cluster/engine/text_fields.h"
#include "cluster/fragment/gen_dist.h"
#include "platform/fixed_field.h"

namespace dtrov {

namespace {

using trovclus::OpenStatus;

// The slot's written flag is passed as the keep argument, so an output that no module marked as
// written does not stay behind.
void CloseByFlag(RunState& r, int slot) { r.E.Units.Close(slot, r.Written(slot)); }

}  // namespace

// Converts in place, so a second call on the same matrix would convert it twice; read the matrix
// again first. In the variables pass the sign counts: 1 becomes 0, 0 becomes 0.5 and -1 becomes 1.
// In the objects' pass only the magnitude counts: 1 becomes 0 and 0 becomes 1.
void ToDissimilarities(const RunState& r, RealMatrix& m, int n) {
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            float& v = m(i, j);
            v = r.VariablesPass ? 0.5f - 0.5f * v : 1.0f - std::fabs(v);
        }
}

// The reader holds r by reference, so r must outlive it. It starts at the slot's current line, so
// the caller has to rewind or pass the header lines beforehand.
trov::ListReader SlotReader(RunState& r, int slot) {
    return trov::ListReader([&r, slot](std::string& line) { return r.E.Units.ReadLine(slot, line); });
}

void READ_CORRELATION_MATRIX(RunState& r, RealMatrix& m, int n, int& status) {
    // A matrix that already has the right shape keeps its storage, which spares an allocation when
    // the same matrix is read again.
    if (m.rows() != n || m.cols() != n) m.Resize(n, n);
    trovclus::READ_CORRELATION_MATRIX(r.E, m, n, status, trovclus::CorrelationReading::Plain);
}

void OPEN_FILES(RunState& r) {
    auto& u = r.E.Units;
    trovclus::REMOVE_TMP(r.E);
    r.Status = 0;
    // The log must be open before GEN_DIST, which writes its report there. Here it is opened for
    // appending, unlike in OPEN_FILES_V2.
    u.Open(kLogSlot, "TROVlog.txt", OpenStatus::Unknown, true);

    r.DataMatrixPresent = false;
    if (trovclus::Exists("generate_matrix.dat") && u.Open(kDataMatrixSlot, "generate_matrix.dat", OpenStatus::Old)) {
        r.DataMatrixPresent = true;
        r.NoVariablesPass = false;
        std::int32_t labelsFlag = 0;
        u.ReadInts(kDataMatrixSlot, &labelsFlag, 1);
        r.MarkWritten(kDataMatrixSlot);
        // GEN_DIST writes the labels under the same condition, a flag of exactly 1, so the slot is
        // open whenever it needs it.
        if (labelsFlag == 1) {
            u.Open(kLabelsSlot, "labels.dat", OpenStatus::Unknown);
            r.MarkWritten(kLabelsSlot);
        }
    }
    // This slot and the one for the additional structures must be open before GEN_DIST: it writes
    // the similarities to the first and reads extra rows from the second.
    u.Open(kCorrelationSlot, "correlations.txt", OpenStatus::Unknown);
    r.ExtraData = trovclus::Exists("new_data.dat") && u.Open(kExtraSlot, "new_data.dat", OpenStatus::Old);

    GEN_DIST(r);
    if (r.Status == 1) return;

    u.Close(kCorrelationSlot, true);
    if (!trovclus::Exists("correlations.txt")) {
        r.LogBlank();
        r.Log(" No correlation matrix file found.");
        r.Status = 1;
        r.ErrorLog("");
        r.ErrorLog(" ERROR: No correlation matrix file found.");
        r.Message("No correlation matrix found    ");
        return;
    }
    u.Open(kCorrelationSlot, "correlations.txt", OpenStatus::Old);
    // N is still not positive when GEN_DIST had no data matrix to work on, or one without rows.
    // The count then comes from the similarity file itself, and since there are no geometries
    // behind it the variables pass is switched off.
    if (r.N <= 0) {
        // A matrix of the main program's own: one object per line that holds values.
        r.N = u.CountValueLines(kCorrelationSlot);
        r.NoVariablesPass = true;
    }
    r.MarkWritten(kCorrelationSlot);
    u.Open(kDendrogramSlot, "dendrogram.dat", OpenStatus::Unknown);
    u.Open(kMmdsSlot, "mmds.dat", OpenStatus::Unknown);
    u.Open(kScreeSlot, "scree.dat", OpenStatus::Unknown);
    u.Open(kMembershipSlot, r.Rerun ? "update.dat" : "membership.dat", OpenStatus::Unknown);
    u.Open(kCutPointsSlot, "cut_points.dat", OpenStatus::Unknown);
    u.Open(kSilhouetteSlot, "silhouettes.dat", OpenStatus::Unknown);
    u.Open(kBriefReportSlot, "brief_report.tmp", OpenStatus::Unknown);
    u.Open(kLongReportSlot, "long_report.tmp", OpenStatus::Unknown);
    u.Open(kResultSlot, "cluster_output.dat", OpenStatus::Unknown);
    u.Open(kCovarianceSlot, "covariance.txt", OpenStatus::Unknown);
}

void OPEN_FILES_V2(RunState& r) {
    auto& u = r.E.Units;
    trovclus::REMOVE_TMP(r.E);
    // In this set the data matrix slot carries "labels.dat", and the membership slot carries
    // "update.dat" whether or not the run is a re-run.
    struct Entry {
        int slot;
        const char* name;
        bool append;
    };
    // The run log of the subfolder starts afresh with every run.
    static const Entry kSet[] = {{kLogSlot, "TROVlog.txt", false},       {kCorrelationSlot, "correlations.txt", false},
                                 {kDataMatrixSlot, "labels.dat", false}, {kDendrogramSlot, "dendrogram.dat", false},
                                 {kMmdsSlot, "mmds.dat", false},         {kScreeSlot, "scree.dat", false},
                                 {kMembershipSlot, "update.dat", false}, {kCutPointsSlot, "cut_points.dat", false},
                                 {kSilhouetteSlot, "silhouettes.dat", false},
                                 {kBriefReportSlot, "brief_report.tmp", false},
                                 {kLongReportSlot, "long_report.tmp", false},
                                 {kVariablesSlot, "variables.dat", false}};
    for (const Entry& f : kSet) {
        // A re-run started in a variables folder already holds some of these open: their
        // content stays as it is.
        if (u.IsOpen(f.slot) && u.UnitOf(f.name) == f.slot) continue;
        // A slot that is open under another file's name also comes here and is opened on the name
        // of this set.
        u.Open(f.slot, f.name, OpenStatus::Unknown, f.append);
    }
}

void CLOSE_FILES(RunState& r, bool intermediate) {
    auto& u = r.E.Units;
    // The similarities and the cut points are kept whatever their written flags say.
    u.Close(kCorrelationSlot, true);
    u.Close(kCutPointsSlot, true);
    CloseByFlag(r, kDendrogramSlot);
    CloseByFlag(r, kMmdsSlot);
    CloseByFlag(r, kScreeSlot);
    // A re-run consumes "update.dat".
    u.Close(kMembershipSlot, r.Written(kMembershipSlot) && !r.Rerun);
    CloseByFlag(r, kSilhouetteSlot);
    if (!intermediate && r.Written(kDataMatrixSlot)) u.Close(kDataMatrixSlot, true);
    if (r.Written(kLabelsSlot)) u.Close(kLabelsSlot, true);
    CloseByFlag(r, kBriefReportSlot);
    CloseByFlag(r, kLongReportSlot);
    CloseByFlag(r, kResultSlot);
    if (!intermediate && r.ExtraData) u.Close(kExtraSlot, true);
    u.Close(kVariablesSlot, true);
    trovclus::TIDY_FORT_FILES(r.E);
}

void GET_READY(RunState& r) {
    r.Status = 0;
    // Sends one line to both the run log and the error log, each followed by a blank line, and
    // marks the run log as written.
    auto both = [&r](const std::string& line) {
        r.Log(line);
        r.LogBlank();
        r.ErrorLog(line);
        r.ErrorLog("");
        r.MarkWritten(kLogSlot);
    };
    // N equal to the capacity still passes; one more object fails.
    if (r.N > kCapacity) {
        both(" ERROR: Too many fragments (>" + trov::FixedI(kCapacity, 4) + ") ");
        r.Message("Too many fragments      ");
        r.Status = 1;
    } else if (r.N <= 0) {
        both(" ERROR: No fragments on input file ");
        r.Message("No fragments found      ");
        r.Status = 1;
    } else if (r.E.Verbose && !r.E.RedoDendrogram) {
        const int w = trovclus::FIELD_SIZE(r.N);
        r.LogBlank();
        r.Log(trov::FixedLine().X(16).A("Classification analysis for").I(r.N, w).A(" hits").str());
        // The underline covers the whole title: 27 characters before the number, w for the number
        // and 5 for " hits" make 32 + w.
        trovclus::UNDERLINE(r.E, kLogSlot, 16, 32 + w, 0);
    }
}

}  // namespace dtrov
