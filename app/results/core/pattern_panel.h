#pragma once
// The sample panel of the results windows without Qt: where a sample's picture may be, the
// panel's texts (angle range, points, counts, nearest phase, sample information), how a curve
// of the pattern view is scaled and placed, and the titles and colour bands of the results
// grid. The windows show what these answer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trov::app {

// ---- Sample pictures.

// The label with its first "0" taken out, or a "0" put after its first character when it
// has none ("A01" -> "A1" -> "A01").
std::string ZeroRule(const std::string& label);

// The files that may hold the picture of a sample file, in the order they are tried. Folders
// are prefixes joined as they are. An empty list when the name has fewer than 5 characters.
// imagesFolder "<None>" leaves out the last two candidates.
std::vector<std::string> SampleImageCandidates(const std::string& fileName, const std::string& label,
                                               const std::string& dataFolder, const std::string& imagesFolder);

// ---- Panel texts.

// "#0.00" and "#0.0" with the system's decimal separator.
std::string Fixed2(double value);
std::string Fixed1(double value);

// The scale factor of a "Scale Factor" item: within 0.0001 to 100, else 1.
float PanelScale(const std::optional<double>& factor);

// "10.00° - 80.00°": both ends divided by the scale.
std::string AngleRangeText(float start, float end, float scale);
// "1751 (0.02°)": the step is the span over the count; "Not Present" without points.
std::string PointsText(std::int32_t count, float span);

// The nearest-phase text and what it does to the edit command.
struct NearestPhase {
    std::string text;
    enum class Edit { Enable, Keep, Disable } edit = Edit::Disable;
};
// nk from "nearestKnownPhase" (0 when missing); name answers the known phase's record name.
NearestPhase NearestPhaseText(std::int16_t nk, const std::string& knownName);

// The tab filler after "name:": two tabs under 9 characters, one up to 16, else a blank.
std::string SampleInfoFiller(const std::string& fieldName);
// "name:" + filler + value + " " + unit + separator per field with a value; the separator of
// format 0 is a line feed, of format 1 a comma, of any other none.
struct SampleInfoEntry {
    std::string name, value, unit;
};
std::string SampleInfoText(const std::vector<SampleInfoEntry>& fields, int format = 0);

// The text box when the sample information is empty: with a known chemical name three line
// feeds and the name, then the comment (over 2 characters) on its own line; else the comment
// when it is over 2 characters; else five line feeds and "No sample information present.".
std::string PanelCommentText(const std::string& chemicalName, const std::string& comment);

// The maximum counts the panel shows: "Sample Counts Maximum" first, else "maxIntensity".
struct PanelCounts {
    std::optional<double> max, mean;
};
PanelCounts CountsOf(const std::optional<double>& sampleMax, const std::optional<double>& sampleMean,
                     const std::optional<double>& maxIntensity, const std::optional<double>& avgIntensity);

// ---- A curve of the pattern view.

struct CurvePlacement {
    std::int32_t colour = 1;
    float xStart = 0, xEnd = 0;
};
// The n-th curve of a view (from 1): its colour and x range, shifted by 1.5 per curve when
// the x offset is on. The automatic-run window draws a shifted curve on its own angles; the
// multi-dataset window (scaleShifted) shifts the scaled range.
CurvePlacement PlaceCurve(std::int32_t n, float start, float end, float scale, bool offsetX, bool scaleShifted = false);
// Whether a pattern view that holds onGraph patterns takes one more (it holds at most 41).
inline bool OverlayTakesAnother(std::int32_t onGraph) { return onGraph <= 40; }

// ---- The results grid.

// The header: "Rank:" then per pattern its record name, else its label, else its number.
std::vector<std::string> GridHeader(const std::vector<std::string>& recordNames, const std::vector<std::string>& labels,
                                    int n);

struct GridBands {
    float thresholds[4] = {0.2f, 0.4f, 0.6f, 0.8f};  // bands 2 to 5
    std::uint32_t colours[5] = {0xFFFF, 0xC8FF, 0x96FF, 0x64FF, 0x1EFF};  // 0x00BBGGRR
};
// The band (1 to 5) of a value: the top one includes its threshold, the others exclude theirs.
int GridBand(float value, const GridBands& bands);

}  // namespace trov::app
