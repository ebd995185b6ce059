// trov_classify on text patterns whose steps change: a scan with a region cut out, one whose
// step changes part way, one of random steps, and the real xy_text.txt and a Raman spectrum each
// with a region cut out. Each point stays at its own x: the peaks are stored where the whole
// scan has them, over the range of the whole scan, the pattern is similar to the whole scan, and it
// is grouped with it.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>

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

class UnevenSteps : public FolderRunTest {};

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

// x from first with steps drifting evenly from a to b, n points, as a CCD spectrometer or a
// detector whose channels are not evenly spaced gives them.
std::vector<double> Drifting(double first, double a, double b, int n) {
    std::vector<double> xs{first};
    for (int i = 0; i + 1 < n; ++i) xs.push_back(xs.back() + a + (b - a) * i / (n - 2));
    return xs;
}

// Lines of x written as the format says and counts drawn from y(x) as a detector counts them.
std::string Counted(const std::vector<double>& xs, const char* format, const std::function<double(double)>& y,
                    std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::string text;
    char line[64];
    for (double x : xs) {
        std::poisson_distribution<long> counts(y(x));
        std::snprintf(line, sizeof line, format, x, counts(generator));
        text += line;
    }
    return text;
}

// Bands (centre, height, width) on a sloping background, as a Raman spectrum has them.
double Bands(double x, const std::vector<std::array<double, 3>>& bands) {
    double y = 200 + 0.05 * x;
    for (const auto& [centre, height, width] : bands) y += height * std::exp(-0.5 * std::pow((x - centre) / width, 2));
    return y;
}

// A Raman spectrum from a CCD whose steps drift from 1.2 to 1.8 cm-1, x written as whole numbers,
// beside the same counts with x written to two decimals: each point is used at its own x, so its
// bands stay where the file puts them and it groups with the finely written copy. The same
// spectrum under a line of the laser's power and the exposure is read as it is without.
TEST_P(UnevenSteps, ARamanSpectrumWhoseStepsDriftKeepsItsBandsWhereverXIsRounded) {
    const std::vector<std::array<double, 3>> bands = {{520, 1500, 6}, {1001, 2500, 5}, {1580, 1200, 12}, {2900, 1000, 20}};
    const std::vector<std::array<double, 3>> elsewhere = {{650, 1500, 6}, {1240, 2500, 5}, {1720, 1200, 12}, {3050, 1000, 20}};
    const std::vector<double> ccd = Drifting(100, 1.2, 1.8, 2048);
    auto sample = [&](double x) { return Bands(x, bands); };
    auto other = [&](double x) { return Bands(x, elsewhere); };
    const std::string fine = Counted(ccd, "%.2f %ld\n", sample, 7);
    const RunResult run = RunOn("raman_drift", {
        {"rounded.txt", Counted(ccd, "%.0f %ld\n", sample, 7)},
        {"fine.txt", fine},
        {"fine_laser.txt", "50 10\n" + fine},
        {"other.txt", Counted(ccd, "%.2f %ld\n", other, 11)},
        {"other_again.txt", Counted(ccd, "%.0f %ld\n", other, 13)},
    });
    ASSERT_EQ(run.stored.size(), 5u);
    for (const char* name : {"rounded.txt", "fine.txt"}) {
        SCOPED_TRACE(name);
        const Stored& s = run.stored.at(name);
        EXPECT_NEAR(s.X(0), 100, 1);
        EXPECT_NEAR(s.X(s.y.size() - 1), ccd.back(), 1);
        for (const auto& [centre, height, width] : bands)
            EXPECT_NEAR(s.CentreBetween(centre - 60, centre + 60), centre, 3) << centre;
    }
    // The same counts, read at other x and processed each over its own points: above what two
    // independent draws score (about 0.8).
    EXPECT_GT(run.Similarity("rounded.txt", "fine.txt"), 0.92);
    EXPECT_TRUE(run.Together("rounded.txt", "fine.txt"));
    EXPECT_FALSE(run.Together("rounded.txt", "other.txt"));
    EXPECT_TRUE(run.Together("other.txt", "other_again.txt"));
    // The line above the spectrum is no point of it.
    EXPECT_EQ(run.stored.at("fine_laser.txt").y, run.stored.at("fine.txt").y);
    EXPECT_EQ(run.stored.at("fine_laser.txt").start, run.stored.at("fine.txt").start);
    EXPECT_TRUE(run.Together("fine_laser.txt", "fine.txt"));
    EXPECT_TRUE(Holds(run.log, "In fine_laser.txt 1 line was left out: line 1 \"50 10\" (does not continue the x sequence)."))
        << run.log;
}

// A 2-theta scan as a new user writes one (5 to 60 degrees at 0.02, narrow peaks at 20 and 45)
// and copies of it: under a line of numbers whose first lies before the scan (a step and a count,
// a wavelength and its ratio, a start, step and end), over a last line past its end (a count, an
// x typed wrong), measured with steps drifting from 0.012 to 0.018 degrees written to two and to
// four decimals, and (with peaks of width 0.1) with 33 to 39 degrees cut out. Each copy groups with
// the scan: a line away from the data is left out and named, the drifting scan keeps each point's
// x, and the cut scan the scan's own step.
TEST_P(UnevenSteps, A2ThetaScanIsReadAtItsOwnXWhateverItsHeaderLastLineGapOrSteps) {
    // Peaks of width sigma at a and b on a background of 100.
    auto peaks = [](double a, double b, double sigma) {
        return [=](double x) {
            return 100 + 2000 * std::exp(-0.5 * std::pow((x - a) / sigma, 2)) +
                   1500 * std::exp(-0.5 * std::pow((x - b) / sigma, 2));
        };
    };
    const auto f = peaks(20, 45, 0.07), g = peaks(27, 52, 0.07), narrow = peaks(20, 45, 0.1);
    auto written = [](const std::vector<double>& xs, const char* format, const std::function<double(double)>& y) {
        std::string text;
        char line[64];
        for (double x : xs) {
            std::snprintf(line, sizeof line, format, x, y(x));
            text += line;
        }
        return text;
    };
    const std::vector<double> steps = Steps(5, 0.02, 2751);
    const std::string full = written(steps, "%.2f %.0f\n", f);
    std::vector<double> gap = steps;
    std::erase_if(gap, [](double x) { return x >= 33 - 1e-9 && x <= 39 + 1e-9; });
    const std::vector<double> drifting = Drifting(5, 0.012, 0.018, 3667);
    const std::string notInSequence = " (does not continue the x sequence)";
    struct Copy {
        std::string name, text, note;
    };
    const std::vector<Copy> copies = {
        {"step_count.xy", "0.02 2751\n" + full, "1 line was left out: line 1 \"0.02 2751\"" + notInSequence},
        {"one_ten.xy", "1.0 10\n" + full, "1 line was left out: line 1 \"1.0 10\"" + notInSequence},
        {"two_count.xy", "2 4001\n" + full, "1 line was left out: line 1 \"2 4001\"" + notInSequence},
        {"wavelengths.xy", "1.54060 1.54443 0.5\n5.00 0.02 60.00\n" + full,
         "2 lines were left out: line 1 \"1.54060 1.54443 0.5\"" + notInSequence + "; line 2 \"5.00 0.02 60.00\"" +
             notInSequence},
        {"last_line.xy", full + "70 3\n", "1 line was left out: line 2752 \"70 3\"" + notInSequence},
        {"last_typed.xy", full + "69.80 100\n", "1 line was left out: line 2752 \"69.80 100\"" + notInSequence},
    };
    std::map<std::string, std::string> files = {
        {"full.xy", full},
        {"narrow.xy", written(steps, "%.2f %.0f\n", narrow)},
        {"narrow_gap.xy", written(gap, "%.2f %.0f\n", narrow)},
        {"drift.xy", written(drifting, "%.2f %.0f\n", f)},
        {"drift_fine.xy", written(drifting, "%.4f %.0f\n", f)},
        {"other.xy", written(steps, "%.2f %.0f\n", g)},
        {"other_again.xy", written(steps, "%.2f %.0f\n", [&](double x) { return 0.8 * g(x) + 9; })},
    };
    for (const Copy& copy : copies) files[copy.name] = copy.text;
    const RunResult run = RunOn("two_theta", files);
    ASSERT_EQ(run.stored.size(), files.size());
    const Stored& whole = run.stored.at("full.xy");
    EXPECT_EQ(whole.start, 5);
    EXPECT_EQ(whole.end, 60);
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.name);
        const Stored& s = run.stored.at(copy.name);
        EXPECT_EQ(s.start, 5);
        EXPECT_EQ(s.end, 60);
        EXPECT_EQ(s.y, whole.y);
        EXPECT_GT(run.Similarity("full.xy", copy.name), 0.99);
        EXPECT_TRUE(run.Together("full.xy", copy.name));
        EXPECT_TRUE(Holds(run.log, "In " + copy.name + " " + copy.note + ".")) << run.log;
    }
    EXPECT_GT(run.Similarity("narrow.xy", "narrow_gap.xy"), 0.95);
    EXPECT_TRUE(run.Together("narrow.xy", "narrow_gap.xy"));
    // The cut scan keeps the scan's step of 0.02: its points are the scan's wherever it has them.
    const Stored& cut = run.stored.at("narrow_gap.xy");
    const Stored& uncut = run.stored.at("narrow.xy");
    EXPECT_EQ(cut.start, 5);
    EXPECT_EQ(cut.end, 60);
    EXPECT_EQ(cut.y.size(), uncut.y.size());
    for (std::size_t i = 0; i < cut.y.size() && cut.y.size() == uncut.y.size(); ++i) {
        if (cut.X(i) < 33 - 0.03 || cut.X(i) > 39 + 0.03) {
            EXPECT_EQ(cut.y[i], uncut.y[i]) << cut.X(i);
        }
    }
    for (const char* name : {"drift.xy", "drift_fine.xy"}) {
        SCOPED_TRACE(name);
        const Stored& s = run.stored.at(name);
        EXPECT_NEAR(s.CentreBetween(19, 21), 20, 0.01);
        EXPECT_NEAR(s.CentreBetween(44, 46), 45, 0.01);
        EXPECT_TRUE(run.Together("full.xy", name));
    }
    EXPECT_GT(run.Similarity("drift.xy", "drift_fine.xy"), 0.95);
    EXPECT_FALSE(run.Together("other.xy", "full.xy"));
    EXPECT_FALSE(run.Together("other.xy", "drift.xy"));
    EXPECT_FALSE(Holds(run.log, "In full.xy ")) << run.log;
    EXPECT_FALSE(Holds(run.log, "In narrow_gap.xy ")) << run.log;
    EXPECT_FALSE(Holds(run.log, "In drift.xy ")) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Build, UnevenSteps, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace uneven_steps
