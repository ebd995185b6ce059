/*
 * Checks that the scanner follows fscanf's rules for matching and counting, and that line and
 * integer reads leave the rest of the text for the next call.
 */
#include "views/core/text_scanner.h"

#include <gtest/gtest.h>

namespace trov::views {
namespace {

TEST(TextScanner, ReadsAsFscanfDoes) {
    std::string a, b;
    float f1 = 0, f2 = 0;
    std::int32_t d = 0;
    TextScanner s("x_var y_var\n1.5 -2e1\n7\nrest");
    EXPECT_EQ(s.Scan("%s %s\n%f %f\n%d\n", &a, &b, &f1, &f2, &d), 5);
    EXPECT_EQ(a, "x_var");
    EXPECT_EQ(b, "y_var");
    EXPECT_FLOAT_EQ(f1, 1.5f);
    EXPECT_FLOAT_EQ(f2, -20.0f);
    EXPECT_EQ(d, 7);
    // The newline ending the format skipped all white space, so the token starts at once.
    EXPECT_EQ(s.Token(), "rest");
    EXPECT_EQ(s.Scan("%d", &d), -1);  // end of text before the first conversion
}

TEST(TextScanner, StopsAtTheFirstMismatchAndCountsWhatItStored) {
    std::int32_t a = 0, b = 0;
    EXPECT_EQ(ScanText("3 x", "%d %d", &a, &b), 1);
    EXPECT_EQ(a, 3);
    // Text remains but doesn't match, so the result is 0 and not the -1 of an ended text.
    EXPECT_EQ(ScanText("abc", "%d", &a), 0);
    std::string face;
    long h = 0, w = 0;
    std::uint32_t italic = 0;
    EXPECT_EQ(ScanText("\"Sans Serif\" -13 400 1\n", "\"%[^\"]\" %ld %ld %u\n", &face, &h, &w, &italic), 4);
    EXPECT_EQ(face, "Sans Serif");
    EXPECT_EQ(h, -13);
    EXPECT_EQ(italic, 1u);
    // Width limits, skipped conversions and huge numbers.
    std::string word;
    // %3s takes abc, %*s drops def without counting it, and the number too large for 32 bits stops
    // at the maximum.
    EXPECT_EQ(ScanText("abcdef 99999999999999999999", "%3s%*s %d", &word, &a), 2);
    EXPECT_EQ(word, "abc");
    EXPECT_EQ(a, 2147483647);
    EXPECT_EQ(ScanText("1,5", "%d,%d", &a, &b), 2);
    EXPECT_EQ(b, 5);
}

TEST(TextScanner, LinesKeepTheirLimit) {
    TextScanner s("first line\r\nsecond\nthird");
    EXPECT_EQ(s.ReadLine(), "first line");
    EXPECT_EQ(s.ReadLine(3), "sec");
    EXPECT_EQ(s.ReadLine(), "ond");
    EXPECT_EQ(s.ReadLine(), "third");
    EXPECT_TRUE(s.AtEnd());
    std::string_view v = "  -12x";
    // The view itself moves past the digits it read.
    EXPECT_EQ(ScanLeadingInt(v), -12);
    EXPECT_EQ(v, "x");
    EXPECT_FALSE(ScanLeadingInt(v));
}

}  // namespace
}  // namespace trov::views
