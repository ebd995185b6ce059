// Mixture analysis of a samples database against a references database, by the truncated SVD
// or by stepwise regression, into one result file that the main program reads back.

#include <cfloat>
#include <cstdio>
#include <memory>

#include "pattern/quant_analysis.h"
#include "pattern/quant_exports.h"
#include "platform/classic_format.h"

namespace trov::pattern {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool MayBeMixture(PatternRecord& sample) {
    return sample.NumericItem("nearestKnownPhase") == 0.0f || sample.NumericItem("possMixture") == 1.0f;
}

void WriteBlock(std::FILE* out, std::int32_t sampleIndex, const SampleResults& results) {
    ClassicPrintf(out, "%i\n", sampleIndex);
    for (std::size_t j = 0; j < results.scale.size(); ++j)
        ClassicPrintf(out, "%i\t%f\t%f\n", static_cast<int>(j + 1), static_cast<double>(results.scale[j]),
                      static_cast<double>(results.deviation[j]));
}

// Runs analyse(sample, index, refs, results, log) -> code for every sample that may be a
// mixture and writes its block; gives 0 or the first failure. The log, when named, is opened
// for appending after the result file and closed before it.
template <class Analyse>
std::int32_t AnalyseSamples(ArchiveHandle samplesHandle, ArchiveHandle referencesHandle, const char* resultFile,
                            const char* logFile, Analyse analyse) {
    PatternArchive* samples = ArchiveOf(samplesHandle);
    PatternArchive* references = ArchiveOf(referencesHandle);
    const std::int32_t S = samples ? samples->Count() : 0;
    const std::int32_t R = references ? references->Count() : 0;
    if (S == 0 || R == 0) return 1;
    File out(resultFile ? std::fopen(resultFile, "w") : nullptr);
    if (!out) return 1;
    File logHandle(logFile && *logFile ? std::fopen(logFile, "a") : nullptr);
    RegressionLog log(logHandle.get());

    ArchiveReferences refs(*references);
    SampleResults results;
    std::int32_t status = 0;
    for (std::int32_t i = 1; i <= S; ++i) {
        std::unique_ptr<PatternRecord> sample = LoadArchivePattern(*samples, i);
        if (!sample) {
            if (status == 0) status = 1;
            continue;
        }
        if (!MayBeMixture(*sample)) continue;
        const std::int32_t code = analyse(*sample, i, refs, results, log);
        if (code != 0 && status == 0) status = code;
        WriteBlock(out.get(), i, results);
    }
    logHandle.reset();
    if (std::fflush(out.get()) != 0 && status == 0) status = 1;
    return status;
}

}  // namespace

}  // namespace trov::pattern

using namespace trov::pattern;

TALVEX_API std::int32_t calcMixtures(ArchiveHandle samples, ArchiveHandle references, const char* resultFile,
                                     std::int32_t maxRefs, std::int32_t passes, std::int32_t useMaxIntensity,
                                     float peakFraction, float singularTolerance) {
    try {
        return AnalyseSamples(samples, references, resultFile, nullptr,
                              [&](PatternRecord& sample, std::int32_t, ReferenceSource& refs, SampleResults& results,
                                  RegressionLog&) {
                                  return AnalyseSampleBySvd(sample, refs, results, maxRefs, passes, useMaxIntensity,
                                                            peakFraction, singularTolerance);
                              });
    } catch (...) {
        return 2;
    }
}

TALVEX_API std::int32_t calcMixturesRegression(ArchiveHandle samples, ArchiveHandle references,
                                               const char* resultFile, std::int32_t maxRefs, std::int32_t passes,
                                               std::int32_t useMaxIntensity, float peakFraction,
                                               float singularTolerance, const char* logFile, float minR2,
                                               float maxRprof, float probIn, float probOut) {
    (void)maxRefs;
    (void)passes;
    (void)singularTolerance;
    try {
        return AnalyseSamples(samples, references, resultFile, logFile,
                              [&](PatternRecord& sample, std::int32_t index, ReferenceSource& refs,
                                  SampleResults& results, RegressionLog& log) {
                                  log.Print("\n==== Analysis Log For Mixture No. %d ====\n", index);
                                  const RegressionSettings settings{minR2, maxRprof, probIn, probOut, index};
                                  return AnalyseByRegression(sample, refs, -FLT_MAX, FLT_MAX, &results, nullptr,
                                                             useMaxIntensity, peakFraction, log, settings);
                              });
    } catch (...) {
        return 2;
    }
}
