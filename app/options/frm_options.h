#pragma once
// frmOptions: the options of the one-dimensional editions and ZenTROV, and the program's
// live store of the current settings, which many windows read from its controls
// (current_options.h holds the one program-wide instance).

#include <string>

#include "app/core/live_options.h"
#include "app/options/form_model.h"
#include "app/options/option_rules.h"
#include "app/options/options_tabs.h"

namespace trov::app {

class frmOptions : public Form, public LiveOptions {
public:
    frmOptions();

    // The load event: the layout of the edition, then LoadSettings.
    void Load();
    // Fills every control from the settings; writes no setting.
    void LoadSettings();
    // Checks the boxes; when all pass, stores every control into the settings and saves
    // them. checkFailed is True when a check failed: then nothing is stored or saved.
    void ApplySettings(bool& checkFailed, CheckReport report = CheckReport::MessageBox);

    // The database paths that no control shows.
    std::string PendingDefaultDBPath;
    std::string PendingDBPath;
    // The page that the first tab shows: 0, or 2 in the database layout.
    int firstPageIndex = 0;
    // The tabs of the layout the load event chose, and the selected one.
    TabStrip strip;

    // LiveOptions: the controls the pattern object reads.
    std::string WavelengthText() const override { return txtLambda.Text(); }
    bool UseDspacings() const override { return optdSp.Option(); }
    std::string SmoothFactorText() const override { return txtSmoothFactor.Text(); }
    std::int16_t UseRawScale() const override { return static_cast<std::int16_t>(chkUseRawScale.Check()); }

    // The controls other windows read or write (every control is also found by name).
    Control& lblDataDir;
    Control& lblOutputDir;
    Control& lblknownDir;
    Control& lblDataDir_1D;
    Control& lblOutputDir_1D;
    Control& lblMasterDir;
    Control& NumFilesAuto;
    Control& txtWaitforData;
    Control& txtTimeOut;
    Control& cbxZTbgsub;
    Control& cbxZTsmooth;
    Control& chkNewBGsub;
    Control& optdSp;
    Control& opt2th;
    Control& optFast;
    Control& optSlow;
    Control& optMat;
    Control& optPat;
    Control& chkGrid;
    Control& chkHoriz;
    Control& chkIR;
    Control& txtLambda;
    Control& txtSmoothFactor;
    Control& lblPeakThreshold;
    Control& sldPeakThreshold;
    Control& cbxBgSub;
    Control& cbxSmooth;
    Control& cbxFindPeaks;
    Control& chkUseRawScale;
    Control& chkUseRawResidual;
    Control& chkMissedPhase;
    Control& txtScaleErrorMax;
    Control& txtResidualNumPeaks;
    Control& chkWT;
    ControlArray& txtLoops;
    ControlArray& txtZeroed;
    Control& txtWtolerance;
    Control& chkHideZeroQuant;
    Control& txtComponent;
    Control& chkGraphicViewer;
    Control& chkUseReportTemplate;
    Control& lblReportTemplatePath;
    ControlArray& Check1;
    Control& weight1;
    Control& weight2;
    Control& weight3;
    Control& weight4;
    Control& txtHighlight;
    Control& chkRequireAdmin;

private:
    void WireHandlers();
    void DatabaseLayout();
    // The click of optFormat(index); LoadSettings calls it with any data type.
    void optFormat_Click(int index);
    void CopyProPage();
    CheckOutcome FirstFailedCheck();
    void StoreAll();
};

}  // namespace trov::app
