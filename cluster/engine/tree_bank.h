#pragma once
// The trial trees of the method choice, made ahead on threads of their own. A run with the
// method left open builds the tree of every method over the same patterns several times
// (seven trial trees, then each candidate again up to its cut); the joins depend on the
// distances alone, so each method's tree is built once, on two threads (three trees each)
// from one distance matrix while the displays are solved, and the trial cuts and the candidates'
// partitions are read off the joins. What is read off equals what the agglomerations give.

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "cluster/engine/arrays.h"
#include "cluster/engine/dendrogram.h"

namespace trovclus {

class TreeBank {
public:
    // One method's tree: join s (from 1) is rec[s]; counts[s] is the number of clusters the
    // cut rule counts at join s (COUNT_CL of label column s).
    struct Tree {
        std::vector<JoinRecord> rec;
        std::vector<int> counts;
        int joins = 0;
    };

    TreeBank() = default;
    TreeBank(const TreeBank&) = delete;
    TreeBank& operator=(const TreeBank&) = delete;
    ~TreeBank() { Clear(); }

    // Starts the trees of methods 1..5 and 7 over the leading n x n block of distances (as the
    // dendrogram makes them: 1 - |r|, one triangle mirrored), made from the correlation file
    // of the given version, with the given largest correlation. Each tree lets go of distances
    // once it has its own copy.
    void Start(std::shared_ptr<const RealMatrix> distances, int n, std::uint64_t version, float largest);
    // True when trees of n patterns from that version of the file are there or being made.
    bool Holds(int n, std::uint64_t version) const { return started_ && n_ == n && version_ == version; }
    float Largest() const { return largest_; }
    // The tree of a method (methods outside 1..5 build as 7), waited for.
    const Tree& Get(int method);
    // Label column joins + 1 of the method's tree: the partition after its first joins.
    std::vector<int> LabelsAfter(int method, int joins);
    // Waits for every tree still being made and drops them all.
    void Clear();

    // The method whose rule a method's tree follows.
    static int Key(int method) { return method >= 1 && method <= 5 ? method : 7; }

private:
    bool started_ = false;
    int n_ = 0;
    std::uint64_t version_ = 0;
    float largest_ = 0.0f;
    std::shared_future<Tree> trees_[8];
};

}  // namespace trovclus
