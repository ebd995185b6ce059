#pragma once
// The results window's control rectangles in twips and the rules that change them: the
// layout when the window's size changes and the display-area toggle. The window keeps one
// ResultsLayout, applies these rules to it and places its controls at the screen's twips per
// pixel.

#include <array>
#include <cstdint>
#include <vector>

namespace trov::app {

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwipRect&) const = default;
};

struct ResultsLayout {
    TwipRect lstDatasets, TabStrip1;
    std::array<TwipRect, 9> Picture1;
    TwipRect frmPies, frmDendro, frm3Dplot, frm2Dplot, frm6dplot, frmAdvanced;
    TwipRect grdResults, AutoLogFile, ReportPane, toolbarReport, ImageThumbnailCP1;
    TwipRect TabStrip2, frmPatInfo, frmNewGraph, lbl6Dinfo;
    TwipRect cmdHelp, cmdClose, cmdDisplaySwitch;
    bool frmPatInfoVisible = true;
    bool TabStrip2Visible = true;
    bool lblPieWarningVisible = false;
    // The results grid's column count and the width of each column.
    int gridColumnCount = 2;
    std::vector<int> gridColumnWidths{1300, 1300};

    bool operator==(const ResultsLayout&) const = default;
};

// The rectangles as designed, for a client area of 15360 by 10470 twips.
ResultsLayout DesignLayout();

// Twips per screen pixel: 15, 12 or 10 for 96, 120 or 144 dots per inch, else 15.
int TwipsPerPixel(int dpi);

// The layout for an outer size of width by height twips; false (nothing changed) when the
// window is not above 13000 by 10000 twips. numPatterns sizes the grid's columns.
bool LayoutOnResize(ResultsLayout& layout, int width, int height, int numPatterns);

// Width of each pattern column of a grid that is gridWidth wide and had columnCount columns:
// (gridWidth - 2300) / (columnCount - 2), halves to even, 0 for two columns, at least 500.
int PatternColumnWidth(int gridWidth, int columnCount);

// Hides the sample panel and gives its height to the views, or shows it and takes the height
// back; two toggles restore every height.
void ToggleDisplayArea(ResultsLayout& layout);

}  // namespace trov::app
