#pragma once
// The singular value decomposition of the cluster engine, which the fragment front end's
// rotation fits use as well. Written from the mathematics (Golub-Reinsch). Vectors hold element
// i at p[i - 1]; matrices are column-major with element (i, j) at p[(i - 1) + (j - 1) * ld].
// The two users differ only in what follows when a singular value has not converged within the
// sweeps of the published routine; the rule they pass says which.

namespace trov::svd {

// How many implicit-shift QR sweeps a singular value may take in single precision, and what
// follows when it has not converged within them.
struct SweepRule {
    int sweeps;
    // true: the sweeps start again from the same bidiagonal form in double precision (again up
    // to kSingularValueSweeps), status 1 only when that fails too. false: the decomposition
    // goes on with the next singular value; w and V keep what the sweeps reached, status 0.
    bool doublePrecision;
};

// Sweeps the engine allows in single precision; the first 30 are those of the published routine.
inline constexpr int kSingularValueSweeps = 75;
inline constexpr int kPublishedSweeps = 30;

// The engine's rule: 75 sweeps, then double precision.
inline constexpr SweepRule kEngineSweeps{kSingularValueSweeps, true};
// The published routine's rule as the fragment fits keep it: after 30 sweeps the next value.
inline constexpr SweepRule kNextValueAfter30{kPublishedSweeps, false};

// a (m x n, leading dimension mp) = U diag(w) V^T by Householder bidiagonalisation and
// implicit-shift QR; a becomes U, v (leading dimension np) receives V itself. The singular
// values are not sorted; a negative one is made positive and its column of V changes sign.
// Status 0, or 1 when the rule's double-precision sweeps fail too.
void SVDCMP(float* a, int m, int n, int mp, int np, float* w, float* v, int& status,
            SweepRule rule = kEngineSweeps);
// The singular values alone, the same values in the same order as SVDCMP gives them under the
// engine's rule with that many single-precision sweeps, at a fraction of its cost; a is
// destroyed. singleSweeps other than the default serve tests of the double-precision sweeps.
void SINGULAR_VALUES(float* a, int m, int n, int mp, float* w, int& status,
                     int singleSweeps = kSingularValueSweeps);
// sqrt(a^2 + b^2) without destructive overflow or underflow.
float PYTHAG(float a, float b);

}  // namespace trov::svd
