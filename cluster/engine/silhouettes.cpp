/*
 * Rates how well each pattern fits its cluster by setting its mean dissimilarity to its own
 * cluster against that to the nearest other cluster. ReadMembers fills ClusterMemberList in the
 * shared engine state, and the later steps work on that list together with one dissimilarity
 * matrix. The order of the list carries meaning: it is sorted by cluster before TIDY_CLUSTER
 * relabels it, then by silhouette inside each cluster for the reports, and last by pattern number
 * for the files.
 */
#include "cluster/engine/silhouettes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cluster/engine/numerics.h"
#include "cluster/engine/text_fields.h"
#include "platform/fixed_field.h"

namespace trovclus {

namespace {

// A silhouette never computed: outside the range of silhouettes.
constexpr float kNotComputed = 2.0f;
// Start value for the search of the smallest mean. SILHOUETTES tests the result against 999.0, so
// this must stay above that limit, and real means are expected to lie below it.
constexpr float kNoNeighbour = 999.9f;

// The member list as three parallel arrays, for the sorts.
struct Columns {
    std::vector<std::int32_t> pattern, cluster;
    std::vector<float> silhouette;
    explicit Columns(const std::vector<ClusterMember>& list) {
        for (const auto& m : list) {
            pattern.push_back(m.pattern);
            cluster.push_back(m.cluster);
            silhouette.push_back(m.silhouette);
        }
    }
    // The target must hold no more members than the arrays; here it is the same list they were
    // built from, so the lengths agree.
    void Into(std::vector<ClusterMember>& list) const {
        for (std::size_t q = 0; q < list.size(); ++q) list[q] = {pattern[q], cluster[q], silhouette[q]};
    }
};

// Fixed columns: the pattern ends in column 17, the cluster in 24 and the silhouette in 35. The
// log, the scratch listing and the silhouette file share this layout.
std::string MemberLine(const ClusterMember& m) {
    return trov::FixedLine().X(10).I(m.pattern, 7).I(m.cluster, 7).F(m.silhouette, 11, 3).str();
}

// The flags are looked at only while some pattern is marked, and the range test keeps a pattern
// number beyond the flag array from being used as an index.
bool Excluded(const EngineState& e, int p) {
    return e.NonCrystallineCount > 0 && p >= 1 && p <= e.AmorphousFlags.size() && e.AmorphousFlags(p) != 0;
}

// The membership file as the dendrogram wrote it (or the user edited it): one line per
// pattern, pattern number in columns 1-5 and cluster number in 6-10. False when it ends
// early or names something that is not a pattern of this matrix.
bool ReadMembers(EngineState& e, int n, std::vector<ClusterMember>& list) {
    e.Units.Rewind(kMembershipUnit);
    std::string line;
    for (int r = 1; r <= n; ++r) {
        if (!e.Units.ReadLine(kMembershipUnit, line)) return false;
        // Pads a short line so that both fields exist, and cuts off whatever the user typed beyond
        // column 10. "    3    2" gives pattern 3 in cluster 2.
        line.resize(10, ' ');
        const auto pattern = trov::ReadFixedInt(std::string_view(line).substr(0, 5));
        const auto cluster = trov::ReadFixedInt(std::string_view(line).substr(5, 5));
        // Only the pattern number is checked for range, since it indexes the matrix. Any readable
        // cluster number will do, because the labels are renumbered later.
        if (!pattern || !cluster || *pattern < 1 || *pattern > n) return false;
        const int p = static_cast<int>(*pattern);
        // An excluded pattern still uses up one of the n lines, so the list may end up shorter
        // than n.
        if (Excluded(e, p)) continue;
        list.push_back({p, static_cast<std::int32_t>(*cluster), kNotComputed});
    }
    e.Units.Rewind(kMembershipUnit);
    return true;
}

}  // namespace

float AV_DISS(const EngineState& e, int index, const RealMatrix& d, int count) {
    const auto& list = e.ClusterMemberList;
    const ClusterMember& me = list[static_cast<std::size_t>(index - 1)];
    float sum = 0.0f;
    int terms = 0;
    for (int q = 0; q < count; ++q) {
        const ClusterMember& other = list[static_cast<std::size_t>(q)];
        if (other.cluster != me.cluster || other.pattern == me.pattern) continue;
        sum += d(me.pattern, other.pattern);
        ++terms;
    }
    // A pattern alone in its cluster has no terms and gets 0. With dissimilarities 0.2 and 0.4 to
    // its two companions the result is 0.3.
    return terms > 0 ? sum / static_cast<float>(terms) : 0.0f;
}

// Equal numbers must stand next to each other, or one cluster would get several labels; the sort
// before the call sees to that. Numbers 7, 7, 4, 1 become 1, 1, 2, 3.
void TIDY_CLUSTER(EngineState& e, int count) {
    auto& list = e.ClusterMemberList;
    if (count < 2 || static_cast<std::size_t>(count) > list.size()) return;
    int label = 1;
    std::int32_t run = list[0].cluster;
    for (int i = 0; i < count; ++i) {
        // Compares the old number, which is overwritten only afterwards; run therefore holds a
        // number from the file, never a new label.
        if (list[static_cast<std::size_t>(i)].cluster != run) {
            run = list[static_cast<std::size_t>(i)].cluster;
            ++label;
        }
        list[static_cast<std::size_t>(i)].cluster = label;
    }
}

void SILHOUETTES(EngineState& e, RealMatrix& matrix, int n, int& clusterCount, int dissimilarityFlag, int& status,
                 const SilhouetteLayout& layout) {
    if (n < 4) {
        if (layout.fewObjectsFail) status = 1;
        return;
    }
    status = 0;
    auto& list = e.ClusterMemberList;
    // ReadMembers appends, so members of an earlier run have to go first.
    list.clear();

    e.LogBlank();
    e.LogBlank();
    e.Log("             Generation of silhouettes");
    e.Log("             -------------------------");
    e.LogBlank();
    // A re-run replaces the section of the earlier run.
    FINDLINE(e, "Silhouettes", kLongReportUnit);
    if (layout.reportTitle) {
        e.Units.Write(kLongReportUnit, "");
        e.Units.Write(kLongReportUnit, "                       Silhouettes");
        e.Units.Write(kLongReportUnit, "");
    }
    if (e.Verbose) e.Log(" " + std::string(layout.item) + "  Cluster Silhouette     a(i)      b(i)");

    // Without a loader, flag 0 marks the matrix as correlations, and it is converted in place:
    // both 0.9 and -0.9 become 0.1. The caller finds the dissimilarities in it afterwards.
    if (layout.load) {
        if (!layout.load(matrix)) {
            status = 1;
            return;
        }
    } else if (dissimilarityFlag == 0)
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) matrix(i, j) = 1.0f - std::fabs(matrix(i, j));

    if (!ReadMembers(e, n, list)) {
        status = 1;
        list.clear();
        e.Log(" Error in reading cluster information");
        e.ErrorLog(" Error in reading cluster information");
        if (layout.blankAfterReadError) {
            e.LogBlank();
            e.ErrorLog("");
        }
        return;
    }
    const int m = static_cast<int>(list.size());

    // Labels 1, 2, ... in descending order of the file's cluster numbers.
    {
        Columns c(list);
        SORT3D(c.cluster.data(), c.pattern.data(), c.silhouette.data(), 1, m);
        c.Into(list);
    }
    TIDY_CLUSTER(e, m);
    // Labels rise along the list, so the last one is also the number of clusters.
    const int k = m > 0 ? list[static_cast<std::size_t>(m - 1)].cluster : 0;
    clusterCount = k;
    // Status stays 0 here: a single cluster is no error, but no silhouette is computed and the
    // silhouette file is not written.
    if (k < 2) {
        e.Log(trov::FixedLine(" Too few clusters (").I(k, 1).A(") for silhouettes.").str());
        e.LogBlank();
        return;
    }

    // a(i), b(i) and s(i) of every member; cost O(m^2) for the whole list.
    std::vector<float> sums(static_cast<std::size_t>(k + 1));
    std::vector<int> counts(static_cast<std::size_t>(k + 1));
    bool verboseLines = false;
    for (int q = 1; q <= m; ++q) {
        ClusterMember& me = list[static_cast<std::size_t>(q - 1)];
        const float a = AV_DISS(e, q, matrix, m);
        std::fill(sums.begin(), sums.end(), 0.0f);
        std::fill(counts.begin(), counts.end(), 0);
        for (int r = 0; r < m; ++r) {
            const ClusterMember& other = list[static_cast<std::size_t>(r)];
            // The range test keeps the label a valid index into sums and counts, whose slot 0 is
            // unused.
            if (other.cluster == me.cluster || other.cluster < 1 || other.cluster > k) continue;
            sums[static_cast<std::size_t>(other.cluster)] += matrix(me.pattern, other.pattern);
            ++counts[static_cast<std::size_t>(other.cluster)];
        }
        float b = kNoNeighbour;
        for (int c = 1; c <= k; ++c) {
            const auto uc = static_cast<std::size_t>(c);
            // A cluster of one pattern is no neighbour.
            if (c == me.cluster || counts[uc] < 2) continue;
            const float mean = sums[uc] / static_cast<float>(counts[uc]);
            if (mean < b) b = mean;
        }
        // With a = 0.2 and b = 0.5 the silhouette is 0.3 / 0.5 = 0.6; swapped, it is -0.6. A lone
        // pattern has a = 0 and so gets 1 for a positive b. Without a neighbour, or with a and b
        // both 0, scale is 0 and the member keeps kNotComputed.
        const float scale = b < 999.0f ? std::max(a, b) : 0.0f;
        if (std::fabs(scale) > 0.0f) me.silhouette = (b - a) / scale;
        if (e.Verbose) {
            e.Log(trov::FixedLine()
                      .I(me.pattern, 7)
                      .I(me.cluster, 7)
                      .F(me.silhouette, 11, 3)
                      .F(a, 11, 3)
                      .F(b, 11, 3)
                      .str());
            verboseLines = true;
        }
    }
    if (e.Verbose)
        for (int k = 0; k < layout.verboseBlankLines; ++k) e.LogBlank();
    e.Units.Write(kLongReportUnit, "           " + std::string(layout.item) + " | Cluster | Silhouette");
    e.Log("           " + std::string(layout.item) + "  Cluster Silhouette");

    // Within each cluster, the best placed first.
    for (int first = 0; first < m;) {
        // Finds the last member of the cluster, inclusive. This relies on the list still being
        // grouped by cluster.
        int last = first;
        while (last + 1 < m && list[static_cast<std::size_t>(last + 1)].cluster == list[static_cast<std::size_t>(first)].cluster)
            ++last;
        std::vector<ClusterMember> block(list.begin() + first, list.begin() + last + 1);
        Columns c(block);
        SORT3R(c.pattern.data(), c.cluster.data(), c.silhouette.data(), static_cast<int>(block.size()));
        c.Into(block);
        std::copy(block.begin(), block.end(), list.begin() + first);
        first = last + 1;
    }

    const std::string separator = std::string(12, ' ') + std::string(25, '~');
    bool listed = false;
    bool problems = false;
    for (int q = 0; q < m; ++q) {
        const ClusterMember& me = list[static_cast<std::size_t>(q)];
        // Leaves out values of 1 and above, which covers both lone patterns and kNotComputed.
        if (!(me.silhouette < 1.0f)) continue;
        listed = true;
        std::string line = MemberLine(me);
        // The asterisk appears in the log only; the long report gets the same row without it. A
        // value of exactly 0.5 is not flagged.
        if (me.silhouette < 0.5f) {
            line += " *";
            problems = true;
        }
        e.Log(line);
        e.Units.Write(kLongReportUnit, trov::FixedLine()
                                           .X(10)
                                           .I(me.pattern, 7)
                                           .A("  |")
                                           .I(me.cluster, 7)
                                           .A("  |")
                                           .F(me.silhouette, 9, 3)
                                           .str());
        if (q + 1 < m && list[static_cast<std::size_t>(q + 1)].cluster != me.cluster) e.Log(separator);
    }
    e.Log(separator);
    if (problems) {
        e.Log(std::string(layout.problemNote));
        e.LogBlank();
    }

    // By pattern number: the listing for the fuzzy clusters and the silhouette file.
    {
        // This order breaks up the cluster groups, so steps that rely on them must come earlier.
        // The caller receives the list in this order.
        Columns c(list);
        SORT3A(c.pattern.data(), c.cluster.data(), c.silhouette.data(), 1, m);
        c.Into(list);
    }
    if (layout.scratchListing) e.Units.Rewind(kScratchUnit);
    e.Units.Rewind(kSilhouetteUnit);
    for (const ClusterMember& me : list) {
        const std::string line = MemberLine(me);
        // The scratch listing takes every member, even one that shows 2.000 for not computed,
        // while the silhouette file takes only values below 1.
        if (layout.scratchListing) e.Units.Write(kScratchUnit, line);
        if (me.silhouette < 1.0f) e.Units.Write(kSilhouetteUnit, line);
    }
    if (layout.scratchListing) {
        e.Units.EndFile(kScratchUnit);
        e.Units.Rewind(kScratchUnit);
        e.KeepFlags[kScratchUnit] = 1;
    }
    e.KeepFlags[kSilhouetteUnit] = 1;
    e.Units.EndFile(kSilhouetteUnit);
    e.Units.Rewind(kSilhouetteUnit);
    // The verbose table counts as output too, so "None" appears only when neither table has shown
    // a row.
    if (!listed && !verboseLines) {
        e.LogBlank();
        e.Log("           None");
    }
}

}  // namespace trovclus
