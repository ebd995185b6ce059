#pragma once
// What the matching window's graph shows, apart from the drawing itself: the display scale
// factor of a pattern, the seven overlay slots with their colours and series, the y factor of an
// overlay of a mixture's phase, and the range boxes' texts of the sample's full range.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/core/match_result.h"
#include "app/core/pattern.h"

namespace trov::app {

// A pattern's "Scale Factor" relates its stored x to measured x (stored = measured x factor).
// The factor a display takes: the item when it is present and a number greater than 0
// (positiveOnly) or other than 0; otherwise 1.
float DisplayScaleFactor(const Pattern& pattern, bool positiveOnly);

// The range boxes' texts of the sample's whole range in measured units (start and end divided
// by the sample's display scale factor, any value other than 0 counting), in general format.
std::pair<std::string, std::string> SampleRangeTexts(const Pattern& sample);

// The overlay slots, numbered 1 to 7. With n active slots the graph holds the main series 1 and
// the overlays as series 2 to n + 1 in the order they were added; a free slot's name and series
// keep their last values and mean nothing.
class OverlaySlots {
public:
    static constexpr int kCount = 7;
    struct Slot {
        std::string Name;
        bool Active = false;
        std::int16_t SeriesIndex = 0;
    };

    // The slot's colour, 0x00BBGGRR: dark blue, dark green, dark cyan, dark red, dark magenta,
    // olive, light grey.
    static std::uint32_t Colour(int slot);

    // The lowest free slot, 0 when all seven are active.
    int FreeSlot() const;
    void Take(int slot, const std::string& name, std::int16_t seriesIndex);
    // Frees the lowest active slot of that name (compared exactly) and moves every slot whose
    // series came after it down by one; the series it drew, none when no active slot has it.
    std::optional<std::int16_t> Release(const std::string& name);
    // Frees every slot; how many were active.
    int FreeAll();

    const Slot& operator[](int slot) const { return slots_.at(static_cast<std::size_t>(slot - 1)); }
    int ActiveCount() const;

private:
    std::array<Slot, kCount> slots_{};
};

// The y factor of an overlay: with a mixture's results shown (result mode 3) and "Scale Graphs"
// ticked, when the reference's "SVDresult" reads as a text of a digit, anything, the decimal
// separator, a digit and anything (or is exactly "0"), its share: the "Scale %" text of the last
// record of that name, divided by 100 (0 when no record has the name); 1 in every other case.
float OverlayYFactor(std::int16_t resultMode, bool scaleGraphs, const Variant& svdResult, const MatchResults& records,
                     const std::string& name);

}  // namespace trov::app
