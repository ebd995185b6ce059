#pragma once
// Where two stored patterns meet in the main program (a peak test, an overlay, a residual, a
// difference), they meet at one x, whatever "Scale Factor" each was stored with: a pattern's
// stored x are its file's x times its factor (StoredFactor), on a grid of 50 points per
// stored x unit. The arithmetic is the pattern library's (pattern/stored_factor.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/pattern.h"

namespace trov::app {

// The power of ten a pattern's stored x are its file's x times ("Scale Factor"; 1 without one or
// for one that is no power of ten).
double StoredFactor(const Pattern& pattern);

// The factor two patterns meet at for a comparison: the finer of their two.
double MeetAtOneX(const Pattern& a, const Pattern& b);

// A stored x of a pattern stored with factor `from`, as one stored with `to` holds it.
double XAtStoredFactor(double x, double from, double to);

// A profile's values with the x range they stand over.
struct ProfileAtFactor {
    std::vector<float> y;
    float start = 0.0f, end = 0.0f;
    double factor = 1.0;
};
// The pattern's profile (an array of numbers it holds, as "Processed Profile") read onto the
// factor given; its own values, start and end when that is its own factor. Empty y when the
// value is no array of numbers.
ProfileAtFactor ProfileAt(const Pattern& pattern, const Variant& profile, double factor);

// A copy of the pattern stored with another factor: its profiles read onto that factor's grid,
// its range, peaks and unmeasured ranges at the same x. None when it cannot be copied.
std::unique_ptr<Pattern> PatternAtFactor(const Pattern& pattern, double factor);

}  // namespace trov::app
