#pragma once
// Exports of the quantitative analyses: absorption coefficient, mixture scales by truncated
// singular value decomposition and by stepwise regression, and the mixture analysis of a
// sample database against a reference database.

#include <cstdint>

#include "pattern/archive_exports.h"
#include "pattern/talvex.h"

// 1 on success, -1 on failure. Outputs set before a failure keep their values; formulaMass is
// added to. tablePath names the element table (see trov::ResourceFile for the installed one).
TALVEX_API float calcAbsCoeff(float radiation, float z, float* density, float a, float b, float c, float alpha,
                              float beta, float gamma, const char* formula, float* cellVolume, float* formulaMass,
                              float* absCoeff, const char* tablePath);

// Scales of the other records of the database in record sampleIndex (1-based), written into
// every record as "SVDresult" and "Deviation". 0 done, 1 failure, 2 exception.
TALVEX_API std::int32_t send_db(ArchiveHandle h, std::int32_t sampleIndex, float from, float to,
                                std::int32_t maxRefs, float singularTolerance, float peakFraction,
                                std::int32_t passes, std::int32_t useMaxIntensity, std::int32_t absoluteValues);

// The same by stepwise regression; logFile (appended to) may be null or empty. maxRefs,
// singularTolerance and passes have no effect. 0 done, 1 failure, 2 regression failure.
TALVEX_API std::int32_t quantRegression(ArchiveHandle h, std::int32_t sampleIndex, float from, float to,
                                        std::int32_t maxRefs, float singularTolerance, float peakFraction,
                                        std::int32_t passes, std::int32_t useMaxIntensity, const char* logFile,
                                        float minR2, float maxRprof, float probIn, float probOut);

// Every sample that may be a mixture ("nearestKnownPhase" 0 or "possMixture" 1) analysed against
// the references into resultFile: per sample its record number, then one line per reference
// "j<TAB>scale<TAB>deviation". 1 when either database has no records or the file cannot be
// created; otherwise 0, or the code (1 or 2) of the first sample whose analysis failed.
TALVEX_API std::int32_t calcMixtures(ArchiveHandle samples, ArchiveHandle references, const char* resultFile,
                                     std::int32_t maxRefs, std::int32_t passes, std::int32_t useMaxIntensity,
                                     float peakFraction, float singularTolerance);
TALVEX_API std::int32_t calcMixturesRegression(ArchiveHandle samples, ArchiveHandle references,
                                               const char* resultFile, std::int32_t maxRefs, std::int32_t passes,
                                               std::int32_t useMaxIntensity, float peakFraction,
                                               float singularTolerance, const char* logFile, float minR2,
                                               float maxRprof, float probIn, float probOut);
