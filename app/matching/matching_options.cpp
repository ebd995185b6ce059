#include "app/matching/matching_options.h"

#include <cmath>
#include <mutex>

#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "app/options/current_options.h"

namespace trov::app {

namespace {

// The options instance is made on first use; comparisons that run on several threads read the
// slider through this lock, so that only one of them can make it.
std::mutex gOptionsMutex;

}  // namespace

MatchingOptions CurrentMatchingOptions() {
    std::lock_guard lock(gOptionsMutex);
    const frmOptions& f = frmOptionsInstance();
    MatchingOptions o;
    o.peakThresholdHundredths = f.sldPeakThreshold.Position();
    o.useRawScale = f.chkUseRawScale.Check() == 1;
    o.calcWeightFractions = f.chkWT.Check() == 1;
    o.zeroedText = f.txtZeroed(0).Text();
    o.matrixToleranceText = f.txtWtolerance.Text();
    o.loopsText = f.txtLoops(0).Text();
    o.componentText = f.txtComponent.Text();
    o.hideZeroQuant = f.chkHideZeroQuant.Check() == 1;
    o.flipVertical = f.chkIR.Check() == 1;
    o.useFilenameForDisplay = Prefs().UseFilenameForDisplay;
    return o;
}

std::int32_t PeakThresholdSlider() {
    std::lock_guard lock(gOptionsMutex);
    return frmOptionsInstance().sldPeakThreshold.Position();
}

std::int32_t ComponentCount(const MatchingOptions& options) {
    const std::optional<double> v = ParseRegionalNumber(options.componentText);
    if (!v || std::fabs(*v) > 2147483647.0) return 6;
    return static_cast<std::int32_t>(std::floor(*v));
}

}  // namespace trov::app
