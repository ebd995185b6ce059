#pragma once
// Groups of controls that two or three options dialogs share under the same names: how each
// group is filled from the settings, checked and stored back, and the handlers that keep its
// controls in step. A control a dialog lacks is passed over.

#include <array>
#include <vector>

#include "app/core/settings.h"
#include "app/options/form_model.h"
#include "app/options/option_rules.h"

namespace trov::app {

// ---- Declaring the shared groups of a dialog's design

using ControlList = std::vector<ControlSpec>;

// cmdOK, cmdCancel, cmdApply and the reset button on the form itself.
void DeclareDialogButtons(ControlList& controls, const char* resetCaption);
// The pages picOptions(0) to picOptions(count - 1).
void DeclarePages(ControlList& controls, int count);
// The two pages of manual work that frmOptions and dbOptions share: processing defaults,
// graphs, database location and program mode on picOptions(0); matching, x-shift and
// quantitative analysis on picOptions(1). txtHighlight starts with highlightText.
void DeclareManualPages(ControlList& controls, bool withRawResidual, const char* highlightText);
// The x-shift boxes and list in a frame.
void DeclareXShift(ControlList& controls, const char* frame);
// The quantitative-analysis boxes in a frame.
void DeclareQuantitative(ControlList& controls, const char* frame, bool withRawResidual);
// The graph and match-window options in a frame.
void DeclareGraphOptions(ControlList& controls, const char* frame);

// The design-time lists of cmbLambda, cmbShiftType and cmbPaneIndex, and the slider ranges
// of sldPeakThreshold and sldStrictness, for the dialogs that have them.
void SetDesignLists(Form& form);

// lblPeakThreshold and sldPeakThreshold of frmOptions and dbOptions: the value clamped to
// 0..1, shown with "#0.00" and on the slider in hundredths.
void ShowPeakThreshold(Form& form, float value);

// ---- Filling (each assignment on its own: a refused value leaves that control as it was)

// Processing defaults of manual work: cbxBgSub, cbxSmooth, cbxFindPeaks, cbxNormalise,
// txtSmoothFactor, txtResolution, txtLambda then cmbLambda, optdSp/opt2th.
void ShowProcessingDefaults(Form& form, const Settings& s);
// Default matching: txtTolerance, txtComponent, Check1(0..3), weight1..4, the rank weights.
void ShowDefaultMatching(Form& form, const Settings& s);
// X-shift: txt_a0, txt_a1, cmbShiftType.
void ShowXShift(Form& form, const Settings& s);
// Quantitative analysis: chkWT ... txtLoops(0).
void ShowQuantitative(Form& form, const Settings& s);
// Graphs and the match window: the three option pairs, chkGrid, chkIR, chkHoriz.
void ShowGraphs(Form& form, const Settings& s);
// Results windows: chkGraphicViewer, chkToolbars, cmbPaneIndex, txtNumPiesPerRow, txtShow3DLabels.
void ShowResultsWindows(Form& form, const Settings& s);
// Report copy and warnings: chkUseReportTemplate, lblReportTemplatePath (enabled when the box
// is not clear), chkWarnData, chkFileDelete, chkDeleteLogfile, chkRequireAdmin.
void ShowReportAndWarnings(Form& form, const Settings& s);
// Quality control: sldStrictness in hundredths (when that fits), lblStrictness.
void ShowStrictness(Form& form, const Settings& s);
// Sample files: lblSampleInfoFormat, chkUseExternalFilefor6DPlotInfo, chkWellIDs, optLabel1..3.
void ShowSampleFiles(Form& form, const Settings& s);
// Automatic-run timing: NumFilesAuto, txtWaitforData, txtTimeOut ("0" shows as "4").
void ShowAutomaticTiming(Form& form, const Settings& s);

// ---- Checks, in the catalogue's order

// Wavelength numeric; tolerance numeric and not negative; components numeric and 1 to 15.
CheckOutcome CheckWavelengthToComponents(Form& form);
// Proportion zeroed numeric and 0 to 1; loops numeric and 1 to 3.
CheckOutcome CheckZeroedAndLoops(Form& form);
// The number boxes of the shared groups that the catalogue leaves out: x-shift and
// quantitative analysis; the match-all weights; the results windows.
extern const std::array<ConvertingBox, 5> kXShiftAndQuantitativeNumbers;
extern const std::array<ConvertingBox, 4> kMatchAllWeightNumbers;
extern const std::array<ConvertingBox, 2> kResultsWindowNumbers;

// ---- Storing

void StoreProcessingDefaults(const Form& form, Settings& s);
// Components (rounded down, as text), PeakTolerance, gM, gW, gMatchW.
void StoreDefaultMatching(const Form& form, Settings& s);
void StoreXShift(const Form& form, Settings& s);
void StoreQuantitative(const Form& form, Settings& s);
void StoreGraphs(const Form& form, Settings& s);
void StoreResultsWindows(const Form& form, Settings& s);
void StoreReportAndWarnings(const Form& form, Settings& s);
void StoreAutomaticTiming(const Form& form, Settings& s);

// ---- Handlers

// chkUseReportTemplate enables lblReportTemplatePath; cmbLambda fills txtLambda with the
// anode's wavelength ("Custom..." leaves it); the exclusive pairs re-assert the choice.
void WireSharedHandlers(Form& form);
// cbxZTbgsub enables cbxStrictBG when ticked and clears it when clear.
void WireBackgroundHandler(Form& form);
// sldStrictness shows its position / 100 on lblStrictness.
void WireStrictnessHandler(Form& form);
// Report folder, sample-information file (also from Label17) and FrameViewer choosers.
void WireLocationChoosers(Form& form);

}  // namespace trov::app
