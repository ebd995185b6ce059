/*
 * Prepares what the display and cluster-count tests start from: engine units opened on a result
 * folder, a correlation matrix computed from a measured profile, and a way to run R and read its
 * numbers. The typical path is to feed the same matrix to the engine and to an R script, then turn
 * the script's output into values with Numbers.
 */
#include "cluster/engine/tests/display_test_support.h"
#include "cluster/engine/tests/engine_test_support.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace trovclus::testing {

// Names are relative, so the files land in the current folder, which the caller must have entered
// first.
void OpenDisplayFiles(EngineState& e, int n) {
    e.SizeFor(n);
    e.AmorphousFlags.Resize(n);
    e.Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
    e.Units.Open(kErrorUnit, "errorlog.txt", OpenStatus::Unknown, true);
    e.Units.Open(kMmdsUnit, "mmds.dat", OpenStatus::Unknown);
    e.Units.Open(kScreeUnit, "scree.dat", OpenStatus::Unknown);
    e.Units.Open(kPcaUnit, "pca.dat", OpenStatus::Unknown);
    e.Units.Open(kBriefReportUnit, "brief_report.tmp", OpenStatus::Unknown);
    e.Units.Open(kLongReportUnit, "long_report.tmp", OpenStatus::Unknown);
    e.Units.Open(kPcaNaUnit, "pca_na.dat", OpenStatus::Unknown);
    e.Units.Open(kMmdsNaUnit, "mmds_na.dat", OpenStatus::Unknown);
}

std::vector<std::vector<double>> ProfileWindowCorrelations(int patterns) {
    std::ifstream in(fs::path(TROV_REAL_DATA_DIR) / "xy_text.txt");
    std::vector<double> y;
    // Reading stops at the first pair that does not parse; a missing file leaves y empty and leads
    // to the empty result below.
    double angle = 0.0, count = 0.0;
    while (in >> angle >> count) y.push_back(count);
    constexpr std::size_t kWidth = 1500, kShift = 60;
    // 40 patterns need 1500 + 60 * 40 = 3900 counts.
    if (y.size() < kWidth + kShift * static_cast<std::size_t>(patterns)) return {};
    std::vector<std::vector<double>> windows(static_cast<std::size_t>(patterns));
    for (int p = 0; p < patterns; ++p) {
        auto& w = windows[static_cast<std::size_t>(p)];
        w.assign(y.begin() + static_cast<std::ptrdiff_t>(kShift * static_cast<std::size_t>(p)),
                 y.begin() + static_cast<std::ptrdiff_t>(kShift * static_cast<std::size_t>(p) + kWidth));
        // Centring each window and scaling it to unit length makes the plain dot product below the
        // Pearson correlation. A window must vary, as a constant one has a norm of 0.
        double mean = 0.0;
        for (double v : w) mean += v;
        mean /= static_cast<double>(w.size());
        double norm = 0.0;
        for (double& v : w) {
            v -= mean;
            norm += v * v;
        }
        for (double& v : w) v /= std::sqrt(norm);
    }
    std::vector<std::vector<double>> r(static_cast<std::size_t>(patterns), std::vector<double>(static_cast<std::size_t>(patterns)));
    for (int i = 0; i < patterns; ++i)
        for (int j = 0; j < patterns; ++j) {
            double dot = 0.0;
            for (std::size_t k = 0; k < kWidth; ++k) dot += windows[static_cast<std::size_t>(i)][k] * windows[static_cast<std::size_t>(j)][k];
            r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = std::round(dot * 1000.0) / 1000.0;
        }
    return r;
}

bool RunR(const std::string& script, std::string& output) {
    // With --vanilla, R ignores user and site profiles and saved workspaces, so results do not
    // depend on the machine's setup.
    return RunScript("/usr/bin/Rscript", " --vanilla", ".R", script, output);
}

// Stops at the first token that is not a number, so "1 2 x 3" gives two values; scripts must print
// bare numbers without R's "[1]" prefix.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> values;
    std::istringstream in(text);
    double v = 0.0;
    while (in >> v) values.push_back(v);
    return values;
}

}  // namespace trovclus::testing
