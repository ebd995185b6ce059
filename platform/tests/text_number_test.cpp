/*
 * Checks the parsed value and the count of characters taken against a table of texts, then repeats
 * one parse under a locale whose decimal separator is a comma.
 */
#include "platform/text_number.h"

#include <clocale>
#include <gtest/gtest.h>

using trov::ParseLeadingNumber;

TEST(ParseLeadingNumber, ReadsLikeAtofInTheClassicLocale) {
    struct Case {
        const char* text;
        double value;
        std::size_t used;
    } cases[] = {
        {"12abc", 12, 2},     {"abc", 0, 0},      {"  -3.5", -3.5, 6}, {"+4", 4, 2},
        {"1,5", 1, 1},        {".5", 0.5, 2},     {"1e3x", 1000, 3},   {"1e", 1, 1},
        {"", 0, 0},           {"-", 0, 0},        {"\t7\n", 7, 2},     {"+-1", 0, 0},
    };
    for (const Case& c : cases) {
        // 99 matches no expected count, so a call that leaves the count unwritten fails even where
        // 0 is expected.
        std::size_t used = 99;
        EXPECT_DOUBLE_EQ(ParseLeadingNumber(c.text, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
}

TEST(ParseLeadingNumber, IgnoresTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale may overwrite the string it returned.
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
    EXPECT_DOUBLE_EQ(ParseLeadingNumber("2.25"), 2.25);
    std::setlocale(LC_NUMERIC, saved.c_str());
}
