/*
 * Works out the factors, texts and slot numbers behind the overlay graph without drawing. The
 * scale functions fall back to 1 when a pattern's item or a mixture's result text is unusable.
 * OverlaySlots ties slots to chart series: a caller gets a number from FreeSlot, passes it to Take
 * with the new series index, and Release later closes the gap in the numbering.
 */
#include "app/matching/graph_display.h"

#include <cctype>

#include "app/core/variant_convert.h"
#include "app/matching/number_text.h"

namespace trov::app {

namespace {

// A null item, and a std::exception from the lookup or the conversion, both come back as no value,
// so the caller has one case to handle.
std::optional<float> ScaleItem(const Pattern& pattern) {
    try {
        const Variant v = pattern.item("Scale Factor");
        if (v.deref().isNull()) return std::nullopt;
        return ToSingle(v);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A digit, anything, the separator, a digit, anything; or "0".
bool LooksLikeAShare(const std::string& text, char separator) {
    if (text == "0") return true;
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return false;
    // Starts at 1 because the first digit is already checked. With "." as separator "12.5" passes
    // at k = 2, while "12" and "5." do not.
    for (std::size_t k = 1; k + 1 < text.size(); ++k)
        if (text[k] == separator && std::isdigit(static_cast<unsigned char>(text[k + 1]))) return true;
    return false;
}

}  // namespace

float DisplayScaleFactor(const Pattern& pattern, bool positiveOnly) {
    const std::optional<float> f = ScaleItem(pattern);
    if (!f || *f == 0.0f || (positiveOnly && *f < 0.0f)) return 1.0f;
    return *f;
}

std::pair<std::string, std::string> SampleRangeTexts(const Pattern& sample) {
    const float f = DisplayScaleFactor(sample, false);
    const char sep = UserSeparator();
    return {SingleText(sample.StartAngle() / f, sep), SingleText(sample.EndAngle() / f, sep)};
}

std::uint32_t OverlaySlots::Colour(int slot) {
    static constexpr std::uint32_t kColours[kCount] = {0x800000, 0x008000, 0x808000, 0x000080,
                                                       0x800080, 0x008080, 0xC0C0C0};
    // slot must be 1 to 7; the 0 that FreeSlot returns for a full set has no colour.
    return kColours[static_cast<std::size_t>(slot - 1)];
}

int OverlaySlots::FreeSlot() const {
    for (int k = 1; k <= kCount; ++k)
        if (!(*this)[k].Active) return k;
    return 0;
}

void OverlaySlots::Take(int slot, const std::string& name, std::int16_t seriesIndex) {
    Slot& s = slots_.at(static_cast<std::size_t>(slot - 1));
    s.Active = true;
    s.Name = name;
    s.SeriesIndex = seriesIndex;
}

std::optional<std::int16_t> OverlaySlots::Release(const std::string& name) {
    for (Slot& s : slots_) {
        if (!s.Active || s.Name != name) continue;
        s.Active = false;
        const std::int16_t removed = s.SeriesIndex;
        // With series 2, 3 and 4, releasing 3 turns 4 into 3 and leaves 2. Free slots may shift
        // too, which is harmless because Take overwrites their index.
        for (Slot& other : slots_)
            if (other.SeriesIndex > removed) --other.SeriesIndex;
        return removed;
    }
    return std::nullopt;
}

int OverlaySlots::FreeAll() {
    int active = 0;
    for (Slot& s : slots_) {
        if (s.Active) ++active;
        s.Active = false;
    }
    return active;
}

int OverlaySlots::ActiveCount() const {
    int n = 0;
    for (const Slot& s : slots_) n += s.Active ? 1 : 0;
    return n;
}

float OverlayYFactor(std::int16_t resultMode, bool scaleGraphs, const Variant& svdResult, const MatchResults& records,
                     const std::string& name) {
    if (resultMode != 3 || !scaleGraphs) return 1.0f;
    std::string text;
    try {
        text = ToText(svdResult);
    } catch (const std::exception&) {
        return 1.0f;
    }
    const char sep = UserSeparator();
    if (!LooksLikeAShare(text, sep)) return 1.0f;
    float share = 0.0f;
    // Without a break the last record of the name wins. "25" gives 0.25; an unreadable text gives
    // 0.
    for (const MatchResult& r : records)
        if (r.recordName == name) share = static_cast<float>(NumberFromText(r.scaleText, sep).value_or(0.0) / 100.0);
    return share;
}

}  // namespace trov::app
