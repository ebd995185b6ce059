/*
 * Keeps curves in numbered slots, their points scaled to a square from -0.5 to 0.5 by data bounds
 * the curves share. Adding or removing a curve can move those bounds, and the stored points are
 * then mapped in place from the old bounds to the new, since the raw intensities are not kept. The
 * vertical shift between curves is not part of the stored points: it follows from a curve's rank
 * among the occupied slots, and picking takes it off before turning a position back into data
 * units.
 */
#include "views/core/pattern_curves.h"

#include <algorithm>
#include <cmath>

#include "views/core/helpers.h"

namespace trov::views {

// One slot per possible number, so number - 1 is the index and a null slot means no curve.
PatternCurves::PatternCurves() : curves_(kMaxPatterns) {}

const PatternCurve* PatternCurves::Curve(int number) const {
    if (number < 1 || number > kMaxPatterns) return nullptr;
    return curves_[static_cast<std::size_t>(number - 1)].get();
}

// Ascending numbers of the occupied slots; the scan ends once curveCount_ of them are found, so
// that count must match the slots.
std::vector<int> PatternCurves::Numbers() const {
    std::vector<int> numbers;
    numbers.reserve(static_cast<std::size_t>(curveCount_));
    for (std::size_t i = 0; i < curves_.size() && numbers.size() < static_cast<std::size_t>(curveCount_); ++i)
        if (curves_[i]) numbers.push_back(static_cast<int>(i + 1));
    return numbers;
}

// The rank from 1 among occupied slots, 0 when there is no such curve: with curves 2, 5 and 9,
// number 5 gives 2.
int PatternCurves::DrawingPosition(int number) const {
    if (!Curve(number)) return 0;
    int d = 0;
    for (int i = 0; i < number; ++i)
        if (curves_[static_cast<std::size_t>(i)]) ++d;
    return d;
}

// Replaces, adds or removes the curve in one slot. Returns 1 with nothing changed when the number,
// the memory or the ranges fail, else 0.
int PatternCurves::AddCurve(int number, const PatternEntry& entry) {
    if (number < 1 || number > kMaxPatterns) return 1;
    auto& slot = curves_[static_cast<std::size_t>(number - 1)];
    // An entry with more peaks than points also counts as a removal: it empties the slot and
    // returns 0.
    const bool onlyRemoves = entry.pointCount < 1 || entry.pointCount < entry.peakCount || !entry.intensities;

    std::unique_ptr<PatternCurve> curve;
    if (!onlyRemoves) {
        const int n = entry.pointCount;
        const double step = n < 2 ? 1.0 : (static_cast<double>(entry.xEnd) - entry.xStart) / (n - 1);
        try {
            curve = std::make_unique<PatternCurve>();
            curve->points.resize(static_cast<std::size_t>(n));
        } catch (const std::bad_alloc&) {
            return 1;
        }
        for (int i = 0; i < n; ++i) {
            const float y = entry.intensities[i];
            curve->points[static_cast<std::size_t>(i)] = {static_cast<float>(entry.xStart + i * step), y};
            curve->yMin = std::min(curve->yMin, y);
            curve->yMax = std::max(curve->yMax, y);
        }
        curve->xMin = entry.xStart;
        curve->xMax = entry.xEnd;
        // Refused before anything is removed: the old curve and the bounds stay.
        if (!(curve->xMin < curve->xMax) || !(curve->yMin < curve->yMax)) return 1;
        for (int j = 0; j < entry.peakCount && entry.peakPositions; ++j) {
            // Rounded to the nearest point; a position up to one step before the start still
            // marks the first point, one further out is dropped.
            const double steps = (entry.peakPositions[j] - entry.xStart) / step;
            // With a start of 10 and a step of 0.5, a peak at 11.3 lies 2.6 steps in and marks
            // index 3. Truncation turns -0.7 into 0 as well, hence the separate test on steps.
            const double index = std::trunc(steps + 0.5);
            if (steps >= -1.0 && index >= 0.0 && index < n) curve->peaks.push_back(static_cast<std::int32_t>(index));
        }
        curve->colourGroup = std::max(entry.colourGroup, 1);
        curve->name = std::string(entry.name ? entry.name : "").substr(0, 31);
    }

    bool rescale = false;
    if (slot) {
        slot.reset();
        --curveCount_;
        // The removed curve may have set a bound, so the remaining ones need new bounds. With none
        // left the old bounds simply stay.
        rescale = curveCount_ > 0;
    }
    if (curve) {
        const std::array<float, 4> old{xMin, xMax, yMin, yMax};
        PatternCurve& c = *curve;
        slot = std::move(curve);
        ++curveCount_;
        lastAdded_ = number;
        if (curveCount_ == 1) {
            UpdateDataBounds(&c);
            NormaliseCurve(c);
            rescale = false;
        } else {
            const float e = 1e-12f;
            const bool inside = c.xMin >= old[0] - e && c.xMax <= old[1] + e && c.yMin >= old[2] - e && c.yMax <= old[3] + e;
            // Scaled by the current bounds even when it reaches outside them, because Rescale
            // expects every stored curve, this one included, to be in the old scale.
            NormaliseCurve(c);
            if (!inside) rescale = true;
        }
    }
    if (rescale) Rescale();
    showLegend = entry.showLegend != 0;
    return 0;
}

int PatternCurves::RemoveCurve(int number, bool legend) {
    PatternEntry entry;
    entry.showLegend = legend ? 1 : 0;
    return AddCurve(number, entry);
}

// Expects raw y values, so it may run only once per curve; later changes of bounds go through
// RenormaliseCurve. With bounds 10 to 90, an x of 30 becomes 20 / 80 - 0.5 = -0.25.
void PatternCurves::NormaliseCurve(PatternCurve& c) const {
    const double dx = static_cast<double>(xMax) - xMin, dy = static_cast<double>(yMax) - yMin;
    const double x0 = c.xMin;
    const double step = c.points.size() < 2 ? 1.0 : (static_cast<double>(c.xMax) - c.xMin) / static_cast<double>(c.points.size() - 1);
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        auto& p = c.points[i];
        // x again from the start and step, so that a replacement never compounds rounding.
        const double x = c.points.size() < 2 ? p[0] : x0 + static_cast<double>(i) * step;
        p[0] = static_cast<float>((x - xMin) / dx - 0.5);
        p[1] = static_cast<float>((p[1] - static_cast<double>(yMin)) / dy - 0.5);
    }
}

// Undoes the old scale and applies the new in one step: 0 under bounds 0 to 10 means 5, which
// under 0 to 20 becomes -0.25.
void PatternCurves::RenormaliseCurve(PatternCurve& c, const std::array<float, 4>& old) const {
    const double ox = static_cast<double>(old[1]) - old[0], oy = static_cast<double>(old[3]) - old[2];
    const double dx = static_cast<double>(xMax) - xMin, dy = static_cast<double>(yMax) - yMin;
    for (auto& p : c.points) {
        p[0] = static_cast<float>(((p[0] + 0.5) * ox + old[0] - xMin) / dx - 0.5);
        p[1] = static_cast<float>(((p[1] + 0.5) * oy + old[2] - yMin) / dy - 0.5);
    }
}

// Works from each curve's own unscaled limits, so the bounds can shrink as well as grow. Needs at
// least one curve, or the inverted start values would remain.
void PatternCurves::UpdateDataBounds(const PatternCurve* only) {
    xMin = yMin = 1e12f;
    xMax = yMax = -1e12f;
    const auto take = [&](const PatternCurve& c) {
        xMin = std::min(xMin, c.xMin);
        xMax = std::max(xMax, c.xMax);
        yMin = std::min(yMin, c.yMin);
        yMax = std::max(yMax, c.yMax);
    };
    if (only)
        take(*only);
    else
        for (const auto& c : curves_)
            if (c) take(*c);
    unitX = NiceUnit(xMin, xMax, formatX);
    unitY = NiceUnit(yMin, yMax, formatY);
}

void PatternCurves::Rescale() {
    // Copied before the update overwrites them; without the old bounds the stored points could not
    // be read back.
    const std::array<float, 4> old{xMin, xMax, yMin, yMax};
    UpdateDataBounds(nullptr);
    for (auto& c : curves_)
        if (c) RenormaliseCurve(*c, old);
}

// Drops a leading "Pattern " and everything from the last dot: "Pattern quartz.raw.xy" gives
// "quartz.raw".
std::string PatternCurves::LegendName(std::string_view name) {
    if (name.substr(0, 8) == "Pattern ") name.remove_prefix(8);
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name.substr(0, 31));
}

std::vector<std::pair<std::string, std::int32_t>> PatternCurves::Legend() const {
    std::vector<std::pair<std::string, std::int32_t>> legend;
    for (int number : Numbers()) {
        if (legend.size() >= static_cast<std::size_t>(kMaxPatternLegend)) break;
        const PatternCurve& c = *Curve(number);
        // In flat mode the curve added last keeps its own colour and the others share the flat
        // one.
        legend.emplace_back(LegendName(c.name), flat && number != lastAdded_ ? flatColourGroup : c.colourGroup);
    }
    return legend;
}

// Divides by the curve count, so the last curve stays short of the full shift: 0.6 over three
// curves gives 0, 0.2 and 0.4.
float PatternCurves::ShiftOf(int drawingPosition) const {
    if (curveCount_ < 1 || drawingPosition < 1) return 0.0f;
    return static_cast<float>(drawingPosition - 1) * patternShift / static_cast<float>(curveCount_);
}

std::string PatternCurves::ProfileHoverText(int number) const {
    const PatternCurve* c = Curve(number);
    if (!c) return {};
    const bool shifted = patternShift != 0.0f && DrawingPosition(number) > 1;
    return " Pattern " + c->name + (shifted ? ", Shifted" : "") + " ";
}

std::string PatternCurves::PeakHoverText(int number, int peak) const {
    const PatternCurve* c = Curve(number);
    if (!c) return {};
    return " Pattern " + c->name + ", Peak " + std::to_string(peak) + " ";
}

std::vector<PatternCurves::ItemRecord> PatternCurves::ItemList() const {
    std::vector<ItemRecord> list;
    for (int number : Numbers()) list.push_back({number, Curve(number)->colourGroup, Curve(number)->name});
    // The closing record, number 0, carries the flat colour; SetGroups relies on it being last.
    list.push_back({0, flatColourGroup, "Flat"});
    return list;
}

void PatternCurves::SetGroups(const std::vector<ItemRecord>& records) {
    if (records.empty()) return;
    // Taken from the last record whatever its number, so a list without the closing record would
    // lose a curve's group to the flat colour.
    flatColourGroup = records.back().group;
    for (std::size_t i = 0; i + 1 < records.size(); ++i)
        if (records[i].number >= 1 && records[i].number <= kMaxPatterns)
            if (auto& c = curves_[static_cast<std::size_t>(records[i].number - 1)]) c->colourGroup = records[i].group;
}

// Peaks count from 1 among those AddCurve kept, not among those it was given.
bool PatternCurves::PickPeak(int number, int peak, float& x, float& y) const {
    const PatternCurve* c = Curve(number);
    if (!c || peak < 1 || peak > static_cast<int>(c->peaks.size())) return false;
    const auto& p = c->points[static_cast<std::size_t>(c->peaks[static_cast<std::size_t>(peak - 1)])];
    // The shift is added because PickProfile expects a position as drawn and subtracts it again.
    return PickProfile(number, p[0], p[1] + ShiftOf(DrawingPosition(number)), x, y);
}

bool PatternCurves::PickProfile(int number, float nx, float ny, float& x, float& y) const {
    if (!Curve(number)) return false;
    ny -= ShiftOf(DrawingPosition(number));
    // The inverse of NormaliseCurve: with bounds 10 to 90, -0.25 gives 30.
    x = static_cast<float>((nx + 0.5) * (static_cast<double>(xMax) - xMin) + xMin);
    y = static_cast<float>((ny + 0.5) * (static_cast<double>(yMax) - yMin) + yMin);
    return true;
}

}  // namespace trov::views
