/*
 * Builds the cluster tree of a run from its correlation matrix, cuts it, and writes the listing,
 * the dendrogram file and the memberships; a second routine runs the silhouettes with its own
 * loading of the matrix. DENDROGRAM turns the correlations in r.First into dissimilarities, joins
 * the closest pair step by step and keeps the joins in rec, from which the cut and the listing are
 * taken. SILHOUETTES works on the same RunState and starts from the Status it finds there.
 */
#include "cluster/fragment/dendrogram.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cluster/engine/choose_dendrogram.h"
#include "cluster/engine/dendrogram.h"
#include "cluster/engine/silhouettes.h"
#include "cluster/engine/text_fields.h"
#include "cluster/fragment/files.h"
#include "platform/fixed_field.h"

namespace dtrov {

void DENDROGRAM(RunState& r, int& method) {
    const int n = std::max(r.N, 0);
    auto& e = r.E;
    r.Membership.Resize(n > 0 ? n : 1, n > 0 ? n : 1);
    // Column 1 puts item i in cluster i; column s + 1 takes the labels after join s.
    for (int i = 1; i <= n; ++i) r.Membership(i, 1) = i;
    r.ClusterSizes.Resize(n > 0 ? n : 1, 1);
    // This changes the caller's variable too, as method is a reference.
    if (method == 6) method = 7;
    const int listed = e.Verbose ? n : std::min(n, 99);
    r.CutValue = 1.0f;
    r.Status = 0;
    int status = 0;
    READ_CORRELATION_MATRIX(r, r.First, n, status);
    if (status != 0) {
        r.Status = 1;
        return;
    }
    // Has to be found before ToDissimilarities replaces the correlations. With no items it stays
    // negative.
    float largest = -999.9f;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) largest = std::max(largest, r.First(i, j));
    ToDissimilarities(r, r.First, n);
    // The tree works on one triangle, as after every join.
    trovclus::SYMMETRISE(r.First, n);

    trovclus::WriteTreeHeadings(e, method, n, "hits");
    r.MarkWritten(kBriefReportSlot);
    r.MarkWritten(kLongReportSlot);

    // Join s in rec[s]; rec[0] stands for the level before the first join.
    std::vector<trovclus::JoinRecord> rec(static_cast<std::size_t>(n + 1));
    trovclus::Agglomeration tree(r.First, n, method, r.ClusterSizes, trovclus::AverageLink::FirstClusterShare);
    int joins = 0;
    for (int s = 1; s <= n - 1; ++s) {
        int i = 0, j = 0;
        float d = 0.0f;
        if (!tree.ClosestPair(i, j, d)) break;
        trovclus::JoinRecord& join = rec[static_cast<std::size_t>(s)];
        // The sizes are those before the merge, so the record is made ahead of Join; ss and level
        // are filled in below.
        join = {i, j, n - s, r.ClusterSizes(i), r.ClusterSizes(j), d, 0.0f, 0.0f};
        // The sum of squares shows only in the listed steps.
        if (s >= n - listed) {
            // With 150 items and 99 listed steps this runs for joins 51 to 149, the same first
            // step as in the listing loop further down.
            float sum = 0.0f;
            int count = 0;
            tree.SumOfSquares(join.ss, sum, count);
        }
        if (e.Verbose) trovclus::LogCycle(e, s, d, i, j);
        tree.Join(i, j, d);
        // Similarity as a percentage of the largest correlation: d = 0.2 with a largest of 0.8
        // gives 100. A d above 1 gives a negative level, which the next line turns into 0.
        const float level = largest > 0.0f ? (100.0f - 100.0f * d) / largest : 0.0f;
        join.level = level > 0.0f ? level : 0.0f;
        trovclus::LabelJoin(r.Membership, s, i, j, n);
        // After join s, n - s clusters stand.
        if (n - s == r.NClust) {
            // With 10 items and 3 clusters wanted this happens at join 7, and the labels are in
            // column 8.
            trovclus::ASSIGN_CLUSTER(e, r.Membership, s + 1, n);
            trovclus::WriteMembership(e, n);
        }
        joins = s;
    }

    r.LogBlank();
    r.Log(trov::FixedLine(" Top ").I(listed, listed < 100 ? 2 : 3).A(" amalgamation steps:").str());
    r.LogBlank();
    r.LogBlank();
    r.Log(" Clusters joined  Similarity level   Minimum distance  "
          " Number of clusters  Sum of squares  Similarity   n1   n2");
    trovclus::TreeCut cut = trovclus::CUT_TREE(rec, r.Membership, n, joins, r.NClust, 0, 0);
    // When the whole tree is listed, n - listed is 0, but rec[0] is no join, so the listing starts
    // at 1.
    for (int s = std::max(1, n - listed); s <= cut.lastStep; ++s) {
        // The "Similarity" column repeats the level of the step before.
        const float similarity = s == 1 ? 100.0f : rec[static_cast<std::size_t>(s - 1)].level;
        r.Log(trovclus::JoinListingLine(rec[static_cast<std::size_t>(s)], similarity));
    }
    if (r.NClust == 1) {
        // A single cluster gets this fixed range in place of what CUT_TREE found, before the value
        // is stored and the file written.
        cut.low = 0.0f;
        cut.high = 1.0f;
        cut.value = 0.5f;
    }
    r.CutValue = cut.value;
    // Drops the unused records when ClosestPair ended the loop early; the extra one is rec[0].
    rec.resize(static_cast<std::size_t>(joins + 1));
    r.Joins = rec;
    trovclus::WriteDendrogramFile(e, rec, joins, n, cut, r.Control.treeHeader, true);
    r.Log(trov::FixedLine(" The dendrogram cut point is set at ").F(r.CutValue, 8, 5).str());
    r.LogBlank();
    r.Log(" Dendrogram analysis complete");
}

void SILHOUETTES(RunState& r) {
    trovclus::SilhouetteLayout layout;
    layout.item = "Hit no.";
    layout.reportTitle = false;
    layout.problemNote = " Possible problem entries are flagged with an asterix (*)";
    layout.fewObjectsFail = false;
    layout.verboseBlankLines = 1;
    layout.blankAfterReadError = true;
    layout.scratchListing = false;
    // r is captured by reference, which holds because layout lives no longer than this call. A
    // false return reports the failed read.
    layout.load = [&r](RealMatrix& m) {
        int status = 0;
        READ_CORRELATION_MATRIX(r, m, r.N, status);
        if (status != 0) return false;
        ToDissimilarities(r, m, r.N);
        return true;
    };
    int status = r.Status;
    trovclus::SILHOUETTES(r.E, r.First, r.N, r.NClust, 1, status, layout);
    r.Status = status;
}

}  // namespace dtrov
