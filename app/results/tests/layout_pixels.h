#pragma once
// A length of a results window's twips layout in its pixels: below its smallest size the window
// draws its layout smaller, by the scale it is laid out at.
#include "app/results/results_window_base.h"

namespace trov::app::test {

inline int LayoutPixels(const ResultsWindowBase& w, int twips) {
    return static_cast<int>(twips / (w.mWinToVB * w.LayoutScaleInUse()));
}

}  // namespace trov::app::test
