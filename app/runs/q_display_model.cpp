/*
 * Computes what the quality-control window shows, leaving the drawing to its caller. The layout
 * functions change a QcLayout in place, so each starts from the rectangles the previous call left.
 * The pattern functions read items and profiles from a Pattern and return plain values; QcCurveOf
 * also advances a view state that the caller must pass again for the next curve of the same view.
 * PrepareQcDisplayFiles puts coords.dat in the output folder, the path QcThreeDViewOf then hands
 * out.
 */
#include "app/runs/q_display_model.h"

#include <filesystem>
#include <system_error>

#include "app/core/patterns_at_one_x.h"
#include "app/core/helpers.h"
#include "app/core/numeric_value.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/results/core/pattern_panel.h"
#include "app/results/core/view_loaders.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::optional<double> NumberItem(const Pattern& p, std::string_view name) {
    if (!p.exists(name)) return std::nullopt;
    return NumericValue(p.item(name));
}

// Copies the block of floats directly, so just VT_R4 arrays are taken; another element type gives
// an empty profile instead of a conversion.
std::vector<float> Floats(const Variant& v) {
    const Variant& d = v.deref();
    if (!d.isArray() || !d.array() || d.array()->elementType() != VT_R4) return {};
    const SafeArray& a = *d.array();
    return std::vector<float>(a.data<float>(), a.data<float>() + a.count());
}

bool HasProfile(const Variant& v) { return IsArray(v); }

// The upper bound of a profile item, -1 when there is none.
std::int32_t UpperBound(const Variant& v) {
    const Variant& d = v.deref();
    if (!d.isArray() || !d.array()) return -1;
    return d.array()->upperBound();
}

}  // namespace

bool QcResize(QcLayout& l, int width, int height) {
    if (width <= 6000 || height <= 6000) return false;
    l.TabStrip1.width = width - 315;
    l.frmPatInfo.width = width - 315;
    if (l.panelVisible) {
        // At the design size this gives 10830 - 3135 - 900 = 6795, and the panel then starts at 0
        // + 6795 + 105 = 6900.
        l.TabStrip1.height = height - l.frmPatInfo.height - 900;
        l.frmPatInfo.top = l.TabStrip1.top + l.TabStrip1.height + 105;
    }
    // Plot and log sit inside the tab strip and take their size from it, so this must follow the
    // strip's own update.
    for (TwipRect* r : {&l.frmPlot, &l.AutoLogFile}) {
        r->height = l.TabStrip1.height - 580;
        r->width = l.TabStrip1.width - 240;
    }
    l.frmNewGraph.height = l.frmPatInfo.height - 400;
    l.frmNewGraph.top = 270;
    l.frmNewGraph.left = 4440;
    l.imageview.left = l.frmPatInfo.width - l.imageview.width - 120;
    // The frame ends short of the picture when one is shown.
    l.frmNewGraph.width = l.imageVisible ? l.imageview.left - 180 - 4440 : l.frmPatInfo.width - 8350;
    // A narrow window makes the difference negative: at width 6001 the panel is 5686 wide, and
    // 5686 - 8350 would be below zero.
    if (l.frmNewGraph.width < 0) l.frmNewGraph.width = 0;
    return true;
}

void QcTogglePanel(QcLayout& l) {
    const int d = l.frmPatInfo.height + 105;
    // The sign is taken before the flag flips. With a panel 3135 high the three heights change by
    // 3240, and a second toggle takes the same amount back.
    const int sign = l.panelVisible ? 1 : -1;
    l.panelVisible = !l.panelVisible;
    for (TwipRect* r : {&l.TabStrip1, &l.frmPlot, &l.AutoLogFile}) r->height += sign * d;
}

void QcOverlayFrame(QcLayout& l) {
    l.frmNewGraph.left = 120;
    l.frmNewGraph.width = l.frmPatInfo.width - 240;
    l.imageVisible = false;
}

void QcSingleFrame(QcLayout& l, bool wide, bool withImage) {
    if (wide) {
        l.frmNewGraph.left = 120;
        l.frmNewGraph.width = l.frmPatInfo.width - 300;
        return;
    }
    l.frmNewGraph.left = 4440;
    l.frmNewGraph.width = l.frmPatInfo.width - 4500;
    l.imageVisible = withImage;
    if (withImage) {
        // With the default sizes the frame gets 13455 - 4500 - 3885 = 5070 and ends at 9510, while
        // the picture starts at 9750, leaving a gap of 240.
        l.frmNewGraph.width -= l.imageview.width + 300;
        l.imageview.left = l.frmPatInfo.width - l.imageview.width - 120;
    }
}

void PrepareQcDisplayFiles(const std::string& outputFolder, bool filesReady) {
    const fs::path mmds = fs::path(outputFolder) / "mmds.dat";
    const fs::path coords = fs::path(outputFolder) / "coords.dat";
    // File errors land in ec instead of being thrown, and no caller is told of them. Without
    // mmds.dat an existing coords.dat stays as it is.
    std::error_code ec;
    if (!fs::exists(mmds, ec)) return;
    if (filesReady) {
        fs::copy_file(mmds, coords, fs::copy_options::overwrite_existing, ec);
        return;
    }
    // The old file goes first so that the rename finds its target name free.
    fs::remove(coords, ec);
    fs::rename(mmds, coords, ec);
}

QcThreeDView QcThreeDViewOf(const std::string& outputFolder, std::int32_t patternCount) {
    const Settings& s = Prefs();
    QcThreeDView v;
    v.file = (fs::path(outputFolder) / "coords.dat").string();
    v.strictness = 6.0f * s.QTstrictnessLevel;
    v.hideToolbar = s.ShowOGLToolBars != 1;
    // A count equal to the setting still shows labels; one more hides them.
    v.hideLabels = patternCount > s.ZTmaxFilesForLabels;
    return v;
}

float QcScaleFactor(const Pattern& p) {
    const std::optional<double> f = NumberItem(p, "Scale Factor");
    return PanelScale(f);
}

std::optional<double> QcSampleCountMax(const Pattern& p) {
    // The first item that exists decides: if it holds no number the result is empty, and
    // maxIntensity is not tried.
    if (p.exists("Sample Counts Maximum")) return NumberItem(p, "Sample Counts Maximum");
    if (p.exists("maxIntensity")) return NumberItem(p, "maxIntensity");
    return std::nullopt;
}

// Advances the view state as it builds the curve, so calls must come once per curve and in display
// order. The first curve gets OverlayColour(1), since the counter is raised before use.
QcCurve QcCurveOf(const Pattern& p, std::int32_t index, const QcDisplayMenu& menu, QcPatternViewState& state) {
    QcCurve c;
    c.index = index;
    ++state.shown;
    const Variant processed = p.ProcessedProfile();
    c.y = Floats(!HasProfile(processed) || !menu.processed ? p.profile() : processed);
    if (!menu.normalised) {
        const float top = static_cast<float>(QcSampleCountMax(p).value_or(1.0));
        // A stored value of 0.5 with a sample maximum of 2000 is drawn at 1000.
        for (float& v : c.y) v *= top;
    }
    c.colour = OverlayColour(++state.colourCounter);
    c.label = GetFileNamePart(p.fileName());
    if (c.label.empty()) c.label = std::to_string(index);
    const float scale = QcScaleFactor(p);
    if (menu.offsetX) {
        // Shifted apart in the first curve's stored x, each curve read at that x.
        const double own = StoredFactor(p);
        // Zero marks a view without curves yet. The first curve sets the factor that the later
        // ones are converted to, and is itself shifted by 1.5, the second by 3.0.
        if (state.firstFactor <= 0) state.firstFactor = own;
        state.xOffset += 1.5f;
        c.xStart = static_cast<float>(XAtStoredFactor(p.StartAngle(), own, state.firstFactor)) + state.xOffset;
        c.xEnd = static_cast<float>(XAtStoredFactor(p.EndAngle(), own, state.firstFactor)) + state.xOffset;
    } else {
        c.xStart = p.StartAngle() / scale;
        c.xEnd = p.EndAngle() / scale;
    }
    c.key = menu.key;
    return c;
}

QcPanelTexts QcPanelTextsOf(const Pattern& p, std::int32_t index) {
    QcPanelTexts t;
    t.caption = "Selected Sample: (" + std::to_string(index) + ")";
    if (p.exists("longfilename")) {
        t.fullPathTip = ToText(p.item("longfilename"));
        t.fullPath = GetFileNamePart(t.fullPathTip);
    } else {
        t.fullPath = "Not present.";
    }
    if (p.exists("Sample Counts Maximum")) {
        t.countMax = Fixed1(NumberItem(p, "Sample Counts Maximum").value_or(0));
        t.countMean = Fixed1(NumberItem(p, "Sample Counts Mean").value_or(0));
    } else if (p.exists("maxIntensity")) {
        t.countMax = Fixed1(NumberItem(p, "maxIntensity").value_or(0));
        t.countMean = Fixed1(NumberItem(p, "avgIntensity").value_or(0));
    } else {
        t.countsVisible = false;
    }
    const float scale = QcScaleFactor(p);
    t.angleRange = AngleRangeText(p.StartAngle(), p.EndAngle(), scale);
    const float range = p.EndAngle() - p.StartAngle();
    const std::int32_t raw = UpperBound(p.profile());
    // The test is on the upper bound, not on a count: a zero-based array with a single point has
    // bound 0 and reads as not present.
    t.pointsRaw = raw < 1 ? "Not Present" : PointsText(raw, range);
    const Variant processed = p.ProcessedProfile();
    const bool hasProcessed = HasProfile(processed);
    // With neither profile the texts end here, and complete stays false to tell the window that
    // the comment was not filled.
    if (!hasProcessed && raw < 0) return t;
    const std::int32_t proc = hasProcessed ? UpperBound(processed) : raw;
    t.pointsProc = proc < 1 ? "Not Present" : PointsText(proc, range);
    t.complete = true;
    const std::string name = p.ChemicalName();
    // A name of one or two characters counts as no name.
    t.comment = name != "(Unknown)" && name.size() > 2 ? "\n" + name : "\n\nNo sample information present.";
    return t;
}

std::string QcSampleImageFile(const std::string& fileName) {
    // Five characters is the shortest name with a stem, a dot and three letters: "a.raw" becomes
    // "a.jpg".
    if (fileName.size() < 5) return {};
    return fileName.substr(0, fileName.size() - 3) + "jpg";
}

}  // namespace trov::app
