#pragma once
// Spreads independent items of a heavy library call over threads. The call itself still runs
// on its caller's thread, which takes items too and returns only when all are done; results
// must not depend on which thread took an item.

#include <cstddef>
#include <functional>

namespace trov::pattern {

// Threads a call may use (the caller's included): the set value, or the machine's hardware
// threads when none is set (0). Visible outside the library so that a program can run a call
// on the threads it chooses (the set value it replaces is returned).
__attribute__((visibility("default"))) int WorkerThreads();
__attribute__((visibility("default"))) int SetWorkerThreads(int threads);

// Runs body(k) for every k in 0 .. count-1. The caller's thread calls poll() after each of its
// own items (progress reports belong to the caller's thread). The first exception thrown by
// an item stops the handing out of further items and is rethrown here once all threads ended.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                 const std::function<void()>& poll = {});

}  // namespace trov::pattern
