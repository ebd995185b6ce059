#include "pattern/background_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "pattern/nbgsub/BGModel.h"
#include "pattern/processing_exports.h"
#include "pattern/processing_grid.h"
#include "pattern/tests/processing_fixtures.h"

using namespace trov::pattern;
using namespace trov::pattern::testing;

namespace {

// x from 5 in steps of 0.025 (250 in 1/10000 units): a window of 0.25 is exactly ten points,
// window h covering points 10 (h - 1) + 1 .. 10 h.
constexpr float kStart = 5.0f, kStep = 0.025f;

std::vector<float> Flat(std::int32_t n, float value) { return std::vector<float>(static_cast<std::size_t>(n), value); }

ProfileView ViewOf(RecordFixture& f) {
    ProfileView view;
    f.record().GetProfileView(view, false);
    return view;
}

BGModel Built(RecordFixture& f, const BackgroundSettings& s) {
    BGModel model;
    EXPECT_TRUE(model.Build(ViewOf(f), s.window, s.jumpTolerance, s.retryWindow, s.maxRetries, s.retryFactor,
                            s.interpFactor, s.unitsPerSegment, s.overlap));
    return model;
}

void CallBackground(RecordFixture& f, std::int32_t flags, const BackgroundSettings& s) {
    Background_Model(f.handle(), flags, s.window, s.jumpTolerance, s.retryWindow, s.maxRetries, s.retryFactor,
                     s.interpFactor, s.unitsPerSegment, s.overlap);
}

float CallAmorphous(RecordFixture& f, std::int32_t flags, const BackgroundSettings& s) {
    return Amorphous_Model(f.handle(), flags, s.window, s.jumpTolerance, s.retryWindow, s.maxRetries, s.retryFactor,
                           s.interpFactor, s.unitsPerSegment, s.overlap);
}

}  // namespace

TEST(BackgroundModel, FlatProfileWithOnePeakSubtractsToZeroOutsideThePeak) {
    RecordFixture f;
    const std::int32_t n = 4501;
    const std::vector<float> y = GaussianProfile(n, 5, 1000, 2250, 15);
    f.SetProfile(y, 5, 95);
    CallBackground(f, 1, {});
    const PatternItem* item = f.Item("Background Profile");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->Persistent());
    const std::vector<float> out = f.FloatArray("Background Profile");
    ASSERT_EQ(out.size(), static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        if (std::abs(i - 2250) > 100) ASSERT_NEAR(out[i], 0.0f, 1e-3) << i;
        else ASSERT_NEAR(out[i], y[i] - 5, 1e-3 * y[i]) << i;
    }
    // Without bit 0 the background itself: the constant 5.
    CallBackground(f, 0, {});
    for (float b : f.FloatArray("Background Profile")) ASSERT_NEAR(b, 5.0f, 1e-3);
}

TEST(BackgroundModel, FollowsASlopingCurvedBackground) {
    RecordFixture f;
    const std::int32_t n = 4501;
    std::vector<float> y(static_cast<std::size_t>(n)), background(y.size());
    for (std::int32_t i = 0; i < n; ++i) {
        const double x = 5 + 0.02 * i;
        background[i] = static_cast<float>(200 * std::exp(-x / 15) + 20 + 0.1 * x);
        y[i] = background[i];
    }
    for (float centre : {800.0f, 1700.0f, 3100.0f})
        for (std::int32_t i = 0; i < n; ++i) y[i] += static_cast<float>(500 * std::exp(-0.5 * std::pow((i - centre) / 6, 2)));
    f.SetProfile(y, 5, 95);
    CallBackground(f, 0, {});
    const std::vector<float> out = f.FloatArray("Background Profile");
    ASSERT_EQ(out.size(), y.size());
    for (std::int32_t i = 0; i < n; i += 10) EXPECT_NEAR(out[i], background[i], 0.02 * background[i]) << i;
}

TEST(BackgroundModel, RejectedRisesAreRetriedWithDoubledTolerance) {
    // A step of 0.1 at point 1000: rejected at tolerance 0.01; each retry after more than 80
    // rejected windows doubles it, and the fourth retry (0.16) accepts the step.
    const std::int32_t n = 3601;
    std::vector<float> y = Flat(n, 1.0f);
    for (std::int32_t i = 1000; i < n; ++i) y[i] = 1.1f;
    for (float maxRetries : {3.0f, 2.0f}) {
        RecordFixture f;
        f.SetProfile(y, kStart, kStart + kStep * (n - 1));
        BackgroundSettings s;
        s.maxRetries = maxRetries;
        const BGModel model = Built(f, s);
        const std::int32_t last = model.AnchorCount();
        if (maxRetries == 3.0f) {
            EXPECT_FLOAT_EQ(model.AnchorYAt(last), 1.1f);
            EXPECT_GT(model.AnchorXAt(last), 94.0f);
        } else {
            // Three retries reach 0.08 only: no anchor above the step, to the end.
            EXPECT_FLOAT_EQ(model.AnchorYAt(last), 1.0f);
            EXPECT_LT(model.AnchorXAt(last), kStart + kStep * 1000);
        }
    }
}

TEST(BackgroundModel, RejectedWindowsAreBridgedByInterpolatedAnchors) {
    // Windows 10, 11 and 12 rise (rejected); window 13 falls to 0.5 (accepted).
    const std::int32_t n = 3601;
    std::vector<float> y = Flat(n, 1.0f);
    for (std::int32_t i = 90; i < 120; ++i) y[i] = 2.0f;
    for (std::int32_t i = 120; i < n; ++i) y[i] = 0.5f;
    struct Case { float interp; std::int32_t added; } cases[] = {{1, 4}, {10, 1}};
    for (const Case& k : cases) {
        RecordFixture f;
        f.SetProfile(y, kStart, kStart + kStep * (n - 1));
        BackgroundSettings s;
        s.interpFactor = k.interp;
        const BGModel model = Built(f, s);
        // Anchors 1 .. 9 are the first nine windows' minima (the first point of each).
        ASSERT_GE(model.AnchorCount(), 9 + k.added);
        const float x0 = model.AnchorXAt(9), y0 = model.AnchorYAt(9);
        EXPECT_FLOAT_EQ(x0, kStart + kStep * 80);
        EXPECT_FLOAT_EQ(y0, 1.0f);
        const float xNew = kStart + kStep * 120;  // first point of window 13
        for (std::int32_t j = 1; j <= k.added; ++j) {
            EXPECT_NEAR(model.AnchorXAt(9 + j), x0 + (xNew - x0) * j / k.added, 1e-5) << j;
            EXPECT_NEAR(model.AnchorYAt(9 + j), 1.0f + (0.5f - 1.0f) * j / k.added, 1e-6) << j;
        }
        EXPECT_FLOAT_EQ(model.AnchorXAt(9 + k.added + 1), kStart + kStep * 130);  // window 14 follows
    }
}

TEST(BackgroundModel, SegmentDivision) {
    struct Case { float start, end, units; std::int32_t segments, unitsUsed; } cases[] = {
        {5, 45, 10, 5, 10},    // four from the division plus the fixed one
        {5, 175, 5, 31, 5},    // 34 cut to 30, plus the fixed one
        {5, 180, 10, 18, 10},  // last x 180: no widening
        {5, 200, 10, 14, 15},  // last x 200: 1.5 times the units
    };
    for (const Case& k : cases) {
        RecordFixture f;
        const auto n = static_cast<std::int32_t>((k.end - k.start) / 0.05f) + 1;
        f.SetProfile(Flat(n, 3.0f), k.start, k.end);
        BackgroundSettings s;
        s.unitsPerSegment = k.units;
        const BGModel model = Built(f, s);
        EXPECT_EQ(model.SegmentCount(), k.segments) << k.start << ".." << k.end;
        EXPECT_EQ(model.UnitsPerSegment(), k.unitsUsed) << k.start << ".." << k.end;
        EXPECT_EQ(model.Segment(0).first, 1);
        EXPECT_EQ(model.Segment(0).last, 8);
        EXPECT_EQ(model.Segment(0).coefficientCount, 2);
        EXPECT_EQ(model.Segment(1).first, 4);
    }
}

TEST(BackgroundModel, NearestAnchorTiesGoToTheHigherAnchor) {
    RecordFixture f;
    const std::int32_t n = 3601;
    f.SetProfile(Flat(n, 1.0f), kStart, kStart + kStep * (n - 1));
    const BGModel model = Built(f, {});
    // Anchors at 5, 5.25, 5.5, ...
    EXPECT_EQ(model.NearestAnchor(0.0f), 1);
    EXPECT_EQ(model.NearestAnchor(5.1f), 1);
    EXPECT_EQ(model.NearestAnchor(5.125f), 2);
    EXPECT_EQ(model.NearestAnchor(5.2f), 2);
    EXPECT_EQ(model.NearestAnchor(1000.0f), model.AnchorCount());
}

TEST(BackgroundModel, OverlapsBlendLinearly) {
    // A curved profile with a tolerance that accepts every window: an anchor every 0.25, the
    // fixed segment over 5 .. 6.75, segment 1 from 5.75 to about 17.5, segment 2 from about 12.5.
    RecordFixture f;
    const std::int32_t n = 3601;
    std::vector<float> y(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) y[i] = static_cast<float>(50 + 30 * std::sin(0.002 * i) + 2e-6 * i * i);
    f.SetProfile(y, kStart, kStart + kStep * (n - 1));
    BackgroundSettings s;
    s.jumpTolerance = 1000;
    const BGModel model = Built(f, s);
    const BGSegment& s1 = model.Segment(1);
    const BGSegment& s2 = model.Segment(2);
    ASSERT_GT(s1.coefficientCount, 0);
    ASSERT_GT(s2.coefficientCount, 0);
    const float c = model.AnchorXAt(s2.first), d = model.AnchorXAt(s1.last);
    ASSERT_LT(c, d);
    ASSERT_GT(c, model.AnchorXAt(model.Segment(0).last));
    const float x = c + 0.3f * (d - c);
    const float w = d - c, o = x - c;
    const float blend = model.SegmentValue(s1, x) * (w - o) / w + model.SegmentValue(s2, x) * o / w;
    EXPECT_FLOAT_EQ(model.Evaluate(x), blend);
    EXPECT_NE(model.SegmentValue(s1, x), model.SegmentValue(s2, x));
    // At the first segment's start only that segment covers the point; before it, its line too.
    const float start = model.AnchorXAt(model.Segment(0).first);
    EXPECT_FLOAT_EQ(model.Evaluate(start), model.SegmentValue(model.Segment(0), start));
    EXPECT_FLOAT_EQ(model.Evaluate(start - 1), model.SegmentValue(model.Segment(0), start - 1));
    // Past the last anchor the last segment goes on.
    const BGSegment& last = model.Segment(model.SegmentCount() - 1);
    EXPECT_FLOAT_EQ(model.Evaluate(200), model.SegmentValue(last, 200));
}

TEST(BackgroundModel, RefusedProfilesStoreNothing) {
    struct Case { std::int32_t n; float start, end; float window; } cases[] = {
        {100, 5, 5, 0.25f},      // x step 0
        {100, 45, 5, 0.25f},     // start above end
        {1, 5, 45, 0.25f},       // a single point
        {50, 5, 5.0004f, 0.25f}, // step rounds to 0
    };
    for (const Case& k : cases) {
        RecordFixture f;
        f.SetProfile(Flat(k.n, 2.0f), k.start, k.end);
        BackgroundSettings s;
        s.window = k.window;
        CallBackground(f, 1, s);
        EXPECT_EQ(f.Item("Background Profile"), nullptr) << k.start << ".." << k.end;
        EXPECT_EQ(CallAmorphous(f, 2, s), -1.0f) << k.start << ".." << k.end;
        EXPECT_EQ(f.Item("Background Profile"), nullptr);
    }
    RecordFixture none;
    CallBackground(none, 0, {});
    EXPECT_EQ(CallAmorphous(none, 0, {}), -1.0f);
    EXPECT_EQ(Amorphous_Model(0, 0, 0.25f, 1.01f, 20, 4, 2, 10, 10, 5), -1.0f);
    Background_Model(0, 0, 0.25f, 0.01f, 20, 4, 2, 10, 10, 5);
}

TEST(BackgroundModel, ARangeNarrowerThanOneSegmentGetsTheFixedStraightLine) {
    // 5 to 14.9 degrees with 10 degrees per segment divides into no segment: the fixed first
    // segment, a straight line through the first eight anchors, is the whole background.
    RecordFixture f;
    const std::int32_t n = 496;
    std::vector<float> y(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        y[i] = 50.0f + 2.0f * static_cast<float>(i) * 0.02f;
        if (std::abs(i - 250) < 10) y[i] += 400.0f;
    }
    f.SetProfile(y, 5, 14.9f);
    BackgroundSettings s;
    s.jumpTolerance = 1.01f;  // as the amorphous share is always asked for
    const BGModel model = Built(f, s);
    ASSERT_EQ(model.SegmentCount(), 1);
    EXPECT_EQ(model.Segment(0).coefficientCount, 2);
    EXPECT_EQ(model.Segment(0).last, 8);
    CallBackground(f, 0, s);
    const std::vector<float> background = f.FloatArray("Background Profile");
    ASSERT_EQ(background.size(), static_cast<std::size_t>(n));
    const ProfileView view = ViewOf(f);
    for (std::int32_t i = 0; i < n; i += 5) {
        const float x = static_cast<float>(view.firstX + i * view.step) / 10000.0f;
        EXPECT_FLOAT_EQ(background[i], model.SegmentValue(model.Segment(0), x)) << i;
    }
    // The line follows the rising baseline under the peak.
    EXPECT_NEAR(background[250], 50.0f + 2.0f * 250 * 0.02f, 1.0f);
    const float share = CallAmorphous(f, 2, s);
    EXPECT_GT(share, 0.0f);
    EXPECT_LE(share, 100.0f);
    EXPECT_NE(f.Item("Background Profile"), nullptr);
}

TEST(BackgroundModel, AnglesThatAreNotFiniteOrDoNotFitAreRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { float start, end; } cases[] = {
        {nan, 45}, {5, nan}, {-inf, 45}, {5, inf}, {5, 3e5f}, {-3e5f, 45},
    };
    for (const auto& c : cases) {
        RecordFixture f;
        f.SetProfile(Flat(200, 2.0f), c.start, c.end);
        ProfileView view;
        EXPECT_FALSE(f.record().GetProfileView(view, false)) << c.start << ".." << c.end;
        CallBackground(f, 1, {});
        EXPECT_EQ(f.Item("Background Profile"), nullptr);
        EXPECT_EQ(CallAmorphous(f, 2, {}), -1.0f) << c.start << ".." << c.end;
    }
    // The largest range that fits keeps working.
    RecordFixture f;
    f.SetProfile(Flat(200, 2.0f), -2e5f, 2e5f - 100);
    ProfileView view;
    ASSERT_TRUE(f.record().GetProfileView(view, false));
    EXPECT_EQ(view.firstX, -2000000000);
    EXPECT_GT(view.step, 0);
}

TEST(BackgroundModel, WindowsNarrowerThanAPointAndOddSettingsAreSafe) {
    RecordFixture f;
    const std::int32_t n = 2001;
    f.SetProfile(GaussianProfile(n, 5, 100, 1000, 10), 5, 45);
    for (const BackgroundSettings& s : {BackgroundSettings{0.001f, 0.01f, 20, 4, 2, 10, 10, 5},
                                        BackgroundSettings{0.0f, 0.01f, 20, 4, 2, 10, 10, 5},
                                        BackgroundSettings{-1.0f, 0.01f, 20, 4, 2, 0, 10, 5},
                                        BackgroundSettings{0.25f, 0.01f, -5, 4, 1, -3, 10, 0}}) {
        CallBackground(f, 1, s);
        const std::vector<float> out = f.FloatArray("Background Profile");
        ASSERT_EQ(out.size(), static_cast<std::size_t>(n)) << s.window;
        EXPECT_NEAR(out[100], 0.0f, 1e-2) << s.window;
    }
}

TEST(BackgroundModel, ARangeNarrowerThanOneWindowTakesItsOnlyWindowWithoutADiagnostic) {
    // One window wider than the whole range: the partial first window has no anchor before it,
    // so it is taken as it is; nothing is written to standard error.
    RecordFixture f;
    f.SetProfile(Flat(201, 4.0f), 5, 15);
    BackgroundSettings s;
    s.window = 20;
    ::testing::internal::CaptureStderr();
    CallBackground(f, 0, s);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    // A single anchor: the fixed segment is the constant through it.
    const std::vector<float> out = f.FloatArray("Background Profile");
    ASSERT_EQ(out.size(), 201u);
    EXPECT_FLOAT_EQ(out[0], 4.0f);
}

TEST(BackgroundModel, FewerThanEightAnchorsFitTheFixedSegmentOverAllOfThem) {
    RecordFixture f;
    f.SetProfile(Flat(401, 6.0f), 5, 25);
    BackgroundSettings s;
    s.window = 4;  // six windows over 20 units
    s.unitsPerSegment = 20;
    const BGModel model = Built(f, s);
    ASSERT_LT(model.AnchorCount(), 8);
    EXPECT_EQ(model.Segment(0).last, model.AnchorCount());
    EXPECT_EQ(model.Segment(0).coefficientCount, 2);
    // (Past anchor 4 the fixed segment blends with the division's segment, which has too few
    // anchors for a polynomial and counts as 0.)
    for (float x : {5.0f, 10.0f, 16.0f}) EXPECT_NEAR(model.Evaluate(x), 6.0f, 1e-4) << x;
}

TEST(BackgroundModel, ProcessedProfileOnlyWithBitOne) {
    RecordFixture f;
    const std::int32_t n = 2001;
    f.SetProfile(Flat(n, 3.0f), 5, 45);
    f.SetItemArray("Processed Profile", Flat(n, 7.0f));
    CallBackground(f, 0, {});
    EXPECT_NEAR(f.FloatArray("Background Profile")[500], 3.0f, 1e-4);
    CallBackground(f, 2, {});
    EXPECT_NEAR(f.FloatArray("Background Profile")[500], 7.0f, 1e-4);
}

TEST(AmorphousModel, ShareOfTheClippedBackgroundAfterTheFirstRise) {
    RecordFixture f;
    const std::int32_t n = 2001;
    std::vector<float> y = GaussianProfile(n, 5, 100, 1200, 10);
    y[600] = 4.9f;  // a dip under the fitted background: that point counts with its own value
    f.SetProfile(y, 5, 45);
    const float share = CallAmorphous(f, 0, {0.25f, 1.01f, 20, 4, 2, 10, 10, 5});
    const std::vector<float> out = f.FloatArray("Background Profile");
    ASSERT_EQ(out.size(), static_cast<std::size_t>(n));
    EXPECT_FALSE(f.Item("Background Profile")->Persistent());
    EXPECT_EQ(out[600], 4.9f);
    std::int32_t t = 11;
    while (t <= n && out[t - 1] < out[t - 6]) ++t;
    double total = 0, amorphous = 0;
    for (std::int32_t r = t; r <= n; ++r) {
        total += y[r - 1];
        amorphous += out[r - 1];
    }
    EXPECT_NEAR(share, 100 * amorphous / total, 1e-3);
    EXPECT_GT(share, 50.0f);

    // Subtract mode: from the rise on the profile minus the background.
    CallAmorphous(f, 1, {0.25f, 1.01f, 20, 4, 2, 10, 10, 5});
    const std::vector<float> sub = f.FloatArray("Background Profile");
    EXPECT_NEAR(sub[1199], y[1199] - out[1199], 1e-3);
}

TEST(AmorphousModel, TinyBackgroundCountsAsZeroAndAZeroProfileGivesMinusOne) {
    RecordFixture small;
    small.SetProfile(Flat(2001, 0.015f), 5, 45);
    EXPECT_EQ(CallAmorphous(small, 0, {}), 0.0f);
    for (float b : small.FloatArray("Background Profile")) EXPECT_EQ(b, 0.0f);

    RecordFixture zero;
    zero.SetProfile(Flat(2001, 0.0f), 5, 45);
    EXPECT_EQ(CallAmorphous(zero, 0, {}), -1.0f);

    RecordFixture shortProfile;
    shortProfile.SetProfile(Flat(8, 1.0f), 5, 45);
    EXPECT_EQ(CallAmorphous(shortProfile, 0, {}), -1.0f);  // no rise to start from
}

TEST(AmorphousModel, AFailureInsideAnswersZero) {
    RecordFixture f;
    std::vector<float> y = Flat(2001, 5.0f);
    y[0] = std::nanf("");  // the first window's minimum cannot be fitted
    f.SetProfile(y, 5, 45);
    EXPECT_EQ(CallAmorphous(f, 0, {}), 0.0f);
    CallBackground(f, 0, {});
    EXPECT_EQ(f.Item("Background Profile"), nullptr);
}

// A marked record's windows stand at whole multiples of their width from x = 0: a copy without its
// first points finds the anchors the whole profile finds past its first window. An unmarked record,
// as a database written before holds, keeps its windows from its first point.
TEST(BackgroundModel, AMarkedCopyWithoutItsFirstPointsFindsTheWholeProfilesAnchors) {
    // A curve with a minimum in every tenth of a unit, so that each window's lowest point tells
    // where the window stands.
    const std::int32_t n = 801;
    std::vector<float> y(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = 100.0f + 10.0f * std::sin(0.7f * static_cast<float>(i));
    const BackgroundSettings s{0.25f, 1000.0f};
    const auto anchors = [&](std::int32_t k, bool marked) {
        RecordFixture f;
        f.SetProfile(std::vector<float>(y.begin() + k, y.end()), kStart + kStep * static_cast<float>(k),
                     kStart + kStep * static_cast<float>(n - 1));
        if (marked) StoreFloat(f.record(), kGridAnchorItem, 1.0f);
        const BGModel model = Built(f, s);
        std::vector<float> xs;
        for (std::int32_t a = 1; a <= model.AnchorCount(); ++a)
            if (model.AnchorXAt(a) >= kStart + 1.0f) xs.push_back(model.AnchorXAt(a));
        return xs;
    };
    const std::vector<float> whole = anchors(0, true);
    ASSERT_GT(whole.size(), 50u);
    for (const std::int32_t k : {1, 3, 7, 13}) {
        EXPECT_EQ(anchors(k, true), whole) << k;
        EXPECT_NE(anchors(k, false), whole) << k;
    }
    EXPECT_EQ(anchors(0, false), whole);  // from 5, a whole multiple of the window
}
