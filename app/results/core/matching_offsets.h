#pragma once
// The matching offsets of a run matched with x offsets ("correlations_offsets.txt" beside the
// similarity matrix) and the shifted pair drawn from them. Both results windows read the file
// through ReadMatchingOffsets, each with its own pattern count and its own offsets switch.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trov::app {

inline constexpr const char* kOffsetMatrixFile = "correlations_offsets.txt";
inline constexpr const char* kOffsetsParseMessage =
    "Sorry, an error occured when trying to parse the matching offsets results. Shifted pattern display will be "
    "unavailable.";

// a0 and a1 of every pattern pair (i, j), i and j from 1 to n; row and column 0 stay 0.
struct MatchingOffsets {
    std::int32_t n = 0;
    std::vector<float> a0, a1;  // (n + 1) x (n + 1), row-major
    bool empty() const { return a0.empty(); }
    // 0 outside the arrays.
    float A0(std::int32_t i, std::int32_t j) const { return At(a0, i, j); }
    float A1(std::int32_t i, std::int32_t j) const { return At(a1, i, j); }

private:
    float At(const std::vector<float>& v, std::int32_t i, std::int32_t j) const {
        if (i < 0 || j < 0 || i > n || j > n || v.empty()) return 0.0f;
        return v[static_cast<std::size_t>(i) * static_cast<std::size_t>(n + 1) + static_cast<std::size_t>(j)];
    }
};

enum class OffsetsRead {
    NoFile,          // no offsets file: nothing said, the arrays untouched
    TooFewPatterns,  // fewer than 2 patterns: the message, the arrays untouched
    NotUsed,         // the run was not matched with offsets: the arrays untouched
    Read,            // every row read
    Failed,          // the message; the arrays hold the rows read so far, the rest 0
};

// Reads the offsets of n patterns from the file: skips the n matrix lines and the two empty
// ones, then n rows of n tab-separated "a0,a1" fields (fields past the n-th are ignored).
// The count is tested before the switch, as both windows do. In one pass over the file.
OffsetsRead ReadMatchingOffsets(const std::filesystem::path& file, std::int32_t n, bool offsetsUsed,
                                MatchingOffsets& offsets);

// Whether the read asks for the message.
inline bool OffsetsMessageDue(OffsetsRead r) { return r == OffsetsRead::TooFewPatterns || r == OffsetsRead::Failed; }

// "Calculated Offset a0: 1.25, a1: 0": each number in the windows' general form.
std::string OffsetToolTip(float a0, float a1);

// The first pattern of a shifted pair: its profile moved by (a0, a1) over its new range.
struct ShiftedProfile {
    std::vector<float> profile;  // points 1 to N of the pattern's profile at indices 0 to N - 1
    float start = 0, end = 0;
};

// The library's resampling of a profile in place: 0 done, anything else declined.
using ProfileShifter = std::function<std::int32_t(std::vector<float>& profile, float a1, float& start, float& end)>;

// Moves the range by a0; resamples through the shifter when a0 or a1 is not 0 (a declined
// resampling takes the fallback profile instead); then every point from the second on whose
// magnitude exceeds 10 takes the value before it (profiles hold points 1 to N at 0 to N - 1).
ShiftedProfile ShiftPatternProfile(std::vector<float> profile, const std::vector<float>& fallback, float start,
                                   float end, float a0, float a1, const ProfileShifter& shifter);

// The single-set window's pair is not shifted: the first point becomes 0, the rest is filtered
// as above, and the range stays.
ShiftedProfile UnshiftedPairProfile(std::vector<float> profile, float start, float end);

}  // namespace trov::app
