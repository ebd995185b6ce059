/*
 * Checks that formatting to a string and to a stream follows printf, and that the decimal sign
 * stays a point under a locale that uses a comma.
 */
#include "platform/classic_format.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cstdio>
#include <cstring>
#include <string>

TEST(ClassicFormat, FormatsAsPrintfDoes) {
    EXPECT_EQ(trov::ClassicFormat("%i\t%f\t%.2f %G", 3, 0.5, 1.25, 1e-7), "3\t0.500000\t1.25 1E-07");
    const std::string big(300, 'x');
    // The result has 303 characters, so it must not be cut to a short buffer.
    EXPECT_EQ(trov::ClassicFormat("%s%.1f", big.c_str(), 2.0), big + "2.0");
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(trov::ClassicPrintf(f, "%f", 0.25), 8);
    std::rewind(f);
    char line[32] = {};
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    std::fclose(f);
    EXPECT_STREQ(line, "0.250000");
    EXPECT_EQ(trov::ClassicPrintf(nullptr, "%f", 0.25), -1);
}

TEST(ClassicFormat, PointUnderALocaleWithADecimalComma) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The text setlocale returns may be overwritten by the next call, so it is copied.
    const std::string saved = old ? old : "C";
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        if (!std::setlocale(LC_NUMERIC, name)) continue;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
        if ((comma = std::strchr(buffer, ',') != nullptr)) break;
    }
    if (!comma) {
        std::setlocale(LC_NUMERIC, saved.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    const std::string text = trov::ClassicFormat("%.1f", 0.5);
    // The locale is put back before the check, so a failure cannot leave the comma to later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "0.5");
}
