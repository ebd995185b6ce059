/*
 * Checks the matrix that scores patterns against one another by rank correlation, linear
 * correlation and profile distance, both as values in memory and as the text file the export
 * writes. The fast matrix code is held against slower routes to the same numbers: loops over the
 * single-pair export, formulas written out here, and scipy where it is installed. Comparisons with
 * the first two are exact, down to the bit or the printed text, so the order of float operations
 * in the reference code matters. Several tests change the global number of worker threads, which
 * the fixture puts back after each test.
 */
#include "pattern/full_profile_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "pattern/parallel_work.h"
#include "pattern/pattern_handles.h"
#include "pattern/similarity.h"
#include "pattern/similarity_exports.h"
#include "pattern/tests/similarity_fixtures.h"

namespace trov::pattern {
namespace {

using test::SyntheticProfile;
using test::TestDatabase;
using test::TestPattern;

// The defaults ask for Spearman alone with weight 1 and no shift search. Both limits at 0 mean
// that the whole range shared by the two patterns is compared.
struct Settings {
    float from = 0, to = 0, maxShift = 0;
    std::int32_t useS = 1, useP = 0, useF = 0;
    float wS = 1, wP = 0, wF = 0;
};

// The export gets a valid address for the Pearson value even when the caller has no use for it;
// the scratch variable takes it then.
std::int32_t RunExport(TestDatabase& db, const std::filesystem::path& file, const Settings& s, float* pearson = nullptr) {
    float scratch = -7;
    const std::int32_t r = matchAllFullProf(db.h, 0, file.c_str(), pearson ? pearson : &scratch, s.from, s.to,
                                            s.maxShift, s.useS, s.useP, s.useF, s.wS, s.wP, s.wF, 0);
    return r;
}

// The match matrix file as the plain loops of the matching rules give it: every pair through
// the single-pair export and measure, one at a time.
std::string ReferenceFile(const std::vector<const TestPattern*>& patterns, const Settings& settings, float* lastPearson) {
    const auto n = static_cast<std::int32_t>(patterns.size());
    // The flags are reduced to 0 or 1 before they are used as factors, so a flag of 3 does not
    // triple a score. Spearman and Pearson are on from 1 upwards, the distance only at exactly 1.
    const std::int32_t useS = settings.useS >= 1, useP = settings.useP >= 1, useF = settings.useF == 1;
    const float wS = useS ? settings.wS : 0, wP = useP ? settings.wP : 0, wF = useF ? settings.wF : 0;
    std::vector<std::vector<float>> value(n, std::vector<float>(n, 0)), shift(n, std::vector<float>(n, 0));
    // The shift is turned into points of 0.02 and its sign dropped. The step grows with the range
    // so that about 40 steps cover it: 2.0 gives 100 points and 100 * 2 / 40 = 5, while 0.5 gives
    // 25 points and 1.25, cut to 1.
    const float maxShift = std::fabs(settings.maxShift) / 0.02f;
    const std::int32_t step = std::max(1, static_cast<std::int32_t>(maxShift * 2 / 40));
    for (std::int32_t i = 0; i < n; ++i) {
        PatternRecord& ri = *RecordOf(patterns[i]->h);
        const bool ignoredI = ri.NumericItem("Ignore") == 1.0f;
        // The limits are scaled by the factor of the row's pattern alone; the column's factor is
        // not looked at. With limits 12 to 30 and a factor of 1.5 the row is compared from 18 to
        // 45. A factor of 0 or less leaves the limits as given.
        const float scale = ri.NumericItem("Scale Factor");
        const float from = scale > 0 ? settings.from * scale : settings.from;
        const float to = scale > 0 ? settings.to * scale : settings.to;
        if (ignoredI) {
            for (auto& v : value[i]) v = -9999;
            continue;
        }
        for (std::int32_t j = 0; j < n; ++j) {
            // Only the upper triangle and the diagonal are computed, and the lower one is copied
            // from it. This matters because the row's scale factor sets the limits: the pair (i,
            // j) follows the pattern that comes first in the database, whichever way round it is
            // read.
            if (j < i) {
                value[i][j] = value[j][i];
                shift[i][j] = shift[j][i];
                continue;
            }
            PatternRecord& rj = *RecordOf(patterns[j]->h);
            *lastPearson = 0;
            if (rj.NumericItem("Ignore") == 1.0f) {
                value[i][j] = -9999;
                continue;
            }
            const PatternSeries a = ComparisonSeries(ri, 5), b = ComparisonSeries(rj, 5);
            if (settings.maxShift == 0) {
                float rs = 0;
                // One call yields both correlations, Spearman as the result and Pearson through
                // the pointer. It is skipped when only the distance is wanted, and the Pearson
                // value handed back then stays 0.
                if (useS || useP) rs = Spearman_Match_range(patterns[i]->h, patterns[j]->h, 0, lastPearson, from, to);
                const float d = useF ? FullProfileDistance(a, b, 0, from, to) : 0;
                value[i][j] = useF * d * wF + useP * *lastPearson * wP + useS * rs * wS;
            } else {
                // The search starts from 0 and takes only larger scores, so a pair that correlates
                // negatively at each shift ends with 0 and no shift. On equal scores the first
                // shift tried, the most negative, wins. The best Pearson value is kept on its own
                // and may come from another shift than the best Spearman value.
                float best = 0, bestR = 0;
                std::int32_t bestShift = 0;
                for (auto s = static_cast<std::int32_t>(-maxShift); s <= maxShift; s += step) {
                    const float rs = Spearman_Match_range(patterns[i]->h, patterns[j]->h, static_cast<float>(s),
                                                          lastPearson, from, to);
                    if (rs > best) {
                        best = rs;
                        bestShift = s;
                    }
                    if (*lastPearson > bestR) bestR = *lastPearson;
                }
                // The distance is not searched for; it is taken once, at the shift where Spearman
                // was best. With Spearman switched off by its flag the shift is still chosen by
                // it.
                const float d = useF ? FullProfileDistance(a, b, static_cast<float>(bestShift), from, to) : 0;
                value[i][j] = useF * d * wF + useP * bestR * wP + useS * best * wS;
                // A best shift no larger than one step is written as 0. With a step of 5, a shift
                // of 5 points disappears and one of 10 stays. The score found at that shift is
                // kept all the same.
                shift[i][j] = static_cast<float>(std::abs(bestShift) <= step ? 0 : bestShift);
            }
        }
    }
    std::string text;
    char cell[64];
    for (const auto& row : value) {
        for (float v : row) {
            // The mark -9999 for ignored patterns never reaches the file: anything below -9900 is
            // printed as 0.0000.
            std::snprintf(cell, sizeof cell, "%.4f\t", static_cast<double>(v < -9900 ? 0.0f : v));
            text += cell;
        }
        text += "\n";
    }
    // The shift block exists only when a search was asked for. Two empty lines set it apart, and
    // the shifts are turned back from points into x units, so 30 points become 0.6000.
    if (settings.maxShift != 0) {
        text += "\n\n";
        for (const auto& row : shift) {
            for (float v : row) {
                std::snprintf(cell, sizeof cell, "%.4f\t", static_cast<double>(v * 0.02f));
                text += cell;
            }
            text += "\n";
        }
    }
    return text;
}

// The values of a match matrix file, row by row (the shift block after the empty lines).
std::vector<std::vector<double>> ReadRows(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    std::string line;
    // An empty line becomes an empty row and is not skipped. For two patterns with a shift search
    // the result has six rows: two of values, two empty ones and two of shifts, which start at
    // index 4.
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::vector<double> row;
        for (double v; cells >> v;) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// A mixed database: a group of patterns sharing one x range (large enough for the panel
// products), two of another range, an ignored one, a short one, a coarse raw-only one, one
// with a scale factor and whole-count ones full of ties.
struct MixedDatabase {
    MixedDatabase() {
        // Lengths follow from 50 points a unit: 10 to 40 takes 30 * 50 + 1 = 1501 points, and 12
        // to 35 below takes 1151.
        for (unsigned k = 0; k < 13; ++k) {
            auto y = SyntheticProfile(1501, 10.0f, 100 + k % 5, 0.02f * static_cast<float>(k), k % 3 == 0);
            Make(10.0f, 40.0f, y);
        }
        Make(12.0f, 35.0f, SyntheticProfile(1151, 12.0f, 40));
        Make(12.0f, 35.0f, SyntheticProfile(1151, 12.0f, 41, 0.1f));
        Make(10.0f, 40.0f, SyntheticProfile(1501, 10.0f, 42)).Set("Ignore", Variant::I2(1));
        Make(10.0f, 10.06f, {1, 2, 3, 4});  // too short
        {
            std::vector<float> raw(301);
            const auto fine = SyntheticProfile(1501, 10.0f, 43);
            // Takes each fifth point, so the 301 raw values end at index 300 * 5 = 1500, the last
            // of the fine profile.
            for (std::size_t k = 0; k < raw.size(); ++k) raw[k] = fine[k * 5];
            Make(10.0f, 40.0f, raw, false);  // 10 points per unit, no processed profile
        }
        Make(10.0f, 40.0f, SyntheticProfile(1501, 10.0f, 44)).Set("Scale Factor", Variant::R4(1.5f));
        Make(10.0f, 40.0f, SyntheticProfile(1501, 10.0f, 45)).Set("Ignore", Variant::R4(0.5f));  // not exactly 1
        // Patterns are added in the order they were made, which is also the order of rows in the
        // file and of the pointers from Handles(). The reference is compared row by row, so the
        // three must agree.
        for (auto& p : patterns) db.Add(*p);
    }
    TestPattern& Make(float start, float end, const std::vector<float>& y, bool processed = true) {
        patterns.push_back(std::make_unique<TestPattern>(start, end, y, processed));
        return *patterns.back();
    }
    std::vector<const TestPattern*> Handles() const {
        std::vector<const TestPattern*> h;
        for (const auto& p : patterns) h.push_back(p.get());
        return h;
    }
    // The patterns are held through pointers, so their addresses stay the same while the vector
    // grows. Members are destroyed in reverse order, so the database goes before the patterns that
    // were added to it.
    std::vector<std::unique_ptr<TestPattern>> patterns;
    TestDatabase db;
};

class FullProfileMatch : public ::testing::Test {
protected:
    // The thread count outlives a test, so without this reset a test that sets 1 or 5 would decide
    // how the next one runs.
    void TearDown() override { SetWorkerThreads(0); }
};

TEST_F(FullProfileMatch, FileEqualsThePairByPairRules) {
    MixedDatabase mixed;
    const std::vector<Settings> cases = {
        {},                                                   // Spearman only
        {12.0f, 30.0f, 0.0f, 1, 1, 1, 0.5f, 0.3f, 0.01f},     // all three, limits
        {0.0f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 1.0f, 0.0f},        // Pearson only
        {0.0f, 0.0f, 0.0f, 0, 0, 1, 0.0f, 0.0f, 1.0f},        // distance only
        {0.0f, 0.0f, 0.5f, 1, 0, 0, 1.0f, 0.0f, 0.0f},        // shift search
        {11.0f, 33.0f, -2.0f, 3, 2, 1, 0.6f, 0.4f, 0.02f},    // shift search with everything
    };
    // Both Pearson variables start at the same odd value and must end equal too: the export hands
    // back the value of the last pair it worked on, and the reference loops leave theirs in the
    // same way.
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const auto file = mixed.db.folder / ("m" + std::to_string(k) + ".tmp");
        float pearson = -5, expectedPearson = -5;
        ASSERT_EQ(RunExport(mixed.db, file, cases[k], &pearson), 0) << k;
        const std::string expected = ReferenceFile(mixed.Handles(), cases[k], &expectedPearson);
        EXPECT_EQ(test::ReadText(file), expected) << "case " << k;
        EXPECT_EQ(pearson, expectedPearson) << "case " << k;
    }
}

TEST_F(FullProfileMatch, ValuesDoNotDependOnTheNumberOfThreads) {
    MixedDatabase mixed;
    std::vector<MatchPattern> patterns;
    for (const auto& p : mixed.patterns) patterns.push_back(MatchPatternFrom(*RecordOf(p->h)));
    FullProfileSettings settings;
    settings.usePearson = 1;
    settings.useFull = 1;
    settings.wPearson = 0.25f;
    settings.wFull = 0.001f;
    settings.maxShift = 0.3f;
    SetWorkerThreads(1);
    const MatchMatrix one = MatchAllFullProfile(patterns, settings);
    SetWorkerThreads(5);
    const MatchMatrix five = MatchAllFullProfile(patterns, settings);
    ASSERT_EQ(one.value.size(), five.value.size());
    // A byte comparison is stricter than comparing floats: it tells 0 from -0 and does not trip
    // over a NaN that is the same on both sides. Sums added up in another order on five threads
    // would show here.
    EXPECT_EQ(std::memcmp(one.value.data(), five.value.data(), one.value.size() * sizeof(float)), 0);
    EXPECT_EQ(one.shift, five.shift);
}

TEST_F(FullProfileMatch, ThreePatternsSpearmanOnly) {
    TestDatabase db;
    TestPattern a(10.0f, 40.0f, SyntheticProfile(1501, 10.0f, 1)), b(10.0f, 40.0f, SyntheticProfile(1501, 10.0f, 2)),
        c(10.0f, 40.0f, SyntheticProfile(1501, 10.0f, 1, 0.1f));
    db.Add(a);
    db.Add(b);
    db.Add(c);
    const auto file = db.folder / "TROVtemp001.tmp";
    ASSERT_EQ(RunExport(db, file, {}), 0);
    const std::string text = test::ReadText(file);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);  // no shift block
    const auto rows = ReadRows(text);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(rows[i].size(), 3u);
        // A profile against itself gives exactly 1, and the file shows the same four decimals on
        // both sides of the diagonal.
        EXPECT_EQ(rows[i][i], 1.0);
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(rows[i][j], rows[j][i]);
    }
    EXPECT_EQ(text.substr(0, 7), "1.0000\t");
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text[text.size() - 2], '\t');  // the last value of a line has its tab too
}

TEST_F(FullProfileMatch, IgnoredPatternIsARowAndColumnOfZeros) {
    TestDatabase db;
    TestPattern a(10.0f, 40.0f, SyntheticProfile(1501, 10.0f, 1)), b(10.0f, 40.0f, SyntheticProfile(1501, 10.0f, 2)),
        c(10.0f, 40.0f, SyntheticProfile(1501, 10.0f, 3));
    b.Set("Ignore", Variant::I2(1));
    db.Add(a);
    db.Add(b);
    db.Add(c);
    const auto file = db.folder / "m.tmp";
    ASSERT_EQ(RunExport(db, file, {}), 0);
    const std::string text = test::ReadText(file);
    const auto rows = ReadRows(text);
    // The ignored pattern loses its diagonal cell as well, which would otherwise be 1. The others
    // keep their place in the matrix, so row and column numbers still match the database.
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(rows[1][k], 0.0);
        EXPECT_EQ(rows[k][1], 0.0);
    }
    EXPECT_EQ(rows[0][0], 1.0);
    EXPECT_NE(rows[0][2], 0.0);
    EXPECT_NE(text.find("\n0.0000\t0.0000\t0.0000\t\n"), std::string::npos);
}

TEST_F(FullProfileMatch, ShiftSearchSteps) {
    std::int32_t step = 0;
    // 0.5 / 0.02 = 25 points, and 25 * 2 / 40 is cut to a step of 1, which makes 51 shifts from
    // -25 to 25. For -2.0 the sign is dropped: 100 points in steps of 5 make 41. A shift of 0
    // still gives one entry, so a loop over the shifts runs once.
    auto shifts = SearchShifts(0.5f, step);
    EXPECT_EQ(step, 1);
    ASSERT_EQ(shifts.size(), 51u);
    EXPECT_EQ(shifts.front(), -25);
    EXPECT_EQ(shifts.back(), 25);
    shifts = SearchShifts(-2.0f, step);
    EXPECT_EQ(step, 5);
    ASSERT_EQ(shifts.size(), 41u);
    EXPECT_EQ(shifts.front(), -100);
    EXPECT_EQ(shifts.back(), 100);
    shifts = SearchShifts(0.0f, step);
    EXPECT_EQ(shifts, std::vector<std::int32_t>{0});
}

// The second pattern is the first moved by a whole number of points.
std::vector<float> MovedBy(const std::vector<float>& y, std::size_t points) {
    // Drops the first points and fills the end with the last value, so the length, and with it the
    // x range, stays the same. The moved amount must not exceed the length of the profile.
    std::vector<float> moved(y.begin() + static_cast<std::ptrdiff_t>(points), y.end());
    moved.resize(y.size(), y.back());
    return moved;
}

TEST_F(FullProfileMatch, BestShiftsInXUnits) {
    const auto y = SyntheticProfile(1501, 10.0f, 7);
    struct Case {
        float maxShift;
        std::size_t moved;
        const char* written;
    };
    // With 0.5 the step is 1 and with 2.0 it is 5. Moves of 1 and 5 points are then no more than
    // one step and are written as 0, while 30 points lie on the grid of fives and give 30 * 0.02 =
    // 0.6. The second case would fail if the step did not divide the move.
    for (const Case& c : {Case{0.5f, 1, "0.0000"}, Case{2.0f, 30, "0.6000"}, Case{2.0f, 5, "0.0000"}}) {
        TestDatabase db;
        TestPattern a(10.0f, 40.0f, y), b(10.0f, 40.0f, MovedBy(y, c.moved));
        db.Add(a);
        db.Add(b);
        const auto file = db.folder / "m.tmp";
        Settings s;
        s.maxShift = c.maxShift;
        ASSERT_EQ(RunExport(db, file, s), 0);
        const std::string text = test::ReadText(file);
        // The first of the three line ends closes the last row of values, the other two are the
        // empty lines; the shifts start right after them.
        const auto blank = text.find("\n\n\n");
        ASSERT_NE(blank, std::string::npos);
        const std::string shifts = text.substr(blank + 3);
        EXPECT_EQ(shifts, std::string("0.0000\t") + c.written + "\t\n" + c.written + "\t0.0000\t\n") << c.maxShift;
        const auto rows = ReadRows(text);
        EXPECT_FLOAT_EQ(static_cast<float>(rows[0][1]), 1.0f) << c.maxShift;  // the moved copy fits exactly
    }
}

TEST_F(FullProfileMatch, NegativeCorrelationsAtEveryShiftGiveZero) {
    const auto y = SyntheticProfile(1501, 10.0f, 8);
    std::vector<float> inverted(y.size());
    // Turning the profile upside down reverses the order of its values, so the rank correlation
    // without a shift is negative. The search begins at 0 and takes only larger scores, so the
    // file shows 0 and not the least negative score.
    for (std::size_t k = 0; k < y.size(); ++k) inverted[k] = -y[k];
    TestDatabase db;
    TestPattern a(10.0f, 40.0f, y), b(10.0f, 40.0f, inverted);
    db.Add(a);
    db.Add(b);
    const auto file = db.folder / "m.tmp";
    Settings s;
    s.maxShift = 1.0f;
    s.useP = 1;
    s.wP = 0.5f;
    ASSERT_EQ(RunExport(db, file, s), 0);
    const auto rows = ReadRows(test::ReadText(file));
    ASSERT_EQ(rows.size(), 6u);  // 2 values, 2 empty lines, 2 shifts
    EXPECT_EQ(rows[0][1], 0.0);
    EXPECT_EQ(rows[4][1], 0.0);
}

TEST_F(FullProfileMatch, ScaleFactorScalesTheLimitsOfItsRow) {
    TestDatabase db;
    TestPattern a(5.0f, 95.0f, SyntheticProfile(4501, 5.0f, 9)), b(5.0f, 95.0f, SyntheticProfile(4501, 5.0f, 10));
    a.Set("Scale Factor", Variant::R4(2.0f));
    db.Add(a);
    db.Add(b);
    const auto file = db.folder / "m.tmp";
    Settings s;
    s.from = 10;
    s.to = 40;
    ASSERT_EQ(RunExport(db, file, s), 0);
    float unused = 0;
    char expected[32];
    // The factor 2 turns the limits 10 to 40 into 20 to 80 for the first row. The expected cell
    // comes from the single-pair export with those limits spelled out, and the same call with the
    // unscaled limits must give another text, or the test would prove nothing.
    std::snprintf(expected, sizeof expected, "%.4f",
                  static_cast<double>(Spearman_Match_range(a.h, b.h, 0, &unused, 20.0f, 80.0f)));
    const std::string text = test::ReadText(file);
    const std::string firstRow = text.substr(0, text.find('\n'));
    EXPECT_EQ(firstRow, std::string("1.0000\t") + expected + "\t");
    std::snprintf(expected, sizeof expected, "%.4f",
                  static_cast<double>(Spearman_Match_range(a.h, b.h, 0, &unused, 10.0f, 40.0f)));
    EXPECT_NE(firstRow, std::string("1.0000\t") + expected + "\t");
}

TEST_F(FullProfileMatch, EmptyDatabaseAndUnwritableFile) {
    TestDatabase db;
    const auto file = db.folder / "m.tmp";
    // No patterns and no database both give -1, and no file is left behind. A file that cannot be
    // created gives -2. A single pattern is enough for a matrix of one cell.
    EXPECT_EQ(RunExport(db, file, {}), -1);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(matchAllFullProf(0, 0, file.c_str(), nullptr, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0), -1);
    TestPattern a(10.0f, 40.0f, SyntheticProfile(1501, 10.0f, 1));
    db.Add(a);
    EXPECT_EQ(RunExport(db, db.folder / "no-such-folder" / "m.tmp", {}), -2);
    EXPECT_EQ(RunExport(db, file, {}), 0);
    EXPECT_EQ(test::ReadText(file), "1.0000\t\n");
}

// The Spearman and the Pearson matrix of stacked profiles against scipy and numpy.
TEST_F(FullProfileMatch, MatrixAgreesWithScipy) {
    if (!test::HasScipy()) GTEST_SKIP() << "scipy is not installed";
    std::vector<MatchPattern> patterns;
    // The last of 1200 points lies at 10 + 1199 / 50 = 33.98.
    const float end = 10.0f + 1199 / 50.0f;
    for (unsigned k = 0; k < 30; ++k) {
        MatchPattern p;
        p.y = SyntheticProfile(1200, 10.0f, 200 + k % 7, 0.01f * static_cast<float>(k), k % 2 == 0);
        p.start = 10.0f;
        p.end = end;
        patterns.push_back(p);
    }
    const auto w = CommonRange(10.0f, end, 10.0f, end, {});
    ASSERT_TRUE(w);
    std::string input;
    for (const auto& p : patterns) {
        // All patterns share one range, so the window found for it fits each of them, and the
        // script gets exactly the points the matrix code compares.
        for (std::int32_t k = 0; k < w->count; ++k) input += test::FormatFloat(p.y[w->first1 + k]) + " ";
        input += "\n";
    }
    const char* script = R"(
import numpy as np
from scipy import stats
runs = np.array([[float(v) for v in l.split()] for l in INPUT.splitlines() if l.strip()])
for m in (stats.spearmanr(runs.T)[0], np.corrcoef(runs)):
    print(' '.join(repr(float(v)) for v in m.ravel()))
)";
    const auto expected = test::RunScipyScript(script, input);
    ASSERT_TRUE(expected);
    // The script prints two matrices of 30 * 30 values one after the other, Spearman first, so
    // cell c of the Pearson matrix is found at 900 + c.
    ASSERT_EQ(expected->size(), 2u * 30 * 30);
    FullProfileSettings spearman;
    const MatchMatrix rs = MatchAllFullProfile(patterns, spearman);
    FullProfileSettings pearson;
    pearson.useSpearman = 0;
    pearson.usePearson = 1;
    pearson.wPearson = 1.0f;
    const MatchMatrix r = MatchAllFullProfile(patterns, pearson);
    for (std::size_t c = 0; c < 900; ++c) {
        EXPECT_NEAR(rs.value[c], (*expected)[c], 1e-5) << c;
        EXPECT_NEAR(r.value[c], (*expected)[900 + c], 1e-5) << c;
    }
}

// ---- Measured data sets: every pattern its own range --------------------------------------

// Patterns as a measured data set gives them, made from the real profile "xy_text.txt" (20 to
// 100 at 0.02): a set of 441-point runs from 30, each with its range and, drawn on its own, its
// peaks moved by up to 0.06 and its counts scaled by 0.6 .. 1.6 with Poisson noise (so full of
// ties); and a few of quite other ranges and lengths. Empty without the real data folder.
std::vector<MatchPattern> MeasuredSet(std::size_t shifted, std::size_t others, unsigned seed) {
    const std::vector<float> real = test::RealProfile();
    std::vector<MatchPattern> out;
    if (real.size() < 4001) return out;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> moved(-0.06, 0.06), scale(0.6, 1.6);
    std::uniform_int_distribution<int> otherStart(0, 1500), otherLength(150, 900);
    const auto at = [&](double x) {  // the real profile at x, by linear interpolation
        // The clamp stops just short of 4000, so k is at most 3999 and k + 1 is still inside the
        // 4001 points, even for an x at or beyond 100.
        const double t = std::clamp((x - 20.0) / 0.02, 0.0, 3999.999);
        const auto k = static_cast<std::size_t>(t);
        return real[k] + (t - static_cast<double>(k)) * (real[k + 1] - real[k]);
    };
    for (std::size_t k = 0; k < shifted + others; ++k) {
        const bool other = k >= shifted;
        // The draws come from one generator, so adding, dropping or moving one changes all
        // patterns after it, although the seed is the same.
        const int points = other ? otherLength(random) : 441;
        const double start = (other ? 20.0 + 0.02 * otherStart(random) : 30.0) + moved(random);
        const double peaks = moved(random), factor = scale(random);
        MatchPattern p;
        for (int i = 0; i < points; ++i) {
            // The lower bound of 0.5 keeps the mean of the Poisson distribution above zero, as it
            // has to be. Since x is measured from the unrounded start, moving the range and moving
            // the peaks are independent of each other.
            std::poisson_distribution<int> counts(std::max(0.5, factor * at(start + 0.02 * i - peaks)));
            p.y.push_back(static_cast<float>(counts(random)));
        }
        p.start = static_cast<float>(start);
        p.end = static_cast<float>(start + 0.02 * (points - 1));
        out.push_back(std::move(p));
    }
    return out;
}

// The textbook measures of one pair of runs, written out plainly. Spearman: mid-ranks of ties
// from a sort, the sum of squared rank differences and the rank correlation with tie
// corrections. Pearson: deviations from the single-precision mean, held as singles, their
// products summed in double precision in order.
double TiedRanks(const float* y, std::int32_t c, std::vector<double>& ranks) {
    std::vector<std::int32_t> index(static_cast<std::size_t>(c));
    for (std::int32_t k = 0; k < c; ++k) index[k] = k;
    std::stable_sort(index.begin(), index.end(), [&](std::int32_t a, std::int32_t b) { return y[a] < y[b]; });
    ranks.assign(static_cast<std::size_t>(c), 0.0);
    double ties = 0;
    for (std::int32_t k = 0; k < c;) {
        std::int32_t end = k + 1;
        while (end < c && y[index[end]] == y[index[k]]) ++end;
        const double t = end - k;
        for (std::int32_t q = k; q < end; ++q) ranks[index[q]] = (k + 1 + end) / 2.0;
        ties += t * t * t - t;
        k = end;
    }
    return ties;
}

// For 1, 2, 3 against 1, 3, 2 there are no ties, the squared rank differences add up to 2 and n^3
// - n is 24, so the result is 1 - 6 / 24 * 2 = 0.5. The result is rounded to single precision only
// at the end.
float PlainSpearman(const float* a, const float* b, std::int32_t c) {
    std::vector<double> ra, rb;
    const double tiesA = TiedRanks(a, c, ra), tiesB = TiedRanks(b, c, rb);
    double d = 0;
    for (std::int32_t k = 0; k < c; ++k) d += (ra[k] - rb[k]) * (ra[k] - rb[k]);
    const double n = c, en3n = n * n * n - n;
    const double fac = (1.0 - tiesA / en3n) * (1.0 - tiesB / en3n);
    return static_cast<float>((1.0 - (6.0 / en3n) * (d + (tiesA + tiesB) / 12.0)) / std::sqrt(fac));
}

float PlainPearson(const float* a, const float* b, std::int32_t c) {
    double sa = 0, sb = 0;
    for (std::int32_t k = 0; k < c; ++k) {
        sa += a[k];
        sb += b[k];
    }
    // The means and deviations must be rounded to single precision here. Keeping them in double
    // would be more exact but would differ in the last bits from the values this is compared with.
    const float ma = static_cast<float>(sa / c), mb = static_cast<float>(sb / c);
    double sab = 0, saa = 0, sbb = 0;
    for (std::int32_t k = 0; k < c; ++k) {
        const double da = static_cast<float>(a[k] - ma), db = static_cast<float>(b[k] - mb);
        sab += da * db;
        saa += da * da;
        sbb += db * db;
    }
    // A run of equal values has no deviation, and the pair scores 0 instead of dividing by zero.
    if (saa * sbb == 0) return 0.0f;
    return static_cast<float>(sab / std::sqrt(saa * sbb));
}

// The window of the pair (i, j) at shift s, as the single-pair measures take it.
std::optional<CommonWindow> PairWindow(const MatchPattern& a, const MatchPattern& b, const FullProfileSettings& f,
                                       std::int32_t s) {
    // Limits are switched on even when both are 0. The result is empty if the patterns share no
    // range; otherwise each pattern has its own first index, and the count is fitted to the number
    // of points both really have.
    RangeOptions options;
    options.shift = static_cast<float>(s);
    options.limits = true;
    options.from = f.from;
    options.to = f.to;
    const auto common = CommonRange(a.start, a.end, b.start, b.end, options);
    if (!common) return std::nullopt;
    return FitWindow(*common, static_cast<std::int32_t>(a.y.size()), static_cast<std::int32_t>(b.y.size()));
}

// The whole matrix pair by pair: each pair's best Spearman and Pearson over the shifts, weighted.
MatchMatrix PlainMatrix(const std::vector<MatchPattern>& patterns, const FullProfileSettings& f) {
    const auto n = static_cast<std::int32_t>(patterns.size());
    std::int32_t step = 1;
    const std::vector<std::int32_t> shifts = SearchShifts(f.maxShift, step);
    MatchMatrix m;
    m.n = n;
    m.withShift = f.maxShift != 0;
    m.value.assign(static_cast<std::size_t>(n) * n, 0.0f);
    m.shift.assign(m.withShift ? m.value.size() : 0, 0);
    const float wS = f.useSpearman ? f.wSpearman : 0, wP = f.usePearson ? f.wPearson : 0;
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = i; j < n; ++j) {
            float rs = 0, r = 0;
            std::int32_t best = 0;
            for (std::int32_t s : shifts) {
                const auto w = PairWindow(patterns[i], patterns[j], f, s);
                // A shift at which the two share no window is passed over. If that holds for each
                // shift, the pair keeps a score of 0.
                if (!w) continue;
                const float* a = patterns[i].y.data() + w->first1;
                const float* b = patterns[j].y.data() + w->first2;
                const float rsHere = PlainSpearman(a, b, w->count), rHere = PlainPearson(a, b, w->count);
                // Without a search the scores are taken as they are and may be negative. With one
                // they start from 0 and can only rise, as in the search of the reference file
                // above.
                if (!m.withShift) {
                    rs = rsHere;
                    r = rHere;
                    continue;
                }
                if (rsHere > rs) {
                    rs = rsHere;
                    best = s;
                }
                r = std::max(r, rHere);
            }
            // As a run weighs them, the full-profile distance (not used here) first.
            const float v = 0.0f + static_cast<float>(f.usePearson >= 1) * r * wP +
                            static_cast<float>(f.useSpearman >= 1) * rs * wS;
            m.value[static_cast<std::size_t>(i) * n + j] = m.value[static_cast<std::size_t>(j) * n + i] = v;
            if (m.withShift) {
                // Shifts are compared in whole points here, not in x units, and those of at most
                // one step are stored as 0.
                const std::int32_t written = std::abs(best) > step ? best : 0;
                m.shift[static_cast<std::size_t>(i) * n + j] = m.shift[static_cast<std::size_t>(j) * n + i] = written;
            }
        }
    return m;
}

// The matrices of a measured data set, where most pairs meet over a window that is neither one's
// own range and the windows of neighbouring pairs differ, are those of the pair-by-pair measures
// bit for bit: Spearman alone, Pearson alone, both as a run weighs them (and the file it writes),
// with limits, and with a shift search.
TEST_F(FullProfileMatch, MeasuredSetsEqualThePlainPairByPairMeasures) {
    const std::vector<MatchPattern> patterns = MeasuredSet(72, 9, 11);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    // The data set is what it should be: many windows, most of them neither side's own range.
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> windows;
    std::size_t own = 0, pairs = 0;
    for (std::size_t i = 0; i < patterns.size(); ++i)
        for (std::size_t j = i + 1; j < patterns.size(); ++j) {
            const auto w = PairWindow(patterns[i], patterns[j], {}, 0);
            if (!w) continue;
            ++pairs;
            windows.insert({w->first1, w->first2, w->count});
            const auto whole = [&](const MatchPattern& p, std::int32_t first) {
                return first == 0 && static_cast<std::size_t>(w->count) == p.y.size();
            };
            if (whole(patterns[i], w->first1) || whole(patterns[j], w->first2)) ++own;
        }
    // These two checks guard the test's own purpose. 81 patterns make 3240 pairs, and fewer than a
    // quarter of those with a window may use one side's full length; a set where most did would
    // not reach the cases meant here.
    EXPECT_GT(windows.size(), 20u);
    EXPECT_LT(own * 4, pairs);

    struct Case {
        const char* name;
        FullProfileSettings settings;
    };
    FullProfileSettings spearman, pearson, run, limits, search;
    pearson.useSpearman = 0;
    pearson.usePearson = 1;
    pearson.wPearson = 1.0f;
    run.usePearson = 1;
    run.wSpearman = run.wPearson = 0.5f;
    limits = run;
    limits.from = 31.0f;
    limits.to = 37.5f;
    search = run;
    // 0.1 is 5 points, so the search tries each whole shift from -5 to 5.
    search.maxShift = 0.1f;
    for (const Case& c : {Case{"Spearman", spearman}, Case{"Pearson", pearson}, Case{"run", run},
                          Case{"limits", limits}, Case{"search", search}}) {
        const MatchMatrix expected = PlainMatrix(patterns, c.settings);
        for (int threads : {1, 8}) {
            SetWorkerThreads(threads);
            const MatchMatrix m = MatchAllFullProfile(patterns, c.settings);
            ASSERT_EQ(m.value.size(), expected.value.size()) << c.name;
            std::size_t differing = 0;
            // Comparing the bits makes 0 and -0 differ and lets equal NaN patterns pass. Only the
            // first five differing cells are printed, while the count covers them all.
            for (std::size_t k = 0; k < m.value.size(); ++k)
                if (std::bit_cast<std::uint32_t>(m.value[k]) != std::bit_cast<std::uint32_t>(expected.value[k])) {
                    if (differing++ < 5)
                        ADD_FAILURE() << c.name << " cell " << k / patterns.size() << "," << k % patterns.size() << ": "
                                      << m.value[k] << " against " << expected.value[k];
                }
            EXPECT_EQ(differing, 0u) << c.name << " on " << threads << " threads";
            EXPECT_EQ(m.shift, expected.shift) << c.name;
        }
        // The string on the right makes this a comparison of text; two plain character pointers
        // would be compared by address. The file needs checking only once, as the values in memory
        // were already compared for each setting.
        if (c.name == std::string("run")) {
            test::TempFolder folder;
            WriteMatchMatrixFile(folder / "m.txt", MatchAllFullProfile(patterns, c.settings));
            std::string text;
            char cell[64];
            for (std::size_t i = 0; i < patterns.size(); ++i) {
                for (std::size_t j = 0; j < patterns.size(); ++j) {
                    const float v = expected.value[i * patterns.size() + j];
                    std::snprintf(cell, sizeof cell, "%.4f\t", static_cast<double>(v));
                    text += cell;
                }
                text += "\n";
            }
            EXPECT_EQ(test::ReadText(folder / "m.txt"), text);
        }
    }
}

// Spearman's rho and Pearson's r of a few measured patterns, each pair over its own window, as
// scipy gives them.
TEST_F(FullProfileMatch, MeasuredSetAgreesWithScipy) {
    if (!test::HasScipy()) GTEST_SKIP() << "scipy is not installed";
    const std::vector<MatchPattern> patterns = MeasuredSet(6, 3, 5);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    std::string input;
    std::vector<std::size_t> cells;
    const auto n = patterns.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const auto w = PairWindow(patterns[i], patterns[j], {}, 0);
            // Runs of fewer than three points are left out. Each remaining pair adds two lines to
            // the input and its cell number to the list, so result k belongs to cell k; both must
            // be added or skipped together.
            if (!w || w->count < 3) continue;
            for (const auto& [p, first] : {std::pair{&patterns[i], w->first1}, std::pair{&patterns[j], w->first2}}) {
                for (std::int32_t k = 0; k < w->count; ++k) input += test::FormatFloat(p->y[first + k]) + " ";
                input += "\n";
            }
            cells.push_back(i * n + j);
        }
    ASSERT_GT(cells.size(), 20u);
    const auto expected = test::ScipySpearmanPearson(input);
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->size(), 2 * cells.size());
    FullProfileSettings spearman, pearson;
    pearson.useSpearman = 0;
    pearson.usePearson = 1;
    pearson.wPearson = 1.0f;
    const MatchMatrix rs = MatchAllFullProfile(patterns, spearman), r = MatchAllFullProfile(patterns, pearson);
    // The script gives two numbers for each pair, Spearman at 2k and Pearson at 2k + 1.
    for (std::size_t k = 0; k < cells.size(); ++k) {
        EXPECT_NEAR(rs.value[cells[k]], (*expected)[2 * k], 1e-5) << cells[k];
        EXPECT_NEAR(r.value[cells[k]], (*expected)[2 * k + 1], 1e-5) << cells[k];
    }
}

// Patterns whose reader filled a gap in their data with a straight line, beside patterns measured
// throughout, all over 10 to 40 at 50 points a unit (enough of them for the tiles): a pair with a
// gapped pattern scores as scipy does over the points where both were measured (x inside no
// range of either; a range's ends are measured points), through the matrix and the single-pair
// measure alike, and every other pair scores exactly what it scores when no pattern has a gap.
TEST_F(FullProfileMatch, PointsMadeUpAcrossAGapWeighNothing) {
    if (!test::HasScipy()) GTEST_SKIP() << "scipy is not installed";
    // Each list holds start and end values in turn, so the sixth pattern has two gaps, 22.51 to
    // 30.1 and 35 to 36. Two patterns share the same gap, which covers pairs where both sides lack
    // the same points.
    const std::vector<std::vector<float>> gaps = {{}, {}, {18.013f, 26.007f}, {}, {},
                                                  {22.51f, 30.1f, 35.0f, 36.0f}, {}, {}, {}, {18.013f, 26.007f}};
    // Each profile twice: as read, and as if the same points had all been measured.
    std::vector<std::unique_ptr<TestPattern>> records, throughout;
    for (std::size_t k = 0; k < gaps.size(); ++k) {
        // Some patterns share their peaks, so that the scores spread.
        std::vector<float> y = SyntheticProfile(1501, 10.0f, 300 + static_cast<unsigned>(k % 3), 0.0f, k % 2 == 0);
        for (std::size_t g = 0; g + 1 < gaps[k].size(); g += 2) {
            // The reader's straight line between the measured points around the gap.
            const auto first = static_cast<std::size_t>((gaps[k][g] - 10.0f) * 50), last = first +
                static_cast<std::size_t>((gaps[k][g + 1] - gaps[k][g]) * 50) + 1;
            // For the gap from 18.013 to 26.007, first is 400 and last is 400 + 399 + 1 = 800, so
            // points 401 to 799 are replaced by the line between those two.
            for (std::size_t i = first + 1; i < last; ++i)
                y[i] = y[first] + (y[last] - y[first]) * static_cast<float>(i - first) / static_cast<float>(last - first);
        }
        // Both records get the same values, the straight line included. Only the first is told
        // about its gaps, so a difference between the two sets can come only from how gaps are
        // handled.
        records.push_back(std::make_unique<TestPattern>(10.0f, 40.0f, y));
        throughout.push_back(std::make_unique<TestPattern>(10.0f, 40.0f, y));
        if (!gaps[k].empty()) records.back()->SetSeries("Unmeasured Ranges", gaps[k]);
    }
    const std::size_t n = records.size();
    std::vector<MatchPattern> patterns, measuredThroughout;
    for (std::size_t k = 0; k < n; ++k) {
        patterns.push_back(MatchPatternFrom(*RecordOf(records[k]->h)));
        measuredThroughout.push_back(MatchPatternFrom(*RecordOf(throughout[k]->h)));
    }
    // The points every pair is compared over, from 10 on.
    const auto window = CommonRange(10.0f, 40.0f, 10.0f, 40.0f, {});
    ASSERT_TRUE(window);
    // The input below reads each profile from index 0, which is right only if the shared window
    // starts there.
    ASSERT_EQ(window->first1, 0);
    std::string input;
    std::vector<std::size_t> cells;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i; j < n; ++j) {
            // Pairs without a gap are checked further down against the second set. The diagonal is
            // included here, since a gapped pattern is also compared with itself.
            if (gaps[i].empty() && gaps[j].empty()) continue;
            // Each pair writes four lines: the profile and the gaps of both sides, twice over. The
            // script steps by four and needs the gaps only once. The leading words keep the lines
            // apart from numbers and are cut off with [1:].
            for (std::size_t k : {i, j}) {
                input += "y";
                for (std::int32_t m = 0; m < window->count; ++m) input += " " + test::FormatFloat(patterns[k].y[m]);
                input += "\ngaps";
                for (float v : gaps[i]) input += " " + test::FormatFloat(v);
                for (float v : gaps[j]) input += " " + test::FormatFloat(v);
                input += "\n";
            }
            cells.push_back(i * n + j);
        }
    const char* script = R"(
import numpy as np
from scipy import stats
lines = [l.split() for l in INPUT.splitlines() if l.strip()]
for k in range(0, len(lines), 4):
    a, b = np.array(lines[k][1:], float), np.array(lines[k + 2][1:], float)
    x = 10 + np.arange(len(a)) / 50.0
    # Each end as the single stands for it: the shortest decimal, as numpy writes a float32.
    ends = np.array([float(str(np.float32(v))) for v in lines[k + 1][1:]]).reshape(-1, 2)
    measured = np.ones(len(x), bool)
    for lo, hi in ends:
        measured &= ~((x > lo) & (x < hi))
    a, b = a[measured], b[measured]
    counted = np.maximum(a, b) > 0
    print(repr(float(stats.spearmanr(a, b)[0])), repr(float(stats.pearsonr(a, b)[0])),
          repr(float(np.abs(a - b)[counted].mean())))
)";
    const auto expected = test::RunScipyScript(script, input);
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->size(), 3 * cells.size());
    FullProfileSettings spearman, pearson, distance;
    pearson.useSpearman = 0;
    pearson.usePearson = 1;
    pearson.wPearson = 1.0f;
    distance.useSpearman = 0;
    distance.useFull = 1;
    distance.wFull = 1.0f;
    for (const int threads : {1, 5}) {
        SCOPED_TRACE(threads);
        SetWorkerThreads(threads);
        const MatchMatrix rs = MatchAllFullProfile(patterns, spearman), r = MatchAllFullProfile(patterns, pearson);
        const MatchMatrix d = MatchAllFullProfile(patterns, distance);
        const MatchMatrix rsPlain = MatchAllFullProfile(measuredThroughout, spearman);
        const MatchMatrix rPlain = MatchAllFullProfile(measuredThroughout, pearson);
        const MatchMatrix dPlain = MatchAllFullProfile(measuredThroughout, distance);
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const std::size_t i = cells[k] / n, j = cells[k] % n;
            SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
            EXPECT_NEAR(rs.value[cells[k]], (*expected)[3 * k], 1e-5);
            EXPECT_NEAR(r.value[cells[k]], (*expected)[3 * k + 1], 1e-5);
            // The distance is not bound to the range -1 to 1 as the correlations are, so its
            // tolerance grows with the expected value; the small constant covers a distance of 0,
            // as on the diagonal.
            EXPECT_NEAR(d.value[cells[k]], (*expected)[3 * k + 2], 1e-5 * (*expected)[3 * k + 2] + 1e-6);
            EXPECT_EQ(rs.value[j * n + i], rs.value[cells[k]]);
            float singlePearson = 0;
            // The single-pair measure must agree exactly, not nearly, with the matrix, for
            // otherwise the file comparison at the end of this test could not hold.
            EXPECT_EQ(Spearman_Match_range(records[i]->h, records[j]->h, 0, &singlePearson, 0, 0), rs.value[cells[k]]);
            EXPECT_EQ(singlePearson, r.value[cells[k]]);
        }
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                if (gaps[i].empty() && gaps[j].empty()) {
                    // Exact equality shows that gapped patterns elsewhere in the set do not change
                    // the scores of pairs without gaps.
                    EXPECT_EQ(rs.value[i * n + j], rsPlain.value[i * n + j]) << i << " " << j;
                    EXPECT_EQ(r.value[i * n + j], rPlain.value[i * n + j]) << i << " " << j;
                    EXPECT_EQ(d.value[i * n + j], dPlain.value[i * n + j]) << i << " " << j;
                }
    }
    // The database's matrix file, with limits and shift searches, is what the single-pair
    // measures give pair by pair.
    TestDatabase db;
    std::vector<const TestPattern*> handles;
    for (const auto& r : records) {
        db.Add(*r);
        handles.push_back(r.get());
    }
    const std::vector<Settings> cases = {
        {12.0f, 30.0f, 0.0f, 1, 1, 1, 0.5f, 0.3f, 0.01f},
        {11.0f, 33.0f, -2.0f, 3, 2, 1, 0.6f, 0.4f, 0.02f},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const auto file = db.folder / ("gapped" + std::to_string(k) + ".tmp");
        float pearson = -5, expectedPearson = -5;
        ASSERT_EQ(RunExport(db, file, cases[k], &pearson), 0) << k;
        EXPECT_EQ(test::ReadText(file), ReferenceFile(handles, cases[k], &expectedPearson)) << "case " << k;
        EXPECT_EQ(pearson, expectedPearson) << "case " << k;
    }
}

TEST(MatchMatrixFile, FixedDecimalsAsPrintfWritesThem) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> values(-3.0f, 3.0f);
    // These are values where a hand-written formatter easily parts from printf: negative zero and
    // -0.00004, which both print as "-0.0000", numbers next to a rounding step, one too large for
    // a 64-bit integer, and those that are not finite.
    std::vector<float> cases = {0.0f, -0.0f, 1.0f, -1.0f, 0.00005f, -0.00004f, 0.99995f, 123456.789f, 1e20f,
                                std::nanf(""), INFINITY};
    for (int k = 0; k < 2000; ++k) cases.push_back(values(random));
    for (float v : cases) {
        std::string ours;
        AppendFixed(ours, v);
        char theirs[64];
        std::snprintf(theirs, sizeof theirs, "%.4f", static_cast<double>(v));
        EXPECT_EQ(ours, theirs) << v;
    }
}

}  // namespace
}  // namespace trov::pattern

// Patterns stored with other powers of ten (a scan divided by 10 beside scans at their file's x):
// each such pair is compared at the finer factor, the coarser series read onto its grid, so that
// the same profile scores as itself, and what the other pairs score is what they score without
// them, with any number of threads and shifts.
TEST_F(FullProfileMatch, PairsOfTwoFactorsAreComparedAtTheFinerAndLeaveTheOthersAlone) {
    // The x values are stored multiplied by the factor, and the spacing is always 50 points a
    // stored unit. A coarse copy with 151 points and a factor of 0.1 ends at (10 + 150 / 5) * 0.1
    // = 4, so it is stored from 1 to 4 although it covers 10 to 40.
    auto pattern = [](const std::vector<float>& y, float start, float scale) {
        MatchPattern p;
        p.y = y;
        p.start = start * scale;
        p.end = (start + static_cast<float>(y.size() - 1) / (50.0f * scale)) * scale;
        p.scale = scale;
        return p;
    };
    // A smooth profile at 50 points a unit from 10 to 40, and the same at 5 points a unit.
    auto smooth = [](unsigned seed) {
        std::vector<float> y(1501);
        for (std::size_t k = 0; k < y.size(); ++k) {
            const double x = 10 + static_cast<double>(k) / 50;
            // The two peaks lie at 15 + seed and 31 - seed: 15 and 31 for seed 0, 20 and 26 for
            // seed 5. That is far enough apart for a low score between the two.
            y[k] = static_cast<float>(10 + 100 * std::exp(-0.5 * std::pow((x - 15 - seed) / 0.8, 2)) +
                                      60 * std::exp(-0.5 * std::pow((x - 31 + seed) / 1.2, 2)));
        }
        return y;
    };
    auto coarse = [](const std::vector<float>& y) {
        std::vector<float> out;
        for (std::size_t k = 0; k < y.size(); k += 10) out.push_back(y[k]);
        return out;
    };
    const std::vector<MatchPattern> alone = {pattern(smooth(0), 10, 1), pattern(smooth(3), 10, 1),
                                             pattern(SyntheticProfile(1501, 10.0f, 7), 10, 1)};
    // The first three patterns keep their places, so cell (i, j) is found at i * 5 + j in the
    // larger matrix and at i * 3 + j in the smaller one.
    std::vector<MatchPattern> mixed = alone;
    mixed.push_back(pattern(coarse(smooth(0)), 10, 0.1f));
    mixed.push_back(pattern(coarse(smooth(5)), 10, 0.1f));
    for (const float maxShift : {0.0f, 0.3f}) {
        SCOPED_TRACE(maxShift);
        FullProfileSettings settings;
        settings.usePearson = 1;
        settings.wSpearman = 0.5f;
        settings.wPearson = 0.5f;
        settings.maxShift = maxShift;
        SetWorkerThreads(1);
        const MatchMatrix few = MatchAllFullProfile(alone, settings);
        const MatchMatrix one = MatchAllFullProfile(mixed, settings);
        SetWorkerThreads(5);
        const MatchMatrix five = MatchAllFullProfile(mixed, settings);
        EXPECT_EQ(std::memcmp(one.value.data(), five.value.data(), one.value.size() * sizeof(float)), 0);
        EXPECT_EQ(one.shift, five.shift);
        // Adding the two coarse patterns must not alter a score between the first three, compared
        // exactly and not within a tolerance.
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(one.value[i * 5 + j], few.value[i * 3 + j]) << i << j;
        EXPECT_GT(one.value[0 * 5 + 3], 0.99f);   // the profile and its coarse copy
        EXPECT_EQ(one.value[3 * 5 + 0], one.value[0 * 5 + 3]);
        EXPECT_LT(one.value[0 * 5 + 4], 0.5f);    // another profile
        // Correlations cannot fall below -1, so this only makes sure that the pair was scored and
        // does not hold a mark such as -9999.
        EXPECT_GT(one.value[3 * 5 + 4], -2.0f);   // two coarse ones between themselves
        EXPECT_TRUE(one.slight.named.empty());
    }
}
