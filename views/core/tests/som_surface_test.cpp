/*
 * Checks the normals and the strip and fan indices built for a surface whose rows may differ in
 * length.
 */
#include "views/core/som_surface.h"

#include <gtest/gtest.h>

namespace trov::views {
namespace {

TEST(SomSurface, FlatGridNormalsPointUpButTheRowEnds) {
    // Two rows of three points on z = 0.
    std::vector<float> points;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) points.insert(points.end(), {float(i), float(j), 0.0f});
    const auto n = SurfaceNormals(points, {3, 3}, 3, 2);
    for (int p : {0, 1, 3, 4}) {
        EXPECT_FLOAT_EQ(n[static_cast<std::size_t>(p * 3 + 2)], -1.0f) << p;
    }
    // Each row's last point uses its left neighbour and is negated back.
    EXPECT_FLOAT_EQ(n[2 * 3 + 2], -1.0f);
    EXPECT_FLOAT_EQ(n[5 * 3 + 2], -1.0f);
    float out[3];
    const float p[3] = {0, 0, 0}, a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
    // Right then up gives +z here, so the -1 of the grid comes from the order in which its
    // neighbours are taken.
    TriangleNormal(p, a, b, out);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    // Two equal corners span no area; the result is zero, not a division by zero length.
    TriangleNormal(p, p, b, out);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(SomSurface, StripsJoinRowsAndFansCloseUnequalRows) {
    const auto even = SurfacePieces({3, 3, 3}, 3, 3);
    ASSERT_EQ(even.size(), 2u);
    EXPECT_EQ(even[1].indices, (std::vector<std::int32_t>{3, 6, 4, 7, 5, 8}));
    // Rows start 4 apart, so the second begins at index 4. The strip covers the two shared
    // columns, and the fan turns about point 1.
    const auto uneven = SurfacePieces({2, 4}, 4, 2);
    ASSERT_EQ(uneven.size(), 2u);
    EXPECT_EQ(uneven[0].indices, (std::vector<std::int32_t>{0, 4, 1, 5}));
    EXPECT_FALSE(uneven[1].strip);
    EXPECT_EQ(uneven[1].indices, (std::vector<std::int32_t>{1, 5, 6, 7}));
}

}  // namespace
}  // namespace trov::views
