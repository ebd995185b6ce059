#pragma once
// frmNumericOptions, the question what a numeric data file of a run is (raw numeric data or a
// correlation matrix) and how raw data are laid out, as a form model. The window (Qt) is a
// view over it. It has only OK: closing it by the frame or with Escape cancels (doneCancel), and
// the run it belongs to does not start.

#include <cstdint>
#include <string>

#include "app/core/run_description.h"
#include "app/options/modal_form.h"

namespace trov::app {

class frmNumericOptions : public ModalForm {
public:
    // `run` names the output and combination folders a labels file is copied into.
    explicit frmNumericOptions(const RunDescription& run);

    // The data set (counted from 1) and the number of data sets of the run; sets the title.
    void setDataSources(std::int16_t setNumber, std::int16_t setCount);
    void cmdOK_Click();
    void CloseBox() override;

    // True when the last showing ended by the close box rather than OK.
    bool doneCancel = false;

    // The labels file chosen in the editions that read it where it lies.
    std::string labelsFileName;

    Control& Option1;
    Control& Option2;
    Control& chkHaveLabels;
    Control& chkHaveWeights;
    Control& chkHaveVariableNames;
    Control& lblLambda;
    Control& txtLambda;
    Control& chkLabelFile;

protected:
    void OnShowing() override { doneCancel = false; }

private:
    void enableNumericOptions(bool raw);
    void chkLabelFile_Click();

    const RunDescription& run_;
    std::int16_t setNumber_ = 0;
    std::int16_t setCount_ = 0;
};

}  // namespace trov::app
