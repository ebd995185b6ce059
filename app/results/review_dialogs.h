#pragma once
// The review dialogs of the results windows: the nearest known phase of a sample, the list of
// non-crystalline samples and the list of possible mixtures with the phases found in each (the
// report writer reads the last one's rows). Each keeps its values and button rules here; the
// program installs their windows (review_dialog_windows.h). Without a window installed, Show
// asks through the prompter instead.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/matching/residual.h"
#include "app/runs/mixture_rows.h"

namespace trov::app {

class DataArchive;
class Pattern;

// "Set Nearest Known Phase": the known phases listed, the sample's own proposed; a different one
// is confirmed with Yes, No or Cancel (Cancel keeps the dialog open). Without a window the
// prompter's input box answers the phase's number.
class frmNearestPhase {
public:
    static constexpr const char* kCaption = "Set Nearest Known Phase";
    static constexpr const char* kConfirm = "Are you sure you wish to override the nearest known phase for this sample?";

    // The sample and the database stay the caller's and must outlive Show.
    void setDataSources(const Pattern& sample, const DataArchive& knownPhases, std::int16_t nearest);
    void Show();
    // The sample's match values against known phase k and their combined rank, "0.000" each;
    // "Error!" and "-" for k below 1.
    void showMatchValues(std::int16_t k);

    bool doneCancel = true;
    std::int16_t result = -1;  // the chosen phase (1-based), 0 when none is chosen
    std::string lblRankValue, lblSpear, lblPara, lblKS, lblparaPeaks;

    // ---- What the window shows and its buttons.
    const std::vector<std::string>& phases() const { return phases_; }
    const std::string& sampleName() const { return sample_; }  // lblSample
    std::int16_t nearest() const { return nearest_; }
    const Pattern* sample() const { return samplePattern_; }
    const DataArchive* knownPhases() const { return knownPhases_; }
    // OK with list position `selected` (-1: none): asks when it differs from the run's choice;
    // false when the answer (Cancel) keeps the dialog open.
    bool cmdOK_Click(int selected);
    void cmdCancel_Click() { doneCancel = true; }

    // Shows the dialog modally; returns once it is hidden.
    using Shower = std::function<void(frmNearestPhase&)>;
    static Shower SetShower(Shower shower);  // gives the previous one

private:
    const Pattern* samplePattern_ = nullptr;
    const DataArchive* knownPhases_ = nullptr;
    std::vector<std::string> phases_;
    std::string sample_;
    std::int16_t nearest_ = 0;
};

// The samples marked non-crystalline ("crystalline" 0): record number, name, the upper bound of
// the peak list and the amorphous indicator, "amorphIndicator" or, without it, the sample's
// amorphous model taken to two decimals; one line of the four, TAB-separated, each.
class frmZTamorphList {
public:
    static constexpr const char* kNone = "No samples were marked as non-crystalline in the current run.";
    static constexpr const char* kOverrideFailure = "Sorry, an error occurred. Unable to complete request.";
    struct Row {
        std::int32_t record = 0;
        std::string name;
        std::int32_t peaks = 0;
        std::string indicator;  // "00.0"
    };

    // The list keeps a share of the database (DataArchive::Share): the caller may let its own
    // object go, or open another set in its place, while the list is open.
    void setDataSources(const DataArchive& samples, std::int16_t flag);
    // Given a writable database, the window's "Override..." writes into it.
    void setDataSources(DataArchive& samples, std::int16_t flag);
    // Modeless: the window shows without waiting; no listed sample shows only the message.
    void Show() const;
    std::vector<Row> rows;
    std::vector<std::string> lines;

    const DataArchive* samples() const { return samples_.get(); }
    DataArchive* writableSamples() const { return writable_ ? samples_.get() : nullptr; }
    // The list's share, for a window that outlives the list.
    const std::shared_ptr<DataArchive>& sharedSamples() const { return samples_; }
    // The crystallinity chosen for record `record` ("crystalline" 1 or 0), written into that
    // record (by position) and flushed; false when the record could not be read or written.
    static bool WriteCrystalline(DataArchive& samples, std::int32_t record, bool crystalline);

    using Shower = std::function<void(const frmZTamorphList&)>;
    static Shower SetShower(Shower shower);

private:
    std::shared_ptr<DataArchive> samples_;
    bool writable_ = false;
    std::int32_t records_ = 0;
};

// The indicator column's "00.0": at least two digits before the separator.
std::string AmorphIndicatorText(double value, char separator);

// The program-wide list of possible mixtures ("possMixture" 1) and, for one of them, the
// phases the library found in it (read from the output folder's "QuantitativeResults.dat").
class frmZTExamineMixtures {
public:
    static constexpr const char* kNone = "No samples were marked as possible mixtures in the current run.";

    struct GridRow {
        std::int32_t record = 0;
        std::string file;  // the file-name part of the pattern's file
    };

    static constexpr const char* kResidualFailure = "Sorry, an error occured when calculating the residual.";

    // The dialog keeps a share of each database (DataArchive::Share), as does a window made
    // from it: the caller may let its objects go while the window is open.
    void setDataSources(const DataArchive& samples, std::int16_t flag, DataArchive& knownPhases,
                        const std::string& outputFolder);
    // The rows of record s in gridResults; nothing below 1.
    void UpdateDisplay(std::int16_t s);
    void Show();
    // "View Residual...": the phases of the sample shown last that are known phases with a raw
    // amount, as percentages, into the residual window shown modally without its database
    // command; nothing for none, the failure message beyond fifteen.
    void cmdResidual_Click();
    // A double click on cell (row, col) of gridResults (row 1 the first phase; columns phase,
    // percent, error, raw) while chkAllowEdit is ticked: the typed replacement goes into that
    // cell only, when AcceptedReplacementValue takes it.
    void gridResults_DblClick(int row, int col);
    bool chkAllowEdit = false;
    // The phases cmdResidual_Click hands over; nullopt beyond fifteen.
    std::optional<std::vector<MixturePhase>> ResidualPhases() const;

    std::vector<GridRow> grid;             // the possible mixtures
    std::vector<MixtureRow> gridResults;  // the phases of the record shown last

    std::int16_t numMixtures = 0;  // the samples listed
    bool doneCancel = false;
    std::int16_t result = 0;
    const std::string& fileloc_trov() const { return folder_; }
    const DataArchive* samples() const { return samplesDb_.get(); }
    std::int16_t shown() const { return shown_; }
    // Whether the output folder's results file reads to its end (a missing or malformed one
    // does not: the window then closes without a word).
    bool ResultsReadable() const;
    void cmdOK_Click() {
        doneCancel = true;
        result = -1;
    }
    void cmdCancel_Click() { doneCancel = true; }
    // Lets the shares of the databases go: the window shown holds its own, and the program's
    // one dialog keeps no database open after it.
    void ForgetSources();

    // Shows (or brings forward) the program's one window without waiting.
    using Shower = std::function<void(frmZTExamineMixtures&)>;
    static Shower SetShower(Shower shower);

private:
    std::vector<std::string> phaseNames_;
    std::int32_t samples_ = 0;
    std::string folder_;
    std::shared_ptr<DataArchive> samplesDb_;
    std::shared_ptr<DataArchive> knownPhases_;
    std::int16_t shown_ = 0;
};

// The one mixtures dialog of the program.
frmZTExamineMixtures& ExamineMixturesDialog();

}  // namespace trov::app
