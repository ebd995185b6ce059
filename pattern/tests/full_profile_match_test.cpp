#include "pattern/full_profile_match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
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

struct Settings {
    float from = 0, to = 0, maxShift = 0;
    std::int32_t useS = 1, useP = 0, useF = 0;
    float wS = 1, wP = 0, wF = 0;
};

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
    const std::int32_t useS = settings.useS >= 1, useP = settings.useP >= 1, useF = settings.useF == 1;
    const float wS = useS ? settings.wS : 0, wP = useP ? settings.wP : 0, wF = useF ? settings.wF : 0;
    std::vector<std::vector<float>> value(n, std::vector<float>(n, 0)), shift(n, std::vector<float>(n, 0));
    const float maxShift = std::fabs(settings.maxShift) / 0.02f;
    const std::int32_t step = std::max(1, static_cast<std::int32_t>(maxShift * 2 / 40));
    for (std::int32_t i = 0; i < n; ++i) {
        PatternRecord& ri = *RecordOf(patterns[i]->h);
        const bool ignoredI = ri.NumericItem("Ignore") == 1.0f;
        const float scale = ri.NumericItem("Scale Factor");
        const float from = scale > 0 ? settings.from * scale : settings.from;
        const float to = scale > 0 ? settings.to * scale : settings.to;
        if (ignoredI) {
            for (auto& v : value[i]) v = -9999;
            continue;
        }
        for (std::int32_t j = 0; j < n; ++j) {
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
                if (useS || useP) rs = Spearman_Match_range(patterns[i]->h, patterns[j]->h, 0, lastPearson, from, to);
                const float d = useF ? FullProfileDistance(a, b, 0, from, to) : 0;
                value[i][j] = useF * d * wF + useP * *lastPearson * wP + useS * rs * wS;
            } else {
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
                const float d = useF ? FullProfileDistance(a, b, static_cast<float>(bestShift), from, to) : 0;
                value[i][j] = useF * d * wF + useP * bestR * wP + useS * best * wS;
                shift[i][j] = static_cast<float>(std::abs(bestShift) <= step ? 0 : bestShift);
            }
        }
    }
    std::string text;
    char cell[64];
    for (const auto& row : value) {
        for (float v : row) {
            std::snprintf(cell, sizeof cell, "%.4f\t", static_cast<double>(v < -9900 ? 0.0f : v));
            text += cell;
        }
        text += "\n";
    }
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
            for (std::size_t k = 0; k < raw.size(); ++k) raw[k] = fine[k * 5];
            Make(10.0f, 40.0f, raw, false);  // 10 points per unit, no processed profile
        }
        Make(10.0f, 40.0f, SyntheticProfile(1501, 10.0f, 44)).Set("Scale Factor", Variant::R4(1.5f));
        Make(10.0f, 40.0f, SyntheticProfile(1501, 10.0f, 45)).Set("Ignore", Variant::R4(0.5f));  // not exactly 1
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
    std::vector<std::unique_ptr<TestPattern>> patterns;
    TestDatabase db;
};

class FullProfileMatch : public ::testing::Test {
protected:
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

TEST(MatchMatrixFile, FixedDecimalsAsPrintfWritesThem) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> values(-3.0f, 3.0f);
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
