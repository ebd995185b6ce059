/*
 * Scores a sample against each database record, has the sample decomposed into the records left
 * unmarked, and turns the resulting shares into percentages or weight fractions. The records
 * themselves carry data between the stages: the screening loop writes Ignore, Offset and a zero
 * SVDresult, the decomposition receives the same database, and SVDresult and Deviation are read
 * back from it. That is why the screening must be stored and flushed before the decomposition
 * starts. Shares then travel as regional number text in MatchResult, so the later steps parse and
 * format them with the user's separator.
 */
#include "app/matching/mixture_analysis.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/numeric_value.h"
#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/number_text.h"
#include "app/matching/peak_matching.h"
#include "app/matching/rank_weights.h"
#include "app/matching/weight_fractions.h"
#include "pattern/similarity_exports.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

constexpr const char* kVcdEdition = "TROV-1D VCD";

std::optional<float> ItemNumber(const Pattern& p, const char* name) {
    try {
        const std::optional<double> v = NumericValue(p.item(name));
        if (v) return static_cast<float>(*v);
    } catch (...) {
    }
    return std::nullopt;
}

bool IsIgnored(const Pattern& p) { return ItemNumber(p, "Ignore").value_or(0.0f) == 1.0f; }

// Sets "Ignore" of the named record and stores it; false when there is no such record.
bool SetRecordIgnore(DataArchive& db, const std::string& name, std::int16_t value) {
    const std::int32_t index = db.ItemIndex(name);
    if (index <= 0) return false;
    std::unique_ptr<Pattern> p = db.GetPattern(index);
    if (!p) return false;
    p->item("Ignore", Variant::I2(value));
    return db.UpdatePattern(*p, name) == 0;
}

// "SVDresult" and "Deviation" as numbers; missing, no number or negative gives 0.
float ShareItem(const Pattern& p, const char* name) {
    const float v = ItemNumber(p, name).value_or(0.0f);
    return v > 0.0f ? v : 0.0f;
}

float TwoDecimals(float v) { return static_cast<float>(NumberFromText(FixedText(v, 2, '.'), '.').value_or(0.0)); }

}  // namespace

std::int32_t SendPatterns(Pattern& sample, std::int32_t sampleRecord, DataArchive& database, float& from, float& to,
                          std::int32_t components, std::int16_t invert, float tolerance, float zeroed,
                          std::int16_t passes, std::int16_t rawScale) {
    // Each call gets a new pattern object, and the log argument is dropped afterwards; only the
    // status and the range in from and to reach the caller.
    Pattern worker;
    std::string log;
    return worker.sendpats(sample, sampleRecord, database, from, to, components, invert, tolerance, zeroed, passes,
                           rawScale, log);
}

void NormaliseShares(MatchResults& records) {
    const char sep = UserSeparator();
    auto number = [sep](const std::string& text) { return NumberFromText(text, sep).value_or(0.0); };
    // Both sums must be complete before the second loop overwrites the texts. Shares 3 and 1 with
    // deviations 0.3 and 0.1 give sums 4 and 0.4, so spread is 0.16 / 4 = 0.04; the first record
    // gets 0.75 and 0.75 x sqrt(0.01 + 0.0016), about 0.081.
    double sumShares = 0.0, sumDeviations = 0.0;
    for (const MatchResult& r : records) {
        sumShares += number(r.scaleText);
        sumDeviations += number(r.stdDevText);
    }
    for (MatchResult& r : records) {
        const double s = number(r.scaleText);
        // Skipping zero avoids dividing by s, and by sumShares when no record has a share.
        if (s == 0.0) continue;
        const double d = number(r.stdDevText);
        const double share = s / sumShares;
        const double spread = sumDeviations * sumDeviations / sumShares;
        r.scaleText = RegionalNumberText(share);
        r.stdDevText = RegionalNumberText(share * std::sqrt((d / s) * (d / s) + spread * spread));
    }
}

QuantOutcome RunQuantitativeAnalysis(const QuantInput& in, Pattern& sample, DataArchive& db, QuantSession& session,
                                     CommandProgress& progress) {
    QuantOutcome out;
    const Settings& settings = Prefs();
    const char sep = UserSeparator();
    out.status = "Matching...";
    progress.Status(out.status);
    progress.Yield();

    // Exclusion thresholds, each limited to -1 .. 1 (Spearman, Parametric, Kol-Smir, Para Peaks).
    bool exclude = in.exclude;
    std::array<float, 4> limit{};
    for (std::size_t k = 0; k < 4; ++k) {
        const auto v = NumberFromText(in.thresholdTexts[k], sep);
        if (!v) {
            out.untickInclude = true;
            exclude = false;
            continue;
        }
        limit[k] = std::clamp(static_cast<float>(*v), -1.0f, 1.0f);
    }

    // The x range of the decomposition in the sample's own x values.
    float from = 0.0f, to = 0.0f;
    if (in.limitRange) {
        const auto sfValue = ItemNumber(sample, "Scale Factor");
        if (sfValue) {
            const float sf = *sfValue;
            const float start = sample.StartAngle(), end = sample.EndAngle();
            const auto lo = NumberFromText(in.minRangeText, sep);
            const auto hi = NumberFromText(in.maxRangeText, sep);
            from = start;
            to = end;
            if (lo && hi) {
                const float m = static_cast<float>(*lo), big = static_cast<float>(*hi);
                // Typed limits are multiplied by the scale factor before they are compared. With
                // sf 2 and a sample from 10 to 80, limits 10 and 30 give 20 to 60; limits 10 and
                // 50 would end at 100, so the full 10 to 80 stays.
                if (big * sf <= end && m * sf >= start && big > m) {
                    from = m * sf;
                    to = big * sf;
                }
            } else if (sf != 0.0f) {
                // Reached when a limit is unreadable: the sample's range is divided by the scale
                // factor to get back to the units of the boxes, hence the test for 0.
                out.minRangeText = SingleText(start / sf, sep);
                out.maxRangeText = SingleText(end / sf, sep);
            }
        }
    }

    // Only whether any offset is allowed matters; with a step of 0 the typed value decides.
    bool fitOffsets = in.fitOffsets;
    const auto typed = NumberFromText(in.offsetToleranceText, sep);
    // The sign is dropped and unreadable text counts as 0.4, so a typed 0 switches the fit off and
    // -0.4 does not.
    double tolerance = typed ? std::fabs(*typed) : 0.4;
    if (settings.patRes != 0.0f) tolerance /= settings.patRes;
    if (tolerance == 0.0) {
        out.untickOffsets = true;
        fitOffsets = false;
    }

    const std::int32_t n = db.count();
    if (n <= 0) return out;
    progress.Begin(std::max(n, 2));
    if (sample.StartAngle() > sample.EndAngle()) {
        MsgBox("Problem with test pattern.");
        progress.End();
        progress.Yield();
        return out;
    }
    // The decomposition leaves its shares in the records: a database that cannot take them
    // would show whatever an earlier analysis left there, or nothing, as this one's results.
    if (db.ReadOnly()) {
        // This test comes before the first write, so no mark has to be undone here.
        out.status = kAnalysisFailedStatus;
        progress.Status(out.status);
        progress.End();
        MsgBox(kAnalysisReadOnly);
        progress.Yield();
        return out;
    }

    // The previous analysis's exclusions end here.
    for (const std::string& name : session.excluded) {
        // Old marks must go before the screening, which treats a mark it finds as set by someone
        // else and would otherwise not list these records in session.excluded again. Names that no
        // longer lead to a record are passed over.
        const std::int32_t index = db.ItemIndex(name);
        std::unique_ptr<Pattern> p = index > 0 ? db.GetPattern(index) : nullptr;
        if (p && IsIgnored(*p)) SetRecordIgnore(db, name, 0);
    }
    session.excluded.clear();

    out.records.assign(static_cast<std::size_t>(n), MatchResult{});
    const std::string sampleName = GetFileNamePart(sample.fileName());
    const std::int32_t sampleRecord = db.ItemIndex(sampleName);
    bool stored = sampleRecord <= 0 || SetRecordIgnore(db, sampleName, 1);
    db.Flush();
    // Shared by the early exits between here and the percentages: it takes the sample's mark off,
    // flushes and closes the progress display. An exit that skipped it would leave the sample's
    // record with Ignore at 1.
    auto finish = [&] {
        if (sampleRecord > 0) SetRecordIgnore(db, sampleName, 0);
        db.Flush();
        progress.End();
        progress.Yield();
    };
    // Where the screening's marks cannot be stored, the decomposition would work on the old ones.
    auto notStored = [&] {
        finish();
        out.status = kAnalysisFailedStatus;
        progress.Status(out.status);
        MsgBox(kAnalysisNotStored);
        return out;
    };
    if (!stored) return notStored();

    const PeakPattern s(sample, in.options.peakThresholdHundredths);
    const float resolution = settings.DataResolution;
    for (std::int32_t i = 1; i <= n; ++i) {
        std::unique_ptr<Pattern> ref = db.GetPattern(i);
        const std::string name = db.itemName(i);
        if (!ref) {
            MsgBox("Warning: Pattern #" + std::to_string(i) + " (" + name +
                   ") is faulty. Please remove it & reload it before continuing.");
            finish();
            return out;
        }
        // Record i belongs to position i - 1, a pairing the read-back after the decomposition
        // relies on; sorting therefore waits for ShowResults.
        MatchResult& r = out.records[static_cast<std::size_t>(i - 1)];
        bool fitted = false;
        float a0 = 0.0f;
        if (fitOffsets) {
            a0 = settings.offset_a0;
            float a1 = settings.offset_a1, p = 0.0f, sp = 0.0f;
            const float v = matchSingleNonlinearOffset(sample.mHandle(), ref->mHandle(), &p, &sp, 0, 0, &a0, &a1, 1,
                                                       1, 1.0f, 1.0f, settings.nonLinearShiftType);
            r.parametric = p;
            r.spearman = sp;
            a0 = TwoDecimals(a0);
            a1 = TwoDecimals(a1);
            r.offsetUsed = OffsetText(a0, a1);
            // A return of -999 means there is no usable fit; the correlations are then zeroed, so
            // leftovers cannot lift the record over a threshold.
            fitted = v != -999.0f;
            if (fitted) {
                ref->item("Offset", Variant::Str(BStr(r.offsetUsed)));
            } else {
                ref->item("Offset", Variant::Str("0, 0"));
                r.parametric = 0.0f;
                r.spearman = 0.0f;
            }
        }
        MatchRecordPeaks(s, in.sampleIndex, *ref, i, name, in.options.peakThresholdHundredths, resolution, true, r);
        if (!fitOffsets) {
            float shift = 0.0f;
            Variant pearson;
            // Negative correlations are raised to 0 in this branch, so a limit of 0 or less can
            // never exclude a record here.
            r.spearman = std::max(ref->Spearman2(sample, shift, pearson), 0.0f);
            try {
                r.parametric = pearson.deref().isEmpty() ? 0.0f : ToSingle(pearson);
            } catch (...) {
                r.parametric = 0.0f;
            }
            r.parametric = std::max(r.parametric, 0.0f);
            ref->item("Offset", Variant::R4(0.0f));
        }
        // All four comparisons are strict and must hold together: with limits of 0.2, scores of
        // 0.1, 0.1, 0.1 and 0.2 keep the record.
        if (exclude && r.parametric < limit[1] && r.kolSmir < limit[2] && r.spearman < limit[0] &&
            r.paraPeaks < limit[3]) {
            // Only marks set by this run are remembered, so that the next run leaves earlier ones
            // alone; the sample's own mark is taken off separately.
            if (!IsIgnored(*ref) && i != sampleRecord) session.excluded.push_back(name);
            ref->item("Ignore", Variant::I2(1));
        }
        // A zero here keeps a share from an earlier analysis from being read back as a result of
        // this one.
        ref->item("SVDresult", Variant::I2(0));
        // MatchRecordPeaks has run with the text form of the offset; the decomposition takes a
        // number of steps instead. With a0 0.06 and patRes 0.02 that is 3, and a failed fit stores
        // 0.
        if (fitOffsets) {
            // The decomposition shifts a reference by whole sampling steps.
            if (!fitted) ref->item("Offset", Variant::R4(0.0f));
            else if (settings.patRes != 0.0f)
                ref->item("Offset", Variant::R4(static_cast<float>(std::nearbyint(a0 / settings.patRes))));
        }
        // A failed store is only noted, and the loop goes on; the run ends after the flush, before
        // the decomposition could use incomplete marks.
        if (db.UpdatePattern(*ref, name) != 0) stored = false;
        progress.Step(i);
    }
    db.Flush();
    if (!stored) return notStored();

    out.status = "Decomposing, Please Wait... ";
    progress.Status(out.status);
    progress.Yield();
    const auto zeroedValue = NumberFromText(in.options.zeroedText, sep);
    const auto toleranceValue = NumberFromText(in.options.matrixToleranceText, sep);
    const auto loopsValue = NumberFromText(in.options.loopsText, sep);
    const float zeroed = zeroedValue ? static_cast<float>(*zeroedValue) : 0.1f;
    const float matrixTolerance = toleranceValue ? static_cast<float>(*toleranceValue) : 0.00001f;
    // The bound keeps the rounded count within 16 bits; larger or unreadable values give 3 passes.
    const auto passes = static_cast<std::int16_t>(
        loopsValue && std::fabs(*loopsValue) < 32767.0 ? std::nearbyint(*loopsValue) : 3.0);
    std::int32_t status = 1;
    try {
        status = in.decompose(sample, sampleRecord, db, from, to, in.componentCount, in.invert, matrixTolerance,
                              zeroed, passes, in.options.useRawScale ? 1 : 0);
    } catch (...) {
        status = 1;
    }
    out.from = from;
    out.to = to;
    if (status != 0) {
        finish();
        out.status = kAnalysisFailedStatus;
        progress.Status(out.status);
        MsgBox("Sorry, the analysis could not be completed due to a calculation error. ");
        return out;
    }

    for (std::int32_t i = 1; i <= n; ++i) {
        std::unique_ptr<Pattern> ref = db.GetPattern(i);
        if (!ref) continue;
        MatchResult& r = out.records[static_cast<std::size_t>(i - 1)];
        r.scaleText = SingleText(ShareItem(*ref, "SVDresult"), sep);
        r.stdDevText = SingleText(ShareItem(*ref, "Deviation"), sep);
    }
    NormaliseShares(out.records);

    const bool vcd = EditionName() == kVcdEdition;
    if (in.options.calcWeightFractions) {
        // The shares must already be normalised here. An outcome other than Computed or
        // DatabaseError leaves weightLayout false and leads to the percentages below.
        const WeightStep step = ApplyWeightFractions(out.records, db);
        if (step == WeightStep::DatabaseError) {
            finish();
            return out;
        }
        out.weightLayout = step == WeightStep::Computed;
    }
    if (!out.weightLayout) {
        for (MatchResult& r : out.records) {
            const double share = NumberFromText(r.scaleText, sep).value_or(0.0);
            if (share == 0.0) continue;
            double deviation = 100.0 * NumberFromText(r.stdDevText, sep).value_or(0.0);
            if (vcd) deviation = std::sqrt(deviation);
            r.scaleText = RegionalNumberText(100.0 * share);
            r.stdDevText = RegionalNumberText(deviation);
        }
    }

    // The mark comes off before the layout, so an overflow thrown by ShowResults finds the
    // sample's record already unmarked and flushed.
    if (sampleRecord > 0) SetRecordIgnore(db, sampleName, 0);
    db.Flush();
    try {
        out.table = ShowResults(out.weightLayout ? ResultLayout::Weight : ResultLayout::Quantitative, out.records,
                                in.rankWeights, in.options);
    } catch (const std::overflow_error&) {
        // Weights too large for a rank: the database is whole, the results are not shown.
        progress.End();
        out.status = kAnalysisFailedStatus;
        progress.Status(out.status);
        MsgBox(kRankWeightsNotNumeric);
        progress.Yield();
        return out;
    }
    out.shown = true;
    out.status = "Analysis Results:";
    progress.Status(out.status);
    progress.End();
    if (!vcd && in.missingPhaseCheck) in.missingPhaseCheck(out);
    progress.Yield();
    return out;
}

}  // namespace trov::app
