#pragma once
// The program-wide frmOptions: the options as the dialog currently shows them. Windows read
// the current folders, wavelength, processing defaults and display options from its controls
// (a control's content is what the last load, the user or a writer left in it, not a copy
// of the settings), and the unattended start writes into it and applies it.
//
//   frmOptions& options = frmOptionsInstance();          // created and loaded on first use
//   std::string dataFolder = options.lblDataDir.ToolTip();
//   int threshold = options.sldPeakThreshold.Position();
//   int spearman = options.Check1(0).Check();
//   std::string wavelength = options("txtLambda").Text();  // any control by name

#include <string>

#include "app/options/frm_options.h"

namespace trov::app {

// The one instance: the first call creates it and runs its load (the layout of the edition,
// then LoadSettings); it stays until UnloadOptions.
frmOptions& frmOptionsInstance();
bool frmOptionsLoaded();
// Ends the instance (at the end of the program, or in tests); the next use loads it again.
void UnloadOptions();

// Makes app/core's CurrentLiveOptions() read frmOptions' controls; the first read creates it.
void InstallOptionsAsLiveOptions();

// The folder of the automatic report copies as lblReportTemplatePath names it: empty for
// "None.", else the whole folder even where the caption shows it shortened.
std::string ReportCopyFolder();

}  // namespace trov::app
