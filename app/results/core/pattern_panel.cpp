/*
 * Turns a sample's names, angles, counts and flags into the strings, candidate file paths and
 * curve positions that the results panel, pattern view and grid display. The callers pass in plain
 * values, and the functions here keep no state between calls, so they can be called in any order.
 * Numbers for the panel go through one formatter that applies the system's decimal separator, and
 * angles are divided by the pattern's scale first. Missing or unusable input mostly ends in a
 * default text or a scale of 1 instead of an error.
 */
#include "app/results/core/pattern_panel.h"

#include <cmath>
#include <cstdio>

#include "app/core/edition.h"
#include "app/results/core/view_loaders.h"

namespace trov::app {

// Only the first zero is touched, so "A10" becomes "A1" and "A001" becomes "A01". An empty label
// is caught before the insertion and gives "0".
std::string ZeroRule(const std::string& label) {
    const std::size_t zero = label.find('0');
    if (zero != std::string::npos) return label.substr(0, zero) + label.substr(zero + 1);
    if (label.empty()) return "0";
    return label.substr(0, 1) + "0" + label.substr(1);
}

std::vector<std::string> SampleImageCandidates(const std::string& fileName, const std::string& label,
                                               const std::string& dataFolder, const std::string& imagesFolder) {
    std::vector<std::string> out;
    // The name needs at least one character before a dot and a three-letter extension; this also
    // keeps the subtraction below from wrapping.
    if (fileName.size() < 5) return out;
    const std::string stem = fileName.substr(0, fileName.size() - 3);  // the dot stays
    out.push_back(dataFolder + stem + "jpg");
    out.push_back(imagesFolder + label + ".jpg");
    out.push_back(dataFolder + stem);
    std::string changed = ZeroRule(label);
    out.push_back(dataFolder + changed + ".jpg");
    if (imagesFolder != "<None>") {
        out.push_back(imagesFolder + changed + ".jpg");
        // The second pass need not restore the label: "A10" gives "A1" and then "A01", a spelling
        // not tried so far.
        changed = ZeroRule(changed);
        out.push_back(imagesFolder + changed + ".jpg");
    }
    return out;
}

namespace {

std::string Fixed(double value, int decimals) {
    // NaN and infinity would print as words, so they are shown as zero.
    if (!std::isfinite(value)) value = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // Small negatives round to a signed zero, for example -0.004 to "-0.00"; the sign is dropped
    // for the one and two decimals used here.
    if (s == "-0.00" || s == "-0.0") s.erase(0, 1);
    const std::string& sep = SystemDecimalSeparator();
    const std::size_t dot = s.find('.');
    if (dot != std::string::npos && !sep.empty()) s.replace(dot, 1, sep);
    return s;
}

const std::string kDegree = "\xC2\xB0";

}  // namespace

std::string Fixed2(double value) { return Fixed(value, 2); }
std::string Fixed1(double value) { return Fixed(value, 1); }

float PanelScale(const std::optional<double>& factor) {
    if (!factor) return 1.0f;
    return PatternScale(static_cast<float>(*factor));
}

std::string AngleRangeText(float start, float end, float scale) {
    // Written as a negated test so that NaN is caught along with zero and negative scales. With
    // scale 2, 20 to 160 reads as 10.00 to 80.00.
    if (!(scale > 0)) scale = 1.0f;
    return Fixed2(start / scale) + kDegree + " - " + Fixed2(end / scale) + kDegree;
}

std::string PointsText(std::int32_t count, float span) {
    // Returning here also protects the division below. The span is divided by the number of
    // points, not of gaps: 35 over 1751 points gives 0.02.
    if (count <= 0) return "Not Present";
    return std::to_string(count) + " (" + Fixed2(static_cast<double>(span) / count) + kDegree + ")";
}

NearestPhase NearestPhaseText(std::int16_t nk, const std::string& knownName) {
    NearestPhase out;
    if (nk > 0) {
        out.text = knownName;
        out.edit = NearestPhase::Edit::Enable;
    } else if (nk == -1) {
        // Only -1 leaves the edit command as it was; 0 and other negative numbers show the same
        // text but disable it.
        out.text = "None";
        out.edit = NearestPhase::Edit::Keep;
    } else {
        out.text = "None";
        out.edit = NearestPhase::Edit::Disable;
    }
    return out;
}

std::string SampleInfoFiller(const std::string& fieldName) {
    if (fieldName.size() < 9) return "\t\t";
    if (fieldName.size() <= 16) return "\t";
    return " ";
}

std::string SampleInfoText(const std::vector<SampleInfoEntry>& fields, int format) {
    const char* separator = format == 0 ? "\n" : format == 1 ? "," : "";
    std::string text;
    for (const SampleInfoEntry& f : fields) {
        // A field without a value leaves no trace, not even its name. The separator follows the
        // last field written too, so the text ends with it.
        if (f.value.empty()) continue;
        text += f.name + ":" + SampleInfoFiller(f.name) + f.value + " " + f.unit + separator;
    }
    return text;
}

std::string PanelCommentText(const std::string& chemicalName, const std::string& comment) {
    // A name of one or two characters counts as unknown, just like the "(Unknown)" marker, and the
    // comment alone is then considered.
    if (chemicalName != "(Unknown)" && chemicalName.size() > 2) {
        std::string text = "\n\n\n" + chemicalName;
        if (comment.size() > 2) text += "\n" + comment;
        return text;
    }
    if (comment.size() > 2) return comment;
    return "\n\n\n\n\nNo sample information present.";
}

PanelCounts CountsOf(const std::optional<double>& sampleMax, const std::optional<double>& sampleMean,
                     const std::optional<double>& maxIntensity, const std::optional<double>& avgIntensity) {
    // Maximum and mean come from the same pair and are not mixed: a sample maximum without its
    // mean gives a mean of 0, even when avgIntensity is present. Without either maximum both stay
    // empty, whatever means were given.
    if (sampleMax) return {sampleMax, sampleMean ? sampleMean : std::optional<double>(0.0)};
    if (maxIntensity) return {maxIntensity, avgIntensity ? avgIntensity : std::optional<double>(0.0)};
    return {};
}

CurvePlacement PlaceCurve(std::int32_t n, float start, float end, float scale, bool offsetX, bool scaleShifted) {
    CurvePlacement c;
    c.colour = OverlayColour(n);
    // A shifted curve is left unscaled unless scaleShifted is set. For curve 2 from 10 to 80 with
    // scale 2 and the offset on, the range is 13 to 83 without scaleShifted and 8 to 43 with it;
    // with the offset off it is 5 to 40.
    if (!(scale > 0) || (offsetX && !scaleShifted)) scale = 1.0f;
    c.xStart = start / scale;
    c.xEnd = end / scale;
    if (offsetX) {
        const float shift = 1.5f * static_cast<float>(n);
        c.xStart += shift;
        c.xEnd += shift;
    }
    return c;
}

std::vector<std::string> GridHeader(const std::vector<std::string>& recordNames, const std::vector<std::string>& labels,
                                    int n) {
    std::vector<std::string> out;
    if (n <= 0) return out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    out.push_back("Rank:");
    for (int j = 1; j <= n; ++j) {
        const std::size_t k = static_cast<std::size_t>(j - 1);
        // Both lists are indexed from 0 and may be shorter than n, so the bounds are tested before
        // each read and the fallback is chosen per column.
        if (k < recordNames.size() && !recordNames[k].empty()) out.push_back(recordNames[k]);
        else if (k < labels.size() && !labels[k].empty()) out.push_back(labels[k]);
        else out.push_back(std::to_string(j));
    }
    return out;
}

int GridBand(float value, const GridBands& bands) {
    // The sign is ignored, so -0.85 falls in band 5. The tests run from the top down and the first
    // match decides: with the default thresholds 0.8 gives 5, while 0.6 is not above its own
    // threshold and gives 3. NaN passes no test and gives 1.
    const float v = std::fabs(value);
    if (v >= bands.thresholds[3]) return 5;
    if (v > bands.thresholds[2]) return 4;
    if (v > bands.thresholds[1]) return 3;
    if (v > bands.thresholds[0]) return 2;
    return 1;
}

}  // namespace trov::app
