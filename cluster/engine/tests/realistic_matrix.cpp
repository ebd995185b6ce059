/*
 * Builds a lifelike correlation matrix for engine tests from measured powder scans.
 * WriteRealisticCorrelations runs the chain: MeasuredPhases puts the scans on one grid,
 * MixtureProfiles draws noisy mixtures, SpearmanMatrix compares them and CorrelationText lays out
 * the result. Grid positions are plain indices, so all phases must have the same length, and so
 * must all rows.
 */
#include "cluster/engine/tests/realistic_matrix.h"

#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <random>

#include "pattern/io/cif_reader.h"
#include "pattern/io/raw_reader.h"
#include "pattern/io/txt_reader.h"
#include "pattern/pattern_record.h"
#include "platform/fixed_field.h"

namespace fs = std::filesystem;

namespace trovclus::testing {

namespace {

constexpr double kStep = 0.02;

struct Measured {
    double start = 0.0, perDegree = 0.0;
    std::vector<double> y;
};

// A powder file through the pattern library's own reader of its format.
bool Read(const fs::path& file, Measured& m) {
    trov::pattern::PatternRecord record;
    const std::string path = file.string();
    const std::string ext = file.extension().string();
    std::int32_t code = -1;
    if (ext == ".raw") code = trov::pattern::io::LoadRAW(record, path.c_str());
    else if (ext == ".cif") code = trov::pattern::io::LoadCIF(record, path.c_str());
    else code = trov::pattern::io::LoadTXT(record, path.c_str(), 0);
    if (code != 0) return false;
    std::int32_t count = 0;
    const float* y = record.Profile(count);
    if (!y || count < 100 || !(record.PointsPerDegree() > 0.0f)) return false;
    m.start = record.StartAngle();
    m.perDegree = record.PointsPerDegree();
    m.y.assign(y, y + count);
    return true;
}

// Linear interpolation of a profile held on the grid, 0 beyond it.
double At(const std::vector<double>& y, double index) {
    if (index < 0.0 || index > static_cast<double>(y.size() - 1)) return 0.0;
    const auto i = static_cast<std::size_t>(index);
    // The exact last index has no right neighbour to blend with. Elsewhere, index 0.25 on {2, 4}
    // gives 2 * 0.75 + 4 * 0.25 = 2.5.
    if (i + 1 >= y.size()) return y.back();
    const double f = index - static_cast<double>(i);
    return y[i] * (1.0 - f) + y[i + 1] * f;
}

}  // namespace

std::vector<std::vector<double>> MeasuredPhases(const fs::path& folder) {
    // The scans that cover most of 20 to 100 degrees, where the grid lies.
    const char* const kFiles[] = {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "1517474.cif", "xy_text.txt"};
    constexpr double kFirst = 20.0, kLast = 100.0;
    // 80 / 0.02 need not come out as exactly 4000, hence the rounding; counting both ends gives
    // 4001 points.
    const auto points = static_cast<std::size_t>(std::lround((kLast - kFirst) / kStep)) + 1;
    std::vector<std::vector<double>> phases;
    for (const char* name : kFiles) {
        Measured m;
        // One unreadable scan drops them all. The number of phases steers the draws in
        // MixtureProfiles, so a shorter list would give other profiles for the same seed.
        if (!Read(folder / name, m)) return {};
        const double low = *std::min_element(m.y.begin(), m.y.end());
        const double high = *std::max_element(m.y.begin(), m.y.end());
        std::vector<double> p(points, 0.0);
        for (std::size_t k = 0; k < points; ++k) {
            const double x = kFirst + kStep * static_cast<double>(k);
            const double index = (x - m.start) * m.perDegree;
            // Skipped points keep their 0. Scaling the 0 that At returns outside the scan would
            // give a negative value when low is positive, and a flat scan would divide by zero.
            if (index < 0.0 || index > static_cast<double>(m.y.size() - 1) || !(high > low)) continue;
            p[k] = (At(m.y, index) - low) / (high - low);
        }
        phases.push_back(std::move(p));
    }
    return phases;
}

std::vector<std::vector<double>> MixtureProfiles(const std::vector<std::vector<double>>& phases, int n,
                                                 unsigned seed) {
    // The number and order of draws fix the profiles of a seed, so a draw added or moved changes
    // those after it. Another standard library may give other values, as the distributions'
    // algorithms are not prescribed.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const std::size_t count = phases.size(), points = phases.empty() ? 0 : phases[0].size();
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(n), std::vector<double>(points));
    std::vector<double> weight(count), mix(points);
    for (auto& row : rows) {
        // One main phase, now and then a second one, and traces of the others.
        const auto main = static_cast<std::size_t>(u(gen) * static_cast<double>(count)) % count;
        for (std::size_t k = 0; k < count; ++k) weight[k] = u(gen) < 0.35 ? 0.3 * u(gen) : 0.0;
        weight[main] = 1.0;
        // The offset is 1 to 3, so with five phases it misses main; with three it could overwrite
        // the weight of 1. The right side is drawn before the index (C++17), an order to keep if
        // this line is split.
        if (u(gen) < 0.25) weight[(main + 1 + static_cast<std::size_t>(u(gen) * 3.0)) % count] = 0.3 + 0.7 * u(gen);
        // A sample height error of a few hundredths of a degree.
        const double shift = (u(gen) - 0.5) * 0.12 / kStep;
        double top = 0.0;
        for (std::size_t x = 0; x < points; ++x) {
            double v = 0.0;
            for (std::size_t k = 0; k < count; ++k)
                if (weight[k] > 0.0) v += weight[k] * At(phases[k], static_cast<double>(x) - shift);
            mix[x] = v;
            top = std::max(top, v);
        }
        // Counts of a laboratory scan: peaks of 10^4 to 10^5, a background of a few hundred.
        const double counts = 1.0e4 + 9.0e4 * u(gen), background = 400.0 + 1600.0 * u(gen);
        for (std::size_t x = 0; x < points; ++x) {
            // The background of at least 400 keeps the mean positive, as the Poisson distribution
            // needs, even where top is 0.
            const double mean = background + (top > 0.0 ? counts * mix[x] / top : 0.0);
            row[x] = static_cast<double>(std::poisson_distribution<int>(mean)(gen));
        }
    }
    return rows;
}

std::vector<std::vector<double>> SpearmanMatrix(const std::vector<std::vector<double>>& rows) {
    const auto n = static_cast<Eigen::Index>(rows.size());
    const auto points = n > 0 ? static_cast<Eigen::Index>(rows[0].size()) : 0;
    Eigen::MatrixXd ranks(points, n);
    std::vector<std::size_t> order(static_cast<std::size_t>(points));
    for (Eigen::Index i = 0; i < n; ++i) {
        const auto& y = rows[static_cast<std::size_t>(i)];
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(), [&y](std::size_t a, std::size_t b) { return y[a] < y[b]; });
        for (std::size_t a = 0; a < order.size();) {
            std::size_t b = a;
            while (b + 1 < order.size() && y[order[b + 1]] == y[order[a]]) ++b;
            // Ranks start at 1. In {5, 7, 7, 9} the tie runs from a = 1 to b = 2, and both get 0.5
            // * 3 + 1 = 2.5, so the order the sort leaves among equals has no effect.
            const double mean = 0.5 * static_cast<double>(a + b) + 1.0;
            for (std::size_t k = a; k <= b; ++k) ranks(static_cast<Eigen::Index>(order[k]), i) = mean;
            a = b + 1;
        }
        // c is a view of the column, so centring and scaling change ranks itself. Products of such
        // unit columns are the correlations.
        auto c = ranks.col(i);
        c.array() -= c.mean();
        const double norm = c.norm();
        // A constant row is all zeros once centred and stays so, giving 0 against other rows
        // instead of NaN.
        if (norm > 0.0) c /= norm;
    }
    const Eigen::MatrixXd r = ranks.transpose() * ranks;
    std::vector<std::vector<double>> out(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j)
            out[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = i == j ? 1.0 : r(i, j);
    return out;
}

std::string CorrelationText(const std::vector<std::vector<double>>& r) {
    std::string text;
    text.reserve(r.size() * r.size() * 7);
    for (const auto& row : r) {
        for (double v : row) {
            text += trov::FixedF(v, 6, 3);
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

bool WriteRealisticCorrelations(const fs::path& folder, const fs::path& file, int n, unsigned seed) {
    const auto phases = MeasuredPhases(folder);
    // Returning before the file is opened leaves an earlier file untouched.
    if (phases.empty()) return false;
    const std::string text = CorrelationText(SpearmanMatrix(MixtureProfiles(phases, n, seed)));
    std::ofstream out(file, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace trovclus::testing
