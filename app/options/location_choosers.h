#pragma once
// The locations the options dialogs change at once when the user clicks: the folder of the
// auto-saved report copy, the sample-information format file and the FrameViewer folder.
// Every question goes through the prompter.

#include "app/options/form_model.h"

namespace trov::app {

// The folder chooser of a report-copy label: starts at the label's folder (the home folder
// when it names none) and writes the chosen folder, with its final "/", into tool tip and
// caption, the caption shortened from 55 characters. Cancel changes nothing; a start folder
// that no longer exists sets the home folder without asking.
void ChooseReportFolder(Control& label);

// The file chooser of the sample-information format: a chosen ".txt" or ".TXT" file becomes
// the label's caption and the setting ZTsampleInfoSetupFile at once; any other file, or a
// failure, gives both the setting's default file. Cancel keeps the previous file.
void ChooseSampleInfoFormat(Control& label);

// Asks for the FrameViewer script folder; an existing folder becomes the setting
// ZTlocationFrameViewerSoftware, and "DisplayFrame.slm" of the resource folder is copied
// into it (never over an existing file).
void SetFrameViewerLocation();

}  // namespace trov::app
