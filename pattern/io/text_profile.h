#pragma once
// What the text readers share: the collection of points and the finishing steps that turn
// them into an evenly spaced profile (edge values, descending x, range scaling, uneven
// spacing, writing the items).

#include <cstdint>
#include <string_view>
#include <vector>

#include "pattern/io/record_items.h"
#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// Longest line the CSV reader takes; the other text readers take kTextLineLimit.
constexpr std::size_t kCsvLineLimit = 198;
constexpr std::size_t kTextLineLimit = 248;
// The "not read" mark for x and y.
constexpr float kNotRead = -999.0f;
// Points beyond this are dropped as a failed growth would drop them; it bounds the memory a
// malformed or endless file can take.
constexpr std::int32_t kMaxTextPoints = 10'000'000;

// Points in file order, with the figures of their intensities.
struct TextPoints {
    std::vector<float> x;
    std::vector<float> y;
    std::vector<double> xUnit;  // the value of the last digit each x is written with; 0: not known
    IntensityStats stats;

    // Room for the first 2048 points; false when that cannot be allocated.
    bool Reserve();
    // Adds a point; a point that finds no room is dropped (false).
    bool Add(float px, float py, double unit = 0);
    std::int32_t Count() const { return static_cast<std::int32_t>(y.size()); }
};

// A profile between reading and writing.
struct TextProfile {
    std::vector<float> x;       // x of each point in file order (for the spacing test)
    std::vector<float> y;       // intensities
    std::vector<double> xUnit;  // as TextPoints::xUnit; may be empty
    std::int32_t count = 0;
    float firstX = 0;
    float lastX = 0;
    float scale = 1;
    // [from, to] pairs of the gaps the resampling spread its grid across (UnmeasuredRanges).
    std::vector<float> unmeasured;
};

enum class RangeRule { Csv, Txt, Dsc, Mdi };

// The last intensity takes the value before it and the first the second.
void ApplyEdgeValues(TextProfile& p);
// A profile whose last x is below its first runs from the smaller x: x values exchanged,
// intensities (and the x of each point) reversed.
void ApplyDescending(TextProfile& p);
// Divides large x ranges down and records the divisor as the scale factor.
void ApplyRangeScaling(TextProfile& p, RangeRule rule);
// Whether spreading the first n x values evenly from the first to the last would move one of them
// by more than the decimals it and the two ends are written with (units: the value of the last
// digit of each x, 0 or missing where not known: then the finest all x have), and single
// precision, explain.
bool StepsUneven(const std::vector<float>& x, std::int32_t n, const std::vector<double>& units = {});
// A profile whose points cannot be spread evenly takes the intensities interpolated at the x of
// an even grid from the first to the last x of its points, each point at its own x. The grid's
// step is the data's own (the middle of their steps; the mean step where that is finer, as when x
// is written too coarsely to tell single steps), so a gap or a step change never coarsens the
// pattern. The gaps between measured points that the grid spans are kept as unmeasured ranges.
// 0, 3 when the grid has no point, 1 when it cannot be allocated.
int ResampleUnevenSpacing(TextProfile& p);
// Fewer than 4 points: 2. Otherwise writes the profile, its x range, the scale factor, the
// intensity figures (the average over the final point count), the unmeasured ranges when it has
// any, and the file name; 0 or 1.
int WriteTextProfile(PatternRecord& record, const TextProfile& p, const IntensityStats& stats, const char* path);

// The finishing steps of the CSV, TXT and DSC readers on the points read: fewer than 3 points
// give -1; then edge values, descending x, range scaling, the resampling of an uneven spacing
// (for CSV only when each point was read with an x of its own), and the items. 0 or the code of
// the step that failed.
int FinishTextPoints(PatternRecord& record, TextPoints& points, float firstX, float lastX, RangeRule rule,
                     const char* path, bool eachPointAtItsX = true);

// The name a reader found, or "(Unknown)" when it has one character or none.
std::string_view NameOrUnknown(std::string_view name);

}  // namespace trov::pattern::io
