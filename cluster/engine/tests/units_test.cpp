/*
 * Tests the table of numbered file units: opening, writing, positioning and closing, and the
 * free-form reading of numbers. Most tests use a table of their own and check the file on disk
 * after closing, since that is what a later run finds. The reading tests also check where a unit
 * stands after a read, because the next read or write depends on it.
 */
#include "cluster/engine/units.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cluster/engine/tests/engine_test_support.h"

namespace trovclus {
namespace {

using Units = testing::EngineFolder;

// A write ends the file after the line written, so "two" doesn't survive although it lay beyond
// the rewritten line. Closing with true keeps the file.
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

// Status Old refuses a missing file, Unknown creates it at once. Closing with false deletes it.
TEST_F(Units, UnknownCreatesAndOldNeedsTheFile) {
    UnitTable t;
    EXPECT_FALSE(t.Open(31, "missing.dat", OpenStatus::Old));
    ASSERT_TRUE(t.Open(23, "new.dat", OpenStatus::Unknown));
    EXPECT_TRUE(Exists("new.dat"));
    t.Close(23, false);
    EXPECT_FALSE(Exists("new.dat"));
}

// The fourth argument of Open places the unit at the end of the old content. Unit 34 is opened
// without it and not written, so opening alone must not empty a file.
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

// A write to a unit that was not opened isn't lost: it goes to a file named after the unit number,
// here fort.10.
TEST_F(Units, AUnitWrittenWithoutOpenGoesToFortFile) {
    UnitTable t;
    t.Write(10, " ERROR: x");
    t.CloseAll(true);
    EXPECT_EQ(ReadFile("fort.10"), " ERROR: x\n");
}

// Rows read side by side give what one read after another gives: the values, the outcome
// and where the next read starts, for a matrix of one line per row and for files that break
// that rule (a blank line, a row over two lines, extra values, a bad value, too few lines).
TEST_F(Units, RowsReadSideBySideAsOneAfterAnother) {
    constexpr int n = 400;  // large enough to be shared out
    auto matrix = [&](const std::function<void(int, std::string&)>& edit) {
        std::string text;
        for (int r = 0; r < n; ++r) {
            std::string line;
            // Every value has six decimals and lies in 0 to 0.999; row 1, column 1 gives 10 / 1000
            // = 0.010000. A row is thus 3599 characters long.
            for (int c = 0; c < n; ++c) line += (c ? " " : "") + std::to_string((r * 7 + c * 3) % 1000 / 1000.0);
            edit(r, line);
            // Every third row ends with a carriage return too, so both kinds of line end must be
            // accepted within one file.
            text += line + (r % 3 == 0 ? "\r\n" : "\n");
        }
        return text + "tail 1\n";
    };
    // Besides the layouts named above, one file has a number with a d exponent. The last is cut
    // after 1000000 characters, which falls in the 278th of the 400 rows.
    const std::vector<std::string> files = {
        matrix([](int, std::string&) {}),
        matrix([](int r, std::string& l) { if (r == 200) l = "\n" + l; }),
        matrix([](int r, std::string& l) { if (r == 100) l.replace(l.find(' ', 50), 1, "\n"); }),
        matrix([](int r, std::string& l) { if (r == 5) l += " 9 9 9"; }),
        matrix([](int r, std::string& l) { if (r == 300) l.replace(0, 1, "x"); }),
        matrix([](int r, std::string& l) { if (r == 7) l = "1d-1 " + l.substr(l.find(' ') + 1); }),
        matrix([](int, std::string&) {}).substr(0, 1000000),
    };
    for (std::size_t f = 0; f < files.size(); ++f) {
        WriteFile("rows.txt", files[f]);
        // No value in the files is negative, so -1 shows a place that was not filled.
        std::vector<float> one(static_cast<std::size_t>(n * n), -1.0f), side(one.size(), -1.0f);
        UnitTable a, b;
        a.Open(21, "rows.txt", OpenStatus::Old);
        b.Open(21, "rows.txt", OpenStatus::Old);
        ReadResult expected = ReadResult::Ok;
        int last = 0;  // the last read made
        // Reads row by row with a step of n between values, which stores the matrix by columns.
        // The loop stops at the first failure and leaves its row in last.
        for (; last < n; ++last)
            if ((expected = a.ReadReals(21, one.data() + last, n, n)) != ReadResult::Ok) break;
        EXPECT_EQ(b.ReadRealRows(21, side.data(), n, n, n, 1), expected) << f;
        // The failed row is compared as well: the values read before the failure have to agree
        // too. After a full read last equals n, hence the second bound.
        for (int c = 0; c < n; ++c)
            for (int r = 0; r <= last && r < n; ++r)
                ASSERT_EQ(side[static_cast<std::size_t>(r + c * n)], one[static_cast<std::size_t>(r + c * n)]) << f;
        // Both units must go on at the same line, whether the reads succeeded or failed.
        std::string nextA, nextB;
        EXPECT_EQ(a.ReadLine(21, nextA), b.ReadLine(21, nextB)) << f;
        EXPECT_EQ(nextA, nextB) << f;
    }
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
    // This read gets the first line, so counting the lines has to leave the unit at its start.
    EXPECT_EQ(t.ReadInts(21, &i, 1), ReadResult::Bad);  // "1.0" is no whole number
}

// Common number parsers accept these words, so they have to be refused explicitly. Each bad read
// passes its line, and the second one meets "inf".
TEST_F(Units, NonFiniteValuesAreNoNumbers) {
    WriteFile("m.txt", "nan\ninf\n");
    UnitTable t;
    t.Open(21, "m.txt", OpenStatus::Old);
    float v = 0;
    EXPECT_EQ(t.ReadReals(21, &v, 1), ReadResult::Bad);
    EXPECT_EQ(t.ReadReals(21, &v, 1), ReadResult::Bad);
}

// After "b" was read, one step back puts the unit in front of it. The write replaces "b" and, as
// the last line written, cuts off "c".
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
