// bench_fragment_road: PrepareFragmentRun on a header row and 3998 rows x 20 columns, the most
// that the limit allows (best and mean of five), then
// the fragment road on 1000 rows of three planted families, stage by stage.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/core/cluster_program.h"
#include "app/core/edition.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/temp_folder.h"
#include "app/results/fragment_prep/fragment_run_preparation.h"
#include "app/runs/fragment_pipeline.h"
#include "app/runs/recording_run_window.h"
#include "app/shell/program_values.h"

namespace fs = std::filesystem;
using namespace trov::app;
using Steady = std::chrono::steady_clock;

namespace {

double Ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A "Refcode" row and rows of three families around different centres.
void WriteTable(const fs::path& file, int rows, int columns) {
    // The fixed seed makes the table repeatable for a given size, so that timings of different
    // runs compare.
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 0.3);
    std::ofstream out(file, std::ios::binary);
    out << "Refcode";
    for (int c = 1; c <= columns; ++c) out << "\tV" << c;
    out << "\r\n";
    for (int r = 0; r < rows; ++r) {
        const int family = r % 3;
        // The label carries the planted family: row 4 is "F1_4".
        out << "F" << family << "_" << r;
        // A family is high (3.0) in every third column and near 0 elsewhere; family 1 is high in
        // V2, V5 and so on. With noise of 0.3, two families lie ten standard deviations apart in
        // each column where they differ.
        for (int c = 0; c < columns; ++c) out << '\t' << (c % 3 == family ? 3.0 : 0.0) + noise(gen);
        out << "\r\n";
    }
}

// Empties the folder as well as creating it, so that no repeat finds the output of the one before.
fs::path FreshFolder(const fs::path& root, const std::string& name) {
    const fs::path folder = root / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

}  // namespace

int main() {
    const fs::path root = MakePrivateFolder("bench_fragment_road_");
    setenv("TROV_HOME", root.c_str(), 1);
    SetEdition("dTROV", "dTROV");
    SetEditionPatternLimit(4000);
    LoadPreferences();
    // Assigned after LoadPreferences, so that the loaded values cannot replace them.
    Prefs().DBThaveLabels = 1;
    Prefs().DBTusingWeights = 0;
    Prefs().DBThaveVariableNames = 0;
    Program().NumericDataMode = true;
    Program().UnattendedRun = true;

    const fs::path big = root / "table4000.dat";
    // A header row and 3,998 rows: the row count 4,000 that the limit allows.
    WriteTable(big, 3998, 20);
    // Larger than any real time, so the first repeat sets the best.
    double best = 1e300, sum = 0;
    constexpr int kRepeats = 5;
    for (int k = 0; k < kRepeats; ++k) {
        // The folder and the log are made ready before the clock starts; only PrepareFragmentRun
        // itself is timed.
        const fs::path out = FreshFolder(root, "prepare");
        SetRunLogFile(RunLogFileIn(out.string()));
        const auto t0 = Steady::now();
        const std::int16_t result = PrepareFragmentRun(big.string(), out.string() + "/", true);
        const double ms = Ms(Steady::now() - t0);
        // Another result means that the table was not taken as intended, so the program stops
        // before printing a time for it.
        if (result != 4000) {
            std::fprintf(stderr, "PrepareFragmentRun gave %d\n", result);
            return 1;
        }
        best = std::min(best, ms);
        sum += ms;
    }
    std::printf("PrepareFragmentRun, 3998 rows x 20 columns: best %.1f ms, mean %.1f ms\n", best, sum / kRepeats);

    const fs::path table = root / "table1000.dat";
    WriteTable(table, 1000, 20);
    const fs::path out = FreshFolder(root, "road");
    // Both logs move to the new folder before the road starts; until here the run log still points
    // into the "prepare" folder.
    SetRunLogFile(RunLogFileIn(out.string()));
    SetErrorLogFile(ErrorLogFileIn(out.string()));
    SetClusterProgramFolder(fs::path(TROV_DTROV_PROGRAM).parent_path());
    SetClusterWaitTimes(0.05f, 0.5f);
    // The window and the main values are declared before the context that is built on them, so
    // they are destroyed after it.
    RecordingRunWindow window;
    MainWindowValuesOfRun main;
    RunContext context{window, main.Link()};
    context.run.outputFolder = out.string() + "/";
    // Carries the state between the stages: the preparation fills it and the cluster stage
    // receives the same object.
    FragmentRoadResult road;
    auto t0 = Steady::now();
    PrepareFragmentRoad(table.string(), context.run.outputFolder, {}, road);
    const double prepare = Ms(Steady::now() - t0);
    t0 = Steady::now();
    ClusterFragmentRoad(context, table.string(), road);
    const double cluster = Ms(Steady::now() - t0);
    // Checked once for both stages and outside the timed parts; the message gives the two states,
    // which tell the stage that failed.
    if (!road.ok()) {
        std::fprintf(stderr, "the road failed: %d %d\n", road.prepared, road.clustered);
        return 1;
    }
    std::printf("Fragment road, 1000 rows x 20 columns: preparation %.1f ms; cluster stage %.1f ms "
                "(the program's 2 s start-up wait included), %d clusters\n",
                prepare, cluster, road.cluster.clusterCount);
    fs::remove_all(root);
    return 0;
}
