/*
 * Computes control rectangles without touching a window: DesignLayout gives the starting state,
 * and LayoutOnResize and ToggleDisplayArea change a ResultsLayout in place. Sizes flow from the
 * window to TabStrip1, from there to the Picture1 pages, and from the first page to the views on
 * them. The order of the steps therefore matters, since each reads what earlier ones wrote. The
 * toggle works by adding and subtracting heights, so it relies on the state left by the calls
 * before it.
 */
#include "app/results/core/results_layout.h"

#include <cmath>

namespace trov::app {

ResultsLayout DesignLayout() {
    ResultsLayout l;
    l.lstDatasets = {0, 120, 1695, 6495};
    l.TabStrip1 = {1800, 120, 13215, 6495};
    // All pages share one rectangle, which lets LayoutOnResize take page 0 as the measure for the
    // views.
    for (TwipRect& page : l.Picture1) page = {1920, 480, 14895, 6015};
    l.frmPies = {0, 80, 15135, 5655};
    l.frmDendro = {120, 80, 15135, 5895};
    l.frm3Dplot = {0, 80, 15135, 5895};
    l.frm2Dplot = {0, 80, 15135, 5895};
    l.frm6dplot = {0, 450, 14895, 5355};
    l.frmAdvanced = {0, 450, 14895, 5355};
    l.grdResults = {0, 80, 14895, 5800};
    l.AutoLogFile = {0, 80, 14895, 5895};
    l.ReportPane = {0, 465, 14895, 5535};
    l.toolbarReport = {3360, 0, 5055, 390};
    l.ImageThumbnailCP1 = {1920, 600, 10095, 4815};
    l.TabStrip2 = {0, 6720, 15375, 3735};
    l.frmPatInfo = {430, 6800, 15255, 3615};
    l.frmNewGraph = {4440, 120, 10575, 3550};
    l.lbl6Dinfo = {1200, 120, 13695, 255};
    l.cmdHelp = {13440, 0, 1335, 375};
    l.cmdClose = {13920, 0, 1335, 375};
    l.cmdDisplaySwitch = {14400, 0, 1695, 375};
    return l;
}

// There are 1440 twips to an inch, so 1440 / 120 = 12 and 1440 / 144 = 10. Other values are not
// computed: 192 also gives 15.
int TwipsPerPixel(int dpi) {
    switch (dpi) {
        case 120: return 12;
        case 144: return 10;
        default: return 15;
    }
}

namespace {

// A step whose result would be negative fails and leaves the size as it was.
void Set(int& size, long long value) {
    // The value comes in as long long, so the callers' subtractions cannot overflow int before
    // this test.
    if (value >= 0) size = static_cast<int>(value);
}

}  // namespace

int PatternColumnWidth(int gridWidth, int columnCount) {
    int w = 0;
    if (columnCount != 2) w = static_cast<int>(std::nearbyint(static_cast<double>(gridWidth - 2300) / (columnCount - 2)));
    // Also catches the two-column case and negative results. A width of 12760 with 6 columns gives
    // 10460 / 4 = 2615; 12300 with 102 columns gives 100, raised to 500.
    return w < 500 ? 500 : w;
}

bool LayoutOnResize(ResultsLayout& l, int width, int height, int numPatterns) {
    if (height <= 10000 || width <= 13000) return false;
    Set(l.TabStrip1.width, width - 2000LL);
    Set(l.frmPatInfo.width, width - 760LL);
    Set(l.TabStrip2.width, width - 220LL);
    if (l.frmPatInfoVisible) {
        // For a height of 11000 and a panel height of 3615, TabStrip1 becomes 6485 high; with its
        // top at 120 the panel then starts at 6710. While the panel is hidden both values stay as
        // they were, including the height the toggle added.
        Set(l.TabStrip1.height, static_cast<long long>(height) - l.frmPatInfo.height - 900);
        l.frmPatInfo.top = l.TabStrip1.top + l.TabStrip1.height + 105;
    }
    l.TabStrip2.top = l.frmPatInfo.top - 80;
    Set(l.TabStrip2.height, l.frmPatInfo.height + 160LL);
    l.TabStrip2Visible = l.frmPatInfoVisible;
    for (TwipRect& page : l.Picture1) {
        Set(page.height, l.TabStrip1.height - 480LL);
        Set(page.width, l.TabStrip1.width - 240LL);
    }
    Set(l.ImageThumbnailCP1.height, l.TabStrip1.height - 550LL);
    Set(l.ImageThumbnailCP1.width, l.TabStrip1.width - 250LL);
    // Read only after the pages were resized; the views below take their heights from it.
    const int p = l.Picture1[0].height;
    for (TwipRect* r : {&l.frm2Dplot, &l.frm3Dplot, &l.frmDendro, &l.frmPies, &l.grdResults}) Set(r->height, p);
    Set(l.frmAdvanced.height, p - 450LL);
    Set(l.frm6dplot.height, p - 450LL);
    Set(l.ReportPane.height, static_cast<long long>(p) - l.toolbarReport.height - 100);
    Set(l.AutoLogFile.height, p - 100LL);
    for (TwipRect* r : {&l.frm2Dplot, &l.frm3Dplot, &l.frmDendro, &l.frmPies, &l.frmAdvanced, &l.grdResults,
                        &l.ReportPane, &l.frm6dplot, &l.AutoLogFile})
        r->width = l.Picture1[0].width;
    Set(l.frmNewGraph.width, l.frmPatInfo.width - 8350LL);
    Set(l.frmNewGraph.height, l.frmPatInfo.height - 400LL);
    l.frmNewGraph.top = 270;
    l.frmNewGraph.left = 4440;
    // Taken off the full page height set above, so repeated resizes do not shrink the frame
    // further.
    if (l.lblPieWarningVisible) Set(l.frmPies.height, l.frmPies.height - 300LL);
    Set(l.lbl6Dinfo.width, l.frm6dplot.width - 1200LL);
    l.lstDatasets.height = l.TabStrip1.height;
    if (numPatterns >= 1) {
        // Uses the column count from before this call, so it must run before the count is
        // replaced. From two columns the first pass gives 500; the next one with 5 patterns
        // divides by 6 - 2 = 4.
        const int w = PatternColumnWidth(l.grdResults.width, l.gridColumnCount);
        // Saved because assign overwrites every width, and the name column must keep its own.
        const int column0 = l.gridColumnWidths.empty() ? 1300 : l.gridColumnWidths[0];
        l.gridColumnCount = numPatterns + 1;
        l.gridColumnWidths.assign(static_cast<std::size_t>(l.gridColumnCount), w);
        l.gridColumnWidths[0] = column0;
    }
    return true;
}

void ToggleDisplayArea(ResultsLayout& l) {
    // The panel's height plus the 105 gap that LayoutOnResize leaves above it: 3615 gives 3720, so
    // TabStrip1 goes from 6495 to 10215 and back. The panel's own height is not changed, so the
    // next toggle finds the same amount.
    const int d = static_cast<int>(std::nearbyint(l.frmPatInfo.height + 105.0));
    // Must be chosen before the flag is flipped, as it depends on whether the panel was showing.
    const int change = l.frmPatInfoVisible ? d : -d;
    l.frmPatInfoVisible = !l.frmPatInfoVisible;
    l.TabStrip2Visible = l.frmPatInfoVisible;
    auto grow = [change](TwipRect& r) { Set(r.height, static_cast<long long>(r.height) + change); };
    grow(l.TabStrip1);
    for (TwipRect& page : l.Picture1) grow(page);
    for (TwipRect* r : {&l.frm2Dplot, &l.frm3Dplot, &l.frm6dplot, &l.frmDendro, &l.frmPies, &l.frmAdvanced,
                        &l.grdResults, &l.ReportPane, &l.AutoLogFile})
        grow(*r);
    l.lstDatasets.height = l.TabStrip1.height;
}

}  // namespace trov::app
