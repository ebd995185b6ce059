// Geometry of the hits: orthogonalisation and metric tensors against gemmi, distances and
// angles against numpy on gemmi's orthogonal coordinates, the MMCV statistic against numpy.

#include <gtest/gtest.h>

#include <algorithm>

#include "fragment/geometry.h"
#include "fragment/tests/symmetry_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// No angle is 90 degrees, and each cell has angles on both sides of it, so cosines of both signs
// enter and no term of the matrices drops out unnoticed.
const std::vector<Cell> kTriclinicCells = {
    {7.1234f, 9.8765f, 12.345f, 81.25f, 97.5f, 103.75f},
    {5.5f, 6.25f, 14.75f, 110.5f, 78.25f, 92.125f},
    {11.0f, 8.5f, 6.75f, 72.5f, 106.25f, 115.0f},
};

// Nine significant digits are enough to tell any two floats apart, so gemmi works on the same cell
// as the routines under test.
std::string PyCell(const Cell& c) {
    std::ostringstream out;
    out.precision(9);
    out << "gemmi.UnitCell(" << c[0] << "," << c[1] << "," << c[2] << "," << c[3] << "," << c[4] << "," << c[5] << ")";
    return out.str();
}

TEST(Geometry, Ortho1IsGemmisOrthogonalisationAndFractionalisation) {
    if (!PythonHas("gemmi")) GTEST_SKIP() << "gemmi (python3-gemmi) not available under " TROV_PYTHON;
    std::string py = "import gemmi\n";
    for (const Cell& c : kTriclinicCells)
        py += "u = " + PyCell(c) + "\n"
              "for m in (u.orthogonalization_matrix, u.fractionalization_matrix):\n"
              "    for row in m.tolist(): print(*row)\n";
    const auto gemmi = RunPython(py);
    // Each cell prints two matrices of nine numbers, hence 18.
    ASSERT_TRUE(gemmi && gemmi->size() == kTriclinicCells.size() * 18);
    for (std::size_t c = 0; c < kTriclinicCells.size(); ++c)
        for (int inverse = 0; inverse <= 1; ++inverse) {
            float o[9];
            ORTHO1(kTriclinicCells[c].data(), o, inverse);
            // The orthogonalising matrix comes first for each cell. The fractionalising one of the
            // second cell, for example, starts at 1 * 18 + 9 = 27.
            const double* expected = &(*gemmi)[c * 18 + static_cast<std::size_t>(inverse) * 9];
            double largest = 0;
            // The tolerance follows the largest element, since the elements of the one matrix are
            // of the order of a cell length and those of the other of its reciprocal.
            for (int k = 0; k < 9; ++k) largest = std::max(largest, std::fabs(expected[k]));
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(o[i + 3 * j], expected[3 * i + j], 1e-5 * largest)
                        << "cell " << c << (inverse ? " fractionalising" : " orthogonalising") << " (" << i + 1 << ","
                        << j + 1 << ")";
        }
}

// This case needs no Python, so it checks ORTHO1 even where gemmi is not installed. The
// off-diagonal elements get a small bound instead of zero because the cosine of 90 degrees, taken
// from a rounded pi, need not vanish exactly.
TEST(Geometry, Ortho1OfACubicCell) {
    const float cubic[6] = {10, 10, 10, 90, 90, 90};
    float o[9], f[9];
    ORTHO1(cubic, o, 0);
    ORTHO1(cubic, f, 1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == j) {
                EXPECT_FLOAT_EQ(o[i + 3 * j], 10.0f);
                EXPECT_FLOAT_EQ(f[i + 3 * j], 0.1f);
            } else {
                EXPECT_LE(std::fabs(o[i + 3 * j]), 1e-5f);
                EXPECT_LE(std::fabs(f[i + 3 * j]), 1e-7f);
            }
        }
}

TEST(Geometry, MetricTensorsAreThoseOfGemmisOrthogonalisation) {
    if (!PythonHas("gemmi, numpy")) GTEST_SKIP() << "gemmi or numpy not available under " TROV_PYTHON;
    MSYMMAP m;
    m.NFRAG = static_cast<int>(kTriclinicCells.size());
    m.CELL = kTriclinicCells;
    // CELL_ORTHOG gets nothing but the cells and their number here; no atoms have to be loaded for
    // the metric tensors.
    CELL_ORTHOG(m);
    std::string py = "import gemmi, numpy as np\n";
    for (const Cell& c : kTriclinicCells)
        py += "o = np.array(" + PyCell(c) + ".orthogonalization_matrix.tolist())\nprint(*(o.T @ o).flatten())\n";
    const auto expected = RunPython(py);
    ASSERT_TRUE(expected && expected->size() == 27u);
    // The metric tensor is the transposed orthogonalising matrix times itself. It is symmetric, so
    // storage by rows or by columns makes no difference to this comparison. The bound is absolute,
    // for elements up to 14.75 squared, about 218.
    for (std::size_t c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(m.METRIC[c][static_cast<std::size_t>(k)], (*expected)[c * 9 + static_cast<std::size_t>(k)], 2e-3) << c << " " << k;
}

TEST(Geometry, DistancesAndAnglesAreNumpysOnGemmisOrthogonalCoordinates) {
    if (!PythonHas("gemmi, numpy")) GTEST_SKIP() << "gemmi or numpy not available under " TROV_PYTHON;
    std::mt19937 gen(21);
    std::uniform_real_distribution<float> u(0.1f, 0.9f);
    const int n = 5;
    std::vector<Hit> hits;
    for (const Cell& c : kTriclinicCells) {
        Hit h;
        h.cell = c;
        for (int a = 0; a < n; ++a) h.atoms.push_back({"A", {u(gen), u(gen), u(gen)}});
        hits.push_back(h);
    }
    MSYMMAP m;
    // LoadHits sizes the tables and copies atoms by NATOM, so it must be set before that call, and
    // every hit needs at least that many atoms.
    m.NATOM = n;
    LoadHits(m, hits);
    // This has to come before GET_DIST, which takes the metric tensors as its last argument.
    CELL_ORTHOG(m);
    GeometryCube cube;
    cube.Allocate(1, m.NFRAG, n);
    GET_DIST(m.CELL, cube, m.XYZ, n, kPi, 1, m.NFRAG, m.METRIC);

    const auto expected = RunPython("import gemmi, numpy as np\n" + PyHits(hits) +
                                    "for cell, atoms in zip(cells, frac):\n"
                                    "    u = gemmi.UnitCell(*cell)\n"
                                    "    x = [np.array(u.orthogonalize(gemmi.Fractional(*a)).tolist()) for a in atoms]\n"
                                    "    n = len(x)\n"
                                    "    for i in range(n):\n"
                                    "        for j in range(n): print(np.linalg.norm(x[j] - x[i]))\n"
                                    "    for i in range(n):\n"
                                    "        for j in range(n):\n"
                                    "            for k in range(n):\n"
                                    "                if len({i, j, k}) < 3: print(0); continue\n"
                                    "                a, b = x[j] - x[i], x[k] - x[i]\n"
                                    "                c = a @ b / np.linalg.norm(a) / np.linalg.norm(b)\n"
                                    "                print(np.degrees(np.arccos(np.clip(c, -1, 1))))\n");
    // Each of the three cells prints 25 distances and then 125 angles, 450 numbers in all.
    ASSERT_TRUE(expected && expected->size() == 3u * (n * n + n * n * n));
    // One running index serves both tables, so the loops below must keep the order in which the
    // Python code prints: distances before angles within each cell, the last atom fastest.
    std::size_t k = 0;
    for (int f = 1; f <= 3; ++f) {
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) EXPECT_NEAR(cube.Distance(f, i, j), (*expected)[k++], 1e-4) << f << ": " << i << "-" << j;
        // The first atom index of Angle is the vertex. Where two of the three atoms coincide the
        // Python code prints 0, so the cube must hold zero there too.
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                for (int l = 1; l <= n; ++l) EXPECT_NEAR(cube.Angle(f, i, j, l), (*expected)[k++], 0.01) << f << ": " << j << "-" << i << "-" << l;
    }

    // The parameters read the cube.
    ParamTable values;
    values.Allocate(2, 3, 2);
    // A zero in the middle marks a distance, here 2-4. Otherwise the middle atom is the vertex:
    // 1-3-5 is read from the cube as Angle(f, 3, 1, 5).
    const std::vector<std::array<std::int32_t, 3>> parameters = {{2, 0, 4}, {1, 3, 5}};
    // The last two arguments limit the work to fragments 2 to 3, which leaves fragment 1 at the
    // zero it had after Allocate.
    GET_PARAM(values, cube, parameters, 2, 2, 2, 3);
    EXPECT_EQ(values(2, 2, 1), cube.Distance(2, 2, 4));
    EXPECT_EQ(values(2, 3, 2), cube.Angle(3, 3, 1, 5));
    EXPECT_EQ(values(2, 1, 1), 0.0f) << "fragments outside FROM..TO stay";
}

TEST(Geometry, ACosinePushedAboveOneGivesNoAngle) {
    // Atoms on one ray from the vertex: rounding puts some cosines just above 1.
    std::mt19937 gen(8);
    std::uniform_real_distribution<float> u(-0.3f, 0.3f);
    const int n = 3;
    int zeros = 0;
    for (int trial = 0; trial < 200; ++trial) {
        Hit h;
        h.cell = kTriclinicCells[static_cast<std::size_t>(trial % 3)];
        const float d[3] = {u(gen), u(gen), u(gen)};
        // J and K get identical coordinates, so the true angle at V is zero and any other value
        // comes from rounding.
        h.atoms = {{"V", {0.5f, 0.5f, 0.5f}}, {"J", {0.5f + d[0], 0.5f + d[1], 0.5f + d[2]}}, {"K", {0.5f + d[0], 0.5f + d[1], 0.5f + d[2]}}};
        MSYMMAP m;
        m.NATOM = n;
        LoadHits(m, {h});
        CELL_ORTHOG(m);
        GeometryCube cube;
        cube.Allocate(1, 1, n);
        GET_DIST(m.CELL, cube, m.XYZ, n, kPi, 1, 1, m.METRIC);
        const float angle = cube.Angle(1, 1, 2, 3);
        // An arccosine above 1 would give NaN, which this catches. A cosine one float step below
        // 1, about 6e-8, still gives about 0.02 degrees, so the bound of 0.05 leaves room for a
        // few such steps.
        ASSERT_TRUE(std::isfinite(angle)) << trial;
        EXPECT_LT(angle, 0.05f) << trial;
        zeros += angle == 0.0f;
    }
    // Without a single exact zero the trials would never have reached the case this test is for.
    EXPECT_GT(zeros, 0) << "some cosines were at or beyond 1";
}

TEST(Geometry, CalcMmcvIsAThousandTimesNumpysMeanSampleVariance) {
    if (!PythonHas("numpy")) GTEST_SKIP() << "numpy not available under " TROV_PYTHON;
    std::mt19937 gen(4);
    std::normal_distribution<float> g(100.0f, 3.0f);
    const int nfrag = 7, nparam = 5;
    ParamTable p;
    p.Allocate(2, nfrag, nparam);
    // Both slots are filled, so the zero expected for slot 1 below shows that it was not computed,
    // not that it had no data.
    for (float& v : p.values) v = g(gen);
    std::vector<double> mmcv;
    CALC_MMCV(nparam, nfrag, mmcv, p, 2);
    ASSERT_EQ(mmcv.size(), 2u);
    std::ostringstream py;
    py.precision(17);  // every float exactly, so numpy sees the same numbers
    py << "import numpy as np\nv = np.array([";
    for (int f = 1; f <= nfrag; ++f) {
        py << "[";
        for (int q = 1; q <= nparam; ++q) py << double(p(2, f, q)) << ",";
        py << "],";
    }
    py << "])\nprint(repr(1000 * np.mean(np.var(v, axis=0, ddof=1))))\n";
    const auto expected = RunPython(py.str());
    ASSERT_TRUE(expected && expected->size() == 1u);
    // A relative bound of 1e-9 is finer than float precision, so the sums have to be carried in
    // double.
    EXPECT_NEAR(mmcv[1], (*expected)[0], 1e-9 * (*expected)[0]);
    EXPECT_EQ(mmcv[0], 0.0) << "only the slot asked for";

    std::vector<double> one;
    // With one hit the sample variance would divide by nfrag - 1 = 0, so this case must give zero
    // instead of NaN.
    CALC_MMCV(nparam, 1, one, p, 1);
    EXPECT_EQ(one[0], 0.0) << "a single hit varies by nothing";
}

TEST(Geometry, SwapCoordsMovesEachAtomToItsImage) {
    MSYMMAP m;
    m.NATOM = 3;
    Hit h;
    h.atoms = {{"A", {1, 1, 1}}, {"B", {2, 2, 2}}, {"C", {3, 3, 3}}};
    // Both fragments start out equal, so a change to the wrong one shows. The three coordinates of
    // an atom are equal as well, which is why the checks read only the first.
    LoadHits(m, {h, h});
    // Atom 1 -> 2, 2 -> 3, 3 -> 1: PERM(j, SYMPOSS(j)) = 1.
    const std::int32_t perm[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    SWAP_COORDS(m.XYZ, 2, 3, perm);
    EXPECT_EQ(m.Xyz(2, 1, 1), 3.0f);
    EXPECT_EQ(m.Xyz(2, 2, 1), 1.0f);
    EXPECT_EQ(m.Xyz(2, 3, 1), 2.0f);
    EXPECT_EQ(m.Xyz(1, 1, 1), 1.0f) << "only fragment F";
    // The only 1 is at row 2, column 2: atom 2 keeps its place, while columns 1 and 3 are empty.
    const std::int32_t none[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    SWAP_COORDS(m.XYZ, 1, 3, none);
    EXPECT_EQ(m.Xyz(1, 1, 1), 0.0f) << "a column without a 1 gives zeros";
    EXPECT_EQ(m.Xyz(1, 2, 1), 2.0f);
}

TEST(Geometry, FracToOrthoAppliesOrtho1AndMvsAGivenMatrix) {
    const Cell& c = kTriclinicCells[0];
    // The second point is the end of the a axis, so its orthogonal x must be the cell length a.
    const float frac[6] = {0.1f, 0.2f, 0.3f, 1.0f, 0.0f, 0.0f};
    float ortho[6], o[9];
    FRAC_TO_ORTHO(frac, ortho, 2, c.data());
    ORTHO1(c.data(), o, 0);
    EXPECT_FLOAT_EQ(ortho[3], c[0]) << "the a axis lies along x";
    // The matrix lies by columns, so its first row is o[0], o[3] and o[6].
    EXPECT_FLOAT_EQ(ortho[0], o[0] * 0.1f + o[3] * 0.2f + o[6] * 0.3f);
    float back[6], inverse[9];
    ORTHO1(c.data(), inverse, 1);
    // MVS takes its output first, then the matrix. Applying the inverse to both points must return
    // the fractional coordinates.
    MVS(back, inverse, ortho, 2);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(back[k], frac[k], 1e-6);
}

TEST(Geometry, GetAngIsTheAngleTableOfOrthogonalPoints) {
    const float x[9] = {1, 0, 0, 0, 0, 0, 0, 2, 0};
    std::vector<float> ang;
    GET_ANG(x, 3, kPi, ang);
    ASSERT_EQ(ang.size(), 27u);
    // The table is indexed by vertex, then by the two outer atoms, all from zero: vertex 2 with
    // atoms 1 and 3 is (1 * 3 + 0) * 3 + 2 = 11.
    EXPECT_NEAR(ang[(1 * 3 + 0) * 3 + 2], 90.0f, 1e-4) << "1-2-3 at atom 2";
    EXPECT_NEAR(ang[(0 * 3 + 1) * 3 + 2], 63.434949f, 1e-4) << "2-1-3 at atom 1: arccos(1 / sqrt 5)";
    // Here the first outer atom is the vertex itself, which leaves no angle, and the entry stays
    // zero.
    EXPECT_EQ(ang[(0 * 3 + 0) * 3 + 2], 0.0f);
}

}  // namespace
