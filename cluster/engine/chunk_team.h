#pragma once
// A team of threads that shares out the chunks of one job at a time. Run(chunks, body) calls
// body(c) for every chunk c in 0 .. chunks-1, on the calling thread and the team's, and
// returns when all are done. Chunks are taken one by one, so a thread the machine does not
// run at the moment holds up at most the chunk it took, not a fixed share of the job; on a
// busy machine the calling thread alone can finish a job. The threads stay between jobs,
// waiting briefly before they sleep, so that a series of jobs pays for them once.
//
// Results do not depend on the team: a body must compute each chunk independently of the
// others (each element's sum in its own fixed order, as the cross-products do).

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace trovclus {

class ChunkTeam {
public:
    // threads counts the calling thread; 0 takes the machine's processors (at most 8).
    explicit ChunkTeam(int threads = 0);
    ~ChunkTeam();
    ChunkTeam(const ChunkTeam&) = delete;
    ChunkTeam& operator=(const ChunkTeam&) = delete;

    int size() const { return static_cast<int>(workers_.size()) + 1; }
    void Run(int chunks, const std::function<void(int)>& body);

    // The team's size for a job of this many multiply-adds: 1 where threads would cost more
    // than they save.
    static int ThreadsFor(double work);
    // The most threads any team takes (0: the machine's processors, at most 8). Tests set 1 to
    // compare a one-thread run with a parallel one.
    static void SetLimit(int threads);
    static int Limit();

private:
    // Takes the next chunk of job generation gen; -1 when that job has none left.
    int Take(std::uint32_t gen);
    void Work();

    std::vector<std::thread> workers_;
    // High 32 bits: the job's generation; low 32 bits: the next chunk to hand out.
    std::atomic<std::uint64_t> next_{0};
    std::atomic<int> done_{0};
    std::atomic<bool> stop_{false};
    std::atomic<int> chunks_{0};
    const std::function<void(int)>* body_ = nullptr;
    std::uint32_t gen_ = 0;
};

}  // namespace trovclus
