#include "platform/column_spread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A column varies by its range against its largest size: in any units alike, a column centred on 0
// by its whole range, and not at all when its values differ only where single precision cannot
// hold them.
TEST(ColumnSpread, AColumnVariesByItsRangeAgainstItsLargestSize) {
    struct Case {
        float lo, hi;
        bool varies;
    };
    const std::vector<Case> cases{
        {11.8f, 20.8f, true},
        {7.9e-7f, 9.89e-6f, true},
        {1.1e-11f, 8.8e-11f, true},
        {1e-40f, 3e38f, true},
        {-2e-9f, 2e-9f, true},
        {-5.0f, -4.0f, true},
        {12345.67f, 12345.68f, true},
        {0.0f, 0.0f, false},
        {7.0f, 7.0f, false},
        {7e-6f, 7e-6f, false},
        {1.0f, std::nextafter(1.0f, 2.0f), false},
        {-3e38f, std::nextafter(-3e38f, 0.0f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trov::ColumnVaries(c.lo, c.hi), c.varies) << c.lo << " " << c.hi;
        // Rescaled, values a step of single precision apart may round to more steps: not those.
        for (const float factor : {1e-6f, 1e3f})
            if ((c.varies || c.lo == c.hi) && std::isfinite(c.hi * factor) && c.lo * factor != 0.0f)
                EXPECT_EQ(trov::ColumnVaries(c.lo * factor, c.hi * factor), c.varies) << c.lo << " times " << factor;
    }
}

}  // namespace
