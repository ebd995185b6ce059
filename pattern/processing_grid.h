#pragma once
// Where a pattern is processed, so that two measurements of one sample are processed alike
// whatever the scan's start, end, step or stored factor.
//
// - The factor: a pattern's x are stored with the factor its data's step asks for
//   (FactorForStep), by bands of steps wide enough that the steps people measure one kind of x
//   at share one: 0.01 to 0.25 degrees of a powder scan are stored as the file gives them (a
//   grid of 0.02 degrees), 0.5 to 4 cm-1 of a Raman or FTIR spectrum divided by 10 (0.2 cm-1).
// - The grid: kPointsPerUnit points per stored x unit, point r of a profile at its start + r / 50;
//   GridIndex is the place of a stored x on that grid counted from x = 0.
// - The anchors: the steps that work on blocks or windows of the grid count them from x = 0,
//   not from the profile's first point. The wavelet smoothing places point r at GridIndex(start)
//   + r of its periodic transform (FramePlace), the background's windows start at whole
//   multiples of their width (WindowPhase). A copy of a scan without its first points is then
//   processed as the scan is, and the processing steps and their settings stay as they were.
// - The mark: a record processed with these anchors holds kGridAnchorItem (1). Every pattern read
//   from its file is given it, unless it joins records without it; a record without it, as every
//   record of a database written before the anchors were set is, keeps the processing it was
//   stored with, anchored at its profile's first point, so that such a database matches as before.

#include <cstdint>

namespace trov::pattern {

class PatternRecord;

inline constexpr const char* kGridAnchorItem = "Grid Anchored";

#define TROV_PROCESSING_GRID_API __attribute__((visibility("default")))

// Whether the record is processed with the anchors at x = 0: it holds kGridAnchorItem as 1.
TROV_PROCESSING_GRID_API bool AnchoredAtZero(const PatternRecord& record);

// The place of a stored x on the processing grid, counted from x = 0 (the nearest grid point).
TROV_PROCESSING_GRID_API std::int64_t GridIndex(double storedX);

// Where the point of a profile starting at the stored x given is placed in a periodic frame of
// size points (a power of two): its grid index modulo size.
TROV_PROCESSING_GRID_API std::int32_t FramePlace(double storedStart, std::int32_t size);

// How far the first x lies past the last whole multiple of width before it (both in the same
// whole units, width above 0): where the first window of that width ends short.
TROV_PROCESSING_GRID_API std::int64_t WindowPhase(std::int64_t firstX, std::int64_t width);

// The factor a pattern whose data are a step apart (in its file's x) is stored and processed
// with: 10^-k for a step from 0.045 * 10^k up to 0.045 * 10^(k+1), so 1 from 0.045 below 0.45 (a
// grid of 0.02), 0.1 from 0.45 below 4.5 (0.2), 0.01 from 4.5 below 45 (2), 10 from 0.0045 below
// 0.045. 0 for no step.
TROV_PROCESSING_GRID_API double FactorForStep(double step);

}  // namespace trov::pattern
