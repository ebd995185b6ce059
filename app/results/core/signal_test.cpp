/*
 * Averages where the patterns' ranges and peaks begin and end, and words a hint when the gap at
 * either end is wide. SignalRecordsOf reduces a database to plain records; SignalTestMessage and
 * SingleSetSignalMessage hand these to Gaps for the means and thresholds, and GapMessage turns the
 * result into text. The two entry points differ in the switch that silences them, in the name
 * given to the data set, and in whether unusual scale factors may warn.
 */
#include "app/results/core/signal_test.h"

#include <cmath>
#include <memory>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/variant_convert.h"

namespace trov::app {

std::string WholeNumberText(float value) {
    // In the default rounding mode halves go to the even number, so 2.5 gives "2". Values that
    // round to 0 give empty text, and infinities and NaN leave before the integer cast, which is
    // undefined for them.
    const double r = std::nearbyint(static_cast<double>(value));
    if (r == 0.0 || !std::isfinite(r)) return {};
    return std::to_string(static_cast<long long>(r));
}

namespace {

// The means and gaps of the test over the records; nothing below 3 records.
struct SignalGaps {
    std::string s1, s2, s3, s4;  // start, first peak less the margin, last peak plus it, end
    bool low = false, high = false;
    float sf = 1;
};

// The flag otherFactorsWarn decides what happens for a scale factor that has no threshold of its
// own: go on with threshold and margin 0, or give no result.
std::optional<SignalGaps> Gaps(const std::vector<SignalRecord>& records, bool otherFactorsWarn) {
    if (records.size() < 3) return std::nullopt;
    // Single-precision sums, as the means are compared in single precision.
    float startSum = 0, endSum = 0, firstSum = 0, lastSum = 0, sf = 0;
    for (const SignalRecord& r : records) {
        // The factor carries over from record to record, so one without its own uses the previous
        // one, and the value left after the last record scales the whole result. Starting from 0,
        // or from anything outside 0.0001 to 100, it becomes 1.
        if (r.hasScaleFactor) sf = r.scaleFactor;
        if (sf < 0.0001f || sf > 100.0f) sf = 1.0f;
        startSum += r.start;
        endSum += r.end;
        if (r.hasPeaks) {
            lastSum += r.lastPeak;
            firstSum += r.firstPeak;
        }
    }
    // Records without peaks count in n too; they add 0 to both peak sums.
    const float n = static_cast<float>(records.size());
    const float meanStart = startSum / n, meanEnd = endSum / n, meanFirst = firstSum / n, meanLast = lastSum / n;
    // t is the gap that must be exceeded and m the margin kept clear of the peaks, both in the
    // records' own x units before division by the factor. Left at 0, any difference of the means
    // counts as a gap.
    float t = 0, m = 0;
    if (sf == 1.0f) {
        t = 8;
        m = 3;
    } else if (sf == 0.01f) {
        t = 4;
        m = 0.1f;
    } else if (!otherFactorsWarn) {
        return std::nullopt;
    }
    SignalGaps g;
    g.sf = sf;
    g.low = std::fabs(meanFirst - meanStart) > t;
    g.high = std::fabs(meanLast - meanEnd) > t;
    // With factor 1, a mean start of 5 and a mean first peak of 20, the gap of 15 exceeds 8 and
    // the range reads "5 - 17". With factor 0.01, means of 5 and 10 exceed 4 and read "500 - 990".
    g.s1 = WholeNumberText(meanStart / sf);
    g.s2 = WholeNumberText((meanFirst - m) / sf);
    g.s3 = WholeNumberText((meanLast + m) / sf);
    g.s4 = WholeNumberText(meanEnd / sf);
    return g;
}

std::optional<std::string> GapMessage(const SignalGaps& g, const std::string& where) {
    if (!g.low && !g.high) return std::nullopt;
    if (g.low && g.high)
        return "There appear to be regions in " + where + " between the ranges of around " + g.s1 + " - " + g.s2 +
               " and " + g.s3 + " - " + g.s4 + " which do not contain much signal.\n" +
               "Results may be improved by re-running the analysis, and masking out those regions for the "
               "calculation.";
    // Exactly one end has a gap here, so low alone tells which pair of limits to name.
    const std::string range = g.low ? g.s1 + " - " + g.s2 : g.s3 + " - " + g.s4;
    return "There appears to be a region in " + where + " between around " + range +
           " which does not contain much signal.\n" +
           "Results may be improved by re-running the analysis, and masking out that region for the calculation.";
}

}  // namespace

std::optional<std::string> SignalTestMessage(const std::vector<SignalRecord>& records, int dataSet,
                                             const std::string& label, bool maskRegions) {
    if (maskRegions) return std::nullopt;
    // Passing true lets factors other than 1 and 0.01 through, with any difference of the means
    // reported.
    const std::optional<SignalGaps> g = Gaps(records, true);
    if (!g) return std::nullopt;
    return GapMessage(*g, "dataset " + std::to_string(dataSet + 1) + " (" + label + ")");
}

std::optional<std::string> SingleSetSignalMessage(const std::vector<SignalRecord>& records, bool firstMaskInUse) {
    if (firstMaskInUse) return std::nullopt;
    const std::optional<SignalGaps> g = Gaps(records, false);
    if (!g) return std::nullopt;
    return GapMessage(*g, "this dataset");
}

namespace {

// Element i (at the array's own bounds) of a numeric array.
double ElementAt(const SafeArray& a, std::int32_t index) {
    // The template type has to follow the array's stored element type, so each supported type is
    // read as itself and widened to double. Any other type throws, which SignalRecordsOf turns
    // into a record of zeros.
    switch (a.elementType()) {
        case VT_I2: return a.at<std::int16_t>(index);
        case VT_I4: return a.at<std::int32_t>(index);
        case VT_R4: return a.at<float>(index);
        case VT_R8: return a.at<double>(index);
        case VT_UI1: return a.at<std::uint8_t>(index);
        case VT_VARIANT: return a.at<Variant>(index).toDouble();
        default: throw ConversionError("Type mismatch");
    }
}

SignalRecord RecordOf(const Pattern& p) {
    SignalRecord r;
    const Variant sf = p.item("Scale Factor");
    // A missing factor is left unmarked instead of being set to 1, so that Gaps can keep the
    // previous record's factor.
    if (!sf.isNull() && !sf.isEmpty()) {
        r.hasScaleFactor = true;
        r.scaleFactor = ToSingle(sf);
    }
    r.start = p.StartAngle();
    r.end = p.EndAngle();
    const Variant peaks = p.peaks();
    const Variant& pk = peaks.deref();
    // The upper bound must be above 0, so a zero-based array with a single element counts as
    // having no peaks.
    if (pk.isArray() && pk.array() && pk.array()->upperBound() > 0 && pk.array()->count() > 0) {
        const SafeArray& a = *pk.array();
        const Variant processed = p.ProcessedProfile();
        // The array holds profile indexes, which may be stored as fractions; they are rounded
        // before IndexToAngle turns them into x. If either cannot be rounded to a 32-bit integer,
        // the record has no peaks.
        const auto last = RoundedInteger<std::int32_t>(ElementAt(a, a.upperBound()));
        const auto first = RoundedInteger<std::int32_t>(ElementAt(a, a.lowerBound()));
        if (last && first) {
            r.hasPeaks = true;
            r.lastPeak = p.IndexToAngle(*last, processed);
            r.firstPeak = p.IndexToAngle(*first, processed);
        }
    }
    return r;
}

}  // namespace

std::vector<SignalRecord> SignalRecordsOf(const DataArchive& database) {
    std::vector<SignalRecord> records;
    const std::int32_t n = database.count();
    records.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    // Record numbers start at 1.
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::unique_ptr<Pattern> p = database.GetPattern(i);
        try {
            records.push_back(p ? RecordOf(*p) : SignalRecord{});
        } catch (...) {
            // A failed record is still added, with zeros, so the list keeps one entry per record
            // and the means divide by the full count.
            records.push_back(SignalRecord{});
        }
    }
    return records;
}

}  // namespace trov::app
