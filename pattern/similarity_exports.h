#pragma once
// Exports of the similarity measures, the full-profile matching of a pattern database and the
// non-linear x-axis offset fit. Every export catches every exception and returns its failure
// value; pointers to results may be null where a caller does not want the value.

#include <cstdint>

#include "pattern/archive_exports.h"
#include "pattern/talvex.h"

// ---- Rank and peak similarity measures -------------------------------------------------------

// Spearman's rank correlation over the common x range (0 when a series is too short or the
// range is empty); *pearson receives Pearson's r over the same points.
TALVEX_API float Spearman_Match(PatternHandle sample, PatternHandle reference, float* pearson);
// The same with the reference moved by shift / 50 x units (a start below 0 becomes 0).
TALVEX_API float Spearman_Match2(PatternHandle sample, PatternHandle reference, float shift, float* pearson);
// The same, with the range limited to from .. to where those fall inside it.
TALVEX_API float Spearman_Match_range(PatternHandle sample, PatternHandle reference, float shift, float* pearson,
                                      float from, float to);
// Spearman's rank correlation of the first n elements of two single-precision arrays.
TALVEX_API float Spearman_Match_columns(trov::Variant* column1, trov::Variant* column2, std::int32_t n,
                                        float* pearson);
// Kendall's tau of the processed profiles over the common range; *out is set to 0.
TALVEX_API float Kendall_Match(PatternHandle sample, PatternHandle reference, std::int32_t* out);
// Kendall's tau and its probability of two index ranges; result 0.
TALVEX_API std::int32_t Kendall_Peaks(PatternHandle sample, PatternHandle reference, std::int32_t from1,
                                      std::int32_t to1, std::int32_t from2, std::int32_t to2, float* tau,
                                      float* probability, std::int32_t unused);
// Two-sample Kolmogorov-Smirnov test of the values of two index ranges, and Pearson's r from
// their starts; result 0.
TALVEX_API std::int32_t KolSmir_Peak_Match(PatternHandle sample, PatternHandle reference, std::int32_t from1,
                                           std::int32_t to1, std::int32_t from2, std::int32_t to2, float* d,
                                           float* probability, float* pearson);
// The value of Spearman_Match; *out is set to 0.
TALVEX_API float Brent_Match_Parametric(PatternHandle sample, PatternHandle reference, std::int32_t* out,
                                        float* pearson);
// Kolmogorov's limiting distribution Q(lambda) = 2 sum_{j>=1} (-1)^(j-1) exp(-2 j^2 lambda^2):
// the probability of a two-sample Kolmogorov-Smirnov distance; 1 for lambda <= 0, NaN for NaN.
TALVEX_API double Kolmogorov_Q(double lambda);
// Kolmogorov-Smirnov test of |v + 1| against ones; result always -1.
TALVEX_API float chi_sq_0(trov::Variant* array, std::int32_t unused, float* probability, float* d);
// Chi-square of the processed profile against expected values: -1 for fewer than 10 points,
// -2 after a failure, 0 for an array that is neither single nor double.
TALVEX_API float calc_chi_sq_pat(PatternHandle pattern, trov::Variant* expected, float* probability,
                                 std::int32_t unused);
// Chi-square of observed against expected values: -2 after a failure, 0 for an array that is
// neither single nor double, 6 for arrays whose elements are not 4 bytes.
TALVEX_API float calc_chi_sq(trov::Variant* observed, std::int32_t unused1, trov::Variant* expected,
                             std::int32_t unused2, float* probability, std::int32_t unused3);

// ---- Full-profile matching of a pattern database -----------------------------------------

// Compares every record of the database with every other one and writes the match matrix file
// (with the best shifts when maxShift is not 0). 0 written; -1 empty database; -2 failure.
TALVEX_API std::int32_t matchAllFullProf(ArchiveHandle archive, std::int32_t unused1, const char* path, float* pearson,
                                         float from, float to, float maxShift, std::int32_t useSpearman,
                                         std::int32_t usePearson, std::int32_t useFull, float wSpearman,
                                         float wPearson, float wFull, std::int32_t unused2);

// ---- Non-linear x-axis offset fit ------------------------------------------------------------

// Fits the offsets a0 + a1 f(x) (f by shiftType: 0 sin(x/2), 1 cos(x/2), 2 sin(x)) of the sample
// against the reference; *a0 and *a1 give the starting values and bounds and receive the fit.
// Result: the best weighted correlation; -1 when a series is empty; -999 after a failure.
TALVEX_API float matchSingleNonlinearOffset(PatternHandle sample, PatternHandle reference, float* pearsonOut,
                                            float* spearmanOut, std::int32_t unused1, std::int32_t unused2, float* a0,
                                            float* a1, std::int32_t unused3, std::int32_t unused4, float wSpearman,
                                            float wPearson, std::int32_t shiftType);
// Fits every pair of the database and writes the offset matrix file ("correlations_offsets.txt"
// as the main program names it). 0 written; -1 empty database; -2 failure.
TALVEX_API std::int32_t matchAllNonlinearOffset(ArchiveHandle archive, std::int32_t unused1, const char* path,
                                                float* scratch, float from, float to, float a0, float a1,
                                                std::int16_t useSpearman, std::int16_t usePearson, float wSpearman,
                                                float wPearson, std::int32_t shiftType, std::int32_t unused2);
// Corrects a single-precision profile of count points from *start by the offsets (shift type of
// the latest fit): the array takes the profile resampled on the corrected grid and *start its
// first corrected position. 0 done; -1 for zero offsets, another array or a failure.
TALVEX_API std::int32_t getShiftedProfile(trov::Variant* profile, std::int32_t count, float a0, float a1, float* start,
                                          float* end);
