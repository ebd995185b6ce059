/*
 * Turns a view kind and the window's inputs into a plan: caption, loader call, file and creation
 * values. The disk is only looked at, for the existence and size of files; conversions and
 * colourings are described in the plan for the caller to carry out before it loads the view. Most
 * kinds that draw in three dimensions start from one shared set of values and then change what
 * differs. A plan marked to close may still carry a caption and a file.
 */
#include "app/results/core/detached_view.h"

#include <system_error>

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kTrue = -1;

// A missing file sets the error code and an empty one has size 0, so both count as unusable
// without an exception.
bool Usable(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return !ec && size > 0;
}

// Answers a whole new ViewCreation, so assigning it to the plan discards whatever was set there
// before; a case that needs other values must set them afterwards.
ViewCreation ThreeD(const DetachedViewInputs& in, const fs::path& file) {
    ViewCreation c;
    c.call = ViewCall::ThreeDTree;
    c.file = file;
    c.itemScale = 0.008f;
    c.hideLabels = LabelsHidden(in.patternCount, in.maxFilesForLabels) ? kTrue : 0;
    return c;
}

// The dendrogram the coloured plots take their groups from.
fs::path ColourSourceDendrogram(const fs::path& folder) {
    std::error_code ec;
    // Existence alone decides here, so an empty "dendrogram_clean.dat" is still preferred to
    // "dendrogram.dat".
    if (fs::exists(folder / "dendrogram_clean.dat", ec)) return folder / "dendrogram_clean.dat";
    return folder / "dendrogram.dat";
}

// Both plot names are taken relative to the output folder: plain is the plot to be coloured,
// coloured the file the view then loads.
Colouring Coloured(const DetachedViewInputs& in, const std::string& plain, const std::string& coloured) {
    Colouring c;
    c.dendrogram = ColourSourceDendrogram(in.folder);
    c.pseudoPie = in.folder / "pseudo_pie.dat";
    c.plain = in.folder / plain;
    c.coloured = in.folder / coloured;
    c.clusters = 0;
    return c;
}

std::string Reduced(const DetachedViewInputs& in, const std::string& stem) {
    return PlainPlotFile(stem, in.showAmorphEnabled, in.showAmorphChecked);
}

}  // namespace

bool IsFragmentPickKind(std::int16_t kind) { return kind == kDetachedRegression || kind == kDetachedRegressionColoured; }

DetachedViewPlan PlanDetachedView(const DetachedViewInputs& in) {
    DetachedViewPlan plan;
    ViewCreation& c = plan.creation;
    const fs::path& folder = in.folder;
    const std::string& title = in.title;
    switch (in.kind) {
    case kDetachedPies: {
        plan.caption = "Cell Display for " + title;
        c.call = ViewCall::Pie;
        c.zeroDefaults = true;
        c.itemCount = in.patternCount;
        c.piesPerRow = PiesPerRow(in.piesPerRowSetting);
        if (Usable(folder / "pie.dat")) {
            c.file = folder / "pie.dat";
        } else {
            // Only the dendrogram and the pseudo pie are named; the plot names stay unset because
            // this is a conversion without a plot to colour. The view then reads the converted
            // file.
            Colouring conversion;
            conversion.dendrogram = folder / "dendrogram.dat";
            conversion.pseudoPie = folder / "pseudo_pie.dat";
            plan.colouring = conversion;
            c.file = conversion.pseudoPie;
        }
        break;
    }
    case kDetachedDendrogram:
        plan.caption = "Dendrogram Display for " + title;
        c.call = ViewCall::Tree;
        c.file = folder / "dendrogram.dat";
        c.zeroDefaults = true;
        c.cutLevel = -1.0f;
        break;
    case kDetachedMMDS: {
        plan.caption = "3D (MMDS) Display for " + title;
        const bool dTROV = in.appTitle == "dTROV";
        // The title "dTROV" takes the coloured path whatever the menu says; any other title needs
        // the dendrogram colours switched on.
        if (!dTROV && !in.useDendroColours) {
            c = ThreeD(in, folder / Reduced(in, "mmds"));
            break;
        }
        // The amorphous menu states choose the source plot except under these two titles, which
        // colour the full "mmds.dat". With colours off, "macroTROV" has already left through the
        // branch above and shows the Reduced name.
        const bool full = dTROV || in.appTitle == "macroTROV";
        plan.colouring = Coloured(in, full ? "mmds.dat" : Reduced(in, "mmds"), "mmds_coloured.dat");
        // The colouring must be stored first, as the view's file is read back from it.
        c = ThreeD(in, plan.colouring->coloured);
        break;
    }
    case kDetachedPCA:
        plan.caption = "3D (PCA) Display for " + title;
        if (in.useDendroColours) {
            plan.colouring = Coloured(in, Reduced(in, "pca"), "pca_coloured.dat");
            c = ThreeD(in, plan.colouring->coloured);
        } else {
            c = ThreeD(in, folder / Reduced(in, "pca"));
        }
        break;
    case kDetached6D: {
        plan.caption = "6D Plot Display for " + title;
        // The results window writes "6Dplot.dat"; the name is found whatever its case.
        const auto found = FindFileCaseBlind(folder, "6dplot.dat");
        if (!found) {
            plan.close = true;
            break;
        }
        c = ThreeD(in, *found);
        break;
    }
    case kDetachedScree:
        plan.caption = "Scree Plot Display for " + title;
        c.call = ViewCall::Scree;
        c.file = folder / "scree.dat";
        c.itemScale = 0.003f;
        break;
    case kDetachedMST:
        plan.caption = "MST Display for " + title;
        plan.close = !Usable(folder / "mst.dat");
        c = ThreeD(in, folder / "mst.dat");
        break;
    case kDetachedSilhouettes: {
        plan.caption = "Silhouette Display for " + title;
        std::error_code ec;
        const fs::path coloured = folder / "silhouettes_coloured.dat";
        c.call = ViewCall::Silhouette;
        // The coloured file wins by existing, and the test for an empty file below then falls on
        // whichever was chosen.
        c.file = fs::exists(coloured, ec) ? coloured : folder / "silhouettes.dat";
        c.columns = 2;
        c.fuzzy = 0;
        plan.close = !Usable(c.file);
        break;
    }
    case kDetachedFuzzy:
        plan.caption = "Fuzzy Clustering Display for " + title;
        c.call = ViewCall::Silhouette;
        c.file = folder / "fuzzy.dat";
        c.columns = 2;
        c.fuzzy = 0;
        plan.close = !Usable(c.file);
        break;
    case kDetachedRegression:
    case kDetachedRegressionColoured:
        plan.caption = title;
        c.call = ViewCall::RegresLine;
        // The two regression kinds differ in this file only.
        c.file = folder / (in.kind == kDetachedRegression ? "linear_plot.dat" : "linear_plot_coloured.dat");
        c.itemScale = 0.006f;
        c.hideToolbar = kTrue;
        c.hideLabels = kTrue;
        c.colourByGroup = kTrue;
        c.showLine = 0;
        plan.close = !Usable(c.file);
        break;
    case kDetachedParallelCoordinates:
        plan.caption = "Parallel Coordinates Display " + title;
        // No colouring is planned for this kind, so "mmds_coloured.dat" has to be there already;
        // the coloured MMDS plan names the same file as its output.
        c = ThreeD(in, folder / "mmds_coloured.dat");
        // Set after ThreeD, which has put its own call there.
        c.call = ViewCall::ParallelCoordinates;
        break;
    case kDetachedSpaceExplorer:
        plan.caption = "Parallel Coordinates Display " + title;
        c = ThreeD(in, folder / "mmds_coloured.dat");
        c.call = ViewCall::ThreeDTree1;
        c.grandTour = kTrue;
        break;
    default: plan.close = true; break;
    }
    return plan;
}

}  // namespace trov::app
