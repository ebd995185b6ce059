// The MMDS and PCA plots of the results windows: one loader, the window's colouring hook.
#include <QFrame>

#include "app/results/core/view_loaders.h"
#include "app/results/results_window_base.h"
#include "app/results/view_creation.h"

namespace trov::app {

void ResultsWindowBase::showPlotView(QWidget* parent, const std::string& stem) {
    const bool mmds = stem == "mmds";
    try {
        const LoaderInputs in = loaderInputs();
        const PlotPlan plan = PlotView(in, stem);
        if (plan.colouring) ColourViews(*plan.colouring, in.numPatterns);
        QWidget* host = parent ? parent : (mmds ? frm3Dplot : frm2Dplot);
        (mmds ? m3DPlotWindow : m2DPlotWindow) = CreateResultView(host, plan.creation);
    } catch (...) {
    }
}

}  // namespace trov::app
