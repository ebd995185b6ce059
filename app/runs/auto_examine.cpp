/*
 * Examines the records of an automatic run after import: compares them with known phases, judges
 * whether they are crystalline, and then damps the pattern ranges set to be masked.
 * ExamineImportedData measures a working copy of each record and writes the verdict into a second
 * copy, which goes back to the same position. The flags file and the masking follow only when
 * every record went through. Masking changes the stored profiles and searches their peaks again,
 * so it has to come after the verdicts.
 */
#include "app/runs/auto_examine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/numeric_value.h"
#include "app/core/regional_format.h"
#include "app/core/run_description.h"
#include "app/core/run_log.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/options/current_options.h"
#include "app/runs/setup_tables.h"

namespace trov::app {

namespace {

void RunLog(const std::string& text) { WriteReportLine(true, false, text, false, 0); }

// The stored pattern's own marked peaks, 0 without a peak list.
std::int32_t StoredPeakCount(const Pattern& stored) {
    // Without this test CountBackgroundPeaks would answer MinPks - 1 for a record that has no peak
    // list.
    if (!IsArray(stored.item("Peaks"))) return 0;
    return CountBackgroundPeaks(stored).count;
}

std::string IndicatorText(float a) { return RegionalFormat(a, "00.0"); }

// Rounds and clamps before narrowing: 12.5 becomes 12 in the default rounding mode, and 40000
// becomes 32767.
std::int16_t Whole(double value) {
    const double r = std::nearbyint(value);
    return static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
}

}  // namespace

// Uses two counts: count comes from the search above the background and may be lifted by the
// height rule, while storedCount comes from the record's own peaks and serves the Fourier rules.
bool ExaminedNonCrystalline(std::int32_t& count, float highest, std::int32_t storedCount, float indicator,
                            double fourierAmount) {
    const Settings& s = Prefs();
    if (count <= s.MinPks && highest > s.ZTbestMaxPeakHeight) count = s.MinPks + 1;
    // An indicator of exactly 0 means crystalline, however few peaks there are. The count may
    // already have been lifted, and the caller reports it that way.
    if (indicator == 0.0f) return false;
    const bool fourier = s.ZTuseFourierMethod == 1;
    const double v = s.ZTfourierPowderIndicatorValue;
    // With MinPks 3 and v 100, a Fourier amount of 80 is enough for up to 6 stored peaks, and an
    // amount of 150 for up to 3, where the limit doubles to 200. The first two rules work without
    // the Fourier method.
    return (count <= s.MinPks && indicator > s.ZTamorphCutoff) || count <= 1 ||
           (fourier && storedCount <= 2 * s.MinPks && fourierAmount < v) ||
           (fourier && storedCount <= s.MinPks && fourierAmount < 2 * v);
}

std::int16_t ExamineImportedData(AutoRun& run, const AmorphousMeasure& measure) {
    const Settings& s = Prefs();
    DataArchive& db = *run.db;
    const bool fourier = s.ZTuseFourierMethod == 1;
    RunLog("\r\nExamining imported data...");
    RunLog("Checking for non-crystalline samples... \r\n");
    std::string cutOffs = "Cut-off levels are less than " + std::to_string(s.MinPks) +
                          " marked peaks, and an amorphous indicator above " + RegionalNumberText(s.ZTamorphCutoff);
    if (fourier)
        cutOffs += ", or Fourier Power Spectrum Indicator below " + RegionalNumberText(static_cast<float>(s.ZTfourierPowderIndicatorValue));
    WriteReportLine(true, false, cutOffs, true, 4);
    const bool matchPhases = EditionName() != "qTROV" && run.haveKnownPhases;
    if (run.haveKnownPhases)
        RunLog("Comparing imported patterns to known phases...\r\nRank value similarity cut-off level is: " +
               RegionalNumberText(s.ZTrank_cutoff));

    run.amorphousCount = 0;
    std::vector<std::int32_t> flagged;
    std::int16_t status = 0;
    try {
        // Each known phase is read and ranked once for all samples.
        std::unique_ptr<DatabaseKnownPhases> phases;
        if (matchPhases) phases = std::make_unique<DatabaseKnownPhases>(*run.phaseDB);
        const std::int32_t n = db.count();
        for (std::int32_t i = 1; i <= n; ++i) {
            std::unique_ptr<Pattern> stored = db.GetPattern(i);
            std::unique_ptr<Pattern> work = db.GetPattern(i);
            if (!stored || !work) throw std::runtime_error("record cannot be read");

            if (matchPhases) {
                float cutoff = s.ZTrank_cutoff;
                const std::string nearest = ReportKnownPhases(*stored, *phases, cutoff);
                run.nearestPhaseText = nearest;
                stored->item("nearestKnownPhase", Variant::Str(BStr(nearest)));
                // Changes the run's text only, as the item on the record already holds the phase
                // found. The 0 makes the next step mark the record as a possible mixture.
                if (!stored->exists("reference") && s.ZTdoQuantitativeOnAll == 1) run.nearestPhaseText = "0";
                const auto value = ParseRegionalNumber(run.nearestPhaseText);
                // Becomes 1 when the text reads as the number 0; text that is no number gives 0.
                stored->item("possMixture", Variant::I2(value && *value == 0.0 ? 1 : 0));
            }

            const std::int32_t storedCount = StoredPeakCount(*stored);
            const AmorphousMeasurement m =
                measure ? measure(*work)
                        : MeasureAmorphousContent(*work, static_cast<float>(s.ZTamorphSmoothingFactor));
            // A measure passed in by the caller may return a value outside 0 to 100 or NaN; the
            // built-in measurement has already clamped its own.
            const float a = std::clamp(std::isfinite(m.percentage) ? m.percentage : 0.0f, 0.0f, 100.0f);
            std::int32_t count = m.peaks.count;
            const bool amorphous = ExaminedNonCrystalline(count, m.peaks.highest, storedCount, a, m.fourierAmount);

            const std::string name = GetFileNamePart(stored->fileName());
            std::string line;
            if (amorphous) {
                flagged.push_back(i);
                stored->item("crystalline", Variant::I2(0));
                stored->item("amorphIndicator", Variant::R4(a));
                ++run.amorphousCount;
                line = "Sample " + name + " has only " + std::to_string(count) +
                       " marked peaks, and an amorphous indicator of " + IndicatorText(a) + " - Probably amorphous";
            } else {
                stored->item("crystalline", Variant::I2(1));
                line = "Sample " + name + " has  " + std::to_string(count) +
                       " marked peaks, and an amorphous indicator of " + IndicatorText(a);
            }
            if (fourier) line += " and a FPSI of " + RegionalNumberText(m.fourierAmount);
            WriteReportLine(true, false, line, true, 4);
            // The percentage is written for crystalline records too, whereas
            // RunAmorphousRecordStep writes 0 for those.
            WriteExtraInfo(runOutputFolder(), static_cast<std::int16_t>(i),
                           static_cast<std::int16_t>(std::clamp<std::int32_t>(count, -32768, 32767)), Whole(a));
            // By position: a record beside another of the same file name keeps its own items.
            if (UpdatePatternAt(db, i, *stored) != 0) throw std::runtime_error("record cannot be written");
        }
    } catch (...) {
        status = 1;
    }
    // Runs after a failure as well, so the records rewritten before it are flushed too.
    db.Flush();
    if (status != 0) return status;

    // The name is joined without a separator, so fileloc_trov has to end with one.
    WriteAmorphousFlags(run.fileloc_trov + "amorphous.dat", run.currentAmorph, flagged, true);
    if (run.amorphousCount == 0) WriteReportLine(true, false, "No non-crystalline samples detected.", true, 4);
    try {
        maskAutoRunRanges(run);
    } catch (...) {
        return 1;
    }
    return 0;
}

void maskAutoRunRanges(AutoRun& run) {
    run.window.SetBusyPointer(true);
    bool first = true;
    for (const RangeSetting& range : AutoRunMaskRanges()) {
        // A range counts only when its flag is exactly 1.
        if (range.flag != 1.0f) continue;
        maskPatternRange(run, range.start, range.end);
        if (first) RunLog("Masking pattern regions between:");
        first = false;
        RunLog(RegionalNumberText(range.start) + " and " + RegionalNumberText(range.end));
    }
    // One flush serves all ranges, and none is made when no range was set.
    if (!first) run.db->Flush();
    run.window.SetBusyPointer(false);
}

void maskPatternRange(AutoRun& run, float fromX, float toX) {
    DataArchive& db = *run.db;
    float threshold = Prefs().ZTpeakThresh;
    try {
        // A number shown in the options window takes precedence over the setting; if it cannot be
        // read, the setting stands.
        if (const auto shown = ParseRegionalNumber(frmOptionsInstance()("lblPeakThreshold").Caption()))
            threshold = static_cast<float>(*shown);
    } catch (...) {
    }
    const std::int32_t n = db.count();
    for (std::int32_t i = 1; i <= n; ++i) {
        std::unique_ptr<Pattern> p = db.GetPattern(i);
        if (!p) continue;
        float f = 1.0f;
        const auto scale = NumericValue(p->item("Scale Factor"));
        if (scale && *scale > 0.0) f = static_cast<float>(1.0 / *scale);
        // The limits are compared on the scaled axis. With a scale factor of 2, f is 0.5 and a
        // pattern from 10 to 80 covers 5 to 40; a range of 20 to 60 is cut to 20 to 40, and
        // dividing by f gives 40 to 80 for the index lookup.
        const float lo = std::max(fromX, p->StartAngle() * f);
        const float hi = std::min(toX, p->EndAngle() * f);
        // The pattern does not reach into the range, so the record stays as it is.
        if (hi < lo) continue;
        const Variant processed = p->ProcessedProfile();
        if (!IsArray(processed)) continue;
        const std::int32_t upper = processed.deref().array()->upperBound();
        std::int32_t a = p->AngleToIndex(lo / f, processed);
        std::int32_t b = p->AngleToIndex(hi / f, processed);
        if (a < 0) a = 0;
        // Keeps the end below the last point: with an upper bound of 1000, an index of 1000
        // becomes 999.
        if (b >= upper) b = upper - 1;
        auto first = static_cast<std::int16_t>(std::clamp<std::int32_t>(a, 0, 32767));
        auto last = static_cast<std::int16_t>(std::clamp<std::int32_t>(b, -32768, 32767));
        float factor = 0.0f;
        p->DampPattern(first, last, factor);
        // Replaces the old peak list before the new search, so marks from the undamped profile do
        // not linger.
        p->item("Peaks", Variant::I2(0));
        std::int16_t mode = 0;
        p->PeakSearch(threshold, mode);
        // Written by position, so records sharing a name each keep their own masked profile.
        UpdatePatternAt(db, i, *p);
    }
}

}  // namespace trov::app
