// The comparison tests of a run as the settings choose them: the peak tests ticked beside the
// profile tests, and the full-profile distance. Weights of the tests switched on that do not sum
// to 1 are refused before the run starts, naming the settings; weights that do run, the
// full-profile distance among them, and a pattern scores 1 against itself.
#include <random>

#include "app/tests/e2e/planted_patterns.h"
#include "app/tests/e2e/sample_run.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace match_settings {

// Two scans of each of three samples, 5 to 40 degrees at 0.02 with counting noise; each sample
// has its own two peaks.
std::map<std::string, std::string> ThreeSamples() {
    std::mt19937 random(136);
    const double peaks[3][2] = {{12.3, 27.5}, {15.8, 33.1}, {20.4, 24.9}};
    std::map<std::string, std::string> files;
    for (int s = 0; s < 3; ++s)
        for (int scan = 1; scan <= 2; ++scan)
            files["s" + std::to_string(s + 1) + "_" + std::to_string(scan) + ".xy"] = CountedPoints(
                5.0, 0.02, 1751, 2, [&](double x) { return TwoPeaks(x, peaks[s][0], peaks[s][1]); }, random);
    return files;
}

const std::vector<std::vector<std::string>> kSamples{
    {"s1_1.xy", "s1_2.xy"}, {"s2_1.xy", "s2_2.xy"}, {"s3_1.xy", "s3_2.xy"}};

class MatchSettings : public FolderRunTest {
protected:
    // trov_classify on the three samples with the settings lines given: its status, what it said,
    // and its output folder.
    struct Ended {
        int status = 0;
        std::string said;
        fs::path output;
    };
    Ended Classify(const std::string& name, const std::string& settings) {
        const fs::path data = Work() / "data", output = Work() / (name + "_out");
        if (!fs::exists(data))
            for (const auto& [file, text] : ThreeSamples()) WriteFile(data / file, text);
        WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n" + settings);
        auto process = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 180);
        return {process->Status(), process->Out() + process->Err(), output};
    }
    // A run that must end well, read; each pattern scores 1 against itself, and unless told
    // otherwise the groups are the samples.
    SampleRun Run(const std::string& name, const std::string& settings, bool samples = true) {
        const Ended end = Classify(name, settings);
        EXPECT_EQ(end.status, 0) << name << ": " << end.said;
        if (end.status != 0) return {};
        SampleRun run = ReadSampleRun(end.output, end.said);
        for (std::size_t k = 0; k < run.matrix.size(); ++k) EXPECT_EQ(run.matrix[k][k], 1.0) << name << " " << k;
        if (samples) EXPECT_EQ(SortedJobGroups(end.said), kSamples) << name << ": " << end.said;
        return run;
    }
};

// numpy on the processed profiles the run stored: rows of the mean absolute difference over the
// points where either is above 0, pair by pair.
std::optional<std::vector<std::vector<double>>> Oracle(const fs::path& output, const fs::path& folder) {
    fs::path database;
    for (const auto& entry : fs::directory_iterator(output))
        if (entry.path().filename().string().starts_with("SampleDatabase_")) database = entry.path();
    trov::app::DataArchive samples;
    if (samples.OpenFile(database.string(), false) != 0) return std::nullopt;
    std::string profiles;
    for (std::int32_t i = 1; i <= samples.count(); ++i) {
        for (float v : trov::readertest::Floats(samples.GetPattern(i)->ProcessedProfile())) {
            char number[32];
            std::snprintf(number, sizeof number, "%.9g ", v);
            profiles += number;
        }
        profiles += "\n";
    }
    samples.CloseArchive();
    WriteFile(folder / "profiles.txt", profiles);
    WriteFile(folder / "oracle.py",
              "import sys\nimport numpy as np\n"
              "p = [np.array(l.split(), dtype=np.float32).astype(float) for l in open(sys.argv[1]) if l.strip()]\n"
              "for a in p:\n"
              "    out = []\n"
              "    for b in p:\n"
              "        m = np.maximum(a, b) > 0\n"
              "        out += [np.mean(np.abs(a - b)[m])]\n"
              "    print(' '.join(repr(float(v)) for v in out))\n");
    const auto printed = ScriptOutput(TROV_PYTHON, folder / "oracle.py", {(folder / "profiles.txt").string()});
    if (!printed) return std::nullopt;
    std::vector<std::vector<double>> rows;
    for (const std::string& line : Lines(*printed)) {
        std::istringstream values(line);
        std::vector<double> row;
        for (double v; values >> v;) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

bool NumpyAtHand() { return std::system((std::string(TROV_PYTHON) + " -c 'import numpy' >/dev/null 2>&1").c_str()) == 0; }

// The peak tests ticked beside the profile tests with every weight at 0.5 are refused before the
// run starts, naming each weight; the weights set to sum to 1 run. Before, the run loaded every
// pattern and stopped with "First entry in correlation matrix is not 1.0!".
TEST_P(MatchSettings, PeakTestsWhoseWeightsDoNotSumToOneAreRefusedBeforeTheRunAndRunWhenTheyDo) {
    const Ended refused = Classify("sum2", "ZTma3=1\nZTma4=1\n");
    EXPECT_NE(refused.status, 0);
    for (const std::string part :
         {"Sorry, the patterns of data set 1 (Powder XRD) cannot be compared: the weights of the comparison tests "
          "switched on sum to 2, and they must sum to 1",
          "Spearman 0.5 (ZTw1), Parametric 0.5 (ZTw2), Kol-Smir 0.5 (ZTw3), ParaPeaks 0.5 (ZTw4).",
          "[Advanced] section of \"trov.ini\""})
        EXPECT_TRUE(Holds(refused.said, part)) << part << "\n" << refused.said;
    EXPECT_FALSE(Holds(refused.said, "First entry")) << refused.said;
    // Before it started: nothing was read into a database, no output folder made.
    EXPECT_FALSE(fs::exists(refused.output)) << refused.said;

    Run("quarters", "ZTma3=1\nZTma4=1\nZTw1=0.25\nZTw2=0.25\nZTw3=0.25\nZTw4=0.25\n");
    // The peak tests alone part these samples less well: they only need to run.
    Run("peaks", "ZTma1=0\nZTma2=0\nZTma3=1\nZTma4=1\n", false);
}

// The full-profile distance d enters as the similarity 1 - 2d: alone with weight 1 (numpy on the
// stored profiles the oracle), beside Spearman with weights summing to 1 (half of each test's run
// alone), and switched on with its default weight 0 (as the defaults alone). Before, every such
// run stopped:
// "First entry in correlation matrix is not 1.0!" or, with weight 0, "No membership.dat was
// written". Where the x-axis offsets are fitted the distance is not computed: that is said
// before the run starts.
TEST_P(MatchSettings, TheFullProfileDistanceRunsWithWeightsSummingToOneAndIsRefusedWithOffsets) {
    if (!NumpyAtHand()) GTEST_SKIP() << "numpy is needed under " TROV_PYTHON;
    const SampleRun alone = Run("full", "ZTma1=0\nZTma2=0\nZTma5=1\nZTw5=1\n");
    const SampleRun rank = Run("rank", "ZTma2=0\nZTw1=1\n");
    const SampleRun beside = Run("half", "ZTma2=0\nZTma5=1\nZTw5=0.5\n");
    ASSERT_EQ(alone.names.size(), 6u);
    const auto oracle = Oracle(Work() / "full_out", Work() / "oracle");
    ASSERT_TRUE(oracle && oracle->size() == 6u);
    ASSERT_EQ(beside.names, alone.names);
    ASSERT_EQ(rank.names, alone.names);
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 6; ++j) {
            const double d = (*oracle)[i][j];
            EXPECT_NEAR(alone.matrix[i][j], 1 - 2 * d, 2e-4) << alone.names[i] << " " << alone.names[j];
            EXPECT_NEAR(beside.matrix[i][j], 0.5 * rank.matrix[i][j] + 0.5 * alone.matrix[i][j], 2e-4) << i << " " << j;
        }
    EXPECT_TRUE(Holds(beside.log, "Full profile distance calculation test, with weight 0.5\r\n")) << beside.log;

    const SampleRun defaults = Run("defaults", "");
    const SampleRun weightless = Run("weightless", "ZTma5=1\n");
    EXPECT_EQ(weightless.matrix, defaults.matrix);

    const Ended offsets = Classify("offsets", "ZTma1=0\nZTma2=0\nZTma5=1\nZTw5=1\n[Multi]\nMTdefaultProcessing_calcXshift_PXRD=1\n");
    EXPECT_NE(offsets.status, 0);
    EXPECT_TRUE(Holds(offsets.said, "the full-profile distance (ZTma5=1) is not computed where the x-axis offsets are "
                                    "fitted, as the data set's x-shift calculation asks"))
        << offsets.said;
    EXPECT_FALSE(fs::exists(offsets.output)) << offsets.said;
}

}  // namespace match_settings

namespace {

using namespace match_settings;

std::string MatchSettingsTree(const ::testing::TestParamInfo<std::string>& info) { return info.param; }
INSTANTIATE_TEST_SUITE_P(Build, MatchSettings, ::testing::Values("build"), MatchSettingsTree);

}  // namespace
