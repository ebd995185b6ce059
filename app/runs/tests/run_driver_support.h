#pragma once
// Data folders for runs of the driver: noisy, shifted mixtures of the real patterns written as
// two-column text files (the same names in every folder made from one seed), and a control
// file for them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/core/pattern.h"
#include "pattern/tests/reader_test_support.h"

namespace trov::app::test {

// The raw profiles of the real powder files over one common range (step 0.02 from 22).
struct MixtureParts {
    float start = 22.0f;
    float step = 0.02f;
    std::vector<std::vector<float>> parts;
};

inline MixtureParts RealMixtureParts() {
    MixtureParts m;
    constexpr int kPoints = 2500;
    const std::filesystem::path dir = readertest::RealDataDir();
    for (const char* name : {"Cu3Au-1.raw", "Cu3Au-2.raw", "xy_text.txt", "1517474.cif"}) {
        Pattern p;
        if (p.LoadFromFile((dir / name).string(), "") != 0) continue;
        const Variant v = p.profile();
        if (!v.deref().isArray()) continue;
        const SafeArray& a = *v.deref().array();
        const float first = p.StartAngle(), last = p.EndAngle();
        const std::int32_t n = a.count();
        if (n < 2 || !(last > first) || first > m.start || last < m.start + m.step * (kPoints - 1)) continue;
        const float* y = a.data<float>();
        std::vector<float> part(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const float x = m.start + m.step * static_cast<float>(i);
            const float at = (x - first) / (last - first) * static_cast<float>(n - 1);
            const auto k = std::clamp(static_cast<std::int32_t>(at), 0, n - 2);
            const float f = at - static_cast<float>(k);
            part[static_cast<std::size_t>(i)] = y[k] * (1.0f - f) + y[k + 1] * f;
        }
        m.parts.push_back(std::move(part));
    }
    return m;
}

// Writes count patterns "sample_NN.xy" into the folder: sample j mixes two parts chosen by j in
// proportions set by j, shifted by up to shift points and with relative noise, drawn from seed.
inline void WriteMixtureFolder(const std::filesystem::path& folder, const MixtureParts& m, int count,
                               unsigned seed, int shift, float noise) {
    std::filesystem::create_directories(folder);
    std::mt19937 random(seed);
    std::normal_distribution<float> jitter(0.0f, 1.0f);
    std::uniform_int_distribution<int> offset(-shift, shift);
    const std::size_t kinds = m.parts.size();
    for (int j = 0; j < count; ++j) {
        const std::size_t a = static_cast<std::size_t>(j) % kinds, b = (static_cast<std::size_t>(j) / kinds + a + 1) % kinds;
        const float f = 0.6f + 0.3f * static_cast<float>(j % 3) / 2.0f;
        const int s = shift > 0 ? offset(random) : 0;
        char name[32];
        std::snprintf(name, sizeof name, "sample_%02d.xy", j + 1);
        std::ofstream out(folder / name, std::ios::binary);
        const auto& pa = m.parts[a];
        const auto& pb = m.parts[b];
        const auto n = static_cast<int>(pa.size());
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(std::clamp(i + s, 0, n - 1));
            float y = f * pa[k] + (1.0f - f) * pb[k];
            y = std::max(0.0f, y * (1.0f + noise * jitter(random)));
            out << m.start + m.step * static_cast<float>(i) << " " << y << "\r\n";
        }
    }
}

// A data set as an instrument leaves it: every file its own 2θ range and counting noise.
struct MeasuredSet {
    int count = 0;
    unsigned seed = 1;
    int points = 441;         // per file, at the parts' step
    float first = 35.0f;      // nominal start of every range
    float maxShift = 0.06f;   // of each file's range and, drawn apart, of its peaks
    float height = 1000.0f;   // counts of the highest part point at scale 1
};

// The part's value at x by linear interpolation, its end values beyond its range.
inline float PartAt(const MixtureParts& m, const std::vector<float>& part, double x) {
    const double at = (x - m.start) / m.step;
    const auto last = static_cast<std::int32_t>(part.size()) - 1;
    const auto k = std::clamp(static_cast<std::int32_t>(std::floor(at)), 0, last - 1);
    const double f = std::clamp(at - k, 0.0, 1.0);
    const auto i = static_cast<std::size_t>(k);
    return static_cast<float>(part[i] * (1.0 - f) + part[i + 1] * f);
}

// Writes set.count files "sample_NNNN.xy": each mixes two parts in random shares, scaled in
// intensity by 0.6 .. 1.6, its peaks moved and its range started up to maxShift from the
// nominal ones (each drawn on its own), with Poisson counts; the same files for the same set.
inline void WriteMeasuredFolder(const std::filesystem::path& folder, const MixtureParts& m, const MeasuredSet& set) {
    std::filesystem::create_directories(folder);
    std::mt19937 random(set.seed);
    std::uniform_int_distribution<std::size_t> pick(0, m.parts.size() - 1);
    std::uniform_real_distribution<double> share(0.2, 0.8), scale(0.6, 1.6), shift(-set.maxShift, set.maxShift);
    std::vector<float> top;
    for (const auto& part : m.parts) top.push_back(std::max(1.0f, *std::max_element(part.begin(), part.end())));
    std::string text;
    for (int j = 0; j < set.count; ++j) {
        const std::size_t a = pick(random), other = pick(random);
        const std::size_t b = m.parts.size() < 2 ? a : (a + 1 + other % (m.parts.size() - 1)) % m.parts.size();
        const double f = share(random), s = scale(random), range = shift(random), peaks = shift(random);
        text.clear();
        char line[64];
        for (int i = 0; i < set.points; ++i) {
            const double x = set.first + range + static_cast<double>(m.step) * i;
            const double mean = set.height * s *
                                (f * PartAt(m, m.parts[a], x - peaks) / top[a] +
                                 (1.0 - f) * PartAt(m, m.parts[b], x - peaks) / top[b]);
            std::poisson_distribution<int> counts(std::max(mean, 0.5));
            const int written = std::snprintf(line, sizeof line, "%.4f %d\r\n", x, counts(random));
            text.append(line, static_cast<std::size_t>(written));
        }
        char name[32];
        std::snprintf(name, sizeof name, "sample_%04d.xy", j + 1);
        std::ofstream(folder / name, std::ios::binary) << text;
    }
}

// Writes the first count parts unmixed as "known_NN.xy": the known phases of the mixtures.
inline void WriteKnownFolder(const std::filesystem::path& folder, const MixtureParts& m, std::size_t count) {
    std::filesystem::create_directories(folder);
    for (std::size_t k = 0; k < std::min(count, m.parts.size()); ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "known_%02zu.xy", k + 1);
        std::ofstream out(folder / name, std::ios::binary);
        for (std::size_t i = 0; i < m.parts[k].size(); ++i)
            out << m.start + m.step * static_cast<float>(i) << " " << m.parts[k][i] << "\r\n";
    }
}

// A control file: sets of (type, known-phase folder or empty, data folder), the output folder
// and the last line.
struct ControlSet {
    int type = 0;
    std::string known;
    std::string data;
};
inline void WriteControlFile(const std::filesystem::path& file, const std::vector<ControlSet>& sets,
                             const std::string& output, const std::string& last) {
    std::ofstream out(file, std::ios::binary);
    out << sets.size() << "\r\n";
    for (const ControlSet& s : sets) {
        out << s.type << "\r\n" << (s.known.empty() ? 0 : 1) << "\r\n";
        if (!s.known.empty()) out << "\"" << s.known << "\"\r\n";
        out << "\"" << s.data << "\"\r\n";
    }
    out << "\"" << output << "\"\r\n" << last << "\r\n";
}

}  // namespace trov::app::test
