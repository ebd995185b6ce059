// The matching offsets file as both results windows read it, and the shifted pair's profile.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "app/core/edition.h"
#include "app/results/core/matching_offsets.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary folder. Generate writes an offsets file there and keeps the
// values it printed in a0_ and a1_, so a test can compare what ReadMatchingOffsets returns with
// what the text holds.
class OffsetsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "offsets_XXXXXX").string();
        // mkdtemp fills in the six X characters in place, so it needs the writable buffer of t.
        // The path is copied into folder_ before t goes out of scope.
        folder_ = mkdtemp(t.data());
        file_ = folder_ / kOffsetMatrixFile;
        SetSystemDecimalSeparator(".");
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a failed clean-up cannot fail a test.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // The matrix rows, two empty lines, then the offset rows as the pattern library prints them.
    std::string Generate(int n, int rows, int lastRowFields) {
        // The fixed seed makes every run write the same offsets.
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> u(-3.0f, 3.0f);
        // Both arrays start at zero for all n * n pairs, so rows that are not written stay zero in
        // the expected values too.
        a0_.assign(static_cast<std::size_t>(n * n), 0.0f);
        a1_ = a0_;
        std::string text;
        char buf[64];
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) text += i == j ? "1.000 " : "0.512 ";
            text += "\n";
        }
        text += "\n\n";
        for (int i = 0; i < rows; ++i) {
            // Only the last row can be cut short: Generate(6, 4, 5) writes three rows of six
            // fields and a fourth of five.
            const int fields = i == rows - 1 ? lastRowFields : n;
            for (int j = 0; j < fields; ++j) {
                const float x = i == j ? 0.0f : u(gen), y = i == j ? 0.0f : u(gen) / 10;
                std::snprintf(buf, sizeof buf, "%2.2f,%2.2f\t", x, y);
                text += buf;
                // The expected value is parsed back from the printed text, not taken from x,
                // because two decimals lose digits: 1.2345 is printed as 1.23. strtof stops at the
                // comma, and the second value starts just behind it.
                a0_[static_cast<std::size_t>(i * n + j)] = std::strtof(buf, nullptr);
                a1_[static_cast<std::size_t>(i * n + j)] = std::strtof(std::strchr(buf, ',') + 1, nullptr);
            }
            text += "\n";
        }
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before a test reads it.
        std::ofstream(file_, std::ios::binary) << text;
        return text;
    }
    fs::path folder_, file_;
    std::vector<float> a0_, a1_;
};

TEST_F(OffsetsFile, SixPatternsFillBothArrays) {
    Generate(6, 6, 6);
    MatchingOffsets m;
    ASSERT_EQ(ReadMatchingOffsets(file_, 6, true, m), OffsetsRead::Read);
    // 49 is 7 * 7: patterns are numbered from 1, and row 0 and column 0 are present but stay zero.
    ASSERT_EQ(m.a0.size(), 49u);
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            if (i == 0 || j == 0) {
                EXPECT_EQ(m.A0(i, j), 0.0f);
                EXPECT_EQ(m.A1(i, j), 0.0f);
                continue;
            }
            // The fixture's arrays count from 0 without the spare row and column, so pair (2, 3)
            // is found at (2 - 1) * 6 + 3 - 1 = 8.
            EXPECT_EQ(m.A0(i, j), a0_[static_cast<std::size_t>((i - 1) * 6 + j - 1)]) << i << "," << j;
            EXPECT_EQ(m.A1(i, j), a1_[static_cast<std::size_t>((i - 1) * 6 + j - 1)]) << i << "," << j;
        }
    // An index past the last pattern reads as zero.
    EXPECT_EQ(m.A0(7, 1), 0.0f);
}

TEST_F(OffsetsFile, WindowsLineEndsAndExtraFieldsAreRead) {
    // With two patterns the third field of the first row is surplus and is ignored, and the tab
    // that ends the second row does not count as a field. Binary mode keeps the \r characters as
    // written.
    std::ofstream(file_, std::ios::binary) << "1 0\r\n0 1\r\n\r\n\r\n0.00,0.00\t1.25,-0.50\t9.99,9.99\r\n-1.25,0.50\t0.00,0.00\t\r\n";
    MatchingOffsets m;
    ASSERT_EQ(ReadMatchingOffsets(file_, 2, true, m), OffsetsRead::Read);
    EXPECT_EQ(m.A0(1, 2), 1.25f);
    EXPECT_EQ(m.A1(1, 2), -0.5f);
    EXPECT_EQ(m.A0(2, 1), -1.25f);
}

TEST_F(OffsetsFile, AShortRowFailsAndKeepsTheRowsAbove) {
    Generate(6, 4, 5);
    MatchingOffsets m;
    const OffsetsRead r = ReadMatchingOffsets(file_, 6, true, m);
    EXPECT_EQ(r, OffsetsRead::Failed);
    EXPECT_TRUE(OffsetsMessageDue(r));
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 6; ++j) EXPECT_EQ(m.A0(i, j), a0_[static_cast<std::size_t>((i - 1) * 6 + j - 1)]);
    // The rows below the short one are never filled and keep the zeros they were sized with.
    for (int i = 5; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) EXPECT_EQ(m.A0(i, j), 0.0f);
}

// Each second row breaks its first field in another way: no comma, no number before the comma,
// nothing after it, or a stray character behind the second number. The good first row must survive
// in each case.
TEST_F(OffsetsFile, BadFieldsFail) {
    struct Case {
        const char* row2;
    } cases[] = {{"1.00 2.00\t0.00,0.00\n"}, {"x,1\t0.00,0.00\n"}, {"1.00,\t0.00,0.00\n"}, {"1.00,2.00;\t0.00,0.00\n"}};
    for (const Case& c : cases) {
        std::ofstream(file_, std::ios::binary) << "1 0\n0 1\n\n\n0.00,0.00\t0.50,0.25\n" << c.row2;
        MatchingOffsets m;
        EXPECT_EQ(ReadMatchingOffsets(file_, 2, true, m), OffsetsRead::Failed) << c.row2;
        EXPECT_EQ(m.A0(1, 2), 0.5f);
    }
}

TEST_F(OffsetsFile, CountAndSwitchAreTestedInTheirOrder) {
    MatchingOffsets m;
    EXPECT_EQ(ReadMatchingOffsets(file_, 6, true, m), OffsetsRead::NoFile);
    // The missing file is reported before the pattern count is looked at, so one pattern gives
    // NoFile here and TooFewPatterns once the file exists.
    EXPECT_EQ(ReadMatchingOffsets(file_, 1, true, m), OffsetsRead::NoFile);
    Generate(6, 6, 6);
    // One pattern: the message whatever the switch says.
    EXPECT_EQ(ReadMatchingOffsets(file_, 1, false, m), OffsetsRead::TooFewPatterns);
    EXPECT_EQ(ReadMatchingOffsets(file_, 1, true, m), OffsetsRead::TooFewPatterns);
    EXPECT_TRUE(OffsetsMessageDue(OffsetsRead::TooFewPatterns));
    EXPECT_EQ(ReadMatchingOffsets(file_, 6, false, m), OffsetsRead::NotUsed);
    EXPECT_FALSE(OffsetsMessageDue(OffsetsRead::NotUsed));
    EXPECT_TRUE(m.empty());
    // The file ends before its offset rows.
    std::ofstream(file_, std::ios::binary) << "1 0\n0 1\n";
    EXPECT_EQ(ReadMatchingOffsets(file_, 2, true, m), OffsetsRead::Failed);
    // 9 is 3 * 3: the arrays are already sized for two patterns when the missing offset rows make
    // the read fail.
    EXPECT_EQ(m.a0.size(), 9u);
}

TEST(OffsetToolTip, ShortestForms) {
    SetSystemDecimalSeparator(".");
    EXPECT_EQ(OffsetToolTip(1.25f, 0.0f), "Calculated Offset a0: 1.25, a1: 0");
    EXPECT_EQ(OffsetToolTip(-0.1f, 2.0f), "Calculated Offset a0: -0.1, a1: 2");
}

TEST(ShiftedPair, DeclinedShiftTakesTheFallbackMovedByA0) {
    int calls = 0;
    const ProfileShifter declines = [&](std::vector<float>&, float, float&, float&) {
        ++calls;
        return -1;
    };
    // A negative result from the shifter declines the shift. The second profile is then used
    // unchanged, and both ends move by a0 alone: 10 + 1.25 = 11.25 and 20 + 1.25 = 21.25.
    const ShiftedProfile s = ShiftPatternProfile({1, 2, 3}, {4, 5, 6}, 10.0f, 20.0f, 1.25f, 0.0f, declines);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.profile, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(s.start, 11.25f);
    EXPECT_EQ(s.end, 21.25f);
}

TEST(ShiftedPair, ZeroOffsetsSkipTheLibraryAndTheCleanUpStartsAtPointTwo) {
    int calls = 0;
    const ProfileShifter counts = [&](std::vector<float>&, float, float&, float&) { return ++calls, 0; };
    const ShiftedProfile s =
        ShiftPatternProfile({-999.0f, 0.5f, 11.0f, -12.0f, 10.0f, 3.0f}, {}, 5.0f, 6.0f, 0.0f, 0.0f, counts);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(s.profile, (std::vector<float>{-999.0f, 0.5f, 0.5f, 0.5f, 10.0f, 3.0f}));
    EXPECT_EQ(s.start, 5.0f);
}

TEST(ShiftedPair, AcceptedShiftKeepsTheResampledProfile) {
    float seenStart = 0, seenA1 = 0;
    // The shifter receives a start already moved by a0, 10 + 0.5 = 10.5, and changes the profile
    // in place. The result takes that profile but keeps its own range.
    const ProfileShifter doubles = [&](std::vector<float>& p, float a1, float& start, float&) {
        seenStart = start;
        seenA1 = a1;
        for (float& v : p) v *= 2;
        start = 99;  // not used
        return 0;
    };
    const ShiftedProfile s = ShiftPatternProfile({1, 2, 3}, {7, 7, 7}, 10.0f, 20.0f, 0.5f, 0.25f, doubles);
    EXPECT_EQ(seenStart, 10.5f);
    EXPECT_EQ(seenA1, 0.25f);
    EXPECT_EQ(s.profile, (std::vector<float>{2, 4, 6}));
    EXPECT_EQ(s.start, 10.5f);
    EXPECT_EQ(s.end, 20.5f);
}

}  // namespace
