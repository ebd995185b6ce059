#pragma once
// The patterns of the pattern window: profiles added, replaced and removed one at a time under
// numbers 1..20000, all kept normalised to -0.5..0.5 over common data bounds, with their peaks
// on the nearest profile point, the legend entries and the texts and picks the window shows.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "views/core/pattern_entry.h"

namespace trov::views {

struct PatternCurve {
    std::int32_t colourGroup = 1;
    std::vector<std::array<float, 2>> points;  // normalised over the scene bounds
    std::vector<std::int32_t> peaks;           // indices into points
    float xMin = 0.0f, xMax = 0.0f, yMin = 1e12f, yMax = -1e12f;
    std::string name;  // at most 31 characters
};

inline constexpr int kMaxPatterns = 20000;
inline constexpr int kMaxPatternLegend = 15;

class PatternCurves {
public:
    PatternCurves();

    // 0 done (also a call that only removes), 1 refused: a number outside 1..20000, a zero x
    // range or constant intensities; a refused call keeps any curve of that number and the
    // bounds as they were.
    int AddCurve(int number, const PatternEntry& entry);
    int RemoveCurve(int number, bool showLegend);

    const PatternCurve* Curve(int number) const;
    int CurveCount() const { return curveCount_; }
    int LastAdded() const { return lastAdded_; }
    // Numbers of the curves held, in number order (the drawing order).
    std::vector<int> Numbers() const;
    // The 1-based drawing position of a curve; 0 when absent.
    int DrawingPosition(int number) const;

    // Data bounds over all curves.
    float xMin = 1e12f, xMax = -1e12f, yMin = 1e12f, yMax = -1e12f;
    double unitX = 1.0, unitY = 1.0;
    std::string formatX = "%.0f", formatY = "%.0f";

    bool flat = false;
    std::int32_t flatColourGroup = 0;
    bool showLegend = false;
    float patternShift = 0.0f;

    // The legend: names without a leading "Pattern " and without extension, and their colours.
    std::vector<std::pair<std::string, std::int32_t>> Legend() const;
    static std::string LegendName(std::string_view name);
    // Vertical offset of the d-th curve drawn (d from 1).
    float ShiftOf(int drawingPosition) const;
    // " Pattern %s%s " for a profile, " Pattern %s, Peak %d " for a peak (1-based); empty when
    // the curve is absent.
    std::string ProfileHoverText(int number) const;
    std::string PeakHoverText(int number, int peak) const;
    // The object-colour list: {number, group, name} per curve, then {0, flat group, "Flat"}.
    struct ItemRecord {
        std::int32_t number;
        std::int32_t group;
        std::string name;
    };
    std::vector<ItemRecord> ItemList() const;
    // From the object-colour dialog: the last record sets the flat colour, the others recolour
    // the curves they name.
    void SetGroups(const std::vector<ItemRecord>& records);

    // Picks: a peak's point, or a point of a profile in normalised units (before its shift),
    // into data units. False when the curve or peak is absent.
    bool PickPeak(int number, int peak, float& x, float& y) const;
    bool PickProfile(int number, float normalisedX, float normalisedY, float& x, float& y) const;

private:
    void NormaliseCurve(PatternCurve& c) const;
    void RenormaliseCurve(PatternCurve& c, const std::array<float, 4>& old) const;
    void UpdateDataBounds(const PatternCurve* only);
    void Rescale();

    std::vector<std::unique_ptr<PatternCurve>> curves_;
    int curveCount_ = 0;
    int lastAdded_ = 0;
};

}  // namespace trov::views
