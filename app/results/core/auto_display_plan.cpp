/*
 * Decides, without touching a window, what a run's hand-over does and where the controls go on a
 * resize. The hand-over plan is worked out from plain inputs, the choice of real pies from the
 * size of one file, and the layout by filling in the caller's struct.
 */
#include "app/results/core/auto_display_plan.h"

#include <system_error>

namespace trov::app {

// Each early return leaves the remaining flags false, so the order of the tests matters: a matrix
// run is settled before its count is looked at.
AutoHandOverPlan PlanAutoHandOver(const AutoHandOverInput& in) {
    AutoHandOverPlan p;
    p.renewCleanDendrogram = in.runType != "AUTO_DISPLAY";
    if (in.runType == "MATRIX") {
        p.matrixOnly = true;
        return p;
    }
    if (in.count > in.maxPatterns) {
        p.tooMany = true;
        return p;
    }
    if (in.count < 1) {
        p.empty = true;
        return p;
    }
    p.haveKnownPhases = in.phaseCount >= 1;
    // A viewed run counts as having known phases even with a phaseCount of 0, so pseudo cells stay
    // unticked.
    if (in.currentRunType == "AUTO_DISPLAY") {
        p.haveKnownPhases = true;
    } else if (in.extractWellIds) {
        p.writeWellFiles = true;
        p.wellIdentEnabled = true;
    } else {
        p.deleteDendrogramIndex = true;
    }
    p.pseudoCellsTickedAndDisabled = !p.haveKnownPhases;
    p.showAmorphEnabled = in.mmdsNaExists && in.pcaNaExists;
    p.sampleInfoPass = in.runType == "AUTO_DISPLAY" || in.dataSourceDatabase;
    p.poorDataCheck = !p.sampleInfoPass && in.warnPoorData && in.count >= 3;
    return p;
}

bool AutoShowsRealPies(const std::filesystem::path& folder, bool pseudoCellsTicked) {
    std::error_code ec;
    // A missing file sets ec instead of throwing, and counts as no pies.
    const auto size = std::filesystem::file_size(folder / "pie.dat", ec);
    return !ec && size > 0 && !pseudoCellsTicked;
}

bool LayoutAutoDisplay(AutoLayout& l, int W, int H) {
    // Both sizes must exceed their limits: 13000 x 12000 is refused.
    if (H <= 10000 || W <= 13000) return false;
    l.tabStripWidth = W - 315;
    l.panelWidth = W - 315;
    if (l.panelVisible) {
        l.tabStripHeight = H - l.panelHeight - 900;
        l.panelTop = l.tabStripTop + l.tabStripHeight + 105;
    } else {
        // The hidden panel's height and the gap above it go to the tab strip.
        l.tabStripHeight = H - l.panelHeight - 900 + (l.panelHeight + 105);
    }
    l.pageHeight = l.tabStripHeight - 480;
    l.pageWidth = l.tabStripWidth - 240;
    l.viewHeight = l.pageHeight;
    l.advancedHeight = l.pageHeight - 450;
    l.reportHeight = l.pageHeight - l.toolbarHeight - 100;
    l.logHeight = l.pageHeight - 100;
    l.newGraphWidth = l.panelWidth - 8350;
    l.newGraphHeight = l.panelHeight - 400;
    l.newGraphTop = 270;
    l.newGraphLeft = 4440;
    l.piesHeight = l.pieNoteVisible ? l.viewHeight - 300 : l.viewHeight;
    l.sixDInfoWidth = l.pageWidth - 1200;
    return true;
}

}  // namespace trov::app
