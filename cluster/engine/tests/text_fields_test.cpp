/*
 * Tests the plain-text helpers and the reading of correlation matrices, with optional blending of
 * extra numerical items, on small files written by each test. The matrix tests share a helper that
 * writes a file, opens it on the correlation unit and reads it, so a second call in a test also
 * checks that a changed file is noticed. The tests of extra information follow the order the
 * engine needs: read the items, generate the additional matrix, then read the correlations, which
 * blends both. Expected values are small enough to be worked out by hand.
 */
#include "cluster/engine/text_fields.h"

#include <gtest/gtest.h>

#include "cluster/engine/additional_matrix.h"
#include "cluster/engine/tests/engine_test_support.h"

namespace trovclus {
namespace {

using TextFields = testing::EngineFolder;

// The width is the number of digits plus one, so 9 needs 2 and 10 needs 3. Both sides of each step
// are listed, since an off-by-one would show there first. Zero and negative numbers take no room.
TEST(FieldSize, Table) {
    const int n[] = {-3, 0, 1, 9, 10, 99, 100, 999, 1000, 2000};
    const int w[] = {0, 0, 2, 2, 3, 3, 4, 4, 5, 5};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(FIELD_SIZE(n[i]), w[i]) << n[i];
}

// FINDLINE steps back in front of the line it found, so the next write replaces that line and ends
// the file there. This is why both the old heading and "old table" are gone from the expected
// content, while the underline and its blank line stay.
TEST_F(TextFields, UnderlineAndFindline) {
    EngineState& e = *engine;
    e.Units.Open(30, "long_report.tmp", OpenStatus::Unknown);
    UNDERLINE(e, 30, 3, 4, 1);
    e.Units.Write(30, " Silhouettes of an earlier run");
    e.Units.Write(30, " old table");
    FINDLINE(e, "Silhouettes", 30);
    e.Units.Write(30, " new section");
    EXPECT_EQ(e.Units.Content(30), "   ----\n\n new section\n");
    FINDLINE(e, "   ----", 30);  // a key in the first line leaves the unit at its start
    std::string line;
    ASSERT_TRUE(e.Units.ReadLine(30, line));
    EXPECT_EQ(line, "   ----");
    FINDLINE(e, "absent", 30);  // no line: the unit stays at its end
    EXPECT_FALSE(e.Units.ReadLine(30, line));
}

class MatrixRead : public testing::EngineFolder {
protected:
    // Writes the file anew and opens the unit again on each call, so values kept from an earlier
    // call must not be reused. The status goes back to the caller unchecked, which lets a test
    // expect a failure.
    RealMatrix Read(const std::string& text, int n, int& status) {
        WriteFile("correlations.txt", text);
        engine->Units.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Old);
        RealMatrix m(n, n);
        READ_CORRELATION_MATRIX(*engine, m, n, status);
        return m;
    }
};

TEST_F(MatrixRead, SimilaritiesAsReadDistancesConverted) {
    int status = -1;
    RealMatrix m = Read(" 1.000  0.250 \n 0.300  1.000 \n", 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(m(1, 2), 0.25f);
    EXPECT_FLOAT_EQ(m(2, 1), 0.3f);  // not made symmetric
    // The first diagonal value 0 marks distances, which become 1 - 2d: the diagonal gives 1 and
    // 0.25 gives 0.5.
    m = Read("0 0.25\n0.25 0\n", 2, status);
    EXPECT_FLOAT_EQ(m(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(m(1, 2), 0.5f);
    // The largest distance, 1, becomes 1 - 2 = -1, the other end of the range.
    m = Read("0 1\n1 0\n", 2, status);
    EXPECT_FLOAT_EQ(m(2, 1), -1.0f);
    m = Read("0.01 0.5\n0.5 1\n", 2, status);  // exactly 0.01 is a similarity
    EXPECT_FLOAT_EQ(m(1, 2), 0.5f);
}

TEST_F(MatrixRead, RowsStartOnNewLinesAndMayContinue) {
    int status = -1;
    // Row 1 lacks a value on its own line and takes 0.3 from the next one. Row 2 has its three
    // values before the two nines, which are dropped, so row 3 starts on a fresh line. Commas
    // separate values as blanks do.
    RealMatrix m = Read("1 0.2\n 0.3\n0.2 1 0.4 9 9\n0.3,0.4,1\n", 3, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(m(1, 3), 0.3f);
    EXPECT_FLOAT_EQ(m(2, 3), 0.4f);
    EXPECT_FLOAT_EQ(m(3, 1), 0.3f);
    // Row 1 needs three values and takes the third from the second line; the rest of that line is
    // skipped, so row 2 meets the end of the file.
    Read("1 0.2\n0.2 1\n", 3, status);
    EXPECT_EQ(status, 1);
    Read("1 x\n0.2 1\n", 2, status);
    EXPECT_EQ(status, 1);
}

// The values of a whole read are kept and reused while the file stays as it was; a file
// opened again, written or read for another size is read anew.
TEST_F(MatrixRead, RepeatedReadsTakeTheFileAsItIsNow) {
    int status = -1;
    RealMatrix m = Read("0 0.25\n0.25 0\n", 2, status);
    ASSERT_EQ(status, 0);
    RealMatrix again(2, 2);
    READ_CORRELATION_MATRIX(*engine, again, 2, status);  // kept values, converted again
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(again(1, 2), 0.5f);
    EXPECT_FLOAT_EQ(again(1, 1), 1.0f);
    // The kept values are those of the file, before conversion. Had the converted ones been kept,
    // this would give 0.5 and the call above would have converted twice.
    READ_CORRELATION_MATRIX(*engine, again, 2, status, CorrelationReading::Plain);  // as written
    EXPECT_FLOAT_EQ(again(1, 2), 0.25f);
    m = Read("1 0.7\n0.6 1\n", 2, status);  // the same name opened again
    EXPECT_FLOAT_EQ(m(1, 2), 0.7f);
    EXPECT_FLOAT_EQ(m(2, 1), 0.6f);
    // Writing after a rewind replaces the content without opening the file again, so the version
    // of the unit has to change with writes too.
    engine->Units.Rewind(kCorrelationUnit);
    engine->Units.Write(kCorrelationUnit, "1 0.1");
    engine->Units.Write(kCorrelationUnit, "0.1 1");
    READ_CORRELATION_MATRIX(*engine, m, 2, status);  // written in place
    EXPECT_FLOAT_EQ(m(1, 2), 0.1f);
    RealMatrix one(1, 1);
    // For size 1 a row is one value, and the rest of the line is skipped. The file is unchanged
    // here, so the size must be compared as well as the version.
    READ_CORRELATION_MATRIX(*engine, one, 1, status);  // another size
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(one(1, 1), 1.0f);
    engine->Units.Rewind(kCorrelationUnit);
    engine->Units.Write(kCorrelationUnit, "1 x");
    engine->Units.EndFile(kCorrelationUnit);
    READ_CORRELATION_MATRIX(*engine, m, 2, status);  // a bad file is never read from what was kept
    EXPECT_EQ(status, 1);
}

// Items 5 and 9 are the farthest pair, so their additional value is -1. With weight 0.3 the blend
// is 0.7 * 0.8 + 0.3 * (-1) = 0.26, and the diagonal stays 0.7 + 0.3 = 1.
TEST_F(MatrixRead, ExtraInformationIsBlendedIn) {
    WriteFile("extra_info.dat", "0.3\n1 5\n2 9\n");
    engine->ExtraDataOn = true;
    engine->Units.Open(kExtraInfoUnit, "extra_info.dat", OpenStatus::Old);
    READ_EXTRA(*engine, 2);
    ASSERT_TRUE(engine->ExtraDataOn);
    EXPECT_EQ(engine->ExtraItemCount, 1);
    EXPECT_EQ(engine->KeepFlags[kExtraInfoUnit], 1);
    GENERATE_ADDITIONAL_MATRIX(*engine, 2);
    int status = -1;
    RealMatrix m = Read("1 0.8\n0.8 1\n", 2, status);
    EXPECT_NEAR(m(1, 2), 0.26f, 1e-6);
    EXPECT_NEAR(m(1, 1), 1.0f, 1e-6);
}

TEST_F(TextFields, ExtraInformationLogLineAndRefusals) {
    EngineState& e = *engine;
    e.Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
    // One file of extra information, the number of patterns asked for, and whether the data should
    // remain switched on after reading.
    struct Case {
        const char* text;
        int n;
        bool used;
    };
    const Case cases[] = {
        {"0.5\n1 4\n2 6\n", 2, true},
        {"0.5\n1 4\n", 1, false},          // fewer than three numbers after the weight
        {"0.5\n1 4.5\n2 6\n", 2, false},    // an item that is no whole number
        {"x\n1 4\n2 6\n", 2, false},        // no weight
        {"0.5\n1 4\n2 6\n", 3, false},      // fewer lines than patterns
    };
    for (const auto& c : cases) {
        WriteFile("extra_info.dat", c.text);
        // A refusal switches the data off, so the flag is set again for each case.
        e.ExtraDataOn = true;
        e.Units.Open(kExtraInfoUnit, "extra_info.dat", OpenStatus::Old);
        READ_EXTRA(e, c.n);
        EXPECT_EQ(e.ExtraDataOn, c.used) << c.text;
    }
    // Just the accepted case writes to the log: its message and a blank line. A refusal that
    // logged something would change the count.
    const auto lines = Lines(e.Units.Content(kLogUnit));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Reading an additional 1 associated numerical data items with weight 0.500");
}

// The largest gap between items maps to -1 and no gap to 1. For 5, 7 and 9 the largest gap is 4,
// so the gap of 2 lies halfway and gives 0.
TEST_F(TextFields, AdditionalMatrixFromItems) {
    EngineState& e = *engine;
    e.ExtraItemCount = 1;
    e.ExtraItems.Resize(2, 3);
    e.ExtraItems(1, 1) = 5;
    e.ExtraItems(1, 2) = 7;
    e.ExtraItems(1, 3) = 9;
    GENERATE_ADDITIONAL_MATRIX(e, 3);
    EXPECT_NEAR(e.AdditionalMatrix(1, 2), 0.0f, 1e-6);
    EXPECT_NEAR(e.AdditionalMatrix(2, 3), 0.0f, 1e-6);
    EXPECT_NEAR(e.AdditionalMatrix(1, 3), -1.0f, 1e-6);
    EXPECT_EQ(e.AdditionalMatrix(2, 2), 1.0f);
    // Items far apart: no overflow of their squared difference.
    e.ExtraItems(1, 1) = -2000000000;
    // The outer items differ by 4000000000, more than a 32-bit integer holds even before squaring.
    // The middle one again lies halfway, so the same results are expected as for 5, 7 and 9.
    e.ExtraItems(1, 2) = 0;
    e.ExtraItems(1, 3) = 2000000000;
    GENERATE_ADDITIONAL_MATRIX(e, 3);
    EXPECT_NEAR(e.AdditionalMatrix(1, 2), 0.0f, 1e-6);
    EXPECT_NEAR(e.AdditionalMatrix(3, 1), -1.0f, 1e-6);
    // The same item everywhere, or none usable: all 1.
    e.ExtraItems(1, 1) = e.ExtraItems(1, 2) = e.ExtraItems(1, 3) = 4;
    // With equal items the largest gap is zero and can't serve as a divisor; the result has to be
    // 1 instead.
    GENERATE_ADDITIONAL_MATRIX(e, 3);
    EXPECT_EQ(e.AdditionalMatrix(1, 3), 1.0f);
    e.ExtraItemCount = 0;
    GENERATE_ADDITIONAL_MATRIX(e, 1);
    EXPECT_EQ(e.AdditionalMatrix(1, 1), 1.0f);
}

// Each of the 31 rows takes two lines, thirty values and then one, which makes 62 lines after the
// two heading lines. Thirty values of width 5 fill 150 characters. The value left over in row 1
// belongs to items 1 and 31, the farthest pair, hence -1.00.
TEST_F(TextFields, AdditionalMatrixDebugListingWrapsAtThirty) {
    EngineState& e = *engine;
    e.Debug = true;
    e.Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
    e.ExtraItemCount = 1;
    e.ExtraItems.Resize(2, 31);
    for (int k = 1; k <= 31; ++k) e.ExtraItems(1, k) = k;
    GENERATE_ADDITIONAL_MATRIX(e, 31);
    const auto lines = Lines(e.Units.Content(kLogUnit));
    ASSERT_EQ(lines.size(), 2u + 62u);
    EXPECT_EQ(lines[0], "Generated correlation matrix from additonal numerical information:");
    EXPECT_EQ(lines[2].size(), 150u);
    EXPECT_EQ(lines[3], "-1.00");
}

}  // namespace
}  // namespace trovclus
