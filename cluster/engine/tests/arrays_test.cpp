#include "cluster/engine/arrays.h"

#include <gtest/gtest.h>

#include <cmath>

namespace trovclus {
namespace {

// Arrays come out zero however their blocks were used before: fresh from the system, reused
// from the pool after being written, and reused from a larger block. Values other than zero
// (-0 too) are written as asked, and a copy carries the values.
TEST(Arrays, ResizedArraysAreZeroWhateverTheirBlocksHeld) {
    for (int n : {5, 1200, 2000}) {
        {
            RealMatrix dirty(n, n);
            dirty.Fill(7.5f);
            IntMatrix labels(n, n);
            labels.Fill(-3);
        }
        RealMatrix m(n, n);
        IntMatrix k(n, n);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                ASSERT_EQ(m(i, j), 0.0f) << n;
                ASSERT_EQ(k(i, j), 0) << n;
            }
        // A smaller array in a larger block is zero too, and so is the block's size again.
        m.Fill(2.0f);
        const int half = n * 7 / 10;
        m.Resize(half, half);
        for (int j = 1; j <= half; ++j)
            for (int i = 1; i <= half; ++i) ASSERT_EQ(m(i, j), 0.0f) << n;
        m(1, 1) = 4.0f;
        RealMatrix copy = m;
        EXPECT_EQ(copy(1, 1), 4.0f);
        EXPECT_EQ(copy(half, half), 0.0f);
    }
    RealVector v(3, -0.0f);
    EXPECT_TRUE(std::signbit(v(2)));
    v.Resize(4000000, 1.5f);
    EXPECT_EQ(v(4000000), 1.5f);
    v.Resize(4000000);
    EXPECT_EQ(v(1), 0.0f);
    EXPECT_EQ(v(4000000), 0.0f);
    large_blocks::ReleaseAll();
}

}  // namespace
}  // namespace trovclus
