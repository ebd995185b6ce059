#pragma once
// multiDisplay2, the multi-dataset results window: the run's result views on the pages of a
// tab strip, the list of data sets and combinations, the tabs of the data sets, the panel of
// the selected sample, the results grid, the run log and the report writer. Each window is
// handed its run (ResultsRun) and the data set to show through setDataSources; the windows of
// one run share that run, and its last window to close owns the save question and the
// deletion of the output folder. The work lives in app/results/core; this class wires the
// controls to it.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/busy_scope.h"
#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/results/core/data_sources.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/results/core/matching_offsets.h"
#include "app/results/core/recluster.h"
#include "app/results/core/results_files.h"
#include "app/results/core/results_layout.h"
#include "app/results/core/results_run.h"
#include "app/results/core/run_report.h"
#include "app/results/core/picks.h"
#include "app/results/core/result_view_calls.h"
#include "app/results/core/view_loaders.h"
#include "app/results/results_grid_model.h"
#include "app/results/results_window_base.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabBar;
class QTableView;
class QTextEdit;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace trov::app {

class ReportPage;

class multiDisplay2 : public ResultsWindowBase {
    Q_OBJECT
public:
    explicit multiDisplay2(std::shared_ptr<ResultsRun> run, QWidget* parent = nullptr);
    ~multiDisplay2() override;

    // Receives the data set (0 to numDataSets - 1) or combination to show.
    void setDataSources(std::int16_t dataSet, std::int16_t windowNo, bool& switchOnly, bool& reserved);

    const std::shared_ptr<ResultsRun>& run() const { return run_; }
    // The last setDataSources could not open what the window shows (its message was given).
    bool sourcesFailed() const { return sourcesFailed_; }

    // ---- Controls, named as designed.
    QTreeWidget* lstDatasets;
    QLabel* lblNoPies;
    QLabel* lblNoPats;
    QLabel* Label2;
    QComboBox* Combo1;
    QListView* ImageThumbnailCP1;
    QStandardItemModel* thumbnailModel;
    QFrame* frmInvisibleDendro;
    QTabBar* TabStrip2;
    QPushButton* cmdHelp;
    QPushButton* cmdClose;
    QPushButton* cmdDisplaySwitch;
    QTimer* Timer1;
    QTimer* Timer2;

    QAction* mnuOpenNewResultsWindow;
    QAction* mnuRerunSelection;
    QAction* mnuRerunNoAmorph;
    QMenu* mnuDataSetsClick;

    // ---- Public values of the window.
    std::int16_t windowNumber = 0;
    bool AskToSave = false;
    std::int16_t mDataSet = 0;
    std::int16_t mCombinedDataset = 0;
    std::int16_t mNumberOfClusters = 0;

    // ---- State the window's operations share (open for the tests that look at it).
    // A database object closes for good, so each opening takes a new one.
    bool mLabelsFromFile = false;
    // The rows' names as a table gives them, one for each label of "labels.dat" (the labels
    // where the run kept none): what the grid and the group listing show.
    std::vector<std::string> mShownLabels;
    bool mShiftCorrected = false;
    std::int32_t mClusterType = 0;
    std::int16_t mValidationViewIndex = 0;
    bool mSignalWarningGiven = false;
    bool mGroupsPending = false;
    std::string mGroupListing;  // the last listing of the dendrogram's groups


    // ---- The view loaders: each creates its view in its frame (or in parent when one is
    // given) and keeps the handle in the view's slot.
    void displayPies(QWidget* parent = nullptr);
    void displayDendrogram(QWidget* parent, std::int32_t skipGroupReport, float cutLevel);
    void displayMMDS(QWidget* parent = nullptr) { showPlotView(parent, "mmds"); }
    void displayPCA(QWidget* parent = nullptr) { showPlotView(parent, "pca"); }
    void display6DPlot() { show6DView(); }
    void displayScreePlot(QWidget* parent = nullptr);
    void displayMST(QWidget* parent = nullptr);
    void displaySilhouettes(QWidget* parent = nullptr);
    void displayFuzzyClusters(QWidget* parent = nullptr);
    void displayParallelCoordinates(QWidget* parent = nullptr);
    void displaySpaceExplorer(QWidget* parent = nullptr);
    void displayLogFile() { showRunLog(); }
    // What the loaders read of the window, its menus and the settings.
    LoaderInputs loaderInputs() const override;
    // Fetches the dendrogram view's groups, then shows, logs or reports the listing.
    void ListGroups(bool fetch, bool show, bool log, bool report, bool exportGroups);
    std::string ListedName(std::int32_t m);  // a pattern as the group listing names it
    // The dendrogram's groups as pseudo pies and one colour per pattern, the strip coloured by them.
    void ApplyDendrogramColours();
    void mnuRedoClustering_Click() override;
    void showShiftedPair(std::int32_t row, std::int32_t col);

    // ---- Operations.
    void TabStrip1_Click();
    void destroyAllViews();
    void Timer2_Timer();
    void LoadPatternLabels();
    void FillThumbnailStrip();
    // The run's output folder into an archive the user names; how the question ended.
    SaveOutcome saveResultsArchive();
    void mnuOpenNewResultsWindow_Click();
    void mnuClose_Click();
    void cmdDisplaySwitch_Click();
    void cmbAdvanced_Click();
    void cmbFont_Click();
    void Combo1_Click();
    void Command1_Click();
    void mnuRerunNoAmorph_Click();
    void mnuRerunSelection_Click();
    // The results grid of the shown data set: "correlations.txt" and the labels, read once.
    void FillResultsGrid();
    // The most cells the grid's matrix may take (32767 patterns).
    std::size_t mGridCellLimit = std::size_t{32767} * 32767;
    // A click on grid cell (row, col), the titles at 0; mouseRow/mouseCol where the mouse is.
    void grdResults_Click(int row, int col, int mouseRow, int mouseCol);
    void grdResults_MouseDown(int button, int x, int y);
    void showFirstPattern();

    // ---- Commands on the selected sample and on the data sets.
    // The thumbnail control's pick: the thumbnail's number and the event's second value.
    void ImageThumbnailCP1_Pick(int number, int second);
    // The strip's selected pictures as the window's selection, each picture standing for the
    // record whose file name it carries.
    void ShowThumbnailSelection();
    // The strip's one-value notification (the value is not used): the strip moves to its last
    // picture and takes the focus.
    void ImageThumbnailCP1_Notify(int value);
    void mnuShowThumbs_Click();
    void lstDatasets_ItemClick(QTreeWidgetItem* item);
    void mnuCompare_Click();
    void mnuCopy_Click();
    // Applies the layout rules for the window's current size.
    void Form_Resize();
    // The selected tab of TabStrip1, 1 to 10.
    int SelectedViewTab() const;
    void SelectViewTab(int tab);

    // ---- The view tear-down with the dendrogram bookkeeping, its undo, the cut level and
    // the re-clustering.
    GroupLists mGroups;
    std::int32_t mLastClusterMethod = 0;  // 0: the setting ClusterType
    void TearDownViews();
    void RecordDendrogramChange(bool forceChanged);
    void mnuUndoUserChanges_Click();
    void mnuSetCutLevelManually_Click();
    // The re-clustering's control values for the data set shown.
    ReclusterRequest ReclusterRequestOfShownSet() const;
    // ---- The data-set tabs, the 6-D plot's switches and the Display toggles.
    void TabStrip2_Click();
    void mnuShowWellIdent_Click();
    // The data set (0 to 3) a tab of TabStrip2 stands for, -1 when none.
    int DataSetOfTab(int tabIndex) const;

    // ---- The report page (ReportPane, toolbarReport, cmbFont and Combo1 point into it), the
    // run report with the views' pictures, and the log commands.
    ReportPage* reportPage = nullptr;
    void WireReportCommands();
    void mnuGenerateReport_Click();
    void WriteRunReport(bool summaryOnly, bool includeGraphics, bool includeSamplePrepDetail);
    // What the writer reports of each data set of the window's run.
    RunReportInputs ReportInputs();
    void mnuEdit_Click();
    void mnuViewLogfile_Click();
    void mnuViewErrorLog_Click();
    void mnuSaveLogfile_Click();

    // ---- The known-phase comparison, the mixtures and the MRP rerun (the review commands are the base's).
    void mnuRerunMRPs_Click();
    // Data set ds's samples against its known phases, its mixtures: 0, or 1 on failure.
    std::int16_t matchKnownPhases(std::int16_t ds);
    std::int16_t checkForMixtures(const std::string& folder, const std::string& sampleDatabasePath,
                                  const std::string& knownPhaseDatabasePath);
    // The pattern library's mixture fit; tests put a stand-in here.
    std::function<std::int32_t(DataArchive&, DataArchive&, const std::string&)> mixtureFit;

    // ---- Other windows, the partial reruns, the difference and shifted pairs and the 6-D plot
    // file (multi_display2_other.cpp).
    MatchingOffsets mOffsets;
    // The difference window's entry (PlotPatternDifference; tests put a recorder here).
    std::function<int(const Pattern&, const Pattern&, float, float, std::int32_t, float)> plotDifference;
    void ReadMatchingOffsets();
    void ShowShiftedPatternPair(std::int32_t first, std::int32_t second);
    void mnuShowDiffPlot_Click();
    void mnuViewPeakComparison_Click();
    void WireOtherCommands();

    // ---- The 6-D plot's settings and log printing (shared in the base).
    void ShowCurrentTab() override { TabStrip1_Click(); }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void BeginBusy() override;
    void EndBusy() override;
    bool ScalesShiftedCurves() const override { return true; }

private:
    void BuildControls();
    void BuildMenus();
    void WireDendrogramCommands();
    void WirePageCommands();
    int GroupTableSize() const;
    void Form_Load();
    void Form_Unload();
    void PlaceControls();
    void ShowSelectedPage();
    void SignalTest();
    void closeDetachedViews();
    void askSaveReport();
    void ShowPairCaption(std::int32_t first, std::int32_t second) override;
    std::int32_t CreateView(QWidget* host, const ViewCreation& creation);
    void Convert(const Colouring& conversion);
    void Colour(const Colouring& colouring);
    void displayValidation(QWidget* parent, ValidationView view) { showValidationView(parent, view); }
    // Views go through the library's own call; the plot colouring keeps the pseudo-pie answer.
    void DestroyView(std::int32_t handle) override;
    void ColourViews(const Colouring& colouring, std::int16_t) override { Colour(colouring); }
    void WriteWellIndexFiles();
    std::vector<std::string> RecordFileNames() const;

    // An archive's window: a dendrogram change the user chose to save, kept beside the archive
    // when the window closes (its unpack folder goes with it).
    void KeepChangedDendrogram();

    std::shared_ptr<ResultsRun> run_;
    // A dendrogram change was saved into the results (a Yes to "Save changes to dendrogram?")
    // and is in no archive yet.
    bool treeChangeUnarchived_ = false;
    // A re-clustering made a new tree that the user has not yet been asked about ("Save changes
    // to dendrogram?") nor saved.
    bool reclusteredTreeUnasked_ = false;
    // Marks a question of a command as on the stack: the program's end waits for its answer.
    class QuestionOnStack : public BusyWindow {
    protected:
        void BeginBusy() override {}
        void EndBusy() override {}
    } questionOnStack_;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool placing_ = false;
    bool sourcesFailed_ = false;
};

// The driver's hand-over at the end of a run: a new window on data set 0 of the run, shown
// inside the main window whatever the number of open windows; null for an archive whose data
// cannot be opened, which leaves neither the window nor its unpack folder.
multiDisplay2* OpenRunResultsWindow(std::shared_ptr<ResultsRun> run);

// The same as the program installs it with the driver (InstallProgramRunDriver): the driver's
// values of the run go with it, and the run becomes a run of its own.
struct RunDriverValues;
void OpenDriverRunResults(const RunDescription& run, bool madeByProgram, const RunDriverValues& values);

}  // namespace trov::app
