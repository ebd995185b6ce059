// The multi-set results window's rerun that takes the most representative patterns as the data
// set's known phases, with the known-phase comparison and the mixtures it runs again. The
// review commands and the MRP listing are the results-window base's; the steps without windows
// are the data set run's (app/runs), with the window's own rules.
#include <QAction>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/matching/number_text.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/results/multi_display2.h"
#include "app/runs/amorphous_check.h"
#include "app/runs/dataset_stages.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMrpFailure = "Sorry, an error occurred. Unable to retrieve the MRP list.";
constexpr const char* kRerunQuestion =
    "Are you sure? This option will replace the the current Pie Display using the Most Representative Pattern from "
    "each cluster as a pseudo-known phase.\r\nYou can revert to the standard view by selecting 'Show Pseudo Pie "
    "Display' from the Display menu.";

std::string WithoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

}  // namespace

std::int16_t multiDisplay2::matchKnownPhases(std::int16_t ds) {
    const RunDescription& run = run_->description();
    if (ds < 0 || ds > 3) return 1;
    const auto d = static_cast<std::size_t>(ds);
    return MatchKnownPhases(run.sampleDatabase[d], run.referenceDatabase[d], ds,
                            {ResultsWindowCutoff(run.dataTypeLabel[d], Prefs()), false, UserSeparator()});
}

std::int16_t multiDisplay2::checkForMixtures(const std::string& folder, const std::string& sampleDatabasePath,
                                             const std::string& knownPhaseDatabasePath) {
    MixtureRunInput input;
    input.outputFolder = WithoutTrailingSeparator(folder);
    input.sampleDatabase = sampleDatabasePath;
    input.referenceDatabase = knownPhaseDatabasePath;
    input.separator = UserSeparator();
    input.resultsWindow = true;
    input.fit = mixtureFit ? MixtureFit(mixtureFit) : LibraryMixtureFit(Prefs(), RunLogFile());
    MixtureArrays arrays;
    return CheckForMixtures(input, Prefs(), arrays);
}

void multiDisplay2::mnuRerunMRPs_Click() {
    if (mDataSet > 3 || mDataSet < 0) return;
    if (MsgBox(kRerunQuestion, MsgStyle::OKCancel) != MsgAnswer::OK) return;
    const std::int16_t ds = mDataSet;
    const auto d = static_cast<std::size_t>(ds);
    std::int32_t view = 0;
    for (const std::int32_t h : {m3DPlotWindow, m6DPlotWindow, m2DPlotWindow})
        if (view == 0) view = h;
    // A second rerun: the known phases shown are the MRP database about to be rebuilt.
    const std::string mrpFile = (fs::path(fileloc_trov) / "mrpDatabase.par").string();
    const bool holdsMrps = mHaveReferenceDB && fs::path(mReferenceDB->fileName()) == fs::path(mrpFile);
    const bool referenceWritable = !mReferenceDB->ReadOnly();
    if (holdsMrps) {
        mReferenceDB->CloseArchive();
        mReferenceDB = std::make_unique<DataArchive>();
    }
    const std::int16_t listed = listMRPs(view, true);
    if (listed != 1) {
        if (listed == 0) MsgBox(kMrpFailure);
        if (holdsMrps && mReferenceDB->OpenFile(mrpFile, referenceWritable) != 0) mHaveReferenceDB = false;
        return;
    }
    RunDescription& run = run_->description();
    run.useKnownPhases[d] = 1;
    run.knownKind[d] = "DATABASE";
    run.referenceDatabase[d] = MrpDatabasePath();
    {
        BusyScope busy(*this);
        // The steps open the set's databases themselves, writable.
        mSampleDB->CloseArchive();
        mSampleDB = std::make_unique<DataArchive>();
        mReferenceDB->CloseArchive();
        mReferenceDB = std::make_unique<DataArchive>();
        mHaveReferenceDB = false;
        mCurrentPattern.reset();
        const std::string set = std::to_string(ds + 1) + " (" + run.dataTypeName[d] + ").\r\n";
        if (matchKnownPhases(ds) != 0) {
            run.dataSetUsed[d] = 0;
            WriteReportLine(true, true, "Problems occurred when trying to compare data to MRP-based known phases for set " + set,
                            false, 0);
        }
        // The set's folder as the window reads its pies from it (the output folder of a one-set run).
        const std::string folder = ChooseDataSource(run, ds).folder;
        if (checkForMixtures(folder, run.sampleDatabase[d], run.referenceDatabase[d]) != 0) {
            run.dataSetUsed[d] = 0;
            WriteReportLine(true, true, "Problems occurred when attempting quantitative analysis for set " + set, false, 0);
        }
    }
    TearDownViews();
    bool refresh = true, reserved = false;
    setDataSources(ds, windowNumber, refresh, reserved);
    TabStrip1_Click();
}

}  // namespace trov::app
