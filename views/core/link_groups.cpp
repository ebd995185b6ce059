/*
 * Groups items joined by links, and sums for each point its distances to the others so that the
 * smallest sum can be found. LinkComponents merges linked items in a parent array and numbers the
 * resulting groups. SummedDistances cuts the pairs of points into square tiles that threads take
 * from a shared counter; each tile writes its own cells of a table, which is added up once the
 * threads have ended. SmallestPosition then gives the position of the least value in such a list.
 */
#include "views/core/link_groups.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <thread>

namespace trov::views {

namespace {

constexpr std::size_t kTile = 256;

// Points each visited item at its grandparent on the way up, which shortens later searches.
std::size_t Root(std::vector<std::size_t>& parent, std::size_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The fixed count lets the compiler unroll the loop. The unused last argument keeps the call the
// same as for the version with a run-time count.
template <int N>
double PairDistance(const float* a, const float* b, int) {
    double s = 0.0;
    for (int c = 0; c < N; ++c) {
        const float d = a[c] - b[c];
        s += static_cast<double>(d) * d;
    }
    return std::sqrt(s);
}

template <>
double PairDistance<0>(const float* a, const float* b, int n) {
    double s = 0.0;
    for (int c = 0; c < n; ++c) {
        const float d = a[c] - b[c];
        s += static_cast<double>(d) * d;
    }
    return std::sqrt(s);
}

// One tile of pairs (rows of tile I against rows of tile J, I <= J). Row sums go to T(i, J),
// column sums to T(j, I); on the diagonal both halves of a row meet in T(i, I).
template <int N>
void Tile(const float* points, std::size_t k, int n, std::size_t nb, std::size_t I, std::size_t J, double* t) {
    const std::size_t i0 = I * kTile, i1 = std::min(k, i0 + kTile);
    const std::size_t j0 = J * kTile, j1 = std::min(k, j0 + kTile);
    double column[kTile] = {};
    double row[kTile] = {};
    for (std::size_t i = i0; i < i1; ++i) {
        const float* a = points + i * static_cast<std::size_t>(n);
        double rowSum = 0.0;
        // On the diagonal, j starts after i, so each pair is measured once and no point against
        // itself.
        for (std::size_t j = I == J ? i + 1 : j0; j < j1; ++j) {
            const double d = PairDistance<N>(a, points + j * static_cast<std::size_t>(n), n);
            rowSum += d;
            column[j - j0] += d;
        }
        row[i - i0] = rowSum;
    }
    if (I == J) {
        for (std::size_t i = i0; i < i1; ++i) t[i * nb + I] = column[i - i0] + row[i - i0];
    } else {
        for (std::size_t i = i0; i < i1; ++i) t[i * nb + J] = row[i - i0];
        for (std::size_t j = j0; j < j1; ++j) t[j * nb + I] = column[j - j0];
    }
}

using TileFunction = void (*)(const float*, std::size_t, int, std::size_t, std::size_t, std::size_t, double*);

TileFunction TileFor(int n) {
    switch (n) {
        case 1: return Tile<1>;
        case 2: return Tile<2>;
        case 3: return Tile<3>;
        case 4: return Tile<4>;
        case 5: return Tile<5>;
        case 6: return Tile<6>;
        default: return Tile<0>;
    }
}

}  // namespace

// Uses the first `joined` links and skips those with an end outside the items. Groups are numbered
// from 1 by their first item: five items with links 1-3 and 3-4 give 1, 2, 3, 2, 2.
std::vector<std::int32_t> LinkComponents(std::size_t itemCount, const std::vector<LinkRecord>& links, std::size_t joined) {
    std::vector<std::size_t> parent(itemCount);
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    joined = std::min(joined, links.size());
    for (std::size_t l = 0; l < joined; ++l) {
        const LinkRecord& link = links[l];
        if (link.from < 0 || link.to < 0) continue;
        const auto a = static_cast<std::size_t>(link.from), b = static_cast<std::size_t>(link.to);
        if (a >= itemCount || b >= itemCount) continue;
        const std::size_t ra = Root(parent, a), rb = Root(parent, b);
        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
    }
    std::vector<std::int32_t> number(itemCount, 0), groups(itemCount, 0);
    std::int32_t next = 0;
    for (std::size_t i = 0; i < itemCount; ++i) {
        const std::size_t r = Root(parent, i);
        if (number[r] == 0) number[r] = ++next;
        groups[i] = number[r];
    }
    return groups;
}

std::vector<double> SummedDistances(const float* points, std::size_t k, int n, unsigned threads) {
    std::vector<double> sums(k, 0.0);
    if (k < 2 || n < 1) return sums;
    // Rounds up, so 600 points make 3 blocks and 6 tiles.
    const std::size_t nb = (k + kTile - 1) / kTile;
    std::vector<double> t(k * nb, 0.0);
    std::vector<std::pair<std::size_t, std::size_t>> tiles;
    tiles.reserve(nb * (nb + 1) / 2);
    for (std::size_t I = 0; I < nb; ++I)
        for (std::size_t J = I; J < nb; ++J) tiles.emplace_back(I, J);
    const TileFunction tile = TileFor(n);
    std::atomic<std::size_t> next{0};
    // No lock is needed: the counter hands out each tile once, and no two tiles write the same
    // cell of t.
    auto work = [&] {
        for (std::size_t p = next++; p < tiles.size(); p = next++) tile(points, k, n, nb, tiles[p].first, tiles[p].second, t.data());
    };
    threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(tiles.size())));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too.
    for (unsigned w = 1; w < threads; ++w) pool.emplace_back(work);
    work();
    for (std::thread& th : pool) th.join();
    // Adding the cells in a fixed order gives the same sums for any number of threads.
    for (std::size_t i = 0; i < k; ++i) {
        double s = 0.0;
        for (std::size_t J = 0; J < nb; ++J) s += t[i * nb + J];
        sums[i] = s;
    }
    return sums;
}

unsigned RepresentativeThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    // The system may report 0 when the count is unknown; that becomes 1.
    return std::clamp(n, 1u, 16u);
}

// The first of equal values wins; an empty list gives 0, which is then not a valid position.
std::size_t SmallestPosition(const std::vector<double>& values) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] < values[best]) best = i;
    return best;
}

}  // namespace trov::views
