/*
 * Keeps a list of eigen solutions, each filed with its kind, order and source matrix. Start
 * computes on another thread while Put wraps a finished result in a future that is already
 * fulfilled, so Take can treat both alike. Take hands each entry out once: it waits for the result
 * if need be and then removes the entry.
 */
#include "cluster/engine/prepared_eigen.h"

#include <algorithm>

namespace trovclus {

namespace {

bool SameBlock(const RealMatrix& a, const RealMatrix& b, int n) {
    if (a.rows() < n || a.cols() < n || b.rows() < n || b.cols() < n) return false;
    for (int j = 1; j <= n; ++j)
        if (!std::equal(&a(1, j), &a(1, j) + n, &b(1, j))) return false;
    return true;
}

}  // namespace

void PreparedEigen::Start(Kind kind, std::shared_ptr<const RealMatrix> source, int n, std::function<Solution()> make) {
    entries_.push_back({kind, std::move(source), n, std::async(std::launch::async, std::move(make)).share()});
}

void PreparedEigen::Put(Kind kind, std::shared_ptr<const RealMatrix> source, int n, Solution solution) {
    std::promise<Solution> ready;
    ready.set_value(std::move(solution));
    entries_.push_back({kind, std::move(source), n, ready.get_future().share()});
}

PreparedEigen::Solution PreparedEigen::Take(Kind kind, const RealMatrix& matrix, int n) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        // The cheap tests come first; the n x n comparison runs only for an entry of the right
        // kind and order.
        if (it->kind != kind || it->n != n || !SameBlock(*it->source, matrix, n)) continue;
        Solution s = it->result.get();
        entries_.erase(it);
        return s;
    }
    return {};
}

void PreparedEigen::Clear() {
    for (auto& e : entries_)
        if (e.result.valid()) e.result.wait();
    entries_.clear();
}

}  // namespace trovclus
