/*
 * Runs numbered chunks of a job on a small set of waiting threads, with the calling thread taking
 * chunks as well. Run publishes a job by storing a new generation in the upper half of next_; the
 * lower half is the next chunk to hand out, which Take claims by compare-and-swap. Finished chunks
 * are added to done_, and Run returns once that reaches the chunk count. One caller at a time may
 * use a team, since the job fields are overwritten in place.
 */
#include "cluster/engine/chunk_team.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TROV_PAUSE() _mm_pause()
#else
#define TROV_PAUSE() ((void)0)
#endif

namespace trovclus {

namespace {

// Spins before a thread sleeps or yields: about the time of one short job.
constexpr int kSpins = 4000;
constexpr std::uint64_t kLow = 0xffffffffULL;

std::atomic<int> gLimit{0};

// hardware_concurrency may return 0 when the number is unknown; that counts as 1, and 8 is the
// upper bound.
int Hardware() { return static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency()))); }

}  // namespace

ChunkTeam::ChunkTeam(int threads) {
    if (threads <= 0) threads = Limit();
    threads = std::min(threads, Limit());
    // The caller is thread 0, so a team of 4 starts 3 workers and a team of 1 starts none.
    for (int t = 1; t < threads; ++t) workers_.emplace_back([this] { Work(); });
}

ChunkTeam::~ChunkTeam() {
    // Must be set before the generation changes, or a woken worker could miss it and wait again,
    // and join would hang.
    stop_.store(true);
    // A new generation with no chunks wakes every sleeper, which then sees stop_.
    next_.store(static_cast<std::uint64_t>(gen_ + 1) << 32, std::memory_order_release);
    next_.notify_all();
    for (auto& w : workers_) w.join();
}

// One thread per 200,000 units of work: 390,000 stays on one thread, 1,000,000 asks for five,
// subject to the limit.
int ChunkTeam::ThreadsFor(double work) {
    constexpr double kPerThread = 2.0e5;
    if (work < 2.0 * kPerThread) return 1;
    return std::max(1, std::min(Limit(), static_cast<int>(work / kPerThread)));
}

void ChunkTeam::SetLimit(int threads) { gLimit.store(threads); }

int ChunkTeam::Limit() {
    const int limit = gLimit.load();
    if (limit > 0) return std::min(limit, Hardware());
    return Hardware();
}

int ChunkTeam::Take(std::uint32_t gen) {
    std::uint64_t v = next_.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<std::uint32_t>(v >> 32) != gen) return -1;
        const int c = static_cast<int>(v & kLow);
        if (c >= chunks_.load(std::memory_order_relaxed)) return -1;
        // The weak exchange may fail without cause; v is then reloaded and the loop checks it
        // again.
        if (next_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel, std::memory_order_acquire)) return c;
    }
}

void ChunkTeam::Run(int chunks, const std::function<void(int)>& body) {
    if (chunks <= 0) return;
    if (workers_.empty() || chunks == 1) {
        for (int c = 0; c < chunks; ++c) body(c);
        return;
    }
    ++gen_;
    chunks_.store(chunks, std::memory_order_relaxed);
    body_ = &body;
    done_.store(0, std::memory_order_relaxed);
    // The release store comes after the body and the count so that a thread acquiring the new
    // generation sees both.
    next_.store(static_cast<std::uint64_t>(gen_) << 32, std::memory_order_release);
    next_.notify_all();
    int mine = 0;
    for (int c; (c = Take(gen_)) >= 0;) {
        body(c);
        ++mine;
    }
    done_.fetch_add(mine, std::memory_order_acq_rel);
    // The caller has to wait, because body_ points to its own function object.
    for (int spins = 0; done_.load(std::memory_order_acquire) < chunks; ++spins) {
        if (spins < kSpins) TROV_PAUSE();
        else std::this_thread::yield();
    }
}

void ChunkTeam::Work() {
    std::uint32_t seen = 0;
    for (;;) {
        std::uint64_t v = next_.load(std::memory_order_acquire);
        for (int spins = 0; static_cast<std::uint32_t>(v >> 32) == seen && spins < kSpins; ++spins) {
            TROV_PAUSE();
            v = next_.load(std::memory_order_acquire);
        }
        while (static_cast<std::uint32_t>(v >> 32) == seen) {
            next_.wait(v, std::memory_order_acquire);
            v = next_.load(std::memory_order_acquire);
        }
        if (stop_.load()) return;
        const auto gen = static_cast<std::uint32_t>(v >> 32);
        seen = gen;
        int mine = 0;
        for (int c; (c = Take(gen)) >= 0;) {
            (*body_)(c);
            ++mine;
        }
        if (mine > 0) done_.fetch_add(mine, std::memory_order_acq_rel);
    }
}

}  // namespace trovclus
