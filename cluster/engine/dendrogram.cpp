/*
 * Builds a tree of patterns from a correlation matrix by joining the closest two clusters again
 * and again, then picks the distance at which to cut it. Correlations become distances 1 - |r|;
 * the agglomeration works on them in place, while each join leaves a record and a new label
 * column, and both feed the search for the cut. A final run (trial 0) writes headings, membership
 * and tree file; a trial run writes one line of cut points. Patterns, clusters and joins are
 * numbered from 1, and a joined cluster keeps the lower number of its pair.
 */
#include "cluster/engine/dendrogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cluster/engine/amorphous.h"
#include "cluster/engine/choose_dendrogram.h"
#include "cluster/engine/text_fields.h"
#include "platform/fixed_field.h"

namespace trovclus {

namespace {

// No pair at or above this distance is ever joined.
constexpr float kNoPair = 9999.9f;
// A cut at or above this level counts as lying at the top of the tree, and CutTreeByCounts then
// looks for a lower one.
constexpr float kTopOfTree = 0.9999f;

// Keeps the subscript within the name tables, whose entry 0 is a filler: 0, 8 or a negative number
// gives 7, the rule that LinkageDistance also falls back to.
int NameIndex(int method) { return method >= 1 && method <= 7 ? method : 7; }

void LogSumOfSquares(EngineState& e, float ss, float average) {
    e.Log(trov::FixedLine(" Sum of squares = ").E(ss, 12, 6).A(" Average = ").F(average, 10, 5).str());
}

// Prints one label column, 16 to a line. The column must already be filled by LabelJoin, as both
// the labels and the closing count are read from it.
void LogAssignments(EngineState& e, const IntMatrix& labels, int column, int n) {
    constexpr int kPerLine = 16;
    e.LogBlank();
    e.Log(" Cluster assignments:");
    trov::FixedLine line;
    for (int r = 1; r <= n; ++r) {
        line.I(labels(r, column), 5);
        // The second condition writes out the short last line; with n = 20 the lines hold 16 and 4
        // labels.
        if (r % kPerLine == 0 || r == n) {
            e.Log(line.str());
            line = trov::FixedLine();
        }
    }
    e.Log(trov::FixedLine(" There are ").I(COUNT_CL(labels, column, n), 4).A(" clusters.").str());
}

// Reports a redo that cannot be done, in the run log and the error log alike. It only writes
// messages; the caller sets the status and returns.
void RedoImpossible(EngineState& e, int n, int clusters) {
    const std::string line = " ERROR: The dendrogram of " + std::to_string(n) + " patterns cannot be cut into " +
                             std::to_string(clusters) + " clusters; the earlier results are kept.";
    e.LogBlank();
    e.Log(line);
    e.ErrorLog("");
    e.ErrorLog(line);
}

}  // namespace

void LogCycle(EngineState& e, int s, float d, int i, int j) {
    e.LogBlank();
    e.Log(trov::FixedLine(" Cycle number: ").I(s, 3).str());
    e.Log(" -----------------");
    e.Log(trov::FixedLine(" Minimum dissimilarity is ").F(d, 10, 5).A(" involving clusters ").I(i, 4).I(j, 4).str());
}

// Column 4 of PlotPoints must hold the cluster numbers of this run, so ASSIGN_CLUSTER has to come
// first. The numbers are rounded to whole ones, not truncated, before they are written.
void WriteMembership(EngineState& e, int n) {
    e.Units.Rewind(kMembershipUnit);
    for (int r = 1; r <= n; ++r) {
        const long cluster = std::lround(e.PlotPoints(r, 4));
        e.Units.Write(kMembershipUnit, trov::FixedLine().I(r, 5).I(cluster, 5).str());
    }
    // Ending the file here drops any records left from a longer earlier membership; the rewind
    // leaves it ready to be read from the start.
    e.Units.EndFile(kMembershipUnit);
    e.Units.Rewind(kMembershipUnit);
    e.KeepFlags[kMembershipUnit] = 1;
}

void WriteTreeHeadings(EngineState& e, int method, int n, std::string_view objects) {
    const int w = FIELD_SIZE(n);
    const std::string title = "Dendrogram generation for";
    e.LogBlank();
    e.Log(trov::FixedLine().X(20).A(title).I(n, w).A(" ").A(objects).str());
    // The underline starts at the same offset of 20 as the title and spans the title, the number
    // field of width w, one blank and the object name: for "patterns" that is 25 + 1 + 8 + w
    // characters.
    UNDERLINE(e, e.LogUnit, 20, static_cast<int>(title.size() + 1 + objects.size()) + w, 0);
    e.LogBlank();
    e.Log(" Program will use the " + DendrogramLogName(method));
    const std::string lead = "For dendrograms, the program used the ";
    // The brief report names the method only when the tree is not being redone; the long report
    // gets its line in both cases.
    if (!e.RedoDendrogram) {
        e.Units.Write(kBriefReportUnit, "");
        e.Units.Write(kBriefReportUnit, lead + TrimRight(DendrogramReportName(method)));
    }
    e.Units.EndFile(kBriefReportUnit);
    e.Units.Rewind(kBriefReportUnit);
    e.Units.Write(kLongReportUnit, "");
    e.Units.Write(kLongReportUnit, lead + DendrogramReportName(method));
}

// Writes the tree in reading order: optional header, n, the leaves 1 to n, then the joins from the
// lowest step up. The levels come from cut, so the caller must have applied its one-cluster values
// before the call.
void WriteDendrogramFile(EngineState& e, const std::vector<JoinRecord>& rec, int joins, int n, const TreeCut& cut,
                         int preferredPlot, bool header) {
    const int u = kDendrogramUnit;
    e.Units.Rewind(u);
    if (header)
        e.Units.Write(u, trov::FixedLine()
                             .F(cut.value, 10, 5)
                             .F(cut.low, 10, 5)
                             .F(cut.high, 10, 5)
                             .I(preferredPlot, 5)
                             .str());
    e.Units.Write(u, trov::FixedI(n, 5));
    for (int r = 1; r <= n; ++r) e.Units.Write(u, trov::FixedI(r, 5));
    for (int s = 1; s <= joins; ++s) {
        const JoinRecord& j = rec[static_cast<std::size_t>(s)];
        // Joins above 1.0 are left out, so the file can hold fewer than n - 1 joins and a reader
        // must not count on that number. The centroid rule can give such distances even when all
        // the entries it starts from are below 1.
        if (j.d > 1.0f) continue;
        e.Units.Write(u, trov::FixedLine().I(j.i, 5).I(j.j, 5).X(2).F(j.d, 6, 4).str());
    }
    e.Units.EndFile(u);
    e.Units.Rewind(u);
    e.KeepFlags[u] = 1;
}

// The level and the similarity are separate columns; DENDROGRAM passes the level for both, so they
// differ there only in the decimals shown.
std::string JoinListingLine(const JoinRecord& r, float similarity) {
    return trov::FixedLine()
        .I(r.i, 8)
        .I(r.j, 8)
        .F(r.level, 12, 4)
        .X(9)
        .F(r.d, 12, 4)
        .I(r.left, 15)
        .X(7)
        .F(r.ss, 14, 3)
        .F(similarity, 17, 5)
        .I(r.ni, 5)
        .I(r.nj, 5)
        .str();
}

// Column s was written after join s - 1, so for s above 1 it shows the clusters standing before
// join s. With 10 patterns and 3 clusters wanted, column 8 matches, and the cut falls between the
// distances of joins 7 and 8.
TreeCut CUT_TREE(const std::vector<JoinRecord>& rec, const IntMatrix& labels, int n, int joins, int target,
                 int lowLimit, int highLimit) {
    return CutTreeByCounts(rec, [&](int s) { return COUNT_CL(labels, s, n); }, joins, target, lowLimit, highLimit);
}

TreeCut CutTreeByCounts(const std::vector<JoinRecord>& rec, const std::function<int(int)>& count, int joins,
                        int target, int lowLimit, int highLimit) {
    auto d = [&](int s) { return rec[static_cast<std::size_t>(s)].d; };
    // For s = 1 this reads rec[0], whose distance must stay 0, so the result is half the first
    // distance.
    auto midpoint = [&](int s) { return (d(s) + d(s - 1)) / 2.0f; };
    TreeCut cut;
    for (int s = 1; s <= joins; ++s) {
        cut.lastStep = s;
        const int c = count(s);
        if (c == target) {
            // The first join has no join before it to average with, so the cut goes to 1.0, which
            // in turn sets off the top-of-tree rule below.
            if (s > 1) {
                cut.value = midpoint(s);
                cut.step = s;
            } else {
                cut.value = 1.0f;
            }
            // With distances 0.2, 0.6, 1.0, 1.0 and a match at join 4, the midpoint is 1.0. The
            // walk down stops at join 2, giving a cut of (0.6 + 0.2) / 2 = 0.4 and step 2. Low and
            // high go back to 1.0 and 0.0, and the break keeps the limit tests below from changing
            // them again; lastStep stays at the matching join, 4.
            if (cut.value >= kTopOfTree) {
                cut.low = 1.0f;
                cut.high = 0.0f;
                bool moved = false;
                for (int t = joins; t >= 1 && !moved; --t) {
                    if (d(t) < kTopOfTree) {
                        cut.value = midpoint(t);
                        cut.step = t;
                        moved = true;
                    }
                }
                // When every join lies at the top the cut stays where the rule put it.
                if (moved) break;
            }
        }
        // Both limits are tested at each step the search reaches, so a count that turns up again
        // overwrites the earlier level. At the first join, high becomes 1.0 and low 0.0.
        if (c == highLimit) cut.high = s > 1 ? midpoint(s) : 1.0f;
        if (c == lowLimit) cut.low = s > 1 ? midpoint(s) : 0.0f;
    }
    return cut;
}

std::string DendrogramLogName(int method) {
    static const char* const kNames[] = {"",
                                         "single link method",
                                         "complete link method",
                                         "average link method",
                                         "weighted average link method",
                                         "centroid method",
                                         "sum of squares method",
                                         "group average link method."};
    return Padded(kNames[NameIndex(method)], 30);
}

std::string DendrogramReportName(int method) {
    static const char* const kNames[] = {"",
                                         "single link method.",
                                         "complete link method.",
                                         "average link method.",
                                         "weighted average link method.",
                                         "centroid method.",
                                         "sum of squares method.",
                                         "group average link method."};
    return Padded(kNames[NameIndex(method)], 31);
}

// Gives the new distance from cluster k to the union of i and j. dij matters only to method 5 and
// averageLink only to method 3; ni and nj are the sizes before the join, and their sum must not be
// 0 where a rule divides by it.
float LinkageDistance(int method, float dki, float dkj, float dij, int ni, int nj, AverageLink averageLink) {
    switch (method) {
    case 1:
        // Half of the sum less the difference is the smaller distance: 0.2 and 0.6 give (0.8 -
        // 0.4) * 0.5 = 0.2.
        return (dki + dkj - std::fabs(dki - dkj)) * 0.5f;
    case 2:
        // With the difference added it is the larger one: 0.2 and 0.6 give (0.8 + 0.4) * 0.5 =
        // 0.6.
        return (dki + dkj + std::fabs(dki - dkj)) * 0.5f;
    case 3: {
        // The two variants differ widely and this one depends on which cluster is i. For ni = 2,
        // nj = 1, dki = 0.3 and dkj = 0.6 it gives 0.9 * 2 / 3 = 0.6, while weighting by size
        // gives 0.2 + 0.2 = 0.4.
        if (averageLink == AverageLink::FirstClusterShare)
            return (dki + dkj) * static_cast<float>(ni) / static_cast<float>(ni + nj);
        const float wi = static_cast<float>(ni) / static_cast<float>(ni + nj);
        const float wj = static_cast<float>(nj) / static_cast<float>(ni + nj);
        return wi * dki + wj * dkj;
    }
    case 4:
        // Both clusters count the same whatever their sizes: 0.3 and 0.6 give 0.45 even when one
        // holds far more patterns.
        return (dki + dkj) * 0.5f;
    case 5: {
        // The weight of i multiplies both distances: this is the rule the trees were built
        // with, not the textbook centroid.
        const float wi = static_cast<float>(ni) / static_cast<float>(ni + nj);
        // For ni = 2, nj = 1, dki = dkj = 0.9 and dij = 0.1 the result is 1.2 - 0.022 = 1.178,
        // above both old distances. The square is formed in int, so ni + nj may be at most 46340.
        const float wij = static_cast<float>(ni * nj) / static_cast<float>((ni + nj) * (ni + nj));
        return wi * (dki + dkj) - wij * dij;
    }
    // Methods 6 and 7 and any unknown number end here, with the mean weighted by cluster size.
    default:
        return (static_cast<float>(ni) * dki + static_cast<float>(nj) * dkj) / static_cast<float>(ni + nj);
    }
}

// --- the agglomeration ---

Agglomeration::Agglomeration(RealMatrix& d, int n, int method, IntVector& sizes, AverageLink averageLink)
    : d_(d), n_(n), method_(method), averageLink_(averageLink), sizes_(sizes) {
    // The matrix and the sizes are held by reference and changed by each join, so both must
    // outlive this object and be ready beforehand: a symmetric matrix, and size 1 for each pattern
    // that starts alone.
    live_.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int a = 1; a <= n; ++a) live_.push_back(a);
    // Slot 0 stays unused so that cluster numbers serve as subscripts; a neighbour of 0 means
    // none.
    nn_.assign(static_cast<std::size_t>(n + 1), 0);
    nnDist_.assign(static_cast<std::size_t>(n + 1), kNoPair);
    for (int a = 1; a <= n; ++a) Nearest(a);
}

// Scans only the live rows above a, which are found by binary search because live_ is ascending.
// Each pair is thus cached once, at its lower number. The strict comparison keeps the first of
// equal distances, and the highest live row ends with neighbour 0 and distance kNoPair.
void Agglomeration::Nearest(int a) {
    float best = kNoPair;
    int idx = 0;
    for (auto it = std::upper_bound(live_.begin(), live_.end(), a); it != live_.end(); ++it) {
        const float v = d_(*it, a);
        if (v >= 0.0f && v < best) {
            best = v;
            idx = *it;
        }
    }
    nn_[static_cast<std::size_t>(a)] = idx;
    nnDist_[static_cast<std::size_t>(a)] = best;
}

// Compares the cached neighbour distances only, so the cache must be right for each live row. The
// strict comparison over ascending rows gives the smallest i on a tie, and i < j holds because
// neighbours are higher rows. When no valid pair is left, the arguments are not touched.
bool Agglomeration::ClosestPair(int& i, int& j, float& dij) const {
    float best = kNoPair;
    int bi = 0;
    for (int a : live_) {
        if (nnDist_[static_cast<std::size_t>(a)] < best) {
            best = nnDist_[static_cast<std::size_t>(a)];
            bi = a;
        }
    }
    if (bi == 0) return false;
    i = bi;
    j = nn_[static_cast<std::size_t>(bi)];
    dij = best;
    return true;
}

// Expects i < j, both live, as ClosestPair delivers them. The order matters: the sizes and old
// distances are read first, then row i is rewritten, then row j is wiped, and last the neighbour
// cache is repaired from the finished matrix.
void Agglomeration::Join(int i, int j, float dij, std::vector<TraceLine>* trace) {
    const int ni = sizes_(i);
    const int nj = sizes_(j);
    if (trace) {
        trace->clear();
        // The trace is taken before the matrix changes and covers joined-away rows too, so it can
        // show distances that are never stored.
        for (int k = 1; k <= n_; ++k)
            if (k != i) trace->push_back({k, d_(k, i), d_(k, j), LinkageDistance(method_, d_(k, i), d_(k, j), dij, ni, nj, averageLink_)});
    }
    // A cluster already joined away has -1 to both and would get a negative distance:
    // only the standing rows need the rule.
    for (int k : live_) {
        if (k == i || k == j) continue;
        float v = LinkageDistance(method_, d_(k, i), d_(k, j), dij, ni, nj, averageLink_);
        // Any negative result is stored as exactly -1, the mark for an entry that takes no part in
        // the search or the sums.
        if (v < 0.0f) v = -1.0f;
        // Both triangles are written, as Nearest reads below the diagonal while the sum of squares
        // and the repair loop read above it.
        d_(k, i) = v;
        d_(i, k) = v;
    }
    // This must follow the loop above, which still needs the old distances to j. It also wipes the
    // pair (i, j) itself.
    for (int k = 1; k <= n_; ++k) {
        d_(k, j) = -1.0f;
        d_(j, k) = -1.0f;
    }
    d_(j, j) = 0.0f;
    d_(i, i) = 0.0f;
    if (!normalised_) {
        // The first rebuild of the matrix leaves every negative entry at -1 and the diagonal
        // at 0; later joins keep it so.
        for (int b = 1; b <= n_; ++b)
            for (int a = 1; a <= n_; ++a) {
                float& v = d_(a, b);
                if (a == b) v = 0.0f;
                else if (v < 0.0f) v = -1.0f;
            }
        normalised_ = true;
    }
    // The size of j keeps its old value but is not used again, since j leaves the live list here.
    sizes_(i) = ni + nj;
    live_.erase(std::lower_bound(live_.begin(), live_.end(), j));

    // Repairs only what the join can have changed. Rows above j look at still higher rows, so
    // neither i nor j was in their range and the loop can stop. Rows below i could see both, row i
    // has all new distances, and rows between i and j could see only j.
    for (int a : live_) {
        if (a > j) break;
        const auto ua = static_cast<std::size_t>(a);
        if (a < i) {
            const float v = d_(a, i);
            const bool valid = v >= 0.0f && v < kNoPair;
            if (nn_[ua] == i || nn_[ua] == j) {
                // i was (or j was, and i comes first) the nearest; it stays so unless the
                // new distance grew.
                if (valid && v <= nnDist_[ua]) {
                    nn_[ua] = i;
                    nnDist_[ua] = v;
                } else {
                    Nearest(a);
                }
            } else if (valid && (v < nnDist_[ua] || (v == nnDist_[ua] && i < nn_[ua]))) {
                // Another row was nearest, but the joined cluster is now closer, or equally close
                // with a lower number. If row 9 was nearest at 0.3 and cluster 4 now also lies at
                // 0.3, 4 takes over, as a full scan would have it.
                nn_[ua] = i;
                nnDist_[ua] = v;
            }
        } else if (a == i) {
            Nearest(a);
        } else if (nn_[ua] == j) {
            // The row lies between i and j and has lost its neighbour j; i is a lower row and
            // cannot replace it, so a new scan is needed.
            Nearest(a);
        }
    }
}

// Walks the live clusters column by column in ascending order. The order is part of the result,
// because single precision sums depend on it and must agree with SUMOFSQ over the whole matrix.
// With fewer than two live clusters all three results are 0.
void Agglomeration::SumOfSquares(float& sumOfSquares, float& sum, int& count) const {
    sumOfSquares = 0.0f;
    sum = 0.0f;
    count = 0;
    for (std::size_t q = 1; q < live_.size(); ++q) {
        const int b = live_[q];
        for (std::size_t p = 0; p < q; ++p) {
            const float v = d_(live_[p], b);
            if (v >= 0.0f) {
                ++count;
                sumOfSquares += v * v;
                sum += v;
            }
        }
    }
}

// Negative labels mark clusters made by joins, positive ones single patterns. With n = 5 and a
// first join of 2 and 4, previous becomes 1, -1, 3, -1, 5 and next becomes 2, -1, 3, -1, 4. Here 0
// in next means not yet labelled. i and j must be members of the clusters being joined, whose
// labels are looked up through them.
void LabelColumns(std::int32_t* previous, std::int32_t* next, bool first, int i, int j, int n) {
    auto prev = [previous](int r) -> std::int32_t& { return previous[r - 1]; };
    auto col = [next](int r) -> std::int32_t& { return next[r - 1]; };
    for (int r = 1; r <= n; ++r) col(r) = 0;
    if (first) {
        prev(i) = -1;
        prev(j) = -1;
    } else {
        const int a = prev(i);
        const int b = prev(j);
        if (a < 0 && b < 0) {
            // Two joined clusters merge under the label nearer to 0, and all members of both are
            // relabelled: joining -2 and -1 leaves -1.
            const int keep = std::max(a, b);
            for (int r = 1; r <= n; ++r)
                if (prev(r) == a || prev(r) == b) col(r) = keep;
        } else if (a < 0 || b < 0) {
            // A single pattern enters a joined cluster and takes its label; the other members get
            // theirs from the copying loop below.
            const int keep = a < 0 ? a : b;
            col(i) = keep;
            col(j) = keep;
        } else {
            // Two single patterns form a new cluster, numbered one below the lowest label in use.
            // With -1 as the lowest it becomes -2, so it cannot clash with a standing cluster.
            int smallest = n;
            for (int r = 1; r <= n; ++r) smallest = std::min<int>(smallest, prev(r));
            col(i) = smallest - 1;
            col(j) = smallest - 1;
        }
    }
    // Clusters not touched by this join keep their negative labels; entries already set above are
    // left alone.
    for (int r = 1; r <= n; ++r)
        if (col(r) == 0 && prev(r) < 0) col(r) = prev(r);
    // Single patterns are numbered upwards from 1 plus the size of the lowest label. With -2 as
    // the lowest the first gets 1 + 2 = 3, so no number is shared with a joined cluster even if
    // signs are ignored.
    int smallest = n;
    for (int r = 1; r <= n; ++r) smallest = std::min<int>(smallest, col(r));
    int label = 1;
    for (int r = 1; r <= n; ++r)
        if (col(r) == 0) col(r) = label++ - smallest;
}

// The address of the first entry stands for the whole column, so the n labels of a column must lie
// next to each other. Column s + 1 must exist; the last join, n - 1, fills column n.
void LabelJoin(IntMatrix& labels, int s, int i, int j, int n) {
    LabelColumns(&labels(1, s), &labels(1, s + 1), s == 1, i, j, n);
}

int LoadTreeMatrix(EngineState& e, RealMatrix& matrix, RealMatrix& scratch, int n, bool perturb, int& status) {
    status = 0;
    const int all = e.PatternCount;
    // The reduced analysis needs the full matrix first, so both work matrices must have room for
    // all patterns and each pattern needs its flag. If any condition fails, the first n patterns
    // are loaded instead.
    const bool crystallineOnly = e.NonCrystallineCount > 0 && n < all && n == all - e.NonCrystallineCount &&
                                 e.AmorphousFlags.size() >= all && matrix.rows() >= all && scratch.rows() >= all;
    if (crystallineOnly) {
        // The reduced analysis: the crystalline patterns, as the displays and the cluster
        // count see them, not the first n rows of the file.
        READ_CORRELATION_MATRIX(e, matrix, all, status);
        if (status != 0) return 0;
        int ignored = 0;
        REDUCE_MATRIX(e, matrix, scratch, all, ignored);
        // Zero because the non-crystalline patterns are no longer in the tree, so the caller adds
        // nothing to its target.
        return 0;
    }
    READ_CORRELATION_MATRIX(e, matrix, n, status);
    if (status != 0) return 0;
    if (perturb) PERTURB_MATRIX(e, matrix, n);
    if (e.NonCrystallineCount == 0) return 0;
    if (n >= all) return e.NonCrystallineCount;
    // A tree over only the first n patterns counts just the flagged ones among them, not the
    // total.
    int inside = 0;
    for (int p = 1; p <= n && p <= e.AmorphousFlags.size(); ++p)
        if (e.AmorphousFlags(p)) ++inside;
    return inside;
}

// --- small routines ---

void SUMOFSQ(EngineState& e, float& sumOfSquares, float& average, int& count, const RealMatrix& d, int n) {
    sumOfSquares = 0.0f;
    float sum = 0.0f;
    count = 0;
    for (int b = 2; b <= n; ++b)
        for (int a = 1; a < b; ++a) {
            const float v = d(a, b);
            if (v >= 0.0f) {
                ++count;
                sumOfSquares += v * v;
                sum += v;
            }
        }
    // Without a single valid entry the average is 0 instead of a division by zero.
    average = count > 0 ? sum / static_cast<float>(count) : 0.0f;
    if (e.Verbose) LogSumOfSquares(e, sumOfSquares, average);
}

// The lower triangle wins and is copied over the upper one; the diagonal stays as it is.
void SYMMETRISE(RealMatrix& m, int n) {
    for (int b = 2; b <= n; ++b)
        for (int a = 1; a < b; ++a) m(a, b) = m(b, a);
}

// Packs the standing rows and columns into scratch, whose former contents are lost, and prints
// them 8 values to a line.
void OPDIST(EngineState& e, const RealMatrix& d, RealMatrix& scratch, int n, int which) {
    if (scratch.rows() < n || scratch.cols() < n) scratch.Resize(n, n);
    int m = 0;
    for (int a = 1; a <= n; ++a) {
        bool standing = false;
        // A row stands only if it has an entry above 0. Joined-away rows hold -1 with 0 on the
        // diagonal and so drop out, and after the last join nothing is left to print.
        for (int b = 1; b <= n && !standing; ++b) standing = d(a, b) > 0.0f;
        if (!standing) continue;
        ++m;
        int c = 0;
        for (int b = 1; b <= n; ++b) scratch(m, b) = 0.0f;
        for (int b = 1; b <= n; ++b)
            if (d(a, b) >= 0.0f) scratch(m, ++c) = d(a, b);
    }
    if (m == 0) return;
    e.LogBlank();
    e.Log(which == 1 ? " New dissimilarity matrix:" : " Input dissimilarity matrix:");
    constexpr int kPerLine = 8;
    for (int r = 1; r <= m; ++r) {
        trov::FixedLine line;
        for (int c = 1; c <= m; ++c) {
            line.F(scratch(r, c), 8, 4);
            if (c % kPerLine == 0 || c == m) {
                e.Log(line.str());
                line = trov::FixedLine();
            }
        }
        if (m > kPerLine) {
            e.LogBlank();
            e.LogBlank();
        }
    }
}

// Low level 0, high level 1 and cut 0.5: the same three values the one-cluster case gets in
// TrialFromTree and DENDROGRAM.
void ONE_CLUSTER(float& a, float& b, float& c) {
    a = 0.0f;
    b = 1.0f;
    c = 0.5f;
}

// --- the dendrogram ---

void TrialFromTree(EngineState& e, int& method, const std::vector<JoinRecord>& rec, const std::vector<int>& counts,
                   int joins, float largest, float& largestCorrelation, int clusterNumber, float& cutValue,
                   int lowLimit, int highLimit, int& status) {
    // Does the trial part of DENDROGRAM without building the tree, so method change, one-cluster
    // values and record layout must stay in step with it. rec and counts are both read from 1 to
    // joins, and clusterNumber is compared with counts as it stands.
    if (method == 6) method = 7;
    status = 0;
    largestCorrelation = largest;
    const TreeCut cut = CutTreeByCounts(rec, [&](int s) { return counts[static_cast<std::size_t>(s)]; }, joins,
                                        clusterNumber, lowLimit, highLimit);
    cutValue = cut.value;
    float lowLevel = cut.low;
    float highLevel = cut.high;
    // These values replace whatever the search found, but the step written below is still that of
    // the search.
    if (clusterNumber == 1) {
        lowLevel = 0.0f;
        highLevel = 1.0f;
        cutValue = 0.5f;
    }
    e.Units.Write(kCutPointsUnit, trov::FixedLine()
                                      .I(method, 5)
                                      .I(cut.step, 5)
                                      .F(cutValue, 10, 5)
                                      .F(lowLevel, 10, 5)
                                      .F(highLevel, 10, 5)
                                      .str());
    e.KeepFlags[kCutPointsUnit] = 1;
}

void DENDROGRAM(EngineState& e, int& method, RealMatrix& scratch, RealMatrix& matrix, RealMatrix& secondScratch,
                IntVector& clusterSizes, IntMatrix& membership, int n, float& largestCorrelation, int clusterNumber,
                float& cutValue, int lowLimit, int highLimit, int preferredPlot, int& status, int trial) {
    const bool final = trial == 0;
    if (n < 0) n = 0;

    // 1. Start labels and sizes.
    if (membership.rows() < n || membership.cols() < n) membership.Resize(n, n);
    for (int c = 1; c <= n; ++c)
        for (int r = 1; r <= n; ++r) membership(r, c) = 0;
    for (int r = 1; r <= n; ++r) membership(r, 1) = r;
    if (clusterSizes.size() < n) clusterSizes.Resize(n);
    for (int r = 1; r <= n; ++r) clusterSizes(r) = 1;
    if (method == 6) method = 7;
    // The listing shows the last nTop joins: with 150 patterns nTop is 99 and steps 51 to 149 are
    // listed. A verbose run lists all of them.
    const int nTop = e.Verbose ? n : std::min(99, n);

    // 2.-4. The matrix, as distances.
    cutValue = 1.0f;
    status = 0;
    if (matrix.rows() < n || matrix.cols() < n) matrix.Resize(n, n);
    // The count of non-crystalline patterns in the tree raises the number of clusters to look for:
    // 3 clusters wanted with 2 such patterns means a cut at 5.
    const int flaggedInTree = LoadTreeMatrix(e, matrix, scratch, n, true, status);
    if (status != 0) return;
    // The largest correlation must be taken before the matrix is turned into distances; it scales
    // the similarity levels later.
    largestCorrelation = -999.9f;
    for (int b = 1; b <= n; ++b)
        for (int a = 1; a <= n; ++a) largestCorrelation = std::max(largestCorrelation, matrix(a, b));
    // The sign of a correlation is dropped, so 0.9 and -0.9 both give distance 0.1. A value beyond
    // 1 in size gives a negative distance, which takes no part in the joins.
    for (int b = 1; b <= n; ++b)
        for (int a = 1; a <= n; ++a) matrix(a, b) = 1.0f - std::fabs(matrix(a, b));
    // An unevenly rounded file must not make the first join pick a pair the rebuilt matrix
    // no longer holds: the tree works on one triangle from the start.
    SYMMETRISE(matrix, n);

    // After join s, n - s clusters stand: a tree gives 1 to n - 1 clusters. A redo asked for
    // another number fails before it touches a file, so that the results of the run it
    // redoes stay together.
    const int target = clusterNumber + flaggedInTree;
    if (final && e.RedoDendrogram && (target < 1 || target > n - 1)) {
        RedoImpossible(e, n, clusterNumber);
        status = 1;
        return;
    }

    // 5. Headings of the final run.
    if (final) {
        WriteTreeHeadings(e, method, n, "patterns");
        if (e.Debug) OPDIST(e, matrix, secondScratch, n, 0);
    }

    // 6. Joins.
    std::vector<JoinRecord> rec(static_cast<std::size_t>(n + 1));
    bool membershipWritten = false;
    // Built only now because it scans the finished, symmetric distances for each row's neighbour.
    // From here on matrix and clusterSizes change with each join.
    Agglomeration agg(matrix, n, method, clusterSizes);
    std::vector<Agglomeration::TraceLine> trace;
    int joins = 0;
    for (int s = 1; s <= n - 1; ++s) {
        int i = 0, j = 0;
        float d = 0.0f;
        // Only a matrix with entries below 0 (correlations beyond 1) can run out of pairs.
        if (!agg.ClosestPair(i, j, d)) break;
        // The record and its sum of squares must be taken before the join, which changes both the
        // sizes and the matrix.
        JoinRecord& r = rec[static_cast<std::size_t>(s)];
        r = Joining(s, i, j, d, clusterSizes, n);
        // The sum of squares shows only in the verbose log and in the listed top steps; a
        // verbose run pays O(n^2) per join for it, as the log wants it added up entry by entry.
        if (e.Verbose || (final && s >= n - nTop)) {
            float sum = 0.0f;
            int count = 0;
            agg.SumOfSquares(r.ss, sum, count);
            if (e.Verbose) LogSumOfSquares(e, r.ss, count > 0 ? sum / static_cast<float>(count) : 0.0f);
        }
        if (e.Verbose) LogCycle(e, s, d, i, j);
        if (e.Debug) {
            e.LogBlank();
            e.Log("    k    l   ii   jj d(k,ii) d(k,jj)  d(k,l)  d(i,j)   n1   n2   n3");
        }
        // Asking for the trace only in a debug run avoids working out each distance twice.
        agg.Join(i, j, d, e.Debug ? &trace : nullptr);
        if (e.Debug)
            for (const auto& t : trace)
                e.Log(trov::FixedLine()
                          .I(t.k, 5)
                          .I(i, 5)
                          .I(i, 5)
                          .I(j, 5)
                          .F(t.dki, 8, 4)
                          .F(t.dkj, 8, 4)
                          .F(d, 8, 4)
                          .F(t.dkl, 8, 4)
                          .I(r.ni, 5)
                          .I(r.nj, 5)
                          .I(0, 5)
                          .str());
        // The level is a percentage of the largest correlation: with 0.8 as the largest, a join at
        // distance 0.2 gives 80 / 0.8 = 100. A largest value of 0 or less gives level 0, and
        // distances above 1 are held at 0.
        r.level = largestCorrelation > 0.0f ? (100.0f - 100.0f * d) / largestCorrelation : 0.0f;
        if (r.level < 0.0f) r.level = 0.0f;
        // Column s + 1 must be filled before the verbose listing and the cluster assignment below
        // read it.
        LabelJoin(membership, s, i, j, n);
        if (e.Verbose) LogAssignments(e, membership, s + 1, n);
        if (e.Debug) {
            e.LogBlank();
            e.Log("   n    number");
            for (int q = 1; q <= n; ++q) e.Log(trov::FixedLine().I(q, 4).I(clusterSizes(q), 8).str());
            OPDIST(e, matrix, secondScratch, n, 1);
        }
        if (e.Verbose) e.Log(trov::FixedLine(" Similarity level =").F(r.level, 10, 5).str());
        // After join s, n - s clusters stand.
        if (final && n - s == target) {
            // Column s + 1 holds the partition just reached: 10 patterns and a target of 3 match
            // after join 7, in column 8. The three calls depend on their order, since
            // WriteMembership reads the cluster numbers that ASSIGN_CLUSTER leaves in PlotPoints.
            READ_COORDS(e, kMmdsUnit, n, 1);
            ASSIGN_CLUSTER(e, membership, s + 1, n);
            WriteMembership(e, n);
            membershipWritten = true;
        }
        // Set at the end of the pass, so joins counts completed joins only and bounds the later
        // search when the loop ends early.
        joins = s;
    }

    // Reached when the joins ran out early or, in a run that is not a redo, when the target lies
    // outside 1 to n - 1.
    if (final && !membershipWritten) {
        if (e.RedoDendrogram) {
            // The joins ended early (correlations beyond 1): no cut at the number asked for.
            RedoImpossible(e, n, clusterNumber);
            status = 1;
            return;
        }
        // A cut that matches no join must not leave an earlier run's membership to be read
        // as this one's.
        if (!e.Rerun) {
            e.Units.Rewind(kMembershipUnit);
            e.Units.EndFile(kMembershipUnit);
        }
    }

    // 7. Cut rule and step listing.
    if (final) {
        e.LogBlank();
        e.Log(trov::FixedLine(" Top ").I(nTop, nTop > 99 ? 3 : 2).A(" amalgamation steps:").str());
        e.LogBlank();
        e.Log(" Clusters joined  Similarity level   Minimum distance  "
              " Number of clusters  Sum of squares  Similarity   n1   n2");
    }
    const TreeCut cut = CUT_TREE(rec, membership, n, joins, target, lowLimit, highLimit);
    // The listing ends with the last join the search looked at, so joins after that point do not
    // appear when the cut was moved down from the top.
    for (int s = 1; s <= cut.lastStep; ++s) {
        const JoinRecord& r = rec[static_cast<std::size_t>(s)];
        if (final && s >= n - nTop) e.Log(JoinListingLine(r, r.level));
    }
    cutValue = cut.value;
    float lowLevel = cut.low;
    float highLevel = cut.high;
    const int cutStep = cut.step;

    // 8. One cluster: the whole tree.
    if (clusterNumber == 1) {
        // With a single cluster wanted, the whole range from 0 to 1 is given and the cut is set at
        // 0.5, whatever the search found; the step is left alone.
        lowLevel = 0.0f;
        highLevel = 1.0f;
        cutValue = 0.5f;
    }

    // 9. Trial run: one line of cut points.
    if (!final) {
        e.Units.Write(kCutPointsUnit, trov::FixedLine()
                                          .I(method, 5)
                                          .I(cutStep, 5)
                                          .F(cutValue, 10, 5)
                                          .F(lowLevel, 10, 5)
                                          .F(highLevel, 10, 5)
                                          .str());
        e.KeepFlags[kCutPointsUnit] = 1;
        // A trial ends here, so it leaves the membership and tree files untouched and hands back
        // the cut value and largest correlation by reference.
        return;
    }

    // 10. Final run: the tree file and the closing lines.
    WriteDendrogramFile(e, rec, joins, n, TreeCut{cutValue, lowLevel, highLevel, cutStep, cut.lastStep}, preferredPlot,
                        preferredPlot > 0);
    e.Log(trov::FixedLine(" The dendrogram cut point is set at ").F(cutValue, 8, 5).str());
    e.LogBlank();
    e.Log(" Cluster analysis complete");
    e.LogBlank();
}

}  // namespace trovclus
