// Processing members of the pattern object that hand their work to the pattern library.

#include <cmath>
#include <limits>
#include <vector>

#include "app/core/edition.h"
#include "app/core/live_options.h"
#include "app/core/pattern.h"
#include "app/core/raman_background.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "pattern/processing_exports.h"
#include "pattern/profile_exports.h"
#include "pattern/unmeasured_ranges.h"

namespace trov::app {

namespace {

void LogFailure(const std::string& text) { WriteReportLine(true, true, text, false, 0); }

// Called from catch handlers, where a second exception would escape the member that is reporting
// the first; a name that cannot be read is logged as empty.
std::string NameForLog(const Pattern& p) {
    try {
        return p.fileName();
    } catch (...) {
        return {};
    }
}

// A number's regional text is kept when it shows a digit, the separator and a digit in that
// order, or is exactly "0", "1" or "-1"; non-finite values never are.
template <class T> bool KeepsPoint(T value) {
    // With a point as the separator, "0.25" and "1" are kept while "12" is not, as no separator
    // follows its first digit.
    if (!std::isfinite(value)) return false;
    const std::string text = RegionalNumberText(value);
    if (text == "0" || text == "1" || text == "-1") return true;
    const char separator = RegionalDecimalSeparator();
    const std::size_t firstDigit = text.find_first_of("0123456789");
    if (firstDigit == std::string::npos) return false;
    const std::size_t at = text.find(separator, firstDigit + 1);
    return at != std::string::npos && text.find_first_of("0123456789", at + 1) != std::string::npos;
}

template <class T> void ZeroUnwrittenPoints(T* values, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i)
        if (!KeepsPoint(values[i])) values[i] = T(0);
}

}  // namespace

// Turns the pattern's axis from angles to d-spacings. A larger angle has a smaller d, so the two
// ends change places, and the gaps and the raw profile have to be mirrored along with them to keep
// x ascending.
Variant Pattern::make_ds() {
    // Both d-spacings are computed before anything is written, so a failure leaves the pattern
    // as it was instead of half converted.
    const float start = StartAngle();
    const float end = EndAngle();
    const Variant oldStartRaw = item("StartAngle_raw");
    const Variant oldEndRaw = item("EndAngle_raw");
    // On success the raw range keeps the angles in force before the conversion; only a failure
    // below puts the former values back.
    item("StartAngle_raw", Variant::R4(start));
    item("EndAngle_raw", Variant::R4(end));
    float newStart = 0.0f;
    float newEnd = 0.0f;
    try {
        newStart = End_d();
        newEnd = Start_d();
    } catch (...) {
        item("StartAngle_raw", oldStartRaw);
        item("EndAngle_raw", oldEndRaw);
        throw;
    }
    StartAngle(newStart);
    EndAngle(newEnd);
    // The ranges where the data were not measured go with the points they hold, which now run
    // from the other end.
    const Variant gaps = item(pattern::kUnmeasuredItem);
    if (IsArray(gaps) && gaps.deref().array()->elementType() == VT_R4 && end != start) {
        const SafeArray& from = *gaps.deref().array();
        std::vector<float> moved(static_cast<std::size_t>(from.count()));
        // The gaps move linearly with the mirrored grid points, not by converting each bound to d.
        // If 10 to 60 becomes 1 to 9, k is 0.16 and a gap of 20 to 30 lands on 7.4 and 5.8;
        // filling the vector from its back stores it as 5.8, 7.4, ascending again. The test for
        // end != start above keeps this division valid.
        const double k = (static_cast<double>(newEnd) - newStart) / (static_cast<double>(end) - start);
        for (std::int32_t i = 0; i < from.count(); ++i)
            moved[moved.size() - 1 - static_cast<std::size_t>(i)] =
                static_cast<float>(newStart + (end - static_cast<double>(from.at<float>(from.lowerBound() + i))) * k);
        item(pattern::kUnmeasuredItem,
             Variant::Array(SafeArray::FromValues(VT_R4, moved.data(), static_cast<std::int32_t>(moved.size()))));
    }
    // The flip has to come before the interpolation, so that the library works on points that
    // already run in the direction of the new range.
    xflip_orig_data();
    Interpolate();
    return Variant();
}

// Mirrors the raw profile alone; a processed profile is not touched here, and a pattern without a
// raw array is left as it is.
void Pattern::xflip_orig_data() {
    Variant data = profile();
    if (!IsArray(data)) return;
    Array_FlipX(&data, data.array()->upperBound());
    profile(data);
}

// Scales the processed profile when there is one and leaves the raw one alone. Only without a
// processed profile is the raw one scaled, and the result then serves as both. Failures are
// swallowed, so the caller cannot tell whether anything was scaled.
void Pattern::Normalise(float target) {
    try {
        Variant processed = ProcessedProfile();
        if (IsArray(processed)) {
            Array_Normalise(&processed, target);
            ProcessedProfile(processed);
            return;
        }
        Variant raw = profile();
        if (!IsArray(raw)) return;
        Array_Normalise(&raw, target);
        profile(raw);
        if (!IsArray(ProcessedProfile())) ProcessedProfile(raw);
    } catch (...) {
    }
}

// Differs from Normalise in two ways: the points of a processed profile whose regional text fails
// KeepsPoint become 0, and the profile is stored even when the scaling failed. Points taken from
// the raw profile are not put through that test.
void Pattern::Normalise_Save(float target) {
    Variant processed = ProcessedProfile();
    if (IsArray(processed)) {
        // Scaling and zeroing have separate try blocks, so a failed scaling does not keep the
        // zeroing from running.
        try {
            Array_Normalise(&processed, target);
        } catch (...) {
        }
        // Every point is tested, however long the profile.
        try {
            SafeArray& a = *processed.array();
            if (a.elementType() == VT_R4) ZeroUnwrittenPoints(a.data<float>(), a.count());
            else if (a.elementType() == VT_R8) ZeroUnwrittenPoints(a.data<double>(), a.count());
        } catch (...) {
        }
        ProcessedProfile(processed);
        return;
    }
    Variant raw = profile();
    if (!IsArray(raw)) return;
    try {
        Array_Normalise(&raw, target);
    } catch (...) {
    }
    profile(raw);
    ProcessedProfile(raw);
}

// The spikes are taken out of the raw profile. A processed profile that already exists keeps its
// values here, and is also kept as "Spiked Profile". A failure is logged and not passed on, so a
// pipeline that calls this goes on with its next step.
void Pattern::Raman_despike() {
    try {
        item("Spiked Profile", ProcessedProfile());
        Variant raw = profile();
        if (!IsArray(raw)) return;
        RamanRemoveSpikes(&raw, raw.array()->upperBound(), 5);
        profile(raw);
        if (!IsArray(ProcessedProfile())) ProcessedProfile(raw);
    } catch (...) {
        LogFailure("Unable to remove Raman cosmic ray spikes for pattern " + NameForLog(*this));
    }
}

void Pattern::DampPattern(std::int16_t& first, std::int16_t& last, float& value) {
    Damp_Pattern(handle_, first, last, value);
}

void Pattern::Interpolate() {
    // A handle of 0 means the library has no pattern to work on, and the call does nothing; the
    // smoothing and peak search members below keep the same rule.
    if (handle_ != 0) Interpolate_Pattern(handle_);
}

void Pattern::SureSmooth() {
    try {
        float factor = TextToSingle(CurrentLiveOptions().SmoothFactorText());
        // For data type 1, Raman, the factor typed by the user counts a tenth: 30 smooths with 3.
        if (Prefs().ZTdataType == 1) factor /= 10.0f;
        SureSmooth(factor);
    } catch (...) {
        // A factor that is not a number smooths nothing.
    }
}

void Pattern::SureSmooth(float& factor) {
    if (handle_ != 0) SureSmooth_Pattern(handle_, factor);
}

void Pattern::SureSmoothScan(float factor) {
    if (handle_ != 0) SureSmoothScan_Pattern(handle_, factor);
}

// The mode is an output: whatever the caller passes is overwritten with 1, even when there is no
// handle and no search runs.
void Pattern::PeakSearch(float threshold, std::int16_t& mode) {
    mode = 1;
    if (handle_ != 0) PeakSearch_Pattern(handle_, threshold, 1);
}

// The type of the result tells the outcomes apart: Empty without a handle, a single with the
// library's result, and a 16-bit 0 when the call failed.
Variant Pattern::AmorphousModel(bool subtract) {
    if (handle_ == 0) return Variant();
    try {
        const Settings& s = Prefs();
        const std::int32_t flags = 2 + (subtract ? 1 : 0);
        return Variant::R4(Amorphous_Model(handle_, flags, s.BGwindowSize, 1.01f, s.BGRetryWindowSize, s.BGMaxRetries,
                                           s.BGRetryFactor, s.BGInterpFactor, s.BGDegreesPerSeg, s.BGOverlapDegrees));
    } catch (...) {
        return Variant::I2(0);
    }
}

// A tolerance of 0 or less stands for the one in the settings, which is written back through the
// reference. A caller that wants to keep its own value must pass a copy, as ModelBackground does.
void Pattern::BackgroundModel(bool subtract, float& jumpTolerance) {
    if (handle_ == 0) return;
    const Settings& s = Prefs();
    if (jumpTolerance <= 0.0f) jumpTolerance = s.BGJumpTolerance;
    // The braces fill the fields by position, so the order here, in the settings and in the strict
    // values below must stay the same.
    struct {
        float window, retryWindow, maxRetries, retryFactor, interpFactor, degreesPerSeg, overlap;
    } p{s.BGwindowSize, s.BGRetryWindowSize, s.BGMaxRetries, s.BGRetryFactor,
        s.BGInterpFactor, s.BGDegreesPerSeg, s.BGOverlapDegrees};
    // Strict mode replaces these seven values but not the jump tolerance, which its callers set
    // themselves.
    if (s.ZTdoStrictBG == 1) p = {0.25f, 20.0f, 4.0f, 2.0f, 10.0f, 4.0f, 2.0f};
    const std::int32_t flags = 2 + (subtract ? 1 : 0);
    Background_Model(handle_, flags, p.window, jumpTolerance, p.retryWindow, p.maxRetries, p.retryFactor,
                     p.interpFactor, p.degreesPerSeg, p.overlap);
}

// Works on the processed profile, which must be an array of singles. Any failure is logged and
// leaves "Background Profile" unwritten, so after ClearRun the pipeline finds no result and marks
// the background as not subtracted.
void Pattern::BackgroundRaman() {
    if (handle_ == 0) return;
    try {
        const Variant processed = ProcessedProfile();
        if (!IsArray(processed)) throw ConversionError("Type mismatch");
        const SafeArray& a = *processed.deref().array();
        // The point count is a 16-bit number here.
        const std::int32_t upper = a.upperBound();
        // The upper bound is used as the point count, as it is for an array that starts at 1.
        // Holding it to count() keeps the copy below inside the data; 32767 points are the most it
        // takes.
        if (upper > std::numeric_limits<std::int16_t>::max() || upper < 1 || upper > a.count())
            throw ConversionError("Overflow");
        if (a.elementType() != VT_R4) throw ConversionError("Type mismatch");
        const std::vector<float> copy(a.data<float>(), a.data<float>() + upper);
        std::vector<float> background(static_cast<std::size_t>(upper));
        const Settings& s = Prefs();
        const std::int32_t result =
            RemoveBackground(upper, copy.data(), background.data(), RoundToLong(s.ZTramanBGsub_W), s.ZTramanBGsub_B);
        if (result != 0) throw ConversionError("Background removal failed");
        // The pipeline takes "Background Profile" as the processed profile with its background
        // removed, so the background is subtracted here rather than stored as a curve of its own.
        std::vector<float> subtracted(copy.size());
        for (std::size_t i = 0; i < copy.size(); ++i) subtracted[i] = copy[i] - background[i];
        item("Background Profile", Variant::Array(SafeArray::FromValues(VT_R4, subtracted.data(), upper)));
    } catch (...) {
        LogFailure("Failed to remove Raman background for pattern " + NameForLog(*this));
    }
}

void Pattern::Fourier() {
    if (IsArray(profile())) FourierTransform_Pattern(handle_);
}

// The library leaves its result in an item, which is then made the processed profile. The item is
// read whether or not a transform ran in this call, so a result of an earlier run must be removed
// first, as ClearRun does.
void Pattern::FourierProc() {
    if (IsArray(ProcessedProfile())) FourierTransform_Pattern(handle_);
    const Variant transform = item("Fourier Transform");
    if (IsArray(transform)) ProcessedProfile(transform);
}

// Hands its result over through an item in the same way as FourierProc, and relies on the same
// clearing beforehand.
void Pattern::Derivative(std::int32_t order) {
    if (IsArray(ProcessedProfile())) Derivative_Pattern(handle_, order);
    const Variant derivative = item("Derivative");
    if (IsArray(derivative)) ProcessedProfile(derivative);
}

}  // namespace trov::app
