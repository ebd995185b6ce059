#include "cluster/engine/units.h"

#include <gtest/gtest.h>

#include "cluster/engine/tests/engine_test_support.h"

namespace trovclus {
namespace {

using Units = testing::EngineFolder;

TEST_F(Units, WriteRewindAndRewriteEndsTheFileAfterTheLastLine) {
    UnitTable t;
    ASSERT_TRUE(t.Open(22, "a.dat", OpenStatus::Unknown));
    t.Write(22, "one");
    t.Write(22, "two");
    t.Rewind(22);
    t.Write(22, "three");
    t.Close(22, true);
    EXPECT_EQ(ReadFile("a.dat"), "three\n");
}

TEST_F(Units, UnknownCreatesAndOldNeedsTheFile) {
    UnitTable t;
    EXPECT_FALSE(t.Open(31, "missing.dat", OpenStatus::Old));
    ASSERT_TRUE(t.Open(23, "new.dat", OpenStatus::Unknown));
    EXPECT_TRUE(Exists("new.dat"));
    t.Close(23, false);
    EXPECT_FALSE(Exists("new.dat"));
}

TEST_F(Units, AppendKeepsTheOldContentAndAnUnwrittenKeptFileStaysAsItWas) {
    WriteFile("log.txt", "old\n");
    WriteFile("keep.dat", "earlier run\n");
    UnitTable t;
    t.Open(7, "log.txt", OpenStatus::Unknown, true);
    t.Write(7, "new");
    t.Open(34, "keep.dat", OpenStatus::Unknown);
    t.CloseAll(true);
    EXPECT_EQ(ReadFile("log.txt"), "old\nnew\n");
    EXPECT_EQ(ReadFile("keep.dat"), "earlier run\n");
}

TEST_F(Units, AUnitWrittenWithoutOpenGoesToFortFile) {
    UnitTable t;
    t.Write(10, " ERROR: x");
    t.CloseAll(true);
    EXPECT_EQ(ReadFile("fort.10"), " ERROR: x\n");
}

TEST_F(Units, FreeFormReadsGoOverLinesAndSkipTheRestOfTheLastOne) {
    WriteFile("m.txt", "1.0, 0.5\t.25\n  8.5E-1 9\n\n 7 +2 1d-1\nx\n");
    UnitTable t;
    t.Open(21, "m.txt", OpenStatus::Old);
    float v[4] = {};
    ASSERT_EQ(t.ReadReals(21, v, 4), ReadResult::Ok);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[2], 0.25f);
    EXPECT_FLOAT_EQ(v[3], 0.85f);
    ASSERT_EQ(t.ReadReals(21, v, 3), ReadResult::Ok);  // the blank line is passed over
    EXPECT_FLOAT_EQ(v[0], 7.0f);
    EXPECT_FLOAT_EQ(v[1], 2.0f);
    EXPECT_FLOAT_EQ(v[2], 0.1f);
    EXPECT_EQ(t.ReadReals(21, v, 1), ReadResult::Bad);
    EXPECT_EQ(t.ReadReals(21, v, 1), ReadResult::End);
    EXPECT_EQ(t.CountValueLines(21), 4);  // "x" counts: the full read then fails
    std::int32_t i = 0;
    EXPECT_EQ(t.ReadInts(21, &i, 1), ReadResult::Bad);  // "1.0" is no whole number
}

TEST_F(Units, NonFiniteValuesAreNoNumbers) {
    WriteFile("m.txt", "nan\ninf\n");
    UnitTable t;
    t.Open(21, "m.txt", OpenStatus::Old);
    float v = 0;
    EXPECT_EQ(t.ReadReals(21, &v, 1), ReadResult::Bad);
    EXPECT_EQ(t.ReadReals(21, &v, 1), ReadResult::Bad);
}

TEST_F(Units, BackspaceStepsBackOneLine) {
    UnitTable t;
    t.Open(30, "r.tmp", OpenStatus::Unknown);
    t.Write(30, "a");
    t.Write(30, "b");
    t.Write(30, "c");
    t.Rewind(30);
    std::string line;
    t.ReadLine(30, line);
    t.ReadLine(30, line);
    EXPECT_EQ(line, "b");
    t.Backspace(30);
    t.Write(30, "B");
    t.Close(30, true);
    EXPECT_EQ(ReadFile("r.tmp"), "a\nB\n");
}

}  // namespace
}  // namespace trovclus
