#pragma once
// Carrying out a view creation decided in app/results/core: the creation call of the view
// library on the one file, with the defaults it names; the pseudo-pie conversion of a
// dendrogram and the colouring of a plot file by it.

#include <cstdint>

#include "app/results/core/view_loaders.h"

class QWidget;

namespace trov::app {

// The view's handle, 0 when none was made.
std::int32_t CreateResultView(QWidget* host, const ViewCreation& creation);

// Converts the dendrogram into the pseudo-pie file beside it (the library makes no window
// without a parent); answers what the library answered.
std::int32_t ConvertToPseudoPies(const Colouring& conversion, std::int16_t patternCount, std::int32_t piesPerRow);

// Converts, then writes the coloured copy of the plot file.
void ColourPlotFile(const Colouring& colouring, std::int16_t patternCount, std::int32_t piesPerRow);

}  // namespace trov::app
