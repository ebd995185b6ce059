// Two patterns that meet over a handful of points are not compared: fewer than ten compared
// points over the common range count as no overlap for every measure that compares over it,
// and database-wide matching names such pairs with the points they shared.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "pattern/full_profile_match.h"
#include "pattern/offset_fit.h"
#include "pattern/pattern_handles.h"
#include "pattern/similarity.h"
#include "pattern/similarity_exports.h"
#include "pattern/slight_overlaps.h"
#include "pattern/tests/similarity_fixtures.h"

namespace trov::pattern {
namespace {

using test::TestDatabase;
using test::TestPattern;

// As format1.raw and xy_text.txt of the real data meet: a sample read from 10 to 20.1 whose
// counts rise towards its end, and a reference that starts just before 20.1 and falls from
// there, so that the few points they share correlate close to -1 whatever the patterns are.
// The reference starts where the common range holds `shared` compared points.
struct BarelyMeeting {
    explicit BarelyMeeting(int shared)
        : sampleY(Rising(test::SyntheticProfile(506, 10.0f, 61), 25.0f)),
          referenceY(Rising(test::SyntheticProfile(1000, 20.0f, 62), -25.0f)),
          referenceStart(kSampleEnd - (static_cast<float>(shared) + 1.5f) / 50.0f),
          sample(10.0f, kSampleEnd, sampleY),
          reference(referenceStart, referenceStart + 999 / 50.0f, referenceY) {}

    static std::vector<float> Rising(std::vector<float> y, float perPoint) {
        for (std::size_t k = 0; k < y.size(); ++k) y[k] += perPoint * static_cast<float>(k) + 30000.0f;
        return y;
    }
    PatternSeries SampleSeries() const { return {sampleY.data(), 506, 10.0f, kSampleEnd}; }
    PatternSeries ReferenceSeries() const { return {referenceY.data(), 1000, referenceStart, referenceStart + 999 / 50.0f}; }
    // The runs the common range gives, before any rule on their length.
    CommonWindow Window() const {
        return CommonRange(10.0f, kSampleEnd, referenceStart, referenceStart + 999 / 50.0f, {}).value_or(CommonWindow{});
    }
    const float* A() const { return sampleY.data() + Window().first1; }
    const float* B() const { return referenceY.data() + Window().first2; }

    static constexpr float kSampleEnd = 20.1f;
    std::vector<float> sampleY, referenceY;
    float referenceStart;
    TestPattern sample, reference;
};

struct SharedCase {
    int shared;
    bool compared;
};
const SharedCase kSharedCases[] = {{5, false}, {9, false}, {10, true}, {11, true}};

TEST(SlightOverlap, ThePlantedPairsShareTheirPoints) {
    for (const SharedCase& c : kSharedCases) {
        const BarelyMeeting pair(c.shared);
        ASSERT_EQ(pair.Window().count, c.shared);
        ASSERT_EQ(pair.Window().first2, 0);
    }
}

TEST(SlightOverlap, RankAndLinearMeasuresOfTheCommonRange) {
    for (const SharedCase& c : kSharedCases) {
        SCOPED_TRACE(c.shared);
        const BarelyMeeting pair(c.shared);
        const float rs = c.compared ? SpearmanCorrelation(pair.A(), pair.B(), c.shared) : 0.0f;
        const float r = c.compared ? PearsonCorrelation(pair.A(), pair.B(), c.shared) : 0.0f;
        if (c.compared) {
            ASSERT_LT(rs, -0.5f);  // the planted trends meet
        }
        float pearson = 7;
        EXPECT_EQ(Spearman_Match(pair.sample.h, pair.reference.h, &pearson), rs);
        EXPECT_EQ(pearson, r);
        pearson = 7;
        EXPECT_EQ(Spearman_Match2(pair.sample.h, pair.reference.h, 0.0f, &pearson), rs);
        EXPECT_EQ(pearson, r);
        pearson = 7;
        EXPECT_EQ(Spearman_Match_range(pair.sample.h, pair.reference.h, 0.0f, &pearson, 0.0f, 0.0f), rs);
        EXPECT_EQ(pearson, r);
        std::int32_t out = 3;
        pearson = 7;
        EXPECT_EQ(Brent_Match_Parametric(pair.sample.h, pair.reference.h, &out, &pearson), rs);
        EXPECT_EQ(pearson, r);
        const float tau = c.compared ? static_cast<float>(KendallTau(pair.A(), pair.B(), c.shared).tau) : 0.0f;
        EXPECT_EQ(Kendall_Match(pair.sample.h, pair.reference.h, &out), tau);
        const float distance = c.compared ? MeanAbsoluteDifference(pair.A(), pair.B(), c.shared) : 0.0f;
        EXPECT_EQ(FullProfileDistance(pair.SampleSeries(), pair.ReferenceSeries(), 0.0f, 0.0f, 0.0f), distance);
    }
}

// The pairs that share enough points are compared as before: scipy's Spearman and Pearson of
// the runs the common range gives.
TEST(SlightOverlap, PairsSharingEnoughPointsAgreeWithScipy) {
    if (!test::HasScipy()) GTEST_SKIP() << "scipy is not installed";
    std::string input;
    std::vector<float> spearman, pearson;
    for (const SharedCase& c : kSharedCases) {
        if (!c.compared) continue;
        const BarelyMeeting pair(c.shared);
        for (int k = 0; k < c.shared; ++k) input += test::FormatFloat(pair.A()[k]) + " ";
        input += "\n";
        for (int k = 0; k < c.shared; ++k) input += test::FormatFloat(pair.B()[k]) + " ";
        input += "\n";
        float r = 0;
        spearman.push_back(Spearman_Match(pair.sample.h, pair.reference.h, &r));
        pearson.push_back(r);
    }
    const auto output = test::ScipySpearmanPearson(input);
    ASSERT_TRUE(output);
    ASSERT_EQ(output->size(), 2 * spearman.size());
    for (std::size_t k = 0; k < spearman.size(); ++k) {
        EXPECT_NEAR(spearman[k], (*output)[2 * k], 1e-6) << k;
        EXPECT_NEAR(pearson[k], (*output)[2 * k + 1], 1e-5) << k;
    }
}

TEST(SlightOverlap, TheOffsetFitTakesTooLittleOverlapForNone) {
    for (const SharedCase& c : kSharedCases) {
        SCOPED_TRACE(c.shared);
        const BarelyMeeting pair(c.shared);
        const FitSeries sample{pair.sampleY.data(), 506, 10.0f, BarelyMeeting::kSampleEnd, nullptr};
        const FitSeries reference{pair.referenceY.data(), 1000, pair.referenceStart, pair.referenceStart + 999 / 50.0f,
                                  nullptr};
        // Without offsets the corrected sample is the sample: no overlap gives the objective 1.
        OffsetObjective objective(sample, reference, 0.5f, 0.5f, kOffsetSinHalf);
        const float value = objective(0.0f, 0.0f);
        if (c.compared) {
            EXPECT_LT(value, 0.5f);
            EXPECT_EQ(objective.LastSlightPoints(), -1);
        } else {
            EXPECT_EQ(value, 1.0f);
            EXPECT_EQ(objective.LastSpearman(), 0.0f);
            EXPECT_EQ(objective.LastPearson(), 0.0f);
            EXPECT_GE(objective.LastSlightPoints(), c.shared - 1);
            EXPECT_LT(objective.LastSlightPoints(), kMinComparedPoints);
        }
        float pearson = 7, spearman = 7, a0 = 0.0f, a1 = 0.0f;
        const float fitted = matchSingleNonlinearOffset(pair.sample.h, pair.reference.h, &pearson, &spearman, 0, 0, &a0,
                                                        &a1, 0, 0, 0.5f, 0.5f, kOffsetSinHalf);
        if (c.compared) {
            EXPECT_GT(fitted, 0.5f);
        } else {
            EXPECT_EQ(fitted, 0.0f);
            EXPECT_EQ(pearson, 0.0f);
            EXPECT_EQ(spearman, 0.0f);
        }
    }
}

std::string Cell(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
    return text;
}

// The second value of the first line of a matrix file: the pair's cell.
std::string PairCell(const std::string& file) {
    const std::string first = file.substr(0, file.find('\n'));
    const std::size_t tab = first.find('\t');
    return first.substr(tab + 1, first.find('\t', tab + 1) - tab - 1);
}

TEST(SlightOverlap, DatabaseMatchingGivesNoOverlapAndNamesThePair) {
    for (const SharedCase& c : kSharedCases) {
        SCOPED_TRACE(c.shared);
        const BarelyMeeting pair(c.shared);
        TestDatabase db;
        db.Add(pair.sample);
        db.Add(pair.reference);

        const auto file = db.folder / "m.tmp";
        float scratch = 0;
        ASSERT_EQ(matchAllFullProf(db.h, 0, file.c_str(), &scratch, 0, 100000, 0, 1, 1, 1, 0.5f, 0.3f, 0.2f, 0), 0);
        float expected = 0.0f;
        if (c.compared)
            expected = 0.2f * MeanAbsoluteDifference(pair.A(), pair.B(), c.shared) +
                       0.3f * PearsonCorrelation(pair.A(), pair.B(), c.shared) +
                       0.5f * SpearmanCorrelation(pair.A(), pair.B(), c.shared);
        EXPECT_EQ(PairCell(test::ReadText(file)), Cell(expected));
        SlightOverlaps slight = LatestSlightOverlaps();
        EXPECT_EQ(slight.pairs, c.compared ? 0 : 1);
        if (!c.compared) {
            ASSERT_EQ(slight.named.size(), 1u);
            EXPECT_EQ(slight.named[0].first, 1);
            EXPECT_EQ(slight.named[0].second, 2);
            EXPECT_EQ(slight.named[0].points, c.shared);
        }

        // With a shift search, a pair met over too few points at every shift is named too.
        ASSERT_EQ(matchAllFullProf(db.h, 0, file.c_str(), &scratch, 0, 100000, 0.04f, 1, 0, 0, 1, 0, 0, 0), 0);
        slight = LatestSlightOverlaps();
        EXPECT_EQ(slight.pairs, c.shared + 2 < kMinComparedPoints ? 1 : 0);

        ASSERT_EQ(matchAllNonlinearOffset(db.h, 0, file.c_str(), &scratch, 0, 0, 0, 0, 1, 1, 0.5f, 0.5f, 0, 0), 0);
        if (!c.compared) EXPECT_EQ(PairCell(test::ReadText(file)), "0.0000");
        slight = LatestSlightOverlaps();
        EXPECT_EQ(slight.pairs, c.compared ? 0 : 1);
        if (!c.compared) {
            ASSERT_EQ(slight.named.size(), 1u);
            EXPECT_EQ(slight.named[0].first, 1);
            EXPECT_EQ(slight.named[0].second, 2);
        }
    }
}

// Every pair not compared is counted, the barely meeting ones with the points they shared and
// those whose ranges do not meet with none; the first few in row order are named.
TEST(SlightOverlap, ManyPairsAreCountedAndTheFirstNamed) {
    std::vector<MatchPattern> patterns;
    for (int k = 0; k < 60; ++k) {
        MatchPattern p;
        // Pairs of neighbours, far apart from the next pair; within a pair 5 points in common.
        p.start = 10.0f + 50.0f * static_cast<float>(k / 2) + (k % 2 ? 10.0f - 6.5f / 50.0f : 0.0f);
        p.y = test::SyntheticProfile(501, p.start, 70 + k);
        p.end = p.start + 500 / 50.0f;
        patterns.push_back(std::move(p));
    }
    // Spearman alone; with a search of one point either way (the most the pairs share is then
    // 6); the full-profile distance alone.
    FullProfileSettings searched, distance;
    searched.maxShift = 0.02f;
    distance.useSpearman = 0;
    distance.useFull = 1;
    distance.wFull = 1.0f;
    for (const auto& [settings, points] : {std::pair{FullProfileSettings{}, 5}, std::pair{searched, 6},
                                           std::pair{distance, 5}}) {
        SCOPED_TRACE(points);
        const MatchMatrix m = MatchAllFullProfile(patterns, settings);
        // The 30 neighbours, and every other pair: their ranges do not meet.
        EXPECT_EQ(m.slight.pairs, 60 * 59 / 2);
        ASSERT_EQ(m.slight.named.size(), kNamedSlightOverlaps);
        for (std::size_t k = 0; k < kNamedSlightOverlaps; ++k) {
            EXPECT_EQ(m.slight.named[k].first, 1);
            EXPECT_EQ(m.slight.named[k].second, static_cast<std::int32_t>(k + 2));
            EXPECT_EQ(m.slight.named[k].points, k == 0 ? points : 0);
        }
        for (std::size_t k = 0; k < 30; ++k) EXPECT_EQ(m.value[2 * k * 60 + 2 * k + 1], 0.0f);
    }
}

}  // namespace
}  // namespace trov::pattern
