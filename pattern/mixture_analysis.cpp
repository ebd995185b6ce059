// Mixture analysis of a samples database against a references database, by the truncated SVD
// or by stepwise regression, into one result file that the main program reads back.

#include <cfloat>
#include <cstdio>
#include <memory>
#include <vector>

#include "pattern/parallel_work.h"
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

// One sample of a chunk: loaded on the caller's thread, analysed on any.
struct SampleJob {
    std::int32_t index = 0;
    std::unique_ptr<PatternRecord> sample;
    SampleResults results;
    std::int32_t code = 0;
};

// Analyses every sample that may be a mixture and writes its block; gives 0 or the code of the
// first sample that failed. The log, when named, is opened for appending after the result file
// and closed before it. With parallel, samples are analysed on several threads in chunks and
// written in record order; the references are then read in full first.
template <class Analyse>
std::int32_t AnalyseSamples(ArchiveHandle samplesHandle, ArchiveHandle referencesHandle, const char* resultFile,
                            const char* logFile, bool parallel, Analyse analyse) {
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
    const int workers = parallel ? WorkerThreads() : 1;
    if (workers > 1) refs.Preload();
    const std::size_t chunk = workers > 1 ? 4 * static_cast<std::size_t>(workers) : 1;
    std::int32_t status = 0;
    std::vector<SampleJob> jobs;
    for (std::int32_t i = 1; i <= S;) {
        jobs.clear();
        for (; i <= S && jobs.size() < chunk; ++i) {
            std::unique_ptr<PatternRecord> sample = LoadArchivePattern(*samples, i);
            if (!sample) {
                if (status == 0) status = 1;
                continue;
            }
            if (!MayBeMixture(*sample)) continue;
            SampleJob& job = jobs.emplace_back();
            job.index = i;
            job.sample = std::move(sample);
        }
        auto run = [&](std::size_t k) {
            SampleJob& job = jobs[k];
            try {
                job.code = analyse(*job.sample, job.index, refs, job.results, log);
            } catch (...) {
                job.code = 2;
            }
        };
        if (workers > 1) ParallelFor(jobs.size(), run);
        else
            for (std::size_t k = 0; k < jobs.size(); ++k) run(k);
        for (SampleJob& job : jobs) {
            if (job.code != 0 && status == 0) status = job.code;
            if (job.code != 0) job.results.Reset(R);
            WriteBlock(out.get(), job.index, job.results);
        }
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
        return AnalyseSamples(samples, references, resultFile, nullptr, true,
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
        // One after another: the log follows the samples' order, and argument errors reach
        // the message sink from the caller's thread.
        return AnalyseSamples(samples, references, resultFile, logFile, false,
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
