/*
 * Turns a run description and a data-set index into what a results window reads: the output
 * folder, the run type, the databases and the counts. Indexes below numDataSets are single data
 * sets; higher ones are combinations, which borrow their details from one source data set. The
 * same description fills the data-set list and the tabs. Two further functions keep dendrogram.dat
 * and dendrogram_clean.dat in step on disk and work apart from the description.
 */
#include "app/results/core/data_sources.h"

#include <system_error>

namespace trov::app {

namespace fs = std::filesystem;

// The match is exact and case-sensitive, so an empty kind counts as pattern data.
bool IsPatternSource(const std::string& sourceKind) { return sourceKind != "MATRIX" && sourceKind != "NUMERIC"; }

std::string WithTrailingSeparator(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    return folder;
}

namespace {

bool InUse(const std::string& label) { return !label.empty() && label != "None"; }

// The table must hold at least one entry, because the fallback is size() - 1; a negative index
// reads entry 0.
template <class Array> const auto& Slot(const Array& values, int index) {
    // Indexes beyond a table read its last entry rather than past it.
    const std::size_t i = index < 0 ? 0 : static_cast<std::size_t>(index);
    return values[i < values.size() ? i : values.size() - 1];
}

}  // namespace

DataSourceChoice ChooseDataSource(const RunDescription& run, int dataSet) {
    DataSourceChoice c;
    // A run of one data set reads outputFolder whatever the index; only runs of several look the
    // folder up by dataSet.
    c.folder = WithTrailingSeparator(run.numDataSets > 1 ? Slot(run.combinationFolder, dataSet) : run.outputFolder);
    // With numDataSets 3, indexes 0 to 2 are data sets and 3 is the first combination.
    if (dataSet < run.numDataSets) {
        c.sourceDataSet = dataSet;
        const bool patterns = IsPatternSource(Slot(run.sourceKind, dataSet));
        c.runType = patterns ? "AUTO" : "MATRIX";
        if (patterns) {
            c.sampleDatabase = Slot(run.sampleDatabase, dataSet);
            if (Slot(run.useKnownPhases, dataSet) == 1) c.referenceDatabase = Slot(run.referenceDatabase, dataSet);
        }
        // A matrix data set has a data location of its own too (its table), never the set before's.
        c.dataLocation = Slot(run.dataLocation, dataSet);
        c.shiftCorrected = Slot(run.processingOptions, dataSet).shiftCorrection == 1;
        c.maskRegions = Slot(run.processingOptions, dataSet).maskRegions == 1;
        c.sampleCount = Slot(run.sampleCount, dataSet);
        return c;
    }
    c.combined = true;
    // The last data set stands unless the loop finds a pattern one. For kinds MATRIX, AUTO, MATRIX
    // the loop stops at j = 1.
    int j = run.numDataSets - 1;
    for (int i = 0; i < run.numDataSets && i < 4; ++i) {
        if (IsPatternSource(run.sourceKind[static_cast<std::size_t>(i)])) {
            j = i;
            break;
        }
    }
    // With no data sets j is still -1 here; 0 keeps sourceDataSet a valid index.
    if (j < 0) j = 0;
    c.sourceDataSet = j;
    // A combination of matrix data sets takes its count and sample information from its
    // source data set too, never from the data-set tables at the combination's index.
    c.sampleCount = Slot(run.sampleCount, j);
    if (IsPatternSource(Slot(run.sourceKind, j))) {
        c.runType = "AUTO";
        c.sampleDatabase = Slot(run.sampleDatabase, j);
        c.dataLocation = Slot(run.dataLocation, j);
    } else {
        c.runType = "MATRIX";
    }
    return c;
}

std::vector<DatasetListEntry> DatasetListEntries(const RunDescription& run) {
    std::vector<DatasetListEntry> entries;
    for (std::size_t k = 0; k < run.dataTypeLabel.size(); ++k) {
        if (!InUse(run.dataTypeLabel[k]) || run.combinationFolder[k].empty()) continue;
        entries.push_back({run.dataTypeLabel[k], run.dataTypeName[k], static_cast<int>(k)});
    }
    return entries;
}

std::vector<DatasetTab> DatasetTabs(const RunDescription& run) {
    std::vector<DatasetTab> tabs;
    for (std::size_t i = 0; i < run.dataSetUsed.size(); ++i) {
        if (run.dataSetUsed[i] != 1) continue;
        const std::string& label = run.dataTypeLabel[i];
        tabs.push_back({static_cast<int>(i) + 1, InUse(label) ? label : std::string("None")});
    }
    return tabs;
}

std::string DatasetColumnHeading() { return "Dataset" + std::string(27, ' '); }

bool EnsureCleanDendrogram(const fs::path& folder) {
    std::error_code ec;
    // An existing clean copy is left untouched, even when dendrogram.dat has changed since.
    if (fs::exists(folder / "dendrogram_clean.dat", ec)) return true;
    if (!fs::exists(folder / "dendrogram.dat", ec)) return false;
    fs::copy_file(folder / "dendrogram.dat", folder / "dendrogram_clean.dat", fs::copy_options::overwrite_existing, ec);
    return true;
}

void RefreshDendrogramCopies(const fs::path& folder) {
    std::error_code ec;
    // The working file wins when both exist, the opposite of EnsureCleanDendrogram, so this
    // discards the previous clean copy.
    if (fs::exists(folder / "dendrogram.dat", ec))
        fs::copy_file(folder / "dendrogram.dat", folder / "dendrogram_clean.dat", fs::copy_options::overwrite_existing, ec);
    else if (fs::exists(folder / "dendrogram_clean.dat", ec))
        fs::copy_file(folder / "dendrogram_clean.dat", folder / "dendrogram.dat", fs::copy_options::overwrite_existing, ec);
}

}  // namespace trov::app
