/*
 * Turns cells and fractional coordinates into distances, angles and a statistic of their spread.
 * CELL_ORTHOG has to run before GET_DIST, which takes its angles from the metric tensors;
 * GET_PARAM then copies the named values from the cube into a slot, and CALC_MMCV reduces that
 * slot to one number. ORTHO1 and MVS form a second route, through orthogonal coordinates, the kind
 * of points GET_ANG expects. SWAP_COORDS changes coordinates in place, so a cube filled earlier no
 * longer matches them until GET_DIST runs again.
 */
#include "fragment/geometry.h"

#include <algorithm>
#include <cmath>

namespace trov::fragment {

namespace {

constexpr float kOneOver180 = 0.0055555557f;
// One rounded factor, where Radians multiplies twice; the two can differ in the last bit, so
// exchanging them may change results slightly.
constexpr float kDegree = 0.017453294f;  // the radian of a degree as ORTHO1 takes it

float Radians(float degrees, float pi) { return degrees * pi * kOneOver180; }

// u^T G v, summed so that exchanging u and v gives the same bits: an angle then comes out the
// same whichever of its two arms is taken first, so a hit renumbered by a symmetry possibility
// has exactly the parameters of the original read through that possibility.
float MetricDot(const float* G, const float* u, const float* v) {
    // The brackets matter: u[0] * v[0] is the same product in either order, but G[0] * u[0] * v[0]
    // would round after G[0] * u[0] and could change when the arms are exchanged.
    const float diagonal = G[0] * (u[0] * v[0]) + G[4] * (u[1] * v[1]) + G[8] * (u[2] * v[2]);
    // G is symmetric, so each entry read here stands for two, and only one triangle of it is used.
    const float off = G[3] * (u[0] * v[1] + u[1] * v[0]) + G[6] * (u[0] * v[2] + u[2] * v[0]) +
                      G[7] * (u[1] * v[2] + u[2] * v[1]);
    return diagonal + off;
}

// Rounding can give a cosine such as 1.0000001, for which acos is NaN; clamped to 1 it gives 0
// degrees.
float Clamped(float c) { return c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c); }

}  // namespace

void GeometryCube::Allocate(int from, int to, int natom) {
    from_ = from;
    // An empty range becomes from - 1, so the count below is 0 and not a negative number turned
    // into a huge size: from 5, to 2 stores to_ = 4.
    to_ = std::max(to, from - 1);
    natom_ = std::max(natom, 0);
    const std::size_t frags = static_cast<std::size_t>(to_ - from_ + 1);
    // Memory grows with the cube of the atom count: 10 fragments of 20 atoms take 4000 distances
    // and 80000 angles.
    distance_.assign(std::max<std::size_t>(frags * n() * n(), 1), 0.0f);
    angle_.assign(std::max<std::size_t>(frags * n() * n() * n(), 1), 0.0f);
}

void CELL_ORTHOG(MSYMMAP& m) {
    const std::size_t frags = static_cast<std::size_t>(std::max(m.NFRAG, 1));
    m.METRIC.assign(frags, {});
    // Fragments beyond the end of CELL keep the zero tensor assigned above.
    for (int f = 1; f <= m.NFRAG && static_cast<std::size_t>(f) <= m.CELL.size(); ++f) {
        const std::array<float, 6>& c = m.CELL[static_cast<std::size_t>(f - 1)];
        std::array<float, 9>& G = m.METRIC[static_cast<std::size_t>(f - 1)];
        G[0] = c[0] * c[0];
        G[4] = c[1] * c[1];
        G[8] = c[2] * c[2];
        // Each angle belongs to the two axes it lies between: c[5] to a and b, c[4] to a and c,
        // c[3] to b and c. With a = 10, b = 20 and 60 degrees the entry is 100.
        G[3] = G[1] = c[0] * c[1] * std::cos(Radians(c[5], kPi));
        G[6] = G[2] = c[0] * c[2] * std::cos(Radians(c[4], kPi));
        G[7] = G[5] = c[1] * c[2] * std::cos(Radians(c[3], kPi));
    }
}

void ORTHO1(const float* CELL6, float* O, std::int32_t INVERSE) {
    const float a = CELL6[0], b = CELL6[1], c = CELL6[2];
    const float cosA = std::cos(CELL6[3] * kDegree), cosB = std::cos(CELL6[4] * kDegree),
                cosG = std::cos(CELL6[5] * kDegree);
    const float sinB = std::sin(CELL6[4] * kDegree), sinG = std::sin(CELL6[5] * kDegree);
    // The cosine of the reciprocal angle alpha*. It divides by both sines, so the second and third
    // cell angles must not be 0 or 180 degrees.
    const float cosAs = (cosB * cosG - cosA) / (sinB * sinG);
    const float sinAs = std::sqrt(1.0f - cosAs * cosAs);
    std::fill(O, O + 9, 0.0f);
    // Row i and column j count from 1 and the columns lie one after another: at(2, 3) is O[7].
    auto at = [O](int i, int j) -> float& { return O[(i - 1) + (j - 1) * 3]; };
    if (INVERSE == 0) {
        // The a axis lies along x and b in the x-y plane, which leaves zeros below the diagonal.
        // With three right angles only a, b and c remain, up to rounding.
        at(1, 1) = a;
        at(1, 2) = b * cosG;
        at(1, 3) = c * cosB;
        at(2, 2) = b * sinG;
        at(2, 3) = -c * sinB * cosAs;
        at(3, 3) = c * sinB * sinAs;
    } else {
        // The closed inverse of the triangular matrix above; a change to one branch needs the
        // matching change in the other.
        at(1, 1) = 1.0f / a;
        at(1, 2) = -cosG / (a * sinG);
        at(1, 3) = -(cosB * sinG + cosAs * sinB * cosG) / (a * sinG * sinB * sinAs);
        at(2, 2) = 1.0f / (b * sinG);
        at(2, 3) = cosAs / (b * sinG * sinAs);
        at(3, 3) = 1.0f / (c * sinB * sinAs);
    }
}

void MVS(float* DST, const float* O, const float* SRC, int N) {
    for (int k = 0; k < N; ++k) {
        const float* s = SRC + 3 * k;
        float* d = DST + 3 * k;
        const float x = s[0], y = s[1], z = s[2];  // SRC may be DST
        for (int i = 0; i < 3; ++i) d[i] = O[i] * x + O[i + 3] * y + O[i + 6] * z;
    }
}

void FRAC_TO_ORTHO(const float* SRC, float* DST, int N, const float* CELL6) {
    float O[9];
    ORTHO1(CELL6, O, 0);
    MVS(DST, O, SRC, N);
}

// Cost per fragment: N^2/2 distances and N (N-1)(N-2)/2 angles, each stored for both orders.
void GET_DIST(const std::vector<std::array<float, 6>>& CELL, GeometryCube& CUBE, const std::vector<float>& XYZ,
              int NATOM, float PI, int FROM, int TO, const std::vector<std::array<float, 9>>& METRIC) {
    const float toDegrees = 180.0f / PI;
    const std::size_t n = static_cast<std::size_t>(std::max(NATOM, 0));
    for (int f = FROM; f <= TO; ++f) {
        const std::array<float, 6>& c = CELL[static_cast<std::size_t>(f - 1)];
        const float* G = METRIC[static_cast<std::size_t>(f - 1)].data();
        // Fragments follow one another, three floats to an atom: with 20 atoms, fragment 3 starts
        // at float 120.
        const float* x = &XYZ[static_cast<std::size_t>(f - 1) * n * 3];
        const float cosA = std::cos(Radians(c[3], PI)), cosB = std::cos(Radians(c[4], PI)),
                    cosG = std::cos(Radians(c[5], PI));
        for (int i = 1; i <= NATOM; ++i)
            for (int j = i + 1; j <= NATOM; ++j) {
                const float* p = x + 3 * (i - 1);
                const float* q = x + 3 * (j - 1);
                const float dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
                const float ax = c[0] * dx, by = c[1] * dy, cz = c[2] * dz;
                // The law of cosines in three dimensions. In a cell of 10, 10, 10 with right
                // angles, a difference of (0.3, 0.4, 0) gives sqrt(9 + 16) = 5.
                const float d = std::sqrt(ax * ax + by * by + cz * cz +
                                          2.0f * (c[0] * c[1] * dx * dy * cosG + c[0] * c[2] * dx * dz * cosB +
                                                  c[1] * c[2] * dy * dz * cosA));
                CUBE.Distance(f, i, j) = d;
                CUBE.Distance(f, j, i) = d;
            }
        // Starts only when all distances of the fragment are stored, since each cosine divides by
        // two of them. The lengths come from CELL and the dot product from METRIC, so both must
        // describe the same cell.
        for (int i = 1; i <= NATOM; ++i) {
            const float* vertex = x + 3 * (i - 1);
            for (int j = 1; j <= NATOM; ++j) {
                if (j == i) continue;
                const float* pj = x + 3 * (j - 1);
                const float v[3] = {pj[0] - vertex[0], pj[1] - vertex[1], pj[2] - vertex[2]};
                // Each pair of arms is computed once and stored in both orders: 4 atoms need 12
                // computations. Entries that name an atom twice are not written.
                for (int k = j + 1; k <= NATOM; ++k) {
                    if (k == i) continue;
                    const float* pk = x + 3 * (k - 1);
                    const float u[3] = {pk[0] - vertex[0], pk[1] - vertex[1], pk[2] - vertex[2]};
                    const float cosine = MetricDot(G, u, v) / (CUBE.Distance(f, i, k) * CUBE.Distance(f, i, j));
                    const float angle = std::acos(Clamped(cosine)) * toDegrees;
                    CUBE.Angle(f, i, j, k) = angle;
                    CUBE.Angle(f, i, k, j) = angle;
                }
            }
        }
    }
}

// FROM..TO must lie within the range the cube was allocated for. Parameter (1, 0, 3) reads
// Distance(f, 1, 3), and (1, 2, 3) reads Angle(f, 2, 1, 3).
void GET_PARAM(ParamTable& PARAM_VALUE, const GeometryCube& CUBE,
               const std::vector<std::array<std::int32_t, 3>>& PARAM_ATOMS, int NPARAM, int SLOT, int FROM, int TO) {
    for (int f = FROM; f <= TO; ++f)
        for (int p = 1; p <= NPARAM; ++p)
            PARAM_VALUE(SLOT, f, p) = CUBE.Value(f, PARAM_ATOMS[static_cast<std::size_t>(p - 1)]);
}

void SWAP_COORDS(std::vector<float>& XYZ, int F, int NATOM, const std::int32_t* PERM) {
    const std::size_t n = static_cast<std::size_t>(std::max(NATOM, 0));
    float* x = &XYZ[static_cast<std::size_t>(F - 1) * n * 3];
    // Positions are overwritten one by one, so they are read from a copy; without it, exchanging
    // atoms 1 and 2 would leave the same position in both.
    const std::vector<float> old(x, x + n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        // The value n means that no row was found. The search stops at the first 1 in column i, so
        // the lowest row wins if there are several.
        std::size_t from = n;
        for (std::size_t j = 0; j < n && from == n; ++j)
            if (PERM[j * n + i] == 1) from = j;
        for (std::size_t k = 0; k < 3; ++k) x[i * 3 + k] = from < n ? old[from * 3 + k] : 0.0f;
    }
}

void CALC_MMCV(int NPARAM, int NFRAG, std::vector<double>& MMCV, const ParamTable& P, int SLOT) {
    // Only grows the table, so the values of other slots stay.
    if (MMCV.size() < static_cast<std::size_t>(SLOT)) MMCV.resize(static_cast<std::size_t>(SLOT), 0.0);
    double sum = 0;
    if (NFRAG >= 2) {
        for (int p = 1; p <= NPARAM; ++p) {
            double mean = 0;
            for (int f = 1; f <= NFRAG; ++f) mean += P(SLOT, f, p);
            mean /= NFRAG;
            double squares = 0;
            for (int f = 1; f <= NFRAG; ++f) {
                const double d = P(SLOT, f, p) - mean;
                squares += d * d;
            }
            // Dividing by NFRAG - 1 is why fewer than two fragments are left out above. Values 1,
            // 2, 3 have mean 2 and squares 2, which adds 1; as the only parameter that gives an
            // MMCV of 1000.
            sum += squares / (NFRAG - 1);
        }
    }
    MMCV[static_cast<std::size_t>(SLOT - 1)] = NPARAM > 0 ? 1000.0 * (sum / NPARAM) : 0.0;
}

void GET_ANG(const float* XYZ, int NATOM, float PI, std::vector<float>& ANG) {
    const std::size_t n = static_cast<std::size_t>(std::max(NATOM, 0));
    ANG.assign(n * n * n, 0.0f);
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < n; ++k) {
                if (i == j || k == j || i == k) continue;
                float a[3], b[3], aa = 0, bb = 0, ab = 0;
                for (std::size_t c = 0; c < 3; ++c) {
                    a[c] = XYZ[i * 3 + c] - XYZ[j * 3 + c];
                    b[c] = XYZ[k * 3 + c] - XYZ[j * 3 + c];
                    aa += a[c] * a[c];
                    bb += b[c] * b[c];
                    ab += a[c] * b[c];
                }
                // An arm of no length has no direction, and the division below would be 0 / 0; the
                // entry keeps its 0.
                if (aa == 0.0f || bb == 0.0f) continue;
                ANG[(j * n + i) * n + k] = std::acos(Clamped(ab / std::sqrt(aa * bb))) * (180.0f / PI);
            }
}

}  // namespace trov::fragment
