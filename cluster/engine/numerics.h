#pragma once
// Numerical routines of the engine: rank correlation and its significance, the symmetric
// eigen solvers, the singular value decomposition, and the sorts. Written from the
// mathematics; the orders in which ties come out and the iteration limits are part of the
// results the rest of the engine relies on. Vectors hold element i at p[i - 1]; matrices are
// column-major with element (i, j) at p[(i - 1) + (j - 1) * ld]. Every routine that can fail
// clears its status on entry, sets 1 on failure and writes no message.

#include <cmath>
#include <cstdint>
#include <vector>

#include "cluster/engine/large_blocks.h"
#include "cluster/svd/svd.h"

namespace trovclus {

// |a| with the sign of b (b = 0 counts as positive).
template <class T>
inline T Sign(T a, T b) {
    return b >= T(0) ? std::fabs(a) : -std::fabs(a);
}

// --- rank correlation and significance ---

// Spearman's rs of n pairs (x, y), corrected for ties, and its two-sided significance.
// w1, w2: caller's work vectors of n; on return w2 holds the ranks of y in ascending order of
// y and w1 the ranks of x paired with them. A series whose values are all equal has no rank
// correlation: rs 0 and probability 1.
void SPEAR(const float* x, const float* y, int n, float* w1, float* w2, float& rs, float& prob,
           int& status);
// SPEAR's rs and probability for callers that want nothing else: the ranks are found by a
// radix sort and their squared differences summed exactly, so the order in which a sort leaves
// equal values does not matter (values with a NaN go through SPEAR).
void SpearmanOfRanks(const float* x, const float* y, int n, float& rs, float& prob, int& status);
// Sorts a ascending (a radix sort; values with a NaN go through std::sort).
void SortAscending(std::vector<float>& a);
void SortAscending(LargeVector<float>& a);
// w sorted ascending on entry becomes its ranks, ties sharing the mean of their positions;
// s = sum of t^3 - t over the groups of t equal values.
void CRANK(int n, float* w, double& s);
// Quicksort of ra ascending, rb moved along; status 1 when more than 500 levels of pending
// parts would be needed (the arrays are then part-sorted).
void SORT_SPEAR(int n, float* ra, float* rb, int& status);
// Regularised incomplete beta function I_x(a, b); status 1 for x outside [0, 1] or when
// the continued fraction needs more than 100 terms.
float BETAI(float a, float b, float x, int& status);
float BETACF(float a, float b, float x, int& status);
// ln(gamma(xx)) for xx > 0.
float GAMMLN(float xx);
// Complementary error function (no routine of the engine uses it).
float ERFCC(float x);

// --- symmetric eigen solvers ---

// Householder reduction of the symmetric n x n matrix a (lower triangle read) to
// tridiagonal form: d the diagonal, e the sub-diagonal (e[0] = 0, e(i) links rows i-1 and
// i); a receives the orthogonal transformation.
void TRED2(float* a, int n, int np, float* d, float* e);
// Eigenvalues of the tridiagonal (d, e) into d (unordered) by QL with implicit shifts; z
// (the transformation of TRED2) becomes the eigenvectors, column k for d(k). Status 1 when
// one eigenvalue takes 1000 steps without splitting off.
void TQLI(float* d, float* e, int n, int np, float* z, int& status);
// Orders d descending by straight selection (the last of equal largest values is taken),
// moving the columns of v and the entries of c along.
void EIGSRT(float* d, float* v, std::int32_t* c, int n, int np);
// Cyclic Jacobi rotations: eigenvalues d and eigenvectors v of the symmetric a (its upper
// triangle is destroyed); status 1 after 50 sweeps without convergence.
void JACOBI(float* a, int n, int np, float* d, float* v, int& nrot, int& status);

// --- singular value decomposition ---
// The engine's decomposition lives in cluster/svd, which the fragment front end shares; the
// engine calls it under its own rule (75 single-precision sweeps, then double precision).

using trov::svd::kSingularValueSweeps;
using trov::svd::PYTHAG;
using trov::svd::SINGULAR_VALUES;
using trov::svd::SVDCMP;

// --- sorting and moments ---
// One Shell sort with a fixed gap sequence; equal keys come out in the order it leaves them.

void SORT1(float* a, int n);  // descending
void SORT3D(std::int32_t* k, std::int32_t* c1, float* c2, int lo, int hi);  // descending on k
void SORT3A(std::int32_t* k, std::int32_t* c1, float* c2, int lo, int hi);  // ascending on k
void SORT3R(std::int32_t* c1, std::int32_t* c2, float* k, int n);          // descending on k
void AVEVAR(const float* data, int n, float& ave, float& var);

}  // namespace trovclus
