/*
 * Keeps what a run driver asks of its host in public vectors and counters, and passes the two
 * questions of a run to answer functions set beforehand. The set-up answer works on the dialog in
 * place, while the quality-control answer goes back as a value.
 */
#include "app/runs/recording_run_driver_host.h"

#include "app/core/data_archive.h"

namespace trov::app {

void RecordingRunDriverHost::SetWindowState(WindowState state) { windowStates.push_back(state); }

void RecordingRunDriverHost::ShowSetupDialog(setupMultipleData& dialog) {
    ++setupDialogsShown;
    if (answerSetup)
        answerSetup(dialog);
    else
        dialog.cmdCancel_Click();
}

QualityControlChoice RecordingRunDriverHost::ShowQualityControlOptions(const std::string& presetDataLocation) {
    presetDataLocations.push_back(presetDataLocation);
    // Calling an empty std::function throws, so a default choice stands in for a missing answer.
    return answerQualityControl ? answerQualityControl(presetDataLocation) : QualityControlChoice{};
}

void RecordingRunDriverHost::OpenResultsWindow(const RunDescription& run, bool folderMadeByProgram) {
    resultsWindows.push_back(run);
    resultsFoldersMadeByProgram.push_back(folderMadeByProgram);
}

void RecordingRunDriverHost::OpenQualityControlWindow(DataArchive& database, const std::string& outputFolder,
                                                      const std::string& dataLocation) {
    // The driver opens this database as a local of ShowResults, so its file name is kept here, not
    // the reference.
    qualityControlWindows.push_back({database.fileName(), outputFolder, dataLocation});
}

}  // namespace trov::app
