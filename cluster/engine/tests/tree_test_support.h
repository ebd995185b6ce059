#pragma once
// Matrices for the tests of the trees, silhouettes and fuzzy clusters: planted clusters,
// matrices full of equal values, correlations of a measured profile, and the file set of a
// result folder opened over them.

#include <string>
#include <vector>

#include "cluster/engine/engine_state.h"

namespace trovclus::testing {

using Rows = std::vector<std::vector<double>>;

// groups clusters of the given sizes: correlations about 0.9 inside a cluster and about 0.15
// between clusters (varied by a fixed pseudo-random sequence), ones on the diagonal.
Rows PlantedClusters(const std::vector<int>& sizes, unsigned seed = 1);
// Pearson correlations between synthetic profiles: one family of six peaks per size, each
// member with its own peak heights (within 30 %), positions (within a point) and noise, so
// that the matrix is that of real profiles (positive semi-definite) with the families as
// clusters: about 0.9 and more inside a family, about 0.2 or less between families.
Rows ProfileFamilies(const std::vector<int>& sizes, unsigned seed = 1);
// Correlations drawn from a few values (many equal distances), symmetric.
Rows FewValues(int n, unsigned seed, const std::vector<double>& values);
// Pearson correlations between windows of the measured profile xy_text.txt (count windows of
// length points, starting step points apart); empty when the real data are absent.
Rows ProfileWindows(int count, int length, int step);
// Writes a correlation matrix with every value in full single precision.
void WriteExactMatrix(const std::string& name, const Rows& rows);
// Opens the error log and the file set of the current folder; n receives the pattern count.
void OpenFileSet(EngineState& e, int& n);
// The distances 1 - |r| of rows in the engine's column-major single precision.
RealMatrix Distances(const Rows& rows);

}  // namespace trovclus::testing
