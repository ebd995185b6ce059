/*
 * Keeps a pattern's processing in step with the texts and factors it carries. The recorded states
 * are read into a ProcessingStates, the factors come from the pattern or from a default text, and
 * both go to Reprocess, which hands them to PreprocessPattern. The mask takes another path: it
 * damps the processed profile in place and searches peaks again, without preprocessing. A later
 * Reprocess therefore starts without the mask.
 */
#include "app/database/core/processing_steps.h"

#include <optional>

#include "app/core/numeric_value.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/regional_format.h"
#include "app/core/variant_convert.h"

namespace trov::app {

namespace {

// The order must match both StateOf overloads: 0 is the background, 1 the peaks, 2 the smoothing.
// Reordering one alone would store a state under another step's name.
constexpr const char* kStateItems[3] = {"Background Subtracted", "Peak Searched", "Smoothed"};

int* StateOf(ProcessingStates& s, int i) { return i == 0 ? &s.background : i == 1 ? &s.peaks : &s.smooth; }
int StateOf(const ProcessingStates& s, int i) { return i == 0 ? s.background : i == 1 ? s.peaks : s.smooth; }

// The default text is converted only when the pattern has no numeric override, so an unreadable
// default throws ConversionError only when it is really needed.
float OverrideOr(const Pattern& pattern, const char* name, const std::string& defaultText) {
    if (pattern.exists(name)) {
        if (const std::optional<double> v = NumericValue(pattern.item(name))) return NarrowToSingle(*v);
    }
    return TextToSingle(defaultText);
}

std::optional<float> BoxNumber(const std::string& text) {
    try {
        return TextToSingle(text);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

}  // namespace

ProcessingStates RecordedStates(Pattern& pattern, bool createMissing) {
    ProcessingStates states;
    for (int i = 0; i < 3; ++i) {
        // Only the exact string "True" counts as on. "true", "yes" or a value that is no string
        // reads as off, and an existing item is never rewritten here, even with createMissing.
        if (pattern.exists(kStateItems[i])) {
            const Variant v = pattern.item(kStateItems[i]);
            const Variant& d = v.deref();
            *StateOf(states, i) = d.kind() == VT_BSTR && !d.isArray() && d.bstr().str() == "True" ? 1 : 0;
        } else {
            *StateOf(states, i) = 0;
            if (createMissing) pattern.item(kStateItems[i], Variant::Str(BStr("False")));
        }
    }
    return states;
}

void WriteStates(Pattern& pattern, const ProcessingStates& states) {
    for (int i = 0; i < 3; ++i) {
        // Only 1 is written as "True", so a state of 2 is stored as "False", while Reprocess runs
        // a step for any value other than 0.
        const char* text = StateOf(states, i) == 1 ? "True" : "False";
        // An item that already holds the text stays untouched, so that showing a pattern
        // does not count as changing it.
        if (pattern.exists(kStateItems[i])) {
            const Variant v = pattern.item(kStateItems[i]);
            const Variant& d = v.deref();
            if (d.kind() == VT_BSTR && !d.isArray() && d.bstr().str() == text) continue;
        }
        pattern.item(kStateItems[i], Variant::Str(BStr(text)));
    }
}

float SmoothFactorOf(const Pattern& pattern, const std::string& defaultText) {
    return OverrideOr(pattern, "SmoothFactorOverride", defaultText);
}

float PeakThresholdOf(const Pattern& pattern, const std::string& defaultText) {
    return OverrideOr(pattern, "PeakThreshOverride", defaultText);
}

void Reprocess(Pattern& pattern, float peakThreshold, const ProcessingStates& steps, float smoothFactor,
               float backgroundFactor) {
    PreprocessPattern(true, pattern, peakThreshold, steps.background != 0, steps.smooth != 0, steps.peaks != 0, 0,
                      smoothFactor, backgroundFactor);
}

void ReprocessByOwnSteps(Pattern& pattern, const std::string& peakThresholdText, const std::string& smoothFactorText) {
    // Passing false keeps missing state items missing; they merely count as off.
    const ProcessingStates steps = RecordedStates(pattern, false);
    float threshold = 0.0f, smooth = 0.0f;
    // Each factor has its own try block, so an unreadable text leaves only that factor at 0 and
    // the other is still used.
    try {
        threshold = PeakThresholdOf(pattern, peakThresholdText);
    } catch (const ConversionError&) {
    }
    try {
        smooth = SmoothFactorOf(pattern, smoothFactorText);
    } catch (const ConversionError&) {
    }
    Reprocess(pattern, threshold, steps, smooth, 0.0f);
}

bool MaskProcessedRegion(Pattern& pattern, float xScale, MaskBoxes& boxes, float peakThreshold) {
    std::optional<float> between = BoxNumber(boxes.between);
    std::optional<float> andValue = BoxNumber(boxes.andValue);
    std::optional<float> value = BoxNumber(boxes.value);
    // All three boxes must parse before the boxes or the pattern are touched; this is what lets a
    // false result mean that nothing changed.
    if (!between || !andValue || !value) return false;

    const float start = pattern.StartAngle() * xScale;
    const float end = pattern.EndAngle() * xScale;
    // The boxes are compared in displayed units, so the limits are scaled first. With a range of
    // 10 to 60 and a scale of 1, boxes of 5 and 200 become 10 and 60, in the texts too.
    if (start > *between) {
        between = start;
        boxes.between = RegionalGeneralText(start);
    }
    if (end < *andValue) {
        andValue = end;
        boxes.andValue = RegionalGeneralText(end);
    }
    const Variant processed = pattern.ProcessedProfile();
    // Dividing by xScale goes back to stored x, which is what AngleToIndex is given here.
    std::int32_t first = pattern.AngleToIndex(*between / xScale, processed);
    std::int32_t last = pattern.AngleToIndex(*andValue / xScale, processed);
    const std::int32_t upper = IsArray(processed) ? processed.deref().array()->upperBound() : 0;
    if (first < 2) first = 2;
    if (last >= upper) last = upper - 2;
    float level = *value;
    if (level < -1.0f || level > 1.0f) level = 0.0f;
    std::int16_t from = NarrowToInteger(first);
    std::int16_t to = NarrowToInteger(last);
    pattern.DampPattern(from, to, level);

    // The old list is replaced by a plain 0 before the search, since its indices were found on the
    // profile before damping.
    pattern.peaks(Variant::I2(0));
    std::int16_t mode = 0;
    pattern.PeakSearch(peakThreshold, mode);
    return true;
}

}  // namespace trov::app
