/*
 * Replaces the program's one shared pattern view and draws a pattern into it. A caller first
 * recreates the view under its own owner pointer, then adds patterns with the same pointer; once
 * another owner has taken the view, its additions are ignored.
 */
#include "app/results/viewer_pattern_window.h"

#include <QWidget>

#include <string>
#include <vector>

#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/results/core/peak_grid.h"
#include "app/results/core/view_loaders.h"
#include "app/runs/qt/pattern_view_library.h"
#include "app/runs/shared_pattern_view.h"
#include "platform/automation/variant.h"

namespace trov::app {

namespace {

constexpr int kTwips = 15;  // twips per pixel

// Prefers the processed profile and falls back to the other when it is no array, is empty or holds
// neither floats nor doubles. Doubles are narrowed to float.
std::vector<float> Profile(const Pattern& pattern) {
    for (const Variant& v : {pattern.ProcessedProfile(), pattern.profile()}) {
        const Variant& d = v.deref();
        if (!d.isArray() || !d.array() || d.array()->count() < 1) continue;
        const SafeArray& a = *d.array();
        if (a.elementType() == VT_R4) return std::vector<float>(a.data<float>(), a.data<float>() + a.count());
        if (a.elementType() == VT_R8) return std::vector<float>(a.data<double>(), a.data<double>() + a.count());
    }
    return {};
}

}  // namespace

void RecreateViewerPatternWindow(PatternViewLibrary& views, QWidget* host, int windowWidth, const void* owner) {
    host->show();
    // Destroys the current view whoever owns it, then clears the shared handle so that it does not
    // name a dead window during the creation.
    if (patternViewHandle().handle > 0) views.DestroyOGLWindow(patternViewHandle().handle);
    SetPatternView(0, nullptr);
    // Widths go back to twips: a 1073 pixel host in a 1085 pixel window gives 16095 and 16275.
    views.SetInitialParam1(PatternViewAspect(host->width() * kTwips, windowWidth * kTwips), 0.98f, 0, 0, 0, 0, 0);
    const Settings& s = Prefs();
    const std::int32_t handle =
        views.CreatePatternWindow(host, 0, 0.025f, 1, 1, -1, s.IRs != 0 ? 1 : 0, s.Horiz != 0 ? 1 : 0, 1);
    SetPatternView(handle, owner);
}

void AddViewerPattern(PatternViewLibrary& views, const Pattern& pattern, std::int32_t record, std::int32_t index,
                      const void* owner) {
    if (!OwnsPatternView(owner)) return;
    std::vector<float> y = Profile(pattern);
    if (y.empty()) return;
    std::string name = GetFileNamePart(pattern.fileName());
    if (name.empty()) name = std::to_string(record);
    // Stays 1 when the grid scale cannot be had, leaving the angles as they are; a scale of 2
    // would turn a start of 10 into 5.
    float scale = 1.0f;
    try {
        scale = PeakGridScale(pattern);
    } catch (...) {
    }
    // One zero for each profile point, matching the length passed.
    const std::vector<float> peaks(y.size(), 0.0f);
    views.AddPattern(patternViewHandle().handle, index, index, static_cast<std::int32_t>(y.size()), y.data(), 0,
                     peaks.data(), pattern.StartAngle() / scale, pattern.EndAngle() / scale, name.c_str(), 0);
}

}  // namespace trov::app
