/*
 * Turns a prepared view creation into the matching call of the view library, and colours plot
 * files by way of a pseudo-pie file. Each path first makes the library's file list from a single
 * file.
 */
#include "app/results/view_creation.h"

#include <string>

#include "app/core/cluster_colours.h"
#include "views/zentrovogl.h"

namespace trov::app {

std::int32_t CreateResultView(QWidget* host, const ViewCreation& c) {
    // Set before every creation call; the two forms differ only in the second value, 0 or 1.
    if (c.zeroDefaults) SetInitialParam1(0.0f, 0.0f, 0, 0, 0, 0, 0);
    else SetInitialParam1(0.0f, 1.0f, 0, 0, 0, 0, 0);
    // Held in a local so that the pointer handed to the library stays valid throughout the call.
    const std::string files = CreationFileList(c.file);
    switch (c.call) {
    case ViewCall::Tree: return CreateTreeWindow(host, 1, files.c_str(), c.cutLevel, c.hideToolbar);
    case ViewCall::Pie:
        return CreatePieWindow(host, 1, files.c_str(), c.simplified, c.hideToolbar, c.itemCount, c.piesPerRow);
    case ViewCall::ThreeDTree:
        return CreateThreeDTreeWindow(host, 1, files.c_str(), c.itemScale, c.envelopeScale, c.hideToolbar, c.linkWindow,
                                      c.hideLabels);
    case ViewCall::ThreeDTree1:
        return CreateThreeDTreeWindow1(host, 1, files.c_str(), c.itemScale, c.envelopeScale, c.hideToolbar,
                                       c.linkWindow, c.hideLabels, c.grandTour);
    case ViewCall::Scree: return CreateScreeWindow(host, 1, files.c_str(), c.itemScale, c.hideToolbar);
    case ViewCall::Silhouette: return CreateSilhouetteWindow(host, 1, files.c_str(), c.columns, c.fuzzy, c.hideToolbar);
    case ViewCall::ParallelCoordinates:
        return CreatePCGWindow(host, 1, files.c_str(), c.itemScale, c.envelopeScale, c.hideToolbar, c.linkWindow,
                               c.hideLabels);
    case ViewCall::RegresLine:
        return CreateRegresLineWindow(host, 1, files.c_str(), c.itemScale, c.hideToolbar, c.hideLabels, c.colourByGroup,
                                      c.showLine);
    }
    // Reached only when the call matches none of the cases. A new ViewCall needs its own case
    // above, or it ends here with no view.
    return 0;
}

std::int32_t ConvertToPseudoPies(const Colouring& conversion, std::int16_t patternCount, std::int32_t piesPerRow) {
    const std::string files = CreationFileList(conversion.dendrogram);
    return CreatePseudoPieWindow(nullptr, 1, files.c_str(), 0, 0, patternCount, piesPerRow, -1.0f, 0);
}

// The conversion must run first, because the colouring step is given the pseudo-pie file it
// produces, together with the plain plot file and the name for the coloured copy.
void ColourPlotFile(const Colouring& colouring, std::int16_t patternCount, std::int32_t piesPerRow) {
    ConvertToPseudoPies(colouring, patternCount, piesPerRow);
    ApplyDendrogramColoursTo3DPlots(colouring.pseudoPie, colouring.plain, colouring.coloured, patternCount, false, "",
                                    colouring.clusters);
}

}  // namespace trov::app
