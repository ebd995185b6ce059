#pragma once
// The automatic-run results window's decisions without a window: what the hand-over of a run
// does to the result files and the menus, and the layout of its controls on a resize, in twips.

#include <cstdint>
#include <filesystem>
#include <string>

namespace trov::app {

// What the hand-over knows of the run when it decides.
struct AutoHandOverInput {
    std::string runType;          // "AUTO_DISPLAY", "MATRIX" or a fresh run's mode text
    std::string currentRunType;   // the program's current automatic run type
    std::int32_t count = 0;       // patterns of the sample database
    std::int32_t maxPatterns = 4000;
    std::int32_t phaseCount = 0;  // patterns of the known-phase database
    bool extractWellIds = true;   // ZTextractWellIDs is 1
    bool dataSourceDatabase = false;  // the main window's ZT_DataSource is "DATABASE"
    bool mmdsNaExists = false;
    bool pcaNaExists = false;
    bool warnPoorData = true;     // ZTwarnPoorData is 1
};

struct AutoHandOverPlan {
    bool renewCleanDendrogram = false;  // "dendrogram_clean.dat" copied from "dendrogram.dat"
    bool matrixOnly = false;            // labels and the display switch, nothing else
    bool tooMany = false;               // counts set, no files, no views
    bool empty = false;                 // no patterns: the viewed file is tried
    bool haveKnownPhases = false;
    bool writeWellFiles = false;
    bool wellIdentEnabled = false;
    bool deleteDendrogramIndex = false;
    bool pseudoCellsTickedAndDisabled = false;  // also disables matching against known phases
    bool showAmorphEnabled = false;
    bool sampleInfoPass = false;  // every pattern's sample information read and written back
    bool poorDataCheck = false;
};

AutoHandOverPlan PlanAutoHandOver(const AutoHandOverInput& in);

// The pie page shows the real pies only when "pie.dat" holds something and pseudo pies are not
// asked for; otherwise pseudo pies made from the dendrogram.
bool AutoShowsRealPies(const std::filesystem::path& folder, bool pseudoCellsTicked);

// The controls the resize places, in twips; the panel's own height and the toolbar's are given.
struct AutoLayout {
    int tabStripTop = 120, tabStripWidth = 0, tabStripHeight = 0;
    bool panelVisible = true;
    int panelTop = 0, panelWidth = 0, panelHeight = 2800;
    int pageWidth = 0, pageHeight = 0;
    int viewHeight = 0;      // frm2Dplot, frm3Dplot, frmDendro, frmPies and the grid
    int piesHeight = 0;      // frmPies, less the note when it shows
    int advancedHeight = 0;  // frmAdvanced and frm6dplot
    int reportHeight = 0, logHeight = 0;
    int toolbarHeight = 390;
    int newGraphLeft = 4440, newGraphTop = 270, newGraphWidth = 0, newGraphHeight = 0;
    int sixDInfoWidth = 0;
    bool pieNoteVisible = false;
};

// Applies the resize rules for an outer size W x H; false (nothing changed) at 13000 x 10000
// or below.
bool LayoutAutoDisplay(AutoLayout& l, int outerWidth, int outerHeight);

}  // namespace trov::app
