#pragma once
// AutoDisplay, the results window of an automatic single-set run: nine pages (the result views,
// the numerical results grid, the run log and the report), the sample panel under them and
// the menus. The automatic run hands it its databases and folders through setDataSources; one
// window at a time, kept as the program-wide instance.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/results/core/cluster_file_rules.h"
#include "app/results/core/group_listing.h"
#include "app/results/core/matching_offsets.h"
#include "app/results/core/results_run.h"
#include "app/results/core/run_report.h"
#include "app/results/core/view_loaders.h"
#include "app/results/core/well_labels.h"
#include "app/results/results_window_base.h"

class QTimer;
class QFrame;

namespace trov::app {

struct AutoRunResults;
class ReportPage;

class AutoDisplay : public ResultsWindowBase {
    Q_OBJECT
public:
    explicit AutoDisplay(QWidget* parent = nullptr);
    ~AutoDisplay() override;

    // The hand-over of a finished run (or of an earlier one, run type "AUTO_DISPLAY"). runType
    // turns into "MATRIX" when the run holds no patterns and no viewed database holds any.
    void setDataSources(std::shared_ptr<DataArchive> sampleArchive, std::shared_ptr<DataArchive> phaseArchive,
                        std::string& outputFolder, std::string& dataFolder, float& cutLevel, std::string& runType,
                        bool& offsetsFlag, std::int16_t& nonCrystallineCount);
    // The run object of the hand-over: the window keeps it while it shows the run.
    void keepRun(std::shared_ptr<ResultsRun> run) { mRun = std::move(run); }

    // ---- Public values.
    std::int16_t mNumberOfDataFiles = 0;
    std::int16_t mNumberAmorphousSamples = 0;
    std::string mRunType;
    bool mHaveKnownPhases = false;
    float mCutLevel = 0;
    bool mOffsetsFlag = false;
    bool mListGroupsPending = true;
    bool mLabelsFlag = false, mWellIdentFlag = false, mImageFlag = true;
    std::shared_ptr<DataArchive> mSampleArchive;
    std::shared_ptr<DataArchive> mPhaseArchive;
    std::shared_ptr<ResultsRun> mRun;
    QAction* mnuUseDendroColours = nullptr;
    QAction* mnuRerun = nullptr;
    // Set on the window after its re-run command's call returned.
    bool rerunReturned = false;

    // ---- The views of the pages.
    void showDendrogramView(QWidget* parent, std::int32_t skipGroupList);
    void showPieView(QWidget* parent = nullptr);
    void showMmdsView(QWidget* parent = nullptr) { showPlotView(parent, "mmds"); }
    void showPcaView(QWidget* parent = nullptr) { showPlotView(parent, "pca"); }
    LoaderInputs loaderInputs() const override;

    // ---- Operations.
    int SelectedViewTab() const;  // 1 to 9
    void SelectViewTab(int tab);
    void TabStrip1_Click();
    void cmbAdvanced_Click();
    void Form_Resize();
    void grdResults_Click(int row, int col, int mouseRow, int mouseCol);
    void grdResults_MouseDown(int button, int x, int y);
    void mnuShowDiffPlot_Click();
    void showFirstPattern();
    void FillResultsGrid();
    void mnuClose_Click();
    void mnuRerun_Click();
    void cmdDisplaySwitch_Click();

    // ---- The report pane, re-clustering and the archive; each records its call.
    void SetupReportPane();
    void CheckReportSaved();
    void mnuRedoClustering_Click() override;
    void SaveResultsArchive();

    // The difference plot the grid's menu opens: the matching window's, unless one is set here.
    using DifferencePlot = std::function<void(const Pattern& first, const Pattern& second)>;
    static void SetDifferencePlot(DifferencePlot plot);

    // ---- Cluster files, labels, listing and offsets (auto_display_clusters.cpp).
    ClusterFileRules FileRules() const { return AutoRunClusterFileRules(mNumberOfDataFiles); }
    // rebuild: the groups fetched anew from the open dendrogram view.
    void ListClusters(bool rebuild = true, bool showMessage = false, bool toLog = true, bool toReport = false,
                      bool exportGrid = false);
    void mnuListClusters_Click() { ListClusters(mTreeWindow != 0, true, true, false, false); }
    void mnuExportClusters_Click();
    // The take-over of a saved edit, or with changed a record of the current tree as a change.
    void UpdateDendrogramFiles(bool changed = false);
    // The views closed, the dendrogram's groups read before its view goes and its saved edit
    // taken over after.
    void TearDownViews();
    void mnuUndoUserChanges_Click();
    void WriteClusterIndexFiles();
    void mnuShowWellIdent_Click();
    void mnuUseDendroColours_Click();
    void FillPlotSettingLists();
    void LoadNumericalResults();
    void LoadMatchingOffsets();
    void ShowShiftedPair(std::int32_t row, std::int32_t col);
    void ShowPairOffsets(std::int32_t row, std::int32_t col, bool showOffsets);
    void Timer2_Timer();
    QTimer* Timer2 = nullptr;
    GroupLists mClusterGroups;  // as the last rebuild read them
    std::string mClusterListing;
    bool mNewClusterResults = false;
    MatchingOffsets mOffsets;

    // ---- Re-clustering, re-runs on part of the run, the sample database and the archive.
    // Starts the next automatic run once its three inputs are set (RerunAutoMode unless set).
    std::function<void()> rerunStart;
    // The run this window shows: the one of the hand-over, or the one kept beside the window.
    std::shared_ptr<ResultsRun> ShownRun();
    ReclusterRequest ReclusterRequestOfRun();
    void mnuRerunMRPs_Click();
    void mnuRerunNoAmorph_Click();
    void mnuRerunSelection_Click();
    void mnuSaveAs_Click();
    void WireRerunCommands();
    void UpdateRerunMenus(int tab);
    // The two re-runs on part of the run: the selected samples, or the crystalline ones.
    void RerunOnPart(bool selection);

    // ---- The single-set window's differences from this one, as parameters.
    struct Variant {
        const char* name = "AutoDisplay";
        const char* caption = "Automatic Analysis Results";
        std::vector<int> pages;            // the page (1 to 9) each tab shows; empty: tab i shows page i
        bool everyTabClosesViews = false;  // the grid and log tabs too close the views and redraw sample 1
        bool deletePieWithoutKnownPhases = false;
        bool stampsStartTime = false;      // loading stamps the report's start time, not its end time
        bool diffScaleOfFirst = false;     // the difference plot's scale is the first pattern's
        // A pair is drawn at its own angles (UnshiftedPairProfile) and captioned without offsets.
        bool pairUnshifted = false;
        bool rowNamesFromRecords = false;  // grid names: the record's, else the label, whatever the run type
        bool plainGridCaptions = false;    // a grid click captions the panel "Selected Sample:" or "Selected Samples:"
        bool detachedViews = true;         // "Show Current Display in New Window" is offered
        WellLabelRules wellRules = WellLabelRules::AutoRun;
    };
    AutoDisplay(QWidget* parent, Variant variant);
    // A finished run's hand-over (setDataSources on copies of its values), then shown.
    void TakeRun(const AutoRunResults& results);
    const Variant& variant() const { return variant_; }

private:
    Variant variant_;

public:
    // ---- The report page, the run report and the log commands (auto_display_report.cpp).
    ReportPage* reportPage = nullptr;
    QAction* mnuCut = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* mnuViewErrorLog = nullptr;
    std::vector<std::string> reportFailures;  // the sections the last report left out
    void HostReportPage();
    void PlaceReportPage();
    void mnuEdit_Click();
    RunReportInputs ReportInputs();
    void GenerateReport(bool summaryOnly, bool includeGraphics, bool includeSamplePrepDetail);
    void mnuMakeReport_Click();
    void mnuSaveLogfile_Click();
    void mnuViewErrorLog_Click();
    void mnuCopy_Click();

    // ---- The 6-D plot's settings and log printing (auto_display_plot.cpp).
    std::int16_t mAdvancedView = 0;  // the validation view chosen last
    void WirePlotCommands();
    void ShowCurrentTab() override { TabStrip1_Click(); }

    // ---- Review commands and the MRP listing with its re-run (auto_display_review.cpp).
    bool HaveKnownPhases() const override { return mHaveKnownPhases; }
    // The view's MRPs listed and logged; with rerun, without the message, they become the known
    // phases of a new automatic run on this run's samples in "MRP_rerun".
    std::int16_t listMostRepresentativePatterns(std::int32_t hwnd, bool rerun);
    // The known-phase commands by the run handed over (the window's loading comes before it).
    void ShowKnownPhaseCommands();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void BeginBusy() override;
    void EndBusy() override;
    void ShowPairCaption(std::int32_t first, std::int32_t second) override;
    DataArchive& SampleDatabase() override { return mSampleArchive ? *mSampleArchive : *mSampleDB; }
    DataArchive& ReferenceDatabase() override { return mPhaseArchive ? *mPhaseArchive : *mReferenceDB; }

private:
    void BuildControls();
    void BuildMenus();
    void Form_Load();
    void Form_Unload();
    void PlaceControls();
    void ShowSelectedPage();
    void PoorDataCheck();
    std::int32_t Convert(const Colouring& conversion);
    void WireClusterCommands();
    bool MatrixRun() const;
    std::string ListedName(std::int32_t m);

    bool loaded_ = false;
    bool unloaded_ = false;
    int outerWidth_ = 0, outerHeight_ = 0;  // twips the layout was made for
};

// The program-wide window, made (and shown inside the main window) on first use; a new
// hand-over first closes an open one.
AutoDisplay& AutoDisplayWindow();
// The window when it is loaded, else null.
AutoDisplay* LoadedAutoDisplayWindow();
// Hands a finished automatic run to a fresh window and shows it.
AutoDisplay& ShowAutoDisplayRun(const AutoRunResults& results);
// The program's hand-over of automatic runs to this window.
void InstallAutoDisplayHandOver();

}  // namespace trov::app
