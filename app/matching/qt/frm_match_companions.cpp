// The commands of frmMatch whose windows are the matching window's companions (peak comparison,
// difference plot, residual, missing phases). Until those windows exist the commands leave the
// window as it is.

#include "app/matching/qt/frm_match.h"

namespace trov::app {

void frmMatch::itmShowPeakMatching_Click() {}
void frmMatch::itmShowDifferencePlot_Click() {}
void frmMatch::cmdResidual_Click() {}
void frmMatch::cmdMissing_Click() {}
void frmMatch::MissingPhaseCheck(const QuantOutcome&) {}

}  // namespace trov::app
