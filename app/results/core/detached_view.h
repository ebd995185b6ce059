#pragma once
// What a detached view window shows, decided without a window: for each kind of view (1 to
// 13) its caption, the file it reads and whether that file must be there, the creation
// defaults and values, and the pseudo pies or cluster colours made before it. Every file is
// named inside the opener's output folder, never in the process's current folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/results/core/view_loaders.h"

namespace trov::app {

// The kinds the openers pass.
enum DetachedViewKind : std::int16_t {
    kDetachedPies = 1,
    kDetachedDendrogram = 2,
    kDetachedMMDS = 3,
    kDetachedPCA = 4,
    kDetached6D = 5,
    kDetachedScree = 6,
    kDetachedMST = 7,
    kDetachedSilhouettes = 8,
    kDetachedFuzzy = 9,
    kDetachedRegression = 10,
    kDetachedRegressionColoured = 11,
    kDetachedParallelCoordinates = 12,
    kDetachedSpaceExplorer = 13,
};

// What the window was given and what it reads of the settings and the other windows.
struct DetachedViewInputs {
    std::int16_t kind = 0;
    std::filesystem::path folder;  // the opener's output folder
    std::int16_t patternCount = 0;
    std::string title;
    std::int16_t piesPerRowSetting = -1;  // NumOGLPiesPerRow
    std::int16_t maxFilesForLabels = 15;  // ZTmaxFilesForLabels
    std::string appTitle;                 // the edition's application title
    // Menu states of the automatic-run results window.
    bool useDendroColours = false;
    bool showAmorphEnabled = false;
    bool showAmorphChecked = false;
};

struct DetachedViewPlan {
    bool close = false;  // the kind is unknown or its file is missing or empty: the window closes
    std::string caption;
    // The dendrogram converted into "pseudo_pie.dat" first (pies without a usable pie file),
    // or converted and a plot file coloured by it (coloured 3-D plots).
    std::optional<Colouring> colouring;
    ViewCreation creation;
};

DetachedViewPlan PlanDetachedView(const DetachedViewInputs& in);

// Whether the kind answers picks by starting the structure viewer (the regression lines).
bool IsFragmentPickKind(std::int16_t kind);

}  // namespace trov::app
