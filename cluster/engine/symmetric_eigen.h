#pragma once
// Eigenvalues and eigenvectors of a real symmetric matrix for the display modules (principal
// components and metric scaling), with the results of TRED2, TQLI and EIGSRT: the same
// single-precision eigenvalues in the same order, and every eigenvector with the same sign.
// The signs come from the rounding of the QL iterations (one more step with c = -1 turns two
// vectors over), so they are kept only by doing exactly those operations on exactly those
// numbers. The reduction therefore performs every element's additions in the published order,
// only across whole columns at a time, and the QL iterations are the published ones. Two
// departures, where the published steps would not finish: values below the smallest normal
// float are flushed to zero, and a form whose iterations do not converge in single precision
// is iterated again in double precision (see Solve).
//
// Cost: the reduction is (2/3) n^3 multiply-adds on the lower triangle when one thread runs
// it; a team shares out the rows of the whole matrix, (4/3) n^3 (every element's sums stay in
// their order either way, so the values do not depend on the number of threads). The QL
// rotations are recorded instead of being applied to an n x n matrix (about 6 n^3), and the
// eigenvectors a module asks for are formed from the record and the Householder vectors,
// O(n^2) each, in double precision: at n = 2000 the eigenvalues with a few eigenvectors take
// the reduction's time.

#include <cstdint>
#include <vector>

#include "cluster/engine/large_blocks.h"

namespace trovclus {

// The threads each of the display modules' three eigen solutions takes when they run side
// by side (at least one).
int SideBySideThreads();

class SymmetricEigen {
public:
    // The work matrix for n rows, column-major with leading dimension n. The caller fills its
    // lower triangle (element (i, k), i >= k), the part TRED2 reads; Solve consumes it.
    float* Matrix(int n);
    int size() const { return n_; }
    // The most threads the reduction of a large matrix takes (0: as many as the engine's
    // teams may). The values do not depend on it.
    void SetThreads(int threads) { threads_ = threads; }
    // Keeps the team even where it is no faster than one thread, so that tests can compare
    // what a team computes with what one thread does.
    void HoldTeam() { holdTeam_ = true; }

    // Reduction and QL iterations. withVectors keeps what the eigenvectors are made from.
    // Where the published single-precision iterations leave an eigenvalue unsplit after
    // maxSteps steps, the tridiagonal form is iterated again in double precision, an
    // off-diagonal element within single precision's rounding of its norm counting as split
    // off. Returns 1 when that too leaves one after maxSteps steps (the values are then those
    // reached), else 0.
    int Solve(bool withVectors, int maxSteps = 1000);

    // Eigenvalues in the order the QL iterations leave them (index j from 0).
    const std::vector<float>& Values() const { return d_; }

    // The descending order of EIGSRT: entry k (from 0) is the index of the k-th eigenvalue;
    // among equal largest values the later one is taken. companion (n entries, may be null)
    // is permuted as EIGSRT permutes its companion array.
    std::vector<int> DescendingOrder(std::int32_t* companion = nullptr) const;

    // x holds count vectors of n entries (column-major, leading dimension n), each giving
    // weights of the eigenvectors in their QL order; each is replaced by the weighted sum of
    // the eigenvectors, Z x. Unit vector j gives eigenvector j. Needs Solve(true, ...).
    void Combine(double* x, int count) const;

private:
    void Reduce();
    // The QL iterations on the tridiagonal form d, e (e shifted down by one).
    template <class T>
    int Iterate(std::vector<T>& d, std::vector<T>& e, int maxSteps, T negligible);
    void ApplyRotations(double* x, int count) const;
    void ApplyReflections(double* x, int count) const;

    int n_ = 0;
    int threads_ = 0;
    bool holdTeam_ = false;
    // The matrix: its lower triangle during the reduction (the whole, symmetric, while a team
    // works on it); afterwards column i holds above its diagonal the Householder vector of row i.
    LargeVector<float> a_;
    std::vector<float> h_;  // per row i (from 0): H of its reflection, 0 when none was made
    std::vector<float> d_;
    std::vector<float> e_;
    bool vectors_ = false;
    // A QL step's rotations turn neighbouring columns from the bottom up: rotation t of a
    // step turns columns first - t and first - t + 1 of the eigenvector matrix.
    struct Step {
        std::int32_t first;
        std::int32_t count;
    };
    std::vector<Step> steps_;
    // The c and s of every rotation in the order made: some millions at 2000 rows. Kept in
    // blocks of the engine's pool that are never moved, since a growing array would copy
    // them and touch fresh memory twice over.
    class RotationLog {
    public:
        RotationLog() = default;
        RotationLog(const RotationLog&) = delete;
        RotationLog& operator=(const RotationLog&) = delete;
        ~RotationLog() { Clear(); }
        void Clear() noexcept;
        void Push(float c, float s) {
            if (used_ == kPerBlock || blocks_.empty()) AddBlock();
            float* pair = blocks_.back() + 2 * used_++;
            pair[0] = c;
            pair[1] = s;
        }
        std::size_t size() const { return blocks_.empty() ? 0 : (blocks_.size() - 1) * kPerBlock + used_; }
        // The c and s of rotation r.
        const float* operator[](std::size_t r) const { return blocks_[r / kPerBlock] + 2 * (r % kPerBlock); }

    private:
        // 8 MB, the size of the rank arrays of a run's comparisons, so that either reuses the other's.
        static constexpr std::size_t kPerBlock = 2 * large_blocks::kLarge / (2 * sizeof(float));
        void AddBlock();
        std::vector<float*> blocks_;
        std::size_t used_ = 0;  // pairs in the last block
    };
    RotationLog rotations_;
};

}  // namespace trovclus
