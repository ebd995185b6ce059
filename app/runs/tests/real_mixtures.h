#pragma once
// Samples made of measured patterns: real files resampled to one grid and scaled alike, then
// mixed with counting noise, as the mixture and match-all tests of the run stages use them.

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/core/pattern.h"
#include "app/core/variant_convert.h"
#include "app/matching/tests/matching_test_support.h"
#include "app/matching/tests/real_patterns.h"

namespace trov::app::test {

inline constexpr int kMixturePoints = 1500;
inline constexpr float kMixtureStart = 10.0f;
inline constexpr float kMixtureEnd = 70.0f;

// A real file's profile resampled to kMixturePoints over its own range and scaled to a top of
// 1000 counts (the known phases measured alike); empty when it does not read.
inline std::vector<double> Resampled(const std::string& file) {
    Pattern p;
    if (p.LoadFromFile((RealDataDir() / file).string(), "") != 0) return {};
    const Variant v = p.profile();
    if (!v.deref().isArray() || v.deref().array()->elementType() != VT_R4) return {};
    const std::vector<float> y = ToFloats(v);
    if (y.size() < 100) return {};
    std::vector<double> out(kMixturePoints);
    for (int i = 0; i < kMixturePoints; ++i) {
        const double t = static_cast<double>(i) * static_cast<double>(y.size() - 1) / (kMixturePoints - 1);
        const auto k = std::min(static_cast<std::size_t>(t), y.size() - 2);
        out[static_cast<std::size_t>(i)] = y[k] + (t - static_cast<double>(k)) * (y[k + 1] - y[k]);
    }
    const double top = *std::max_element(out.begin(), out.end());
    for (double& v : out) v *= 1000.0 / top;
    return out;
}

// Counts as measured, processed as a run leaves them: scaled to 1 at the top, with the top
// kept in "maxIntensity".
inline std::unique_ptr<Pattern> MeasuredPattern(const std::vector<float>& y, const std::string& name) {
    auto p = std::make_unique<Pattern>();
    const float top = *std::max_element(y.begin(), y.end());
    std::vector<float> scaled(y);
    for (float& v : scaled) v /= top;
    p->profile(Singles(y));
    p->ProcessedProfile(Singles(scaled));
    p->StartAngle(kMixtureStart);
    p->EndAngle(kMixtureEnd);
    p->fileName(name);
    p->item("longfilename", Variant::Str(BStr("/data/" + name)));
    p->item("maxIntensity", Variant::R4(top));
    return p;
}

// Shares of the references with counting noise, shifted by `shift` points; flat counts of 100
// when every share is 0.
inline std::vector<float> NoisyMixture(const std::vector<std::vector<double>>& refs, const std::vector<double>& shares,
                                       std::mt19937& random, int shift = 0) {
    std::vector<float> y(kMixturePoints);
    bool any = false;
    for (double s : shares) any = any || s != 0;
    for (int i = 0; i < kMixturePoints; ++i) {
        const int k = std::clamp(i + shift, 0, kMixturePoints - 1);
        double mean = 100;
        if (any) {
            mean = 0;
            for (std::size_t j = 0; j < shares.size() && j < refs.size(); ++j)
                mean += shares[j] * refs[j][static_cast<std::size_t>(k)];
        }
        y[static_cast<std::size_t>(i)] = static_cast<float>(std::poisson_distribution<int>(std::max(mean, 0.0))(random));
    }
    return y;
}

}  // namespace trov::app::test
