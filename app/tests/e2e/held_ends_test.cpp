// trov_classify on copies of one 2-theta scan cut at other points (its last line left out, its
// first few lines left out) beside another sample's scans. Single
// precision holds 59.98 as 59.9799995 and 5.04 as 5.03999996; the copies are compared point for
// point at the x their files give all the same, and score as the one scan they are.
#include <cstdio>

#include "app/tests/e2e/planted_patterns.h"
#include "app/tests/e2e/sample_run.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace held_ends {

// Narrow peaks (sigma 0.07) on a background of 100 that falls off with the angle.
double Peaks(double x, const std::vector<double>& at) {
    double y = 100 + 4000 / x;
    for (std::size_t k = 0; k < at.size(); ++k)
        y += (2000 - 300 * static_cast<double>(k)) * std::exp(-0.5 * std::pow((x - at[k]) / 0.07, 2));
    return y;
}

class HeldEnds : public E2eTest {
protected:
    SampleRun RunOn(const std::map<std::string, std::string>& files) {
        const fs::path data = Work() / "scans", output = Work() / "scans_out";
        for (const auto& [name, text] : files) WriteFile(data / name, text);
        WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
        auto process = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 180);
        EXPECT_EQ(process->Status(), 0) << process->Out() << process->Err();
        return ReadSampleRun(output, process->Out());
    }
};

// A sample's 5 to 60 degree scan at 0.02 without counting noise, as "x y" lines: the background
// is flat where the peaks are far, so that a point moved off its x shows at once.
std::vector<std::string> Scan(const std::vector<double>& peaks) {
    std::vector<std::string> lines;
    char line[64];
    for (int i = 0; i <= 2750; ++i) {
        const double x = 5 + 0.02 * i;
        std::snprintf(line, sizeof line, "%.2f %.0f\n", x, Peaks(x, peaks));
        lines.push_back(line);
    }
    return lines;
}

// The lines from..to (0-based, to excluded) as one text.
std::string Lines(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t k = from; k < to; ++k) text += lines[k];
    return text;
}

TEST_P(HeldEnds, CopiesOfOneScanCutAtOtherPointsScoreAsTheScanTheyAre) {
    const std::vector<std::string> a = Scan({12.3, 20.1, 27.5, 33.3, 45.2, 52.8});
    const std::vector<std::string> b = Scan({14.7, 23.9, 31.1, 38.6, 49.4, 57.1});
    const std::size_t all = a.size();
    // The cuts: all of it, its last line left out (ends at 59.98), its first 2 or 3 lines left
    // out (starts at 5.04, or 5.06 and ends at 59.98).
    const std::map<std::string, std::pair<std::size_t, std::size_t>> cuts = {
        {"whole", {0, all}}, {"lastless", {0, all - 1}}, {"from504", {2, all}}, {"from506", {3, all - 1}}};
    std::map<std::string, std::string> files;
    for (const auto& [cut, lines] : cuts) {
        files["a_" + cut + ".xy"] = Lines(a, lines.first, lines.second);
        files["b_" + cut + ".xy"] = Lines(b, lines.first, lines.second);
    }
    const SampleRun run = RunOn(files);
    ASSERT_EQ(run.stored.size(), files.size()) << run.log;
    // Two samples, two groups.
    EXPECT_EQ(run.groups.size(), 2u) << run.log;
    for (const char* sample : {"a_", "b_"}) {
        const std::string whole = sample + std::string("whole.xy");
        // The same points at the same x: only the background fitted over one more point differs.
        EXPECT_GT(run.Similarity(whole, sample + std::string("lastless.xy")), 0.98);
        for (const auto& [cut, lines] : cuts) {
            const std::string name = sample + cut + ".xy";
            SCOPED_TRACE(name);
            EXPECT_TRUE(run.Together(whole, name));
            EXPECT_FALSE(run.Together(whole, (sample[0] == 'a' ? "b_" : "a_") + cut + ".xy"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Build, HeldEnds, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace held_ends
