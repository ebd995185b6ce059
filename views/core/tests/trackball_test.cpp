/*
 * Checks the trackball from pointer positions to a quaternion and on to a 4 x 4 matrix, with the
 * vector helpers beside it. Expected values come from the geometry of a sphere of radius 0.8 and,
 * for the matrix, from scipy run in Python. Quaternions are stored as x, y, z, w.
 */
#include "views/core/trackball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "pattern/tests/python_tool.h"
#include "views/core/helpers.h"

namespace trov::views {
namespace {

using pattern::testing::PythonHas;
using pattern::testing::RunPython;

TEST(Trackball, EqualPointsGiveTheIdentity) {
    // Starts from values that are not a rotation, so a component left unwritten would show.
    Quaternion q{9, 9, 9, 9};
    TrackballRotation(q, 0.3f, -0.2f, 0.3f, -0.2f);
    EXPECT_EQ(q, (Quaternion{0, 0, 0, 1}));
    Matrix4 m;
    QuaternionToMatrix(m, q);
    EXPECT_EQ(m, IdentityMatrix4());
}

TEST(Trackball, AHorizontalDragTurnsAboutTheVerticalAxis) {
    Quaternion q;
    TrackballRotation(q, 0.0f, 0.0f, 0.5f, 0.0f);
    // Both points lie on the sphere: 0.5 < 0.8 x 0.70710677.
    const float z2 = std::sqrt(0.64f - 0.25f);
    // The straight distance between the two points on the sphere: z2 is about 0.6245, so the gap
    // is about 0.530 and the angle 2 asin(0.530 / 1.6), about 0.675 radians.
    const double gap = std::sqrt(0.25 + (0.8 - z2) * (0.8 - z2));
    const double angle = 2.0 * std::asin(gap / 1.6);
    EXPECT_NEAR(q[0], 0.0, 1e-7);
    EXPECT_NEAR(q[2], 0.0, 1e-7);
    // The sign is left open here; the matrix check below settles the direction.
    EXPECT_NEAR(std::fabs(q[1]), std::sin(angle / 2), 1e-6);
    EXPECT_NEAR(q[3], std::cos(angle / 2), 1e-6);
    // Under the window's row-vector convention the front of the model moves right.
    Matrix4 m;
    QuaternionToMatrix(m, q);
    EXPECT_GT(m[8], 0.0);  // (0, 0, 1) x M has x = M[2][0]
}

TEST(Trackball, HeightsOnTheSphereAndTheSheet) {
    EXPECT_FLOAT_EQ(SphereHeight(0.8f, 0.0f, 0.0f), 0.8f);
    // Both points are at distance 1 from the centre, outside the sphere's part, where the height
    // is 0.8 x 0.8 / 2 / 1 = 0.32.
    EXPECT_NEAR(SphereHeight(0.8f, 1.0f, 0.0f), 0.32f, 1e-6);
    EXPECT_NEAR(SphereHeight(0.8f, 0.6f, 0.8f), 0.32f, 1e-6);
    // Where the two meet the heights agree.
    const float d = 0.8f * 0.70710677f;
    EXPECT_NEAR(SphereHeight(0.8f, d - 1e-4f, 0.0f), SphereHeight(0.8f, d + 1e-4f, 0.0f), 1e-3);
}

TEST(Trackball, FarApartPointsTurnByHalfATurn) {
    Quaternion q;
    TrackballRotation(q, -1.0f, 0.0f, 1.0f, 0.0f);
    // |p1 - p2| = 2 > 1.6: the angle is pi, so w = cos(pi / 2) = 0.
    EXPECT_NEAR(q[3], 0.0, 1e-6);
    EXPECT_NEAR(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]), 1.0, 1e-6);
}

TEST(Trackball, VectorHelpers) {
    Vector3 a{1, 2, 3}, b{4, 5, 6}, c;
    VCross(a, b, c);
    EXPECT_EQ(c, (Vector3{-3, 6, -3}));
    // The result must be built aside before it is stored, or the later components would use
    // overwritten inputs.
    VCross(a, b, a);  // into one of its inputs
    EXPECT_EQ(a, (Vector3{-3, 6, -3}));
    VSet(a, 3, 4, 0);
    EXPECT_FLOAT_EQ(VLength(a), 5);
    VNormal(a);
    EXPECT_FLOAT_EQ(a[0], 0.6f);
    VAdd(a, b, c);
    EXPECT_FLOAT_EQ(c[2], 6);
    VSub(b, b, c);
    EXPECT_EQ(c, (Vector3{0, 0, 0}));
    EXPECT_FLOAT_EQ(VDot(Vector3{1, 2, 3}, Vector3{4, 5, 6}), 32);
    VZero(c);
    EXPECT_EQ(VLength(c), 0);
}

// The matrix of a quaternion is scipy's rotation matrix of it, for random unit quaternions.
TEST(Trackball, QuaternionToMatrixEqualsScipy) {
    if (!PythonHas("scipy.spatial.transform")) GTEST_SKIP() << "scipy (python3-scipy) is not installed under " TROV_PYTHON;
    // A fixed seed gives the same quaternions on each run.
    std::mt19937 random(109);
    std::normal_distribution<float> normal;
    std::vector<Quaternion> quaternions;
    std::ostringstream script;
    // Nine significant digits are enough to carry a float through text unchanged.
    script.precision(9);
    script << "from scipy.spatial.transform import Rotation\nq = [";
    for (int i = 0; i < 40; ++i) {
        Quaternion q{normal(random), normal(random), normal(random), normal(random)};
        const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        // scipy normalises what it is given, so both sides must start from unit length to be
        // comparable.
        for (float& v : q) v /= n;
        quaternions.push_back(q);
        script << "[" << q[0] << "," << q[1] << "," << q[2] << "," << q[3] << "],";
    }
    script << "]\nfor m in Rotation.from_quat(q).as_matrix():\n    print(' '.join('%.9f' % v for v in m.ravel()))\n";
    const auto values = RunPython(script.str());
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), quaternions.size() * 9);
    for (std::size_t i = 0; i < quaternions.size(); ++i) {
        Matrix4 m;
        QuaternionToMatrix(m, quaternions[i]);
        // Both are read row by row, without a transpose; only the row length differs, 4 here and 3
        // in scipy's output.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(m[static_cast<std::size_t>(r * 4 + c)], (*values)[i * 9 + static_cast<std::size_t>(r * 3 + c)], 2e-6) << i;
        EXPECT_EQ(m[3], 0.0);
        EXPECT_EQ(m[12], 0.0);
        EXPECT_EQ(m[15], 1.0);
    }
}

}  // namespace
}  // namespace trov::views
