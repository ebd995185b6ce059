#pragma once
// Estimation of the number of clusters: twelve estimates from four agglomerations of the
// engine's own (the gamma, Calinski-Harabasz and C statistics of each, followed join by join
// within a window of steps), and the report that combines them with the estimates of the
// displays into the number of clusters and its confidence limits.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// The window of join steps that CUT examines, from the metric-scaling estimate.
void GET_RANGE(EngineState& e, int& firstStep, int& lastStep, int m, int estimate);
// Sets estimates 4 to 15, clusterNumber and, through its report, the confidence limits in
// firstStep (low) and lastStep (high). matrix (similarities of the n patterns) is destroyed.
// A nonzero summaryOnly reports estimates 1 to 3 alone.
void CUT(EngineState& e, RealMatrix& matrix, int n, std::array<int, 21>& estimates, int& entry,
         int& firstStep, int& lastStep, int& clusterNumber, int& status, int summaryOnly,
         std::string_view label);
// Sorts the m values of a ascending; then a(k) becomes the sum of the k smallest and b(k) the
// sum of the k largest minus a(k) (both summed in double precision, stored in single).
// For std::vector<float> and LargeVector<float>.
template <class Vector>
void BADSRT(Vector& a, Vector& b);
// Entries entry + 1 .. entry + 3 from the gamma (maximum), C-H (maximum) and C (minimum)
// statistics, vectors indexed by the join step from 1.
void ESTIMATE_CLUSTERS(const std::vector<float>& gamma, const std::vector<float>& ch, const std::vector<float>& c,
                       std::array<int, 21>& estimates, int entry, int n, int firstStep, int lastStep);
// n - t for the step t of a strict local extreme inside the window (mode 1 maximum, 0
// minimum), else -2000.
int COUNT_CLUSTERS(const std::vector<float>& s, int n, int firstStep, int lastStep, int mode);

// The estimate report: drops estimates far from the others, sets clusterNumber to the
// weighted mean of the rest and high/low to the largest and smallest of them.
void OUTPUT_CLUSTER_ESTIMATES(EngineState& e, std::array<int, 21>& estimates, int& clusterNumber, int& high,
                              int& low, int summaryOnly);
// Mean and spread (3 standard deviations with divisor 19) of the positive entries 1 .. 20;
// tooFew 1 when fewer than four are positive.
void STATS(const std::array<int, 21>& estimates, float& mean, float& spread, int& tooFew);
// The median of list[0 .. m) (reordered): of two middle values the one nearer the mean.
int MEDIAN(std::vector<std::int32_t>& list, int m);
// Straight insertion sort of list[0 .. m) ascending.
void PIKSORTER(std::vector<std::int32_t>& list, int m);
// The positive entries of source[0 .. length) into target, counted (only for length > 1).
void LOAD_DATA_FOR_MEDIAN(const std::int32_t* source, std::int32_t* target, int length, int& count);

}  // namespace trovclus
