#include "app/matching/matching_options.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/core/live_options.h"
#include "app/core/regional_format.h"
#include "app/core/settings.h"

namespace trov::app {

namespace {

std::mutex gSourceMutex;
std::function<std::int32_t()> gSliderSource;

std::int32_t SliderFromSetting(float fraction) {
    if (!std::isfinite(fraction)) return 0;
    return static_cast<std::int32_t>(std::nearbyint(std::clamp(fraction, 0.0f, 1.0f) * 100.0f));
}

}  // namespace

MatchingOptions CurrentMatchingOptions() {
    const Settings& s = Prefs();
    MatchingOptions o;
    o.peakThresholdHundredths = PeakThresholdSlider();
    o.useRawScale = CurrentLiveOptions().UseRawScale() == 1;
    o.calcWeightFractions = s.CalcWT != 0;
    o.zeroedText = RegionalNumberText(s.Zeroed);
    o.matrixToleranceText = RegionalNumberText(s.Wtolerance);
    o.loopsText = std::to_string(s.Loops);
    o.componentText = s.Components;
    o.hideZeroQuant = s.ShowZeroRes != 0;
    o.flipVertical = s.IRs != 0;
    o.useFilenameForDisplay = s.UseFilenameForDisplay;
    return o;
}

std::int32_t PeakThresholdSlider() {
    std::function<std::int32_t()> source;
    {
        std::lock_guard lock(gSourceMutex);
        source = gSliderSource;
    }
    return source ? source() : SliderFromSetting(Prefs().PeakThreshold);
}

void SetPeakThresholdSource(std::function<std::int32_t()> source) {
    std::lock_guard lock(gSourceMutex);
    gSliderSource = std::move(source);
}

std::int32_t ComponentCount(const MatchingOptions& options) {
    const std::optional<double> v = ParseRegionalNumber(options.componentText);
    if (!v || std::fabs(*v) > 2147483647.0) return 6;
    return static_cast<std::int32_t>(std::floor(*v));
}

}  // namespace trov::app
