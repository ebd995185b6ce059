/*
 * Turns a sample pattern and its references into the parts of a least-squares problem: a window on
 * the sample's x axis, the vector y cut from it, and a matrix with a column for each usable
 * reference. SetUpWindow comes first because the other steps take their rows and x scale from it,
 * and the use flags must be settled before BuildDesignMatrix sizes the matrix from them. Each
 * column is filled through a ColumnWriter by one of three placement routines, chosen by where the
 * reference starts relative to the window.
 */
#include "pattern/quant_design.h"

#include <algorithm>
#include <cmath>

#include "pattern/stored_factor.h"

namespace trov::pattern {

namespace {

// Whole part of a quotient of x positions, saturated so that degenerate steps stay defined.
std::int64_t WholePart(float v) {
    // Converting a NaN or an out-of-range float to an integer is undefined, so both are caught
    // before the cast. The 1e15 bound also leaves room to add row numbers in 64 bits, as when a
    // zero reference step makes the quotient infinite.
    if (std::isnan(v)) return 0;
    if (v >= 1e15f) return static_cast<std::int64_t>(1e15);
    if (v <= -1e15f) return -static_cast<std::int64_t>(1e15);
    return static_cast<std::int64_t>(v);
}

}  // namespace

QuantPattern ExtractQuantPattern(PatternRecord& record) {
    QuantPattern p;
    std::int32_t n = 0;
    const float* data = record.ProcessedProfile(n, false);
    if (!data || n < 1) data = record.Profile(n);
    // With no points in either profile the series stays empty; SetUpWindow then rejects such a
    // sample and UpdateUseFlags drops such a reference.
    if (data && n > 0) p.series.assign(data, data + n);
    p.start = record.StartAngle();
    p.end = record.EndAngle();
    p.ignore = record.NumericItem("Ignore");
    p.offset = record.NumericItem("Offset");
    p.maxIntensity = record.NumericItem("maxIntensity");
    if (record.FindItem("BGScale MaxInt")) p.bgScaleMaxInt = record.NumericItem("BGScale MaxInt");
    p.factor = StoredFactor(record);
    return p;
}

const QuantPattern& ReferencesAtFactor::Get(std::int32_t index) {
    const QuantPattern& ref = inner_.Get(index);
    if (ref.factor == factor_ || ref.series.empty()) return ref;
    std::unique_ptr<QuantPattern>& slot = moved_.at(static_cast<std::size_t>(index - 1));
    if (!slot) {
        const SeriesAtFactor at = ReadAtFactor(ref.series.data(), static_cast<std::int32_t>(ref.series.size()),
                                               ref.start, ref.end, ref.factor, factor_);
        // Copying the whole pattern carries over ignore, offset and the scale values; only the
        // series, its range and the factor are replaced. The slot owns the copy, so the returned
        // reference stays valid as long as this object lives.
        auto moved = std::make_unique<QuantPattern>(ref);
        moved->series = at.y;
        moved->start = at.start;
        moved->end = at.end;
        moved->factor = factor_;
        slot = std::move(moved);
    }
    return *slot;
}

AnalysisWindow SetUpWindow(const QuantPattern& sample, float from, float to, std::int32_t records) {
    AnalysisWindow w;
    w.n = static_cast<std::int32_t>(sample.series.size());
    if (w.n < 1) throw QuantError{"sample without points"};
    const float start = sample.start, end = sample.end;
    if (start > end) throw QuantError{"sample starts after it ends"};
    // 1000 points from 10 to 60 give 20 points per x unit, so a window from 20 to 40 has 400 rows.
    // Equal start and end lead to a non-finite row count, which is refused below.
    w.ppu = static_cast<float>(w.n) / (end - start);
    if (start >= from) from = start;
    if (end <= to) to = end;
    // A requested window that misses the sample, or is empty or reversed, is replaced by the
    // sample's whole range.
    if (from >= to) {
        from = start;
        to = end;
    }
    w.from = from;
    w.to = to;
    const float rows = (to - from) * w.ppu;
    // A degenerate x range gives no usable row count.
    if (!std::isfinite(rows)) throw QuantError{"sample without x range"};
    // The whole sample would give n rows, so the count is held to n - 1.
    w.rows = rows >= static_cast<float>(w.n) ? w.n - 1 : static_cast<std::int32_t>(rows);
    if (w.rows >= w.n) w.rows = w.n - 1;
    if (!(records < w.rows)) throw QuantError{"too few rows for the references"};
    return w;
}

int CopySampleWindow(std::int32_t B, QuantVector& y, const float* series, float start, float from, std::int32_t n,
                     float ppu, bool* lastRowForced) {
    y = QuantVector::Zero(B);
    if (lastRowForced) *lastRowForced = false;
    // f is the 0-based point that goes into the first row: with start 10, from 20 and ppu 20 the
    // quotient is 200 and y(0) takes series[199]. A window starting within the first point gives
    // -1, raised to 0 below.
    std::int64_t f = WholePart((from - start) * ppu) - 1;
    if (f >= n - 1) return 1;
    if (f < 0) f = 0;
    for (std::int32_t i = 1; i <= B && f + i < n; ++i) y(i - 1) = series[f + i - 1];
    if (f == 0 && B > 0) {
        y(B - 1) = 0.0f;
        if (lastRowForced) *lastRowForced = true;
    }
    return 0;
}

void ColumnWriter::Put(std::int32_t row, float value) {
    A_(row - 1, k_ - 1) = value;
    // The comparison is exact, so the sample's own record is recognised only if y and the column
    // were scaled alike.
    if (row <= compareRows_ && value != y_(row - 1)) same_ = false;
}

void ColumnWriter::Finish() {
    // A copy of the sample would explain y completely and leave nothing for the other references.
    // The column is emptied, not removed, so column numbers stay as they were.
    if (same_) A_.col(k_ - 1).setZero();
}

int PlaceReferenceAligned(ColumnWriter& column, std::int32_t B, const float* ref, std::int32_t N) {
    // The last four points of a reference are not used; rows past m keep the 0 the matrix was
    // created with.
    const std::int32_t m = std::min(B, N - 4);
    for (std::int32_t r = 1; r <= m; ++r) column.Put(r, ref[r - 1]);
    return 0;
}

int PlaceReferenceLater(ColumnWriter& column, std::int32_t B, const float* ref, std::int32_t N, float shift,
                        float refStep) {
    const std::int64_t o = WholePart(shift / refStep) - 1;
    const std::int32_t k = std::min(B, N - 4);
    if (k <= 0) return 1;
    for (std::int32_t j = 0; j < k; ++j) {
        std::int64_t row = j + o;
        if (row >= B - 1) row = B - 1;
        if (row >= k - 1) row = k - 1;
        // The lower limit comes last because k = 1 makes the previous line give 0, and Put needs
        // rows from 1. Points limited to the same row overwrite each other, so the last one stays.
        if (row <= 0) row = 1;
        column.Put(static_cast<std::int32_t>(row), ref[j]);
    }
    return 0;
}

int PlaceReferenceEarlier(ColumnWriter& column, std::int32_t B, const float* ref, std::int32_t N, float shift,
                          float refStep) {
    // With shift -2 and refStep 0.25 the quotient is 8, o is 7 and row 1 takes ref[7].
    const std::int64_t o = WholePart(-shift / refStep) - 1;
    const std::int32_t m = B < N - 2 ? B - 1 : N - 3;
    if (m <= 0) return 1;
    for (std::int32_t r = 1; r <= B && o + r - 1 < N - 3; ++r) {
        // Less than one reference step early: the first row would read before the reference.
        if (o + r - 1 < 0) continue;
        column.Put(r, ref[o + r - 1]);
    }
    return 0;
}

std::int32_t UpdateUseFlags(ReferenceSource& refs, std::vector<std::uint8_t>& flags, float from, float to) {
    std::int32_t E = 0;
    for (std::int32_t r = 1; r <= refs.Count(); ++r) {
        std::uint8_t& flag = flags[static_cast<std::size_t>(r - 1)];
        // Flags are only ever cleared here, and a record already out is skipped without being
        // read.
        if (!flag) continue;
        const QuantPattern& ref = refs.Get(r);
        if (ref.ignore == 1.0f || ref.series.empty() || from >= ref.end || to <= ref.start) flag = 0;
        else ++E;
    }
    return E;
}

DesignMatrix BuildDesignMatrix(ReferenceSource& refs, std::vector<std::uint8_t>& flags, const AnalysisWindow& window,
                               const QuantVector& y, ReferenceScaling scaling, bool absoluteValues) {
    const std::int32_t B = window.rows;
    const auto E = static_cast<std::int32_t>(std::count(flags.begin(), flags.end(), std::uint8_t{1}));
    DesignMatrix d;
    d.A = QuantMatrix::Zero(B, E);
    // The row forced to 0 in y says nothing about whether a column copies the sample.
    const std::int32_t compareRows = window.lastRowForced ? B - 1 : B;
    std::vector<float> series;
    std::int32_t k = 0;
    for (std::int32_t r = 1; r <= refs.Count(); ++r) {
        std::uint8_t& flag = flags[static_cast<std::size_t>(r - 1)];
        if (!flag) continue;
        const QuantPattern& ref = refs.Get(r);
        const auto N = static_cast<std::int32_t>(ref.series.size());
        if (N < 1) throw QuantError{"reference without points"};
        float start = ref.start, end = ref.end;
        const float refStep = (end - start) / static_cast<float>(N);
        if (ref.offset != 0.0f) {
            // The offset is in sample points, so 4 points at ppu 20 move the reference by 0.2 in
            // x. Both ends move together, which leaves refStep valid.
            start += ref.offset / window.ppu;
            end += ref.offset / window.ppu;
        }
        float factor = 1.0f;
        series = ref.series;
        if (scaling != ReferenceScaling::None) {
            factor = ref.maxIntensity;
            if (scaling == ReferenceScaling::MaxIntensityAndBackground && ref.bgScaleMaxInt > 0.0f)
                factor *= ref.bgScaleMaxInt;
            for (float& v : series) v *= factor;
        }
        if (absoluteValues)
            for (float& v : series) v = std::fabs(v);
        if (end < start) {
            flag = 0;
            // k has not advanced, so the next record takes this column and the unused one ends up
            // last. This is why columnRecord is needed to get from a column back to its record.
            continue;
        }
        if (k >= E) break;
        ++k;
        ColumnWriter column(d.A, k, y, compareRows);
        const float shift = start - window.from;
        int failed = 0;
        if (shift == 0.0f) failed = PlaceReferenceAligned(column, B, series.data(), N);
        else if (shift > 0.0f) failed = PlaceReferenceLater(column, B, series.data(), N, shift, refStep);
        else failed = PlaceReferenceEarlier(column, B, series.data(), N, shift, refStep);
        if (failed) throw QuantError{"reference too short for the window"};
        column.Finish();
        d.columnRecord.push_back(r);
        d.columnScale.push_back(factor);
    }
    return d;
}

int ZeroBelowPeakFraction(std::int32_t B, std::int32_t E, QuantMatrix& A, float peakFraction) {
    for (std::int32_t k = 0; k < E; ++k) {
        float colMax = 0.0f;
        for (std::int32_t r = 0; r < B; ++r) colMax = std::max(colMax, A(r, k));
        if (!(colMax > 0.0f)) colMax = 0.1f;
        // With a fraction of 0.05 and a largest entry of 200, entries below 10 become 0. For a
        // fraction of 0 or more, negative entries are cleared as well.
        const float floor = peakFraction * colMax;
        for (std::int32_t r = 0; r < B; ++r)
            if (A(r, k) < floor) A(r, k) = 0.0f;
    }
    return 0;
}

}  // namespace trov::pattern
