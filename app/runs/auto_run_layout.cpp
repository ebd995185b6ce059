/*
 * Gives the places of the run window's controls as a map keyed by control name. One function
 * builds the design table; the other takes its own copy of such a table and stretches it. The
 * stretching looks names up with operator[], so a name absent from the layout passed in would be
 * added as an empty rectangle.
 */
#include "app/runs/auto_run_layout.h"

namespace trov::app {

AutoRunLayout DesignAutoRunLayout() {
    AutoRunLayout l;
    l.width = 12900;
    l.height = 9900;
    auto& c = l.controls;
    c["Label5"] = {120, 120, 2000, 255};
    c["lblFileLoc"] = {2200, 120, 8900, 255};
    c["lblGotKnownPhases"] = {120, 420, 4000, 255};
    c["lblKnownPhaseLoc"] = {4200, 420, 6900, 255};
    c["Label10"] = {120, 720, 2000, 255};
    c["lblOutputLoc"] = {2200, 720, 8900, 255};
    c["lblNumLoaded"] = {120, 1020, 600, 255};
    c["Label2"] = {780, 1020, 2600, 255};
    c["lblNumLeft"] = {3420, 1020, 800, 255};
    c["Frame1"] = {120, 1320, 11085, 960};
    // Frame1's own controls, inside the frame.
    c["lblStatus"] = {120, 240, 10845, 255};
    c["pbProgress"] = {120, 560, 10845, 255};
    c["cmdMatchNow"] = {11315, 1320, 1500, 420};
    c["CmdPrefs"] = {11315, 1800, 1500, 420};
    c["cmdQuit"] = {11315, 2280, 1500, 420};
    c["Label4"] = {120, 2400, 3000, 255};
    c["grdPats"] = {120, 2700, 6000, 7200};
    c["lblselectedSample"] = {6280, 2400, 2900, 255};
    c["lblFirstPat"] = {9240, 2400, 3540, 255};
    c["Graph2"] = {6280, 2700, 6500, 3310};
    c["Label3"] = {6280, 6270, 2900, 255};
    c["lblLastPat"] = {9240, 6270, 3540, 255};
    c["Graph1"] = {6280, 6510, 6500, 3310};
    return l;
}

AutoRunLayout ResizedAutoRunLayout(AutoRunLayout layout, int w, int h) {
    if (w <= 13000 || h <= 10000) return layout;
    auto& c = layout.controls;
    // The offsets keep the design's margins: a width of 12900 would give back Frame1's 11085.
    c["Frame1"].width = w - 1815;
    c["pbProgress"].width = c["Frame1"].width - 240;
    for (const char* button : {"cmdMatchNow", "CmdPrefs", "cmdQuit"}) c[button].left = w - 1585;
    c["Graph1"].width = w - 6400;
    c["Graph2"].width = w - 6400;
    // The steps build on each other: h = 12000 gives a grid of 9300, graphs of 9300 / 2 - 290 =
    // 4360, Graph1 at 2700 + 4360 + 500 = 7560 and its labels at 7320.
    c["grdPats"].height = h - 2700;
    c["Graph2"].height = c["grdPats"].height / 2 - 290;
    c["Graph1"].height = c["Graph2"].height;
    c["Graph1"].top = c["Graph2"].top + c["Graph2"].height + 500;
    c["lblLastPat"].top = c["Graph1"].top - 240;
    c["Label3"].top = c["lblLastPat"].top;
    return layout;
}

}  // namespace trov::app
