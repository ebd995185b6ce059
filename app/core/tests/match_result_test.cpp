/*
 * Checks how match records get a combined rank from their single test scores and are then put in
 * order by it. The combining functions write the rank into the records they are given, using a
 * further record as the set of weights; the sort reorders the list in place by that rank, largest
 * first. The sorting tests mark records by their starting place, so that they can tell where each
 * one went. Ties have a fixed outcome here, and an empty list or a rank too large for a float is
 * an exception.
 */
#include "app/core/match_result.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

using namespace trov::app;

namespace {

// Marks each record with its starting place, counted from 1, in both recordName and parametric.
// The second mark shows whether a sort moves whole records or just ranks and names.
MatchResults WithRanks(std::initializer_list<float> ranks) {
    MatchResults records;
    int k = 1;
    for (float r : ranks) {
        MatchResult m;
        m.rank = r;
        m.recordName = "R" + std::to_string(k);
        m.parametric = static_cast<float>(k);
        ++k;
        records.push_back(m);
    }
    return records;
}

std::vector<std::string> Names(const MatchResults& records) {
    std::vector<std::string> names;
    for (const MatchResult& r : records) names.push_back(r.recordName);
    return names;
}

}  // namespace

TEST(MatchResult, NewRecordIsZeroAndEmpty) {
    const MatchResult m;
    EXPECT_EQ(m.rank, 0.0f);
    EXPECT_EQ(m.weightPercent, 0.0);
    EXPECT_TRUE(m.chemicalName.empty());
    EXPECT_TRUE(m.stdDevText.empty());
}

TEST(MatchResult, CombineTestRanksWeighsTheFourTests) {
    MatchResults records(1);
    records[0].parametric = 0.5f;
    records[0].spearman = 0.4f;
    records[0].kolSmir = 0.3f;
    records[0].paraPeaks = 0.2f;
    MatchResult weights;
    weights.parametric = weights.spearman = weights.kolSmir = weights.paraPeaks = 1.0f;
    weights.rank = 99.0f;  // other fields of the weight record do not matter
    weights.peaksMatched = 7.0f;
    CombineTestRanks(records, weights);
    // With all weights 1 the rank is the plain sum: 0.5 + 0.4 + 0.3 + 0.2 = 1.4.
    EXPECT_FLOAT_EQ(records[0].rank, 1.4f);

    weights.kolSmir = 2.0f;
    weights.paraPeaks = 0.5f;
    CombinePeakTestRanks(records, weights);
    // 2.0 * 0.3 + 0.5 * 0.2 = 0.7. The new rank replaces the 1.4 from before and is not added to
    // it.
    EXPECT_FLOAT_EQ(records[0].rank, 0.7f);  // parametric and spearman ignored
}

TEST(MatchResult, RankOutsideTheSingleRangeIsAFailure) {
    MatchResults records(1);
    // Each score fits a float, whose limit is about 3.4e38, but their sum of 6e38 does not.
    records[0].parametric = 3e38f;
    records[0].spearman = 3e38f;
    MatchResult weights;
    weights.parametric = weights.spearman = 1.0f;
    EXPECT_THROW(CombineTestRanks(records, weights), std::overflow_error);
}

TEST(MatchResult, HeapSortPutsTheLargestRankFirstAndMovesWholeRecords) {
    MatchResults records = WithRanks({0.2f, 0.9f, 0.5f});
    HeapSortResults(records);
    EXPECT_EQ(Names(records), (std::vector<std::string>{"R2", "R3", "R1"}));
    EXPECT_EQ(records[0].rank, 0.9f);
    // R2 started second and still carries its 2, so the other fields travelled with the rank.
    EXPECT_EQ(records[0].parametric, 2.0f);
    EXPECT_EQ(records[2].parametric, 1.0f);

    MatchResults one = WithRanks({0.4f});
    HeapSortResults(one);
    EXPECT_EQ(Names(one), (std::vector<std::string>{"R1"}));

    MatchResults two = WithRanks({0.1f, 0.3f});
    HeapSortResults(two);
    EXPECT_EQ(Names(two), (std::vector<std::string>{"R2", "R1"}));
}

// All ranks are 0 here, and the order of ties is fixed though not kept: 1, 2, 3 becomes 2, 3, 1. A
// sort that keeps equal records in place would fail this test.
TEST(MatchResult, EqualRanksMoveTheFirstRecordToTheEnd) {
    for (int n = 2; n <= 9; ++n) {
        MatchResults records(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) records[static_cast<std::size_t>(i)].listIndex = static_cast<float>(i + 1);
        HeapSortResults(records);
        for (int i = 0; i < n; ++i) {
            // Place i holds the record that started one further on, and the last place holds the
            // first record.
            const float expected = i + 1 < n ? static_cast<float>(i + 2) : 1.0f;
            EXPECT_EQ(records[static_cast<std::size_t>(i)].listIndex, expected) << "n=" << n << " place " << i + 1;
        }
    }
}

TEST(MatchResult, HeapSortGivesDescendingOrderForAnyInput) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 20);  // many ties
    for (int round = 0; round < 50; ++round) {
        MatchResults records(static_cast<std::size_t>(1 + round));
        // Ranks run from 0.0 to 2.0 in steps of 0.1, which is 21 values, so lists of 22 to 50
        // records must hold equal ranks.
        for (MatchResult& r : records) r.rank = static_cast<float>(value(random)) / 10.0f;
        HeapSortResults(records);
        for (std::size_t i = 1; i < records.size(); ++i) EXPECT_GE(records[i - 1].rank, records[i].rank);
    }
}

// The sort needs at least one record; a caller with no matches must not call it.
TEST(MatchResult, EmptyListIsRefused) {
    MatchResults none;
    EXPECT_THROW(HeapSortResults(none), std::invalid_argument);
}
