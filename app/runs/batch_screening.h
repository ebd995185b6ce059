#pragma once
// Batch screening: one reference pattern compared with every data file of a folder (or folder
// tree); the files whose match value exceeds a minimum are kept and the best N of them go, best
// first, into a new pattern database in the output folder after the reference ("New sample"),
// and as rows into the pre-screening window's grid. The window's controls are reached through
// ScreeningWindow, so the run has no Qt in it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/pattern.h"

namespace trov::app {

// The controls of the pre-screening window that a screening run reads and writes.
class ScreeningWindow {
public:
    virtual ~ScreeningWindow() = default;

    virtual std::string ReferenceFile() = 0;  // lblReference
    virtual std::string DataFolder() = 0;     // lblDataLocation
    virtual std::string OutputFolder() = 0;   // lblOutputFolder, ending in "/"
    virtual std::string MaxBestText() = 0;    // txtMaxBest
    virtual void SetMaxBestText(const std::string& text) = 0;
    virtual std::string MinText() = 0;  // txtMin, read again after every matched file
    virtual bool Recursive() = 0;       // chkRecurse

    virtual void SetTotalFileCountText(const std::string& text) = 0;  // lblTotalFileCount
    virtual void SetNumMatchedText(const std::string& text) = 0;      // lblNumMatched
    virtual void SetMatchedText(const std::string& text) = 0;         // Label3
    virtual void SetProgressMaximum(std::int32_t maximum) = 0;        // pb, minimum 0
    virtual void SetProgressValue(std::int32_t value) = 0;
    virtual void SetBusy(bool busy) = 0;
    // Running: Start disabled, Stop enabled. Idle: Start and the three result buttons enabled,
    // Stop disabled.
    virtual void SetRunning(bool running) = 0;
    // One row of grdDB: path TAB path TAB value; rows follow those of earlier runs.
    virtual void AddGridRow(const std::string& row) = 0;
    // After the rows: alignment of every column and, with more than one kept file, a fixed
    // header row.
    virtual void FinishGrid(std::int32_t kept) = 0;
    // Lets the window handle waiting events once (Stop, Esc, ...).
    virtual void PumpEvents() = 0;
};

// The window's values shared with the run.
struct ScreeningState {
    bool stopScreening = false;     // Stop or Cancel: ends the file loop
    bool stopFolderSearch = false;  // Esc: ends the folder walk
    std::int16_t maxResults = 0;
    float minMatchValue = 0.02f;
    std::int32_t foundFileCount = 0;
    std::vector<std::string> fileList;
    std::string bestResultsDatabase;  // the last run's database
};

// What one run did, for its caller and tests.
struct ScreeningOutcome {
    bool endedInError = false;
    std::int32_t fileCount = 0;
    std::int32_t matched = 0;
    std::int32_t kept = 0;
    std::int32_t returned = 0;
    // Paths and values of the records after "New sample", in database order.
    std::vector<std::pair<std::string, float>> results;
};

// The pattern-file masks of the recursive walk.
inline constexpr const char* kScreeningMasks = "*.txt;*.pat;*.cif;*.csv;*.raw;*.mdi;*.dpt;*.spc;*.1";
// The minimum taken when txtMin is no number.
inline constexpr float kDefaultMinMatch = 0.02f;

// Loads one data file for screening: false when the file is missing, a run output file, no
// pattern file by its name, unreadable, or has fewer than 11 profile points. SPC files are
// read through a temporary text copy that does not stay.
bool loadScreeningPattern(const std::string& fileName, std::unique_ptr<Pattern>& pattern);

// The weighted match value of the test pattern against the reference by the match-all
// switches and weights: Spearman and Pearson over 0 to 360 with no shift, the peak tests of
// MatchPeaks with the reference as sample. False when a computation fails (value unchanged).
bool matchScreeningPattern(const Pattern& reference, const Pattern& test, float& value);

// The screening run started by the window's Start button after its checks.
ScreeningOutcome runScreening(ScreeningWindow& window, ScreeningState& state);

// A grid row: the path twice and the value with three decimals and two blanks.
std::string ScreeningGridRow(const std::string& path, float value);

// ---- The pre-screening window's inputs.

// txtMin as the window loads it: no number or below 0 gives 0.02 in the user's format.
std::string LoadedMinText(const std::string& text);
// txtMaxBest as the window loads it: no number or below 1 gives "50".
std::string LoadedMaxBestText(const std::string& text);
// Where the folder dialog of a folder label starts: the label's parent folder (the label
// without its closing separator, up to its last separator); the label itself when it is the
// root or has no parent.
std::string FolderDialogStart(const std::string& label);
// A chosen folder as the labels show it, ending in "/".
std::string FolderLabelText(const std::string& folder);

}  // namespace trov::app
