// Exports of the database-wide matching: full-profile matching and the x-axis offset fit.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <memory>
#include <vector>

#include "pattern/full_profile_match.h"
#include "pattern/offset_fit.h"
#include "pattern/parallel_work.h"
#include "pattern/pattern_handles.h"
#include "pattern/pattern_archive.h"
#include "pattern/similarity_exports.h"
#include "pattern/slight_overlaps.h"
#include "platform/dialogs/dialogs.h"

using namespace trov;
using namespace trov::pattern;

namespace {

// The progress bar of a database-wide run: its position grows by 100 / n per row.
class RowProgress {
public:
    // The caption goes to SetPbarStatus with its length passed separately, so a changed text needs
    // its count changed too: the 43 given by both callers is the exact number of characters in
    // theirs.
    RowProgress(bool shown, std::int32_t rows, const char* caption, std::int32_t captionLength)
        : shown_(shown), rows_(rows) {
        if (!shown_) return;
        CreatePbar();
        SetPbarStatus(caption, captionLength);
    }
    // Rows up to done (1-based count) have started.
    void Advance(std::int32_t done) {
        // With shown_ false, neither this nor Close reaches the bar, so callers needn't test
        // whether one was wanted.
        if (!shown_) return;
        // Each row is posted singly even when done jumps ahead, and a done at or below posted_
        // posts nothing. With 16 rows a step is 6.25, so Advance(3) on a new bar posts 6, 12 and
        // 18. The bound on rows_ stops the position from growing past the last row.
        for (; posted_ < done && posted_ < rows_; ++posted_) {
            position_ += 100.0f / static_cast<float>(rows_);
            const auto percent = static_cast<std::int32_t>(position_);
            PositionPbar(&percent);
        }
    }
    // Clearing shown_ makes a second Close, or a late Advance, do nothing. There is no destructor
    // to call this, so a successful run must do so itself.
    void Close() {
        if (shown_) DestroyPbar();
        shown_ = false;
    }

private:
    bool shown_;
    std::int32_t rows_;
    std::int32_t posted_ = 0;
    float position_ = 0.0f;
};

// Every record of the database as what matching needs of it.
// Records are read with positional reads of their own, so several threads read them at once.
std::vector<MatchPattern> LoadMatchPatterns(PatternArchive& archive, std::int32_t n) {
    // Sized before the threads start, so each k assigns its own element and the vector never
    // reallocates under them.
    std::vector<MatchPattern> patterns(static_cast<std::size_t>(n));
    ParallelFor(patterns.size(), [&](std::size_t k) {
        // Archive records are numbered from 1, vector elements from 0: patterns[0] holds record 1.
        std::unique_ptr<PatternRecord> record = LoadArchivePattern(archive, static_cast<std::int32_t>(k) + 1);
        if (!record) throw std::runtime_error("unreadable record");
        patterns[k] = MatchPatternFrom(*record);
    });
    return patterns;
}

// The result points at the caller's `order` vector rather than holding the ranks, so that vector
// must outlive it. Ranks are computed only when `order` is given and the record has intensities; a
// handle without a record gives an empty series.
FitSeries FitSeriesOf(PatternHandle h, std::vector<std::int32_t>* order) {
    PatternRecord* record = RecordOf(h);
    if (!record) return {};
    const PatternSeries s = ProcessedOrRawSeries(*record);
    if (order && s.y) *order = RankOrder(s.y, s.count);
    return {s.y, s.y ? s.count : 0, s.start, s.end, order && s.y ? order : nullptr, s.unmeasured, s.factor};
}

}  // namespace

// Returns 0 on success, -1 when there is no archive or it has no records, and -2 when anything
// throws.
std::int32_t matchAllFullProf(ArchiveHandle archive, std::int32_t, const char* path, float* pearson, float from,
                              float to, float maxShift, std::int32_t useSpearman, std::int32_t usePearson,
                              std::int32_t useFull, float wSpearman, float wPearson, float wFull, std::int32_t) {
    // Cleared before anything can fail, so a run that ends early doesn't leave the previous run's
    // overlaps as the latest.
    SetLatestSlightOverlaps({});
    try {
        PatternArchive* a = ArchiveOf(archive);
        const std::int32_t n = a ? a->Count() : 0;
        if (n < 1) return -1;
        if (!path) throw std::invalid_argument("no file name");
        // The bar appears from 16 records when shifts are tried, but only from 50 when maxShift is
        // 0.
        RowProgress progress(n > (maxShift != 0.0f ? 15 : 49), n, "Performing full-profile pattern matching...", 43);
        const std::vector<MatchPattern> patterns = LoadMatchPatterns(*a, n);
        FullProfileSettings settings;
        settings.from = from;
        settings.to = to;
        settings.maxShift = maxShift;
        settings.useSpearman = useSpearman;
        settings.usePearson = usePearson;
        settings.useFull = useFull;
        settings.wSpearman = wSpearman;
        settings.wPearson = wPearson;
        settings.wFull = wFull;
        const MatchMatrix m =
            MatchAllFullProfile(patterns, settings, [&progress](std::int32_t rows) { progress.Advance(rows); });
        if (pearson && m.hasLastPearson) *pearson = m.lastPearson;
        WriteMatchMatrixFile(path, m);
        progress.Close();
        SetLatestSlightOverlaps(m.slight);
        return 0;
    } catch (...) {
        // The RowProgress object is already out of scope here and its destruction doesn't remove
        // the bar, so the bar is taken down directly.
        DestroyPbar();
        return -2;
    }
}

// a0 and a1 are both input and output: they carry the starting offsets in, null counting as 0, and
// the fitted ones out. If the fit throws, they keep their starting values, the two correlations
// stay at 0 and -999 is returned.
float matchSingleNonlinearOffset(PatternHandle sample, PatternHandle reference, float* pearsonOut, float* spearmanOut,
                                 std::int32_t, std::int32_t, float* a0, float* a1, std::int32_t, std::int32_t,
                                 float wSpearman, float wPearson, std::int32_t shiftType) {
    try {
        if (pearsonOut) *pearsonOut = 0.0f;
        if (spearmanOut) *spearmanOut = 0.0f;
        std::vector<std::int32_t> order;
        const FitSeries s = FitSeriesOf(sample, nullptr);
        // Only the reference is ranked; `order` is declared ahead of it because r keeps a pointer
        // to it until the fit is done.
        const FitSeries r = FitSeriesOf(reference, &order);
        const float start0 = a0 ? *a0 : 0.0f, start1 = a1 ? *a1 : 0.0f;
        const OffsetFitResult fit = OffsetFit(s, r, start0, start1, wSpearman, wPearson, shiftType);
        if (a0) *a0 = fit.a0;
        if (a1) *a1 = fit.a1;
        if (pearsonOut) *pearsonOut = fit.pearson;
        if (spearmanOut) *spearmanOut = fit.spearman;
        return fit.value;
    } catch (...) {
        return -999.0f;
    }
}

std::int32_t matchAllNonlinearOffset(ArchiveHandle archive, std::int32_t, const char* path, float* scratch, float,
                                     float, float a0, float a1, std::int16_t useSpearman, std::int16_t usePearson,
                                     float wSpearman, float wPearson, std::int32_t shiftType, std::int32_t) {
    SetLatestSlightOverlaps({});
    try {
        PatternArchive* a = ArchiveOf(archive);
        const std::int32_t n = a ? a->Count() : 0;
        if (n < 1) return -1;
        if (!path) throw std::invalid_argument("no file name");
        if (useSpearman != 1) wSpearman = 0.0f;
        if (usePearson != 1) wPearson = 0.0f;
        // Weights are kept only if, after the flags have been applied, they add up to exactly 1:
        // 0.75 and 0.25 stay, while 0.6 and 0.6 become 0.5 each.
        if (wSpearman + wPearson != 1.0f) wSpearman = wPearson = 0.5f;
        RowProgress progress(n > 15, n, "Performing full-profile pattern matching...", 43);
        std::vector<OffsetPattern> patterns;
        patterns.reserve(static_cast<std::size_t>(n));
        for (std::int32_t i = 1; i <= n; ++i) {
            std::unique_ptr<PatternRecord> record = LoadArchivePattern(*a, i);
            if (!record) throw std::runtime_error("unreadable record");
            patterns.push_back(OffsetPatternFrom(*record));
        }
        const OffsetMatrix m = MatchAllOffsets(patterns, a0, a1, wSpearman, wPearson, shiftType,
                                               [&progress](std::int32_t rows) { progress.Advance(rows); });
        // The caller's value is touched only when at least one pair was compared.
        if (scratch && m.anyCompared) *scratch = 0.0f;
        WriteOffsetMatrixFile(path, m);
        progress.Close();
        SetLatestSlightOverlaps(m.slight);
        return 0;
    } catch (...) {
        DestroyPbar();
        return -2;
    }
}

std::int32_t getShiftedProfile(Variant* profile, std::int32_t count, float a0, float a1, float* start, float*) {
    try {
        // Two zero offsets mean no shift, reported as -1 with the profile and start left as they
        // were.
        if (a0 == 0.0f && a1 == 0.0f) return -1;
        if (!profile || !start) return -1;
        // The caller's automation value: a by-reference one reaches the caller's array.
        Variant& value = const_cast<Variant&>(profile->deref());
        // The data are used as raw floats below, so anything but an array of 4-byte VT_R4 elements
        // is refused first.
        if (!value.isArray() || value.kind() != VT_R4 || !value.array()) return -1;
        SafeArray& array = *value.array();
        if (array.elementSize() != 4) return -1;
        float* data = array.data<float>();
        // The series reads the caller's array in place, with count limited to the elements it
        // really has.
        FitSeries sample{data, std::clamp(count, 0, array.count()), *start, 0.0f, nullptr};
        // Only Resample is needed, hence the empty reference and zero weights. The shift type
        // isn't a parameter: it is whatever LatestOffsetShiftType gives at the time of the call.
        const OffsetObjective objective(sample, {}, 0.0f, 0.0f, LatestOffsetShiftType());
        std::vector<float> grid;
        float first = 0.0f;
        if (!objective.Resample(a0, a1, grid, first, array.count())) return -1;
        // Resampling goes into a separate grid because the source is this same array; writing
        // straight into it could overwrite points still to be read. The copy is bounded by both
        // sizes.
        std::copy_n(grid.begin(), std::min<std::size_t>(grid.size(), static_cast<std::size_t>(array.count())), data);
        *start = first;
        return 0;
    } catch (...) {
        return -1;
    }
}
