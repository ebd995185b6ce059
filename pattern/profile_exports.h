#pragma once
// Array and profile exports of the pattern library: scaling, reversing and sorting of
// automation arrays, resampling to 50 points per x unit, damping, derivative and Fourier
// power spectrum of a pattern. None of them throws.

#include <cstdint>

#include "pattern/talvex.h"

// Arrays: a VARIANT holding (or referring to) a one-dimensional array of singles or doubles.
// The factor applied; 0 when the value is not such an array.
TALVEX_API float Array_Normalise(trov::Variant* array, float target);
TALVEX_API float Array_FlipX(trov::Variant* array, std::int32_t unused);
TALVEX_API std::int32_t Array_Normalise_Invert(trov::Variant* array, float target);
TALVEX_API std::int32_t Array_Sort(trov::Variant* array);

// Patterns (a handle of 0 or a record without the profile does nothing).
TALVEX_API void Interpolate_Pattern(PatternHandle h);
TALVEX_API void Interpolate_VCDPattern(PatternHandle h);
TALVEX_API void Damp_Pattern(PatternHandle h, std::int32_t mode, std::int32_t limit, float value);
TALVEX_API void Derivative_Pattern(PatternHandle h, std::int32_t order);
TALVEX_API void FourierTransform_Pattern(PatternHandle h);
