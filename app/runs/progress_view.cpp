/*
 * Gathers what the progress view needs to draw one pattern and works out the run window's control
 * sizes after a resize. The request is filled from the pattern's arrays and items in one pass, and
 * the layout is arithmetic on a copy, so nothing is kept between calls.
 */
#include "app/runs/progress_view.h"

#include "app/core/helpers.h"
#include "app/core/numeric_value.h"
#include "app/core/variant_convert.h"

namespace trov::app {

namespace {

// Both bounds are inclusive, so an array from 0 to 2 gives three values; an unsupported element
// type gives none.
std::vector<float> Values(const Variant& v) {
    std::vector<float> out;
    if (!IsArray(v)) return out;
    const SafeArray& a = *v.deref().array();
    for (std::int32_t i = a.lowerBound(); i <= a.upperBound(); ++i) {
        switch (a.elementType()) {
        case VT_R4: out.push_back(a.at<float>(i)); break;
        case VT_R8: out.push_back(static_cast<float>(a.at<double>(i))); break;
        case VT_I2: out.push_back(a.at<std::int16_t>(i)); break;
        case VT_I4: out.push_back(static_cast<float>(a.at<std::int32_t>(i))); break;
        default: return {};
        }
    }
    return out;
}

}  // namespace

ProgressPatternRequest MakeProgressPatternRequest(const Pattern& pattern, std::int32_t number) {
    ProgressPatternRequest r;
    const Variant processed = pattern.ProcessedProfile();
    r.intensities = Values(IsArray(processed) ? processed : pattern.profile());
    r.caption = GetFileNamePart(pattern.fileName());
    if (r.caption.empty()) r.caption = std::to_string(number);
    // Stays 1 unless the item is a number from 0.0001 to 100, which keeps the divisions below away
    // from zero.
    double s = 1.0;
    if (pattern.exists("Scale Factor")) {
        const auto f = NumericValue(pattern.item("Scale Factor"));
        if (f && *f >= 0.0001 && *f <= 100.0) s = *f;
    }
    r.xStart = static_cast<float>(pattern.StartAngle() / s);
    r.xEnd = static_cast<float>(pattern.EndAngle() / s);
    return r;
}

RunWindowLayout ResizedRunWindowLayout(RunWindowLayout l, std::int32_t width, std::int32_t height) {
    if (!(height > 10000 && width > 13000)) return l;
    l.progressWidth = width - 360;
    l.frameWidth = width - 360;
    // Uses the frame width just set: width 14000 with a log of 5000 gives 13640 - 5360 = 8280.
    l.graphWidth = l.frameWidth - (l.logWidth + 360);
    l.frameHeight = height - (l.frameTop + 460);
    l.logHeight = l.frameHeight - 360;
    l.graphHeight = l.logHeight - 460;
    return l;
}

}  // namespace trov::app
