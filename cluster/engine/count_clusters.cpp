/*
 * Estimates how many clusters a similarity matrix holds. CUT turns similarities into distances,
 * lets four linkage rules join the patterns step by step through CutAgglomeration, and scores the
 * partitions with the gamma, Calinski-Harabasz and C statistics. COUNT_CLUSTERS looks for an inner
 * peak or dip in each score, and OUTPUT_CLUSTER_ESTIMATES drops outliers and merges the rest into
 * one weighted number with limits. After join t there are n - t clusters, which is how steps and
 * cluster numbers convert. The estimates array counts from 1: entries 1 to 3 come from the caller,
 * 4 to 15 from CUT.
 */
#include "cluster/engine/count_clusters.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <string>

#include "cluster/engine/numerics.h"
#include "cluster/engine/progress.h"
#include "cluster/engine/text_fields.h"
#include "platform/fixed_field.h"

namespace trovclus {

namespace {

// A negative mark, so the tests for entries above 0 pass over it in the mean, the weights and the
// median.
constexpr int kNoEstimate = -kCapacity;
constexpr int kGammaLimit = 500;  // the gamma statistic is followed only up to this many patterns
constexpr int kLabelWidth = 61;
constexpr int kReported = 15;

// Indexed by method - 1, so the order has to match the linkage cases in CutAgglomeration::Next.
const char* const kMethodNames[4] = {"single link method:", "group average link method:", "Ward method:",
                                     "complete link method:"};

// Position i - 1 names estimates[i]. From the fourth label on they come in threes per method, in
// the order in which ESTIMATE_CLUSTERS writes them; a label moved alone would misname a result.
const char* const kEstimateLabels[kReported] = {
    " From principal components analysis (non transformed matrix):",
    " From principal components analysis (transformed matrix):",
    " From multidimensional metric scaling:",
    " From the gamma statistic using single linkage:",
    " From the Calinski-Harabasz statistic using single linkage:",
    " From the C-statistic using single linkage:",
    " From the gamma statistic using group averages:",
    " From the Calinski-Harabasz statistic using group averages:",
    " From the C-statistic using group averages:",
    " From the gamma statistic using the Ward method:",
    " From the Calinski-Harabasz statistic using the Ward method:",
    " From the C-statistic using the Ward method:",
    " From the gamma statistic using complete linkage:",
    " From the Calinski-Harabasz statistic using complete linkage:",
    " From the C-statistic using complete linkage:",
};
// Parallel to the labels. Estimates of 4 in the first entry and 6 in the second, which counts
// half, give (4 + 3) / 1.5 = 4.67, so 5 clusters.
constexpr float kWeights[kReported] = {1.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                       1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

// A number in its own width: one blank before its digits.
std::string Own(int value) { return trov::FixedI(value, FIELD_SIZE(value)); }

// Nearest integer, halves away from zero.
int Nearest(float value) { return static_cast<int>(std::lround(value)); }

// One agglomeration of CUT with the three stopping statistics. Cluster distances live in
// their own triangle (column a holds D(a, b) for b > a), the single-pattern distances stay in
// the lower triangle of the matrix. The closest pair comes from a cache of each row's minimum
// (the last column holding it), refreshed only for the rows a join touches, so a join costs
// O(n) plus a rescan of the rows whose minimum it removed or raised.
class CutAgglomeration {
public:
    // Clusters are numbered from 1 and slot 0 of the arrays stays idle. The matrix is held by
    // reference and must outlive this object unchanged; the cluster distances are a private copy,
    // because joins overwrite them.
    CutAgglomeration(const RealMatrix& matrix, const LargeVector<float>& initial, int n)
        : matrix_(matrix), n_(n), work_(initial), size_(static_cast<std::size_t>(n) + 1, 1),
          label_(static_cast<std::size_t>(n) + 1), members_(static_cast<std::size_t>(n) + 1),
          within_(static_cast<std::size_t>(n) + 1, 0.0), active_(static_cast<std::size_t>(n) + 1, 1),
          rowMin_(static_cast<std::size_t>(n) + 1), rowArg_(static_cast<std::size_t>(n) + 1) {
        for (int i = 1; i <= n; ++i) {
            label_[static_cast<std::size_t>(i)] = i;
            members_[static_cast<std::size_t>(i)] = {i};
        }
        for (int a = 1; a <= n; ++a) Rescan(a);
    }

    // Single-pattern distance of a != b.
    float Single(int a, int b) const { return a > b ? matrix_(a, b) : matrix_(b, a); }
    // Two patterns are in one cluster exactly when their labels are equal. The label is the lowest
    // pattern number in the cluster, since a join keeps the lower of its two numbers.
    int Label(int i) const { return label_[static_cast<std::size_t>(i)]; }

    // Cluster p survives and absorbs q, with p < q. The sizes and the first two sums are those
    // before the join, so that the caller can update its running totals. Next takes p = 0 to mean
    // that no pair was found, so each call needs a fresh Join.
    struct Join {
        int p = 0, q = 0;
        std::int64_t sizeP = 0, sizeQ = 0;
        double withinP = 0.0, withinQ = 0.0, withinNew = 0.0;  // within-cluster distance sums
    };

    // The closest pair of clusters (the last in row, then column order among equal
    // distances) joined by the linkage rule of method; false when no pair is left.
    bool Next(int method, Join& j) {
        float best = 1.0e20f;
        for (int a = 1; a <= n_; ++a) {
            const std::size_t ua = static_cast<std::size_t>(a);
            if (active_[ua] && rowArg_[ua] != 0 && rowMin_[ua] <= best) {
                best = rowMin_[ua];
                j.p = a;
                j.q = rowArg_[ua];
            }
        }
        if (j.p == 0) return false;
        const int p = j.p, q = j.q;
        const std::size_t up = static_cast<std::size_t>(p), uq = static_cast<std::size_t>(q);
        j.sizeP = size_[up];
        j.sizeQ = size_[uq];
        j.withinP = within_[up];
        j.withinQ = within_[uq];
        // Summed while the two member lists are still apart. A pair of patterns is crossed in one
        // join only, so these loops cost O(n^2) over the whole agglomeration, not at each step.
        double cross = 0.0;
        for (int a : members_[up])
            for (int b : members_[uq]) cross += Single(a, b);
        for (int b : members_[uq]) label_[static_cast<std::size_t>(b)] = p;
        members_[up].insert(members_[up].end(), members_[uq].begin(), members_[uq].end());
        members_[uq].clear();
        active_[uq] = 0;

        const float np = static_cast<float>(j.sizeP), nq = static_cast<float>(j.sizeQ);
        for (int k = 1; k <= n_; ++k) {
            const std::size_t uk = static_cast<std::size_t>(k);
            if (!active_[uk] || k == p) continue;
            // Both old distances are read before D(k, p) is overwritten. The entries for q go
            // stale but are not read again, because active_ shuts q out.
            const float dkp = D(k, p), dkq = D(k, q);
            const float nk = static_cast<float>(size_[uk]);
            float d = 0.0f;
            // With sizes 1 and 3 and distances 2 and 6, case 2 gives (2 + 18) / 4 = 5. With three
            // single patterns, distances 4 and 6 and a join at best = 2, case 3 gives (8 + 12 - 2)
            // / 3 = 6.
            switch (method) {
            case 1: d = std::min(dkp, dkq); break;
            case 2: d = (np * dkp + nq * dkq) * (1.0f / (np + nq)); break;
            case 3: d = ((nk + np) * dkp + (nk + nq) * dkq - nk * best) * (1.0f / (nk + np + nq)); break;
            default: d = std::max(dkp, dkq); break;
            }
            D(k, p) = d;
        }
        size_[up] = j.sizeP + j.sizeQ;
        within_[up] = j.withinP + j.withinQ + cross;
        j.withinNew = within_[up];

        // The rows whose cached minimum may have changed.
        for (int a = 1; a < q; ++a) {
            const std::size_t ua = static_cast<std::size_t>(a);
            if (!active_[ua]) continue;
            // Row p has changed throughout, a minimum held at p may have risen, and one held at q
            // is gone: these need a full scan.
            if (a == p || rowArg_[ua] == p || rowArg_[ua] == q) {
                Rescan(a);
            } else if (a < p) {
                const float v = D(a, p);
                // Here only the new distance to p can beat the cached one. On a tie the higher
                // column wins, as it does in Rescan, so the cache does not alter the order of the
                // joins.
                if (v < rowMin_[ua] || (v == rowMin_[ua] && p > rowArg_[ua])) {
                    rowMin_[ua] = v;
                    rowArg_[ua] = p;
                }
            }
        }
        return true;
    }

private:
    float& D(int a, int b) {
        // The lower number picks the column, so D(a, b) and D(b, a) are the same cell.
        if (a > b) std::swap(a, b);
        return work_[static_cast<std::size_t>(a - 1) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(b - 1)];
    }
    void Rescan(int a) {
        const std::size_t ua = static_cast<std::size_t>(a);
        // The <= below keeps the last column among equals. When no active cluster lies beyond a,
        // as for row n, arg stays 0 and Next skips the row.
        float best = 1.0e20f;
        int arg = 0;
        const float* col = work_.data() + static_cast<std::size_t>(a - 1) * static_cast<std::size_t>(n_);
        for (int b = a + 1; b <= n_; ++b)
            if (active_[static_cast<std::size_t>(b)] && col[b - 1] <= best) {
                best = col[b - 1];
                arg = b;
            }
        rowMin_[ua] = best;
        rowArg_[ua] = arg;
    }

    const RealMatrix& matrix_;
    int n_;
    LargeVector<float> work_;
    // The size and within-cluster sum of an absorbed cluster keep their old values; active_ tells
    // which clusters still count.
    std::vector<std::int64_t> size_;
    std::vector<int> label_;
    std::vector<std::vector<int>> members_;
    // Sum of the pattern distances over the pairs inside a cluster, 0 for a single pattern.
    std::vector<double> within_;
    std::vector<std::uint8_t> active_;
    std::vector<float> rowMin_;
    std::vector<int> rowArg_;
};

// Goodman and Kruskal's gamma between distance and separation: within-cluster pairs should
// be closer than between-cluster pairs. Counts are 64-bit: with 500 patterns they pass 2^31.
float Gamma(const CutAgglomeration& g, int n) {
    std::vector<float> within, between;
    within.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2);
    between.reserve(within.capacity());
    for (int b = 1; b < n; ++b)
        for (int a = b + 1; a <= n; ++a) (g.Label(a) == g.Label(b) ? within : between).push_back(g.Single(a, b));
    // One sort lets two binary searches count, for each within-cluster distance, the
    // between-cluster distances below it and equal to it, instead of comparing every pair with
    // every other.
    std::sort(between.begin(), between.end());
    std::int64_t discordant = 0, ties = 0;
    for (float w : within) {
        const auto lower = std::lower_bound(between.begin(), between.end(), w);
        const auto upper = std::upper_bound(lower, between.end(), w);
        discordant += lower - between.begin();
        ties += upper - lower;
    }
    // With 1 and 3 within and 2 and 4 between, only 3 against 2 is out of order: discordant is 1,
    // x is 4 / 2 = 2 and gamma 0.5, the same as (3 - 1) / 4. When one side is empty or everything
    // ties, x is 0 and gamma is given as 0.
    const double x = (static_cast<double>(within.size()) * static_cast<double>(between.size()) - static_cast<double>(ties)) / 2.0;
    return std::fabs(x) > 0.0 ? static_cast<float>(1.0 - static_cast<double>(discordant) / x) : 0.0f;
}

}  // namespace

void GET_RANGE(EngineState&, int& firstStep, int& lastStep, int m, int estimate) {
    // Step m - estimate leaves estimate clusters, and the window reaches four steps to either
    // side. With m = 50 and an estimate of 6 the steps are 40 to 48, or 10 down to 2 clusters. An
    // estimate below -2 puts firstStep past lastStep, and COUNT_CLUSTERS finds nothing in such an
    // empty range.
    const int d = m - estimate;
    firstStep = std::max(d - 4, 1);
    lastStep = std::min(m - 2, d + 4);
}

// On return a[k] is the sum of the k + 1 smallest values and b[k] the sum of the k + 1 largest
// minus a[k]. From 3, 1, 2 come a = 1, 3, 6 and b = 2, 2, 0.
template <class Vector>
void BADSRT(Vector& a, Vector& b) {
    // Equal values are interchangeable, so any sort gives the published result.
    SortAscending(a);
    const std::size_t m = a.size();
    b.assign(m, 0.0f);
    double large = 0.0;
    for (std::size_t k = 0; k < m; ++k) {
        large += a[m - 1 - k];
        b[k] = static_cast<float>(large);
    }
    // This loop overwrites the sorted values with their sums, so the largest values have to be
    // added up before it.
    double small = 0.0;
    for (std::size_t k = 0; k < m; ++k) {
        small += a[k];
        a[k] = static_cast<float>(small);
    }
    for (std::size_t k = 0; k < m; ++k) b[k] = b[k] - a[k];
}

// The template is defined here and not in a header, so the vector types that other sources use
// must be instantiated by name.
template void BADSRT(std::vector<float>& a, std::vector<float>& b);
template void BADSRT(LargeVector<float>& a, LargeVector<float>& b);

int COUNT_CLUSTERS(const std::vector<float>& s, int n, int firstStep, int lastStep, int mode) {
    // Steps outside the vector read as 0, so the neighbours of a step need no bounds check.
    auto at = [&s](int t) { return t >= 1 && static_cast<std::size_t>(t) < s.size() ? s[static_cast<std::size_t>(t)] : 0.0f; };
    // Whether v is beyond w in the direction sought. Values that differ by no more than the
    // rounding of the sums they come from are the same value: two partitions that both give a
    // C statistic of 0 (every pair within a cluster closer than every pair between) are equally
    // good, whichever of them single precision happens to leave a little below the other.
    auto beyond = [mode](float v, float w) {
        const float tolerance = 1e-5f * std::max({1.0f, std::fabs(v), std::fabs(w)});
        return mode == 1 ? v > w + tolerance : v < w - tolerance;
    };
    float best = at(lastStep);
    int chosen = 0;
    // Walking down from the last step means that among equal values the later step, with fewer
    // clusters, is kept. For n = 10, mode 1 and values 2, 7, 4, 3 at steps 5 to 8, chosen moves to
    // 7 and then to 6, and the answer is 10 - 6 = 4.
    for (int t = lastStep; t >= firstStep; --t) {
        const float v = at(t);
        if (beyond(v, best)) {
            best = v;
            chosen = t;
        }
    }
    // An extreme at the edge of the window may only be the slope towards a better value outside
    // it. Here chosen = 0 means that nothing beat the last step.
    if (chosen == 0 || chosen == firstStep || chosen == lastStep) return kNoEstimate;
    const float v = at(chosen), before = at(chosen - 1), after = at(chosen + 1);
    // A neighbour within the tolerance makes a plateau, not a peak, and gives no estimate.
    const bool extreme = beyond(v, before) && beyond(v, after);
    return extreme ? n - chosen : kNoEstimate;
}

void ESTIMATE_CLUSTERS(const std::vector<float>& gamma, const std::vector<float>& ch, const std::vector<float>& c,
                       std::array<int, 21>& estimates, int entry, int n, int firstStep, int lastStep) {
    estimates[static_cast<std::size_t>(entry + 1)] = COUNT_CLUSTERS(gamma, n, firstStep, lastStep, 1);
    estimates[static_cast<std::size_t>(entry + 2)] = COUNT_CLUSTERS(ch, n, firstStep, lastStep, 1);
    estimates[static_cast<std::size_t>(entry + 3)] = COUNT_CLUSTERS(c, n, firstStep, lastStep, 0);
}

void CUT(EngineState& e, RealMatrix& matrix, int n, std::array<int, 21>& estimates, int& entry, int& firstStep,
         int& lastStep, int& clusterNumber, int& status, int summaryOnly, std::string_view label) {
    status = 0;
    // Up to two patterns leave nothing to estimate; apart from status, the arguments keep their
    // values.
    if (n <= 2) return;
    // The value passed in is replaced: entries 1 to 3 are already filled, and the first method
    // writes 4 to 6.
    entry = 3;
    e.LogBlank();
    e.Log(std::string(20, ' ') + "Estimation of the number of clusters");
    e.Log(std::string(20, ' ') + std::string(36, '-'));
    e.LogBlank();
    if (summaryOnly == 0) {
        e.Log(" (The Gamma and C-H tests require a local maximum, and the C statistic should be a minimum.)");

        // Distances 1 - r / rmax, the sign of r kept.
        float rmax = -999.9f;
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) rmax = std::max(rmax, matrix(i, j));
        // With rmax 0.8, a similarity of 0.6 becomes 0.25 and one of -0.4 becomes 1.5. The
        // caller's matrix is overwritten and holds distances afterwards.
        const float f = 1.0f / rmax;
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) matrix(i, j) = 1.0f - matrix(i, j) * f;

        // Every method starts from the upper triangle as it is now.
        const std::size_t ln = static_cast<std::size_t>(n);
        // Laid out as CutAgglomeration::D reads it, with a choosing the column. The joins thus
        // start from the upper triangle, while the sums below and Single read the lower one.
        LargeVector<float> initial(ln * ln, 0.0f);
        for (int a = 1; a < n; ++a)
            for (int b = a + 1; b <= n; ++b) initial[static_cast<std::size_t>(a - 1) * ln + static_cast<std::size_t>(b - 1)] = matrix(a, b);
        // Two million sums at 2000 patterns: blocks of the pool, not fresh memory.
        LargeVector<float> sums, spreads;
        sums.reserve(ln * (ln - 1) / 2);
        double total = 0.0;
        for (int j = 1; j < n; ++j)
            for (int i = j + 1; i <= n; ++i) {
                sums.push_back(matrix(i, j));
                total += matrix(i, j);
            }
        // The within-cluster measure of one cluster holding all patterns: the sum over its pairs
        // divided by its size.
        const double t0 = total / n;
        BADSRT(sums, spreads);

        // The four agglomerations are independent: each runs on a thread of its own and
        // keeps its table rows; the log and the progress bar then take them in method order.
        struct Outcome {
            std::vector<float> gamma, ch, c;
            std::vector<std::string> rows;
        };
        // Runs on several threads at once. It only reads the matrix, the initial distances and the
        // sorted sums, and writes to its own Outcome, so no lock is needed; the log must stay out
        // of it.
        auto agglomerate = [&](int method) {
            Outcome o;
            o.gamma.assign(ln, 0.0f);
            o.ch.assign(ln, 0.0f);
            o.c.assign(ln, 0.0f);
            auto& gamma = o.gamma;
            auto& ch = o.ch;
            auto& c = o.c;
            CutAgglomeration g(matrix, initial, n);
            double w = 0.0, sw = 0.0;
            std::int64_t nw = 0;
            for (int t = 1; t <= n - 1; ++t) {
                CutAgglomeration::Join join;
                if (!g.Next(method, join)) break;
                const std::int64_t joined = join.sizeP + join.sizeQ;
                const double wp = join.sizeP < 2 ? 0.0 : join.withinP / static_cast<double>(join.sizeP);
                const double wq = join.sizeQ < 2 ? 0.0 : join.withinQ / static_cast<double>(join.sizeQ);
                // w is the total over all clusters of distance sum / size. The join takes out the
                // shares of its two parts and puts in that of the whole; single patterns
                // contribute 0.
                w += join.withinNew / static_cast<double>(joined) - (wp + wq);
                const double between = t0 - w;
                // The last join leaves one cluster, for which the factor n - t - 1 below would be
                // 0.
                if (t == n - 1) break;
                const std::size_t ut = static_cast<std::size_t>(t);
                const double x = static_cast<double>(n - t - 1) * w;
                // With k = n - t clusters this is (between / (k - 1)) / (w / (n - k)). For n = 10
                // and t = 7, k is 3 and the value 7 * between / (2 * w).
                ch[ut] = std::fabs(x) > 0.0 ? static_cast<float>(t * between / x) : 0.0f;
                // Pairs that now lie within a cluster. Joining sizes 2 and 3 adds 10 - 1 - 3 = 6,
                // the number of pairs across the two.
                nw += joined * (joined - 1) / 2 - join.sizeP * (join.sizeP - 1) / 2 - join.sizeQ * (join.sizeQ - 1) / 2;
                sw += join.withinNew - (join.withinP + join.withinQ);
                // The first join already makes nw 1, so the index cannot fall below 0.
                const std::size_t at = static_cast<std::size_t>(nw - 1);
                // Places sw between the smallest and the largest sum that nw distances can have: 0
                // is the best partition possible and 1 the worst. When the two limits coincide the
                // value is set to 0.
                c[ut] = std::fabs(spreads[at]) > 0.0f ? static_cast<float>((sw - sums[at]) / spreads[at]) : 0.0f;
                // Gamma sorts pair distances afresh at each step, so it is worked out only inside
                // the window; elsewhere it stays 0. The other two run on from step to step and
                // cannot skip any.
                if (t >= firstStep && t <= lastStep) {
                    if (n <= kGammaLimit) gamma[ut] = Gamma(g, n);
                    o.rows.push_back(trov::FixedLine().X(6).I(n - t, 4).X(6).F(gamma[ut], 10, 5).F(ch[ut], 10, 3).F(c[ut], 10, 5).str());
                }
            }
            return o;
        };
        // Declared after everything the tasks refer to, so it is destroyed first. The future of a
        // task started with launch::async waits for it when destroyed, so no thread outlives the
        // shared data even if an exception leaves this block.
        std::vector<std::future<Outcome>> outcomes;
        constexpr int kAlone = 100;  // below this many patterns threads cost more than they save
        // Deferred tasks run on the calling thread, inside get() in the loop below.
        for (int method = 1; method <= 4; ++method)
            outcomes.push_back(std::async(n < kAlone ? std::launch::deferred : std::launch::async, agglomerate, method));

        for (int method = 1; method <= 4; ++method) {
            Outcome o = outcomes[static_cast<std::size_t>(method - 1)].get();
            e.LogBlank();
            e.Log(" Estimation of the number of clusters using the " + Padded(kMethodNames[method - 1], 26));
            e.LogBlank();
            e.Log("  No of clusters   Gamma       C-H        C");
            for (const std::string& row : o.rows) {
                e.Log(row);
                e.ProgressStage = 5;
                UPDATE_PROGRESS_BAR(e, label);
            }
            if (o.rows.empty()) {
                e.LogBlank();
                e.Log("       No estimate available in range");
                e.LogBlank();
            }
            const std::size_t last = static_cast<std::size_t>(n - 1);
            // The loop breaks off before scoring step n - 1, so the entries for the single cluster
            // are filled in here.
            if (n <= kGammaLimit) o.gamma[last] = 1.0f;
            o.ch[last] = 0.0f;
            o.c[last] = 0.0f;
            ESTIMATE_CLUSTERS(o.gamma, o.ch, o.c, estimates, entry, n, firstStep, lastStep);
            entry += 3;
        }
    }
    // The step window changes its meaning here: lastStep comes back as the upper limit and
    // firstStep as the lower limit of the number of clusters.
    OUTPUT_CLUSTER_ESTIMATES(e, estimates, clusterNumber, lastStep, firstStep, summaryOnly);
}

void STATS(const std::array<int, 21>& estimates, float& mean, float& spread, int& tooFew) {
    int m = 0;
    float sum = 0.0f;
    for (int i = 1; i <= 20; ++i)
        if (estimates[static_cast<std::size_t>(i)] > 0) {
            ++m;
            sum += static_cast<float>(estimates[static_cast<std::size_t>(i)]);
        }
    // Fewer than four estimates are too few to judge outliers by; mean and spread are then left as
    // the caller set them.
    if (m < 4) {
        tooFew = 1;
        return;
    }
    tooFew = 0;
    mean = sum / static_cast<float>(m);
    float squares = 0.0f;
    for (int i = 1; i <= 20; ++i)
        if (estimates[static_cast<std::size_t>(i)] > 0) {
            const float d = static_cast<float>(estimates[static_cast<std::size_t>(i)]) - mean;
            squares += d * d;
        }
    spread = 3.0f * std::sqrt(squares / 19.0f);
}

void PIKSORTER(std::vector<std::int32_t>& list, int m) {
    // Insertion sort of the first m entries, in place and ascending; the part before j is in order
    // at the start of each turn.
    for (int j = 1; j < m; ++j) {
        const std::int32_t v = list[static_cast<std::size_t>(j)];
        int i = j - 1;
        while (i >= 0 && list[static_cast<std::size_t>(i)] > v) {
            list[static_cast<std::size_t>(i + 1)] = list[static_cast<std::size_t>(i)];
            --i;
        }
        list[static_cast<std::size_t>(i + 1)] = v;
    }
}

int MEDIAN(std::vector<std::int32_t>& list, int m) {
    if (m <= 0) return 0;
    if (m == 1) return list[0];
    if (m == 2) return Nearest(static_cast<float>(list[0] + list[1]) * 0.5f);
    // From three values on, the caller's list is reordered, and the result is one of its values
    // rather than an average.
    PIKSORTER(list, m);
    if (m % 2 == 1) return list[static_cast<std::size_t>((m + 1) / 2 - 1)];
    float sum = 0.0f;
    for (int i = 0; i < m; ++i) sum += static_cast<float>(list[static_cast<std::size_t>(i)]);
    const float mean = sum / static_cast<float>(m);
    const std::int32_t lower = list[static_cast<std::size_t>(m / 2 - 1)], upper = list[static_cast<std::size_t>(m / 2)];
    // For an even count the middle value nearer the mean is taken, the upper one on a tie. For 2,
    // 3, 5, 10 the mean is 5, so the choice between 3 and 5 falls on 5.
    return std::fabs(static_cast<float>(lower) - mean) < std::fabs(static_cast<float>(upper) - mean) ? lower : upper;
}

void LOAD_DATA_FOR_MEDIAN(const std::int32_t* source, std::int32_t* target, int length, int& count) {
    // The positive values keep their order, and target needs room for up to length of them. A
    // length of 1 or less gives a count of 0.
    count = 0;
    if (length <= 1) return;
    for (int i = 0; i < length; ++i)
        if (source[i] > 0) target[count++] = source[i];
}

void OUTPUT_CLUSTER_ESTIMATES(EngineState& e, std::array<int, 21>& estimates, int& clusterNumber, int& high, int& low,
                              int summaryOnly) {
    const int count = summaryOnly != 0 ? 3 : kReported;
    // Returns a reference, so the screening below changes the caller's estimates too.
    auto entry = [&estimates](int i) -> int& { return estimates[static_cast<std::size_t>(i)]; };
    auto report = [&e](const std::string& line) { e.Units.Write(kLongReportUnit, line); };
    e.LogBlank();
    e.Log(" Summary of the estimates of cluster numbers:");
    e.LogBlank();
    report("");
    report("Estimates of cluster numbers:");
    for (int i = 1; i <= count; ++i) {
        const std::string label = Padded(kEstimateLabels[i - 1], kLabelWidth);
        if (entry(i) < 1) {
            e.Log(label + " No estimate available");
            continue;
        }
        e.Log(label + Own(entry(i)));
        report(" " + std::string(kEstimateLabels[i - 1] + 1) + " " + std::to_string(entry(i)));
    }
    e.KeepFlags[kLongReportUnit] = 1;

    // The extremes reported here include the outliers, which are dropped only further down, so
    // they can lie outside the confidence limits.
    int largest = -9999, smallest = 9999;
    for (int i = 1; i <= count; ++i)
        if (entry(i) > 0) {
            largest = std::max(largest, entry(i));
            smallest = std::min(smallest, entry(i));
        }
    e.Log(" ");
    if (largest > 0) {
        e.Log(" Maximum estimate is" + Own(largest));
        report(" Maximum estimate is" + Own(largest));
        e.Log(" Minimum estimate is" + Own(smallest));
        report(" Minimum estimate is" + Own(smallest));
    }

    float mean = 0.0f, spread = 0.0f;
    int tooFew = 1;
    STATS(estimates, mean, spread, tooFew);
    // Mean and spread are fixed before the loop, so dropping one estimate does not shift the
    // bounds for the next. A dropped entry turns to -1 and no longer counts in the weighting, the
    // limits or the median.
    if (tooFew == 0)
        for (int i = 1; i <= count; ++i)
            if (entry(i) > 0 && (static_cast<float>(entry(i)) > mean + spread || static_cast<float>(entry(i)) < mean - spread))
                entry(i) = -1;

    float weighted = 0.0f, weights = 0.0f;
    for (int i = 1; i <= count; ++i)
        if (entry(i) > 0) {
            weighted += static_cast<float>(entry(i)) * kWeights[i - 1];
            weights += kWeights[i - 1];
        }
    if (weights > 0.0f) {
        clusterNumber = Nearest(weighted / weights);
    } else {
        // Nothing to weigh: every estimator's own starting value, one cluster.
        clusterNumber = 1;
        e.Log(" No estimate of the number of clusters is available: one cluster is assumed.");
    }
    e.Log(" Combined weighted estimate of the number of clusters is" + Own(clusterNumber));

    // The limits are the largest and smallest estimates left after the screening. The start values
    // -1 and 9999 show that none was found, and the combined number then stands in.
    high = -1;
    for (int i = 1; i <= count; ++i) high = std::max(high, entry(i));
    if (high == -1) high = clusterNumber;
    low = 9999;
    for (int i = 1; i <= count; ++i)
        if (entry(i) > 0) low = std::min(low, entry(i));
    if (low == 9999) low = clusterNumber;

    // A separate list, because MEDIAN may sort what it is given and the estimates must keep their
    // places.
    std::vector<std::int32_t> list;
    for (int i = 1; i <= kReported; ++i)
        if (entry(i) > 0) list.push_back(entry(i));
    if (!list.empty()) {
        const int median = MEDIAN(list, static_cast<int>(list.size()));
        e.Log(" The median value is" + Own(median));
        report(" The median value is" + Own(median));
    }

    for (int unit : {kBriefReportUnit, kLongReportUnit}) {
        e.Units.Write(unit, "");
        e.Units.Write(unit, "The estimated number of clusters is" + Own(clusterNumber));
        e.Units.Write(unit, "The confidence limits are" + Own(low) + " to" + Own(high));
    }
    e.KeepFlags[kBriefReportUnit] = 1;
}

}  // namespace trovclus
