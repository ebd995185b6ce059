/*
 * Turns the test values of each record into one rank and sorts the records by it. Ranks have to be
 * combined before sorting, since HeapSortResults looks at nothing else.
 */
#include "app/core/match_result.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace trov::app {

namespace {

// The range is checked before narrowing, because converting a value beyond the float range is
// undefined. Infinity and NaN are refused as well.
float StoreRank(long double rank) {
    if (!std::isfinite(static_cast<double>(rank)) ||
        std::fabs(rank) > static_cast<long double>(std::numeric_limits<float>::max()))
        throw std::overflow_error("Overflow");
    return static_cast<float>(rank);
}

}  // namespace

void CombineTestRanks(MatchResults& records, const MatchResult& w) {
    for (MatchResult& r : records) {
        const long double rank = static_cast<long double>(r.parametric) * w.parametric +
                                 static_cast<long double>(r.spearman) * w.spearman +
                                 static_cast<long double>(r.kolSmir) * w.kolSmir +
                                 static_cast<long double>(r.paraPeaks) * w.paraPeaks;
        // A throw here leaves the records before this one with their new ranks and the rest with
        // their old ones.
        r.rank = StoreRank(rank);
    }
}

void CombinePeakTestRanks(MatchResults& records, const MatchResult& w) {
    for (MatchResult& r : records) {
        const long double rank =
            static_cast<long double>(r.kolSmir) * w.kolSmir + static_cast<long double>(r.paraPeaks) * w.paraPeaks;
        r.rank = StoreRank(rank);
    }
}

void HeapSortResults(MatchResults& records) {
    if (records.empty()) throw std::invalid_argument("Subscript out of range");
    const std::size_t n = records.size();
    // The loop below ends when ir reaches 1 after a decrement; with one record it would go from 1
    // to 0 and miss that test.
    if (n == 1) return;
    // 1-based access, as the heap's index arithmetic is written for it.
    auto at = [&records](std::size_t i) -> MatchResult& { return records[i - 1]; };
    std::size_t l = n / 2 + 1;
    std::size_t ir = n;
    for (;;) {
        MatchResult taken;
        // While l is above 1 the heap is being built; after that, each round moves the smallest
        // rank from the top to the end and shrinks the heap. Ranks 1, 3, 2 form a heap as they
        // stand, then become 2, 3, 1 and finally 3, 2, 1.
        if (l > 1) {
            --l;
            taken = std::move(at(l));
        } else {
            taken = std::move(at(ir));
            at(ir) = std::move(at(1));
            if (--ir == 1) {
                at(1) = std::move(taken);
                return;
            }
        }
        // Sift down through the smaller child, so the smallest rank reaches the end.
        std::size_t i = l;
        std::size_t j = l + l;
        while (j <= ir) {
            if (j < ir && at(j).rank > at(j + 1).rank) ++j;
            if (taken.rank > at(j).rank) {
                at(i) = std::move(at(j));
                i = j;
                j <<= 1;
            } else {
                break;
            }
        }
        at(i) = std::move(taken);
    }
}

}  // namespace trov::app
