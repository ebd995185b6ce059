// The pattern window over the real instrument files and the parallel-coordinates window over
// the cluster program's coordinate files: bounds, picks of peaks and profiles, the shift, the
// legend names, refused replacements, axes, the transparency switch and the Grand Tour.
#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/matching/tests/real_patterns.h"
#include "platform/scripted_prompter.h"
#include "views/core/pattern_scene.h"
#include "views/core/pcg_scene.h"
#include "views/dialogs/window_dialogs.h"
#include "views/pattern_window.h"
#include "views/pcg_window.h"
#include "views/oglwindow/window_resources.h"
#include "views/tests/window_test_support.h"
#include "views/testing/engine_fixture.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;
using testing::FileList;
using testing::Flush;
using testing::RecordingHost;
using testing::WindowOf;

// A real file as the host adds it: the processed profile over its angle range and the angles
// of its peaks.
struct Added {
    std::string name;
    std::vector<float> y;
    // Angles, not indices: RealRawPatterns turns each stored peak position into an angle before it
    // gets here.
    std::vector<float> peaks;
    float start = 0, end = 0;
};

// Widens one element to double by the array's run-time element type, since the profile and the
// peaks may arrive in different ones. A variant boolean is 16 bits wide, so it shares the VT_I2
// case and true reads as -1. The index is not checked here; callers must stay below count().
double Element(const SafeArray& a, std::int32_t i) {
    switch (a.elementType()) {
        case VT_I4: return a.data<std::int32_t>()[i];
        case VT_I2:
        case VT_BOOL: return a.data<std::int16_t>()[i];
        case VT_UI1: return a.data<std::uint8_t>()[i];
        case VT_R4: return a.data<float>()[i];
        case VT_R8: return a.data<double>()[i];
        default: return a.data<Variant>()[i].deref().toDouble();
    }
}

// Builds the input of the pattern tests from the shared real patterns, in the order RealPatterns
// gives them; the tests below rely on that order, as position i becomes curve number i + 1.
std::vector<Added> RealRawPatterns() {
    std::vector<Added> out;
    for (const auto& r : app::test::RealPatterns()) {
        if (fs::path(r.file).extension() != ".raw") continue;
        const app::Pattern& p = *r.pattern;
        // Kept in a named local because the array reference below points into it, and because
        // IndexToAngle needs the same profile again for the peaks.
        const Variant processed = p.ProcessedProfile();
        const SafeArray& a = *processed.deref().array();
        Added s;
        s.name = r.file;
        for (std::int32_t i = 0; i < a.count(); ++i) s.y.push_back(static_cast<float>(Element(a, i)));
        s.start = p.StartAngle();
        s.end = p.EndAngle();
        const Variant peaks = p.peaks();
        const SafeArray& k = *peaks.deref().array();
        // A peak element may be held as a floating value, so it is rounded to the nearest index
        // first; a plain cast would turn 41.9999 into 41.
        for (std::int32_t i = 0; i < k.count(); ++i)
            s.peaks.push_back(p.IndexToAngle(static_cast<std::int32_t>(std::lround(Element(k, i))), processed));
        out.push_back(std::move(s));
    }
    return out;
}

// Reinterprets the bits instead of converting the number: GetSelections has 32-bit integer slots,
// and the pattern window puts floats in them. 0x3F800000 therefore gives 1.0, where a cast would
// give 1065353216.
float FromBits(std::int32_t bits) {
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

class PatternPcgWindows : public testing::HostedWindowsTest {
protected:
    // Passes a whole pattern to the export under the given curve number. Group 0 means the curve
    // is its own group, so number 3 lands in group 3. The result is the export's: 0 where the
    // tests expect acceptance, 1 for a refusal.
    int Add(OglHandle h, int number, const Added& p, const std::string& name, int group = 0) {
        return AddPattern(h, number, group ? group : number, static_cast<std::int32_t>(p.y.size()), p.y.data(),
                          static_cast<std::int32_t>(p.peaks.size()), p.peaks.data(), p.start, p.end, name.c_str(), 1);
    }
};

// Runs one window through its life in order: four curves added, one replaced and restored, one
// replacement refused, then hovers, clicks, flat mode and a removal. Later steps depend on the
// four original curves being back under their own numbers.
TEST_F(PatternPcgWindows, RealRawFilesBoundsPicksShiftAndLegend) {
    if (!app::test::HaveRealData()) GTEST_SKIP() << "no real data folder";
    const std::vector<Added> raw = RealRawPatterns();
    ASSERT_EQ(raw.size(), 4u);
    const OglHandle h = Keep(CreatePatternWindow(&host, 0.5f, 0.02f, 1, 1, 1, 0, 0, 0));
    ASSERT_NE(h, 0);
    auto* w = dynamic_cast<COglPatternWindow*>(WindowOf(h));
    ASSERT_NE(w, nullptr);
    COglPatternScene& s = *w->PatternScene();
    EXPECT_FLOAT_EQ(w->itemScale, 0.01f);
    EXPECT_FLOAT_EQ(w->patternShift, 0.5f);
    EXPECT_FALSE(w->PopupMenu()->actions().contains(w->Action(Cmd::ShowAxis)));

    std::vector<std::string> names;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // The second curve gets a made-up name so the legend rule shows: its group is expected to
        // be called "S12", with the leading "Pattern " and the extension gone.
        names.push_back(i == 1 ? "Pattern S12.raw" : raw[i].name);
        EXPECT_EQ(Add(h, static_cast<int>(i + 1), raw[i], names.back()), 0) << raw[i].name;
    }
    // Works the bounds out independently from the patterns believed to be held and compares them
    // with the scene's. The extremes start reversed, at 1e30 and -1e30, so the first pattern
    // replaces them.
    auto expectBounds = [&](const std::vector<const Added*>& held) {
        float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
        for (const Added* a : held) {
            x0 = std::min(x0, a->start);
            x1 = std::max(x1, a->end);
            y0 = std::min(y0, *std::min_element(a->y.begin(), a->y.end()));
            y1 = std::max(y1, *std::max_element(a->y.begin(), a->y.end()));
        }
        EXPECT_FLOAT_EQ(s.curves.xMin, x0);
        EXPECT_FLOAT_EQ(s.curves.xMax, x1);
        EXPECT_FLOAT_EQ(s.curves.yMin, y0);
        EXPECT_FLOAT_EQ(s.curves.yMax, y1);
    };
    expectBounds({&raw[0], &raw[1], &raw[2], &raw[3]});
    ASSERT_EQ(s.groupNames.size(), 4u);
    EXPECT_EQ(s.groupNames[1], "S12");

    // Replacing the first by the third's profile derives the bounds again from what is held.
    EXPECT_EQ(Add(h, 1, raw[2], "again"), 0);
    // raw[0] is no longer held and raw[2] is held twice, under numbers 1 and 3; listing it once is
    // enough for a minimum and maximum. Bounds that merely grew with each addition would fail here
    // if raw[0] had set one of them.
    expectBounds({&raw[1], &raw[2], &raw[3]});
    EXPECT_EQ(Add(h, 1, raw[0], names[0]), 0);
    expectBounds({&raw[0], &raw[1], &raw[2], &raw[3]});

    // A refused replacement (constant intensities) keeps the curve and the bounds.
    const std::vector<float> flat(50, 7.0f);
    // Fifty equal values leave no height to scale by, and the export answers 1. The checks after
    // it make sure the old curve 2 was not dropped before the new one was examined.
    EXPECT_EQ(AddPattern(h, 2, 2, 50, flat.data(), 0, nullptr, 10.0f, 20.0f, "flat", 1), 1);
    ASSERT_NE(s.curves.Curve(2), nullptr);
    EXPECT_EQ(s.curves.Curve(2)->name, "Pattern S12.raw");
    expectBounds({&raw[0], &raw[1], &raw[2], &raw[3]});

    // Shift 0.5 over four curves: 0.125 per curve; the third hovers as shifted.
    for (int d = 1; d <= 4; ++d) EXPECT_FLOAT_EQ(s.curves.ShiftOf(d), 0.125f * static_cast<float>(d - 1));
    // The number of names in the last hit decides how the second hover argument is read: with 3
    // the curve is reported as shifted, with 2 the argument is a point or a peak.
    s.hitNameCount = 3;
    EXPECT_EQ(s.GetHoverText(3, 3), 0);
    EXPECT_EQ(s.hoverText, " Pattern " + names[2] + ", Shifted ");
    s.hitNameCount = 2;
    const std::uint32_t points3 = static_cast<std::uint32_t>(s.curves.Curve(3)->points.size());
    // Peak numbers follow the point numbers, so the first value past the curve's points means peak
    // 1.
    EXPECT_EQ(s.GetHoverText(3, points3 + 1), 0);
    EXPECT_EQ(s.hoverText, " Pattern " + names[2] + ", Peak 1 ");

    // A click on a peak of the third curve reports number | peak << 16 and keeps its point.
    w->DrawAndFollow();
    const PatternCurve& c3 = *s.curves.Curve(3);
    ASSERT_GE(c3.peaks.size(), 2u);
    const std::size_t k = c3.peaks.size() / 2;
    const auto& point = c3.points[static_cast<std::size_t>(c3.peaks[k])];
    CSceneNode at;
    // Curve points are stored unshifted while the drawing is shifted, so the offset is added by
    // hand: 0.25 for the third curve.
    at.displayCoords = {point[0], point[1] + s.curves.ShiftOf(3), 0, 0, 0, 0};
    host.Clear();
    testing::Click(*w, testing::ItemPoint(*w, at));
    ASSERT_FALSE(host.values.empty());
    EXPECT_EQ(host.notices.back(), ResultWindowNotice::Picked);
    // The low 16 bits hold the curve and the high 16 the peak, so peak 2 of curve 3 would be 2 *
    // 65536 + 3 = 131075. Peaks count from 1, which leaves 0 for a hit on the profile itself.
    const std::uint32_t value = host.values.back();
    EXPECT_EQ(value & 0xFFFFu, 3u);
    const std::uint32_t peak = value >> 16;
    ASSERT_GE(peak, 1u);
    ASSERT_LE(peak, c3.peaks.size());
    std::int32_t xBits = 0, yBits = 0;
    GetSelections(h, &xBits, &yBits, 1);
    // The click may catch a neighbouring peak, so the reported position is checked against
    // whichever peak was named, not against the one aimed at.
    const auto& picked = c3.points[static_cast<std::size_t>(c3.peaks[peak - 1])];
    const std::size_t index = static_cast<std::size_t>(c3.peaks[peak - 1]);
    EXPECT_NEAR(FromBits(yBits), raw[2].y[index], 1e-3 * (s.curves.yMax - s.curves.yMin));
    // Stored x runs from -0.5 to 0.5 across the bounds, and this undoes the scaling: with bounds 5
    // and 45, a stored 0 is (0 + 0.5) * 40 + 5 = 25.
    EXPECT_NEAR(FromBits(xBits), (picked[0] + 0.5) * (s.curves.xMax - s.curves.xMin) + s.curves.xMin, 1e-3);

    // A click on the first profile, away from its peaks, reports peak 0 and a data position on it.
    const PatternCurve& c1 = *s.curves.Curve(1);
    // The search starts a third of the way along and moves right until no peak is within a
    // fiftieth of the curve's length; with 5000 points that is fewer than 100 points away.
    std::size_t quiet = c1.points.size() / 3;
    const auto nearPeak = [&](std::size_t i) {
        for (std::int32_t p : c1.peaks)
            if (std::labs(static_cast<long>(i) - p) < static_cast<long>(c1.points.size() / 50)) return true;
        return false;
    };
    while (quiet < c1.points.size() && nearPeak(quiet)) ++quiet;
    ASSERT_LT(quiet, c1.points.size());
    // No shift is added because the first curve's is 0.
    at.displayCoords = {c1.points[quiet][0], c1.points[quiet][1], 0, 0, 0, 0};
    host.Clear();
    testing::Click(*w, testing::ItemPoint(*w, at));
    ASSERT_FALSE(host.values.empty());
    EXPECT_EQ(host.values.back(), 1u);
    GetSelections(h, &xBits, &yBits, 1);
    const float dataX = (c1.points[quiet][0] + 0.5f) * (s.curves.xMax - s.curves.xMin) + s.curves.xMin;
    // The click falls on a whole pixel, so x may be off by up to a hundredth of the range.
    EXPECT_NEAR(FromBits(xBits), dataX, 0.01f * (s.curves.xMax - s.curves.xMin));

    // Flat mode: the legend keeps the last added in its own colour.
    w->Command(Cmd::ToggleMode);
    EXPECT_EQ(w->sceneMode, 1);
    // Four curves are held, so the fifth entry is an extra one, and it must come last.
    ASSERT_EQ(s.GetItemList().size(), 5u);
    EXPECT_EQ(s.GetItemList().back().label, "Flat");
    EXPECT_EQ(RemovePattern(h, 4, 1), 0);
    EXPECT_EQ(s.curves.CurveCount(), 3);
}

TEST_F(PatternPcgWindows, ParallelCoordinatesOnTheEngineFiles) {
    const fs::path folder = testing::EngineFixtureFolder();
    ASSERT_FALSE(folder.empty());
    const struct {
        const char* file;
        int axes;
    } cases[] = {{"mmds.dat", 6}, {"pca.dat", 3}, {"mst.dat", 6}};
    for (const auto& c : cases) {
        const OglHandle h = Keep(CreatePCGWindow(&host, 1, FileList({(folder / c.file).string()}).c_str(), 0.01f, 0.0f, 0, 1, 0));
        ASSERT_NE(h, 0) << c.file;
        auto* w = dynamic_cast<COglPcgWindow*>(WindowOf(h));
        COglPcgScene& s = *w->PcgScene();
        EXPECT_EQ(s.AxisCount(), c.axes);
        EXPECT_EQ(s.itemCount, 24);
        // Axes are spread evenly from -0.5 to 0.5: three stand at -0.5, 0 and 0.5, six are 0.2
        // apart. The division needs at least two axes, which these files have.
        for (int k = 0; k < c.axes; ++k) EXPECT_NEAR(s.AxisHeight(k), -0.5 + k / double(c.axes - 1), 1e-12);
    }
    // The second window made, over pca.dat; with three axes, index 1 is the middle one.
    auto* w = dynamic_cast<COglPcgWindow*>(WindowOf(handles[1]));
    COglPcgScene& s = *w->PcgScene();

    // Transparent is there and toggles with its check mark; Axis and Mask Group are not.
    ASSERT_NE(w->Action(Cmd::Transparent), nullptr);
    EXPECT_TRUE(w->PopupMenu()->actions().contains(w->Action(Cmd::Transparent)));
    EXPECT_FALSE(w->PopupMenu()->actions().contains(w->Action(Cmd::MaskGroup)));
    w->Command(Cmd::Transparent);
    EXPECT_EQ(w->transparent, 1);
    EXPECT_TRUE(w->Action(Cmd::Transparent)->isChecked());
    w->Command(Cmd::Transparent);
    EXPECT_EQ(w->transparent, 0);

    // A click where an item's line crosses the middle axis picks that item.
    w->DrawAndFollow();
    const CSceneNode& item = *s.order[4];
    CSceneNode at;
    // On an axis an item's line passes through its coordinate for that axis, so x is the second
    // coordinate and y is the axis height.
    at.displayCoords = {item.displayCoords[1], s.AxisHeight(1), 0, 0, 0, 0};
    host.Clear();
    testing::Click(*w, testing::ItemPoint(*w, at));
    ASSERT_FALSE(host.values.empty());
    EXPECT_EQ(host.notices.back(), ResultWindowNotice::Picked);
    // Another item's line may cross the same pixel, so the check is that the item reported,
    // counted from 1, is the one selected.
    EXPECT_TRUE(s.order[static_cast<std::size_t>((host.values.back() & 0xFFFFu) - 1)]->selected);

    // The Grand Tour plays to its last step and returns to the first.
    int lastSeen = -1, endStep = -1;
    bool ran = false;
    // Must be queued before the command: the Grand Tour dialog is modal, so Command does not
    // return until it closes, and this body runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<GrandTourDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        auto* speed = dialog->findChild<QSlider*>("id1004");
        speed->setValue(10);
        dialog->findChild<QPushButton*>("id1030")->click();
        // Until the tour is back at its start; two minutes only guard against a hang.
        for (int i = 0; i < 2400 && endStep < 0; ++i) {
            // Waiting this way keeps events running; a plain sleep would stop the tour from
            // advancing.
            QTest::qWait(50);
            lastSeen = std::max(lastSeen, dialog->CurrentStep());
            // Step 0 counts as the end only once a later step has been seen, or the loop would
            // stop before the tour had started.
            if (lastSeen > 0 && dialog->CurrentStep() == 0) endStep = 0;
        }
        // Closes the dialog, which lets the command below return.
        dialog->findChild<QPushButton*>("id1")->click();
    });
    w->Command(Cmd::GrandTour);
    EXPECT_TRUE(ran);
    EXPECT_EQ(endStep, 0);
    EXPECT_GT(lastSeen, 0);
    EXPECT_EQ(s.tourStep, 0);
}

TEST_F(PatternPcgWindows, OneCoordinateGivesOneAxisAndABadFileNoWindow) {
    const fs::path one = home / "one.dat";
    // Each row ends in a single coordinate. The stream is a temporary, so the file is closed and
    // complete before the window reads it.
    std::ofstream(one) << "a 1 1 1 0.2\nb 1 2 1 -0.3\nc 1 3 1 0.1\n";
    const OglHandle h = Keep(CreatePCGWindow(&host, 1, FileList({one.string()}).c_str(), 0.01f, 0.0f, 0, 0, 0));
    ASSERT_NE(h, 0);
    auto* w = dynamic_cast<COglPcgWindow*>(WindowOf(h));
    EXPECT_EQ(w->PcgScene()->AxisCount(), 1);
    // The even spacing used for several axes would divide by zero here; a lone axis stands at the
    // bottom.
    EXPECT_EQ(w->PcgScene()->AxisHeight(0), -0.5);
    w->DrawAndFollow();
    const fs::path bad = home / "bad.dat";
    std::ofstream(bad) << "only words here\n";
    EXPECT_EQ(CreatePCGWindow(&host, 1, FileList({bad.string()}).c_str(), 0.01f, 0.0f, 0, 0, 0), 0);
}

}  // namespace
}  // namespace trov::views
