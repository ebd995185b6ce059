#pragma once
// The quantitative analyses over pattern databases: references read from a database, the
// analyses of one sample with their results in arrays, and the write-back of "SVDresult" and
// "Deviation" into every reference record.

#include <cstdint>
#include <optional>
#include <vector>

#include "pattern/pattern_archive.h"
#include "pattern/quant_regression.h"
#include "pattern/quant_svd.h"

namespace trov::pattern {

// The records of a database, each read at most once per analysis. Preload reads them all, after
// which Get only reads memory and may be called from several threads.
class ArchiveReferences : public ReferenceSource {
public:
    explicit ArchiveReferences(PatternArchive& archive);
    std::int32_t Count() const override { return count_; }
    const QuantPattern& Get(std::int32_t index) override;
    void Preload();

private:
    struct Slot {
        bool read = false;
        bool readable = false;
        QuantPattern pattern;
    };
    PatternArchive& archive_;
    std::int32_t count_;
    std::vector<Slot> slots_;
};

// Per reference record of the archive (0-based by record): used (1 or 0), scale, deviation.
struct SampleResults {
    std::vector<float> used, scale, deviation;
    void Reset(std::int32_t records);
};

// 0 done, 1 a data failure, 2 a numeric failure. The window is the sample's whole x range.
std::int32_t AnalyseSampleBySvd(PatternRecord& sample, ReferenceSource& refs, SampleResults& results,
                                std::int32_t maxRefs, std::int32_t passes, std::int32_t useMaxIntensity,
                                float peakFraction, float singularTolerance);

// With results: per record used, scale and deviation. Without: "SVDresult" and "Deviation" are
// written into the records of writeBack (the same database as refs).
std::int32_t AnalyseByRegression(PatternRecord& sample, ReferenceSource& refs, float from, float to,
                                 SampleResults* results, PatternArchive* writeBack, std::int32_t useMaxIntensity,
                                 float peakFraction, RegressionLog& log, const RegressionSettings& settings);

// Stores value and deviation (0-based by record) as persistent Float items "SVDresult" and
// "Deviation" and rewrites each record in place. Records are skipped when the database is
// read-only; a record that cannot be read or rewritten keeps its old values and makes the
// result 1 (the others are still written).
std::int32_t WriteBackResults(PatternArchive& archive, const std::vector<float>& value,
                              const std::vector<float>& deviation);

}  // namespace trov::pattern
