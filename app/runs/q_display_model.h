#pragma once
// The quality-control results window without Qt: its control rectangles in twips and the
// resize, panel-toggle and pattern-frame rules; the files its 3-D view reads; the values of a
// curve of its pattern view (profile, colour, x range, label) and the texts of its
// information panel. The window in app/runs/qt shows what these answer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/pattern.h"
#include "app/results/core/results_layout.h"

namespace trov::app {

// ---- Layout, in twips.

struct QcLayout {
    TwipRect TabStrip1{120, 0, 13455, 6855};
    TwipRect frmPlot{240, 480, 13215, 6195};
    TwipRect AutoLogFile{240, 480, 12375, 6255};
    TwipRect frmPatInfo{120, 6960, 13455, 3135};
    TwipRect frmNewGraph{4440, 240, 6975, 2775};
    TwipRect imageview{9720, 240, 3585, 2745};
    bool panelVisible = true;
    bool imageVisible = false;
    bool operator==(const QcLayout&) const = default;
};

// The design client area.
inline constexpr int kQcDesignWidth = 15330;
inline constexpr int kQcDesignHeight = 10830;

// The layout for a window of width by height twips; false (nothing changed) at 6000 or less
// in either direction.
bool QcResize(QcLayout& layout, int width, int height);
// Hides a shown panel, the tab strip, plot and log growing by its height + 105; shows a
// hidden one, the three shrinking by as much.
void QcTogglePanel(QcLayout& layout);
// The pattern frame across the panel for an overlay of several patterns (left 120).
void QcOverlayFrame(QcLayout& layout);
// The pattern frame for one pattern: wide from 120, else from 4440; with the sample picture
// shown it makes room for the picture, which sits at the panel's right edge.
void QcSingleFrame(QcLayout& layout, bool wide, bool withImage);

// ---- Files and views.

// coords.dat, which the 3-D view shows, from the cluster program's mmds.dat: moved when the
// files are not ready (the run driver's folder), copied otherwise so mmds.dat stays.
void PrepareQcDisplayFiles(const std::string& outputFolder, bool filesReady);

// The 3-D view's creation values.
struct QcThreeDView {
    std::string file;  // outputFolder + "coords.dat"
    float itemScale = 0.008f;
    float strictness = 0;  // six times the strictness setting
    bool hideToolbar = true;
    bool hideLabels = false;
};
QcThreeDView QcThreeDViewOf(const std::string& outputFolder, std::int32_t patternCount);

// ---- The pattern view.

// Display menu state the pattern view reads.
struct QcDisplayMenu {
    bool sampleImagesInline = true;
    bool normalised = true;
    bool processed = true;
    bool key = false;
    bool offsetX = false;
    bool offsetY = false;
    bool patternInfo = false;
};

// What one pattern view has had added since it was made.
struct QcPatternViewState {
    std::int32_t shown = 0;
    std::int32_t colourCounter = 0;
    float xOffset = 0;
    // The factor the first curve's x are stored with: curves shifted apart stand at its x.
    double firstFactor = 0;
};

struct QcCurve {
    std::int32_t index = 0;
    std::int32_t colour = 1;
    std::vector<float> y;
    float xStart = 0, xEnd = 0;
    std::string label;
    bool key = false;
};

// The "Scale Factor" item of a pattern, or 1 when missing or outside 0.0001 to 100.
float QcScaleFactor(const Pattern& p);
// The next curve of the view for a pattern. Without normalisation the profile is multiplied by
// the pattern's own sample-count maximum (1 when it has none).
QcCurve QcCurveOf(const Pattern& p, std::int32_t index, const QcDisplayMenu& menu, QcPatternViewState& state);
// The pattern's own maximum sample count: "Sample Counts Maximum", else "maxIntensity".
std::optional<double> QcSampleCountMax(const Pattern& p);
// The y offset between overlaid profiles.
inline float QcYOffset(const QcDisplayMenu& menu) { return menu.offsetY ? 0.5f : 0.0f; }

// ---- The information panel.

struct QcPanelTexts {
    std::string caption;  // "Selected Sample: (i)"
    std::string fullPath, fullPathTip;
    bool countsVisible = true;
    std::string countMax, countMean;
    std::string angleRange, pointsRaw, pointsProc;
    bool complete = false;  // the points were there, so the comment box is filled
    std::string comment;    // for an empty comment box
};
QcPanelTexts QcPanelTextsOf(const Pattern& p, std::int32_t index);

// The sample's picture beside its data file: the name with its last three characters made
// "jpg"; empty for names shorter than 5 characters.
std::string QcSampleImageFile(const std::string& fileName);

}  // namespace trov::app
