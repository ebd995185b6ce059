#pragma once
// The peak comparison grid without Qt: one row per shown record, one column per x step, each
// peak's intensity in the column of its position with the colour of its intensity band.

#include <cstdint>
#include <string>
#include <vector>

namespace trov::app {

class DataArchive;
class Pattern;

enum class PeakBand { None, Yellow, Cyan, Green, Red };

struct PeakComparisonRow {
    std::int32_t record = 0;         // 1-based record of the database
    std::string label;               // column 0
    std::vector<std::string> cells;  // one per column, [0] unused
    std::vector<PeakBand> bands;     // one per column, [0] unused
};

struct PeakComparisonGrid {
    std::int32_t columnCount = 0;     // column 0 (labels) included
    std::vector<std::string> header;  // "Pattern:" then the x value of each column
    std::vector<PeakComparisonRow> rows;
    float start = 0, end = 0, step = 0, scale = 1;
    // The factor record 1's x are stored with: the columns stand in its stored x, and every
    // record's peaks are placed at that x, whatever factor it was stored with.
    double factor = 1.0;
};

struct PeakComparisonOptions {
    float step = 0.5f;     // the x width of one column
    bool colours = true;   // colour the peak cells by band
};

// A value rounded to one decimal, a half to the even neighbour.
float RoundToTenth(float value);
// The grid column of a peak at x (already rounded to one decimal); any whole number.
std::int64_t PeakColumn(float x, float start, float step);
// The colour band of a (rounded) peak value.
PeakBand BandOf(float value);
// The x scale of a pattern: its "Scale Factor" within 0.0001 to 100, else 1.
float PeakGridScale(const Pattern& pattern);

// The grid of the records whose flag is 1 (flags indexed by record, [0] unused), or of every
// record when none is; labels[i - 1] names record i when its name is empty. An empty
// database gives a grid of no columns.
PeakComparisonGrid MakePeakGrid(const DataArchive& database, const std::vector<std::string>& labels,
                      const std::vector<std::int16_t>& selected, const PeakComparisonOptions& options);

}  // namespace trov::app
