// The residual of a fitted mixture, the squared correlation and the difference of two patterns,
// with their export files.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "app/matching/number_text.h"
#include "app/matching/residual.h"
#include "app/matching/tests/matching_test_support.h"

namespace trov::app::test {
namespace {

// Checks the residual mathematics against results known from elsewhere: numpy for the squared
// correlation, a mixture built from known shares for the residual, and closed formulas for the
// difference of two patterns. PatternOf turns plain intensities into patterns, which go to the
// computations directly or through a database, and Lines splits the export texts so that single
// rows can be compared. The mixture tests share one fixture that prepares sample, phases and
// database. Some tests depend on their surroundings and are skipped when numpy or the real data is
// absent.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        // Text after the last line break is dropped, so a row count below also proves that each
        // counted row was closed by a carriage return and line feed.
        if (end == std::string::npos) break;
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

std::unique_ptr<Pattern> PatternOf(float start, float step, const std::vector<float>& y) {
    auto p = std::make_unique<Pattern>();
    p->profile(Singles(y));
    p->ProcessedProfile(Singles(y));
    p->StartAngle(start);
    // The end belongs to the last point, not one step past it: 101 points from 6 at step 0.02 end
    // at 8. An empty vector would make the unsigned size minus one wrap round.
    p->EndAngle(start + step * static_cast<float>(y.size() - 1));
    return p;
}

class ResidualTest : public MatchingTest {};

TEST_F(ResidualTest, SquaredCorrelationAgreesWithNumpy) {
    // The fixed seed gives the same pairs on each run of one build, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<std::tuple<std::string, std::vector<float>, std::vector<float>>> pairs;
    // The larger size lies above 32767, the limit of a signed 16-bit count.
    for (std::size_t n : {std::size_t{100}, std::size_t{40000}}) {
        std::vector<float> a(n), b(n);
        for (std::size_t i = 0; i < n; ++i) {
            a[i] = u(random);
            // Half of a plus equally spread noise gives a squared correlation near 0.25 / 1.25 =
            // 0.2, well away from 0 and 1, where a wrong formula could agree by chance.
            b[i] = 0.5f * a[i] + u(random);
        }
        pairs.emplace_back("n" + std::to_string(n), a, b);
    }
    const fs::path input = Home() / "pairs.txt";
    {
        // The stream lives in its own block so that it is flushed and closed before Python opens
        // the file.
        std::ofstream f(input);
        // Nine significant digits bring a float back unchanged, so numpy works on the same values
        // as the code under test.
        f.precision(9);
        for (const auto& [label, a, b] : pairs) {
            f << label << '\t';
            for (float v : a) f << v << ' ';
            f << '\t';
            for (float v : b) f << v << ' ';
            f << '\n';
        }
    }
    std::map<std::string, double> expected;
    std::istringstream lines(RunPython(fs::path(TROV_SOURCE_DIR) / "app/matching/tests/numpy_r2.py", input));
    std::string label, value;
    while (std::getline(lines, label, '\t') && std::getline(lines, value)) expected[label] = std::stod(value);
    // No output at all counts as a missing numpy and skips the test. Incomplete output gets past
    // this line and fails on the size check that follows.
    if (expected.empty()) GTEST_SKIP() << "numpy missing: " << TROV_PYTHON << " -c 'import numpy' failed";
    ASSERT_EQ(expected.size(), pairs.size());
    for (const auto& [name, a, b] : pairs) {
        const auto r2 = SquaredCorrelation(a, b);
        ASSERT_TRUE(r2.has_value()) << name;
        EXPECT_NEAR(*r2, expected.at(name), 1e-5) << name;
    }
}

TEST_F(ResidualTest, SquaredCorrelationWithoutValueReadsNotAvailable) {
    EXPECT_FALSE(SquaredCorrelation({}, {1.0f, 2.0f}).has_value());
    // A constant series has no variance, so the correlation would be zero divided by zero; the
    // result is no value instead of NaN.
    EXPECT_FALSE(SquaredCorrelation({1.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 3.0f}).has_value());
    const CorrelationTexts none = CorrelationLabels(std::nullopt, ',');
    EXPECT_EQ(none.correlation, "Correlation Coeff.: n/a");
    EXPECT_EQ(none.r2, "R**2: n/a");
    // The argument is the squared correlation, and the first label shows its root: 0.25 gives
    // 0,500.
    const CorrelationTexts some = CorrelationLabels(0.25f, ',');
    EXPECT_EQ(some.correlation, "Correlation Coeff.: 0,500");
    EXPECT_EQ(some.r2, "R**2: 0,250");
    // More points than a 16-bit count holds.
    std::vector<float> a(40000), b(40000);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<float>(i % 97);
    EXPECT_NEAR(*SquaredCorrelation(a, b), 1.0f, 1e-6f);
}

// A sample made as the normalised 0.6 A + 0.4 B of two real patterns on one grid, with B stored
// from 15 points (0.3 x units) before the sample's start.
class MixtureResidualTest : public ResidualTest {
protected:
    void SetUp() override {
        ResidualTest::SetUp();
        const auto& real = RealPatterns();
        // A skip in SetUp also keeps the test body from running, so the tests may use the members
        // below without checking them.
        if (real.size() < 2) GTEST_SKIP() << "fewer than two real patterns in " << RealDataDir();
        a_ = ShownProfile(*real[0].pattern);
        b_ = ShownProfile(*real[1].pattern);
        // Both profiles are cut to one length, 1500 points at most, so that they can be added
        // point by point.
        const std::size_t n = std::min<std::size_t>({a_.size(), b_.size(), 1500});
        a_.resize(n);
        b_.resize(n);
        std::vector<float> mix(n);
        float largest = 0.0f;
        // The assignment inside max stores the mixed value and hands it on for the comparison, so
        // one pass both builds the mix and finds its maximum.
        for (std::size_t j = 0; j < n; ++j) largest = std::max(largest, mix[j] = 0.6f * a_[j] + 0.4f * b_[j]);
        for (float& v : mix) v /= largest;
        mix_ = mix;
        sample_ = PatternOf(5.0f, kStep, mix);
        phaseA_ = PatternOf(5.0f, kStep, a_);
        // Fifteen extra points put the start of B at 4.7, and its sixteenth point at the sample's
        // start of 5. The filler is 0.7 and not zero, so reading B without the shift would show in
        // the calculated profile.
        std::vector<float> longB(15, 0.7f);
        longB.insert(longB.end(), b_.begin(), b_.end());
        phaseB_ = PatternOf(5.0f - 15 * kStep, kStep, longB);
        db_ = MakeDatabase(Home() / "res.par", {{"A.raw", phaseA_.get()}, {"B.raw", phaseB_.get()}});
    }

    static constexpr float kStep = 0.02f;
    std::vector<float> a_, b_, mix_;
    std::unique_ptr<Pattern> sample_, phaseA_, phaseB_;
    std::unique_ptr<DataArchive> db_;
};

TEST_F(MixtureResidualTest, SharesOfTheMixGiveItsProfileBack) {
    const std::vector<MixturePhase> phases{{db_->ItemIndex("A.raw"), 0.6f, 0.0f, 1.0f},
                                           {db_->ItemIndex("B.raw"), 0.4f, 0.0f, 1.0f}};
    // The sample was divided by its maximum but the shares were not. The calculated sum agrees
    // with it only if it is brought to the same scale.
    const ResidualData r = ComputeResidual(phases, *sample_, *db_, false);
    ASSERT_EQ(r.calculated.size(), mix_.size());
    for (std::size_t j = 0; j < mix_.size(); ++j) {
        ASSERT_NEAR(r.calculated[j], mix_[j], 1e-5) << j;
        ASSERT_NEAR(r.residual[j], 0.0f, 1e-5) << j;
    }
    ASSERT_TRUE(r.r2.has_value());
    EXPECT_EQ(CorrelationLabels(r.r2, '.').r2, "R**2: 1.000");
    EXPECT_NEAR(r.Step(), kStep, 1e-6);

    const auto full = Lines(ResidualFileText(r, false));
    const auto positive = Lines(ResidualFileText(r, true));
    ASSERT_EQ(full.size(), mix_.size());
    // The positive export keeps a row for each point and does not leave out negative ones, so its
    // grid is that of the full export.
    ASSERT_EQ(positive.size(), mix_.size());
    EXPECT_EQ(full.front().substr(0, 2), "5\t");
    EXPECT_EQ(Lines(CalculatedFileText(r, false)).size(), mix_.size());
    EXPECT_EQ(Lines(PositiveResidualFileText(r)).size(), mix_.size());
}

TEST_F(MixtureResidualTest, UseOriginalLeavesTheCallersSampleProcessed) {
    const std::vector<float> before = ToFloats(sample_->ProcessedProfile());
    // The raw profile is made flat so that it differs from the processed one. If the computation
    // left its own work on the original in the caller's sample, the comparison at the end would
    // fail.
    sample_->profile(Singles(std::vector<float>(before.size(), 1.0f)));
    const ResidualData r = ComputeResidual({{db_->ItemIndex("A.raw"), 1.0f, 0.0f, 1.0f}}, *sample_, *db_, true);
    EXPECT_FALSE(r.sample.empty());
    EXPECT_FALSE(sample_->ProcessedProfile().deref().isNull());
    EXPECT_EQ(ToFloats(sample_->ProcessedProfile()), before);
}

TEST_F(ResidualTest, ExportsWriteDotsNegativesZeroAndRoundedPositives) {
    SetSystemDecimalSeparator(",");
    ResidualData r;
    r.start = 5.0f;
    // Three points from 5 to 5.2 give the step of 0.1 seen in the x column.
    r.end = 5.2f;
    r.sample = {0.5f, 0.5f, 0.5f};
    r.calculated = {0.4f, 0.7f, 0.34651f};
    r.residual = {0.1f, -0.2f, 0.15349f};
    r.largest = 2.0f;
    r.scaleFactor = 0.01f;
    const auto full = Lines(ResidualFileText(r, false));
    const auto positive = Lines(ResidualFileText(r, true));
    const auto rounded = Lines(PositiveResidualFileText(r));
    ASSERT_EQ(full.size(), 3u);
    // The full export writes the float widened to double with 15 digits, which shows the float
    // error of 0.1. The rounded export below keeps three decimals, turning 0.15349 into 0.153.
    EXPECT_EQ(full[0], "5\t0.100000001490116");
    EXPECT_EQ(full[1], "5.1\t-0.200000002980232");
    EXPECT_EQ(positive[1], "5.1\t0");
    EXPECT_EQ(rounded[0], "5\t0.1");
    EXPECT_EQ(rounded[1], "5.1\t0");
    EXPECT_EQ(rounded[2], "5.2\t0.153");
    const auto prn = Lines(CalculatedFileText(r, true));
    // This form undoes both scalings: x is 5 / 0.01 = 500 and y is 0.4 * 2 = 0.8. The
    // tab-separated form leaves 5.1 and 0.7 as they are.
    EXPECT_EQ(prn[0], "500 0.8");
    EXPECT_EQ(Lines(CalculatedFileText(r, false))[1], "5.1\t0.7");
}

TEST_F(ResidualTest, PhasesOutsideTheSampleAddNothing) {
    auto sample = PatternOf(5.0f, 0.02f, std::vector<float>(100, 0.5f));
    auto far = PatternOf(50.0f, 0.02f, std::vector<float>(100, 1.0f));
    auto db = MakeDatabase(Home() / "far.par", {{"far.raw", far.get()}});
    // Record 1 lies at 50 and above while the sample ends at 6.98, and record 7 does not exist in
    // a database of one. Both are passed over without an error.
    const ResidualData r = ComputeResidual({{1, 1.0f, 0.0f, 1.0f}, {7, 1.0f, 0.0f, 1.0f}}, *sample, *db, false);
    // With nothing added the largest value is 0, and dividing by it would give NaN, which would
    // fail this exact comparison.
    EXPECT_EQ(r.calculated, std::vector<float>(100, 0.0f));
    EXPECT_EQ(r.residual, std::vector<float>(100, 0.5f));
    EXPECT_FALSE(r.r2.has_value());
    EXPECT_EQ(r.largest, 0.0f);
}

TEST_F(ResidualTest, DifferenceOfIdenticalPatternsIsSpanPlusOneZeros) {
    std::vector<float> y(200);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = std::sin(0.1f * static_cast<float>(i));
    auto a = PatternOf(5.0f, 0.02f, y);
    auto b = PatternOf(5.0f, 0.02f, y);
    const auto d = PatternDifference(*a, *b, 1.0f);
    ASSERT_TRUE(d.has_value());
    // The range spans 199 steps and both ends count, hence 200 values. Equal inputs and a factor
    // of 1 cancel exactly, so no tolerance is needed.
    EXPECT_EQ(d->values, std::vector<double>(200, 0.0));
}

TEST_F(ResidualTest, DifferenceScalesTheSecondPattern) {
    std::vector<float> ya(101), yb(151);
    for (std::size_t i = 0; i < ya.size(); ++i) ya[i] = 0.01f * static_cast<float>(i);
    for (std::size_t i = 0; i < yb.size(); ++i) yb[i] = 1.0f + 0.02f * static_cast<float>(i);
    auto a = PatternOf(6.0f, 0.02f, ya);   // 6 .. 8
    auto b = PatternOf(5.0f, 0.02f, yb);   // 5 .. 8
    const auto d = PatternDifference(*a, *b, 0.04f);
    ASSERT_TRUE(d.has_value());
    EXPECT_FLOAT_EQ(d->start, 6.0f);
    ASSERT_EQ(d->values.size(), 101u);
    // The common range starts at 6, which is point 50 of b. The first value is 0 - 0.04 * 2 =
    // -0.08 and the last 1 - 0.04 * 4 = 0.84.
    for (std::size_t k = 0; k < d->values.size(); ++k)
        EXPECT_NEAR(d->values[k], static_cast<double>(ya[k]) - static_cast<double>(0.04f) * yb[k + 50], 1e-9) << k;

    SetSystemDecimalSeparator(",");
    const auto lines = Lines(DifferenceFileText(*d, 1.0f));
    ASSERT_EQ(lines.size(), 101u);
    // The expected text keeps 0.04 as a float before widening, because the computation does too; a
    // double 0.04 would differ in the late digits.
    EXPECT_EQ(lines[0], "6\t" + DoubleText(0.0 - 0.04f * 2.0, '.'));
    EXPECT_EQ(lines.back().substr(0, 2), "8\t");
    // The second argument multiplies x only: 6 becomes 600.
    EXPECT_EQ(Lines(DifferenceFileText(*d, 100.0f))[0].substr(0, 4), "600\t");
}

TEST_F(ResidualTest, RangesThatOnlyTouchHaveNoDifference) {
    auto a = PatternOf(5.0f, 0.02f, std::vector<float>(51, 1.0f));   // 5 .. 6
    auto b = PatternOf(6.0f, 0.02f, std::vector<float>(51, 1.0f));   // 6 .. 7
    // The ranges share the single point 6, which spans no interval, so the result is no value and
    // not a difference of one point.
    EXPECT_FALSE(PatternDifference(*a, *b, 1.0f).has_value());
}

}  // namespace
}  // namespace trov::app::test
