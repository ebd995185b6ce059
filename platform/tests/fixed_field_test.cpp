/*
 * Checks the writing and reading of numbers in fixed-width columns. The writers fill exactly the
 * given width, right aligned, and put asterisks where the number does not fit, so later columns
 * keep their place. The appending form is held to the same output as the one that returns a
 * string.
 */
#include "platform/fixed_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using trov::FixedE;
using trov::FixedF;
using trov::FixedI;

TEST(FixedField, IntegersRightAlignedWithAsterisksOnOverflow) {
    EXPECT_EQ(FixedI(42, 5), "   42");
    EXPECT_EQ(FixedI(-42, 3), "-42");
    EXPECT_EQ(FixedI(12345, 4), "****");
    EXPECT_EQ(FixedI(60, 5, true), "  +60");
    EXPECT_EQ(FixedI(-300, 5, true), " -300");
    EXPECT_EQ(FixedI(0, 5, true), "   +0");
}

TEST(FixedField, FixedPointTable) {
    struct Case { double v; int w, d; const char* want; };
    // 1234.5 with two decimals needs seven characters, so a width of 6 gives asterisks. A small
    // negative value that rounds to zero keeps its sign.
    const Case cases[] = {
        {0.731, 11, 3, "      0.731"},
        {-0.125, 11, 3, "     -0.125"},
        {0.5, 6, 3, " 0.500"},
        {0.5, 4, 3, ".500"},      // the leading zero goes when only that fits
        {-0.5, 5, 3, "-.500"},
        {-0.5, 4, 3, "****"},
        {1234.5, 6, 2, "******"},
        {3.0, 5, 0, "   3."},     // the point stays with no decimals
        {2.345, 8, 2, "    2.35"},
        {1.0f / 3.0f, 10, 5, "   0.33333"},
        {-1e-5, 6, 3, "-0.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FixedF(c.v, c.w, c.d), c.want) << c.v;
}

TEST(FixedField, ExponentForm) {
    EXPECT_EQ(FixedE(1234.5, 12, 6), "0.123450E+04");
    // With its leading zero the number would take 13 characters, so the zero is dropped to fit 12.
    EXPECT_EQ(FixedE(-1234.5, 12, 6), "-.123450E+04");
    EXPECT_EQ(FixedE(0.0, 12, 6), "0.000000E+00");
    // Rounding to four digits carries 0.999996E-02 up to 0.1000E-01, so the exponent has to move
    // too.
    EXPECT_EQ(FixedE(9.99996e-3, 10, 4), "0.1000E-01");
    // An exponent of three digits takes the place of the letter E.
    EXPECT_EQ(FixedE(1e150, 11, 4), " 0.1000+151");
    EXPECT_EQ(FixedE(-1e150, 9, 4), "*********");
}

TEST(FixedField, NonFiniteValuesStayReadable) {
    EXPECT_EQ(FixedF(std::numeric_limits<double>::quiet_NaN(), 6, 2), "   NaN");
    EXPECT_EQ(FixedF(-std::numeric_limits<double>::infinity(), 6, 2), "  -Inf");
    EXPECT_EQ(FixedF(std::numeric_limits<double>::quiet_NaN(), 2, 2), "**");
}

TEST(FixedField, LineBuilder) {
    trov::FixedLine line(" x");
    line.X(2).I(7, 3).F(0.25, 6, 2).A("s");
    EXPECT_EQ(line.str(), " x    7  0.25s");
}

TEST(FixedField, ReadingFields) {
    EXPECT_DOUBLE_EQ(*trov::ReadFixedReal("   1.23456", 5), 1.23456);
    EXPECT_DOUBLE_EQ(*trov::ReadFixedReal("          ", 5), 0.0);
    // Without a written point the last five digits are decimals, so 12345 reads as 0.12345; a
    // written point overrules that count. A blank field reads as 0, and blanks after the sign are
    // skipped.
    EXPECT_DOUBLE_EQ(*trov::ReadFixedReal("     12345", 5), 0.12345);
    EXPECT_DOUBLE_EQ(*trov::ReadFixedReal(" -1.5E+01 ", 5), -15.0);
    EXPECT_DOUBLE_EQ(*trov::ReadFixedReal("  - 2.5   ", 5), -2.5);
    EXPECT_FALSE(trov::ReadFixedReal("   abc    ", 5));
    EXPECT_EQ(*trov::ReadFixedInt("   17"), 17);
    EXPECT_EQ(*trov::ReadFixedInt("     "), 0);
    EXPECT_EQ(*trov::ReadFixedInt("  -3 "), -3);
    EXPECT_FALSE(trov::ReadFixedInt(" 1.5 "));
}

TEST(FixedField, AppendedFieldsAreTheFormattedOnes) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(-1.5, 1.5);
    std::uniform_int_distribution<int> exponent(-4, 7);
    const double ties[] = {0.0005, 0.0015, 2.5, 0.125, -0.0625, 1e-9, -0.0, 999999.5, 0.9995, 123456789.0};
    std::vector<double> values(std::begin(ties), std::end(ties));
    // The fixed seed gives the same values in each run, with sizes up to 1.5e7, so the narrow
    // widths also meet overflow.
    for (int k = 0; k < 20000; ++k) values.push_back(unit(rng) * std::pow(10.0, exponent(rng)));
    for (double v : values)
        for (int width : {1, 4, 6, 7, 10, 12})
            for (int decimals : {0, 1, 3, 5, 9}) {
                // The line starts with a letter to show that the field is added and the text
                // before it kept.
                std::string line = "x";
                trov::AppendFixedF(line, v, width, decimals);
                ASSERT_EQ(line, "x" + FixedF(v, width, decimals)) << v << " " << width << " " << decimals;
            }
    std::string line;
    trov::AppendFixedF(line, std::numeric_limits<double>::quiet_NaN(), 6, 2);
    EXPECT_EQ(line, "   NaN");
}
