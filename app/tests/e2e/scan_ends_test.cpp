// trov_classify on one sample's 2-theta scans that end at 60, 100, 101, 106, 110, 120 and 125
// degrees beside another sample's, and on a Raman band 20 cm-1 wide above 1000 written as x-y lines
// and as comma-separated pairs. The text readers divide a wide x range down ("Scale Factor"); the
// patterns of a data set are compared at the x their files give whatever factor their readers
// chose: each sample's scans are grouped together, the band is read alike from both files, and the
// run log names no pattern whose x are stored as its file gives them.
#include <cmath>
#include <functional>

#include "app/tests/e2e/planted_patterns.h"
#include "app/tests/e2e/sample_run.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace scan_ends {

// Two narrow peaks (sigma 0.07) on a flat background of 100.
double NarrowPeaks(double x, double a, double b) {
    return 100 + 2000 * std::exp(-0.5 * std::pow((x - a) / 0.07, 2)) +
           1500 * std::exp(-0.5 * std::pow((x - b) / 0.07, 2));
}

class ScanEnds : public E2eTest {
protected:
    SampleRun RunOn(const std::string& folder, const std::map<std::string, std::string>& files, std::string& log) {
        const fs::path data = Work() / folder, output = Work() / (folder + "_out");
        for (const auto& [name, text] : files) WriteFile(data / name, text);
        WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
        auto process = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 180);
        EXPECT_EQ(process->Status(), 0) << process->Out() << process->Err();
        log = ReadFile(output / "TROVlog.txt");
        return ReadSampleRun(output, process->Out());
    }
};

TEST_P(ScanEnds, OneSamplesScansAreGroupedTogetherWhateverTheirEnd) {
    std::map<std::string, std::string> files;
    auto scan = [](double end, double a, double b) {
        return PlantedPoints(5, 0.02, static_cast<int>(std::lround((end - 5) / 0.02)) + 1, 2,
                             [=](int, double x) { return NarrowPeaks(x, a, b); });
    };
    const std::vector<int> ends = {60, 100, 101, 106, 110, 120, 125};
    for (int end : ends) files["s" + std::to_string(end) + ".xy"] = scan(end, 20, 45);
    for (int end : {60, 106, 125}) files["o" + std::to_string(end) + ".xy"] = scan(end, 27, 52);
    std::string log;
    const SampleRun run = RunOn("scans", files, log);
    ASSERT_EQ(run.stored.size(), files.size()) << log;
    for (const auto& [name, stored] : run.stored) {
        SCOPED_TRACE(name);
        const int end = std::stoi(name.substr(1, name.find('.') - 1));
        // Every scan is stored at the x its file gives, as the first of them is.
        EXPECT_EQ(stored.scale, 1);
        EXPECT_NEAR(stored.start, 5, 1e-4);
        EXPECT_NEAR(stored.end, end, 1e-3);
        // Compared over 5 to 60 degrees, where the scans of a sample hold the same points (each
        // processed over its own range).
        const bool same = name[0] == 's';
        EXPECT_EQ(run.Together("s60.xy", name), same);
        if (same) EXPECT_GT(run.Similarity("s60.xy", name), 0.5);
        else EXPECT_LT(run.Similarity("s60.xy", name), 0.3);
        // Stored as its file gives it, whatever its reader divided by: the run log names it nowhere.
        EXPECT_FALSE(Holds(log, "The x of " + name)) << log;
    }
}

// A band from 1000 to 1020 cm-1: the comma-separated reader divides x above 1000 by 100, the x-y
// reader leaves a range of 20 as it is; either way the band is 20 wide and is compared.
TEST_P(ScanEnds, ANarrowBandAbove1000IsReadFromCommaSeparatedPairsAsFromXyLines) {
    auto band = [](double centre, const char* format, double scale) {
        std::string text;
        char line[64];
        for (int i = 0; i <= 100; ++i) {
            const double x = 1000 + 0.2 * i;
            const double y = 200 + 0.5 * (x - 1000) + 4000 * std::exp(-0.5 * std::pow((x - centre) / 0.8, 2));
            std::snprintf(line, sizeof line, format, x, scale * y + 5);
            text += line;
        }
        return text;
    };
    std::string log;
    const SampleRun run = RunOn("bands", {{"band.txt", band(1006, "%.1f %.1f\n", 1)},
                                          {"band.csv", band(1006, "%.1f,%.1f\n", 1)},
                                          {"band_again.csv", band(1006, "%.1f,%.1f\n", 1.3)},
                                          {"other.csv", band(1014, "%.1f,%.1f\n", 1)},
                                          {"other_again.txt", band(1014, "%.1f %.1f\n", 0.8)}},
                                 log);
    EXPECT_FALSE(Holds(log, "covers only")) << log;
    EXPECT_TRUE(Holds(log, "Data Set 1 completed; 5 files loaded out of a possible 5.")) << log;
    ASSERT_EQ(run.stored.size(), 5u) << log;
    const StoredPattern& txt = run.stored.at("band.txt");
    const StoredPattern& csv = run.stored.at("band.csv");
    EXPECT_EQ(csv.scale, txt.scale);
    EXPECT_NEAR(csv.start, txt.start, 1e-3);
    EXPECT_NEAR(csv.end, txt.end, 1e-3);
    EXPECT_EQ(csv.y, txt.y);
    EXPECT_GT(run.Similarity("band.txt", "band.csv"), 0.999);
    EXPECT_TRUE(run.Together("band.txt", "band_again.csv"));
    EXPECT_FALSE(run.Together("band.txt", "other.csv"));
    EXPECT_FALSE(Holds(log, "The x of band.csv")) << log;
    EXPECT_FALSE(Holds(log, "The x of band.txt")) << log;
}

INSTANTIATE_TEST_SUITE_P(Build, ScanEnds, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace scan_ends
