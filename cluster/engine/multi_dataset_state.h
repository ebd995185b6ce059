#pragma once
// State of a run over several data sets: the data sets as "data_sources.dat" lists them,
// their matrices while the result folders are prepared, their display coordinates, and the
// state of the individual-differences scaling that weights the data sets of a combination.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cluster/engine/arrays.h"

namespace trovclus {

inline constexpr int kMaxDataSets = 4;
inline constexpr int kMaxResultFolders = 15;

// Handles of the files of a run over several data sets.
inline constexpr int kDataSourcesUnit = 19;   // "data_sources.dat"
inline constexpr int kDataSetsUnit = 20;      // "data_sets.dat"
inline constexpr int kLabelsUnit = 39;        // "labels.dat"
inline constexpr int kIndscalUnit = 41;       // "INDSCAL.dat"
inline constexpr int kIndscalStartFileUnit = 42;  // "INDSCAL_start.dat"

struct DataSetEntry {
    std::string FolderName;   // as read: the first 6 characters of its line
    std::string Description;  // the first 30 characters of its line
    float Weight = 1.0f;
};

struct MultiDataSetState {
    std::array<DataSetEntry, kMaxDataSets> DataSets;
    // Per result folder (index k - 1): its description and the data sets it combines.
    std::vector<std::string> FolderDescription;
    std::vector<std::vector<int>> FolderMembers;
    // Combination folders this call made: only these may be removed at the end.
    std::vector<std::string> CreatedFolders;
    // One n x n matrix per data set; held only while the folders are prepared.
    std::vector<RealMatrix> MatrixStore;
    // The first three metric-scaling coordinates of every pattern, n x 3 per data set.
    std::array<RealMatrix, kMaxDataSets> Coordinates;
    IntVector NonCrystallineFlags;  // -1 for a pattern listed in any data set's flags file
    std::array<int, kMaxDataSets + 1> CombinationMembers{};  // 1..4
    int RemovedNonCrystalline = 0;
};

// The individual-differences scaling of one combination folder.
struct ScalingState {
    static constexpr int kMaxStarts = 100;
    int MatrixCount = 0;
    int StartIndex = 0;
    std::array<float, kMaxStarts + 1> StartFit{};
    std::array<std::array<float, kMaxDataSets + 1>, kMaxStarts + 1> StartMatrixFit{};
    std::array<float, kMaxDataSets + 1> MatrixFit{};
    bool SameDataFlag = false;
    bool AllFitFlag = false;
    float PreviousLoss = 0.0f;
    // Fixed seed, set again at the start of every call, so that equal input gives equal
    // results; it carries on from start to start within the call.
    static constexpr std::uint32_t kSeed = 19937u;
    std::mt19937 Random{kSeed};
};

}  // namespace trovclus
