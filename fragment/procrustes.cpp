/*
 * Fits one point table to another by decomposing their 3 x 3 cross product matrix. Both fits share
 * CrossDecomposed and differ only in how they multiply its factors: for the same tables PROCRUSTES
 * gives the transpose of what PROCRUSTES_CONSTR gives. Neither subtracts a centroid, so the caller
 * has to centre the points beforehand.
 */
#include "fragment/procrustes.h"

#include "cluster/svd/svd.h"
#include "platform/list_directed.h"

namespace trov::fragment {

namespace {

float& At(float* t, int ld, int i, int j) { return t[(i - 1) + (j - 1) * ld]; }
// With ld = 3, element (2, 3) is at offset 1 + 2 * 3 = 7.
float At(const float* t, int ld, int i, int j) { return t[(i - 1) + (j - 1) * ld]; }

// M(i, j) = sum over the first n rows of X(k, i) Y(k, j), decomposed into U (in M), W and V.
void CrossDecomposed(const float* X, const float* Y, int n, int ld, float* M, float* V) {
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            float sum = 0.0f;
            for (int k = 1; k <= n; ++k) sum += At(X, ld, k, i) * At(Y, ld, k, j);
            At(M, 3, i, j) = sum;
        }
    float W[3];
    // M enters as the product and leaves as U. W is dropped: the fits need only the paired columns
    // of U and V, so the order of the values does not matter.
    SVDCMP(M, 3, 3, 3, 3, W, V);
}

}  // namespace

void SVDCMP(float* A, int M, int N, int MP, int NP, float* W, float* V) {
    int status = 0;
    svd::SVDCMP(A, M, N, MP, NP, W, V, status, svd::kNextValueAfter30);
}

float PYTHAG(float A, float B) { return svd::PYTHAG(A, B); }

void PROCRUSTES(const float* REF, std::int32_t GROUP, const float* MOVING, int N, int NROWS, LogUnit& LOG, float* R) {
    LOG.WriteLine(FreeLine().Text("For group ").Int(GROUP).str());
    LOG.WriteLine(FreeLine().Text("Old central group").str());
    for (int k = 1; k <= NROWS; ++k)
        LOG.WriteLine(FreeLine().Real(At(MOVING, NROWS, k, 1)).Real(At(MOVING, NROWS, k, 2)).Real(At(MOVING, NROWS, k, 3)).str());
    float U[9], V[9];
    CrossDecomposed(REF, MOVING, N, NROWS, U, V);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            float sum = 0.0f;
            for (int m = 1; m <= 3; ++m) sum += At(V, 3, i, m) * At(U, 3, j, m);
            At(R, 3, i, j) = sum;
        }
}

void APPLY_PROCRUSTES(float* P, const double* R) {
    // The results wait in out because each sum still needs all three old values of P. Column
    // storage makes R[3 * i] to R[3 * i + 2] column i of R, which is row i of R^T.
    double out[3];
    for (int i = 0; i < 3; ++i) out[i] = R[3 * i] * P[0] + R[3 * i + 1] * P[1] + R[3 * i + 2] * P[2];
    for (int i = 0; i < 3; ++i) P[i] = static_cast<float>(out[i]);
}

// No root is taken: a single point (3, 4, 0) gives 25.
float MATRIX_NORM(const float* T, int LD, int N) {
    float sum = 0.0f;
    for (int c = 1; c <= 3; ++c)
        for (int k = 1; k <= N; ++k) sum += At(T, LD, k, c) * At(T, LD, k, c);
    return sum;
}

void PROCRUSTES_CONSTR(const float* A, const float* B, int N, int LD, float* Q) {
    float U[9], V[9];
    CrossDecomposed(A, B, N, LD, U, V);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            float sum = 0.0f;
            for (int m = 1; m <= 3; ++m) sum += At(U, 3, i, m) * At(V, 3, j, m);
            At(Q, 3, i, j) = sum;
        }
}

// For an orthogonal matrix from the fits the result is near 1 for a rotation and near -1 for a
// reflection.
float DET(const float* M) {
    auto m = [M](int i, int j) { return At(M, 3, i, j); };
    return m(1, 1) * m(2, 2) * m(3, 3) + m(1, 2) * m(2, 3) * m(3, 1) + m(1, 3) * m(2, 1) * m(3, 2) -
           m(1, 3) * m(2, 2) * m(3, 1) - m(1, 1) * m(2, 3) * m(3, 2) - m(1, 2) * m(2, 1) * m(3, 3);
}

}  // namespace trov::fragment
