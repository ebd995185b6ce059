/*
 * Spreads items over the calling thread and helper threads that all draw the next index from one
 * atomic counter, and passes the first exception on to the caller once every helper has ended.
 */
#include "pattern/parallel_work.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace trov::pattern {

namespace {
std::atomic<int> gThreads{0};
}

int WorkerThreads() {
    const int set = gThreads.load();
    if (set > 0) return set;
    // hardware_concurrency may return 0 when the number is unknown.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Negative counts become 0, which means the machine's own number.
int SetWorkerThreads(int threads) { return gThreads.exchange(std::max(threads, 0)); }

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body, const std::function<void()>& poll) {
    if (count == 0) return;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    const auto work = [&](bool caller) {
        for (;;) {
            if (failed.load(std::memory_order_relaxed)) return;
            const std::size_t k = next.fetch_add(1);
            if (k >= count) return;
            try {
                body(k);
                if (caller && poll) poll();
            } catch (...) {
                std::lock_guard lock(errorMutex);
                if (!error) error = std::current_exception();
                failed = true;
                return;
            }
        }
    };
    const auto helpers = static_cast<std::size_t>(std::max(WorkerThreads() - 1, 0));
    std::vector<std::thread> threads;
    threads.reserve(std::min(helpers, count - 1));
    try {
        // The caller works too, so 3 items on 8 threads start only 2 helpers.
        for (std::size_t t = 0; t < helpers && t + 1 < count; ++t) threads.emplace_back(work, false);
    } catch (...) {
        // No more threads to be had: the ones started and the caller do the work.
    }
    work(true);
    // The helpers use this call's locals by reference, so all must end before it returns.
    for (auto& t : threads) t.join();
    if (error) std::rethrow_exception(error);
}

}  // namespace trov::pattern
