// trov_classify on replicate scans of 5 to 145 degrees at 0.01 (narrow peaks, counting noise),
// alone in a folder and beside files of other ranges and steps: a 3 to 25 degree scan at 0.02,
// and a spectrum of 200 to 3200 at a step of 1 that its reader divides by 100. What two scans
// score depends on those two files alone, and is as high as their data's resolution gives: the
// wide scans are compared at the file's x (0.02 degrees), not a tenth of it.
#include <random>

#include "app/tests/e2e/planted_patterns.h"
#include "app/tests/e2e/sample_run.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace pair_scores {

// Counting draws of y(x) at first, first + step, ... (n points), "x y" lines, x with the decimals given.
std::string Counted(double first, double step, int n, int decimals, const std::function<double(double)>& y,
                    std::mt19937& random) {
    return PlantedPoints(first, step, n, decimals, [&](int, double x) {
        std::poisson_distribution<int> counts(y(x));
        return static_cast<double>(counts(random));
    });
}

// Twelve narrow peaks (sigma 0.06) at the places given, on a background of 40.
double Peaks(double x, const std::vector<double>& at) {
    double y = 40;
    for (double p : at) y += 600 * std::exp(-0.5 * std::pow((x - p) / 0.06, 2));
    return y;
}

class PairScores : public FolderRunTest {};

TEST_P(PairScores, ReplicateScansScoreTheSameAloneAndBesideFilesOfOtherRangesAndSteps) {
    std::mt19937 random(118);
    std::uniform_real_distribution<double> place(8, 140);
    std::vector<std::vector<double>> samples(3);
    for (auto& peaks : samples)
        for (int k = 0; k < 12; ++k) peaks.push_back(place(random));
    // Two counting draws of each of three samples.
    std::map<std::string, std::string> wide;
    for (std::size_t s = 0; s < samples.size(); ++s)
        for (int draw = 0; draw < 2; ++draw)
            wide["w" + std::to_string(s) + "_" + std::to_string(draw) + ".xy"] =
                Counted(5, 0.01, 14001, 2, [&](double x) { return Peaks(x, samples[s]); }, random);
    std::map<std::string, std::string> narrow = wide, spectrum = wide;
    narrow["narrow.xy"] = Counted(3, 0.02, 1101, 2, [](double x) { return Peaks(x, {7.5, 12.2, 18.9}); }, random);
    spectrum["spectrum.xy"] = Counted(
        200, 1, 3001, 0, [](double x) { return 300 + 5000 * std::exp(-0.5 * std::pow((x - 1000) / 4, 2)); }, random);

    const SampleRun alone = RunOn("alone", wide);
    const SampleRun besideNarrow = RunOn("narrow", narrow);
    const SampleRun besideSpectrum = RunOn("spectrum", spectrum);
    ASSERT_EQ(alone.stored.size(), wide.size()) << alone.log;
    ASSERT_EQ(besideNarrow.stored.size(), narrow.size()) << besideNarrow.log;
    ASSERT_EQ(besideSpectrum.stored.size(), spectrum.size()) << besideSpectrum.log;
    for (const auto& [a, text] : wide)
        for (const auto& [b, other] : wide) {
            if (a >= b) continue;
            SCOPED_TRACE(a + " " + b);
            const double score = alone.Similarity(a, b);
            EXPECT_NEAR(besideNarrow.Similarity(a, b), score, 0.02);
            EXPECT_NEAR(besideSpectrum.Similarity(a, b), score, 0.02);
            // Two draws of one sample's narrow peaks, compared at 0.02 degrees.
            if (a[1] == b[1]) EXPECT_GT(score, 0.8);
            else EXPECT_LT(score, 0.3);
        }
    // Each stored at the x its file gives.
    for (const auto& [name, stored] : alone.stored) EXPECT_EQ(stored.scale, 1) << name;
    EXPECT_NEAR(besideSpectrum.stored.at("spectrum.xy").scale, 0.1, 1e-6);
}

// Two samples, each scanned eight times quickly (0.05 degrees) and eight times slowly (0.02), 5 to
// 60 degrees, peaks of sigma 0.07, counting noise. The quick scans are read onto the 0.02 grid; their
// noise is still judged and smoothed as the noise they hold, so that a quick and a slow scan of a
// sample score as two slow scans of it do, and two quick scans as well.
TEST_P(PairScores, QuickAndSlowScansOfOneSampleScoreAsScansAtOneStepDo) {
    constexpr int kDraws = 8;
    std::mt19937 random(2);
    std::uniform_real_distribution<double> place(8, 57);
    std::map<std::string, std::string> files;
    for (const std::string sample : {"a", "b"}) {
        std::vector<double> peaks;
        for (int k = 0; k < 3; ++k) peaks.push_back(place(random));
        const auto y = [peaks](double x) {
            double v = 100;
            for (double p : peaks) v += 1800 * std::exp(-0.5 * std::pow((x - p) / 0.07, 2));
            return v;
        };
        for (int draw = 0; draw < kDraws; ++draw) {
            files[sample + "_slow" + std::to_string(draw) + ".xy"] = Counted(5, 0.02, 2751, 2, y, random);
            files[sample + "_quick" + std::to_string(draw) + ".xy"] = Counted(5, 0.05, 1101, 2, y, random);
        }
    }
    const SampleRun run = RunOn("steps", files);
    ASSERT_EQ(run.stored.size(), files.size()) << run.log;
    // The mean score of a sample's pairs of scans of the kinds given.
    const auto mean = [&](const std::string& sample, const std::string& kindA, const std::string& kindB) {
        double sum = 0;
        int count = 0;
        for (int i = 0; i < kDraws; ++i)
            for (int j = kindA == kindB ? i + 1 : 0; j < kDraws; ++j, ++count)
                sum += run.Similarity(sample + kindA + std::to_string(i) + ".xy", sample + kindB + std::to_string(j) + ".xy");
        return sum / count;
    };
    for (const std::string sample : {"a", "b"}) {
        SCOPED_TRACE(sample);
        const double slow = mean(sample, "_slow", "_slow");
        EXPECT_GT(slow, 0.6);
        EXPECT_NEAR(mean(sample, "_slow", "_quick"), slow, 0.05);
        EXPECT_NEAR(mean(sample, "_quick", "_quick"), slow, 0.05);
    }
    // Scans of two samples score apart and never share a group.
    for (const auto& [a, text] : files)
        for (const auto& [b, other] : files)
            if (a[0] < b[0]) {
                EXPECT_LT(run.Similarity(a, b), 0.3) << a << " " << b;
                EXPECT_FALSE(run.Together(a, b)) << a << " " << b;
            }
}

// Every file of the folder is read by its reader once: the set's factor no longer needs a pass
// over all of them before they are read and stored. The program's openings of each file are
// counted by strace; beside the reader's, the one look at a text file's first megabyte that tells
// how its commas are written.
TEST_P(PairScores, EachFileIsReadOnce) {
    if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is missing";
    std::mt19937 random(5);
    std::map<std::string, std::string> files;
    for (int k = 0; k < 4; ++k)
        files["s" + std::to_string(k) + ".xy"] =
            Counted(5, 0.02, 2751, 2, [k](double x) { return Peaks(x, {10.0 + k, 30.0 + 2 * k}); }, random);
    const fs::path data = Work() / "once", output = Work() / "once_out", trace = Work() / "trace.txt";
    for (const auto& [name, text] : files) WriteFile(data / name, text);
    WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
    auto process = StartTyped({"/usr/bin/strace", "-f", "-qq", "-e", "trace=openat", "-o", trace.string(),
                               Program("trov_classify").string(), "--output", output.string(), data.string()});
    ASSERT_TRUE(process->Wait(180));
    if (process->Status() != 0 && !fs::exists(output / "correlations.txt"))
        GTEST_SKIP() << "strace cannot follow the program here: " << process->Err();
    const std::string log = ReadFile(trace);
    for (const auto& [name, text] : files) {
        const std::string path = "\"" + (data / name).string() + "\"";
        std::size_t opened = 0;
        for (std::size_t at = log.find(path); at != std::string::npos; at = log.find(path, at + 1)) ++opened;
        EXPECT_EQ(opened, 2u) << name << "\n" << log.substr(0, 4000);
    }
}

INSTANTIATE_TEST_SUITE_P(Build, PairScores, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace pair_scores
