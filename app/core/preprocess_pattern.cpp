/*
 * Runs a pattern through its processing chain: undo an earlier run, normalise, interpolate,
 * subtract the background, smooth and search for peaks. The steps pass their data on through the
 * pattern itself, mostly as its processed profile, and record their outcome in items holding the
 * text "True" or "False". PreprocessPattern guards each step separately and carries on after a
 * failure. PreprocessDatasetPattern has a single guard, so the first exception that reaches it
 * ends the run with a line in the log; it can also mask ranges and finish with a derivative or a
 * Fourier transform.
 */
#include "app/core/preprocess_pattern.h"

#include <cmath>
#include <limits>

#include "app/core/numeric_value.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"

namespace trov::app {

namespace {

// These three names also stand in kRunItems; a name changed in one place only would let an old
// state survive ClearRun.
const char* const kBackgroundSubtracted = "Background Subtracted";
const char* const kSmoothed = "Smoothed";
const char* const kPeakSearched = "Peak Searched";

// Items that processing writes; a run removes them all before it starts, so that nothing of an
// earlier run with other choices survives it.
const char* const kRunItems[] = {
    "Background Profile", "ProcessStatus",   "Peak Searched",   "Background Subtracted", "Smoothed",
    "Spiked Profile",     "Noise Level",     "Derivative",      "Fourier Transform",     "Fourier Counter",
    "Fourier Amount",     "Fourier Datapoints", "BGScale MaxInt",
};

Variant Text(const char* text) { return Variant::Str(BStr(text)); }

void State(Pattern& p, const char* item, bool on) { p.item(item, Text(on ? "True" : "False")); }

// Runs one step; the general pipeline skips a step that fails.
template <class Step> void Skipping(Step&& step) {
    // Nothing is rolled back: what a step wrote before it threw stays in the pattern, and later
    // steps work on that.
    try {
        step();
    } catch (...) {
    }
}

// The range before a non-linear offset shifted it, when the pattern keeps one.
void RestoreRange(Pattern& p) {
    const auto offset = NumericValue(p.item("NLOffset"));
    if (!offset || *offset != 1.0) return;
    const Variant oldStart = p.item("Start Angle Old");
    const Variant oldEnd = p.item("End Angle Old");
    // Without both kept values the current range is the only one there is.
    if (!NumericValue(oldStart) || !NumericValue(oldEnd)) return;
    p.item("Start Angle", oldStart);
    p.EndAngle(ToSingle(oldEnd));
    // Clearing the mark keeps a second run from restoring the old range over one set in the
    // meantime.
    p.item("NLOffset", Variant::I2(0));
}

// With the processed profile emptied, the next normalisation finds no array there and starts again
// from the raw profile.
void ClearRun(Pattern& p) {
    p.ProcessedProfile(Variant());
    p.peaks(Variant());
    for (const char* item : kRunItems) p.RemoveItem(item);
}

// The background step's result becomes the processed profile.
bool TakeBackground(Pattern& p, bool keepScale) {
    // Null here means that no background step delivered a result, and the processed profile then
    // stays as it was.
    const Variant background = p.item("Background Profile");
    if (background.isNull()) return false;
    p.ProcessedProfile(background);
    p.RemoveItem("Background Profile");
    // The subtracted profile's own height, for quantities on the raw scale once it is
    // normalised again.
    if (keepScale) {
        // Has to be measured before the caller normalises again, since the height on the earlier
        // scale is lost after that. The value -999 means there was no numeric array to measure.
        const float largest = LargestElement(background);
        if (largest != -999.0f) p.item("BGScale MaxInt", Variant::R4(largest));
    }
    return true;
}

// BackgroundModel writes the setting into a tolerance of 0 or less. The local variable takes that
// write, so the caller's value goes on meaning "use the setting".
void ModelBackground(Pattern& p, bool subtract, float& jumpTolerance) {
    if (jumpTolerance > 0.0f) {
        p.BackgroundModel(subtract, jumpTolerance);
    } else {
        float useSetting = 0.0f;
        p.BackgroundModel(subtract, useSetting);
    }
}

// The mask limits are in the file's x, while the pattern holds x times its factor. With a factor
// of 10, s is 0.1 and a stored range of 50 to 600 reads as 5 to 60; a mask of 2 to 20 is clipped
// to 5 to 20 and looked up as 50 to 200. Rows whose first value is not 1 are passed over.
void DampMaskedRanges(Pattern& p, const MaskedRanges& ranges) {
    const auto f = NumericValue(p.item("Scale Factor"));
    // A missing factor counts as 1. One that is not a number becomes 0 here, which the next line
    // also turns into a scale of 1.
    const double factor = p.item("Scale Factor").isNull() ? 1.0 : (f ? *f : 0.0);
    const float s = factor <= 0.0 || !std::isfinite(factor) ? 1.0f : static_cast<float>(1.0 / factor);
    for (const auto& row : ranges) {
        if (row[0] != 1.0f) continue;
        float lo = row[1];
        float hi = row[2];
        const float start = p.StartAngle() * s;
        const float end = p.EndAngle() * s;
        if (start > lo) lo = start;
        if (end < hi) hi = end;
        const Variant processed = p.ProcessedProfile();
        std::int16_t a = NarrowToInteger(p.AngleToIndex(lo / s, processed));
        std::int16_t b = NarrowToInteger(p.AngleToIndex(hi / s, processed));
        const std::int32_t n = processed.deref().array()->upperBound();
        if (a <= 0) a = 0;
        if (b >= n) b = NarrowToInteger(n - 1);
        // A mask wholly outside the range ends up reversed by the clipping, for instance 70 to 60,
        // and is dropped here, as is one that covers a single point.
        if (b > a) {
            float zero = 0.0f;
            p.DampPattern(a, b, zero);
        }
    }
}

}  // namespace

// The search starts from 0, so an array that is empty or holds only negative values gives 0, and
// NaN is passed over because it never compares greater. The result -999 is kept for a value that
// is no array or has an unsupported element type.
float LargestElement(const Variant& array) {
    if (!IsArray(array)) return -999.0f;
    const SafeArray& a = *array.deref().array();
    double largest = 0.0;
    for (std::int32_t i = a.lowerBound(); i <= a.upperBound(); ++i) {
        double v = 0.0;
        switch (a.elementType()) {
        case VT_R4: v = a.at<float>(i); break;
        case VT_R8: v = a.at<double>(i); break;
        case VT_I2: v = a.at<std::int16_t>(i); break;
        case VT_I4: v = a.at<std::int32_t>(i); break;
        case VT_UI1: v = a.at<std::uint8_t>(i); break;
        default: return -999.0f;
        }
        if (v > largest) largest = v;
    }
    return static_cast<float>(largest);
}

void PreprocessPattern(bool subtract, Pattern& p, float peakThreshold, bool doBackground, bool doSmooth, bool doPeaks,
                       std::int16_t keepIntensities, float smoothingFactor, float& jumpTolerance) {
    Settings& settings = Prefs();
    Skipping([&] { RestoreRange(p); });
    Skipping([&] { ClearRun(p); });
    if (settings.ZTremoveRamanSpikes && settings.ZTdataType == 1) {
        Skipping([&] { p.Normalise_Save(1.0f); });
        Skipping([&] { p.Raman_despike(); });
    }
    // A keepIntensities of 0 asks for a profile scaled to 1; with another value the intensities
    // keep their own scale, and the later renormalising is left out as well.
    if (keepIntensities == 0) Skipping([&] { p.Normalise_Save(1.0f); });
    Skipping([&] { p.item("ScaledFactor", p.item("maxIntensity")); });
    Skipping([&] { p.Interpolate(); });
    // Flat data lose only the background step; smoothing and peak search still run if asked for.
    // If the test itself throws, the caller's choice stands.
    Skipping([&] {
        if (p.IsAlmostConstantData()) doBackground = false;
    });
    // On this way out the three state items are absent, not "False", because ClearRun removed
    // them.
    if (!doBackground && !doSmooth && !doPeaks) return;

    const bool renormalise = subtract && keepIntensities == 0;
    if (doBackground) {
        Skipping([&] {
            if (settings.ZTdoStrictBG == 1 && settings.ZTuseRamanBGsubforPowder == 1) {
                // From now on the program works on Raman data.
                settings.ZTdataType = 1;
                settings.ZTuseRamanBGsub = 1;
            }
        });
        // Must follow the step above, which can switch the data type to Raman and so decides the
        // branch taken here. The strict tolerance of 1.01 is written to the caller's variable as
        // well.
        Skipping([&] {
            if (settings.ZTdataType == 0) {
                if (settings.ZTdoStrictBG == 1) jumpTolerance = 1.01f;
                ModelBackground(p, subtract, jumpTolerance);
            } else if (settings.ZTdataType == 1 && settings.ZTuseRamanBGsub == 1) {
                p.BackgroundRaman();
            } else {
                State(p, kBackgroundSubtracted, false);
            }
        });
        Skipping([&] {
            // The height is taken inside TakeBackground, ahead of the normalising two lines on,
            // which would otherwise reduce it to 1.
            if (!TakeBackground(p, renormalise)) {
                State(p, kBackgroundSubtracted, false);
                return;
            }
            if (renormalise) p.Normalise(1.0f);
            State(p, kBackgroundSubtracted, true);
        });
    } else {
        Skipping([&] { State(p, kBackgroundSubtracted, false); });
    }
    // The state is written after the work, so a smoothing that throws leaves no "Smoothed" item
    // instead of a false "True".
    Skipping([&] {
        if (doSmooth) p.SureSmoothScan(smoothingFactor);
        State(p, kSmoothed, doSmooth);
    });
    Skipping([&] {
        std::int16_t mode = 0;
        if (doPeaks) p.PeakSearch(peakThreshold, mode);
        State(p, kPeakSearched, doPeaks);
    });
    // Smoothing can change the height of the profile, so it is scaled to 1 once more; "BGScale
    // MaxInt" keeps the height taken earlier.
    if (renormalise) Skipping([&] { p.Normalise(1.0f); });
}

// The number switches count as on only when they are 1. The tolerance is a copy and the settings
// are only read, so unlike PreprocessPattern this changes neither for the caller.
void PreprocessDatasetPattern(Pattern& p, std::int16_t peakMode, float peakThreshold, std::int16_t doBackground,
                              float jumpTolerance, bool subtract, std::int16_t useRamanBackground,
                              std::int16_t removeSpikes, std::int16_t doSmooth, float smoothingFactor,
                              std::int16_t normalise, std::int16_t doMask, const MaskedRanges& ranges,
                              std::int16_t doDerivative, std::int16_t derivativeOrder, std::int16_t doFourier) {
    try {
        const Settings& settings = Prefs();
        RestoreRange(p);
        ClearRun(p);
        if (removeSpikes == 1) {
            p.Normalise_Save(1.0f);
            p.Raman_despike();
        }
        if (normalise == 1) p.Normalise_Save(1.0f);
        p.item("ScaledFactor", p.item("maxIntensity"));
        p.Interpolate();

        if (doBackground == 1) {
            std::int16_t raman = useRamanBackground;
            if (settings.ZTdoStrictBG == 1 && settings.ZTuseRamanBGsubforPowder == 1) {
                raman = 1;
            } else {
                if (settings.ZTdoStrictBG == 1) jumpTolerance = 1.01f;
                ModelBackground(p, subtract, jumpTolerance);
            }
            // The Raman step also runs after the model when the caller asks for it. It starts from
            // the processed profile, not from the model's result, and writes "Background Profile"
            // anew; if it fails, whatever the model left there is used.
            if (raman == 1) p.BackgroundRaman();
        }
        const bool renormalise = subtract && normalise == 1;
        // Runs even when no background was wanted: ClearRun removed the item, so the state then
        // becomes "False".
        State(p, kBackgroundSubtracted, TakeBackground(p, renormalise));

        if (doSmooth == 1) p.SureSmoothScan(smoothingFactor);
        State(p, kSmoothed, doSmooth == 1);

        std::int16_t mode = 0;
        // Modes 1 and 2 both search, but mode 2 leaves the "Peak Searched" item absent; any other
        // mode searches nothing and records "False".
        if (peakMode == 1 || peakMode == 2) p.PeakSearch(peakThreshold, mode);
        if (peakMode == 1) State(p, kPeakSearched, true);
        else if (peakMode != 2) State(p, kPeakSearched, false);

        if (renormalise) p.Normalise_Save(1.0f);
        // Masking comes after the last normalising, so a peak inside a masked range still counts
        // towards the height that was scaled to 1.
        if (doMask == 1) DampMaskedRanges(p, ranges);

        // The derivative takes precedence: with both switches on, the Fourier transform is not
        // run.
        if (doDerivative == 1) {
            p.Derivative(derivativeOrder);
        } else if (doFourier == 1) {
            p.FourierProc();
        }
    } catch (...) {
        std::string name;
        try {
            name = p.fileName();
        } catch (...) {
        }
        WriteReportLine(true, true, "Error processing pattern " + name, false, 0);
    }
}

}  // namespace trov::app
