#pragma once
// Shared set-up of the matching tests: a private $TROV_HOME with the settings' defaults, the
// delivered edition, "." as separator and a scripted prompter; patterns made from the real
// instrument files (read, processed and peak-searched as a run does) and from synthetic peaks;
// databases written from them; and scipy through Debian's interpreter.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/tests/core_test_support.h"
#include "app/matching/tests/real_patterns.h"
#include "app/core/edition.h"
#include "app/core/pattern.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "platform/scripted_prompter.h"

namespace trov::app::test {

namespace fs = std::filesystem;

inline bool HavePythonModule(const std::string& module) {
    const std::string command = std::string(TROV_PYTHON) + " -c 'import " + module + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs a Python script with the given input file and returns what it printed.
inline std::string RunPython(const fs::path& script, const fs::path& input) {
    const std::string command = std::string(TROV_PYTHON) + " '" + script.string() + "' '" + input.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buf[4096];
    while (std::size_t got = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, got);
    pclose(pipe);
    return out;
}

inline Variant Singles(const std::vector<float>& y) {
    return Variant::Array(SafeArray::FromValues(VT_R4, y.data(), static_cast<std::int32_t>(y.size())));
}
inline Variant Longs(const std::vector<std::int32_t>& v) {
    return Variant::Array(SafeArray::FromValues(VT_I4, v.data(), static_cast<std::int32_t>(v.size())));
}
inline std::vector<float> ToFloats(const Variant& v) {
    const SafeArray& a = *v.deref().array();
    return std::vector<float>(a.data<float>(), a.data<float>() + a.count());
}

// A processed pattern of Gaussian peaks (x, height, width) on a flat base at 50 points per x
// unit from start, with its peaks searched by the run's peak search.
inline std::unique_ptr<Pattern> PeakPatternOf(float start, std::int32_t points,
                                              const std::vector<std::array<float, 3>>& peaks, unsigned seed,
                                              float noise = 0.01f) {
    std::mt19937 random(seed);
    std::normal_distribution<float> jitter(0.0f, noise);
    std::vector<float> y(static_cast<std::size_t>(points));
    for (std::int32_t k = 0; k < points; ++k) {
        const float x = start + static_cast<float>(k) / 50.0f;
        float v = 0.05f;
        for (const auto& p : peaks) v += p[1] * std::exp(-0.5f * (x - p[0]) * (x - p[0]) / (p[2] * p[2]));
        y[static_cast<std::size_t>(k)] = v + jitter(random);
    }
    auto p = std::make_unique<Pattern>();
    p->profile(Singles(y));
    p->StartAngle(start);
    p->EndAngle(start + static_cast<float>(points - 1) / 50.0f);
    float jump = 0.0f;
    PreprocessPattern(false, *p, 0.05f, false, false, true, 0, 1.0f, jump);
    return p;
}

// Puts the peak list at the profile points nearest to the given x values.
inline void SetPeaksAt(Pattern& p, const std::vector<float>& xs) {
    std::vector<std::int32_t> idx;
    for (float x : xs) idx.push_back(static_cast<std::int32_t>(std::lround((x - p.StartAngle()) * 50.0f)) + 1);
    p.peaks(Longs(idx));
}

// The core's test set-up with the settings' defaults loaded (the commands read them) and the
// options dialog filled from them afresh.
class MatchingTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        LoadPreferences();
        UnloadOptions();
    }
    void TearDown() override {
        UnloadOptions();
        CoreTest::TearDown();
    }
};

}  // namespace trov::app::test

namespace trov::app::test {

// scipy's Spearman and Pearson correlation of each labelled pair; empty when scipy is missing.
inline std::map<std::string, std::pair<double, double>> ScipyCorrelations(
    const std::vector<std::tuple<std::string, std::vector<float>, std::vector<float>>>& pairs, const fs::path& work) {
    std::map<std::string, std::pair<double, double>> out;
    if (!HavePythonModule("scipy")) return out;
    const fs::path input = work / "pairs.txt";
    {
        std::ofstream f(input);
        f.precision(9);
        for (const auto& [label, a, b] : pairs) {
            f << label << '\t';
            for (float v : a) f << v << ' ';
            f << '\t';
            for (float v : b) f << v << ' ';
            f << '\n';
        }
    }
    std::istringstream lines(RunPython(fs::path(TROV_SOURCE_DIR) / "app/matching/tests/scipy_correlations.py", input));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string label, rs, r;
        std::getline(fields, label, '\t');
        std::getline(fields, rs, '\t');
        std::getline(fields, r, '\t');
        out[label] = {std::stod(rs), std::stod(r)};
    }
    return out;
}

}  // namespace trov::app::test
