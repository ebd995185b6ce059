#pragma once
// The items of the README's "What it does not do" that state what runs give, read out of
// README.md: the cases of stated_limits_test.cpp run what each says and check that it states the
// figures the runs gave.

#include <cstdio>
#include <sstream>
#include <string>

#include "app/tests/e2e/e2e.h"

namespace trov::e2e {

// The bold words that open each item the cases check.
inline constexpr const char* kGroupsEstimated = "The number of groups is an estimate.";
inline constexpr const char* kTwoAutomaticCuts = "Tables are cut by two estimates.";
inline constexpr const char* kNoiseFreeSteps = "Noise-free copies at two steps score lower.";
inline constexpr const char* kNoWorkbooks = "No workbooks.";

// The README's item that opens with those bold words ("- **WORDS** ..."), its lines joined by one
// blank each; empty when there is none.
inline std::string ReadmeLimit(const std::string& bold) {
    std::istringstream lines(ReadFile(fs::path(TROV_SOURCE_DIR) / "README.md"));
    std::string text;
    bool in = false;
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(' ');
        if (!in) {
            in = first == 0 && line.rfind("- **" + bold + "**", 0) == 0;
            if (in) text = line;
            continue;
        }
        // The item ends where the next one, a heading or a blank line starts; its sub-list is its own.
        if (first == std::string::npos || first == 0) break;
        text += " " + line.substr(first);
    }
    return text;
}

// A score as the README writes it: two decimals.
inline std::string TwoDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace trov::e2e
