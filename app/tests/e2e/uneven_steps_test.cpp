// trov_classify on text patterns whose steps change: a scan with a region cut out, one whose
// step changes part way, one of random steps, and the real xy_text.txt and a Raman spectrum each
// with a region cut out. Each point stays at its own x: the peaks are stored where the whole
// scan has them, over the range of the whole scan, the pattern is similar to the whole scan, and it
// is grouped with it.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "app/tests/e2e/sample_run.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace uneven_steps {

using Stored = StoredPattern;
using RunResult = SampleRun;

// x with the decimals given and y(x) with one decimal, a line each.
std::string Points(const std::vector<double>& xs, int decimals, const std::function<double(double)>& y,
                   const char* separator = " ") {
    std::string text;
    char line[96];
    for (double x : xs) {
        std::snprintf(line, sizeof line, "%.*f%s%.1f\n", decimals, x, separator, y(x));
        text += line;
    }
    return text;
}

std::vector<double> Steps(double first, double step, int n) {
    std::vector<double> xs;
    for (int i = 0; i < n; ++i) xs.push_back(first + i * step);
    return xs;
}

std::vector<double> Without(std::vector<double> xs, double from, double to) {
    std::erase_if(xs, [&](double x) { return x >= from - 1e-9 && x <= to + 1e-9; });
    return xs;
}

// Peaks (centre, height, width) on a sloping background, with a ripple that belongs to x itself
// (the same at the same x in every file), as counting noise would be for one measurement.
double Spectrum(double x, const std::vector<std::array<double, 3>>& peaks) {
    double y = 100 + 0.05 * x + static_cast<double>(static_cast<long>(std::lround(x * 100)) * 7919 % 23);
    for (const auto& [centre, height, width] : peaks) y += height * std::exp(-0.5 * std::pow((x - centre) / width, 2));
    return y;
}

class UnevenSteps : public E2eTest {
protected:
    RunResult RunOn(const std::string& folder, const std::map<std::string, std::string>& files) {
        const fs::path data = Work() / folder, output = Work() / (folder + "_out");
        for (const auto& [name, text] : files) WriteFile(data / name, text);
        WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
        auto process = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 120);
        EXPECT_EQ(process->Status(), 0) << process->Out() << process->Err();
        return ReadSampleRun(output, process->Out());
    }
};

TEST_P(UnevenSteps, PlantedPeaksStayAtTheirXWhereverTheStepsChange) {
    const std::vector<std::array<double, 3>> planted = {{20, 5000, 0.1}, {45, 3000, 0.1}};
    const std::vector<std::array<double, 3>> elsewhere = {{27, 4000, 0.1}, {52, 3500, 0.1}};
    auto y = [&](double x) { return Spectrum(x, planted); };
    const std::vector<double> full = Steps(5, 0.02, 2751);
    std::vector<double> steps = Steps(5, 0.01, 300);
    for (double x : Steps(8, 0.1, 521)) steps.push_back(x);
    std::vector<double> random{5};
    std::uint32_t seed = 2024;
    while (random.back() < 60) {
        seed = seed * 1664525u + 1013904223u;
        random.push_back(random.back() + 0.015 + 0.01 * static_cast<double>(seed >> 8) / (1u << 24));
    }
    random.back() = 60;
    const RunResult run = RunOn("planted", {
        {"full.xy", Points(full, 2, y)},
        {"gap.xy", Points(Without(full, 30, 35), 2, y)},
        {"steps.xy", Points(steps, 2, y)},
        {"random.xy", Points(random, 3, y)},
        {"other.xy", Points(full, 2, [&](double x) { return Spectrum(x, elsewhere); })},
        {"other_again.xy", Points(full, 2, [&](double x) { return 0.8 * Spectrum(x, elsewhere) + 9; })},
    });
    ASSERT_EQ(run.stored.size(), 6u);
    // The evenly stepped scan as it stands.
    const Stored& whole = run.stored.at("full.xy");
    EXPECT_EQ(whole.start, 5);
    EXPECT_EQ(whole.end, 60);
    EXPECT_EQ(whole.y.size(), 2751u);
    for (const char* name : {"gap.xy", "steps.xy", "random.xy"}) {
        SCOPED_TRACE(name);
        const Stored& s = run.stored.at(name);
        EXPECT_NEAR(s.start, 5, 1e-4);
        EXPECT_NEAR(s.end, 60, 1e-4);
        EXPECT_NEAR(s.PeakBetween(15, 25), 20, 0.05);
        EXPECT_NEAR(s.PeakBetween(40, 50), 45, 0.05);
        EXPECT_GT(run.Similarity("full.xy", name), 0.5);
        EXPECT_TRUE(run.Together("full.xy", name));
        EXPECT_FALSE(run.Together("other.xy", name));
    }
}

// The real pattern with 50 to 55 degrees cut out, and a Raman spectrum (200 to 3200 cm-1 at 1,
// stored divided by 100) with 1800 to 2600 cm-1 cut out, each beside the whole and a second
// measurement of it and a pattern of its own.
TEST_P(UnevenSteps, AScanWithARegionCutOutIsGroupedWithTheWholeScan) {
    const fs::path real = fs::path(TROV_REAL_DATA_DIR) / "xy_text.txt";
    if (!fs::exists(real)) GTEST_SKIP() << "no real instrument files";
    std::vector<std::pair<std::string, std::string>> points;
    for (const std::string& line : Lines(ReadFile(real))) {
        std::istringstream words(line);
        std::string x, y;
        if (words >> x >> y) points.emplace_back(x, y);
    }
    ASSERT_GT(points.size(), 4000u);
    auto realLines = [&](const std::function<bool(double)>& keep, const std::function<std::string(std::size_t)>& y) {
        std::string text;
        for (std::size_t k = 0; k < points.size(); ++k)
            if (keep(std::stod(points[k].first))) text += points[k].first + " " + y(k) + "\r\n";
        return text;
    };
    auto all = [](double) { return true; };
    auto asWritten = [&](std::size_t k) { return points[k].second; };
    const std::vector<std::array<double, 3>> raman = {
        {520, 3000, 4}, {1001, 5000, 3}, {1350, 1500, 20}, {1580, 2500, 15}, {2900, 2000, 25}};
    const std::vector<std::array<double, 3>> another = {
        {620, 3000, 4}, {1100, 4000, 3}, {1450, 1500, 20}, {1700, 2500, 15}, {3050, 2000, 25}};
    const std::vector<double> wavenumbers = Steps(200, 1, 3001);
    struct Case {
        std::string folder;
        std::map<std::string, std::string> files;
    } cases[] = {
        {"xy_text",
         {{"whole.xy", realLines(all, asWritten)},
          {"cut.xy", realLines([](double x) { return x < 50 || x > 55; }, asWritten)},
          {"again.xy", realLines(all, [&](std::size_t k) { return std::to_string(2 * std::stoi(points[k].second) + static_cast<int>(k * 3 % 11)); })},
          {"other.xy", realLines(all, [&](std::size_t k) { return points[points.size() - 1 - k].second; })}}},
        {"raman",
         {{"whole.txt", Points(wavenumbers, 1, [&](double x) { return Spectrum(x, raman); }, "\t")},
          {"cut.txt", Points(Without(wavenumbers, 1800, 2600), 1, [&](double x) { return Spectrum(x, raman); }, "\t")},
          {"again.txt", Points(wavenumbers, 1, [&](double x) { return 1.3 * Spectrum(x, raman) + 5; }, "\t")},
          {"other.txt", Points(wavenumbers, 1, [&](double x) { return Spectrum(x, another); }, "\t")},
          {"other_again.txt", Points(wavenumbers, 1, [&](double x) { return 0.8 * Spectrum(x, another) + 9; }, "\t")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const RunResult run = RunOn(c.folder, c.files);
        ASSERT_EQ(run.stored.size(), c.files.size());
        const std::string extension = c.files.begin()->first.substr(c.files.begin()->first.find('.'));
        const std::string whole = "whole" + extension, cut = "cut" + extension;
        EXPECT_NEAR(run.stored.at(cut).start, run.stored.at(whole).start, 1e-4);
        EXPECT_NEAR(run.stored.at(cut).end, run.stored.at(whole).end, 1e-4);
        EXPECT_GT(run.Similarity(whole, cut), 0.8);
        EXPECT_TRUE(run.Together(whole, cut));
        EXPECT_TRUE(run.Together(whole, "again" + extension));
        EXPECT_FALSE(run.Together("other" + extension, cut));
    }
}

INSTANTIATE_TEST_SUITE_P(Build, UnevenSteps, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace uneven_steps
