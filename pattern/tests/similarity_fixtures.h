#pragma once
// Patterns for the similarity and matching tests: records made through the record exports,
// synthetic diffraction-like profiles, and the measured profile of the real-data folder.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdlib.h>
#include <sstream>
#include <string>
#include <vector>

#include "pattern/archive_exports.h"
#include "pattern/talvex.h"
#include "pattern/tests/python_tool.h"

namespace trov::test {

// A pattern record owned by the test.
class TestPattern {
public:
    TestPattern() : h(Pattern_New()) {}
    TestPattern(float start, float end, const std::vector<float>& profile, bool processed = true) : TestPattern() {
        SetRange(start, end);
        SetSeries(processed ? "Processed Profile" : "Profile", profile);
    }
    TestPattern(const TestPattern&) = delete;
    TestPattern& operator=(const TestPattern&) = delete;
    ~TestPattern() { Pattern_Destroy(&h); }

    void SetRange(float start, float end) {
        Set("Start Angle", Variant::R4(start));
        Set("End Angle", Variant::R4(end));
    }
    void SetSeries(const char* name, const std::vector<float>& values) {
        Set(name, Variant::Array(SafeArray::FromValues(VT_R4, values.data(), static_cast<std::int32_t>(values.size()))));
    }
    void Set(const char* path, const Variant& v) { Pattern_SetItem(h, path, &v); }

    PatternHandle h;
};

// A diffraction-like profile of n points from start at 50 points per x unit: a few Gaussian
// peaks on a sloping background with noise; the peak list is fixed by the seed.
inline std::vector<float> SyntheticProfile(std::int32_t n, float start, unsigned seed, float shiftUnits = 0.0f,
                                           bool integerCounts = false) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(start, start + n / 50.0f);
    std::uniform_real_distribution<float> height(50.0f, 1000.0f);
    std::uniform_real_distribution<float> width(0.05f, 0.3f);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    struct Peak {
        float x, h, w;
    };
    std::vector<Peak> peaks(12);
    for (auto& p : peaks) p = {position(random), height(random), width(random)};
    std::vector<float> y(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        const float x = start + k / 50.0f - shiftUnits;
        float v = 100.0f - 0.5f * (x - start) + noise(random);
        for (const auto& p : peaks) v += p.h * std::exp(-0.5f * (x - p.x) * (x - p.x) / (p.w * p.w));
        y[static_cast<std::size_t>(k)] = integerCounts ? std::round(v) : v;
    }
    return y;
}

// Intensities of the measured two-column profile "xy_text.txt" (20 to 100 at 0.02); empty when
// the real-data folder is absent.
inline std::vector<float> RealProfile() {
    std::vector<float> y;
    std::ifstream in(std::filesystem::path(TROV_REAL_DATA_DIR) / "xy_text.txt");
    double x = 0, v = 0;
    while (in >> x >> v) y.push_back(static_cast<float>(v));
    return y;
}

// A temporary folder removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/trov_match_XXXXXX";
        path_ = ::mkdtemp(name) ? name : "";
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A new database file in a temporary folder, open for writing.
class TestDatabase {
public:
    TestDatabase() : h(Archive_New()) { Archive_NewFile(h, (folder / "patterns.par").c_str()); }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    ~TestDatabase() { Archive_Destroy(&h); }
    void Add(const TestPattern& p) {
        const std::string name = "p" + std::to_string(++added_);
        Archive_AddPattern(h, p.h, name.c_str());
    }

    TempFolder folder;
    ArchiveHandle h;

private:
    int added_ = 0;
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Whether Debian's Python with numpy and scipy is there for the comparisons.
inline bool HasScipy() { return pattern::testing::PythonHas("numpy, scipy"); }

// Runs a comparison script that reads its data from INPUT (numbers and words, one case a line);
// the numbers it prints, or none when it failed.
inline std::optional<std::vector<double>> RunScipyScript(const std::string& script, const std::string& input) {
    return pattern::testing::RunPython("INPUT = '''" + input + "'''\n" + script);
}

// scipy's Spearman rho and Pearson r of pairs of runs, INPUT holding two lines of numbers a
// pair: rho and r of each pair in turn, or none when the script failed.
inline std::optional<std::vector<double>> ScipySpearmanPearson(const std::string& input) {
    const char* script = R"(
from scipy import stats
lines = [[float(v) for v in l.split()] for l in INPUT.splitlines() if l.strip()]
for a, b in zip(lines[0::2], lines[1::2]):
    print(repr(float(stats.spearmanr(a, b)[0])), repr(float(stats.pearsonr(a, b)[0])))
)";
    return RunScipyScript(script, input);
}

inline std::string FormatFloat(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
}

}  // namespace trov::test
