#pragma once
// Resampling and interpolation helpers shared by the readers, the processing steps and the
// x-offset fit. Series here are 0-based arrays with explicit lengths.

#include <cstddef>
#include <cstdint>

namespace trov::pattern {

// Points per x unit of a processed pattern; the derivative step is its inverse.
constexpr float kPointsPerUnit = 50.0f;
constexpr float kProcessedStep = 0.02f;

// The value a single stands for: the shortest decimal that reads back as the single (as numpy
// writes a float32), in double precision. A file's 59.98 is held as 59.9799995 in single
// precision; counts and offsets worked out from ends are worked out from 59.98.
__attribute__((visibility("default"))) double HeldValue(float v);

// A whole number of points worked out in double precision from held values: the nearest whole
// number where v lies within the rounding of that arithmetic of it, otherwise v truncated toward
// zero.
double WholePoints(double v);

// How n points from held start to held end go onto the grid of 50 points per x unit: step source
// points per grid point, count grid points. Not placed when they are left as they are: on the
// grid already (no more than half a point gained or lost over the range), or no range to spread.
struct GridPlacement {
    bool placed = false;
    double step = 0.0;
    double count = 0.0;
};
GridPlacement PlaceOnGrid(std::int32_t n, double start, double end);

// The smallest power of two not below n, starting from 1.
std::int32_t NextPowerOfTwo(std::int32_t n);

// y1 when y2 = y1 or x2 = x1, else the straight line through both points at g (single precision).
float InterpolateLinear(float g, float x1, float y1, float x2, float y2);

// Resamples n values onto m points: output r (0-based) stands at source position r * n / m and
// takes the value of the degree k-1 polynomial through the k neighbouring points (Neville).
// With fewer than k points the polynomial takes all of them.
void ResampleByPolynomial(const float* y, std::int32_t n, float* out, std::int32_t m, std::int32_t k = 5);
// The same with output r at source position r * step.
void ResampleByPolynomialAtStep(const float* y, std::int32_t n, float* out, std::int32_t m, double step,
                                std::int32_t k = 5);

// Resamples measured points (x ascending) onto the grid firstX, firstX + step, ... (count points).
// Each grid point takes the line through the first measured point at or above it (searching no
// further than index count) and the point after it; where that pair would run past the data,
// the last two points are used.
void ResampleXYLinear(const float* x, const float* y, std::size_t points, float* out, std::int32_t count,
                      float firstX, float step);

}  // namespace trov::pattern
