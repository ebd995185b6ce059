/*
 * Builds the records that describe how each results view is to be created: the call, the file and
 * the numbers and flags that go with them. Nothing is drawn or converted here. Where a plan
 * carries a colouring or conversion, its creation names that step's output, so the step has to run
 * before the view is created. Validation views go through PrepareValidationView first, then
 * ChooseValidationFile, and ValidationViewCreation last, with the choice that was made.
 */
#include "app/results/core/view_loaders.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// True is passed as -1, all bits set. The fuzzy field is the exception and takes 1.
constexpr std::int32_t kTrue = -1;

std::int32_t Flag(bool b) { return b ? kTrue : 0; }

// The creation every 3-D view shares: (0.008, 0, hideToolbar, 0, labelsHidden).
ViewCreation ThreeD(const LoaderInputs& in, const fs::path& file) {
    ViewCreation c;
    c.call = ViewCall::ThreeDTree;
    c.file = file;
    c.itemScale = 0.008f;
    c.envelopeScale = 0.0f;
    c.hideToolbar = Flag(in.hideToolbars != 0);
    c.linkWindow = 0;
    c.hideLabels = Flag(LabelsHidden(in.numPatterns, in.maxFilesForLabels));
    return c;
}

Colouring ColourPlot(const LoaderInputs& in, const std::string& stem, std::int16_t clusters) {
    Colouring c;
    c.dendrogram = ColouringDendrogramFile(in.folder);
    c.pseudoPie = in.folder / "pseudo_pie.dat";
    c.plain = in.folder / PlainPlotFile(stem, in.showAmorphEnabled, in.showAmorphChecked);
    // The coloured name is the same for the full and the "_na" plot, so the name alone does not
    // tell which samples the file holds.
    c.coloured = in.folder / (stem + "_coloured.dat");
    c.clusters = clusters;
    return c;
}

}  // namespace

ViewCreation DendrogramView(const LoaderInputs& in, float givenCutLevel) {
    ViewCreation c;
    c.call = ViewCall::Tree;
    c.file = in.folder / "dendrogram.dat";
    c.zeroDefaults = true;
    c.cutLevel = DendrogramCutLevel(givenCutLevel);
    c.hideToolbar = Flag(in.hideToolbars != 0);
    return c;
}

PiePlan PieView(const LoaderInputs& in) {
    PiePlan plan;
    plan.choice = ChoosePieFile(in.folder, in.pseudoCellsChecked);
    ViewCreation& c = plan.creation;
    c.call = ViewCall::Pie;
    c.file = plan.choice.file;
    c.zeroDefaults = true;
    c.simplified = Flag(!in.piesMode);
    c.hideToolbar = Flag(in.hideToolbars != 0);
    c.itemCount = in.numPatterns;
    c.piesPerRow = PiesPerRow(in.piesPerRowSetting);
    // The conversion writes the same path that the creation already names. Without pseudo pies it
    // stays unset and the pie file is used directly.
    if (plan.choice.pseudo) {
        Colouring conversion;
        conversion.dendrogram = in.folder / "dendrogram.dat";
        conversion.pseudoPie = in.folder / "pseudo_pie.dat";
        plan.conversion = conversion;
    }
    return plan;
}

PlotPlan PlotView(const LoaderInputs& in, const std::string& stem) {
    PlotPlan plan;
    if (!in.useDendroColours) {
        plan.creation = ThreeD(in, in.folder / PlainPlotFile(stem, in.showAmorphEnabled, in.showAmorphChecked));
        return plan;
    }
    plan.colouring = ColourPlot(in, stem, in.numberOfClusters);
    // Taking the path from the colouring just stored keeps both steps on one file; the line above
    // must come first, as colouring is dereferenced here.
    plan.creation = ThreeD(in, plan.colouring->coloured);
    return plan;
}

std::optional<ViewCreation> SixDView(const LoaderInputs& in) {
    if (!in.sixDPlotReady) return std::nullopt;
    const auto found = FindFileCaseBlind(in.folder, "6Dplot.dat");
    return ThreeD(in, found ? *found : in.folder / "6Dplot.dat");
}

ValidationPreparation PrepareValidationView(const LoaderInputs& in, ValidationView view) {
    ValidationPreparation prep;
    switch (view) {
    case ValidationView::Scree: prep.replaceAtOnce = true; break;
    case ValidationView::MST:
    case ValidationView::Fuzzy: prep.reclusterFirst = true; break;
    case ValidationView::Silhouettes:
        prep.reclusterFirst = true;
        prep.colourSilhouettes = true;
        break;
    case ValidationView::ParallelCoordinates:
    // The stem has to stay "mmds", because ChooseValidationFile looks for "mmds_coloured.dat".
    // Unlike PlotView, this passes 0 clusters instead of the current number.
    case ValidationView::SpaceExplorer: prep.colouring = ColourPlot(in, "mmds", 0); break;
    }
    return prep;
}

ViewCreation ValidationViewCreation(const LoaderInputs& in, ValidationView view, const ValidationChoice& choice) {
    ViewCreation c;
    c.file = choice.file;
    const std::int32_t hideToolbar = Flag(in.hideToolbars != 0);
    switch (view) {
    case ValidationView::Scree:
        c.call = ViewCall::Scree;
        c.itemScale = 0.003f;
        c.hideToolbar = hideToolbar;
        break;
    // This replaces the whole record, including the file set above, so the path is handed over
    // again.
    case ValidationView::MST: c = ThreeD(in, choice.file); break;
    case ValidationView::Silhouettes:
    case ValidationView::Fuzzy:
        c.call = ViewCall::Silhouette;
        c.columns = 2;
        c.fuzzy = view == ValidationView::Fuzzy ? 1 : 0;
        c.hideToolbar = hideToolbar;
        break;
    case ValidationView::ParallelCoordinates:
        c.call = ViewCall::ParallelCoordinates;
        c.itemScale = 0.008f;
        // This view follows showOGLToolBars instead of hideToolbars: 1 gives 0 and leaves the
        // toolbar visible, while other values give -1.
        c.hideToolbar = Flag(in.showOGLToolBars != 1);
        c.hideLabels = kTrue;
        break;
    case ValidationView::SpaceExplorer:
        c.call = ViewCall::ThreeDTree1;
        c.itemScale = 0.008f;
        c.hideToolbar = 0;  // the toolbar is always shown
        c.hideLabels = kTrue;
        c.grandTour = kTrue;
        break;
    }
    return c;
}

float PatternViewAspect(int frameTwips, int windowTwips) {
    // The larger limit must be tested first. A frame of 14500 gives 5.51 whatever the window
    // width; a frame of 9000 with a window of 12000 gives 4.01.
    if (frameTwips > 15200) return 7.51f;
    if (frameTwips > 14000) return 5.51f;
    if (windowTwips > 10000) return 4.01f;
    return 1.51f;
}

std::int32_t OverlayColour(std::int32_t n) {
    // Swaps 2 and 5, so applying it twice gives the original number back.
    if (n == 2) return 5;
    if (n == 5) return 2;
    return n;
}

float PatternScale(const std::optional<float>& factor) {
    // The negated range check also catches NaN. Values outside the range are not clamped: 150
    // gives 1.0, not 100.
    if (!factor || !(*factor >= 0.0001f && *factor <= 100.0f)) return 1.0f;
    return *factor;
}

std::string CreationFileList(const fs::path& file) {
    std::string list = file.string();
    // The two NULs become part of the string's length, two more than the path's. Copying the
    // result through a plain C string would stop at the first and lose them.
    list.push_back('\0');
    list.push_back('\0');
    return list;
}

}  // namespace trov::app
