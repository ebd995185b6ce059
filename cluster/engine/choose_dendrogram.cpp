/*
 * Scores the candidate linkage methods by how compact and how well separated their clusters are in
 * two 3-D plots, then picks the method and the better plot. Cut levels come from the trial runs'
 * lines; at its level a method's partition is read from trees made ahead or rebuilt by
 * agglomeration. For each plot, coordinates go into PlotPoints first, then labels into its column
 * 4, and from these a sorted, renumbered ClusterMemberList is built before scoring. Overlap is
 * counted on process-wide pixel grids, dispersion directly from PlotPoints. The mean of the three
 * figures decides, lower being better.
 */
#include "cluster/engine/choose_dendrogram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "cluster/engine/dendrogram.h"
#include "cluster/engine/numerics.h"
#include "cluster/engine/silhouettes.h"
#include "cluster/engine/text_fields.h"
#include "cluster/engine/tree_bank.h"
#include "platform/fixed_field.h"

namespace trovclus {

namespace {

constexpr int kGrid = 100;  // pixels per axis; one pixel is 0.01 coordinate units
// One grid is 1,000,000 cells, about 4 MB of 32-bit counts.
constexpr std::size_t kCells = static_cast<std::size_t>(kGrid) * kGrid * kGrid;
// Distance used when no pair is left to join; a cut level at or below it then ends the clustering.
constexpr float kNoPair = 9999.9f;

// The two count grids (metric scaling, principal components) and, per cell, the pass that
// last reached it.
struct PixelGrids {
    std::vector<std::int32_t> count[2];
    // Both plots share these stamps. lastPass only rises and is not reset between plots, so an old
    // stamp does not match a new pass and the array needs no clearing per call.
    std::vector<std::int32_t> reachedBy;
    std::int32_t lastPass = 0;
};

// One set serves the whole process, so two scorings must not run at the same time.
PixelGrids& Grids() {
    static PixelGrids g;
    return g;
}

// Plot 1 takes the first grid, every other value the second. A grid gets its memory, zeroed, on
// first use.
std::vector<std::int32_t>& GridOf(int plot) {
    auto& g = Grids().count[plot == 1 ? 0 : 1];
    if (g.size() != kCells) g.assign(kCells, 0);
    return g;
}

// Expects indices already wrapped into 1..100, with x running fastest: (1,1,1) gives 0, (1,2,1)
// gives 100 and (100,100,100) gives 999999.
std::size_t CellIndex(int x, int y, int z) {
    return static_cast<std::size_t>(x - 1) + static_cast<std::size_t>(kGrid) * static_cast<std::size_t>(y - 1) +
           static_cast<std::size_t>(kGrid) * kGrid * static_cast<std::size_t>(z - 1);
}

// Any pixel index into 1..100: the grid repeats every 100 pixels, however far out.
int Wrap(long p) { return static_cast<int>(((p - 1) % kGrid + kGrid) % kGrid) + 1; }

// Coordinate 0 falls in pixel 1, -0.01 in pixel 100, and 1.0 in pixel 1 again because the grid
// repeats every unit of length. Non-finite values are drawn at the origin, and the clamp keeps 100
// * v within a 32-bit long.
int PixelOf(float v) {
    if (!std::isfinite(v)) v = 0.0f;
    v = std::clamp(v, -1.0e6f, 1.0e6f);
    return Wrap(std::lround(100.0f * v) + 1);
}

std::string ListName(int m) {
    static const char* const kNames[] = {"",
                                         "single link method:",
                                         "complete link method:",
                                         "average link method:",
                                         "weighted average link method:",
                                         "centroid method:",
                                         "sum of squares method:",
                                         "group average link method:"};
    return Padded(kNames[m >= 1 && m <= 7 ? m : 7], 31);
}

// The row head takes 45 columns (5 + 30 + 10), which is why the heading of the distance tables is
// indented by 45.
trov::FixedLine TableRow(int m) { return trov::FixedLine(" The ").A(ListName(m).substr(0, 30)).X(10); }

using Figures = std::array<std::array<float, 3>, 8>;  // [method][plot 1 or 2]

// Only the candidates' rows are written; the entries of other methods were never computed and are
// still zero.
void WriteTables(EngineState& e, const std::vector<int>& candidates, const Figures& overlap, const Figures& intra,
                 const Figures& centre) {
    auto meanRow = [&](int m, const Figures& f) {
        return TableRow(m)
            .F((f[m][1] + f[m][2]) * 0.5f, 12, 5)
            .A(" ( ")
            .F(f[m][1], 7, 3)
            .A(",")
            .F(f[m][2], 8, 3)
            .A(" ) ")
            .str();
    };
    e.Log(" Calculations based on minimum cluster overlap:");
    e.LogBlank();
    e.Log(" Clustering strategy                             Overlap  (    mmds      pca )");
    for (int m : candidates) e.Log(meanRow(m, overlap));
    for (const auto* table : {&intra, &centre}) {
        e.LogBlank();
        e.Log(table == &intra ? " Calculations based on mean intra-cluster distances:"
                              : " Calculations based on centroid-cluster distances:");
        e.LogBlank();
        e.Log(" Clustering strategy                              Distances");
        e.Log(std::string(45, ' ') + "    mmds     pca ");
        for (int m : candidates) e.Log(TableRow(m).F((*table)[m][1], 8, 3).F((*table)[m][2], 8, 3).str());
    }
}

// Cut level of each method from the trial runs' lines: methods 1..5 in lines 1..5, the group
// average in line 6. False when a line is missing or unreadable.
bool ReadCutLevels(EngineState& e, std::array<float, 8>& level) {
    e.Units.Rewind(kCutPointsUnit);
    std::string line;
    for (int row = 1; row <= 6; ++row) {
        if (!e.Units.ReadLine(kCutPointsUnit, line)) return false;
        // Padding a short line keeps the substr below in range; the level stands in columns 11-20.
        line.resize(20, ' ');
        const auto value = trov::ReadFixedReal(std::string_view(line).substr(10, 10), 5);
        if (!value) return false;
        level[static_cast<std::size_t>(row == 6 ? 7 : row)] = static_cast<float>(*value);
    }
    e.Units.Rewind(kCutPointsUnit);
    return true;
}

}  // namespace

// --- plot points and labels ---

void READ_COORDS(EngineState& e, int unit, int n, int header) {
    constexpr std::size_t kFirstColumn = 18;  // columns 19-48 hold x, y and z
    constexpr std::size_t kFieldWidth = 10;
    constexpr int kDecimals = 5;
    // The array only grows, and growing clears it, cluster column included. Coordinates are
    // therefore read before ASSIGN_CLUSTER fills column 4.
    if (e.PlotPoints.rows() < n || e.PlotPoints.cols() < 4) e.PlotPoints.Resize(n, 4);
    e.Units.Rewind(unit);
    std::string line;
    if (header == 1) e.Units.ReadLine(unit, line);
    for (int i = 1; i <= n; ++i) {
        // After a failed read the previous pattern's text must not be parsed a second time; an
        // empty line gives the point (0, 0, 0).
        if (!e.Units.ReadLine(unit, line)) line.clear();
        line.resize(kFirstColumn + 3 * kFieldWidth, ' ');
        for (int c = 0; c < 3; ++c) {
            const auto value = trov::ReadFixedReal(
                std::string_view(line).substr(kFirstColumn + static_cast<std::size_t>(c) * kFieldWidth, kFieldWidth),
                kDecimals);
            e.PlotPoints(i, c + 1) = value ? static_cast<float>(*value) : 0.0f;
        }
    }
}

void ASSIGN_CLUSTER(EngineState& e, const IntMatrix& labels, int k, int n) {
    // After READ_COORDS with the same n this does nothing; a resize at this point would wipe the
    // coordinates.
    if (e.PlotPoints.rows() < n || e.PlotPoints.cols() < 4) e.PlotPoints.Resize(n, 4);
    for (int i = 1; i <= n; ++i) e.PlotPoints(i, 4) = static_cast<float>(std::abs(labels(i, k)));
}

// Labels are compared without sign, and zero or values above n are left out: with n = 5 the labels
// 3, -3, 5, 0, 9 count as 2.
int COUNT_CL(const IntMatrix& labels, int k, int n) {
    std::vector<char> seen(static_cast<std::size_t>(n > 0 ? n : 0) + 1, 0);
    int count = 0;
    for (int i = 1; i <= n; ++i) {
        const int c = std::abs(labels(i, k));
        if (c >= 1 && c <= n && !seen[static_cast<std::size_t>(c)]) {
            seen[static_cast<std::size_t>(c)] = 1;
            ++count;
        }
    }
    return count;
}

// --- scoring ---

int LENGTH(EngineState& e, int n) {
    // The box shrinks with the cube root of the number of patterns, so that the boxes together
    // cover a roughly constant volume of about 50,000 cells. For n = 500 the ratio is 100, its
    // root 4.6 is cut to 4 and made odd as 5, which gives h = 2.
    const float ratio = 50000.0f / static_cast<float>(n > 0 ? n : 1);
    int box = static_cast<int>(std::pow(ratio, 0.333f));
    if (box % 2 == 0) ++box;
    e.LogBlank();
    e.Log(trov::FixedLine(" Box length (in pixels) for overlap integrals is ").I(box, 2).str());
    // The half-width is held to 1..5 although the box length logged above is not: n = 20 logs 13
    // pixels but returns 5, not 6. The cap bounds the work per point at 11 x 11 x 11 cells.
    const int h = std::min(5, std::max(1, (box - 1) / 2));
    e.LogBlank();
    e.Log(trov::FixedLine(" This translates into ").I(h, 1).A(" pixels around the centre point.").str());
    e.LogBlank();
    return h;
}

// Wraps once only, so the result is in 1..100 just for i from -99 to 200: 101 becomes 1 and 0
// becomes 100. Wrap takes indices from further out.
int IRANGE(int i) {
    if (i > kGrid) i -= kGrid;
    if (i <= 0) i += kGrid;
    return i;
}

void ClearPixels(int plot) {
    auto& g = GridOf(plot);
    std::fill(g.begin(), g.end(), 0);
}

int PixelCount(int plot, int ix, int iy, int iz) { return GridOf(plot)[CellIndex(ix, iy, iz)]; }

// Touches (2h + 1)^3 cells, 125 for h = 2, and a box that crosses an edge goes on at the opposite
// side. With pass 0 two points in the same pixel raise a cell by 2; with one shared positive pass
// they raise it by 1.
void SET_PIXELS(float x, float y, float z, int h, int plot, int pass) {
    auto& grid = GridOf(plot);
    auto& reached = Grids().reachedBy;
    // Zero means not reached by any pass, which holds because GET_OVERLAP numbers its passes from
    // 1.
    if (pass > 0 && reached.size() != kCells) reached.assign(kCells, 0);
    const int px = PixelOf(x), py = PixelOf(y), pz = PixelOf(z);
    for (int c = -h; c <= h; ++c)
        for (int b = -h; b <= h; ++b)
            for (int a = -h; a <= h; ++a) {
                const std::size_t cell = CellIndex(Wrap(px + a), Wrap(py + b), Wrap(pz + c));
                if (pass > 0) {
                    if (reached[cell] == pass) continue;
                    reached[cell] = pass;
                }
                ++grid[cell];
            }
}

// The figure is the sum of the counts in cells reached by two or more clusters, divided by the
// number of occupied cells. Two one-point clusters one pixel apart in x with h = 2 share 100 of
// 150 cells, giving 200 / 150 = 1.33; boxes that do not touch give 0.
void GET_OVERLAP(EngineState& e, int n, float& result, int plot, int h) {
    const auto& list = e.ClusterMemberList;
    const int count = std::min<int>(n, static_cast<int>(list.size()));
    // The list is sorted by cluster number, so its last entry holds the highest one. With a single
    // cluster or none there is nothing to overlap, and the result is 0.
    const int ncl = count >= 1 ? list[static_cast<std::size_t>(count - 1)].cluster : 0;
    result = 0.0f;
    if (ncl <= 1) return;
    ClearPixels(plot);
    // One pass per cluster: a cell counts once for every cluster whose boxes reach it, so
    // the figure grows where different clusters meet, not where one cluster is dense.
    auto& g = Grids();
    int previous = 0;
    std::int32_t pass = 0;
    for (int q = 0; q < count; ++q) {
        const ClusterMember& m = list[static_cast<std::size_t>(q)];
        // A change of number starts a new pass, which is why the list must be sorted: a cluster
        // split into two runs would be counted as overlapping itself.
        if (q == 0 || m.cluster != previous) {
            pass = ++g.lastPass;
            previous = m.cluster;
        }
        const int p = m.pattern;
        if (p < 1 || p > e.PlotPoints.rows()) continue;
        SET_PIXELS(e.PlotPoints(p, 1), e.PlotPoints(p, 2), e.PlotPoints(p, 3), h, plot, pass);
    }
    long occupied = 0;
    long multiple = 0;
    for (std::int32_t v : GridOf(plot)) {
        if (v >= 1) ++occupied;
        if (v >= 2) multiple += v;
    }
    result = occupied > 0 ? static_cast<float>(multiple) / static_cast<float>(occupied) : 0.0f;
}

// Works from the labels in PlotPoints column 4, not from ClusterMemberList. Each cluster adds its
// size times the mean of three lengths: average distance, standard deviation and largest distance.
// In mode 0 a cluster of three with distances 3, 4 and 5 has mean 4, deviation 1 and largest 5, so
// it adds 3 * (4 + 1 + 5) / 3 = 10. The total is not divided by n.
void AVERAGE_CLUSTER_DISTANCE(EngineState& e, int n, int mode, float& result) {
    result = 0.0f;
    int ncl = 0;
    for (int i = 1; i <= n; ++i) ncl = std::max(ncl, static_cast<int>(std::lround(e.PlotPoints(i, 4))));
    std::vector<std::vector<int>> members(static_cast<std::size_t>(ncl + 1));
    for (int i = 1; i <= n; ++i) {
        const long c = std::lround(e.PlotPoints(i, 4));
        if (c >= 1) members[static_cast<std::size_t>(c)].push_back(i);
    }
    if (e.Verbose)
        e.Log(" Cluster no.  No. of patterns  Average distance  No of distances   Maximum distance        esd");
    constexpr float kThird = 1.0f / 3.0f;
    int counted = 0;
    for (int c = 1; c <= ncl; ++c) {
        const auto& m = members[static_cast<std::size_t>(c)];
        // Clusters of one or two members add nothing. Three members give three distances in either
        // mode, so the division by number - 1 below cannot be by zero.
        if (m.size() <= 2) continue;
        ++counted;
        auto point = [&](int i, int axis) { return e.PlotPoints(i, axis); };
        float cx = 0.0f, cy = 0.0f, cz = 0.0f;
        if (mode != 0) {
            for (int i : m) {
                cx += point(i, 1);
                cy += point(i, 2);
                cz += point(i, 3);
            }
            const float inv = 1.0f / static_cast<float>(m.size());
            cx *= inv;
            cy *= inv;
            cz *= inv;
        }
        // The distances are made again for each pass rather than kept: a large cluster has a
        // million pairs, and the same operations give the same values.
        auto eachDistance = [&](auto&& use) {
            if (mode == 0) {
                for (std::size_t a = 0; a < m.size(); ++a)
                    for (std::size_t b = a + 1; b < m.size(); ++b) {
                        const float dx = point(m[a], 1) - point(m[b], 1);
                        const float dy = point(m[a], 2) - point(m[b], 2);
                        const float dz = point(m[a], 3) - point(m[b], 3);
                        use(std::sqrt(dx * dx + dy * dy + dz * dz));
                    }
            } else {
                for (int i : m) {
                    const float dx = point(i, 1) - cx, dy = point(i, 2) - cy, dz = point(i, 3) - cz;
                    use(std::sqrt(dx * dx + dy * dy + dz * dz));
                }
            }
        };
        float sum = 0.0f;
        float largest = -999.9f;
        eachDistance([&](float d) {
            sum += d;
            largest = std::max(largest, d);
        });
        // Mode 0 has m(m - 1)/2 distances, 6 for four members; mode 1 has one per member.
        const std::size_t pairs = mode == 0 ? m.size() * (m.size() - 1) / 2 : m.size();
        const auto number = static_cast<float>(pairs);
        const float mean = mode == 0 ? sum / number : sum * (1.0f / static_cast<float>(m.size()));
        float squares = 0.0f;
        eachDistance([&](float d) { squares += (d - mean) * (d - mean); });
        const float esd = std::sqrt(squares / (number - 1.0f));
        result += static_cast<float>(m.size()) * (mean + esd + largest) * kThird;
        if (e.Verbose)
            e.Log(trov::FixedLine()
                      .I(counted, 6)
                      .X(3)
                      .I(static_cast<long long>(m.size()), 12)
                      .X(7)
                      .F(mean, 12, 4)
                      .X(4)
                      .I(static_cast<long long>(pairs), 13)
                      .X(9)
                      .F(largest, 12, 4)
                      .X(5)
                      .F(esd, 12, 4)
                      .str());
        // The value logged here is the running total up to this cluster, not the cluster's own
        // share.
        if (e.Debug) {
            e.Log(trov::FixedLine(" Weighted average cluster dispersion measure =").F(result, 6, 3).str());
            e.LogBlank();
        }
    }
}

// Column 1 of labels has every pattern in its own cluster, and the partition after t joins is in
// column t + 1. The return value is thus a column index, not a number of clusters: after K - 1
// joins, n - K + 1 clusters remain.
int ReclusterAtCut(EngineState& e, RealMatrix& matrix, RealMatrix& scratch, IntVector& sizes, IntMatrix& labels,
                   int n, int method, float c, float& largestCorrelation) {
    if (sizes.size() < n) sizes.Resize(n);
    for (int r = 1; r <= n; ++r) sizes(r) = 1;
    if (labels.rows() < n || labels.cols() < n) labels.Resize(n, n);
    for (int q = 1; q <= n; ++q)
        for (int r = 1; r <= n; ++r) labels(r, q) = 0;
    for (int r = 1; r <= n; ++r) labels(r, 1) = r;
    if (matrix.rows() < n || matrix.cols() < n) matrix.Resize(n, n);
    int status = 0;
    LoadTreeMatrix(e, matrix, scratch, n, false, status);
    if (status != 0) return 0;
    // The maximum must be taken before the next loop overwrites the similarities with distances.
    // It runs over the diagonal too.
    largestCorrelation = -999.9f;
    for (int b = 1; b <= n; ++b)
        for (int a = 1; a <= n; ++a) largestCorrelation = std::max(largestCorrelation, matrix(a, b));
    // The sign of a similarity is ignored: 0.8 and -0.8 both become distance 0.2.
    for (int b = 1; b <= n; ++b)
        for (int a = 1; a <= n; ++a) matrix(a, b) = 1.0f - std::fabs(matrix(a, b));
    // The same triangle as the trial trees, so that the same tree is cut.
    SYMMETRISE(matrix, n);
    Agglomeration agg(matrix, n, method, sizes);
    int merges = 0;
    for (int t = 1; t <= n - 1; ++t) {
        int p = 0, q = 0;
        float d = kNoPair;
        if (!agg.ClosestPair(p, q, d)) d = kNoPair;
        // A pair exactly at the cut level is not joined. With c = 0.4 and successive joins at 0.1,
        // 0.3 and 0.5 the loop stops before the third, and the result is column 3.
        if (c <= d) break;
        agg.Join(p, q, d);
        LabelJoin(labels, t, p, q, n);
        ++merges;
    }
    return merges + 1;
}

// Method 7 has to be among the candidates: otherwise its figure stays 0, the final test fails for
// non-negative figures, and 7 is returned whatever the others scored.
int SelectDendrogramMethod(const std::vector<int>& candidates, const Figures& figure) {
    float best = 9.9999e13f;
    int bestMethod = 7;
    std::array<float, 8> g{};
    for (int m : candidates) {
        g[static_cast<std::size_t>(m)] = (figure[m][1] + figure[m][2]) * 0.5f;
        // The strict comparison keeps the earlier candidate when two figures are equal.
        if (g[static_cast<std::size_t>(m)] < best) {
            best = g[static_cast<std::size_t>(m)];
            bestMethod = m;
        }
    }
    // With a best figure of 1.0, method 7 is given up at 1.3 but kept at 1.15. When 7 is itself
    // the best the test is false as well.
    return g[7] > 1.2f * best ? bestMethod : 7;
}

int CHOOSE_DENDROGRAM(EngineState& e, RealMatrix& scratch, RealMatrix& matrix, int oneAndSeven,
                      IntVector& clusterSizes, IntMatrix& membership, int n, float& largestCorrelation,
                      int /*clusterCount*/, int& bestPlot, int& errorFlag) {
    // Done before the early returns, so old silhouettes are cleared even when no choice is made.
    for (auto& m : e.ClusterMemberList) m.silhouette = 0.0f;
    std::array<float, 8> cutLevel{};
    // Each trial run marks the cut points file; without its lines there is nothing to
    // choose from.
    if (e.KeepFlags[kCutPointsUnit] != 1 || !ReadCutLevels(e, cutLevel)) {
        errorFlag = 1;
        return 7;
    }
    errorFlag = 0;
    ClearPixels(1);
    ClearPixels(2);

    e.LogBlank();
    e.Log(std::string(16, ' ') + "    Selecting the best dendrogram method");
    e.Log(std::string(16, ' ') + "    ------------------------------------");
    const int h = LENGTH(e, n);

    TreeBank* bank = nullptr;
    // The trees made ahead are used only for a quiet run on the full pattern set without extra
    // data, and only if they were built for this n and the present version of the correlation
    // file. In every other case the clustering is repeated for each method.
    if (e.Trees && !e.Verbose && !e.Debug && e.NonCrystallineCount == 0 && !e.ExtraDataOn &&
        e.Trees->Holds(n, e.Units.Version(kCorrelationUnit)))
        bank = e.Trees.get();
    const std::vector<int> candidates = oneAndSeven != 0 ? std::vector<int>{1, 7} : std::vector<int>{1, 2, 3, 4, 5, 7};
    Figures overlap{}, intra{}, centre{};
    std::vector<std::int32_t> keys(static_cast<std::size_t>(n > 0 ? n : 0));
    std::vector<std::int32_t> patterns(keys.size());
    std::vector<float> zeros(keys.size());
    // The trees made ahead are cut where the agglomeration would stop; the partitions (each
    // a replay of the joins) are read off side by side.
    std::array<int, 8> merges{};
    std::array<std::future<std::vector<int>>, 8> labelsOf;
    if (bank)
        for (int m : candidates) {
            const TreeBank::Tree& tree = bank->Get(m);
            const float level = cutLevel[static_cast<std::size_t>(m)];
            // Counts the joins below the cut level with the same test as ReclusterAtCut, so a join
            // exactly at the level is left out here too. The records are numbered from 1, hence
            // done + 1 for the next join.
            int& done = merges[static_cast<std::size_t>(m)];
            while (done < tree.joins && done < n - 1 && !(level <= tree.rec[static_cast<std::size_t>(done + 1)].d)) ++done;
            // The count is captured by value because it has to be final when the task starts; the
            // tasks only read from the bank while this function waits for them method by method.
            labelsOf[static_cast<std::size_t>(m)] =
                std::async(std::launch::async, [bank, m, done] { return bank->LabelsAfter(m, done); });
        }
    for (int m : candidates) {
        if (e.Verbose) {
            e.LogBlank();
            e.Log(" Trying " + ListName(m));
            e.LogBlank();
        }
        const float level = cutLevel[static_cast<std::size_t>(m)];
        int k = 0;
        IntMatrix partition;
        if (bank) {
            const std::vector<int> labels = labelsOf[static_cast<std::size_t>(m)].get();
            // The bank delivers one partition, so it sits in column 1 here, whereas membership
            // holds it in column k. The ASSIGN_CLUSTER calls below differ for that reason.
            partition.Resize(n, 1);
            for (int r = 1; r <= n; ++r) partition(r, 1) = labels[static_cast<std::size_t>(r - 1)];
            largestCorrelation = bank->Largest();
            k = merges[static_cast<std::size_t>(m)] + 1;
        } else {
            k = ReclusterAtCut(e, matrix, scratch, clusterSizes, membership, n, m, level, largestCorrelation);
        }
        // Only the reclustering path can give 0, when the matrix could not be loaded; the bank
        // path gives at least 1.
        if (k == 0) {
            errorFlag = 1;
            return 7;
        }
        for (int plot = 1; plot <= 2; ++plot) {
            const bool reduced = e.NonCrystallineCount > 0;
            // When amorphous patterns were taken out, the coordinates come from the separate files
            // of the reduced set, so that row i is the same pattern as in the matrix.
            const int unit = plot == 1 ? (reduced ? kMmdsNaUnit : kMmdsUnit) : (reduced ? kPcaNaUnit : kPcaUnit);
            // Read again for each method and plot, because PlotPoints holds just one plot at a
            // time.
            READ_COORDS(e, unit, n, 1);
            if (bank) ASSIGN_CLUSTER(e, partition, 1, n);
            else ASSIGN_CLUSTER(e, membership, k, n);
            for (int i = 1; i <= n; ++i) {
                keys[static_cast<std::size_t>(i - 1)] = static_cast<std::int32_t>(std::lround(e.PlotPoints(i, 4)));
                patterns[static_cast<std::size_t>(i - 1)] = i;
                zeros[static_cast<std::size_t>(i - 1)] = 0.0f;
            }
            // Sorts by cluster number and carries the pattern numbers along; GET_OVERLAP relies on
            // this order.
            SORT3A(keys.data(), patterns.data(), zeros.data(), 1, n);
            e.ClusterMemberList.assign(keys.size(), ClusterMember{});
            for (std::size_t q = 0; q < keys.size(); ++q) e.ClusterMemberList[q] = {patterns[q], keys[q], zeros[q]};
            TIDY_CLUSTER(e, n);
            if (e.Debug) {
                for (int i = 1; i <= n; ++i) {
                    const ClusterMember& cm = e.ClusterMemberList[static_cast<std::size_t>(i - 1)];
                    e.Log(trov::FixedLine().I(i, 4).I(cm.cluster, 4).I(cm.pattern, 4).str());
                }
                e.Log(" ------------");
                e.LogBlank();
            }
            GET_OVERLAP(e, n, overlap[m][plot], plot, h);
            if (e.Verbose) e.Log(" Using mean intra-cluster distances");
            AVERAGE_CLUSTER_DISTANCE(e, n, 0, intra[m][plot]);
            if (e.Verbose) e.Log(" Using centroid-cluster distances");
            AVERAGE_CLUSTER_DISTANCE(e, n, 1, centre[m][plot]);
        }
    }

    WriteTables(e, candidates, overlap, intra, centre);
    Figures merit{};
    float mmdsSum = 0.0f, pcaSum = 0.0f;
    e.LogBlank();
    e.Log(" Combination of the above:");
    e.LogBlank();
    e.Log(" Clustering strategy                           Figure of merit");
    e.Log(std::string(61, ' ') + " mmds      pca ");
    for (int m : candidates) {
        // The three figures weigh the same, and a low value is good in all of them: little overlap
        // and tight clusters.
        for (int plot = 1; plot <= 2; ++plot)
            merit[m][plot] = (intra[m][plot] + overlap[m][plot] + centre[m][plot]) * 0.333333f;
        e.Log(TableRow(m)
                  .F((merit[m][1] + merit[m][2]) * 0.5f, 12, 5)
                  .A(" ( ")
                  .F(merit[m][1], 7, 3)
                  .A(",")
                  .F(merit[m][2], 8, 3)
                  .A(" ) ")
                  .str());
        mmdsSum += merit[m][1];
        pcaSum += merit[m][2];
    }
    // Both sums get the same factor, so the comparison below holds for two candidates as well as
    // for six.
    mmdsSum *= 1.0f / 6.0f;
    pcaSum *= 1.0f / 6.0f;

    const int chosen = SelectDendrogramMethod(candidates, merit);
    e.LogBlank();
    e.Log(" ZenTROV has selected the " + DendrogramReportName(chosen));
    e.Log(" (The selected method must be at least 20% better than the group average method.)");
    // Metric scaling wins a tie.
    bestPlot = pcaSum < mmdsSum ? 2 : 1;
    e.LogBlank();
    e.Log(bestPlot == 1 ? " Metric mulitidimensional scaling gives the best 3-D plots."
                        : " Principal components analysis gives the best 3-D plots.");
    return chosen;
}

}  // namespace trovclus
