#pragma once
// BasicDisplay, the results window of one run of one dataset in the one-dimensional
// professional edition: the automatic-run results window with six tabs (no 6-D plot, validation
// or report page), every tab closing the views and redrawing the first sample, and the run's
// pie file going when the run has no known phases.

#include "app/results/auto_display.h"

namespace trov::app {

struct AutoRunResults;

class BasicDisplay : public AutoDisplay {
    Q_OBJECT
public:
    explicit BasicDisplay(QWidget* parent = nullptr);

    // ---- Review commands: this window's menu states and MRP wording (auto_display_review.cpp).
    void SetUpReviewCommands();
};

// The program-wide window, made (and shown inside the main window) on first use.
BasicDisplay& BasicDisplayWindow();
BasicDisplay* LoadedBasicDisplayWindow();
// Hands a finished automatic run (or an earlier one viewed) to a fresh window and shows it.
BasicDisplay& ShowBasicDisplayRun(const AutoRunResults& results);
// The program's hand-over of the professional edition's automatic runs to this window.
void InstallBasicDisplayHandOver();

}  // namespace trov::app
