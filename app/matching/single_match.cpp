/*
 * Compares one sample with the references in the database and returns the scores, the status and
 * the finished table. RunSingleMatch settles the range texts, checks the sample, then takes one of
 * two paths: a plain comparison, or one that first fits an offset per reference and writes the
 * reference back to the database. Both fill out.records by position, reference i in slot i - 1,
 * and ShowResults then ranks and reorders those records. Slots must therefore not be matched to
 * database positions after that call.
 */
#include "app/matching/single_match.h"

#include <cmath>
#include <stdexcept>

#include "app/core/patterns_at_one_x.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/number_text.h"
#include "app/matching/peak_matching.h"
#include "app/matching/rank_weights.h"
#include "pattern/similarity_exports.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

constexpr const char* kResultsStatus = "Results (larger Ranks are better):";

// The sample's "Scale Factor", 1 when it has none (the window gives it one when it gets it) or
// holds no number.
float ScaleFactor(const Pattern& p) {
    try {
        const Variant v = p.item("Scale Factor");
        return v.deref().isNull() ? 1.0f : ToSingle(v);
    } catch (...) {
        return 1.0f;
    }
}

// The upper bound of the processed profile, else of the raw profile; none when neither is an array.
std::optional<std::int32_t> ProfileUpperBound(const Pattern& p) {
    Variant v = p.ProcessedProfile();
    if (v.deref().isNull()) v = p.profile();
    const Variant& d = v.deref();
    if (!d.isArray() || !d.array()) return std::nullopt;
    return d.array()->upperBound();
}

// A correlation that was left empty or cannot be converted counts as 0, so one bad reference does
// not stop the run.
float PearsonOut(const Variant& v) {
    try {
        return v.deref().isEmpty() ? 0.0f : ToSingle(v);
    } catch (...) {
        return 0.0f;
    }
}

struct Limits {
    float from = 0.0f, to = 0.0f;
};

// The x limits of a match over a range: the boxes' numbers times the scale factor when they lie
// inside the sample's range and are in order, else the sample's own range (the boxes put back
// when a text is not a number).
Limits RangeLimits(const SingleMatchInput& in, const Pattern& sample, SingleMatchOutcome& out) {
    const char sep = UserSeparator();
    const float start = sample.StartAngle(), end = sample.EndAngle();
    const float sf = ScaleFactor(sample);
    const auto maxV = NumberFromText(in.maxRangeText, sep);
    const auto minV = NumberFromText(in.minRangeText, sep);
    if (maxV && minV) {
        const auto hi = static_cast<float>(*maxV), lo = static_cast<float>(*minV);
        // The boxes hold x divided by the scale factor. With a sample from 10 to 160 and a factor
        // of 2 they must lie within 5 to 80, and 10 and 60 become the limits 20 and 120. Readable
        // numbers that fail the test select the whole range, and the typed texts stay.
        if (hi <= end / sf && lo >= start / sf && hi > lo) return {lo * sf, hi * sf};
        return {start, end};
    }
    out.minRangeText = SingleText(start / sf, sep);
    out.maxRangeText = SingleText(end / sf, sep);
    return {start, end};
}

void MatchEachReference(const SingleMatchInput& in, const Pattern& sample, DataArchive& db,
                        SingleMatchOutcome& out, CommandProgress& progress) {
    progress.Status("Matching...");
    const std::int32_t n = db.count();
    if (n == 0) return;
    out.records.assign(static_cast<std::size_t>(n), MatchResult{});
    const auto bound = ProfileUpperBound(sample);
    if (!bound || *bound < 3) {
        MsgBox("Sorry, there was no profile information in the sample profile");
        return;
    }
    // The sample's peaks are the same for each reference, so they are prepared once outside the
    // loop.
    const PeakPattern s(sample, in.options.peakThresholdHundredths);
    const float resolution = Prefs().DataResolution;
    for (std::int32_t i = 1; i <= n; ++i) {
        std::unique_ptr<Pattern> ref = db.GetPattern(i);
        const auto refBound = ref ? ProfileUpperBound(*ref) : std::nullopt;
        // A reference that cannot be loaded, or whose profile is too short, keeps its blank
        // record, so the slots stay aligned with the database.
        if (ref && refBound && *refBound > 2) {
            MatchResult& r = out.records[static_cast<std::size_t>(i - 1)];
            MatchRecordPeaks(s, in.sampleIndex, *ref, i, db.itemName(i), in.options.peakThresholdHundredths,
                             resolution, true, r);
            Variant pearson;
            if (!in.limitRange) {
                r.spearman = ref->spearman(sample, pearson);
            } else {
                // The limits are fetched anew for each reference because the lines below convert
                // them in place to that reference's x; reusing them would convert twice.
                Limits limits = RangeLimits(in, sample, out);
                // The limits are the sample's x; the comparison takes them in the first pattern's.
                const double own = StoredFactor(sample), first = StoredFactor(*ref);
                limits.from = static_cast<float>(XAtStoredFactor(limits.from, own, first));
                limits.to = static_cast<float>(XAtStoredFactor(limits.to, own, first));
                float shift = 0.0f;
                r.spearman = ref->Spearman_range(sample, shift, limits.from, limits.to, pearson);
            }
            r.parametric = PearsonOut(pearson);
        }
        progress.Yield();
        progress.Step(i);
    }
    out.haveResults = true;
}

// Two decimals, as "0.00" formats a coefficient and the text reads back.
float TwoDecimals(float v) {
    // Writing and reading both use '.', so the user's separator plays no part: 0.126 becomes 0.13.
    // Text that reads as no number gives 0.
    return static_cast<float>(NumberFromText(FixedText(v, 2, '.'), '.').value_or(0.0));
}

// Relies on the caller having sized out.records to db.count(). A reference without a processed
// profile skips the fit but still has its peaks matched and is written back.
void MatchWithOffsets(const SingleMatchInput& in, const Pattern& sample, DataArchive& db, SingleMatchOutcome& out,
                      CommandProgress& progress) {
    const Settings& settings = Prefs();
    const std::int32_t n = db.count();
    const PeakPattern s(sample, in.options.peakThresholdHundredths);
    const float resolution = settings.DataResolution;
    for (std::int32_t i = 1; i <= n; ++i) {
        std::unique_ptr<Pattern> ref = db.GetPattern(i);
        if (!ref) continue;
        MatchResult& r = out.records[static_cast<std::size_t>(i - 1)];
        if (!ref->ProcessedProfile().deref().isNull()) {
            // The start values are copied for each reference because the fit changes them through
            // the pointers; one reference's result must not become the next one's start.
            float a0 = settings.offset_a0, a1 = settings.offset_a1;
            float c1 = 0.0f, c2 = 0.0f;
            const float fit = matchSingleNonlinearOffset(sample.mHandle(), ref->mHandle(), &c1, &c2, 0, 0, &a0, &a1,
                                                         1, 1, 1.0f, 1.0f, settings.nonLinearShiftType);
            // Rounding comes before the text is made, so the record and the stored pattern carry
            // the same two decimals: 0.126 and 0.031 are kept as 0.13 and 0.03.
            a0 = TwoDecimals(a0);
            a1 = TwoDecimals(a1);
            r.offsetUsed = OffsetText(a0, a1);
            // A return of -999 marks a failed fit: the coefficients c1 and c2 are then not taken
            // and the reference gets a zero offset.
            if (fit != -999.0f) {
                ref->item("Offset", Variant::Str(BStr(r.offsetUsed)));
                r.parametric = c1;
                r.spearman = c2;
            } else {
                ref->item("Offset", Variant::Str("0, 0"));
            }
        }
        MatchRecordPeaks(s, in.sampleIndex, *ref, i, db.itemName(i), in.options.peakThresholdHundredths, resolution,
                         false, r);
        // The update has to follow MatchRecordPeaks, because r starts blank and that call is the
        // one given the item name along with it.
        db.UpdatePattern(*ref, r.recordName);
        progress.Step(i);
    }
}

}  // namespace

SingleMatchOutcome RunSingleMatch(const SingleMatchInput& in, const Pattern& sample, DataArchive& db,
                                  CommandProgress& progress) {
    SingleMatchOutcome out;
    const char sep = UserSeparator();
    // One unreadable box is enough to replace both. This happens before the database is looked at,
    // so the corrected texts are returned even when there is nothing to match.
    if (in.limitRange && (!NumberFromText(in.minRangeText, sep) || !NumberFromText(in.maxRangeText, sep))) {
        const float sf = ScaleFactor(sample);
        out.minRangeText = SingleText(sample.StartAngle() / sf, sep);
        out.maxRangeText = SingleText(sample.EndAngle() / sf, sep);
    }
    // The matching works on a copy with the corrected texts, since the caller's input is const.
    SingleMatchInput input = in;
    if (out.minRangeText) input.minRangeText = *out.minRangeText;
    if (out.maxRangeText) input.maxRangeText = *out.maxRangeText;
    out.status = "Matching...";
    progress.Status(out.status);

    // The sign of the typed shift is dropped and a text that is no number counts as 0.4: "-0.3"
    // gives 0.3.
    const auto typedShift = NumberFromText(in.maxShiftText, sep);
    const double maxShift = typedShift ? std::fabs(*typedShift) : 0.4;
    // With a step of 0 the typed shift alone decides whether any shift is allowed.
    const float step = Prefs().patRes;
    // Step 0 needs its own test because 0 / 0 is NaN, which does not equal 0, so a typed shift of
    // 0 would go unnoticed.
    if (step == 0.0f ? maxShift == 0.0 : maxShift / step == 0.0) out.untickQuantOffsets = true;

    const std::int32_t n = db.count();
    if (n == 0) return out;
    if (n > 1) progress.Begin(n);
    if (sample.StartAngle() > sample.EndAngle()) {
        MsgBox("Problem with test pattern.");
        progress.End();
        progress.Yield();
        return out;
    }
    out.records.assign(static_cast<std::size_t>(n), MatchResult{});
    const auto bound = ProfileUpperBound(sample);
    if (!bound || *bound < 2) {
        out.haveResults = false;
        progress.End();
        out.status = "Error during Match process.";
        progress.Status(out.status);
        db.Flush();
        return out;
    }
    // The offset path flushes the database because it updates each reference it loads; the plain
    // path stores nothing back.
    if (input.refineOffsets) {
        MatchWithOffsets(input, sample, db, out, progress);
        out.status = kResultsStatus;
        progress.Status(out.status);
        progress.End();
        db.Flush();
    } else {
        MatchEachReference(input, sample, db, out, progress);
        out.status = kResultsStatus;
        progress.Status(out.status);
        progress.End();
    }
    try {
        // The layout has to follow the path taken, as offsetUsed is filled only when offsets were
        // refined.
        out.table = ShowResults(input.refineOffsets ? ResultLayout::OffsetMatch : ResultLayout::Match, out.records,
                                input.rankWeights, input.options);
    } catch (const std::overflow_error&) {
        // Weights too large for a rank: the window keeps what it showed.
        out.haveResults.reset();
        MsgBox(kRankWeightsNotNumeric);
        return out;
    }
    // The plain path sets haveResults itself, since it can stop early without results; the offset
    // path is marked here, once the table exists.
    if (input.refineOffsets) out.haveResults = true;
    out.shown = true;
    return out;
}

}  // namespace trov::app
