#pragma once
// frmZTquantSettings, "Quantitative Options": the quantitative mixture analysis of the runs
// (phases per mixture, smallest and least certain results, regression thresholds, which
// samples, SVD or regression). The launcher fills it from the settings and stores it back.

#include "app/options/modal_form.h"

namespace trov::app {

class frmZTquantSettings : public ModalForm {
public:
    frmZTquantSettings();

    void CloseBox() override { (*this)("cmdCancel").Click(); }

    // True after an accepted OK; False after Cancel and in a new instance.
    bool success = false;

private:
    void cmdOK_Click();
};

// The launchers of "Quantitative..." (frmOptions, dbOptions) and "Quantitative Options..."
// (the "TROV-1D Pro" page). dbOptions handles only the phase count, the two limits and the
// on-switch; frmOptions also the regression, all-samples, log and SVD boxes.
enum class QuantLauncher { Options, Database };
void LaunchQuantSettings(QuantLauncher launcher);

}  // namespace trov::app
