#pragma once
// The creation of each result view of the results window, decided without a window: which
// creation call of the view library, on which file, with which values, after which
// preparation (pseudo pies, cluster colours, re-clustering), and the message when nothing can
// be shown. The window runs the preparation and the call it is handed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/results/core/view_choices.h"

namespace trov::app {

// What the loaders read of the window, its menus and the settings.
struct LoaderInputs {
    std::filesystem::path folder;  // the shown data set's output folder
    std::int16_t numPatterns = 0;
    std::int16_t hideToolbars = 0;
    // Settings.
    std::int16_t piesPerRowSetting = -1;  // NumOGLPiesPerRow
    bool piesMode = true;                 // OGLPiesMode
    std::int16_t showOGLToolBars = 0;     // ShowOGLToolBars
    std::int16_t maxFilesForLabels = 15;  // ZTmaxFilesForLabels
    // Menu states.
    bool pseudoCellsChecked = false;
    bool useDendroColours = false;
    bool showAmorphEnabled = false;
    bool showAmorphChecked = false;
    bool sixDPlotReady = false;
    std::int16_t numberOfClusters = 0;
};

// The creation calls the loaders make.
enum class ViewCall { Tree, Pie, ThreeDTree, ThreeDTree1, Scree, Silhouette, ParallelCoordinates, RegresLine };

// One creation: the call, its one file and its values in the library's order. Booleans are
// passed as -1 (true) or 0 (false).
struct ViewCreation {
    ViewCall call = ViewCall::Tree;
    std::filesystem::path file;
    bool zeroDefaults = false;  // creation defaults all zero, else (0, 1.0, 0, 0, false, 0, 0)
    float cutLevel = -1.0f;
    float itemScale = 0.0f;
    float envelopeScale = 0.0f;
    std::int32_t hideToolbar = 0;
    std::int32_t simplified = 0;
    std::int32_t itemCount = 0;
    std::int32_t piesPerRow = 0;
    std::int32_t linkWindow = 0;
    std::int32_t hideLabels = 0;
    std::int32_t grandTour = 0;
    std::int32_t columns = 0;
    std::int32_t fuzzy = 0;
    std::int32_t colourByGroup = 0;  // regression line: points in their groups' colours
    std::int32_t showLine = 0;       // regression line: the fitted line drawn
};

// Converting a dendrogram into "pseudo_pie.dat" beside it, and colouring a plot file by it.
struct Colouring {
    std::filesystem::path dendrogram;   // converted into "pseudo_pie.dat" of the folder
    std::filesystem::path pseudoPie;    // the converted file
    std::filesystem::path plain;        // the plot file to colour (empty: conversion only)
    std::filesystem::path coloured;     // the coloured copy written
    std::int16_t clusters = 0;          // key table groups of the coloured copy
};

ViewCreation DendrogramView(const LoaderInputs& in, float givenCutLevel);

struct PiePlan {
    PieChoice choice;
    std::optional<Colouring> conversion;  // pseudo pies: "dendrogram.dat" converted first
    ViewCreation creation;
};
PiePlan PieView(const LoaderInputs& in);

// The 3-D MMDS ("mmds") or PCA ("pca") view, plain or in the dendrogram's colours.
struct PlotPlan {
    std::optional<Colouring> colouring;
    ViewCreation creation;
};
PlotPlan PlotView(const LoaderInputs& in, const std::string& stem);

// Nothing until the 6-D plot file has been built for the window; the file is found without
// regard to case.
std::optional<ViewCreation> SixDView(const LoaderInputs& in);

// What a validation view runs before its file is chosen.
struct ValidationPreparation {
    bool reclusterFirst = false;           // "update.dat" asks for a re-clustering
    bool colourSilhouettes = false;        // silhouettes coloured by the dendrogram's groups
    std::optional<Colouring> colouring;    // parallel coordinates and Space Explorer
    bool replaceAtOnce = false;            // the scree view replaces the previous view before its file
};
ValidationPreparation PrepareValidationView(const LoaderInputs& in, ValidationView view);

// The creation on the chosen file of a validation view.
ViewCreation ValidationViewCreation(const LoaderInputs& in, ValidationView view, const ValidationChoice& choice);

// The pattern view of the sample panel: the first creation default by the frame's and the
// window's widths in twips, the colour of the n-th profile added (n, with 2 and 5 exchanged) and
// the x scale of a pattern (its "Scale Factor" within 0.0001 to 100, else 1).
float PatternViewAspect(int frameTwips, int windowTwips);
std::int32_t OverlayColour(std::int32_t n);
float PatternScale(const std::optional<float>& factor);

// The file list the creation calls take: the name followed by two zero bytes.
std::string CreationFileList(const std::filesystem::path& file);

}  // namespace trov::app
