// How often match-all asks for memory: once per pattern and per group of pairs, never per pair
// compared. A program of its own, since it replaces the global allocation functions to count.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "pattern/full_profile_match.h"
#include "pattern/parallel_work.h"
#include "pattern/tests/similarity_fixtures.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

// The replacements hand out and take back what malloc gives; GCC takes the free of a pointer
// from operator new for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace trov::pattern {
namespace {

// Patterns of a measured data set: each its own range, started up to 0.12 apart, so that most
// pairs meet over a window that is neither one's own range.
std::vector<MatchPattern> OwnRanges(int count) {
    std::vector<MatchPattern> patterns;
    for (int k = 0; k < count; ++k) {
        MatchPattern p;
        p.start = 30.0f + 0.12f * static_cast<float>(k) / static_cast<float>(count);
        p.y = test::SyntheticProfile(441, p.start, 7 + k % 5, 0.0f, true);
        p.end = p.start + 440 / 50.0f;
        patterns.push_back(std::move(p));
    }
    return patterns;
}

TEST(MatchAllAllocations, FewerThanOnePerPair) {
    const std::vector<MatchPattern> patterns = OwnRanges(200);
    const long pairs = 200 * 201 / 2;
    FullProfileSettings settings;  // as a run asks: Spearman and Pearson
    settings.usePearson = 1;
    settings.wSpearman = settings.wPearson = 0.5f;
    SetWorkerThreads(1);
    gAllocations = 0;
    gCounting = true;
    const MatchMatrix m = MatchAllFullProfile(patterns, settings);
    gCounting = false;
    SetWorkerThreads(0);
    EXPECT_EQ(m.n, 200);
    // The patterns' rank orders, the matrices and the groups' panels: a few per pattern.
    EXPECT_LT(gAllocations.load(), 10 * 200) << "allocations for " << pairs << " pairs";
}

}  // namespace
}  // namespace trov::pattern
