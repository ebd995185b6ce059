#pragma once
// Rotation fits of the fragment front end: the singular value decomposition they rest on (the
// cluster engine's, which after 30 sweeps of a value takes up the next one here), orthogonal
// Procrustes fits without scaling or determinant test (a reflection is returned where it fits
// better), and the small matrix routines beside them. Tables are single precision, column by
// column with a leading dimension, indices from 1: point k of an n x 3 point table holds x, y,
// z at (k, 1..3).

#include <cstdint>

#include "fragment/messages.h"

namespace trov::fragment {

// A (m x n, leading dimension MP) = U diag(W) V^T: A becomes U, V (leading dimension NP) is V.
// The values are not sorted; a value not converged after 30 sweeps keeps what they reached.
void SVDCMP(float* A, int M, int N, int MP, int NP, float* W, float* V);
// sqrt(A^2 + B^2) without overflow of the squares.
float PYTHAG(float A, float B);

// R (3 x 3) = V U^T from M = sum over the first N rows of REF(k, :)^T MOVING(k, :) = U W V^T;
// R^T b maps a point b of MOVING onto REF. REF and MOVING have NROWS rows (their leading
// dimension); all NROWS rows of MOVING are logged after "For group" and "Old central group".
void PROCRUSTES(const float* REF, std::int32_t GROUP, const float* MOVING, int N, int NROWS, LogUnit& LOG, float* R);
// P (three values) becomes R^T P, summed in double precision (R 3 x 3 in double).
void APPLY_PROCRUSTES(float* P, const double* R);
// The sum of the squares of T(k, c) for k = 1..N, c = 1..3 (LD the leading dimension); 0 when
// N <= 0.
float MATRIX_NORM(const float* T, int LD, int N);

// Q (3 x 3) = U V^T from M = sum over k = 1..N of a_k b_k^T = U W V^T for the centred point
// tables A and B (leading dimension LD): the orthogonal Q that minimises the sum of
// |a_k - Q b_k|^2.
void PROCRUSTES_CONSTR(const float* A, const float* B, int N, int LD, float* Q);
// The determinant of a 3 x 3 table by the six-term expansion.
float DET(const float* M);

}  // namespace trov::fragment
