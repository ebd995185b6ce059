#pragma once
// What a results window shows of a run: the output folder of the data set or combination,
// whether it holds pattern data ("AUTO") or matrix data ("MATRIX"), which databases and data
// folder serve it, the entries of the data-set list and the tabs of the data sets, and the
// copies of the dendrogram file that the views rely on.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/run_description.h"

namespace trov::app {

// "MATRIX" and "NUMERIC" are matrix data; every other source kind is pattern data.
bool IsPatternSource(const std::string& sourceKind);

struct DataSourceChoice {
    // Output folder of the data set or combination, ending with "/".
    std::string folder;
    bool combined = false;         // a combination of data sets
    int sourceDataSet = 0;         // the data set whose databases, folder and counts serve
    std::string runType;           // "AUTO" or "MATRIX"
    std::string sampleDatabase;    // empty for matrix data
    std::string referenceDatabase; // empty unless the known phases are used
    std::string dataLocation;      // the data set's (a combination's: its source set's, empty for matrix data)
    bool shiftCorrected = false;
    bool maskRegions = false;
    // sampleCount of the source data set; -1 when a combination of matrix data sets gives
    // none (the window then counts its labels).
    int sampleCount = -1;
};

// The choice for data set or combination dataSet (0 to 14). A combination takes its source
// data set j as the first pattern data set, else the last data set.
DataSourceChoice ChooseDataSource(const RunDescription& run, int dataSet);

// A text as a folder text ending with "/" (an empty text becomes "/").
std::string WithTrailingSeparator(std::string folder);

struct DatasetListEntry {
    std::string label;    // dataTypeLabel
    std::string toolTip;  // dataTypeName
    int slot = 0;         // the data set or combination it opens
};
// Slots 0 to 14 in order whose label is neither empty nor "None" and whose folder is given.
std::vector<DatasetListEntry> DatasetListEntries(const RunDescription& run);

struct DatasetTab {
    int position = 0;  // 1-based position i + 1
    std::string caption;
};
// One tab per data set in use; an empty label or "None" is captioned "None".
std::vector<DatasetTab> DatasetTabs(const RunDescription& run);

// The list column's heading: "Dataset" padded with 27 blanks.
std::string DatasetColumnHeading();

// Before a data set is shown: "dendrogram.dat" is copied over a missing
// "dendrogram_clean.dat". False when neither file exists (the window then shows the
// dendrogram tab and goes no further).
bool EnsureCleanDendrogram(const std::filesystem::path& folder);
// When a run is shown afresh: the working copy "dendrogram.dat" becomes the clean copy, or
// the clean copy is brought back when the working one is missing.
void RefreshDendrogramCopies(const std::filesystem::path& folder);

}  // namespace trov::app
