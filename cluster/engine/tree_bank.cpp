#include "cluster/engine/tree_bank.h"

#include <algorithm>
#include <utility>

#include "cluster/engine/choose_dendrogram.h"

namespace trovclus {

namespace {

// Two threads, three trees each in turn, the slow single-link tree with the quick ones: every
// tree works on a copy of the distances, fresh memory costs more than the later trees wait,
// and the trees are done long before the method choice while the displays' solutions, which
// the run waits for, have the other cores.
constexpr int kChains[2][3] = {{1, 4, 7}, {3, 5, 2}};

// The joins of one method's tree and the count of every label column, as DENDROGRAM makes
// them (the labels kept two columns at a time).
TreeBank::Tree Build(std::shared_ptr<const RealMatrix> distances, int n, int method) {
    TreeBank::Tree tree;
    RealMatrix d = *distances;  // n x n, as Start was given it
    // Let go at once: the last tree to copy the distances frees them for the run's next matrices.
    distances.reset();
    IntVector sizes(n);
    for (int r = 1; r <= n; ++r) sizes(r) = 1;
    IntMatrix columns(n, 2);
    for (int r = 1; r <= n; ++r) columns(r, 1) = r;
    tree.rec.assign(static_cast<std::size_t>(n + 1), JoinRecord{});
    tree.counts.assign(static_cast<std::size_t>(n + 1), 0);
    Agglomeration agg(d, n, method, sizes);
    int previous = 1;
    for (int s = 1; s <= n - 1; ++s) {
        int i = 0, j = 0;
        float dij = 0.0f;
        if (!agg.ClosestPair(i, j, dij)) break;
        tree.rec[static_cast<std::size_t>(s)] = Joining(s, i, j, dij, sizes, n);
        agg.Join(i, j, dij);
        const int next = 3 - previous;
        LabelColumns(&columns(1, previous), &columns(1, next), s == 1, i, j, n);
        // Column s is final once join s has been labelled.
        tree.counts[static_cast<std::size_t>(s)] = COUNT_CL(columns, previous, n);
        previous = next;
        tree.joins = s;
    }
    return tree;
}

}  // namespace

void TreeBank::Start(std::shared_ptr<const RealMatrix> distances, int n, std::uint64_t version, float largest) {
    Clear();
    if (!distances || distances->rows() != n || distances->cols() != n) return;
    started_ = true;
    n_ = n;
    version_ = version;
    largest_ = largest;
    for (const auto& chain : kChains) {
        std::shared_future<Tree> before;
        for (const int method : chain) {
            trees_[method] = std::async(std::launch::async, [source = distances, before, n, method]() mutable {
                                 if (before.valid()) before.wait();
                                 return Build(std::move(source), n, method);
                             }).share();
            before = trees_[method];
        }
    }
}

const TreeBank::Tree& TreeBank::Get(int method) { return trees_[Key(method)].get(); }

std::vector<int> TreeBank::LabelsAfter(int method, int joins) {
    const Tree& tree = Get(method);
    const int n = n_;
    IntMatrix columns(n, 2);
    for (int r = 1; r <= n; ++r) columns(r, 1) = r;
    int current = 1;
    for (int s = 1; s <= joins && s <= tree.joins; ++s) {
        const JoinRecord& r = tree.rec[static_cast<std::size_t>(s)];
        const int next = 3 - current;
        LabelColumns(&columns(1, current), &columns(1, next), s == 1, r.i, r.j, n);
        current = next;
    }
    return std::vector<int>(&columns(1, current), &columns(1, current) + n);
}

void TreeBank::Clear() {
    for (auto& t : trees_)
        if (t.valid()) t.wait();
    for (auto& t : trees_) t = {};
    started_ = false;
}

}  // namespace trovclus
