#include "views/core/ogl_2d_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "views/core/pick_renderer.h"
#include "views/core/tests/scene_test_support.h"

namespace trov::views {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The ticks of a scale come only from a range and a unit that are finite numbers: any other is
// refused before a step is turned into a whole number, and a range so wide that its steps
// would be more than a whole number holds gets no ticks.
TEST(ScaleSteps, OnlyFiniteRangesGiveTicks) {
    struct Case {
        const char* title;
        double low, high, unit;
        bool refused;
        long long ticks;  // last - first, when not refused
    };
    const std::vector<Case> cases{
        {"0 to 10 by 2", 0.0, 10.0, 2.0, false, 17},
        {"no number low", kNaN, 10.0, 1.0, true, 0},
        {"no number high", 0.0, kNaN, 1.0, true, 0},
        {"infinite high", 0.0, kInf, 1.0, true, 0},
        {"infinite both", -kInf, kInf, 1.0, true, 0},
        {"span beyond a double", -1e308, 1e308, 1.0, true, 0},
        {"infinite unit", 0.0, 10.0, kInf, true, 0},
        {"no number unit", 0.0, 10.0, kNaN, true, 0},
        {"empty range", 3.0, 3.0, 1.0, true, 0},
        {"steps beyond a whole number", 0.0, 1e300, 1e280, false, 0},
        {"origin far off", 1e300, 1e300 + 1e285, 1e270, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const double range[2] = {c.low, c.high};
        const std::optional<ScaleSteps> steps = ScaleStepsOf(range, c.unit);
        EXPECT_EQ(!steps, c.refused);
        if (steps) EXPECT_EQ(steps->last - steps->first, c.ticks);
    }
}

// A plot that draws its two scales over the ranges given.
class ScalePlot : public COgl2DScene {
public:
    using COgl2DScene::COgl2DScene;
    int ReadData(TextScanner&) override { return 0; }
};

class LineCounter : public PickRenderer {
public:
    void Begin(Primitive p) override {
        PickRenderer::Begin(p);
        ++shapes;
    }
    int shapes = 0;
};

// The scales of a plot whose range is no finite number draw nothing; a finite one draws its
// ticks.
TEST(ScaleSteps, ScalesOverNonFiniteRangesDrawNothing) {
    testing::WindowRecords w;
    ScalePlot plot(&w.view, &w.colours, "memory");
    plot.unitX = plot.unitY = 1.0;
    for (const auto& [low, high] : std::vector<std::pair<double, double>>{{kNaN, 1.0}, {0.0, kInf}, {-kInf, kInf}, {-1e308, 1e308}}) {
        const double range[2] = {low, high};
        LineCounter r;
        plot.DrawXScale(r, true, true, false, range, 0.01, 0.02, 1.0, 0.0, 1.0);
        plot.DrawYScale(r, true, true, true, range, 0.01, 0.02, 1.0, 0.0, 1.0);
        EXPECT_EQ(r.shapes, 0) << low << " " << high;
    }
    const double range[2] = {0.0, 10.0};
    LineCounter r;
    plot.DrawXScale(r, true, true, false, range, 0.01, 0.02, 1.0, 0.0, 1.0);
    EXPECT_GT(r.shapes, 10);
}

}  // namespace
}  // namespace trov::views
