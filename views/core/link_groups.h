#pragma once
// Groups and representative members of a three-dimensional tree: the connected sets of items
// joined by the shortest links of a spanning tree, and the member of a group whose summed
// distance to the other members is smallest.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "views/core/scene_node.h"

namespace trov::views {

// Group numbers 1, 2, ... of `itemCount` items joined by the first `joined` links, numbered in
// the order of each group's lowest item; an item without a joined link is a group of its own.
// Links naming an item outside 0..itemCount-1 join nothing.
std::vector<std::int32_t> LinkComponents(std::size_t itemCount, const std::vector<LinkRecord>& links, std::size_t joined);

// S(i) = sum over j != i of the Euclidean distance between points i and j (n coordinates each,
// point i at points[i * n]). Each pair is measured once, tiles of pairs run on `threads` threads,
// and every sum is formed in one fixed order, so any thread count gives the one-thread result.
// Cost: k(k-1)/2 distances; memory k x ceil(k / 256) doubles besides the result.
std::vector<double> SummedDistances(const float* points, std::size_t k, int n, unsigned threads);

// The threads the representatives use (the processors, at most 16).
unsigned RepresentativeThreads();

// Position of the smallest value (the first of equal ones); 0 for none.
std::size_t SmallestPosition(const std::vector<double>& values);

}  // namespace trov::views
