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

class multiDisplay2 : public QWidget, public BusyWindow {
    Q_OBJECT
public:
    explicit multiDisplay2(std::shared_ptr<ResultsRun> run, QWidget* parent = nullptr);
    ~multiDisplay2() override;

    // Receives the data set (0 to numDataSets - 1) or combination to show.
    void setDataSources(std::int16_t dataSet, std::int16_t windowNo, bool& switchOnly, bool& reserved);

    const std::shared_ptr<ResultsRun>& run() const { return run_; }

    // ---- Controls, named as designed.
    QMenuBar* menuBar;
    QWidget* client;  // the area below the menu bar that the twip rectangles address
    QTreeWidget* lstDatasets;
    QTabBar* TabStrip1;
    std::array<QFrame*, 9> Picture1{};
    QFrame* frmPies;
    QLabel* lblNoPies;
    QLabel* lblPieWarning;
    QFrame* frmDendro;
    QLabel* lblNoPats;
    QLabel* Label2;
    QFrame* frm3Dplot;
    QFrame* frm2Dplot;
    QFrame* frm6dplot;
    std::array<QRadioButton*, 2> Option1{};
    std::array<QCheckBox*, 3> Check1{};
    std::array<QComboBox*, 3> cmbSetting{};
    QPushButton* cmd6DSettings;
    QLabel* Label1;
    QLabel* lbl6Dinfo;
    QFrame* frmAdvanced;
    QComboBox* cmbAdvanced;
    QTableView* grdResults;
    ResultsGridModel* gridModel = nullptr;
    std::string gridToolTip;  // the grid's tool tip as the last click set it
    QTextEdit* AutoLogFile;
    QTextEdit* ReportPane;
    QToolBar* toolbarReport;
    QComboBox* cmbFont;
    QComboBox* Combo1;
    QListView* ImageThumbnailCP1;
    QStandardItemModel* thumbnailModel;
    QFrame* frmInvisibleDendro;
    QFrame* frmGraphics;
    QTabBar* TabStrip2;
    QGroupBox* frmPatInfo;
    QLabel* lblFullPath;
    QTextEdit* textPatComments;
    QLabel* imageview;
    QLabel* lblNumericFileInformation;
    QPushButton* cmdEditPat;
    QPushButton* cmdFrame;
    QPushButton* cmdViewImage;
    QPushButton* Command1;
    QFrame* frmNewGraph;
    QPushButton* cmdHelp;
    QPushButton* cmdClose;
    QPushButton* cmdDisplaySwitch;
    QTimer* Timer1;
    QTimer* Timer2;

    // Menu items by name (every item of the menu bar and the pop-up menus).
    QAction* Menu(const std::string& name) const;
    QAction* mnuClose;
    QAction* mnuSaveAs;
    QAction* mnuShowPseudoCells;
    QAction* mnuShowAmorph;
    QAction* mnuShowWellIdent;
    QAction* mnuShowSampleImages;
    QAction* mnuShowGraphicsToolbars;
    QAction* mnuNewWindow;
    QAction* mnuOpenNewResultsWindow;
    QAction* mnuRerunSelection;
    QAction* mnuRerunNoAmorph;
    QMenu* mnuGraphClick;
    QMenu* mnuReportClick;
    QMenu* mnuLogFileClick;
    QMenu* mnuDataSetsClick;

    // ---- Public values of the window.
    std::int16_t windowNumber = 0;
    bool AskToSave = false;
    std::string fileloc_trov;
    std::string fileloc_data;
    std::int32_t mWinToVB = 15;
    std::string mZTMode;
    std::string DataSource;
    std::int16_t mDataSet = 0;
    std::int16_t mCombinedDataset = 0;
    bool mUserModifiedTree = false;
    std::int32_t mNumProfilesOnGraph = 0;
    float mUserTreeCutoff = 0;
    bool mQuietMode = false;
    std::int16_t mNumberOfClusters = 0;
    bool Updated = false;

    // ---- State the window's operations share (open for the tests that look at it).
    // A database object closes for good, so each opening takes a new one.
    std::unique_ptr<DataArchive> mSampleDB = std::make_unique<DataArchive>();
    std::unique_ptr<DataArchive> mReferenceDB = std::make_unique<DataArchive>();
    std::unique_ptr<DataArchive> mKnownPhaseDB = std::make_unique<DataArchive>();
    bool mHaveReferenceDB = false;
    std::unique_ptr<Pattern> mCurrentPattern;
    std::int32_t mCurrentRecord = 0;  // the record of mSampleDB that mCurrentPattern was read from
    std::string mSampleImagePath;     // the sample picture of the pattern drawn last; may be empty
    std::int16_t mNumPatterns = 0;
    std::vector<std::int16_t> mPatternSelected;  // index 0 unused, 1 to mNumPatterns
    std::int32_t mPairFirst = 0;   // the pattern a fresh overlay view was made for
    std::int32_t mPairSecond = 0;  // the pattern added to it last
    float mOverlayXShift = 0;
    bool mLabelsFromFile = false;
    // The view calls of the sample panel, the selection and the group listing (the library,
    // or a recording stand-in).
    ResultViewCalls* viewCalls = nullptr;
    std::int16_t mCycleCursor = 0;
    std::vector<std::string> mPickedPatterns;  // sequence numbers of the last picked channel
    bool mChannelPicked = false;               // a channel was picked since the window was made
    bool mShiftCorrected = false;
    bool mShowImageInline = false;
    std::int32_t mClusterType = 0;
    std::int16_t mValidationViewIndex = 0;
    bool mSignalWarningGiven = false;
    std::int16_t mHideToolbars = 0;
    bool mGroupsPending = false;
    bool m6DPlotReady = false;
    std::int16_t m6DSizeProperty = 0;
    std::int16_t m6DColourProperty = 1;
    std::int16_t m6DShapeProperty = 0;
    std::int32_t mOverlayColourCount = 0;
    std::string mGroupListing;  // the last listing of the dendrogram's groups
    std::int32_t mPieWindow = 0, mTreeWindow = 0, m3DPlotWindow = 0, m2DPlotWindow = 0, m6DPlotWindow = 0,
                 mAdvancedWindow = 0, mPatternWindow = 0;
    std::vector<std::string> mPatternLabels;
    ResultsLayout layout;

    // What the operations that other parts of the window complete were asked, in order
    // ("FillGraph(1, 0, 0)", "mnuRedoClustering_Click", ...).
    std::vector<std::string> StandInCalls;

    // ---- The view loaders: each creates its view in its frame (or in parent when one is
    // given) and keeps the handle in the view's slot.
    void displayPies(QWidget* parent = nullptr);
    void displayDendrogram(QWidget* parent, std::int32_t skipGroupReport, float cutLevel);
    void displayMMDS(QWidget* parent = nullptr);
    void displayPCA(QWidget* parent = nullptr);
    void display6DPlot();
    void displayScreePlot(QWidget* parent = nullptr);
    void displayMST(QWidget* parent = nullptr);
    void displaySilhouettes(QWidget* parent = nullptr);
    void displayFuzzyClusters(QWidget* parent = nullptr);
    void displayParallelCoordinates(QWidget* parent = nullptr);
    void displaySpaceExplorer(QWidget* parent = nullptr);
    void displayLogFile();
    // What the loaders read of the window, its menus and the settings.
    LoaderInputs loaderInputs() const;
    // Fetches the dendrogram view's groups, then shows, logs or reports the listing.
    void ListGroups(bool fetch, bool show, bool log, bool report, bool exportGroups);
    std::string ListedName(std::int32_t m);  // a pattern as the group listing names it
    // The three setting lists of the 6-D plot from the sample-information fields.
    void Fill6DSettingLists();
    // The dendrogram's groups as pseudo pies and one colour per pattern, the strip coloured by them.
    void ApplyDendrogramColours();
    // The field each position of the 6-D setting lists shows.
    std::array<std::vector<int>, 3> SettingFieldMap;
    void mnuRedoClustering_Click();
    // The pattern view of the sample panel: pattern n of the sample database alone (b = -1
    // before an overlay), laid over the drawn ones, and the panel's information.
    // a: no sample picture looked for; b non-zero: the layout for several patterns.
    void FillGraph(std::int32_t n, std::int32_t a, std::int32_t b);
    void AddSelectedPattern(std::int32_t n);
    // The patterns flagged 1 (index 1 to mNumPatterns) in one overlay view.
    void showMultipleGraphs(const std::vector<std::int32_t>& flags);
    void UpdatePatternInformation(std::int32_t n, std::int16_t flag);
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
    void cmd6DSettings_Click();
    void cmbFont_Click();
    void Combo1_Click();
    void Command1_Click();
    void mnuAbout_Click();
    void mnuHelpManual_Click();
    void mnuRerunNoAmorph_Click();
    void mnuRerunSelection_Click();
    void AutoLogFile_MouseUp(int button, int x, int y);
    // The results grid of the shown data set: "correlations.txt" and the labels, read once.
    void FillResultsGrid();
    // The most cells the grid's matrix may take (32767 patterns).
    std::size_t mGridCellLimit = std::size_t{32767} * 32767;
    // A click on grid cell (row, col), the titles at 0; mouseRow/mouseCol where the mouse is.
    void grdResults_Click(int row, int col, int mouseRow, int mouseCol);
    void grdResults_MouseDown(int button, int x, int y);
    // A view's pick report reaching its frame: (x, y) are the packed value's signed halves.
    void FramePick(PickFrame frame, std::uint32_t packed, int button = 4);
    // The selection of the view of that code (1 pies ... 6 the 6-D plot) into mPatternSelected.
    void Deal_Selections(std::int16_t item, std::int16_t viewCode);
    void showChannelPatterns(std::int16_t cluster, std::int16_t channel, const std::filesystem::path& file);
    // F4: finds the next pattern of the last picked channel in the open view.
    void cycleSelection();
    void showFirstPattern();

    // ---- Commands on the selected sample and on the data sets.
    // The open view again in a detached window.
    void mnuNewWindow_Click();
    void cmdEditPat_Click();
    void cmdFrame_Click();
    void cmdViewImage_Click();
    void imageview_Click();
    void mnuViewSampleImage_Click();
    // The thumbnail control's pick: the thumbnail's number and the event's second value.
    void ImageThumbnailCP1_Pick(int number, int second);
    // The strip's selected pictures as the window's selection, each picture standing for the
    // record whose file name it carries.
    void ShowThumbnailSelection();
    // The strip's one-value notification (the value is not used): the strip moves to its last
    // picture and takes the focus.
    void ImageThumbnailCP1_Notify(int value);
    void mnuShowSampleImages_Click();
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
    GroupTable mGroups;
    std::int32_t mLastClusterMethod = 0;  // 0: the setting ClusterType
    void TearDownViews();
    void RecordDendrogramChange(bool forceChanged);
    void mnuUndoUserChanges_Click();
    void mnuSetCutLevelManually_Click();
    // The re-clustering's control values for the data set shown.
    ReclusterRequest ReclusterRequestOfShownSet() const;
    // ---- The data-set tabs, the 6-D plot's switches and the Display toggles.
    bool mShowGraphKey = false;
    void TabStrip2_Click();
    void Check1_Click(int index);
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
    // A view of the set drawn in frmGraphics at its width divided as the view asks, and its picture.
    std::optional<ReportPicture> ReportViewPicture(const ReportDataSet& set, const ReportView& view);
    void mnuEdit_Click();
    void mnuViewLogfile_Click();
    void mnuViewErrorLog_Click();
    void mnuSaveLogfile_Click();
    void mnuPrintLogfile_Click();
    void mnuPrintAllLogfile_Click();

    // ---- Review and overrides of the sample shown, the known-phase comparison, the mixtures and the MRP rerun.
    void WireReviewCommands();
    void mnuEditNearPhase_Click();
    void mnuOverrideCryst_Click();
    void mnuOverrideMixture_Click();
    void mnuListBadPats_Click();
    void mnuListMixtures_Click();
    void mnuListMRPs_Click();
    void mnuRerunMRPs_Click();
    // Lists the view's MRPs (and builds "mrpDatabase.par" from them when asked): 1 when listed
    // (and built), 0 when the view has none, -1 after a failure that was shown.
    std::int16_t listMRPs(std::int32_t view, bool makeDatabase);
    // Data set ds's samples against its known phases, its mixtures: 0, or 1 on failure.
    std::int16_t matchKnownPhases(std::int16_t ds);
    std::int16_t checkForMixtures(const std::string& folder, const std::string& sampleDatabasePath,
                                  const std::string& knownPhaseDatabasePath);
    bool mMixtureListForReport = false;
    // The view's marked MRPs; the view library's GetMRPs when empty.
    std::function<std::vector<std::int32_t>(std::int32_t view)> mrpReader;
    // The pattern library's mixture fit; tests put a stand-in here.
    std::function<std::int32_t(DataArchive&, DataArchive&, const std::string&)> mixtureFit;
    // The MRP database built last by any results window.
    static std::string& MrpDatabasePath();

    // ---- Other windows, the partial reruns, the difference and shifted pairs and the 6-D plot
    // file (multi_display2_other.cpp).
    MatchingOffsets mOffsets;
    // The difference window's entry (PlotPatternDifference; tests put a recorder here).
    std::function<int(const Pattern&, const Pattern&, float, float, std::int32_t, float)> plotDifference;
    void ReadMatchingOffsets();
    void ShowShiftedPatternPair(std::int32_t first, std::int32_t second);
    void mnuCust3DPlot_Click();
    void mnuShowDiffPlot_Click();
    void mnuMatchAgainstSamplePhases_Click();
    void mnuMatchAgainstKnownPhases_Click();
    void mnuOpenPatInRawViewer_Click();
    void mnuSampleDatabase_Click();
    void mnuEditReference_Click();
    void mnuViewPeakComparison_Click();
    void mnuExit_Click();
    void mnuOptions_Click();
    void mnuWindowItems_Click(std::int16_t index);
    void WireOtherCommands();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void BeginBusy() override;
    void EndBusy() override;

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
    void Record(const std::string& call) { StandInCalls.push_back(call); }
    void closeDetachedViews();
    void askSaveReport();
    int Px(int twips) const;
    std::int32_t CreateView(QWidget* host, const ViewCreation& creation);
    void Convert(const Colouring& conversion);
    void Colour(const Colouring& colouring);
    void displayValidation(QWidget* parent, ValidationView view);
    void CreatePatternGraph();
    void AddPatternToGraph(const Pattern& pattern, std::int32_t index);
    void ShowPairCaption(std::int32_t first, std::int32_t second);
    void FindSampleImage(const Pattern& pattern);
    void WriteWellIndexFiles();
    // The results grid's widths in twips (name column, pattern columns, the hidden last).
    void SetGridWidths(const std::vector<int>& widths);
    void ApplyGridWidths();
    std::vector<std::string> RecordFileNames() const;

    std::shared_ptr<ResultsRun> run_;
    std::map<std::string, QAction*> actions_;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool placing_ = false;
    // The key press handed on to the controls: one press reaches the window once.
    const QWidget* lastKeyReceiver_ = nullptr;
    unsigned long lastKeyTime_ = 0;
};

// The driver's hand-over at the end of a run: a new window on data set 0 of the run, shown
// inside the main window whatever the number of open windows.
multiDisplay2* OpenRunResultsWindow(std::shared_ptr<ResultsRun> run);

}  // namespace trov::app
