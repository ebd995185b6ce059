#pragma once
// Peak matching of a sample against one reference: the window of every peak of one pattern
// (valley to valley), the same x stretch in the other pattern, and the Kolmogorov-Smirnov and
// Pearson comparison of each pair of stretches, condensed into the mean probability, the mean
// absolute correlation and the number of matched peaks.
//
// The seven-argument MatchPeaks is the procedure every caller of the program uses. Commands that
// compare many pairs hold each pattern once as a PeakPattern (profiles, peaks and their windows
// read out of the record) and call MatchPreparedPeaks, which gives the same three numbers.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/core/match_result.h"
#include "app/core/pattern.h"
#include "app/core/variant_convert.h"

namespace trov::app {

// The valley-to-valley window around the peak at index p (1-based) of profile[1 .. lastIndex]
// (profile[0] standing for index 1): walking away from the peak, the window ends where the
// profile rises for six points in a row or rises while below the threshold. A walk that runs
// off the profile gives left = run (0 for a profile that falls all the way) or
// right = lastIndex + 1 - run.
void FindPeakWindow(const std::vector<float>& profile, std::int32_t p, std::int32_t lastIndex, float threshold,
                    std::int32_t& left, std::int32_t& right);

// MatchPeaks with the threshold of the options dialog's slider (PeakThresholdSlider() / 100),
// or the sample's "PeakThreshOverride". Every failure gives 0, 0, 0.
void MatchPeaks(const Pattern& sample, std::int16_t sampleIndex, const Pattern& reference,
                std::int16_t referenceIndex, float& peakProbability, float& peakCorrelation,
                std::int16_t& matchedPeaks);

// The peak test of one pair of stretches, as the pattern library's KolSmir_Peak_Match gives it:
// points from1 .. to1 of series a against from2 .. to2 of series b (each clamped to 1 .. its
// count - 1 and read from 0-based storage), Kolmogorov-Smirnov statistic and probability (1E-07
// for a probability of 0 or an empty stretch) and Pearson's r of the first min(n1, n2) points.
// sortedB, when given, holds b's stretch already in order.
struct StretchTest {
    float d = 1.0f;
    float probability = 0.0f;
    float pearson = 0.0f;
};
StretchTest TestStretches(const std::vector<float>& a, std::int32_t from1, std::int32_t to1,
                          const std::vector<float>& b, std::int32_t from2, std::int32_t to2,
                          const std::vector<float>* sortedB = nullptr);

// A whole series in order (NaN last) and each point's place in that order, from which any
// stretch comes out sorted in one pass over its points.
struct SeriesOrder {
    std::vector<float> sorted;
    std::vector<std::int32_t> rank;
};
SeriesOrder OrderOf(const std::vector<float>& y);
// As above, with a's stretch taken in order from a's SeriesOrder.
StretchTest TestStretches(const std::vector<float>& a, const SeriesOrder& orderA, std::int32_t from1,
                          std::int32_t to1, const std::vector<float>& b, std::int32_t from2, std::int32_t to2,
                          const std::vector<float>& sortedB);

struct PeakWindow {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::vector<float> sorted;  // the stretch the peak test takes from this pattern, in order, then +inf
};

// One pattern as peak matching reads it, held for many comparisons. Safe to share between
// threads once made.
class PeakPattern {
public:
    // Reads the record once; slider is the threshold in hundredths that the windows are made for.
    PeakPattern(const Pattern& pattern, std::int32_t slider);

    // The threshold this pattern sets as a sample: its override, else the slider's.
    bool usable() const { return usable_; }
    float threshold() const { return threshold_; }
    // Windows of this pattern's peaks at a threshold (those made at construction when it is
    // the same); empty when a window cannot be made.
    std::vector<PeakWindow> WindowsAt(float threshold) const;
    const std::vector<PeakWindow>& windows() const { return windows_; }
    float windowsThreshold() const { return windowsThreshold_; }
    // The factor its x are stored with (Pattern::StoredFactor).
    double factor() const { return factor_; }
    // This pattern read onto a finer factor's x: its profiles on that grid, its peaks and
    // windows where they then stand. Made once per factor and kept; safe from many threads.
    const PeakPattern& AtFactor(double factor) const;

    PeakPattern(const PeakPattern&) = delete;
    PeakPattern& operator=(const PeakPattern&) = delete;

private:
    friend struct PeakMatchCore;
    PeakPattern() = default;

    double factor_ = 1.0;
    // Of a pattern read onto a finer factor: the pattern as stored, whose windows (found on its
    // own points) it takes at the x they stand.
    const PeakPattern* stored_ = nullptr;
    std::vector<PeakWindow> MovedWindows(const std::vector<PeakWindow>& own) const;
    mutable std::mutex atFactorMutex_;
    mutable std::map<double, std::unique_ptr<PeakPattern>> atFactor_;

    bool usable_ = true;  // false when reading the record failed in a way every match fails on
    float start_ = 0.0f, end_ = 0.0f;
    bool hasWorking_ = false;  // "Processed Profile", else "Profile", is an array
    std::vector<float> working_;
    bool hasProcessed_ = false;
    bool peaksArray_ = false;
    std::vector<std::int32_t> peaks_;
    // x of each peak on the processed profile; none when that profile has a single point.
    std::optional<std::vector<float>> peakAngles_;
    // The series the peak test reads: the processed profile when it has points, else "Profile".
    std::vector<float> testRaw_;  // only when it differs from working_
    bool testIsWorking_ = true;
    SeriesOrder testOrder_;
    bool thresholdValid_ = true;
    float threshold_ = 0.0f;
    float windowsThreshold_ = 0.0f;
    std::vector<PeakWindow> windows_;
    bool windowsValid_ = false;
};

// The index offset between the window pattern and the other one: (wStart - oStart) x
// resolution, rounded half to even (an index i of the window pattern is i + shift of the other).
std::int32_t PeakIndexShift(float wStart, float oStart, float resolution);

struct PeakMatch {
    float peakProbability = 0.0f;
    float peakCorrelation = 0.0f;
    std::int16_t matchedPeaks = 0;
};

// MatchPeaks over prepared patterns; the sample's threshold decides the windows. resolution is
// the setting DataResolution. Two patterns stored with different factors are tested at the
// finer one's x (PeakPattern::AtFactor).
PeakMatch MatchPreparedPeaks(const PeakPattern& sample, std::int16_t sampleIndex, const PeakPattern& reference,
                             std::int16_t referenceIndex, float resolution);

// The peak tests of a held sample against one database record, into that record's result:
// Kol-Smir, Para Peaks (and the matched count when keepCount), the record name and the
// reference's chemical name.
void MatchRecordPeaks(const PeakPattern& sample, std::int16_t sampleIndex, const Pattern& reference,
                      std::int32_t record, const std::string& recordName, std::int32_t slider, float resolution,
                      bool keepCount, MatchResult& result);

}  // namespace trov::app
