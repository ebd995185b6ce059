// Peak windows, the peak test of two stretches against the pattern library's, and MatchPeaks
// against a step-by-step rendering of the procedure through the pattern object.

#include <algorithm>
#include <cmath>
#include <random>

#include "app/matching/matching_options.h"
#include "app/matching/peak_matching.h"
#include "app/matching/tests/matching_test_support.h"
#include "pattern/similarity_exports.h"

namespace trov::app::test {
namespace {

// Checks the peak test from the inside out: the window around one peak, the test of two stretches
// of points, and the averages MatchPeaks() forms over a pair of patterns. Stretches and whole
// pairs of real patterns are compared with the pattern library by exact equality, so even a
// changed order of float operations shows. Synthetic patterns with fixed seeds cover ties,
// thresholds and missing data. The fixture adds nothing of its own, but its set-up is needed,
// since threshold and resolution come from the options dialog and the preferences, which several
// tests change.
class PeakMatching : public MatchingTest {};

// MatchPeaks written out step by step with the pattern object's own members and the library's
// KolSmir_Peak_Match, as the serial procedure reads: the reference the prepared form must equal.
PeakMatch StepByStep(const Pattern& sample, std::int16_t si, const Pattern& reference, std::int16_t ri, float t) {
    // What every early end and every exception returns; the tests on missing data rely on all
    // three values being 0.
    PeakMatch none;
    try {
        const Variant rPeaks = reference.peaks();
        const Variant sProc = sample.ProcessedProfile();
        // The raw profile steps in where there is no processed one, here and for the reference
        // below.
        const Variant sWork = sProc.deref().isNull() ? sample.profile() : sProc;
        const Variant sPeaks = sample.peaks();
        if (!sWork.deref().isArray() || !sPeaks.deref().isArray()) return none;
        const Variant over = sample.item("PeakThreshOverride");
        // An override stored with the sample replaces the threshold passed in; one stored with the
        // reference is not looked at.
        if (!over.deref().isNull()) t = over.deref().toDouble();
        const Variant rProc = reference.ProcessedProfile();
        const Variant rWork = rProc.deref().isNull() ? reference.profile() : rProc;
        if (!rPeaks.deref().isArray()) return none;
        const float start = std::max(sample.StartAngle(), reference.StartAngle());
        const float end = std::min(sample.EndAngle(), reference.EndAngle());
        // Ranges that merely touch are refused too, and so is a comparison with a NaN.
        if (!(end > start)) return none;
        // Counts the peaks strictly inside the common range. Without a processed profile the count
        // is 0, even though the windows are then searched on the raw one.
        auto count = [&](const Pattern& p, const Variant& peaks, const Variant& proc) {
            if (proc.deref().isNull()) return 0;
            int n = 0;
            const SafeArray& a = *peaks.deref().array();
            for (std::int32_t k = a.lowerBound(); k <= a.upperBound(); ++k) {
                const float x = p.IndexToAngle(a.at<std::int32_t>(k), proc);
                if (start < x && x < end) ++n;
            }
            return n;
        };
        const int nS = count(sample, sPeaks, sProc), nR = count(reference, rPeaks, rProc);
        // The pattern with more peaks in range supplies the windows. On a tie the lower index
        // decides, and equal indices favour the sample.
        const bool sampleW = nS > nR || (nS == nR && si <= ri);
        const Pattern& W = sampleW ? sample : reference;
        const Pattern& O = sampleW ? reference : sample;
        const Variant& wWork = sampleW ? sWork : rWork;
        const Variant& oWork = sampleW ? rWork : sWork;
        const SafeArray& wPeaks = *(sampleW ? sPeaks : rPeaks).deref().array();
        const std::vector<float> wy = ToFloats(wWork);
        const std::int32_t oLast = oWork.deref().array()->upperBound();
        // Converts an index of W into one of O. If W starts at 10 and O at 9 with 50 points per
        // unit, the shift is 50, so point 1 of W meets point 51 of O.
        const std::int32_t shift = static_cast<std::int32_t>(
            std::nearbyint((W.StartAngle() - O.StartAngle()) * Prefs().DataResolution));
        float ps = 0.0f, cs = 0.0f, d = 0.0f, prob = 0.0f, r = 0.0f;
        std::int16_t matched = 0;
        for (std::int32_t k = wPeaks.lowerBound(); k <= wPeaks.upperBound(); ++k) {
            std::int32_t L = 0, R = 0;
            FindPeakWindow(wy, wPeaks.at<std::int32_t>(k), wWork.deref().array()->upperBound(), t, L, R);
            // Only a window of the sample has its left end raised to 1; one of the reference may
            // keep 0. The prepared form has to make the same distinction to give equal numbers.
            if (sampleW && L < 1) L = 1;
            std::int32_t lo = L + shift, ro = R + shift;
            // An end behind the last point goes to the point before the last, not to the last
            // itself, whereas a start before the first goes to 1.
            if (ro > oLast) ro = oLast - 1;
            if (lo < 1) lo = 1;
            const float xa = W.GetAngleFromIndex(static_cast<std::int16_t>(L));
            const float xb = W.GetAngleFromIndex(static_cast<std::int16_t>(R));
            // A window that sticks out of the common range is left out altogether, not cut, and
            // does not count in the averages.
            if (!(xa >= start && xb <= end && xa != xb)) continue;
            O.KolSmir_OnePeak(W, lo, ro, L, R, d, prob, r);
            ps += prob;
            // The sign is dropped: correlations of -0.8 and 0.6 average to 0.7.
            cs += std::fabs(r);
            ++matched;
        }
        // Also keeps the division below from dividing by 0.
        if (matched < 1) return none;
        return {ps / matched, cs / matched, matched};
    } catch (...) {
        return none;
    }
}

// Gives a test its own pattern to change while the original stays as it was.
std::unique_ptr<Pattern> Copy(const Pattern& p) {
    auto c = std::make_unique<Pattern>();
    c->Copy(p);
    return c;
}

TEST(FindPeakWindow, EndsAtSixRisingPointsOrARiseBelowTheThreshold) {
    struct Case {
        const char* what;
        std::vector<float> y;
        std::int32_t p;
        float threshold;
        std::int32_t left, right;
    };
    // A valley then six rises on each side: the window ends where the last run of rises began.
    const std::vector<float> sixRises{7, 6, 5, 4, 3, 2, 1, 2, 9, 2, 1, 2, 3, 4, 5, 6, 7};
    // Positions count from 1, and an end that runs off the data lies one outside it: 0 and 8 for
    // seven values. In the case with threshold 0.5 the data run out with one rise counted, and the
    // end goes back by that one, to 1 and 7.
    const Case cases[] = {
        {"falls all the way to both ends", {1, 2, 3, 9, 3, 2, 1}, 4, 0.0f, 0, 8},
        {"six rises on the right end the walk", sixRises, 9, 0.0f, 7, 11},
        {"five rises do not end it", {1, 2, 3, 4, 5, 9, 5, 4, 3, 2, 1}, 6, 0.0f, 0, 12},
        // Both walks end one rise after the valley; the run of one rise moves the end back to it.
        {"a rise below the threshold ends it at once", {5, 1, 2, 9, 2, 1, 5}, 4, 6.0f, 2, 6},
        {"a rise above the threshold does not", {5, 1, 2, 9, 2, 1, 5}, 4, 0.5f, 1, 7},
        {"a flat run counts as no rise", {1, 1, 1, 9, 1, 1, 1}, 4, 0.0f, 0, 8},
    };
    for (const Case& c : cases) {
        // -1 is not an expected end in any case, so a result that was never written would show.
        std::int32_t left = -1, right = -1;
        FindPeakWindow(c.y, c.p, static_cast<std::int32_t>(c.y.size()), c.threshold, left, right);
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(right, c.right) << c.what;
    }
}

TEST(FindPeakWindow, SixRisesOnTheLeftEndWhereTheyBegan) {
    // Read from the peak leftwards: 1, 2, 3, 4, 5, 6, 7 rises six times from index 7 down to 1.
    const std::vector<float> y{7, 6, 5, 4, 3, 2, 1, 9, 1};
    std::int32_t left = 0, right = 0;
    // On the right only one lower value follows the peak, so that walk runs off the nine points
    // and ends at 10.
    FindPeakWindow(y, 8, 9, 0.0f, left, right);
    EXPECT_EQ(left, 7);   // i stops at 1 with run 6
    EXPECT_EQ(right, 10);
}

TEST(PeakIndexShift, RoundsHalvesToEven) {
    // The products are 0.5, 1.5 and -1.5, exact in binary and so true halves; they go to 0, 2 and
    // -2. Rounding away from zero would make the first one 1.
    EXPECT_EQ(PeakIndexShift(10.25f, 10.0f, 2.0f), 0);
    EXPECT_EQ(PeakIndexShift(10.75f, 10.0f, 2.0f), 2);
    EXPECT_EQ(PeakIndexShift(10.0f, 10.75f, 2.0f), -2);
    EXPECT_EQ(PeakIndexShift(5.02f, 5.0f, 50.0f), 1);
}

TEST_F(PeakMatching, StretchTestEqualsThePatternLibrarys) {
    if (!HaveRealData()) GTEST_SKIP() << "no real data folder";
    const auto& real = RealPatterns();
    ASSERT_GE(real.size(), 3u);
    std::mt19937 random(7);
    int compared = 0;
    // All ordered pairs are taken, including each pattern with itself.
    for (std::size_t a = 0; a < real.size(); ++a) {
        for (std::size_t b = 0; b < real.size(); ++b) {
            const Pattern& pa = *real[a].pattern;
            const Pattern& pb = *real[b].pattern;
            const std::vector<float> ya = ToFloats(pa.ProcessedProfile());
            const std::vector<float> yb = ToFloats(pb.ProcessedProfile());
            for (int k = 0; k < 20; ++k) {
                const auto na = static_cast<std::int32_t>(ya.size()), nb = static_cast<std::int32_t>(yb.size());
                // The ranges are meant to go wrong at times: starts up to 5 outside the data, ends
                // beyond it, and a negative length, such as 10 .. 7, for a reversed stretch.
                std::uniform_int_distribution<std::int32_t> at(-5, na + 5), len(-3, 80);
                const std::int32_t from1 = at(random), to1 = from1 + len(random);
                const std::int32_t from2 = std::uniform_int_distribution<std::int32_t>(-5, nb + 5)(random),
                                   to2 = from2 + len(random);
                float d = 0, prob = 0, r = 0;
                KolSmir_Peak_Match(pa.mHandle(), pb.mHandle(), from1, to1, from2, to2, &d, &prob, &r);
                const StretchTest t = TestStretches(ya, from1, to1, yb, from2, to2);
                // Equality is exact on purpose; a tolerance would hide a sum formed in another
                // order.
                EXPECT_EQ(t.d, d) << from1 << ".." << to1 << " " << from2 << ".." << to2;
                EXPECT_EQ(t.probability, prob) << from1 << ".." << to1 << " " << from2 << ".." << to2;
                EXPECT_EQ(t.pearson, r) << from1 << ".." << to1 << " " << from2 << ".." << to2;
                ++compared;
            }
        }
    }
    // Three patterns already give 9 pairs with 20 stretches each, 180 in all, so a run that
    // compared next to nothing fails.
    EXPECT_GT(compared, 100);
}

TEST_F(PeakMatching, PreparedPatternsGiveWhatTheProcedureGivesStepByStep) {
    if (!HaveRealData()) GTEST_SKIP() << "no real data folder";
    const auto& real = RealPatterns();
    // The slider counts in hundredths: 25 stands for 0.25.
    const float t = PeakThresholdSlider() / 100.0f;
    int matchedPairs = 0;
    for (std::size_t a = 0; a < real.size(); ++a) {
        for (std::size_t b = 0; b < real.size(); ++b) {
            const Pattern& s = *real[a].pattern;
            const Pattern& r = *real[b].pattern;
            // Each pair is matched with both index orders, so ties in the peak count are decided
            // once each way.
            for (auto [si, ri] : {std::pair<std::int16_t, std::int16_t>{1, 2}, {2, 1}}) {
                const PeakMatch want = StepByStep(s, si, r, ri, t);
                float prob = -1, corr = -1;
                std::int16_t n = -1;
                MatchPeaks(s, si, r, ri, prob, corr, n);
                EXPECT_EQ(n, want.matchedPeaks) << real[a].file << " / " << real[b].file;
                EXPECT_EQ(prob, want.peakProbability) << real[a].file << " / " << real[b].file;
                EXPECT_EQ(corr, want.peakCorrelation) << real[a].file << " / " << real[b].file;
                if (n > 0) ++matchedPairs;
            }
        }
    }
    // Two results of all zeros are equal as well; this makes sure enough pairs really had matching
    // peaks.
    EXPECT_GT(matchedPairs, 10);
}

TEST_F(PeakMatching, PatternsWithoutACommonRangeGiveZeros) {
    auto s = PeakPatternOf(5.0f, 1751, {{{10.0f, 1.0f, 0.1f}, {20.0f, 0.5f, 0.1f}}}, 1);   // 5 .. 40
    auto r = PeakPatternOf(41.0f, 951, {{{45.0f, 1.0f, 0.1f}, {50.0f, 0.5f, 0.1f}}}, 2);   // 41 .. 60
    float prob = -1, corr = -1;
    std::int16_t n = -1;
    // The common range would run from 41 to 40. The outputs start at -1, so the zeros must have
    // been written by the call.
    MatchPeaks(*s, 1, *r, 1, prob, corr, n);
    EXPECT_EQ(prob, 0.0f);
    EXPECT_EQ(corr, 0.0f);
    EXPECT_EQ(n, 0);
}

TEST_F(PeakMatching, EqualInRangeCountsTakeTheWindowsOfTheLowerIndex) {
    // Same peak count, different peak shapes: whose windows are used changes the numbers.
    auto s = PeakPatternOf(10.0f, 2001, {{{15.0f, 1.0f, 0.08f}, {25.0f, 0.7f, 0.2f}, {40.0f, 0.5f, 0.1f}}}, 3);
    auto r = PeakPatternOf(10.0f, 2001, {{{15.2f, 0.9f, 0.25f}, {25.1f, 1.0f, 0.06f}, {40.3f, 0.6f, 0.3f}}}, 4);
    // Setting the lists by hand fixes the count at three each, whatever the search found in the
    // noise. The peak at 15 goes to index (15 - 10) * 50 + 1 = 251.
    SetPeaksAt(*s, {15.0f, 25.0f, 40.0f});
    SetPeaksAt(*r, {15.2f, 25.1f, 40.3f});
    float p1, c1, p2, c2, p3, c3;
    std::int16_t n1, n2, n3;
    MatchPeaks(*s, 3, *r, 5, p1, c1, n1);  // the sample's windows
    MatchPeaks(*s, 5, *r, 3, p2, c2, n2);  // the reference's windows
    MatchPeaks(*r, 3, *s, 5, p3, c3, n3);  // the same windows with the roles swapped
    ASSERT_GT(n1, 0);
    // One of the two averages may happen to agree, so a difference in either is enough.
    EXPECT_TRUE(p1 != p2 || c1 != c2);
    // In the second and third call r has the lower index, 3 against 5, so its windows are used
    // both times, once as reference and once as sample.
    EXPECT_EQ(p2, p3);
    EXPECT_EQ(c2, c3);
    EXPECT_EQ(n2, n3);
}

TEST_F(PeakMatching, TheSamplesThresholdOverrideWinsOverTheSlider) {
    auto s = PeakPatternOf(10.0f, 2001, {{{15.0f, 1.0f, 0.3f}, {16.0f, 0.4f, 0.3f}, {30.0f, 0.8f, 0.4f}}}, 5, 0.02f);
    auto r = PeakPatternOf(10.0f, 2001, {{{15.1f, 0.9f, 0.3f}, {16.1f, 0.5f, 0.3f}, {30.2f, 0.7f, 0.4f}}}, 6, 0.02f);
    // The slider is set anew for each match, so the order of the calls below does not matter.
    auto matchAt = [&](std::int32_t slider, const Pattern& sample) {
        frmOptionsInstance().sldPeakThreshold.SetPosition(slider);
        float p, c;
        std::int16_t n;
        MatchPeaks(sample, 1, *r, 2, p, c, n);
        return PeakMatch{p, c, n};
    };
    auto withOverride = Copy(*s);
    // The override goes on a copy, because s itself has to follow the slider in the two other
    // matches. 0.3 corresponds to slider position 30.
    withOverride->item("PeakThreshOverride", Variant::R4(0.3f));
    const PeakMatch overridden = matchAt(10, *withOverride);
    const PeakMatch at30 = matchAt(30, *s);
    const PeakMatch at10 = matchAt(10, *s);
    EXPECT_EQ(overridden.peakProbability, at30.peakProbability);
    EXPECT_EQ(overridden.peakCorrelation, at30.peakCorrelation);
    EXPECT_EQ(overridden.matchedPeaks, at30.matchedPeaks);
    // Shows that positions 10 and 30 give different results for this pair; otherwise the
    // equalities above would hold even with the override ignored.
    EXPECT_TRUE(at10.peakProbability != at30.peakProbability || at10.peakCorrelation != at30.peakCorrelation);
}

TEST_F(PeakMatching, MissingDataGivesZerosWithoutFailing) {
    auto s = PeakPatternOf(10.0f, 1001, {{{15.0f, 1.0f, 0.1f}}}, 8);
    Pattern empty;
    auto noPeaks = Copy(*s);
    // An empty Variant takes away the peak list but leaves the profiles, which is a different lack
    // from that of the empty pattern. Both are tried on either side.
    noPeaks->peaks(Variant());
    for (auto [sample, reference] : {std::pair<const Pattern*, const Pattern*>{&empty, s.get()},
                                     {s.get(), &empty},
                                     {noPeaks.get(), s.get()},
                                     {s.get(), noPeaks.get()}}) {
        float p = -1, c = -1;
        std::int16_t n = -1;
        MatchPeaks(*sample, 1, *reference, 1, p, c, n);
        EXPECT_EQ(p, 0.0f);
        EXPECT_EQ(c, 0.0f);
        EXPECT_EQ(n, 0);
    }
}

TEST_F(PeakMatching, ThePeakThresholdIsTheOptionsSliderFilledFromTheSetting) {
    // 0.254 becomes 25.4 and then 25; 3.0 and -1.0 lie outside the slider's range and stop at its
    // ends, 100 and 0.
    for (auto [setting, slider] : {std::pair{0.254f, 25}, {3.0f, 100}, {-1.0f, 0}}) {
        Prefs().PeakThreshold = setting;
        // The dialog takes the setting over when it is loaded, so it has to be unloaded after each
        // change of the preference.
        UnloadOptions();
        EXPECT_EQ(PeakThresholdSlider(), slider) << setting;
    }
    // What the slider shows now, not the setting.
    frmOptionsInstance().sldPeakThreshold.SetPosition(42);
    EXPECT_EQ(PeakThresholdSlider(), 42);
    EXPECT_EQ(CurrentMatchingOptions().peakThresholdHundredths, 42);
    // The setting still has the value of the last round: moving the slider does not write it back.
    EXPECT_EQ(Prefs().PeakThreshold, -1.0f);
}

TEST_F(PeakMatching, TheMatchingOptionsAreTheOptionsDialogsControls) {
    frmOptions& f = frmOptionsInstance();
    // The controls are set directly, without applying the dialog, and the options must already
    // show the new values.
    f.chkUseRawScale.SetCheck(1);
    f.chkWT.SetCheck(0);
    f.txtZeroed(0).SetText("0.25");
    f.txtWtolerance.SetText("1E-3");
    f.txtLoops(0).SetText("7");
    f.txtComponent.SetText("4.9");
    f.chkHideZeroQuant.SetCheck(1);
    f.chkIR.SetCheck(1);
    // This one comes from the preferences and not from a control of the dialog.
    Prefs().UseFilenameForDisplay = true;
    const MatchingOptions o = CurrentMatchingOptions();
    EXPECT_TRUE(o.useRawScale);
    EXPECT_FALSE(o.calcWeightFractions);
    // Numbers typed into the dialog are passed on as the text they were entered as, with no
    // conversion at this point.
    EXPECT_EQ(o.zeroedText, "0.25");
    EXPECT_EQ(o.matrixToleranceText, "1E-3");
    EXPECT_EQ(o.loopsText, "7");
    // The fraction is cut off, not rounded: 4.9 gives 4.
    EXPECT_EQ(ComponentCount(o), 4);
    EXPECT_TRUE(o.hideZeroQuant);
    EXPECT_TRUE(o.flipVertical);
    EXPECT_TRUE(o.useFilenameForDisplay);
}

}  // namespace
}  // namespace trov::app::test
