#pragma once
// Agglomerative dendrograms with seven linkage methods, their cut, and the files
// "dendrogram.dat", "membership.dat" and "cut_points.dat". The agglomeration itself (closest
// pair, distance update, label table) is shared with the choice of the method.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// method is handed by reference (6 becomes 7); status 1 when the matrix cannot be read.
void DENDROGRAM(EngineState& e, int& method, RealMatrix& scratch, RealMatrix& matrix,
                RealMatrix& secondScratch, IntVector& clusterSizes, IntMatrix& membership, int n,
                float& largestCorrelation, int clusterNumber, float& cutValue, int lowLimit,
                int highLimit, int preferredPlot, int& status, int trial);

// Sum of squares, sum / count and count of the entries (a, b), a < b, that are 0 or more,
// taken column by column and added in single precision; logged when Verbose.
void SUMOFSQ(EngineState& e, float& sumOfSquares, float& average, int& count, const RealMatrix& d, int n);
// Entry (a, b), a < b, := entry (b, a).
void SYMMETRISE(RealMatrix& m, int n);
// Debug print of the rows that still stand for a cluster (switch 1: after a join).
void OPDIST(EngineState& e, const RealMatrix& d, RealMatrix& scratch, int n, int which);
void ONE_CLUSTER(float& a, float& b, float& c);

// The 30-character log name and the 31-character report name of a method (methods outside
// 1..7 compute and are named as 7).
std::string DendrogramLogName(int method);
std::string DendrogramReportName(int method);

// The rule of the average link (method 3): the engine weights each old distance by the size
// of its cluster; the fragment cluster program weights the sum of both by the share of the
// first cluster, (dki + dkj) ni / (ni + nj).
enum class AverageLink { SizeWeighted, FirstClusterShare };

// Distance of the cluster joined from i and j to a cluster k by the method's rule.
float LinkageDistance(int method, float dki, float dkj, float dij, int ni, int nj,
                      AverageLink averageLink = AverageLink::SizeWeighted);

// One join of a tree: the clusters i < j joined at distance d with the sizes they had, the
// clusters left, the similarity level and the sum of squares of the distances before it.
struct JoinRecord {
    int i = 0, j = 0, left = 0, ni = 0, nj = 0;
    float d = 0.0f, level = 0.0f, ss = 0.0f;
};

// Join s of an agglomeration of n objects: clusters i and j, of the sizes they have before
// it, at distance d.
inline JoinRecord Joining(int s, int i, int j, float d, const IntVector& sizes, int n) {
    JoinRecord r;
    r.i = i;
    r.j = j;
    r.d = d;
    r.ni = sizes(i);
    r.nj = sizes(j);
    r.left = n - s;
    return r;
}

// Where a tree of n objects is cut for target clusters. Join s (from 1) is rec[s]; rec[0]
// stands for the level before the first join, 0. Label column s holds the partition that the
// count of join s sees (LabelJoin). A join whose column counts target clusters puts the cut
// half-way between it and the join before (1.0 at the first join, a later match replacing an
// earlier one); a cut at 0.9999 or more moves half-way below the last join under 0.9999 and
// ends the search there (with every join at the top it stays). lowLimit and highLimit give
// the levels of those counts in the same way.
struct TreeCut {
    float value = 1.0f;
    float low = 1.0f;
    float high = 0.0f;
    int step = 0;      // the join the cut lies below, 0 when it was not moved off the first
    int lastStep = 0;  // the last join the search looked at
};
TreeCut CUT_TREE(const std::vector<JoinRecord>& rec, const IntMatrix& labels, int n, int joins, int target,
                 int lowLimit, int highLimit);
// The same cut with the count of each join s given by count(s).
TreeCut CutTreeByCounts(const std::vector<JoinRecord>& rec, const std::function<int(int)>& count, int joins,
                        int target, int lowLimit, int highLimit);

// A trial run of DENDROGRAM (its line of cut points, method, cutValue and the largest
// correlation) from a tree made ahead of the same distances.
void TrialFromTree(EngineState& e, int& method, const std::vector<JoinRecord>& rec, const std::vector<int>& counts,
                   int joins, float largest, float& largestCorrelation, int clusterNumber, float& cutValue,
                   int lowLimit, int highLimit, int& status);

// The step listing line of one join; similarity is the value of its "Similarity" column.
std::string JoinListingLine(const JoinRecord& r, float similarity);
// The verbose lines of one cycle.
void LogCycle(EngineState& e, int s, float d, int i, int j);
// The heading of a tree of n objects ("Dendrogram generation for n patterns", underlined) and
// the method in the run log and the report pieces (the brief one only when the tree is not
// being redone).
void WriteTreeHeadings(EngineState& e, int method, int n, std::string_view objects);
// "dendrogram.dat" of a tree: the header record (cut, low and high levels, preferredPlot)
// when header is set, n, the n leaves, and every join at 1.0 or below.
void WriteDendrogramFile(EngineState& e, const std::vector<JoinRecord>& rec, int joins, int n, const TreeCut& cut,
                         int preferredPlot, bool header);
// The membership file from the cluster numbers in PlotPoints column 4 (ASSIGN_CLUSTER).
void WriteMembership(EngineState& e, int n);

// The agglomeration over the leading n x n block of a symmetric distance matrix, worked in
// place: a joined-away cluster gets row and column -1, a negative entry takes no part. The
// closest pair is the smallest entry of 0 or more (below 9999.9); among equal distances the
// first in row order wins (smallest i, then smallest j), exactly as a full rescan finds it.
// Cost: a cached nearest neighbour per row (among the higher rows) makes the closest pair
// O(n) and a join O(n) plus O(n) per row whose neighbour was one of the joined pair, about
// O(n^2) for a whole tree instead of the O(n^3) of rescanning.
class Agglomeration {
public:
    Agglomeration(RealMatrix& d, int n, int method, IntVector& sizes,
                  AverageLink averageLink = AverageLink::SizeWeighted);
    bool ClosestPair(int& i, int& j, float& dij) const;
    // Joins j into i at distance dij. trace, when given, receives every computed distance
    // of the joined cluster to k = 1..n, k != i, before it is stored.
    struct TraceLine {
        int k;
        float dki, dkj, dkl;
    };
    void Join(int i, int j, float dij, std::vector<TraceLine>* trace = nullptr);
    // SUMOFSQ over the pairs still standing (the same additions in the same order).
    void SumOfSquares(float& sumOfSquares, float& sum, int& count) const;
    const std::vector<int>& Live() const { return live_; }

private:
    void Nearest(int a);
    RealMatrix& d_;
    int n_;
    int method_;
    AverageLink averageLink_;
    IntVector& sizes_;
    bool normalised_ = false;
    std::vector<int> live_;  // ascending
    std::vector<int> nn_;    // per row: the first nearest higher row, 0 for none
    std::vector<float> nnDist_;
};

// Writes label column s + 1 after join s of clusters i and j (at s = 1 also column 1).
void LabelJoin(IntMatrix& labels, int s, int i, int j, int n);
// The same on two columns of n labels: next after a join from previous (at the first join,
// first set, previous is changed too).
void LabelColumns(std::int32_t* previous, std::int32_t* next, bool first, int i, int j, int n);

// Loads the correlations of a tree over n patterns into the leading n x n block: the first
// n patterns, their non-crystalline ones made dissimilar when perturb is set; or, for the
// analysis without the non-crystalline patterns (n = N - NonCrystallineCount < N), the
// crystalline patterns themselves. Returns the number of non-crystalline patterns inside the
// tree; status 1 when the file cannot be read.
int LoadTreeMatrix(EngineState& e, RealMatrix& matrix, RealMatrix& scratch, int n, bool perturb, int& status);

}  // namespace trovclus
