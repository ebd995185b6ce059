#pragma once
// Databases of noisy, shifted mixtures of the real patterns, as the matching benchmarks use
// them: 2,500 points from 22 to 71.98 at 0.02, processed and peak-searched as a run prepares
// patterns for matching. Without the real data folder the components are synthetic peaks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/core/pattern.h"
#include "app/core/preprocess_pattern.h"
#include "pattern/processing_exports.h"

namespace trov::bench {

constexpr std::int32_t kPoints = 2500;
constexpr float kStart = 22.0f;

// The processed profiles of the real files over 22 .. 71.98, where the XRD files overlap.
inline std::vector<std::vector<float>> Components() {
    std::vector<std::vector<float>> out;
    const std::filesystem::path dir = TROV_REAL_DATA_DIR;
    if (std::filesystem::is_directory(dir)) {
        for (const char* name : {"Cu3Au-1.raw", "Cu3Au-2.raw", "xy_text.txt", "1517474.cif"}) {
            app::Pattern p;
            if (p.LoadFromFile((dir / name).string(), "") != 0) continue;
            float jump = 0.0f;
            // Background subtracted and normalised, as a run prepares patterns for matching.
            app::PreprocessPattern(true, p, 0.05f, true, true, false, 0, 1.0f, jump);
            const Variant v = p.ProcessedProfile();
            if (!v.deref().isArray()) continue;
            const SafeArray& a = *v.deref().array();
            const auto first = static_cast<std::int32_t>(std::lround((kStart - p.StartAngle()) * 50.0f));
            if (first < 0 || first + kPoints > a.count()) continue;
            out.emplace_back(a.data<float>() + first, a.data<float>() + first + kPoints);
        }
    }
    if (out.size() < 2) {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> pos(kStart, kStart + 49.0f), height(0.1f, 1.0f), width(0.04f, 0.2f);
        for (int c = 0; c < 4; ++c) {
            std::vector<float> y(kPoints, 0.05f);
            for (int k = 0; k < 15; ++k) {
                const float x0 = pos(random), h = height(random), w = width(random);
                for (std::int32_t i = 0; i < kPoints; ++i) {
                    const float x = kStart + i / 50.0f;
                    y[i] += h * std::exp(-0.5f * (x - x0) * (x - x0) / (w * w));
                }
            }
            out.push_back(std::move(y));
        }
    }
    return out;
}

// Pattern i: two of the components in random proportions, shifted by up to three points,
// with counting noise, normalised, then smoothed and peak-searched as a run processes a pattern.
inline std::unique_ptr<app::Pattern> Mixture(const std::vector<std::vector<float>>& parts, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
    std::uniform_real_distribution<float> share(0.1f, 0.9f);
    std::uniform_int_distribution<int> shift(-3, 3);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    const std::size_t a = pick(random), b = pick(random);
    const float f = share(random);
    const int s = shift(random);
    std::vector<float> y(kPoints);
    float top = 0.0f;
    for (std::int32_t i = 0; i < kPoints; ++i) {
        const std::int32_t k = std::clamp(i + s, 0, kPoints - 1);
        y[i] = f * parts[a][k] + (1.0f - f) * parts[b][k] + noise(random);
        top = std::max(top, y[i]);
    }
    for (float& v : y) v /= top;
    auto p = std::make_unique<app::Pattern>();
    const Variant profile = Variant::Array(SafeArray::FromValues(VT_R4, y.data(), kPoints));
    p->profile(profile);
    p->ProcessedProfile(profile);
    p->StartAngle(kStart);
    p->EndAngle(kStart + (kPoints - 1) / 50.0f);
    p->item("Scale Factor", Variant::I2(1));
    p->item("Ignore", Variant::I2(0));
    p->fileName("mix" + std::to_string(seed) + ".raw");
    float factor = 1.0f;
    p->SureSmooth(factor);
    PeakSearch_Pattern(p->mHandle(), 0.05f, 1);
    p->Normalise(1.0f);
    return p;
}

}  // namespace trov::bench
