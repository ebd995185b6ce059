// The match-all stage of an automatic run: "correlations.txt" byte for byte and against scipy,
// the peak tests against MatchPeaks, the full-profile similarity, the log block, the range line,
// the refusals and the user leaving during the peak pass.

#include "app/runs/auto_match_all.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <random>
#include <sstream>
#include <tuple>

#include "app/core/edition.h"
#include "app/core/run_log.h"
#include "app/matching/number_text.h"
#include "app/matching/peak_matching.h"
#include "app/runs/dataset_match_all.h"
#include "auto_stages_support.h"
#include "real_mixtures.h"

namespace trov::app::test {
namespace {

// Reads numbers parted by spaces, tabs or line breaks and stops at the first text that is not one.
// A decimal comma would end the reading early, which the size checks in the tests then show.
std::vector<float> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<float> v;
    float x;
    while (in >> x) v.push_back(x);
    return v;
}

// Sets the C library's locale for the test and puts it back.
class LocaleScope {
public:
    // The current name is copied into a string because the next setlocale call may overwrite the
    // buffer it returned.
    explicit LocaleScope(const char* name) : old_(std::setlocale(LC_ALL, nullptr)) {
        // A locale that is not installed gives null and leaves the current one in force; active_
        // records which case it was.
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, old_.c_str()); }
    bool active() const { return active_; }

private:
    std::string old_;
    bool active_ = false;
};

// A window whose events end the run once `after` rows have yielded.
class LeavingWindow : public RecordingAutoRunWindow {
public:
    // The base class counts the yield first, so with after = 2 the second yield raises the flag.
    // Nothing is stopped here; the stage has to notice the flag by itself.
    void Yield() override {
        RecordingAutoRunWindow::Yield();
        if (run && yields >= after) run->manualCancelRun = true;
    }
    // Not owned. While it is null the window behaves like its base class.
    AutoRun* run = nullptr;
    int after = 1;
};

class AutoMatchAll : public AutoStagesTest {
protected:
    // Noisy, shifted mixtures of two measured profiles on a grid of 50 points a unit,
    // normalised as a run prepares them.
    std::vector<std::unique_ptr<Pattern>> Mixtures(int count) {
        std::vector<std::unique_ptr<Pattern>> out;
        // An empty result means that the measured files are absent, and the tests then skip.
        if (!HaveRealData()) return out;
        const std::vector<std::vector<double>> refs{Resampled("Cu3Au-1.raw"), Resampled("BT86.raw")};
        for (const auto& r : refs)
            if (r.empty()) return out;
        // A fixed seed makes the noise, and so the similarities, the same in each run.
        std::mt19937 random(11);
        // The share of the first profile, the second taking the rest: pattern 0 is pure, pattern 1
        // is 80 to 20. From the fifth pattern on the shares repeat.
        const double shareA[4] = {1.0, 0.8, 0.2, 0.5};
        constexpr int kPoints = 600;
        for (int k = 0; k < count; ++k) {
            std::vector<float> y = NoisyMixture(refs, {shareA[k % 4], 1.0 - shareA[k % 4]}, random, k % 3);
            y.resize(kPoints);
            const float top = *std::max_element(y.begin(), y.end());
            // Adds a base of 100 before scaling, so that the highest point becomes 1 and a zero
            // count stays above 0. With a top of 900, 0 becomes 0.1 and 900 becomes 1.
            for (float& v : y) v = (v + 100.0f) / (top + 100.0f);
            auto p = std::make_unique<Pattern>();
            p->profile(Singles(y));
            p->StartAngle(10.0f);
            // 600 points have 599 steps of 0.02, so the pattern ends at 21.98.
            p->EndAngle(10.0f + static_cast<float>(kPoints - 1) * 0.02f);
            out.push_back(std::move(p));
        }
        return out;
    }
    // Synthetic processed patterns with fixed peak lists, for the peak tests.
    static std::vector<std::unique_ptr<Pattern>> PeakPatterns() {
        // Each peak starts with its position. The first two patterns have peaks close together, as
        // do the last two, while the pairs lie apart, so the matrix holds both high and low cells.
        const std::vector<std::vector<std::array<float, 3>>> peaks{
            {{15.0f, 1.0f, 0.1f}, {22.0f, 0.6f, 0.1f}, {30.0f, 0.8f, 0.15f}},
            {{15.05f, 0.9f, 0.12f}, {22.05f, 0.7f, 0.1f}, {30.1f, 0.7f, 0.15f}},
            {{18.0f, 1.0f, 0.2f}, {26.0f, 0.5f, 0.1f}},
            {{18.1f, 0.8f, 0.2f}, {26.1f, 0.6f, 0.12f}, {33.0f, 0.3f, 0.1f}},
        };
        std::vector<std::unique_ptr<Pattern>> out;
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            auto p = PeakPatternOf(10.0f, 1501, peaks[k], static_cast<unsigned>(k + 3));
            std::vector<float> xs;
            for (const auto& q : peaks[k]) xs.push_back(q[0]);
            // The peak list is set from the same positions that built the profile, so the peak
            // tests do not depend on peak picking.
            SetPeaksAt(*p, xs);
            out.push_back(std::move(p));
        }
        return out;
    }
    // The records are named r1.raw, r2.raw and so on in the order of the vector, so matrix row k
    // belongs to patterns[k - 1]. The patterns stay owned by the caller.
    void Store(const std::vector<std::unique_ptr<Pattern>>& patterns) {
        std::vector<std::pair<std::string, const Pattern*>> records;
        for (std::size_t k = 0; k < patterns.size(); ++k)
            records.emplace_back("r" + std::to_string(k + 1) + ".raw", patterns[k].get());
        Samples(records);
    }
    std::string Correlations() const { return ReadFile(out_ / "correlations.txt"); }
    // Turns all five tests off and then on by number, from 1 to 5. An empty list leaves every test
    // off.
    static void TestsOnly(std::initializer_list<int> on) {
        for (std::int16_t* use : {&Prefs().ZTma1, &Prefs().ZTma2, &Prefs().ZTma3, &Prefs().ZTma4, &Prefs().ZTma5})
            *use = 0;
        std::int16_t* uses[] = {&Prefs().ZTma1, &Prefs().ZTma2, &Prefs().ZTma3, &Prefs().ZTma4, &Prefs().ZTma5};
        for (int t : on) *uses[t - 1] = 1;
    }
};

TEST_F(AutoMatchAll, ThreeRecordsUnderADecimalCommaGiveScipysValuesByteForByte) {
    const auto patterns = Mixtures(3);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    Store(patterns);
    // The comma comes from two sides, the program's own separator and the C library's locale
    // below. The matrix file must keep its decimal points under both.
    SetSystemDecimalSeparator(",");
    {
        const LocaleScope german("de_DE.UTF-8");
        ASSERT_EQ(matchAutomatically(run()), 0) << ErrorLogText();
    }

    // The library's own matrix stays as the offsets file; the run's file holds it to four decimals.
    const std::vector<float> library = Numbers(ReadFile(out_ / "correlations_offsets.txt"));
    ASSERT_EQ(library.size(), 9u);
    std::vector<float> rounded;
    // Rounds the library's values in the way the run's file does, so that the two texts can be
    // compared byte for byte.
    for (float v : library) rounded.push_back(std::stof(FixedText(v, 4, '.')));
    const std::string text = Correlations();
    EXPECT_EQ(text, CorrelationMatrixText(rounded, 3));
    EXPECT_EQ(text.rfind(" 1\t", 0), 0u);
    // After the rows the file ends with a line that holds a single space.
    EXPECT_EQ(text.substr(text.size() - 3), " \r\n");
    EXPECT_EQ(text.find(','), std::string::npos);
    EXPECT_FALSE(fs::exists(out_ / "TROVtemp001.tmp"));

    // The span is 11.98, which at 50 points a unit and less one gives about 598 compared points.
    // Both profiles must be cut to this length before scipy sees them, or its values would cover
    // more points than the stage compared.
    const auto common = static_cast<std::size_t>((patterns[0]->EndAngle() - patterns[0]->StartAngle()) * 50.0f - 1.0f);
    auto head = [common](const Pattern& p) {
        std::vector<float> y = ToFloats(p.profile());
        y.resize(common);
        return y;
    };
    // All nine ordered pairs are sent in one call and found again by their "row-column" key.
    std::vector<std::tuple<std::string, std::vector<float>, std::vector<float>>> pairs;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            pairs.emplace_back(std::to_string(r) + "-" + std::to_string(c), head(*patterns[r]), head(*patterns[c]));
    const auto scipy = ScipyCorrelations(pairs, Home());
    if (scipy.empty()) GTEST_SKIP() << "scipy is not installed";
    const std::vector<float> written = Numbers(text);
    ASSERT_EQ(written.size(), 9u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const auto& [rs, pearson] = scipy.at(std::to_string(r) + "-" + std::to_string(c));
            // Both tests have weight 0.5. Rounding to four decimals accounts for up to 0.00005 of
            // the tolerance; the rest allows for single precision.
            EXPECT_NEAR(written[static_cast<std::size_t>(r * 3 + c)], 0.5 * rs + 0.5 * pearson, 1.5e-4) << r << c;
        }

    // Weights with the user's separator, in the run log and the first report piece.
    const std::string block = "Match all performed using: \r\nSpearman test, with weight 0,5\r\nParametric test, with "
                              "weight 0,5\r\n\r\n";
    const std::string log = RunLogText();
    EXPECT_NE(log.find("\r\nCommencing Match All at 31/12/2009 17:05:09"), std::string::npos);
    EXPECT_NE(log.find(block), std::string::npos);
    EXPECT_NE(log.find("Match All completed at 31/12/2009 17:05:09"), std::string::npos);
    EXPECT_EQ(log.find("restricted range"), std::string::npos);
    EXPECT_NE(ReadFile(out_ / "report_temp1.tmp").find(block), std::string::npos);
    EXPECT_EQ(autoWindow_.statuses.back(), "Performing full-profile pattern matching. Please wait...");
    EXPECT_EQ(autoWindow_.progressMaximum, 3);
    // After a successful pass the progress bar is hidden, but the buttons stay disabled and the
    // window stays busy for the stages that follow.
    EXPECT_FALSE(autoWindow_.controls["pbProgress"].visible);
    EXPECT_FALSE(autoWindow_.controls["cmdMatchNow"].enabled);
    EXPECT_FALSE(autoWindow_.controls["CmdPrefs"].enabled);
    EXPECT_TRUE(autoWindow_.busy);
    EXPECT_FALSE(run().gotoTimer);
}

TEST_F(AutoMatchAll, PeakTestsAloneAreMatchPeaksOnEveryOrderedPairAndTouchNoOffsetsFile) {
    const auto patterns = PeakPatterns();
    Store(patterns);
    TestsOnly({3, 4});
    Prefs().ZTw3 = 0.3f;
    Prefs().ZTw4 = 0.7f;
    // A planted file with known content shows that the peak tests neither rewrite nor delete the
    // offsets file.
    WriteFile(out_ / "correlations_offsets.txt", "earlier\r\n");
    ASSERT_EQ(matchAutomatically(run(), 1), 0) << ErrorLogText();
    const std::string one = Correlations();
    EXPECT_EQ(ReadFile(out_ / "correlations_offsets.txt"), "earlier\r\n");
    const std::vector<float> written = Numbers(one);
    ASSERT_EQ(written.size(), 16u);
    for (std::int16_t k = 1; k <= 4; ++k)
        for (std::int16_t j = 1; j <= 4; ++j) {
            float ks = 0, pp = 0;
            std::int16_t matched = 0;
            MatchPeaks(*patterns[k - 1], k, *patterns[j - 1], j, ks, pp, matched);
            // Computed in single precision, as the exact comparison below needs: a small
            // difference could tip the fourth decimal. Row k and column j are at (k - 1) * 4 + j -
            // 1, so row 2, column 3 is element 6.
            const float want = 0.3f * ks * 1.0f + 0.7f * pp * 1.0f;
            EXPECT_EQ(written[static_cast<std::size_t>((k - 1) * 4 + j - 1)], std::stof(FixedText(want, 4, '.')))
                << k << "," << j;
        }
    EXPECT_EQ(autoWindow_.statuses.front(), "Performing peak--based pattern matching. Please wait...");
    EXPECT_GE(autoWindow_.yields, 4);

    // The second argument may change how the work is done but not the result: 4 must give the same
    // bytes as 1.
    ASSERT_EQ(matchAutomatically(run(), 4), 0);
    EXPECT_EQ(Correlations(), one);
}

TEST_F(AutoMatchAll, TheFullProfileTestScoresOneMinusTwiceTheDistanceWithItsWeight) {
    const auto patterns = Mixtures(2);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    // Two identical records and a third.
    Samples({{"a.raw", patterns[0].get()}, {"a copy.raw", patterns[0].get()}, {"b.raw", patterns[1].get()}});
    TestsOnly({5});
    Prefs().ZTw5 = 1.0f;
    ASSERT_EQ(matchAutomatically(run()), 0) << ErrorLogText();
    std::vector<float> written = Numbers(Correlations());
    ASSERT_EQ(written.size(), 9u);
    // In the 3 by 3 matrix these are the diagonal and the two cells between the identical records.
    // Element 2 compares the first with the different one.
    for (std::size_t k : {0u, 1u, 3u, 4u, 8u}) EXPECT_EQ(written[k], 1.0f) << k;
    EXPECT_LT(written[2], 1.0f);

    // Beside the correlations only the full profile's own part is turned: with weight 0 it adds
    // nothing, and identical patterns score 1 as the correlations alone give them.
    const std::vector<float> alone = written;
    TestsOnly({1, 2, 5});
    Prefs().ZTw5 = 0.0f;
    ASSERT_EQ(matchAutomatically(run()), 0) << ErrorLogText();
    written = Numbers(Correlations());
    ASSERT_EQ(written.size(), 9u);
    for (std::size_t k : {0u, 1u, 3u, 4u, 8u}) EXPECT_EQ(written[k], 1.0f) << k;
    EXPECT_LT(written[2], 1.0f);
    // With weight 0 the cell comes from the correlations, so it must differ from the full-profile
    // score found before.
    EXPECT_NE(written[2], alone[2]);
    EXPECT_NE(RunLogText().find("Full profile distance calculation test, with weight 0\r\n"), std::string::npos);
}

TEST_F(AutoMatchAll, OneRecordAndNoTestSwitchedOn) {
    const auto patterns = Mixtures(1);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    Store(patterns);
    ASSERT_EQ(matchAutomatically(run()), 0);
    // A single record still gives a complete file: its own similarity of 1, then the closing line.
    EXPECT_EQ(Correlations(), " 1\t\r\n \r\n");
    EXPECT_EQ(autoWindow_.progressMaximum, 100);

    const auto more = PeakPatterns();
    Store(more);
    TestsOnly({});
    WriteFile(out_ / "correlations_offsets.txt", "earlier\r\n");
    ASSERT_EQ(matchAutomatically(run()), 0);
    // With no test on there is nothing to add up, so even the diagonal is 0 and not 1. The stage
    // still succeeds and writes the file.
    EXPECT_EQ(Correlations(), " 0\t0\t0\t0\t\r\n 0\t0\t0\t0\t\r\n 0\t0\t0\t0\t\r\n 0\t0\t0\t0\t\r\n \r\n");
    EXPECT_EQ(ReadFile(out_ / "correlations_offsets.txt"), "earlier\r\n");
    EXPECT_NE(RunLogText().find("Match all performed using: \r\n\r\n"), std::string::npos);
}

TEST_F(AutoMatchAll, TheRangeLineOnlyWhenTheProfilePassRanAndTheOffsetsLine) {
    const auto patterns = Mixtures(3);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    Store(patterns);
    SetSystemDecimalSeparator(",");
    AutoRunValues().matchWithinRange = 1;
    AutoRunValues().matchRangeFrom = 12.5f;
    AutoRunValues().matchRangeTo = 20.0f;
    // Allows offsets, which adds their line to the log block. The range line is expected directly
    // after it.
    run().currentShift = true;
    ASSERT_EQ(matchAutomatically(run()), 0) << ErrorLogText();
    const std::string range = "Match performed only over the restricted range of 12,5 to 20.\r\n";
    const std::string offsets = "x-axis linear/non-linear offsets allowed up to a maximum of a0: 0,4 , a1:0,4.\r\n\r\n\r\n";
    EXPECT_NE(RunLogText().find(offsets + range), std::string::npos) << RunLogText();
    EXPECT_NE(ReadFile(out_ / "report_temp1.tmp").find(range), std::string::npos);
    EXPECT_NE(ReadFile(out_ / "correlations_offsets.txt").find("\n\n\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(out_ / "TROVtemp001.tmp"));

    // Peak tests alone never use a range and say nothing of it.
    fs::remove(out_ / "TROVlog.txt");
    // The range setting is still on here and the old log is gone, so a range line could only come
    // from this peak-only pass.
    TestsOnly({3});
    run().currentShift = false;
    ASSERT_EQ(matchAutomatically(run()), 0);
    EXPECT_EQ(RunLogText().find("restricted range"), std::string::npos);
}

TEST_F(AutoMatchAll, LeavingDuringThePeakPassEndsBetweenRowsWithThree) {
    const auto patterns = PeakPatterns();
    Store(patterns);
    TestsOnly({1, 3});
    LeavingWindow window;
    // The window is bound when a run is constructed, so leaving early needs a second run. It
    // shares the database and output folder of the fixture's run, and domatch must be set or the
    // stage would refuse with 1.
    AutoRun leaving(window, host_, stages_, clock_);
    leaving.db = run().db;
    leaving.fileloc_trov = run().fileloc_trov;
    leaving.domatch = true;
    window.run = &leaving;
    // Four records give four rows, so leaving at the second yield falls in the middle of the pass.
    window.after = 2;
    WriteFile(out_ / "correlations.txt", "earlier\r\n");
    EXPECT_EQ(matchAutomatically(leaving, 1), 3);
    // A cancelled pass must leave the earlier result file as it was, not a partly filled matrix.
    EXPECT_EQ(ReadFile(out_ / "correlations.txt"), "earlier\r\n");
    // Test 1 is on as well, so without the early end the profile pass would have left this file.
    EXPECT_FALSE(fs::exists(out_ / "correlations_offsets.txt"));
    EXPECT_FALSE(fs::exists(out_ / "TROVtemp001.tmp"));
    EXPECT_FALSE(window.visible);
    EXPECT_FALSE(window.busy);
    EXPECT_EQ(RunLogText().find("Match all performed"), std::string::npos);
    EXPECT_EQ(ErrorLogText(), "");
}

// A pattern that meets the others over five points only is not compared with them, with or
// without offsets, and the log names each such pair with the points they shared.
TEST_F(AutoMatchAll, PatternsMeetingOverAFewPointsAreNamedAndNotCompared) {
    auto patterns = Mixtures(3);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    // The others end at 21.98: the common range holds 5 compared points.
    const float start = patterns[0]->EndAngle() - 6.5f / 50.0f;
    patterns[2]->StartAngle(start);
    // The end moves along with the start, so the pattern keeps its 600 points and its step.
    patterns[2]->EndAngle(start + 599 * 0.02f);
    Store(patterns);
    Prefs().ZToffset_a0 = 0.0f;  // offsets that cannot move the pattern onto the others
    Prefs().ZToffset_a1 = 0.0f;
    for (const bool offsets : {false, true}) {
        SCOPED_TRACE(offsets);
        fs::remove(out_ / "TROVlog.txt");
        run().currentShift = offsets;
        ASSERT_EQ(matchAutomatically(run()), 0) << ErrorLogText();
        const std::vector<float> cells = Numbers(Correlations());
        ASSERT_EQ(cells.size(), 9u);
        // r1 and r2 still overlap fully and are compared as usual; just the cells with r3 become
        // 0.
        EXPECT_NE(cells[1], 0.0f);
        EXPECT_EQ(cells[2], 0.0f);
        EXPECT_EQ(cells[5], 0.0f);
        const std::string log = RunLogText();
        const std::string block =
            "Pairs of patterns that overlapped too little to be compared (fewer than 10 common points; similarity "
            "0):\r\n  r1.raw and r3.raw: 5 common points\r\n  r2.raw and r3.raw: 5 common points\r\n";
        EXPECT_NE(log.find(block), std::string::npos) << log;
        EXPECT_LT(log.find(block), log.find("Match All completed at "));
    }
}

TEST(SlightOverlapText, TheFirstPairsByNameAndHowManyMore) {
    pattern::SlightOverlaps slight;
    // Without any pair the text is empty, so no heading appears in the log.
    EXPECT_EQ(SlightOverlapText(slight, [](std::int32_t k) { return std::to_string(k); }), "");
    // The overlaps run from 0 to 9, all below the limit of 10. Pairs 1 and 11 share one point and
    // so need the singular "common point".
    for (std::int32_t k = 1; k <= 2000; ++k) slight.Add(k, k + 1, k % 10);
    const std::string text = SlightOverlapText(slight, [](std::int32_t k) { return "p" + std::to_string(k) + ".xy"; });
    std::string expected =
        "Pairs of patterns that overlapped too little to be compared (fewer than 10 common points; similarity 0):\r\n";
    // The first 20 of the 2000 pairs are written out, which leaves 1980 for the closing line.
    for (std::int32_t k = 1; k <= 20; ++k)
        expected += "  p" + std::to_string(k) + ".xy and p" + std::to_string(k + 1) + ".xy: " + std::to_string(k % 10) +
                    (k % 10 == 1 ? " common point\r\n" : " common points\r\n");
    expected += "  and 1980 more\r\n";
    EXPECT_EQ(text, expected);
}

TEST_F(AutoMatchAll, RefusalsAndTheirLines) {
    const auto patterns = PeakPatterns();
    Store(patterns);
    // With matching switched off the stage returns 1, brings the main window back and logs
    // nothing.
    run().domatch = false;
    host_.mainWindowVisible = false;
    EXPECT_EQ(matchAutomatically(run()), 1);
    EXPECT_TRUE(host_.mainWindowVisible);
    EXPECT_EQ(RunLogText(), "");

    run().domatch = true;
    // Four records against a limit of 3. This refusal also returns 1 but is written to both logs,
    // and it must clear the busy state and leave no result file.
    SetEditionPatternLimit(3);
    EXPECT_EQ(matchAutomatically(run()), 1);
    const char* limit = "Either too many or too few patterns to do this. Please use between 1 - 3. Exiting Auto Mode.";
    EXPECT_NE(RunLogText().find(limit), std::string::npos);
    EXPECT_NE(ErrorLogText().find(limit), std::string::npos);
    EXPECT_FALSE(autoWindow_.busy);
    EXPECT_FALSE(fs::exists(out_ / "correlations.txt"));
}

}  // namespace
}  // namespace trov::app::test
