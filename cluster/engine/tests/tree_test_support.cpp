/*
 * Builds symmetric correlation matrices with ones on the diagonal for tests, either from a seeded
 * generator or from a measured profile, and carries them into the engine. A matrix can be written
 * to a text file for the engine to read, or turned directly into distances for comparison. The
 * generated matrices depend on the seed and on the order of the draws, so reordering loops or
 * adding a draw changes every value after it. Rows count from 0, the engine's matrices from 1.
 */
#include "cluster/engine/tests/tree_test_support.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cluster/engine/files.h"

namespace trovclus::testing {

namespace {

// Linear congruential generator: the state wraps as unsigned arithmetic does, and each draw is a
// multiple of 1/65536 in [0, 1). The low eight bits are dropped because they repeat with short
// periods. From state 1 the next state is 1103527590, whose bits 8 to 23 are 50814, giving about
// 0.775.
struct Lcg {
    unsigned state;
    double Next() {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) & 0xFFFF) / 65536.0;
    }
};

}  // namespace

// Patterns of a cluster are neighbours: sizes {2, 3} give the groups 0, 0, 1, 1, 1. Each pair
// above the diagonal takes one draw and is mirrored. Values lie in 0.85 to 0.95 inside a cluster
// and 0.05 to 0.25 between clusters, so the two ranges can't overlap.
Rows PlantedClusters(const std::vector<int>& sizes, unsigned seed) {
    std::vector<int> group;
    for (std::size_t g = 0; g < sizes.size(); ++g)
        for (int k = 0; k < sizes[g]; ++k) group.push_back(static_cast<int>(g));
    const std::size_t n = group.size();
    Rows r(n, std::vector<double>(n, 1.0));
    Lcg lcg{seed};
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const double v = group[i] == group[j] ? 0.85 + 0.1 * lcg.Next() : 0.05 + 0.2 * lcg.Next();
            r[i][j] = r[j][i] = v;
        }
    return r;
}

// Draws the peaks of a family once, then varies them for each member. Since the matrix is computed
// from actual profiles, its values are consistent with each other, unlike those drawn pair by pair
// in PlantedClusters.
Rows ProfileFamilies(const std::vector<int>& sizes, unsigned seed) {
    constexpr int kPoints = 300, kPeaks = 6;
    constexpr double kWidth = 3.0;
    Lcg lcg{seed};
    auto uniform = [&lcg](double from, double to) { return from + (to - from) * lcg.Next(); };
    std::vector<std::vector<double>> profiles;
    for (int size : sizes) {
        double position[kPeaks], height[kPeaks];
        for (int p = 0; p < kPeaks; ++p) {
            // Centres stay 10 points from the ends, more than three peak widths, so that peaks
            // aren't cut off even when a member shifts them by a point.
            position[p] = uniform(10.0, kPoints - 10.0);
            height[p] = uniform(0.3, 1.0);
        }
        for (int k = 0; k < size; ++k) {
            std::vector<double> y(kPoints, 0.0);
            for (int p = 0; p < kPeaks; ++p) {
                const double at = position[p] + uniform(-1.0, 1.0);
                const double h = height[p] * (1.0 + uniform(-0.3, 0.3));
                for (int x = 0; x < kPoints; ++x) y[static_cast<std::size_t>(x)] += h * std::exp(-0.5 * std::pow((x - at) / kWidth, 2));
            }
            for (double& v : y) v += uniform(-0.02, 0.02);
            profiles.push_back(std::move(y));
        }
    }
    const std::size_t n = profiles.size();
    // Each profile is shifted to mean zero and scaled to unit length. The plain dot product of two
    // profiles below is then their Pearson correlation, with no further division. The sum of
    // squares must be complete before the scaling starts.
    for (auto& y : profiles) {
        double mean = 0.0;
        for (double v : y) mean += v;
        mean /= kPoints;
        double squares = 0.0;
        for (double& v : y) {
            v -= mean;
            squares += v * v;
        }
        for (double& v : y) v /= std::sqrt(squares);
    }
    Rows r(n, std::vector<double>(n, 1.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            double s = 0.0;
            for (int x = 0; x < kPoints; ++x) s += profiles[i][static_cast<std::size_t>(x)] * profiles[j][static_cast<std::size_t>(x)];
            r[i][j] = r[j][i] = s;
        }
    return r;
}

// Each pair takes one draw, scaled to an index: with three values a draw of 0.775 gives 2.325 and
// so index 2. The list must hold at least one value.
Rows FewValues(int n, unsigned seed, const std::vector<double>& values) {
    Rows r(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 1.0));
    Lcg lcg{seed};
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const auto k = static_cast<std::size_t>(lcg.Next() * static_cast<double>(values.size()));
            r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = r[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] =
                values[k < values.size() ? k : values.size() - 1];
        }
    return r;
}

// Reads pairs of numbers and keeps the second of each as the profile. Window w starts at point w *
// step, so windows overlap when step is smaller than length.
Rows ProfileWindows(int count, int length, int step) {
    const std::filesystem::path file = std::filesystem::path(TROV_REAL_DATA_DIR) / "xy_text.txt";
    std::ifstream in(file);
    if (!in) return {};
    std::vector<double> y;
    double a = 0.0, b = 0.0;
    while (in >> a >> b) y.push_back(b);
    // The last window ends at (count - 1) * step + length: 3 windows of 100 points with step 50
    // need 200 points. A shorter profile gives an empty result, as a file that can't be opened
    // does.
    if (static_cast<int>(y.size()) < (count - 1) * step + length) return {};
    Rows r(static_cast<std::size_t>(count), std::vector<double>(static_cast<std::size_t>(count), 1.0));
    auto window = [&](int w, int k) { return y[static_cast<std::size_t>(w * step + k)]; };
    for (int p = 0; p < count; ++p)
        for (int q = p + 1; q < count; ++q) {
            double mp = 0, mq = 0;
            for (int k = 0; k < length; ++k) {
                mp += window(p, k);
                mq += window(q, k);
            }
            mp /= length;
            mq /= length;
            double spq = 0, spp = 0, sqq = 0;
            for (int k = 0; k < length; ++k) {
                const double dp = window(p, k) - mp, dq = window(q, k) - mq;
                spq += dp * dq;
                spp += dp * dp;
                sqq += dq * dq;
            }
            // Rounded to single precision, so that the rows hold exactly the values the engine
            // works with.
            const double v = static_cast<double>(static_cast<float>(spq / std::sqrt(spp * sqq)));
            r[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)] = r[static_cast<std::size_t>(q)][static_cast<std::size_t>(p)] = v;
        }
    return r;
}

void WriteExactMatrix(const std::string& name, const Rows& rows) {
    std::ostringstream out;
    char buf[32];
    for (const auto& row : rows) {
        for (double v : row) {
            // Nine significant digits are enough to give back the same float when read; 0.1 is
            // written as 0.100000001. Fewer could merge or reorder nearly equal correlations.
            std::snprintf(buf, sizeof buf, "%.9g ", static_cast<double>(static_cast<float>(v)));
            out << buf;
        }
        out << "\n";
    }
    std::ofstream(name, std::ios::binary) << out.str();
}

// The error log is opened before the file set, and the state is sized last because that needs the
// pattern count. The status stays local; the caller gets n alone.
void OpenFileSet(EngineState& e, int& n) {
    OPEN_ERRORLOG(e);
    int status = 0;
    OPEN_FILES(e, n, status);
    e.PatternCount = n;
    e.SizeFor(n);
}

// The sign is dropped, so a correlation of -0.9 is as close as 0.9, at distance 0.1. Values are
// narrowed to float before the subtraction, which keeps the arithmetic in single precision.
RealMatrix Distances(const Rows& rows) {
    const int n = static_cast<int>(rows.size());
    RealMatrix d(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            d(i, j) = 1.0f - std::fabs(static_cast<float>(rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]));
    return d;
}

}  // namespace trovclus::testing
