/*
 * Fits one sample pattern against the records of a database and hands back a scale and a deviation
 * per record. Patterns are extracted from records, the references on demand by 1-based index
 * through ArchiveReferences, and passed to the SVD or regression routine. The outcome goes either
 * into 0-based SampleResults arrays or, through WriteBackResults, into the records themselves. A
 * QuantError raised during an analysis becomes return code 1 and other exceptions become 2, so
 * callers see codes rather than exceptions from the fit.
 */
#include "pattern/quant_analysis.h"

#include <exception>
#include <memory>

#include "pattern/quant_exports.h"

namespace trov::pattern {

namespace {

// The item is finished before the move: AddItem takes over the pointer, and item is null
// afterwards.
void SetFloatItem(PatternRecord& record, const char* name, float value) {
    auto item = std::make_unique<PatternItem>(name);
    item->SetFloat(value);
    item->SetPersistent(true);
    record.AddItem(std::move(item));
}

// Closes a log file opened for appending.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using LogFile = std::unique_ptr<std::FILE, FileCloser>;

// Append mode keeps what earlier runs logged. A null or empty name, or a file that cannot be
// opened, gives an empty LogFile; unique_ptr skips its deleter then, so fclose is not called on
// null.
LogFile OpenLog(const char* name) {
    return LogFile(name && *name ? std::fopen(name, "a") : nullptr);
}

}  // namespace

// slots_ is sized from count_, so count_ must stay declared before it in the class. The count is
// taken once: records added to the archive later are out of range here.
ArchiveReferences::ArchiveReferences(PatternArchive& archive)
    : archive_(archive), count_(archive.Count()), slots_(static_cast<std::size_t>(count_)) {}

// Index runs from 1 to count_ and maps to slot index - 1; 0 throws. The first call for a record
// fills its slot without a lock, hence Preload before sharing between threads. The returned
// reference stays good as long as this object, since slots_ is never resized.
const QuantPattern& ArchiveReferences::Get(std::int32_t index) {
    if (index < 1 || index > count_) throw QuantError{"record index out of range"};
    Slot& slot = slots_[static_cast<std::size_t>(index - 1)];
    if (!slot.read) {
        // Set before loading, so a record that fails to load or whose extraction throws is not
        // read again; later calls go straight to the "unreadable record" error.
        slot.read = true;
        if (std::unique_ptr<PatternRecord> record = LoadArchivePattern(archive_, index)) {
            slot.pattern = ExtractQuantPattern(*record);
            slot.readable = true;
        }
    }
    if (!slot.readable) throw QuantError{"unreadable record"};
    return slot.pattern;
}

// A QuantError skips just that record, but another exception ends the loop with the remaining
// slots unread.
void ArchiveReferences::Preload() {
    for (std::int32_t i = 1; i <= count_; ++i) {
        try {
            Get(i);
        } catch (const QuantError&) {
            // Reported again to whichever analysis needs the record.
        }
    }
}

// assign sets the length and zeroes every entry, so an object reused for another sample or
// database keeps nothing of the previous run.
void SampleResults::Reset(std::int32_t records) {
    used.assign(static_cast<std::size_t>(records), 0.0f);
    scale.assign(static_cast<std::size_t>(records), 0.0f);
    deviation.assign(static_cast<std::size_t>(records), 0.0f);
}

std::int32_t AnalyseSampleBySvd(PatternRecord& sample, ReferenceSource& refs, SampleResults& results,
                                std::int32_t maxRefs, std::int32_t passes, std::int32_t useMaxIntensity,
                                float peakFraction, float singularTolerance) {
    results.Reset(refs.Count());
    try {
        QuantPattern s = ExtractQuantPattern(sample);
        SvdSettings settings;
        settings.maxRefs = maxRefs;
        settings.passes = passes;
        settings.useMaxIntensity = useMaxIntensity == 1;
        settings.absoluteValues = false;
        settings.peakFraction = peakFraction;
        settings.singularTolerance = singularTolerance;
        // Copied before the call because s is moved from in the same argument list, whose
        // evaluation order is unspecified.
        const float from = s.start, to = s.end;
        const SvdOutcome out = RunSvdAnalysis(std::move(s), from, to, refs, settings);
        for (std::size_t r = 0; r < out.flags.size(); ++r) {
            // A flagged reference with a scale of zero or less counts as unused and keeps zeros in
            // all three arrays.
            if (out.flags[r] && out.scale[r] > 0.0f) {
                results.used[r] = 1.0f;
                results.scale[r] = out.scale[r];
                results.deviation[r] = out.deviation[r];
            }
        }
        return 0;
    } catch (const QuantError&) {
        results.Reset(refs.Count());
        return 1;
    } catch (...) {
        results.Reset(refs.Count());
        return 2;
    }
}

// When results is given it takes precedence and writeBack is ignored. With neither, the fit still
// runs and only its return code is left.
std::int32_t AnalyseByRegression(PatternRecord& sample, ReferenceSource& refs, float from, float to,
                                 SampleResults* results, PatternArchive* writeBack, std::int32_t useMaxIntensity,
                                 float peakFraction, RegressionLog& log, const RegressionSettings& settings) {
    const std::int32_t R = refs.Count();
    if (results) results->Reset(R);
    try {
        const RegressionOutcome out = RunRegressionAnalysis(ExtractQuantPattern(sample), from, to, refs,
                                                            useMaxIntensity == 1, peakFraction, log, settings);
        // An outcome of -1 or above still has its weights stored. Below -1 nothing is stored: the
        // arrays stay zero, the records keep their earlier items, and the return is 2.
        if (out.result >= -1) {
            std::vector<float> value(static_cast<std::size_t>(R), 0.0f), deviation(value);
            for (std::size_t r = 0; r < out.column.size(); ++r) {
                // column maps a reference to its place in the fit, negative when it has none. With
                // column {2, -1, 0} and w {0.5, 0.1, 0.3}, value becomes {0.3, 0, 0.5}.
                const std::int32_t k = out.column[r];
                if (k < 0) continue;
                value[r] = out.w[static_cast<std::size_t>(k)];
                deviation[r] = out.err[static_cast<std::size_t>(k)];
            }
            if (results) {
                // Only positive weights reach the arrays, whereas the write-back below stores zero
                // and negative ones too.
                for (std::size_t r = 0; r < value.size(); ++r)
                    if (value[r] > 0.0f) {
                        results->used[r] = 1.0f;
                        results->scale[r] = value[r];
                        results->deviation[r] = deviation[r];
                    }
            } else if (writeBack && WriteBackResults(*writeBack, value, deviation) != 0) {
                return 1;
            }
        }
        return out.result < -1 ? 2 : 0;
    } catch (const QuantError&) {
        if (results) results->Reset(R);
        return 1;
    } catch (...) {
        if (results) results->Reset(R);
        return 2;
    }
}

std::int32_t WriteBackResults(PatternArchive& archive, const std::vector<float>& value,
                              const std::vector<float>& deviation) {
    bool failed = false;
    const std::int32_t count = archive.Count();
    // Covers every record, the sample's own included when it lies in this archive. Records without
    // a result get 0, which replaces values from an earlier analysis: with three records and two
    // values, record 3 is given 0.
    for (std::int32_t r = 1; r <= count; ++r) {
        std::unique_ptr<PatternRecord> record = LoadArchivePattern(archive, r);
        if (!record) {
            // One bad record does not stop the others; it only turns the final result into 1, also
            // when the database is read-only.
            failed = true;
            continue;
        }
        const auto i = static_cast<std::size_t>(r - 1);
        SetFloatItem(*record, "SVDresult", i < value.size() ? value[i] : 0.0f);
        SetFloatItem(*record, "Deviation", i < deviation.size() ? deviation[i] : 0.0f);
        if (!archive.Writable()) continue;  // the database refuses: the record keeps its values
        // In place only: a record that no longer fits keeps its old data rather than moving.
        if (archive.RewriteRecord(r, *record) != 0) failed = true;
    }
    return failed ? 1 : 0;
}

}  // namespace trov::pattern

using namespace trov::pattern;

TALVEX_API std::int32_t send_db(ArchiveHandle h, std::int32_t sampleIndex, float from, float to,
                                std::int32_t maxRefs, float singularTolerance, float peakFraction,
                                std::int32_t passes, std::int32_t useMaxIntensity, std::int32_t absoluteValues) {
    try {
        PatternArchive* archive = ArchiveOf(h);
        if (!archive) return 1;
        std::unique_ptr<PatternRecord> sample = LoadArchivePattern(*archive, sampleIndex);
        if (!sample) return 1;
        SvdSettings settings;
        settings.maxRefs = maxRefs;
        settings.passes = passes;
        // Exactly 1 switches the option on; any other value, -1 included, leaves it off.
        settings.useMaxIntensity = useMaxIntensity == 1;
        settings.absoluteValues = absoluteValues == 1;
        settings.peakFraction = peakFraction;
        settings.singularTolerance = singularTolerance;
        ArchiveReferences refs(*archive);
        const SvdOutcome out = RunSvdAnalysis(ExtractQuantPattern(*sample), from, to, refs, settings);
        // The scales go back as the analysis gives them, without the flag and sign test that
        // AnalyseSampleBySvd applies.
        return WriteBackResults(*archive, out.scale, out.deviation);
    } catch (const QuantError&) {
        return 1;
    } catch (...) {
        return 2;
    }
}

TALVEX_API std::int32_t quantRegression(ArchiveHandle h, std::int32_t sampleIndex, float from, float to,
                                        std::int32_t maxRefs, float singularTolerance, float peakFraction,
                                        std::int32_t passes, std::int32_t useMaxIntensity, const char* logFile,
                                        float minR2, float maxRprof, float probIn, float probOut) {
    (void)maxRefs;
    (void)singularTolerance;
    (void)passes;
    try {
        PatternArchive* archive = ArchiveOf(h);
        if (!archive) return 1;
        std::unique_ptr<PatternRecord> sample = LoadArchivePattern(*archive, sampleIndex);
        if (!sample) return 1;
        // Declared before log, which is given the raw pointer: locals are destroyed in reverse
        // order, so the file closes after log is gone.
        LogFile file = OpenLog(logFile);
        RegressionLog log(file.get());
        RegressionSettings settings{minR2, maxRprof, probIn, probOut, 0};
        ArchiveReferences refs(*archive);
        // Null results selects the write-back into the archive the references come from.
        return AnalyseByRegression(*sample, refs, from, to, nullptr, archive, useMaxIntensity, peakFraction, log,
                                   settings);
    } catch (...) {
        // Data failures in the fit have already become 1 inside AnalyseByRegression; what arrives
        // here was thrown outside it, such as a failed allocation while setting up.
        return 2;
    }
}
