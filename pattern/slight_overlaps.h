#pragma once
// Pairs that a database-wide match could not compare because their common range held fewer than
// kMinComparedPoints points (similarity.h), none where their ranges do not meet: each such pair's
// value is that of no overlap. The matching loops count every one and keep the first few with the points
// they shared, so that a program can say which they were; the words are the program's.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace trov::pattern {

// Pairs kept by name; the others are only counted.
constexpr std::size_t kNamedSlightOverlaps = 20;

struct SlightOverlap {
    std::int32_t first = 0;   // records, 1-based, first < second
    std::int32_t second = 0;
    std::int32_t points = 0;  // the points their common range held (the most over the shifts searched)
};

struct SlightOverlaps {
    std::int64_t pairs = 0;            // every such pair
    std::vector<SlightOverlap> named;  // the first of them in row order, in that order
    // Every such pair (first, second), in no order: a caller that weighs a test whose value of no
    // overlap is no 0 (the full-profile distance, 0 for identical profiles too) sets them apart.
    std::vector<std::pair<std::int32_t, std::int32_t>> every;

    // Counts a pair, kept when it is among the first in row order; pairs may come in any order.
    void Add(std::int32_t first, std::int32_t second, std::int32_t points) {
        ++pairs;
        every.emplace_back(first, second);
        Keep({first, second, points});
    }
    // Adds the pairs of another part of the same match.
    void Merge(const SlightOverlaps& other) {
        pairs += other.pairs;
        every.insert(every.end(), other.every.begin(), other.every.end());
        for (const SlightOverlap& p : other.named) Keep(p);
    }

private:
    void Keep(const SlightOverlap& pair) {
        const auto before = [](const SlightOverlap& a, const SlightOverlap& b) {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        };
        if (named.size() >= kNamedSlightOverlaps && !before(pair, named.back())) return;
        named.insert(std::upper_bound(named.begin(), named.end(), pair, before), pair);
        if (named.size() > kNamedSlightOverlaps) named.pop_back();
    }
};

// The pairs of the latest matchAllFullProf or matchAllNonlinearOffset made on this thread: none
// before the first, and after one that failed.
__attribute__((visibility("default"))) SlightOverlaps LatestSlightOverlaps();
void SetLatestSlightOverlaps(SlightOverlaps overlaps);

}  // namespace trov::pattern
