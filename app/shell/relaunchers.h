#pragma once
// The relaunchers that results windows call to repeat an analysis: each puts the main
// window's run values back to those of a fresh unattended run, reloads the saved settings,
// marks the next run as a re-run, closes the calling results window(s) and starts the run
// again before it returns. The caller is hidden and closed at once but deleted only when
// control is back in the event loop, so its command may go on after the call.

namespace trov::app {

// Mode "Auto", started from a command, data type "NUMERIC"; closes dbDisplay2; shows AutoDB.
void RerunAutoNumeric();
// Mode "Auto", started from a command; closes AutoDisplay; shows AutoDB.
void RerunAutoMode();
// Mode "Auto" ("Auto_Files" when the switch is on), started from a command; closes every
// multiDisplay2; runs the multi-dataset driver with an empty run kind.
void RerunAutoFiles(const bool& autoFiles);
// Hides and closes every loaded "multiDisplay2", in the order they were loaded.
void CloseMultiDatasetWindows();

}  // namespace trov::app
