/*
 * Runs the handling of patterns flagged as amorphous: a list of pattern numbers is read from disk,
 * and the flags it sets then shrink, relabel or alter a matrix. Read comes first in every test,
 * because the later engine calls work on the flags it leaves in the engine. Results are judged by
 * the returned status, NonCrystallineCount, the arrays and the log texts.
 */
#include "cluster/engine/amorphous.h"

#include <gtest/gtest.h>

#include "cluster/engine/tests/engine_test_support.h"

namespace trovclus {
namespace {

class Amorphous : public testing::EngineFolder {
protected:
    int Read(const std::string& list, int n) {
        WriteFile("amorphous.dat", list);
        // Cleared on each call, since one test reads several lists with the same engine.
        engine->NoFlagsFile = false;
        engine->Units.Open(kFlagsUnit, "amorphous.dat", OpenStatus::Old);
        engine->Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
        engine->Units.Open(kErrorUnit, "errorlog.txt", OpenStatus::Unknown, true);
        // Neither 0 nor 1, so a call that leaves the status unset fails the expectation.
        int status = -1;
        READ_AMORPHOUS(*engine, n, status);
        return status;
    }
};

TEST_F(Amorphous, ReducedMatrixAndNumbers) {
    // The first number is the count and the rest are the patterns, here 2 and 5 of 6.
    ASSERT_EQ(Read("2\n2\n5\n", 6), 0);
    EngineState& e = *engine;
    EXPECT_EQ(e.NonCrystallineCount, 2);
    RealMatrix m(6, 6), scratch(6, 6);
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 6; ++i) m(i, j) = static_cast<float>(10 * i + j);
    int unused = 0;
    REDUCE_MATRIX(e, m, scratch, 6, unused);
    // Reduced element (2, 3) is old element (3, 4), so it must hold 10 * 3 + 4 = 34.
    const int kept[] = {1, 3, 4, 6};
    for (int c = 1; c <= 4; ++c)
        for (int r = 1; r <= 4; ++r) EXPECT_EQ(m(r, c), 10 * kept[r - 1] + kept[c - 1]);
    IntVector numbers;
    // With 1 as last argument the kept patterns carry their original numbers; with 0 they are
    // counted afresh, so the fourth is 4 and not 6.
    SET_NUMBER(e, numbers, 4, 1);
    EXPECT_EQ(std::vector<int>(numbers.data(), numbers.data() + 4), (std::vector<int>{1, 3, 4, 6}));
    SET_NUMBER(e, numbers, 4, 0);
    EXPECT_EQ(numbers(4), 4);
    EXPECT_TRUE(IS_THIS_AMORPHOUS(e, 1, 2));
    EXPECT_FALSE(IS_THIS_AMORPHOUS(e, 1, 3));
}

TEST_F(Amorphous, PerturbedFlaggedPatternsAreDissimilar) {
    ASSERT_EQ(Read("1\n2\n", 3), 0);
    RealMatrix m(3, 3);
    m.Fill(0.7f);
    PERTURB_MATRIX(*engine, m, 3);
    // Pairs with pattern 2 drop to 0 and pair (1, 3) keeps its 0.7, while the diagonal is set to 1
    // even for the unflagged pattern 1.
    EXPECT_EQ(m(2, 1), 0.0f);
    EXPECT_EQ(m(3, 2), 0.0f);
    EXPECT_EQ(m(2, 2), 1.0f);
    EXPECT_EQ(m(1, 3), 0.7f);
    EXPECT_EQ(m(1, 1), 1.0f);
}

TEST_F(Amorphous, ListsThatAreNotUsed) {
    struct Case {
        const char* text;
        int n, status, count;
    };
    // A list that ends before its count is dropped with status 0, whereas a count or number out of
    // range gives status 1; either way nothing stays flagged.
    const Case cases[] = {
        {"0\n", 4, 0, 0},
        {"", 4, 0, 0},
        {"3\n1\n2\n", 4, 0, 0},       // short list
        {"2001\n1\n", 4, 1, 0},       // beyond the capacity
        {"2\n1\n7\n", 4, 1, 0},       // no pattern 7 in this run
        {"2\n0\n1\n", 4, 1, 0},
        {"3\n2\n2\n3\n", 4, 0, 2},    // a number listed twice flags its pattern once
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.text, c.n), c.status) << c.text;
        EXPECT_EQ(engine->NonCrystallineCount, c.count) << c.text;
    }
    // The fifth list causes this message, so it has to outlast the two later reopenings of the
    // error log.
    EXPECT_NE(ReadFile("errorlog.txt").find(" ERROR: Pattern number 7 in amorphous.dat"), std::string::npos);
}

TEST_F(Amorphous, EveryPatternFlaggedSwitchesTheListOff) {
    ASSERT_EQ(Read("2\n1\n2\n", 2), 0);
    EXPECT_EQ(engine->NonCrystallineCount, 0);
    // ReadFile looks at the file itself, so the unit is closed first.
    engine->Units.Close(kLogUnit, true);
    EXPECT_NE(ReadFile("TROVlog.txt").find(" NOTE: All patterns have been flagged as amorphous. They have all "
                                           "been flagged as non-amorphous."),
              std::string::npos);
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"ZenTROV Warning|Data warning: All patterns amorphous "}));
}

TEST_F(Amorphous, DebugPrintsTheFirstReductionOnly) {
    ASSERT_EQ(Read("1\n1\n", 3), 0);
    engine->Debug = true;
    RealMatrix m(3, 3), s(3, 3);
    int unused = 0;
    REDUCE_MATRIX(*engine, m, s, 3, unused);
    REDUCE_MATRIX(*engine, m, s, 3, unused);
    const auto lines = Lines(engine->Units.Content(kLogUnit));
    // Three heading lines and three rows, then three heading lines and the two rows left without
    // pattern 1. The total of 11 shows that the second call printed nothing, though Debug is still
    // set.
    ASSERT_EQ(lines.size(), 3u + 3u + 3u + 2u);
    EXPECT_EQ(lines[1], " Matrix before reduction:");
    EXPECT_EQ(lines[3], " 0.0000 0.0000 0.0000");
    EXPECT_EQ(lines[7], " Reduced matrix:");
}

}  // namespace
}  // namespace trovclus
