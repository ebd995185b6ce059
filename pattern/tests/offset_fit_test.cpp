/*
 * Checks the fit of an x offset, a constant a0 plus an angle-dependent part scaled by a1, that
 * brings a sample profile onto a reference. The tests climb from the parts to the whole: offset
 * forms, starting simplex, the downhill simplex search and the objective it minimises, then
 * OffsetFit, and last the exports for one pair, one profile and a whole database. The objective is
 * one minus the weighted sum of the Spearman and Pearson correlations. The shift type of the
 * latest fit is kept outside any object and read by getShiftedProfile, so a test of that export
 * first runs a fit with the type it wants.
 */
#include "pattern/offset_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pattern/parallel_work.h"
#include "pattern/pattern_handles.h"
#include "pattern/profile_helpers.h"
#include "pattern/similarity_exports.h"
#include "pattern/tests/similarity_fixtures.h"

namespace trov::pattern {
namespace {

using test::TestDatabase;
using test::TestPattern;

// A smooth diffraction-like profile from start at 0.02 steps, moved by dx along x.
std::vector<float> Peaks(std::int32_t n, float start, float dx) {
    std::vector<float> y(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        const float x = start + k * 0.02f + dx;
        float v = 20.0f;
        for (float c : {14.0f, 17.5f, 21.0f, 26.3f, 31.0f, 33.2f})
            v += 500.0f * std::exp(-0.5f * (x - c) * (x - c) / 0.04f);
        y[static_cast<std::size_t>(k)] = v;
    }
    return y;
}

// The series only points into y, so the vector must outlive it. It must not be empty either,
// because size() - 1 is unsigned and would wrap. For 1200 points from 10 the end is 10 + 1199 *
// 0.02 = 33.98.
FitSeries SeriesOf(const std::vector<float>& y, float start) {
    return {y.data(), static_cast<std::int32_t>(y.size()), start, start + (y.size() - 1) * 0.02f, nullptr};
}

TEST(OffsetFit, OffsetForms) {
    // Positions are in degrees and converted before the sine or cosine. The first form gives 0.1 +
    // 0.5 * sin(30 degrees) = 0.35.
    EXPECT_FLOAT_EQ(OffsetAt(kOffsetSinHalf, 0.1f, 0.5f, 60.0f), 0.1f + 0.5f * std::sin(30.0f * 0.0174532925f));
    EXPECT_FLOAT_EQ(OffsetAt(kOffsetCosHalf, 0.1f, 0.5f, 60.0f), 0.1f + 0.5f * std::cos(30.0f * 0.0174532925f));
    EXPECT_FLOAT_EQ(OffsetAt(kOffsetSin, 0.1f, 0.5f, 60.0f), 0.1f + 0.5f * std::sin(60.0f * 0.0174532925f));
}

// The first vertex is the origin, and the other two lie on one axis each, 0.1 beyond the given
// start and in its direction: 0.2 becomes 0.3 for a1, 0.5 becomes 0.6 for a0, and -0.5 becomes
// -0.6. A start of 0 still gives 0.1, so the triangle never collapses.
TEST(OffsetFit, StartingSimplex) {
    float p[3][2];
    StartingSimplex(0.5f, 0.2f, p);
    EXPECT_EQ(p[0][0], 0.0f);
    EXPECT_EQ(p[0][1], 0.0f);
    EXPECT_EQ(p[1][0], 0.0f);
    EXPECT_FLOAT_EQ(p[1][1], 0.3f);
    EXPECT_FLOAT_EQ(p[2][0], 0.6f);
    EXPECT_EQ(p[2][1], 0.0f);
    StartingSimplex(-0.5f, 0.0f, p);
    EXPECT_FLOAT_EQ(p[2][0], -0.6f);
    EXPECT_FLOAT_EQ(p[1][1], 0.1f);
}

TEST(OffsetFit, SimplexFindsAMinimumAndGivesUpAfter200Evaluations) {
    float p[3][2] = {{0, 0}, {0, 1}, {1, 0}};
    const auto bowl = [](float x, float y) { return 1.0f + (x - 0.3f) * (x - 0.3f) + (y + 0.2f) * (y + 0.2f); };
    // The caller fills in the function values at the three starting vertices; the search evaluates
    // only new points. It leaves the best vertex and its value in slot 0, which is what callers
    // read.
    float y[3] = {bowl(0, 0), bowl(0, 1), bowl(1, 0)};
    DownhillSimplex(p, y, 1e-6f, bowl);
    EXPECT_NEAR(p[0][0], 0.3f, 1e-2f);
    EXPECT_NEAR(p[0][1], -0.2f, 1e-2f);
    EXPECT_LE(y[0], y[1]);
    EXPECT_LE(y[0], y[2]);

    // A plane falling without end never converges.
    const auto plane = [](float x, float y) { return -x - y; };
    float q[3][2] = {{0, 0}, {0, 1}, {1, 0}};
    float z[3] = {0, -1, -1};
    try {
        DownhillSimplex(q, z, 0.01f, plane);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "NMAX exceeded");
    }
    // A stalled objective ends the search with the best vertex so far.
    int calls = 0;
    float r[3][2] = {{0, 0}, {0, 1}, {1, 0}};
    float w[3] = {0, -1, -1};
    // The last argument is asked whether to stop early. The comma expression counts an evaluation
    // and returns the plane's value. The upper limit of 20 leaves room for evaluations made
    // between two questions, yet is far below the limit that throws.
    DownhillSimplex(r, w, 0.01f, [&](float x, float y) { return ++calls, plane(x, y); }, [&] { return calls >= 10; });
    EXPECT_GE(calls, 10);
    EXPECT_LT(calls, 20);
    EXPECT_LE(w[0], w[1]);
}

TEST(OffsetFit, StalledObjectiveKeepsTheValueItReached) {
    const auto y = Peaks(1000, 10.0f, 0.0f), moved = Peaks(1000, 10.0f, 0.3f);
    // The weights come in the order Spearman, Pearson, followed by the shift type. The first call
    // sets the value to compare with, the loop repeats it 100 times without a stall, and the 102nd
    // call overall is the repeat that tips it.
    OffsetObjective objective(SeriesOf(moved, 10.0f), SeriesOf(y, 10.0f), 1.0f, 0.0f, 0);
    const float first = objective(0.01f, 0.0f);
    EXPECT_GT(first, 0.0f);
    for (int k = 0; k < 100; ++k) EXPECT_EQ(objective(0.01f, 0.0f), first);
    EXPECT_FALSE(objective.Stalled());
    EXPECT_EQ(objective(0.01f, 0.0f), first);  // the 101st equal value in a row
    EXPECT_TRUE(objective.Stalled());
}

TEST(OffsetFit, ZeroStartsFixTheOffsets) {
    const auto ref = Peaks(1200, 10.0f, 0.0f), sample = Peaks(1200, 10.0f, 0.1f);
    const FitSeries s = SeriesOf(sample, 10.0f), r = SeriesOf(ref, 10.0f);
    // The two numbers after the series are both starts and bounds for a0 and a1. Zero for both
    // leaves nothing to search, so the result must equal a single evaluation at (0, 0) to the last
    // bit. LastSpearman and LastPearson belong to the latest evaluation, so the objective has to
    // be called before they are read.
    const OffsetFitResult fit = OffsetFit(s, r, 0.0f, 0.0f, 0.5f, 0.5f, 0);
    EXPECT_EQ(fit.a0, 0.0f);
    EXPECT_EQ(fit.a1, 0.0f);
    OffsetObjective objective(s, r, 0.5f, 0.5f, 0);
    EXPECT_EQ(fit.value, 1.0f - objective(0.0f, 0.0f));
    EXPECT_EQ(fit.spearman, objective.LastSpearman());
    EXPECT_EQ(fit.pearson, objective.LastPearson());
}

TEST(OffsetFit, FindsAZeroOffsetWithinItsBounds) {
    const auto ref = Peaks(1200, 10.0f, 0.0f);
    // The sample is the reference seen 0.1 further along x: a0 = 0.1 puts it back.
    const auto moved = Peaks(1200, 10.0f, 0.1f);
    // A zero start for a1 holds it at exactly 0 while a0 is searched within 0.5. The tolerance of
    // 0.02 on a0 is one step of the profile's grid.
    const OffsetFitResult fit = OffsetFit(SeriesOf(moved, 10.0f), SeriesOf(ref, 10.0f), 0.5f, 0.0f, 1.0f, 0.0f, 0);
    EXPECT_NEAR(fit.a0, 0.1f, 0.02f);
    EXPECT_EQ(fit.a1, 0.0f);
    OffsetObjective objective(SeriesOf(moved, 10.0f), SeriesOf(ref, 10.0f), 1.0f, 0.0f, 0);
    EXPECT_GT(fit.value, 1.0f - objective(0.0f, 0.0f));
    // A bound of 0.05 holds the fit at 0.05.
    const OffsetFitResult bounded =
        OffsetFit(SeriesOf(moved, 10.0f), SeriesOf(ref, 10.0f), 0.05f, 0.0f, 1.0f, 0.0f, 0);
    EXPECT_LE(bounded.a0, 0.05f);
    // Identical patterns: whatever the simplex ends on near 0 is written as 0.
    const OffsetFitResult same = OffsetFit(SeriesOf(ref, 10.0f), SeriesOf(ref, 10.0f), 0.5f, 0.2f, 1.0f, 0.0f, 0);
    EXPECT_EQ(same.a0, 0.0f);
    EXPECT_EQ(same.a1, 0.0f);
    EXPECT_FLOAT_EQ(same.value, 1.0f);
}

// Both patterns of a pair hold points their reader made up across a gap: the reference from 18 to
// 26, the sample from 30 to 33. Whatever those points hold, and wherever the offsets move the
// sample, the fit's value is the same; unmoved, it is scipy's over the points measured in both.
TEST(OffsetFit, PointsMadeUpAcrossAGapWeighNothingWhereverTheSampleIsMoved) {
    const std::int32_t n = 1501;
    const std::vector<float> referenceGap{18.0f, 26.0f}, sampleGap{30.0f, 33.0f};
    // The points inside a gap: the reader's straight line, or anything else.
    const auto filled = [](std::vector<float> y, const std::vector<float>& gap, bool line) {
        const auto first = static_cast<std::size_t>(std::lround((gap[0] - 10.0f) * 50)),
                   last = static_cast<std::size_t>(std::lround((gap[1] - 10.0f) * 50));
        for (std::size_t i = first + 1; i < last; ++i)
            y[i] = line ? y[first] + (y[last] - y[first]) * static_cast<float>(i - first) / static_cast<float>(last - first)
                        : static_cast<float>(700 + 300 * std::sin(0.37 * static_cast<double>(i)));
        return y;
    };
    // Both the values and the gap are borrowed, so the vectors passed in must live as long as the
    // objective built on them. A gap is a pair of floats, from and to, and the 1 counts such
    // pairs, not floats.
    const auto series = [n](const std::vector<float>& y, const std::vector<float>& gap) {
        FitSeries s{y.data(), n, 10.0f, 10.0f + (n - 1) * 0.02f, nullptr};
        s.unmeasured = {gap.data(), 1};
        return s;
    };
    const auto reference = filled(Peaks(n, 10.0f, 0.0f), referenceGap, true),
               referenceOther = filled(Peaks(n, 10.0f, 0.0f), referenceGap, false),
               sample = filled(Peaks(n, 10.0f, 0.05f), sampleGap, true),
               sampleOther = filled(Peaks(n, 10.0f, 0.05f), sampleGap, false);
    // The four pairs cover no shift, a constant one, a purely angle-dependent one and a mix with
    // opposite signs. With a shift the sample's gap moves along with its points, while the
    // reference's gap stays where it is.
    for (const auto [a0, a1] : {std::pair{0.0f, 0.0f}, {0.05f, 0.0f}, {0.0f, 0.2f}, {-0.15f, 0.1f}}) {
        SCOPED_TRACE(std::to_string(a0) + " " + std::to_string(a1));
        OffsetObjective line(series(sample, sampleGap), series(reference, referenceGap), 0.5f, 0.5f, 0);
        OffsetObjective other(series(sampleOther, sampleGap), series(referenceOther, referenceGap), 0.5f, 0.5f, 0);
        EXPECT_NEAR(line(a0, a1), other(a0, a1), 1e-5);
        EXPECT_NEAR(line.LastSpearman(), other.LastSpearman(), 1e-5);
        EXPECT_NEAR(line.LastPearson(), other.LastPearson(), 1e-5);
    }

    // The skip comes after the comparisons that need no Python, so those have already run on a
    // machine without scipy.
    if (!test::HasScipy()) GTEST_SKIP() << "scipy is not installed";
    OffsetObjective unmoved(series(sample, sampleGap), series(reference, referenceGap), 0.5f, 0.5f, 0);
    // Called for its side effect: it stores the two correlations that are compared with scipy's
    // below.
    unmoved(0.0f, 0.0f);
    std::string input;
    // The sample goes on the first line and the reference on the second. The script leaves out
    // points strictly inside either gap, the same rule the fill above follows.
    for (const auto* y : {&sample, &reference}) {
        for (float v : *y) input += test::FormatFloat(v) + " ";
        input += "\n";
    }
    const char* script = R"(
import numpy as np
from scipy import stats
a, b = [np.array(l.split(), float) for l in INPUT.splitlines() if l.strip()]
x = 10 + np.arange(len(a)) / 50.0
measured = ~((x > 18) & (x < 26)) & ~((x > 30) & (x < 33))
# The common range ends a point before the last.
measured[-1] = False
print(repr(float(stats.spearmanr(a[measured], b[measured])[0])), repr(float(stats.pearsonr(a[measured], b[measured])[0])))
)";
    const auto expected = test::RunScipyScript(script, input);
    ASSERT_TRUE(expected && expected->size() == 2);
    EXPECT_NEAR(unmoved.LastSpearman(), (*expected)[0], 2e-4);
    EXPECT_NEAR(unmoved.LastPearson(), (*expected)[1], 2e-4);
}

TEST(OffsetFit, SinglePairExport) {
    TestPattern a(10.0f, 10.0f + 1199 * 0.02f, Peaks(1200, 10.0f, 0.1f)), b(10.0f, 10.0f + 1199 * 0.02f, Peaks(1200, 10.0f, 0.0f));
    // The correlations start at 7, a value no correlation can have, so an export that failed to
    // write them would be noticed. a0 and a1 go in as bounds and come out as the fitted offsets.
    float pearson = 7, spearman = 7, a0 = 0.5f, a1 = 0.0f;
    const float value = matchSingleNonlinearOffset(a.h, b.h, &pearson, &spearman, 0, 0, &a0, &a1, 0, 0, 0.6f, 0.4f, 1);
    EXPECT_GT(a0, 0.02f);
    EXPECT_LE(a0, 0.5f);
    EXPECT_EQ(a1, 0.0f);
    float p0 = 0, s0 = 0, zero0 = 0, zero1 = 0;
    // Zero bounds give the value of the unmoved pair, which the fitted one must beat.
    EXPECT_GT(value, matchSingleNonlinearOffset(a.h, b.h, &p0, &s0, 0, 0, &zero0, &zero1, 0, 0, 0.6f, 0.4f, 1));
    EXPECT_NEAR(value, 0.6f * spearman + 0.4f * pearson, 1e-6f);
    EXPECT_EQ(LatestOffsetShiftType(), 1);
    TestPattern empty;
    a0 = 0.5f;
    // An empty pattern gives -1 and clears the correlation, but leaves a0 at the bound passed in,
    // so a caller can reuse it for the next pair.
    EXPECT_EQ(matchSingleNonlinearOffset(a.h, empty.h, &pearson, &spearman, 0, 0, &a0, &a1, 0, 0, 1.0f, 0.0f, 0), -1.0f);
    EXPECT_EQ(pearson, 0.0f);
    EXPECT_EQ(a0, 0.5f);
}

TEST(OffsetFit, ShiftedProfile) {
    // Fix the shift type of the latest fit at 0.
    const auto y = Peaks(500, 10.0f, 0.0f);
    OffsetFit(SeriesOf(y, 10.0f), SeriesOf(y, 10.0f), 0.0f, 0.0f, 1.0f, 0.0f, 0);
    std::vector<float> values = y;
    Variant profile = Variant::Array(SafeArray::FromValues(VT_R4, values.data(), 500));
    float start = 10.0f, end = 10.0f + 499 * 0.02f;
    ASSERT_EQ(getShiftedProfile(&profile, 500, 0.1f, 0.0f, &start, &end), 0);
    EXPECT_NEAR(start, 10.1f, 1e-5f);
    // The corrected grid from 10.1 holds the measured values at their moved positions.
    std::vector<float> x(500), expected(497);
    // The positions are built by repeated float addition, starting one step early, and not as 10 +
    // k * 0.02. The rounding of the two differs in the last bits, and the values are compared
    // exactly below.
    float p = 10.0f - 0.02f;
    for (std::size_t k = 0; k < 500; ++k) {
        p = p + 0.02f;
        x[k] = p + 0.1f;
    }
    // The number of grid points that fit inside the moved profile, one less than its span in
    // steps. A span of 9.98 makes about 499 steps and so about 498 points; the places behind them
    // keep their old values.
    const auto m = static_cast<std::int32_t>((x.back() - x.front()) * 50.0f - 1.0f);
    expected.resize(static_cast<std::size_t>(m));
    ResampleXYLinear(x.data(), y.data(), 500, expected.data(), m, x.front(), 0.02f);
    const SafeArray& out = *profile.array();
    // SafeArray elements count from 1 here, hence k + 1.
    for (std::int32_t k = 0; k < m; ++k) EXPECT_EQ(out.at<float>(k + 1), expected[static_cast<std::size_t>(k)]) << k;
    for (std::int32_t k = m; k < 500; ++k) EXPECT_EQ(out.at<float>(k + 1), y[static_cast<std::size_t>(k)]);  // left as they were

    float unchanged = 10.0f;
    // Two zero offsets mean nothing to do: the result is -1 and the start is not written. The same
    // answer meets an array of doubles, because the export takes single-precision arrays only.
    EXPECT_EQ(getShiftedProfile(&profile, 500, 0.0f, 0.0f, &unchanged, &end), -1);
    EXPECT_EQ(unchanged, 10.0f);
    std::vector<double> d(5, 1.0);
    Variant doubles = Variant::Array(SafeArray::FromValues(VT_R8, d.data(), 5));
    EXPECT_EQ(getShiftedProfile(&doubles, 5, 0.1f, 0.0f, &unchanged, &end), -1);
}

// A damaged offsets file's a1 (400400000) moves the points so far apart that the whole grid would
// take gigabytes; the shifted profile keeps only as many points as it had, and is computed in as
// little memory. Run in a child process whose address space is capped: before, the grid's
// allocation failed there and the shift was refused.
TEST(OffsetFit, AnAbsurdShiftIsResampledWithinTheProfilesOwnLength) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the cap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the cap";
#endif
#endif
    const auto y = Peaks(500, 10.0f, 0.0f);
    OffsetFit(SeriesOf(y, 10.0f), SeriesOf(y, 10.0f), 0.0f, 0.0f, 1.0f, 0.0f, 0);
    const float a1 = 400400000.0f;
    // What the first 500 points of the whole grid hold, computed as the shift computes them.
    std::vector<float> x(500), expected(500);
    float p = 10.0f - 0.02f;
    for (std::size_t k = 0; k < 500; ++k) {
        p = p + 0.02f;
        x[k] = p + OffsetAt(LatestOffsetShiftType(), 0.0f, a1, p);
    }
    ResampleXYLinear(x.data(), y.data(), 500, expected.data(), 500, x.front(), 0.02f);
    long pages = 0;
    // The first number in statm is the size of the process's address space in pages. The limit
    // must be set relative to it, because RLIMIT_AS counts what is already mapped, and a fixed
    // number could be below that from the start.
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    ASSERT_GT(pages, 0);
    // A lowered hard limit cannot be raised again by an ordinary process, so it is set in a child.
    // The child reports by exit code, since a failed gtest check there would not reach the parent,
    // and leaves through _exit to skip the exit handlers and stream buffers inherited from it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for the profile and the test's own needs, far below the 1.6 GB of the whole grid.
        const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
        const rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_AS, &limit);
        std::vector<float> values = y;
        Variant profile = Variant::Array(SafeArray::FromValues(VT_R4, values.data(), 500));
        float start = 10.0f, end = 10.0f + 499 * 0.02f;
        if (getShiftedProfile(&profile, 500, 0.0f, a1, &start, &end) != 0) ::_exit(1);
        const SafeArray& out = *profile.array();
        for (std::int32_t k = 0; k < 500; ++k)
            if (out.at<float>(k + 1) != expected[static_cast<std::size_t>(k)]) ::_exit(2);
        ::_exit(start == x.front() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An allocation failure that escapes as an exception ends the child by a signal and not by an
    // exit code, so this check has to come before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: refused, 2: other values, 3: another start";
}

std::string ValueText(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", static_cast<double>(v));
    return buffer;
}

TEST(OffsetMatrix, FileOfTwoPatternsAndAnIgnoredOne) {
    TestDatabase db;
    const float end = 10.0f + 1199 * 0.02f;
    TestPattern a(10.0f, end, Peaks(1200, 10.0f, 0.1f)), b(10.0f, end, Peaks(1200, 10.0f, 0.0f)),
        c(10.0f, end, Peaks(1200, 10.0f, 0.0f));
    // The ignored pattern keeps its row and column in the file, so positions still match the
    // database. Its values are written as 0.0000, its own diagonal included, and its offsets as
    // -9999.00.
    c.Set("Ignore", Variant::I2(1));
    db.Add(a);
    db.Add(b);
    db.Add(c);
    const auto file = db.folder / "correlations_offsets.txt";
    float scratch = 5;
    ASSERT_EQ(matchAllNonlinearOffset(db.h, 0, file.c_str(), &scratch, 0, 0, 0.5f, 0.0f, 1, 1, 0.7f, 0.3f, 0, 0), 0);
    EXPECT_EQ(scratch, 0.0f);
    float pearson = 0, spearman = 0, a0 = 0.5f, a1 = 0.0f;
    const float value = matchSingleNonlinearOffset(a.h, b.h, &pearson, &spearman, 0, 0, &a0, &a1, 0, 0, 0.7f, 0.3f, 0);
    char pair[64], mirrored[64];
    std::snprintf(pair, sizeof pair, "%2.2f,%2.2f", static_cast<double>(a0), static_cast<double>(a1));
    // Swapping sample and reference turns the offsets round, so the lower triangle holds the
    // negated pair. Negating +0 gives -0, which prints as -0.00; that is why the text is made from
    // the negated numbers and not copied from the other pair.
    std::snprintf(mirrored, sizeof mirrored, "%2.2f,%2.2f", static_cast<double>(-a0), static_cast<double>(-a1));
    const std::string v = ValueText(value);
    const std::string expected = "1.0000\t" + v + "\t0.0000\t\n" + v + "\t1.0000\t0.0000\t\n0.0000\t0.0000\t0.0000\t\n\n\n" +
                                 "0.00,0.00\t" + pair + "\t-9999.00,-9999.00\t\n" + mirrored +
                                 "\t0.00,0.00\t-9999.00,-9999.00\t\n" +
                                 "-9999.00,-9999.00\t-9999.00,-9999.00\t-9999.00,-9999.00\t\n";
    EXPECT_EQ(test::ReadText(file), expected);
    // Guards the comparison above: had the fit found no offset, the offset table could not show
    // that the sign is turned.
    EXPECT_NE(std::string(pair), "0.00,0.00");
}

TEST(OffsetMatrix, WeightsOfTheWholeDatabase) {
    const float end = 10.0f + 999 * 0.02f;
    TestPattern a(10.0f, end, Peaks(1000, 10.0f, 0.07f)), b(10.0f, end, test::SyntheticProfile(1000, 10.0f, 3));
    struct Case {
        std::int16_t useS, useP;
        float wS, wP, fitS, fitP;
    };
    // The weights are used as given when those switched on add up to 1; otherwise both become 0.5.
    // So 0.7 + 0.3 stays, 0.7 + 0.7 does not, 0.7 alone does not, and 1.0 alone stays with 0 for
    // the one switched off, whatever its own number says.
    for (const Case& c : {Case{1, 1, 0.7f, 0.3f, 0.7f, 0.3f}, Case{1, 1, 0.7f, 0.7f, 0.5f, 0.5f},
                          Case{1, 0, 0.7f, 0.3f, 0.5f, 0.5f}, Case{1, 0, 1.0f, 0.3f, 1.0f, 0.0f}}) {
        TestDatabase db;
        db.Add(a);
        db.Add(b);
        const auto file = db.folder / "o.txt";
        ASSERT_EQ(matchAllNonlinearOffset(db.h, 0, file.c_str(), nullptr, 0, 0, 0.3f, 0.1f, c.useS, c.useP, c.wS, c.wP,
                                          2, 0),
                  0);
        float pearson = 0, spearman = 0, a0 = 0.3f, a1 = 0.1f;
        const float value =
            matchSingleNonlinearOffset(a.h, b.h, &pearson, &spearman, 0, 0, &a0, &a1, 0, 0, c.fitS, c.fitP, 2);
        const std::string text = test::ReadText(file);
        EXPECT_EQ(text.substr(0, text.find('\n')), "1.0000\t" + ValueText(value) + "\t") << c.wS << " " << c.wP;
    }
}

TEST(OffsetMatrix, ThreadsDoNotChangeTheFits) {
    std::vector<OffsetPattern> patterns;
    for (int k = 0; k < 6; ++k) {
        OffsetPattern p;
        p.y = Peaks(800, 10.0f, 0.03f * k);
        p.start = 10.0f;
        p.end = 10.0f + 799 * 0.02f;
        patterns.push_back(p);
    }
    patterns[4].ignored = true;
    SetWorkerThreads(1);
    // Each run gets a fresh copy, so nothing the first one does to its patterns can reach the
    // second.
    auto copy = patterns;
    const OffsetMatrix one = MatchAllOffsets(copy, 0.2f, 0.1f, 0.5f, 0.5f, 0);
    SetWorkerThreads(4);
    copy = patterns;
    const OffsetMatrix four = MatchAllOffsets(copy, 0.2f, 0.1f, 0.5f, 0.5f, 0);
    // The thread count is not tied to any object, so it is put back to 0 for the tests that
    // follow.
    SetWorkerThreads(0);
    EXPECT_EQ(one.value, four.value);
    EXPECT_EQ(one.a0, four.a0);
    EXPECT_EQ(one.a1, four.a1);
    // The matrices are stored by rows, i * 6 + j. In memory an ignored pair holds -9999 as its
    // value too, where the written file shows 0.0000. One index has the ignored pattern as row and
    // the other as column, so both triangles are covered.
    EXPECT_EQ(one.value[4 * 6 + 1], -9999.0f);
    EXPECT_EQ(one.a0[1 * 6 + 4], -9999.0f);
}

TEST(OffsetMatrix, EmptyDatabaseAndBadFile) {
    TestDatabase db;
    // An empty database gives -1 and a file that cannot be created gives -2. A single pattern is
    // enough for success: one row with its own 1.0000, then its 0.00,0.00.
    EXPECT_EQ(matchAllNonlinearOffset(db.h, 0, (db.folder / "o.txt").c_str(), nullptr, 0, 0, 0.1f, 0.1f, 1, 1, 0.5f,
                                      0.5f, 0, 0),
              -1);
    TestPattern a(10.0f, 20.0f, Peaks(501, 10.0f, 0.0f));
    db.Add(a);
    EXPECT_EQ(matchAllNonlinearOffset(db.h, 0, (db.folder / "none" / "o.txt").c_str(), nullptr, 0, 0, 0.1f, 0.1f, 1, 1,
                                      0.5f, 0.5f, 0, 0),
              -2);
    EXPECT_EQ(matchAllNonlinearOffset(db.h, 0, (db.folder / "o.txt").c_str(), nullptr, 0, 0, 0.1f, 0.1f, 1, 1, 0.5f,
                                      0.5f, 0, 0),
              0);
    EXPECT_EQ(test::ReadText(db.folder / "o.txt"), "1.0000\t\n\n\n0.00,0.00\t\n");
}

}  // namespace
}  // namespace trov::pattern
