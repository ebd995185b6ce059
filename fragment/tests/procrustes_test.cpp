// Rotation fits of the fragment front end against scipy's orthogonal Procrustes solution, and the
// small routines beside them.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "fragment/procrustes.h"
#include "fragment/tests/symmetry_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// An n x 3 point table (column by column, leading dimension n) of centred random points.
std::vector<float> RandomPoints(int n, std::mt19937& gen) {
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    std::vector<float> t(static_cast<std::size_t>(n * 3));
    for (float& v : t) v = u(gen);
    for (int c = 0; c < 3; ++c) {
        // The fits look for a rotation or reflection only, with no shift, so each coordinate
        // column is brought to mean zero first.
        float mean = 0;
        for (int k = 0; k < n; ++k) mean += t[static_cast<std::size_t>(k + c * n)];
        for (int k = 0; k < n; ++k) t[static_cast<std::size_t>(k + c * n)] -= mean / n;
    }
    return t;
}

// Row k of the table moved by the 3 x 3 matrix q (column by column): q x.
std::vector<float> Moved(const std::vector<float>& t, int n, const float* q) {
    std::vector<float> out(t.size());
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < 3; ++i) {
            // The sum runs along row i of q, which is stored by columns, hence q[i + 3 * j].
            float s = 0;
            for (int j = 0; j < 3; ++j) s += q[i + 3 * j] * t[static_cast<std::size_t>(k + j * n)];
            out[static_cast<std::size_t>(k + i * n)] = s;
        }
    return out;
}

// Writes one bracketed row per point, which turns the column-wise storage into the n x 3 layout
// scipy expects. Nine significant digits are enough to give back every float exactly, so both
// sides fit the same numbers.
std::string PyTable(const std::vector<float>& t, int n) {
    std::ostringstream out;
    out.precision(9);
    out << "np.array([";
    for (int k = 0; k < n; ++k)
        out << "[" << t[static_cast<std::size_t>(k)] << "," << t[static_cast<std::size_t>(k + n)] << ","
            << t[static_cast<std::size_t>(k + 2 * n)] << "],";
    out << "])";
    return out.str();
}

TEST(Svdcmp, ADiagonalWithANegativeEntryGivesItsMagnitudesInColumnOrder) {
    float a[9] = {2, 0, 0, 0, -1, 0, 0, 0, 3}, w[3], v[9];
    // The call overwrites a with U, which is why the later checks read a as a factor and not as
    // the input.
    SVDCMP(a, 3, 3, 3, 3, w, v);
    // The expected order 2, 1, 3 shows that the singular values are not sorted; code that wants
    // the smallest has to look for it.
    EXPECT_EQ(w[0], 2.0f);
    EXPECT_EQ(w[1], 1.0f);
    EXPECT_EQ(w[2], 3.0f);
    for (float x : a) EXPECT_TRUE(x == 0.0f || std::fabs(x) == 1.0f);
    // Since w[1] is +1, the product U(2,2) x w x V(2,2) can give back the entry -1 only if exactly
    // one of the two factors is negative.
    EXPECT_EQ(a[4] * v[4], -1.0f) << "U or V carries the sign of the negative entry";
}

TEST(Pythag, KeepsTheSquaresFromOverflowing) {
    EXPECT_EQ(PYTHAG(3, 4), 5.0f);
    EXPECT_EQ(PYTHAG(4, 3), 5.0f);
    EXPECT_EQ(PYTHAG(0, 0), 0.0f);
    // Squaring 3e30 would give 9e60, far above the float limit of about 3.4e38. Dividing by 5e30
    // lets the check use an ordinary tolerance near 1.
    EXPECT_NEAR(PYTHAG(3e30f, 4e30f) / 5e30f, 1.0f, 1e-6);
}

TEST(ProcrustesConstr, IsScipysOrthogonalProcrustesOnAHundredSets) {
    if (!PythonHas("numpy, scipy")) GTEST_SKIP() << "numpy or scipy not available under " TROV_PYTHON;
    // The fixed seed lets a failing set number be run again.
    std::mt19937 gen(12);
    // Three centred points lie in a plane, where the fit is not unique; four or more are not.
    std::uniform_int_distribution<int> size(4, 12);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::string py = "import numpy as np\nfrom scipy.linalg import orthogonal_procrustes\n";
    std::vector<std::array<float, 9>> ours;
    for (int set = 0; set < 100; ++set) {
        const int n = size(gen);
        const std::vector<float> a = RandomPoints(n, gen);
        const std::array<double, 9> r = RandomRotation(gen);
        float q[9];
        for (int k = 0; k < 9; ++k) q[k] = static_cast<float>(r[static_cast<std::size_t>(k)]);
        // Entries 0, 3 and 6 form the first row, and negating one row turns the determinant from
        // +1 to -1. Sets 0, 3, 6 up to 99 are treated so, 34 of the hundred.
        if (set % 3 == 0)
            for (int k = 0; k < 3; ++k) q[3 * k] = -q[3 * k];  // a reflection
        std::vector<float> b = Moved(a, n, q);
        // Noise leaves no exact solution, so the two fits must agree on the least-squares optimum
        // and not just undo a known rotation.
        for (float& v : b) v += noise(gen);
        std::array<float, 9> fit{};
        PROCRUSTES_CONSTR(a.data(), b.data(), n, n, fit.data());
        ours.push_back(fit);
        // The script grows by one fit per set and runs once after the loop, so Python starts a
        // single time. Each set prints nine numbers, row by row.
        py += "r, _ = orthogonal_procrustes(" + PyTable(a, n) + ", " + PyTable(b, n) + ")\nprint(*r.flatten())\n";
    }
    const auto scipy = RunPython(py);
    ASSERT_TRUE(scipy && scipy->size() == 900u);
    for (std::size_t set = 0; set < 100; ++set)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(ours[set][static_cast<std::size_t>(i + 3 * j)], (*scipy)[set * 9 + static_cast<std::size_t>(3 * i + j)], 1e-4)
                    << "set " << set << " (" << i + 1 << "," << j + 1 << ")";
}

TEST(ProcrustesConstr, AMirrorImageIsFittedByAReflection) {
    std::mt19937 gen(2);
    const int n = 6;
    const std::vector<float> a = RandomPoints(n, gen);
    std::vector<float> b = a;
    for (int k = 0; k < n; ++k) b[static_cast<std::size_t>(k)] = -b[static_cast<std::size_t>(k)];  // x mirrored
    float q[9];
    PROCRUSTES_CONSTR(a.data(), b.data(), n, n, q);
    // A determinant of -1 shows that no proper rotation is forced on the fit.
    EXPECT_NEAR(DET(q), -1.0f, 1e-5);
    // The matrix acts on the second point set and carries it onto the first, so b is moved and
    // compared with a.
    const std::vector<float> fitted = Moved(b, n, q);
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(fitted[k], a[k], 1e-5);
}

TEST(Procrustes, LogsTheMovingSetAndFitsWithoutDeterminantTest) {
    TempDir dir;
    std::mt19937 gen(6);
    const int n = 5;
    const std::vector<float> ref = RandomPoints(n, gen);
    LogUnit log;
    ASSERT_TRUE(log.Open(kRunLogUnit, dir.path() / "log.txt"));
    float r[9];
    // Fitting the set to itself must give the identity, which leaves the log as the main point of
    // this half.
    PROCRUSTES(ref.data(), 3, ref.data(), n, n, log, r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[i + 3 * j], i == j ? 1.0f : 0.0f, 1e-5);
    log.Close();
    const std::vector<std::string> lines = FileLines(dir.path() / "log.txt");
    // Two heading lines and then one line per point.
    ASSERT_EQ(lines.size(), 2u + n);
    EXPECT_EQ(lines[0], " For group  3");
    EXPECT_EQ(lines[1], " Old central group");
    // The coordinates of the first point lie n apart in the table, at 0, n and 2n.
    EXPECT_EQ(lines[2], FreeLine().Real(ref[0]).Real(ref[n]).Real(ref[2 * n]).str());

    std::vector<float> mirror = ref;
    for (int k = 0; k < n; ++k) mirror[static_cast<std::size_t>(k + 2 * n)] = -mirror[static_cast<std::size_t>(k + 2 * n)];
    // This unit is never opened; the fit must work without a log.
    LogUnit none;
    PROCRUSTES(ref.data(), 1, mirror.data(), n, n, none, r);
    EXPECT_NEAR(DET(r), -1.0f, 1e-5);
    // R^T b maps the moving points onto the reference.
    double rd[9];
    // PROCRUSTES returns floats while APPLY_PROCRUSTES takes doubles, so the matrix is widened
    // first.
    for (int k = 0; k < 9; ++k) rd[k] = r[k];
    for (int k = 0; k < n; ++k) {
        float p[3] = {mirror[static_cast<std::size_t>(k)], mirror[static_cast<std::size_t>(k + n)], mirror[static_cast<std::size_t>(k + 2 * n)]};
        // The point is replaced in place, so it is gathered into p and the table stays as it was.
        APPLY_PROCRUSTES(p, rd);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], ref[static_cast<std::size_t>(k + c * n)], 1e-5);
    }
}

TEST(MatrixRoutines, NormApplyAndDeterminant) {
    const float t[8] = {1, 2, 9, 3, 4, 9, 5, 6};  // two rows of a table with leading dimension 3 (row 3 unused)
    // The result is the plain sum of squares, 91, with no root taken. The 9s in the unused row
    // would add 162 if the leading dimension were mistaken for the row count.
    EXPECT_EQ(MATRIX_NORM(t, 3, 2), 1 + 4 + 9 + 16 + 25 + 36.0f);
    EXPECT_EQ(MATRIX_NORM(t, 3, 0), 0.0f);
    const double r[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // a quarter turn about z, column by column
    float p[3] = {1, 0, 0};
    APPLY_PROCRUSTES(p, r);
    // The transpose picks the first row of r, (0, -1, 0); using r itself would give (0, 1, 0).
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], -1.0f) << "R^T p";
    const float m[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
    // Read by columns the rows are (2 1 0), (0 3 1) and (1 0 4), so the value is 24 + 1 = 25.
    EXPECT_EQ(DET(m), 2 * (3 * 4 - 1 * 0) - 1 * (0 * 4 - 1 * 1) + 0.0f);
}

}  // namespace
