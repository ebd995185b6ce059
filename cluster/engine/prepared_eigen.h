#pragma once
// Eigen solutions made ahead of need on threads of their own. The displays of a run solve
// three symmetric eigenproblems of the same input (the matrix itself, the cross-products of
// its standardised dissimilarities, the centred scalar products of the dissimilarities); each
// is a long single-threaded reduction, so they run side by side. A solution is filed under
// its kind and the exact matrix it was made from; the module about to make the same from an
// equal matrix takes it instead, and gets exactly what it would have computed.

#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "cluster/engine/arrays.h"
#include "cluster/engine/symmetric_eigen.h"

namespace trovclus {

class PreparedEigen {
public:
    enum class Kind {
        Plain,            // the matrix itself (eigenvalues only)
        Transformed,      // cross-products of the column-standardised matrix, with vectors
        ScalarProducts,   // centred scalar products of the distances, with vectors
    };
    struct Solution {
        std::shared_ptr<SymmetricEigen> solver;  // null when none could be made
        int status = 0;                          // what Solve returned
    };

    PreparedEigen() = default;
    PreparedEigen(const PreparedEigen&) = delete;
    PreparedEigen& operator=(const PreparedEigen&) = delete;
    ~PreparedEigen() { Clear(); }

    // Starts make on a thread of its own; make fills and solves the solver it is given and
    // returns the solution (a null solver when it cannot make one).
    void Start(Kind kind, std::shared_ptr<const RealMatrix> source, int n, std::function<Solution()> make);
    // Files a solution already made. source may be a pointer that owns nothing, to a matrix
    // that stays unchanged until the solution is taken or dropped.
    void Put(Kind kind, std::shared_ptr<const RealMatrix> source, int n, Solution solution);
    // The solution of that kind made from a matrix whose n x n block equals that of matrix,
    // waited for and handed over; a null solver when there is none.
    Solution Take(Kind kind, const RealMatrix& matrix, int n);
    // Waits for every solution still being made and drops them all.
    void Clear();

private:
    struct Entry {
        Kind kind;
        std::shared_ptr<const RealMatrix> source;
        int n;
        std::shared_future<Solution> result;
    };
    std::vector<Entry> entries_;
};

}  // namespace trovclus
