#pragma once
// What the run results windows share: the result-view frames on the pages of the view tab
// strip, the sample information panel with its pattern view, the results grid, the log and
// report panes, the menus built from a table, the view handles, the decoding of the views'
// pick reports and the selection they carry. Each window builds its own controls into these
// members and passes its differences (captions, view codes, handle lists) as parameters.

#include <QWidget>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/busy_scope.h"
#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/results/core/matching_offsets.h"
#include "app/results/core/picks.h"
#include "app/results/core/recluster.h"
#include "app/results/core/results_files.h"
#include "app/results/core/result_view_calls.h"
#include "app/results/core/results_layout.h"
#include "app/results/core/run_report.h"
#include "app/results/core/view_loaders.h"
#include "app/results/results_grid_model.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTableView;
class QTextEdit;
class QToolBar;

namespace trov::app {

// One entry of a window's menu table.
struct ResultsMenuItem {
    const char* menu;     // top-level menu caption ("&File"), or a pop-up menu's name
    const char* name;     // empty for a separator
    const char* caption;  // "-" for a named separator
    bool enabled;
    bool checked;         // shown with a check mark
    const char* shortcut;
    const char* submenu;  // items of a submenu name their parent item here
};

class ReportPage;

class ResultsWindowBase : public QWidget, public BusyWindow {
    Q_OBJECT
public:
    explicit ResultsWindowBase(QWidget* parent = nullptr);
    ~ResultsWindowBase() override;

    // ---- Controls both windows have, named as designed.
    QMenuBar* menuBar = nullptr;
    QWidget* client = nullptr;  // the area below the menu bar that the twip rectangles address
    QTabBar* TabStrip1 = nullptr;
    std::array<QFrame*, 9> Picture1{};
    QFrame* frmPies = nullptr;
    QLabel* lblPieWarning = nullptr;
    QFrame* frmDendro = nullptr;
    QFrame* frm3Dplot = nullptr;
    QFrame* frm2Dplot = nullptr;
    QFrame* frm6dplot = nullptr;
    std::array<QComboBox*, 3> cmbSetting{};
    QLabel* lbl6Dinfo = nullptr;
    QFrame* frmAdvanced = nullptr;
    QComboBox* cmbAdvanced = nullptr;
    QTableView* grdResults = nullptr;
    ResultsGridModel* gridModel = nullptr;
    std::string gridToolTip;  // the grid's tool tip as the last click set it
    QTextEdit* AutoLogFile = nullptr;
    QTextEdit* ReportPane = nullptr;
    QToolBar* toolbarReport = nullptr;
    QComboBox* cmbFont = nullptr;
    QGroupBox* frmPatInfo = nullptr;
    QLabel* lblFullPath = nullptr;
    QTextEdit* textPatComments = nullptr;
    QLabel* imageview = nullptr;
    QLabel* lblNumericFileInformation = nullptr;
    QPushButton* cmdEditPat = nullptr;
    QPushButton* cmdFrame = nullptr;
    QPushButton* cmdViewImage = nullptr;
    QPushButton* Command1 = nullptr;
    QFrame* frmNewGraph = nullptr;

    // Menu items by name (every item of the menu bar and the pop-up menus).
    QAction* Menu(const std::string& name) const;
    QAction* mnuClose = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuShowPseudoCells = nullptr;
    QAction* mnuShowAmorph = nullptr;
    QAction* mnuShowWellIdent = nullptr;
    QAction* mnuShowSampleImages = nullptr;
    QAction* mnuShowGraphicsToolbars = nullptr;
    QAction* mnuNewWindow = nullptr;
    QMenu* mnuGraphClick = nullptr;
    QMenu* mnuReportClick = nullptr;
    QMenu* mnuLogFileClick = nullptr;

    // ---- Public values of the window.
    std::string fileloc_trov;
    std::string fileloc_data;
    std::int32_t mWinToVB = 15;
    // Twips per pixel are multiplied by this while the window is below its smallest layout.
    double LayoutScaleInUse() const { return layoutScale; }
    std::string mZTMode;
    std::string DataSource;
    bool mUserModifiedTree = false;
    std::int32_t mNumProfilesOnGraph = 0;
    float mUserTreeCutoff = 0;
    bool mQuietMode = false;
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
    // The view calls of the sample panel, the selection and the group listing (the library,
    // or a recording stand-in).
    ResultViewCalls* viewCalls = nullptr;
    std::int16_t mCycleCursor = 0;
    std::vector<std::string> mPickedPatterns;  // sequence numbers of the last picked channel
    bool mChannelPicked = false;               // a channel was picked since the window was made
    std::int16_t mHideToolbars = 0;
    std::int32_t mOverlayColourCount = 0;
    // The factor the overlay's first curve is stored with: curves shifted apart stand at its x.
    double mOverlayFactor = 0;
    std::int32_t mPieWindow = 0, mTreeWindow = 0, m3DPlotWindow = 0, m2DPlotWindow = 0, m6DPlotWindow = 0,
                 mAdvancedWindow = 0, mPatternWindow = 0;
    std::vector<std::string> mPatternLabels;
    std::int32_t mReportLength = 0;
    ResultsLayout layout;

    // The single-set window's differences: a group picked in the pies leaves the per-sample
    // flags; its pattern view is the program's shared one (patternViewHandle), which a window
    // draws into only while it owns it.
    bool pieGroupPickKeepsFlags = false;
    bool sharesPatternView = false;
    bool DrawsInPatternWindow() const;

    // What the operations that other parts of the window complete were asked, in order
    // ("FillGraph(1, 0, 0)", "mnuRedoClustering_Click", ...).
    std::vector<std::string> StandInCalls;

    // ---- The pattern view of the sample panel and the selection.
    // Pattern n of the sample database alone (b = -1 before an overlay), laid over the drawn
    // ones, and the panel's information. a: no sample picture looked for; b non-zero: the
    // layout for several patterns.
    void FillGraph(std::int32_t n, std::int32_t a, std::int32_t b);
    void AddSelectedPattern(std::int32_t n);
    // The patterns flagged 1 (index 1 to mNumPatterns) in one overlay view.
    void showMultipleGraphs(const std::vector<std::int32_t>& flags);
    void UpdatePatternInformation(std::int32_t n, std::int16_t flag);
    // A view's pick report reaching its frame: (x, y) are the packed value's signed halves.
    void FramePick(PickFrame frame, std::uint32_t packed, int button = 4);
    // The selection of the view of that code (1 pies ... 6 the 6-D plot) into mPatternSelected.
    void Deal_Selections(std::int16_t item, std::int16_t viewCode);
    void showChannelPatterns(std::int16_t cluster, std::int16_t channel, const std::filesystem::path& file);
    // F4: finds the next pattern of the last picked channel in the open view.
    void cycleSelection();
    // Closes every result view (pies, tree, the two 3-D plots, the 6-D plot, the validation
    // view and the pattern view, in that order) and clears its handle; a closed one is skipped.
    void CloseResultWindows();
    // The databases the panel and the selection read.
    virtual DataArchive& SampleDatabase() { return *mSampleDB; }
    virtual DataArchive& ReferenceDatabase() { return *mReferenceDB; }

    // ---- View loaders both windows share (results_window_views.cpp).
    // What the window's settings and menus give the loaders.
    virtual LoaderInputs loaderInputs() const = 0;
    // The validation view of the combo's entry into frmAdvanced (or parent): the old one goes
    // when a new file is there; a missing or unusable file is told.
    void showValidationView(QWidget* parent, ValidationView view);
    void show6DView();
    void showRunLog();
    // Hidden: the views draw there for the report's pictures.
    QFrame* frmGraphics = nullptr;
    // A view of the set drawn in frmGraphics at its width divided as the view asks, and its picture.
    std::optional<ReportPicture> ReportViewPicture(const ReportDataSet& set, const ReportView& view);
    // "Generate Report...": the options asked, the report written by write (summary only,
    // pictures, sample preparation detail) and its automatic copy saved by page.
    void GenerateReportCommand(ReportPage& page, const std::function<void(bool, bool, bool)>& write);
    // The re-clustering the validation views ask for first (quiet when mQuietMode is set).
    virtual void mnuRedoClustering_Click() = 0;

    // ---- Cluster commands both windows share (results_window_clusters.cpp).
    // The undo of saved dendrogram changes with the window's tear-down, take-over and redraw.
    void UndoDendrogramWithViews(const std::function<void()>& closeViews, const std::function<void()>& recordEdit,
                                 const std::function<void()>& rebuild);
    // The first pattern moved by the pair's offsets laid over the second in the panel's view,
    // the offsets as the grid's tool tip. A declined resampling shows the chosen profile, or
    // with fallbackProcessed the processed one whenever there is one. unshifted: the first is drawn
    // at its own range, only filtered.
    void ShowShiftedPatterns(std::int32_t first, std::int32_t second, const MatchingOffsets& offsets,
                             bool fallbackProcessed = false, bool unshifted = false);

    // ---- The re-clustering of the shown run and the results archive, one routine for the windows.
    // Clusters the request's folder again (the compact method dialog unless quiet, with the
    // best-method box when offered) and hands a finished run to refresh, told whether it ran
    // quietly. Quiet mode and the busy pointer end on every way out; request.clusterMethod
    // takes the dialog's method. Unless quiet, closeViews closes the window's views (taking
    // over a tree the user saves as the dendrogram view closes) before the program writes the
    // new tree; when no new tree comes the current page is shown again.
    using ReclusterRefresh = std::function<void(const ReclusterOutcome& outcome, bool quiet)>;
    ReclusterOutcome RedoClustering(ReclusterRequest& request, bool offerBestMethod, const ReclusterRefresh& refresh,
                                    const std::function<void()>& closeViews = {});
    // Asks for a results archive's name (home folder, "savedresults.ptrovarchive") and packs the
    // folder with its subfolders into it; a name of another ending writes nothing.
    SaveOutcome SaveResultsArchiveOf(const std::string& folder);
    // A database on another object of the same file, for a window of its own. It reads only:
    // two objects writing one file would each keep their own record directory.
    static std::shared_ptr<DataArchive> SecondHandle(const DataArchive& database);

    // ---- The 6-D plot's settings and file, the sample panel's switch, log printing
    // (results_window_plot.cpp, results_window_print.cpp).
    QLabel* Label1 = nullptr;  // "Plot:"
    std::array<QRadioButton*, 2> Option1{};  // the coordinates: "mmds.dat", "pca.dat"
    std::array<QCheckBox*, 3> Check1{};      // ball size, colour and shape follow a field
    QPushButton* cmd6DSettings = nullptr;    // "Apply"
    std::array<std::vector<int>, 3> SettingFieldMap;  // the field each entry of the three lists shows
    std::array<std::int16_t, 3> m6DSettings{0, 1, 0};  // the entries chosen at the last Apply
    bool m6DPlotReady = false;
    bool m6DFromMMDS = true;
    // The most distinct shape values written without the warning.
    std::size_t sixDQuietShapes = 6;
    // The single-set window's panel: one button.
    bool onePanelButton = false;
    // The settings row on the 6-D page (Label1, Option1, Check1, cmbSetting, cmd6DSettings).
    void Build6DSettings(QWidget* page);
    void Place6DSettings();
    void Fill6DSettingLists();
    // The page: its lists filled, the last applied choices back, the plot drawn.
    void Show6DPage();
    void Check1_Click(int index);
    void cmd6DSettings_Click();
    void mnuCust3DPlot_Click();
    // The view of the tab shown, made again (each window's TabStrip1_Click).
    virtual void ShowCurrentTab() {}
    void mnuPrintLogfile_Click();
    void mnuPrintAllLogfile_Click();
    void AutoLogFile_MouseUp(int button, int x, int y);

    // ---- Commands on the shown pattern and the current view, the window list (results_window_pattern.cpp).
    // How the windows differ in them.
    struct PatternCommandRules {
        // The picture asked for is the data file's own (its name with "jpg" for its last three
        // characters, in fileloc_data), not the one the pattern view found.
        bool pictureOfDataFile = false;
        // The detached view's title names the output folder.
        bool titledDetachedView = false;
        // The pattern view looks for the sample's picture when "Show Sample Images Automatically" is on.
        bool showsSamplePictures = true;
    };
    PatternCommandRules patternRules;
    bool mShowImageInline = false;  // "View Sample..." shows the picture in the panel
    void WirePatternCommands();
    void cmdEditPat_Click();
    void cmdFrame_Click();
    void cmdViewImage_Click();
    void imageview_Click();
    void mnuViewSampleImage_Click();
    void mnuOpenPatInRawViewer_Click();
    void mnuMatchAgainstSamplePhases_Click();
    void mnuMatchAgainstKnownPhases_Click();
    void mnuEditReference_Click();
    void mnuSampleDatabase_Click();
    // The kind of detached view (1 to 13) the open views call for; 0 when none is open.
    std::int16_t DetachedViewKindShown() const;
    void mnuNewWindow_Click();
    void mnuWindowItems_Click(std::int16_t index);
    // A click on the panel's picture (the windows' event filters ask first); true when handled.
    bool FilterPatternEvent(QObject* watched, QEvent* event);

    // ---- The MMDS and PCA plot loader both windows share (results_window_plot_views.cpp).
    // The plot of stem "mmds" (m3DPlotWindow in frm3Dplot) or "pca" (m2DPlotWindow in
    // frm2Dplot), or in parent; its file coloured by the dendrogram first when the plan asks.
    void showPlotView(QWidget* parent, const std::string& stem);

    // ---- Review of the sample shown, its overrides, the review lists and the MRPs (results_window_review.cpp).
    // Where the windows' review commands differ.
    struct ReviewRules {
        bool mrpNameFirst = false;          // a listed MRP reads "file - number", not "number - file"
        bool mrpUnknownRecordFails = false; // an MRP the sample database lacks ends the listing with its message
        bool mixtureOverrideOff = false;    // "Override Mixture Analysis..." is never enabled
    };
    ReviewRules reviewRules;
    // The known-phase commands act only when the run has known phases.
    virtual bool HaveKnownPhases() const { return mHaveReferenceDB; }
    // The review commands on the items named so in this window's menus.
    void WireReviewCommands();
    // A menu item's handler in place of whatever it was connected to here.
    void RewireMenu(const char* name, const std::function<void()>& handler);
    void mnuEditNearPhase_Click();
    void mnuOverrideCryst_Click();
    void mnuOverrideMixture_Click();
    void mnuListBadPats_Click();
    void mnuListMixtures_Click();
    void mnuListMRPs_Click();
    // Lists the view's MRPs (and builds "mrpDatabase.par" from them when asked): 1 when listed
    // (and built), 0 when the view has none, -1 after a failure that was shown.
    std::int16_t listMRPs(std::int32_t view, bool makeDatabase);
    // The mixtures' rows are filled for the report, not shown (as in quiet mode).
    bool mMixtureListForReport = false;
    // The view's marked MRPs; the view library's GetMRPs when empty.
    std::function<std::vector<std::int32_t>(std::int32_t view)> mrpReader;
    // The MRP database built last by any results window.
    static std::string& MrpDatabasePath();

    // ---- The main window's Quit, Options, Manual and About, as every results window offers them
    // (results_window_commands.cpp).
    void mnuExit_Click();
    void mnuOptions_Click();
    void mnuHelpManual_Click();
    void mnuAbout_Click();

    // ---- Display switches beyond their check marks (results_window_commands.cpp).
    bool mShowGraphKey = false;  // the pattern key switch, handed to the overlay
    // The image button shown when it was hidden and hidden when shown, the check mark turned.
    void mnuShowSampleImages_Click();
    // Views made from now on with or without their toolbars, the current one made again.
    void mnuShowGraphicsToolbars_Click();
    void mnuShowGraphKey_Click();

protected:
    // Builds the menus of the table into menuBar and pop-up menus; returns them by name.
    std::map<std::string, QMenu*> BuildMenuTable(const ResultsMenuItem* items, std::size_t count);
    // The sample information panel inside parent: labels, comments, buttons, picture, pattern view.
    void BuildPatternPanel(QWidget* parent);
    // The views' pick reports on the six frames and F4 anywhere in the window; true when handled.
    bool FilterViewEvent(QObject* watched, QEvent* event);
    // The caption of two patterns shown as a pair.
    virtual void ShowPairCaption(std::int32_t first, std::int32_t second);
    void Record(const std::string& call) { StandInCalls.push_back(call); }
    // How a result view goes, and how a plot file is coloured by the dendrogram, in this window.
    virtual void DestroyView(std::int32_t handle);
    virtual void ColourViews(const Colouring& colouring, std::int16_t patternCount);
    // Whether an overlay curve shifted on the x axis keeps its pattern's scale factor.
    virtual bool ScalesShiftedCurves() const { return false; }
    int Px(int twips) const;
    // Opened inside the main window, the window first takes the client area there is.
    void showEvent(QShowEvent* event) override;
    // Twips per pixel are multiplied by this while the window is below its smallest layout.
    double layoutScale = 1.0;
    void CreatePatternGraph();
    void AddPatternToGraph(const Pattern& pattern, std::int32_t index);
    void FindSampleImage(const Pattern& pattern);
    // The results grid's widths in twips (name column, pattern columns, the hidden last).
    void SetGridWidths(const std::vector<int>& widths);
    void ApplyGridWidths();

    std::map<std::string, QAction*> actions_;

private:
    bool fitted_ = false;
    // The key press handed on to the controls: one press reaches the window once.
    const QWidget* lastKeyReceiver_ = nullptr;
    unsigned long lastKeyTime_ = 0;
};

}  // namespace trov::app
