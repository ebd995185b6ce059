/*
 * Shows the results of one automatic analysis run in a single window: a strip of result pages, a
 * pattern panel, menus and plotted views. A run enters through ShowAutoDisplayRun, which closes an
 * open window, makes a new one and passes the run by TakeRun to setDataSources. That method fills
 * the members, follows the plan it gets from PlanAutoHandOver and ends a normal run in
 * TabStrip1_Click, which builds the view of the selected page. Views are kept as integer handles
 * and made from a snapshot of settings and menu ticks, so most display changes tear them down and
 * make them again. Form_Load has to run before the tab handler does anything, and Form_Unload
 * closes views and archives and asks about saving.
 */
#include "app/results/auto_display.h"
#include "app/results/report_pane.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/core/cluster_colours.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core_gui/child_window_fit.h"
#include "app/matching/qt/frm_difference.h"
#include "app/matching/residual.h"
#include "app/options/current_options.h"
#include "app/results/core/auto_display_plan.h"
#include "app/results/core/data_sources.h"
#include "app/results/core/pattern_panel.h"
#include "app/results/core/results_files.h"
#include "app/results/core/results_grid.h"
#include "app/results/core/signal_test.h"
#include "app/results/core/view_choices.h"
#include "app/results/handler_step.h"
#include "app/results/m_display_pane.h"
#include "app/results/view_creation.h"
#include "app/runs/auto_run.h"
#include "app/runs/cluster_launch.h"
#include "app/runs/setup_tables.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/relaunchers.h"
#include "platform/prompter.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Captions are looked up by page number minus one, so page 7 takes kTabs[6], "Numerical Results".
// The page numbers in variant_.pages must stay within 1 to 9, and reordering this list would put
// captions on the wrong pages.
const char* const kTabs[] = {"Cell Display", "Dendrograms",       "3D Plot (MMDS)", "3D Plot (PCA)", "6D Plot",
                             "Validation",   "Numerical Results", "View Logfile",   "Report Writer"};

// Handlers and ticks are tied to these rows by the name in the second field, so a renamed entry
// must be renamed wherever Menu() asks for it. The last field names the entry a row sits under, as
// mnuRerunSelection does under mnuRerun. The headings mnuGraphClick, mnuReportClick and
// mnuLogFileClick are fetched with at() in BuildMenus, which throws if one is gone.
const ResultsMenuItem kMenus[] = {
    {"&File", "mnuClose", "Close Window", true, false, "Ctrl+W", nullptr},
    {"&File", "", "", true, false, "", nullptr},
    {"&File", "mnuSaveAs", "Save Results to Archive...", true, false, "", nullptr},
    {"&File", "", "", true, false, "", nullptr},
    {"&File", "mnuExit", "Quit", true, false, "", nullptr},
    {"&Edit", "mnuCopy", "Copy", true, false, "Ctrl+C", nullptr},
    {"&Edit", "", "", true, false, "", nullptr},
    {"&Edit", "mnuOptions", "Options...", true, false, "", nullptr},
    {"&Tools", "mnuGenerateReport", "Generate Report...", true, false, "", nullptr},
    {"&Tools", "mnuCust3DPlot", "Customise 3D Plot...", true, false, "", nullptr},
    {"&Tools", "mnuListBadPats", "List Non-crystalline Patterns...", true, false, "", nullptr},
    {"&Tools", "mnuListMixtures", "List Mixture Patterns...", true, false, "", nullptr},
    {"&Tools", "", "", true, false, "", nullptr},
    {"&Tools", "mnuListClusters", "List Pattern Cluster Members...", true, false, "", nullptr},
    {"&Tools", "mnuExportClusters", "Export Pattern Clusters...", true, false, "", nullptr},
    {"&Tools", "mnuListMRPs", "List Most Representative Patterns...", false, false, "", nullptr},
    {"&Tools", "mnuRedoClustering", "Change Cluster Method...", true, false, "", nullptr},
    {"&Tools", "mnuUndoUserChanges", "Undo Saved Dendrogram Modifications...", true, false, "", nullptr},
    {"&Tools", "mnuRerun", "Re-Run Analysis...", true, false, "", nullptr},
    {"&Tools", "mnuRerunSelection", "Using Only Currently Selected Patterns...", true, false, "", "mnuRerun"},
    {"&Tools", "mnuRerunNoAmorph", "Ignoring All Non-crystalline Patterns...", true, false, "", "mnuRerun"},
    {"&Tools", "mnuRerunMRPs", "Using Most Representative Patterns...", false, false, "", "mnuRerun"},
    {"&Display", "mnuHidePatInfo", "Show Pattern Information", true, true, "", nullptr},
    {"&Display", "mnuShowSampleImages", "Show Sample Images Automatically", true, false, "", nullptr},
    {"&Display", "mnuShowPseudoCells", "Show Pseudo Cell Display", true, false, "", nullptr},
    {"&Display", "mnuUseDendroColours", "Show Dendrogram Colours on 3D plots", true, true, "", nullptr},
    {"&Display", "mnuShowAmorph", "Show Amorphous Samples on 3D plots", false, true, "", nullptr},
    {"&Display", "mnuShowWellIdent", "Show Sample Labels If Available", true, false, "", nullptr},
    {"&Display", "mnuShowSurface", "Show Reference Surface If Available", true, false, "", nullptr},
    {"&Display", "mnuShowGraphKey", "Show Pattern Key on Graph", true, false, "", nullptr},
    {"&Display", "mnuShowGraphicsToolbars", "Show Graphics Toolbars", true, false, "", nullptr},
    {"&Display", "mnuShowNormalised", "Show Normalised Pattern Profiles", true, true, "", nullptr},
    {"&Display", "mnuShowProcessed", "Show Processed Pattern Profiles", true, true, "", nullptr},
    {"&Display", "mnuShowCalcXShift", "Show X-Shift on Numerical Results pane", true, true, "", nullptr},
    {"&Display", "mnuOffsetProfiles", "Offset Overlaid Pattern Profiles", true, false, "", nullptr},
    {"&Display", "mnuOffsetX", "on x-axis", true, false, "", "mnuOffsetProfiles"},
    {"&Display", "mnuOffsetY", "on y-axis", true, false, "", "mnuOffsetProfiles"},
    {"&Display", "mnuNewWindow", "Show Current Display in New Window", true, false, "", nullptr},
    {"&Pattern", "mnuEditPat", "Edit...", true, false, "", nullptr},
    {"&Pattern", "mnuManualMatch", "Manual Match/Quantitative", true, false, "", nullptr},
    {"&Pattern", "mnuMatchAgainstSamplePhases", "Against Sample Database", true, false, "", "mnuManualMatch"},
    {"&Pattern", "mnuMatchAgainstKnownPhases", "Against Reference Database", true, false, "", "mnuManualMatch"},
    {"&Pattern", "mnuEditNearPhase", "View/Edit Nearest Known Phase...", true, false, "", nullptr},
    {"&Pattern", "mnuOverrideCryst", "Override Crystallinity Indicator...", true, false, "", nullptr},
    {"&Pattern", "mnuOverrideMixture", "Override Mixture Analysis...", true, false, "", nullptr},
    {"&Pattern", "mnuViewFrameImage", "View Frame Image with FrameViewer...", true, false, "", nullptr},
    {"&Pattern", "mnuViewSampleImage", "View Sample Image...", true, false, "", nullptr},
    {"&Pattern", "mnuOpenPatInRawViewer", "View Pattern Using RawViewer...", true, false, "", nullptr},
    {"&Window", "mnuWindowItems", "Window List", false, false, "", nullptr},  // the heading of the window list
    {"&Window", "", "", true, false, "", nullptr},
    {"&Window", "mnuViewLogfile", "View Primary Logfile", true, false, "", nullptr},
    {"&Window", "mnuEditReference", "View/Edit Reference Database", true, false, "", nullptr},
    {"&Window", "mnuSampleDatabase", "View/Edit Sample Database", true, false, "", nullptr},
    {"&Help", "mnuHelpManual", "View Manual / Tutorial", true, false, "", nullptr},
    {"&Help", "mnuAbout", "About ZenTROV", true, false, "", nullptr},
    {"mnuGraphClick", "mnuResetView", "Reset View", true, false, "", nullptr},
    {"mnuReportClick", "mnuCopyReport", "Copy", true, false, "", nullptr},
    {"mnuReportClick", "mnuSaveReport", "Save As...", true, false, "", nullptr},
    {"mnuLogFileClick", "mnuCopyLogfile", "Copy", true, false, "", nullptr},
    {"mnuLogFileClick", "mnuDashDiffPlot", "-", true, false, "", nullptr},
    {"mnuLogFileClick", "mnuShowDiffPlot", "Show Difference Plot...", true, false, "", nullptr},
    {"mnuLogFileClick", "", "", true, false, "", nullptr},
    {"mnuLogFileClick", "mnuSaveLogfile", "Save As...", true, false, "", nullptr},
    {"mnuLogFileClick", "mnuPrintAllLogfile", "Print...", true, false, "", nullptr},
    {"mnuLogFileClick", "mnuPrintLogfile", "Print...", true, false, "", nullptr},
};

// Hands the same pointer back, so a control can be created, named and stored in one expression.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

QFrame* Frame(QWidget* parent, const char* name) {
    auto* f = Named(new QFrame(parent), name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// A QPointer turns null by itself when the window is deleted, so the accessors at the end can test
// it without the destructor having to reset it.
QPointer<AutoDisplay> gWindow;
// While this is empty, mnuShowDiffPlot_Click opens the difference window itself through
// PlotPatternDifference.
AutoDisplay::DifferencePlot gDifferencePlot;

}  // namespace

// The replacement holds for the whole process, not for one window.
void AutoDisplay::SetDifferencePlot(DifferencePlot plot) { gDifferencePlot = std::move(plot); }

// ---------------------------------------------------------------- construction

AutoDisplay::AutoDisplay(QWidget* parent) : AutoDisplay(parent, Variant{}) {}

// The order of the calls matters: BuildControls creates the menu bar, the page frames and the grid
// before the menus, the report page and the plot commands are set up around them.
AutoDisplay::AutoDisplay(QWidget* parent, Variant variant) : ResultsWindowBase(parent), variant_(std::move(variant)) {
    setObjectName(variant_.name);
    setWindowTitle(variant_.caption);
    patternRules.pictureOfDataFile = true;
    patternRules.titledDetachedView = true;
    BuildControls();
    BuildMenus();
    HostReportPage();
    WirePlotCommands();
    // Installed on the application, the filter passes events of other widgets through eventFilter
    // as well, not only those of this window, so work added there runs very often.
    qApp->installEventFilter(this);
}

AutoDisplay::~AutoDisplay() {
    // The application filter goes first, so that events raised while the result windows close no
    // longer reach this object by that way.
    qApp->removeEventFilter(this);
    // Covers a window deleted without a close event. After Form_Unload has run, unloaded_ is set
    // and the views have been torn down already, so nothing is closed twice.
    if (loaded_ && !unloaded_) Step([this] { CloseResultWindows(); });
}

void AutoDisplay::BuildControls() {
    menuBar = Named(new QMenuBar(this), "menuBar");
    client = Named(new QWidget(this), "client");
    TabStrip1 = Named(new QTabBar(client), "TabStrip1");
    // An empty page list in the variant stands for all nine pages. It is filled in here because
    // SelectedViewTab and SelectViewTab later translate through the same list.
    if (variant_.pages.empty())
        for (int page = 1; page <= 9; ++page) variant_.pages.push_back(page);
    for (int page : variant_.pages) TabStrip1->addTab(kTabs[page - 1]);
    TabStrip1->setExpanding(false);
    static const char* const pageNames[] = {"Picture1_0", "Picture1_1", "Picture1_2", "Picture1_3", "Picture1_4",
                                            "Picture1_5", "Picture1_6", "Picture1_7", "Picture1_8"};
    // Every page frame is built even when the variant shows fewer tabs, so the controls below have
    // a parent and the layout code needs no null tests. The frame of page n is Picture1[n - 1].
    for (std::size_t i = 0; i < Picture1.size(); ++i) Picture1[i] = Named(new QFrame(client), pageNames[i]);
    frmPies = Frame(Picture1[0], "frmPies");
    lblPieWarning = Named(new QLabel(Picture1[0]), "lblPieWarning");
    lblPieWarning->setWordWrap(true);
    lblPieWarning->hide();
    frmDendro = Frame(Picture1[1], "frmDendro");
    frm3Dplot = Frame(Picture1[2], "frm3Dplot");
    frm2Dplot = Frame(Picture1[3], "frm2Dplot");
    frm6dplot = Frame(Picture1[4], "frm6dplot");
    Build6DSettings(Picture1[4]);
    lbl6Dinfo = Named(new QLabel(Picture1[4]), "lbl6Dinfo");
    frmAdvanced = Frame(Picture1[5], "frmAdvanced");
    cmbAdvanced = Named(new QComboBox(Picture1[5]), "cmbAdvanced");
    cmbAdvanced->addItems({"Scree Plot", "Minimum Spanning Trees", "Silhouettes", "Fuzzy Clustering",
                           "Parallel Coordinates Plot", "Space Exploration!"});
    grdResults = Named(new QTableView(Picture1[6]), "grdResults");
    grdResults->setContextMenuPolicy(Qt::CustomContextMenu);
    gridModel = new ResultsGridModel(grdResults);
    grdResults->setModel(gridModel);
    // Model indexes count from 0 while the handlers count samples from 1, so a click on the top
    // left cell arrives as row 1, column 1.
    connect(grdResults, &QTableView::clicked, this, [this](const QModelIndex& index) {
        grdResults_Click(index.row() + 1, index.column() + 1, index.row() + 1, index.column() + 1);
    });
    // The 2 stands for the right button, the one value grdResults_MouseDown acts on. For a table
    // view the position is in viewport coordinates, which is why the handler maps it through
    // viewport().
    connect(grdResults, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { grdResults_MouseDown(2, at.x(), at.y()); });
    AutoLogFile = Named(new QTextEdit(Picture1[7]), "AutologFile");
    AutoLogFile->setReadOnly(true);
    toolbarReport = Named(new QToolBar(Picture1[8]), "toolbarReport");
    for (const char* caption : {"Bold", "Italic", "Underline", "Cut", "Copy", "Paste", "Save As..."})
        toolbarReport->addAction(caption);
    cmbFont = Named(new QComboBox(toolbarReport), "cmbFont");
    cmbFont->setEditable(true);
    toolbarReport->addWidget(cmbFont);
    ReportPane = Named(new QTextEdit(Picture1[8]), "ReportPane");
    BuildPatternPanel(client);
    Command1->hide();  // the labels button is the multi-set window's
    for (QFrame* f : {frmPies, frmDendro, frm3Dplot, frm2Dplot, frm6dplot, frmAdvanced}) f->installEventFilter(this);
    // Connected after the tabs were added, because the first addTab makes that tab current and
    // emits currentChanged while the controls are still being built.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int) { TabStrip1_Click(); });
    // The activated signal comes from a choice by the user only. When setDataSources puts the box
    // back to entry 0, no view is made; currentIndexChanged would make one there.
    connect(cmbAdvanced, qOverload<int>(&QComboBox::activated), this, [this] { cmbAdvanced_Click(); });
}

void AutoDisplay::BuildMenus() {
    std::map<std::string, QMenu*> menus = BuildMenuTable(kMenus, std::size(kMenus));
    mnuGraphClick = menus.at("mnuGraphClick");
    mnuReportClick = menus.at("mnuReportClick");
    mnuLogFileClick = menus.at("mnuLogFileClick");
    // Neither entry holds an on or off state: mnuOffsetProfiles is just the heading over the
    // x-axis and y-axis entries, and mnuNewWindow is a command.
    for (const char* name : {"mnuNewWindow", "mnuOffsetProfiles"}) Menu(name)->setCheckable(false);
    mnuClose = Menu("mnuClose");
    mnuSaveAs = Menu("mnuSaveAs");
    mnuShowPseudoCells = Menu("mnuShowPseudoCells");
    mnuShowAmorph = Menu("mnuShowAmorph");
    mnuShowWellIdent = Menu("mnuShowWellIdent");
    mnuShowSampleImages = Menu("mnuShowSampleImages");
    mnuShowGraphicsToolbars = Menu("mnuShowGraphicsToolbars");
    mnuNewWindow = Menu("mnuNewWindow");
    mnuUseDendroColours = Menu("mnuUseDendroColours");
    mnuRerun = Menu("mnuRerun");
    // The inner lambda drops the checked flag that triggered carries, so handlers take no
    // argument. With this as the context object, the connections end with the window.
    auto on = [this](const char* name, std::function<void()> handler) {
        connect(Menu(name), &QAction::triggered, this, [handler] { handler(); });
    };
    on("mnuClose", [this] { mnuClose_Click(); });
    on("mnuSaveAs", [this] { SaveResultsArchive(); });
    on("mnuListClusters", [this] { ListClusters(); });
    on("mnuRedoClustering", [this] { mnuRedoClustering_Click(); });
    on("mnuShowDiffPlot", [this] { mnuShowDiffPlot_Click(); });
    on("mnuHidePatInfo", [this] { cmdDisplaySwitch_Click(); });
    // The action flips its tick before triggered is emitted, so building the page again is enough:
    // loaderInputs reads the new state.
    on("mnuShowPseudoCells", [this] { TabStrip1_Click(); });
    on("mnuShowSampleImages", [this] { mnuShowSampleImages_Click(); });
    on("mnuShowGraphicsToolbars", [this] { mnuShowGraphicsToolbars_Click(); });
    on("mnuShowGraphKey", [this] { mnuShowGraphKey_Click(); });
    on("mnuCust3DPlot", [this] { mnuCust3DPlot_Click(); });
    on("mnuExit", [this] { mnuExit_Click(); });
    on("mnuOptions", [this] { mnuOptions_Click(); });
    on("mnuHelpManual", [this] { mnuHelpManual_Click(); });
    on("mnuAbout", [this] { mnuAbout_Click(); });
    WireClusterCommands();
    WireRerunCommands();
    WirePatternCommands();
    WireReviewCommands();
}

// Must be paired with EndBusy, since Qt keeps override cursors on a stack and each push needs its
// own pop. Only client is disabled here; the menu bar is a child of the window itself.
void AutoDisplay::BeginBusy() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    client->setEnabled(false);
}

void AutoDisplay::EndBusy() {
    client->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- report pane and closing

void AutoDisplay::SetupReportPane() {
    Record("SetupReportPane");
    reportPage->InitialiseReportPane();
    // Read after InitialiseReportPane, so that the length belongs to the freshly prepared report.
    mReportLength = reportPage->mReportLength;
}
void AutoDisplay::CheckReportSaved() {
    Record("CheckReportSaved");
    reportPage->AskToSaveReport(1);
}

// ---------------------------------------------------------------- the hand-over

void AutoDisplay::setDataSources(std::shared_ptr<DataArchive> sampleArchive, std::shared_ptr<DataArchive> phaseArchive,
                                 std::string& outputFolder, std::string& dataFolder, float& cutLevel,
                                 std::string& runType, bool& offsetsFlag, std::int16_t& nonCrystallineCount) {
    // 1. The initial values.
    mRunType = runType;
    // mRunType keeps the mode as it was handed over, whereas mZTMode can turn to "MATRIX" in step
    // 9 when there are no patterns to show.
    mZTMode = runType;
    mCycleCursor = 0;
    mPickedPatterns.clear();
    mChannelPicked = false;
    mImageFlag = true;
    mWellIdentFlag = false;
    mLabelsFlag = false;
    mUserModifiedTree = false;
    mCutLevel = cutLevel;
    mUserTreeCutoff = 0;
    // Arms the one-time listing of cluster groups in showDendrogramView, which clears the flag
    // once a listing has brought back groups.
    mListGroupsPending = true;
    mAdvancedView = 0;
    cmbAdvanced->setCurrentIndex(0);
    m6DSettings = {0, 1, 0};
    const fs::path folder(outputFolder);
    // With an error code passed in, the folder tests and removals below answer false for a missing
    // path instead of throwing.
    std::error_code ec;
    // Facts from the settings, the folder and both archives are collected in this one struct.
    // PlanAutoHandOver turns them into flags, and the steps after it act on those flags, so a new
    // rule about what to show belongs in the plan.
    AutoHandOverInput in;
    in.runType = runType;
    in.currentRunType = AutoRunValues().currentRunType;
    in.maxPatterns = MaxPatterns();
    in.extractWellIds = Prefs().ZTextractWellIDs == 1;
    in.dataSourceDatabase = MDIMainValues().ZT_DataSource == "DATABASE";
    in.warnPoorData = Prefs().ZTwarnPoorData == 1;
    // 2. The clean copy of the tree that the edit bookkeeping and the colourings read.
    if (runType != "AUTO_DISPLAY")
        Step([&] { fs::copy_file(folder / "dendrogram.dat", folder / "dendrogram_clean.dat", fs::copy_options::overwrite_existing); });
    // 3. The folder; the process's current folder stays.
    if (!fs::is_directory(folder, ec))
        MsgBox("Sorry, TROV output directory cannot be located. Please try opening the database in manual mode.");
    else
        fileloc_trov = WithTrailingSeparator(outputFolder);
    // 4.
    fileloc_data = dataFolder;
    // Runs once per window. It sets loaded_, without which TabStrip1_Click returns at once and the
    // later steps would build no view.
    if (!loaded_) Form_Load();
    // 5.
    if (runType == "MATRIX") {
        // A matrix run returns before the archives are taken, so the grid and the views are all it
        // fills. The switch call flips the pattern panel and then builds the view of the selected
        // tab.
        Step([this] { LoadNumericalResults(); });
        Step([this] { cmdDisplaySwitch_Click(); });
        return;
    }
    // 6.
    mSampleArchive = std::move(sampleArchive);
    mSampleDB = std::make_unique<DataArchive>();
    // The parameter sampleArchive is empty after the move above, so the count has to come from the
    // member. A null archive counts as 0.
    in.count = mSampleArchive ? mSampleArchive->count() : 0;
    in.phaseCount = phaseArchive ? phaseArchive->count() : 0;
    in.mmdsNaExists = fs::exists(folder / "mmds_na.dat", ec);
    in.pcaNaExists = fs::exists(folder / "pca_na.dat", ec);
    const AutoHandOverPlan plan = PlanAutoHandOver(in);
    // Clamped before narrowing to 16 bits: 40000 patterns give 32767, where a plain cast would
    // wrap to -25536.
    mNumberOfDataFiles = static_cast<std::int16_t>(std::min<std::int32_t>(in.count, INT16_MAX));
    mNumberAmorphousSamples = nonCrystallineCount;
    if (mSampleArchive && in.count >= 1) {
        mCurrentPattern = mSampleArchive->GetPattern(1);
        mCurrentRecord = 1;
    }
    mShowImageInline = true;
    // With too many patterns the archive and its first pattern are already held, but the method
    // leaves before the grid, the report page or a view is made.
    if (plan.tooMany) {
        mHaveKnownPhases = false;
        return;
    }
    if (!plan.empty) {
        mNumPatterns = mNumberOfDataFiles;
        // One entry more than there are patterns, because patterns are numbered from 1: three
        // patterns take four entries, and pattern 3 sits at index 3.
        mPatternSelected.assign(static_cast<std::size_t>(mNumPatterns) + 1, 0);
        mHaveKnownPhases = plan.haveKnownPhases;
        // The archive's size was read into the plan input before this move. An empty reference
        // archive is not kept, and mHaveReferenceDB follows the held pointer while
        // mHaveKnownPhases follows the plan.
        if (in.phaseCount >= 1) mPhaseArchive = std::move(phaseArchive);
        mHaveReferenceDB = mPhaseArchive != nullptr;
        ShowKnownPhaseCommands();
        if (plan.writeWellFiles) {
            Step([this] { WriteClusterIndexFiles(); });
            mnuShowWellIdent->setEnabled(true);
        } else if (plan.deleteDendrogramIndex) {
            // An index file left in the folder by earlier work would still carry sample labels, so
            // it is removed together with disabling the menu entry that shows them. If the plan
            // asks for neither branch, both file and entry stay as they are.
            mnuShowWellIdent->setEnabled(false);
            fs::remove(folder / "dendrogram_index.dat", ec);
        }
        // 7. Menu states.
        if (plan.pseudoCellsTickedAndDisabled) {
            // The tick is forced on and locked, so loaderInputs reports pseudo cells as chosen for
            // each view made from now on.
            mnuShowPseudoCells->setChecked(true);
            mnuShowPseudoCells->setEnabled(false);
            Menu("mnuMatchAgainstKnownPhases")->setEnabled(false);
            // Without it the pie page shows the pseudo pies.
            if (variant_.deletePieWithoutKnownPhases) fs::remove(folder / "pie.dat", ec);
        }
        // The enabled state is an input in its own right: loaderInputs passes it on beside the
        // tick.
        mnuShowAmorph->setEnabled(plan.showAmorphEnabled);
        // Stored before anything can be clicked, since grdResults_Click reads it to choose between
        // a plain pair and a pair drawn with its shift.
        mOffsetsFlag = offsetsFlag;
        Step([this] { LoadMatchingOffsets(); });
        // 8.
        if (plan.sampleInfoPass) {
            // The scope object keeps the window busy for this pass alone and ends with the block,
            // also if an exception leaves it.
            BusyScope busy(*this);
            Step([this] { ReadDatabaseSampleInfo(*mSampleArchive, fileloc_trov, fileloc_data); });
        } else if (plan.poorDataCheck) {
            Step([this] { PoorDataCheck(); });
        }
        Step([this] { FillPlotSettingLists(); });
        Step([this] { LoadNumericalResults(); });
        Step([this] { SetupReportPane(); });
        // Comes after the lists, the grid and the report, because it builds the selected view from
        // the members and menu states set above.
        Step([this] { TabStrip1_Click(); });
        Menu("mnuShowSurface")->setChecked(Prefs().ZTincludeKnownsInMainCalculation == 1);
        return;
    }
    // 9. No patterns: the file chosen for viewing, or the matrix display.
    auto viewed = std::make_shared<DataArchive>();
    // The file is accepted only with status 0 and at least one pattern. It then replaces the
    // sample archive; in any other case the code falls through to the matrix display.
    const std::int32_t status = viewed->OpenFile(AutoRunValues().viewedResultsFile, true);
    if (status == 0 && viewed->count() >= 1) {
        mSampleArchive = std::move(viewed);
        mNumberOfDataFiles = static_cast<std::int16_t>(std::min<std::int32_t>(mSampleArchive->count(), INT16_MAX));
        return;
    }
    // runType is a reference, so this changes the caller's string too. TakeRun passes a local
    // copy, which leaves the run's own record as it was.
    runType = "MATRIX";
    mZTMode = "MATRIX";
    Step([this] { cmdDisplaySwitch_Click(); });
}

// Tests the signal of all patterns in the sample archive at once and stays silent when there is no
// message. A message goes to the user first and then, with the same wording, into the log.
void AutoDisplay::PoorDataCheck() {
    // The automatic run's own first range decides; its switch is -1 when off.
    const bool masked = AutoRunMaskRanges()[0].flag != -1.0f;
    const auto message = SingleSetSignalMessage(SignalRecordsOf(*mSampleArchive), masked);
    if (!message) return;
    MsgBox(*message);
    // Into this run's own log, also when its results are viewed after another run.
    SetRunLogFile(RunLogFileIn(fileloc_trov));
    WriteReportLine(true, false, *message, false, 0);
}

void AutoDisplay::Form_Load() {
    loaded_ = true;
    Timer2->start();
    mnuNewWindow->setVisible(variant_.detachedViews);
    // A twip is 1/1440 inch, so at 96 dpi one pixel is 15 twips. The 13000 by 10000 minimum in
    // Form_Resize is then about 867 by 667 pixels.
    Step([this] { mWinToVB = TwipsPerPixel(GetScreenDpi()); });
    Step([this] {
        // The variant decides which of the two report times gets this moment, the start or the
        // end; the other one is left alone.
        const std::string now = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toStdString();
        (variant_.stampsStartTime ? MDIMainValues().ZT_Report_StartTime : MDIMainValues().ZT_Report_EndTime) = now;
    });
    // setDataSources calls this method before it takes haveKnownPhases from the plan, and calls
    // ShowKnownPhaseCommands once it has.
    if (!mHaveKnownPhases)
        for (const char* name : {"mnuListMixtures", "mnuEditNearPhase", "mnuOverrideMixture", "mnuEditReference"})
            Menu(name)->setEnabled(false);
    // Form_Unload compares the same title before it offers to save the results, so the two tests
    // must be changed together.
    mnuSaveAs->setEnabled(AppTitle() == "ZenTROV 2");
    Step([this] {
        // The button for viewing an image by hand is needed only while images are not shown
        // automatically.
        mnuShowSampleImages->setChecked(frmOptionsInstance().chkGraphicViewer.Check() == 1);
        cmdViewImage->setVisible(!mnuShowSampleImages->isChecked());
    });
    // The sense is turned round: a setting of 0 gives mHideToolbars 1, any other value gives 0.
    // The menu tick is the opposite of the flag, so ticked means toolbars are shown.
    mHideToolbars = Prefs().ShowOGLToolBars == 0 ? 1 : 0;
    mnuShowGraphicsToolbars->setChecked(mHideToolbars != 1);
    const std::int16_t hint = CurrentClusterRunValues().clusterViewHint;
    // These are positions on the strip, counted from 0. With all nine pages, a hint of 1 marks "3D
    // Plot (MMDS)" and a higher one "3D Plot (PCA)"; 0 or less marks neither.
    if (hint == 1) TabStrip1->setTabText(2, TabStrip1->tabText(2) + " **");
    if (hint > 1) TabStrip1->setTabText(3, TabStrip1->tabText(3) + " **");
    Step([this] {
        cmbFont->clear();
        // The box is editable, so the text set next appears even where that font family is not
        // installed.
        cmbFont->addItems(QFontDatabase::families());
        cmbFont->setEditText("Courier New");
    });
}

// ---------------------------------------------------------------- layout

void AutoDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void AutoDisplay::Form_Resize() {
    // Below the smallest size the layout is made at that size and drawn at the size there is.
    layoutScale = LayoutScale(width() * mWinToVB, height() * mWinToVB, 13000, 10000);
    // Layout sizes are in twips. With 15 twips to the pixel and a scale of 1, a window 1000 pixels
    // wide gives 15000. Rounding up keeps a width scaled to just the minimum from being cut to a
    // unit below it.
    const int W = static_cast<int>(std::ceil(width() * mWinToVB * layoutScale));
    const int H = static_cast<int>(std::ceil(height() * mWinToVB * layoutScale));
    AutoLayout l;
    // These two fields are inputs and have to be set before LayoutAutoDisplay, which fills in the
    // positions from them and the outer size.
    l.panelVisible = Menu("mnuHidePatInfo")->isChecked();
    l.pieNoteVisible = lblPieWarning->isVisible();
    // If the layout is refused, the last accepted outer size stays in force and no control is
    // moved.
    if (!LayoutAutoDisplay(l, W, H)) return;
    outerWidth_ = W;
    outerHeight_ = H;
    PlaceControls();
}

// The views are laid out anew: a resize never closes or re-creates them.
void AutoDisplay::PlaceControls() {
    AutoLayout l;
    l.panelVisible = Menu("mnuHidePatInfo")->isChecked();
    l.pieNoteVisible = lblPieWarning->isVisible();
    // isHidden is true only for a bar hidden on purpose. isVisible would also be false before the
    // window is first shown, and the first layout would then leave no room for the menu.
    const int menuHeight = menuBar->isHidden() ? 0 : menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, width(), menuHeight);
    client->setGeometry(0, menuHeight, width(), height() - menuHeight);
    // Below the minimum size the layout of that size is kept, as the window was made.
    LayoutAutoDisplay(l, std::max(outerWidth_, 13001), std::max(outerHeight_, 10001));
    TabStrip1->setGeometry(Px(60), Px(l.tabStripTop - 60), Px(l.tabStripWidth), Px(360));
    // All page frames share one rectangle, and ShowSelectedPage decides which of them is seen.
    for (QFrame* page : Picture1)
        page->setGeometry(Px(180), Px(l.tabStripTop + 300), Px(l.pageWidth), Px(l.pageHeight));
    frmPies->setGeometry(0, 0, Px(l.pageWidth), Px(l.piesHeight));
    lblPieWarning->setGeometry(0, Px(l.piesHeight), Px(l.pageWidth), Px(300));
    for (QWidget* w : std::initializer_list<QWidget*>{frmDendro, frm3Dplot, frm2Dplot, grdResults})
        w->setGeometry(0, 0, Px(l.pageWidth), Px(l.viewHeight));
    cmbAdvanced->setGeometry(0, 0, Px(3600), Px(330));
    frmAdvanced->setGeometry(0, Px(450), Px(l.pageWidth), Px(l.advancedHeight));
    Place6DSettings();
    frm6dplot->setGeometry(0, Px(450), Px(l.pageWidth), Px(l.advancedHeight));
    lbl6Dinfo->setGeometry(Px(1200), Px(l.pageHeight - 300), Px(l.sixDInfoWidth), Px(300));
    toolbarReport->setGeometry(0, 0, Px(l.pageWidth), Px(l.toolbarHeight));
    ReportPane->setGeometry(0, Px(l.toolbarHeight + 100), Px(l.pageWidth), Px(l.reportHeight));
    PlaceReportPage();
    AutoLogFile->setGeometry(0, 0, Px(l.pageWidth), Px(l.logHeight));
    frmPatInfo->setVisible(l.panelVisible);
    frmPatInfo->setGeometry(Px(60), Px(l.panelTop), Px(l.panelWidth), Px(l.panelHeight));
    if (auto* info = frmPatInfo->findChild<QWidget*>("frmPatInfoLabels"))
        info->setGeometry(Px(120), Px(240), Px(4200), Px(l.panelHeight - 300));
    // The computed width can be negative in a narrow window: -4000 plus 3800 gives -200, which is
    // raised to 0.
    frmNewGraph->setGeometry(Px(l.newGraphLeft), Px(l.newGraphTop), Px(std::max(0, l.newGraphWidth + 3800)),
                             Px(l.newGraphHeight));
    ApplyGridWidths();
    ShowSelectedPage();
    // The views follow their frames' new size.
    for (std::int32_t view : {mPieWindow, mTreeWindow, m3DPlotWindow, m2DPlotWindow, m6DPlotWindow, mAdvancedWindow,
                              mPatternWindow})
        if (view > 0) Step([this, view] { viewCalls->Resize(view); });
}

void AutoDisplay::cmdDisplaySwitch_Click() {
    QAction* shown = Menu("mnuHidePatInfo");
    // When the menu entry itself was used, Qt has already flipped its tick. Any other caller, such
    // as setDataSources, needs the flip done here; without this test a menu click would cancel
    // itself out.
    if (sender() != shown) shown->setChecked(!shown->isChecked());
    // Frames are placed before the views are torn down and remade, because a new view takes its
    // size from its frame.
    PlaceControls();
    // The views are made again at their new size.
    Step([this] { TearDownViews(); });
    Step([this] { TabStrip1_Click(); });
}

// ---------------------------------------------------------------- tabs and views

int AutoDisplay::SelectedViewTab() const {
    const int index = TabStrip1->currentIndex();
    // Translates a position on the strip to a page number: with pages 1, 2 and 7, position 2 gives
    // 7. Outside the list the answer is position plus one, so no current tab (-1) gives 0.
    return index < 0 || index >= static_cast<int>(variant_.pages.size()) ? index + 1 : variant_.pages[static_cast<std::size_t>(index)];
}

void AutoDisplay::SelectViewTab(int tab) {
    const auto at = std::find(variant_.pages.begin(), variant_.pages.end(), tab);
    if (at == variant_.pages.end()) return;
    const int index = static_cast<int>(at - variant_.pages.begin());
    // setCurrentIndex emits nothing when the index stays the same, so choosing the current tab
    // again has to call the handler directly to rebuild its view. A page the variant lacks is
    // ignored.
    if (TabStrip1->currentIndex() == index) TabStrip1_Click();
    else TabStrip1->setCurrentIndex(index);
}

void AutoDisplay::ShowSelectedPage() {
    const int page = SelectedViewTab() - 1;
    // With no current tab, page is -1, which matches no frame, and all pages are hidden.
    for (std::size_t i = 0; i < Picture1.size(); ++i) Picture1[i]->setVisible(static_cast<int>(i) == page);
}

void AutoDisplay::TabStrip1_Click() {
    if (!loaded_) return;
    const int tab = SelectedViewTab();
    ShowSelectedPage();
    UpdateRerunMenus(tab);
    // Such a variant drops its views on any change of tab and returns to the first pattern. The
    // others drop them only on the way to pages 1 to 6, so a visit to the grid, log or report
    // leaves open views alone.
    if (variant_.everyTabClosesViews) {
        Step([this] { TearDownViews(); });
        showFirstPattern();
    }
    if (tab > 6) {
        // The log is read again at each visit, while the grid and the report page were filled
        // during the hand-over.
        if (tab == 8) showRunLog();
        return;
    }
    if (!variant_.everyTabClosesViews) {
        Step([this] { TearDownViews(); });
        Step([this] { Timer2_Timer(); });
    }
    // Hidden for each page; showPieView brings the note back only if its plan includes a
    // conversion.
    lblPieWarning->hide();
    switch (tab) {
    case 1: showPieView(nullptr); break;
    case 2: showDendrogramView(nullptr, 0); break;
    case 3: showMmdsView(nullptr); break;
    case 4: showPcaView(nullptr); break;
    case 5: Show6DPage(); break;
    case 6: cmbAdvanced_Click(); break;
    default: break;
    }
}

void AutoDisplay::cmbAdvanced_Click() {
    const int entry = cmbAdvanced->currentIndex();
    if (entry < 0 || entry > 5) return;
    // The entry number is cast straight to ValidationView, so the six items added in BuildControls
    // must keep the order of that enumeration. An index of -1, meaning no selection, is turned
    // away above.
    showValidationView(nullptr, static_cast<ValidationView>(entry));
    mAdvancedView = static_cast<std::int16_t>(entry);
}

// Taken afresh for each view, so a changed setting or menu tick takes effect when the next view is
// made and does not touch one already open.
LoaderInputs AutoDisplay::loaderInputs() const {
    LoaderInputs in;
    in.folder = fs::path(fileloc_trov);
    in.numPatterns = mNumberOfDataFiles;
    in.hideToolbars = mHideToolbars;
    in.piesPerRowSetting = Prefs().NumOGLPiesPerRow;
    in.piesMode = Prefs().OGLPiesMode;
    in.showOGLToolBars = Prefs().ShowOGLToolBars;
    in.maxFilesForLabels = Prefs().ZTmaxFilesForLabels;
    in.pseudoCellsChecked = mnuShowPseudoCells->isChecked();
    in.useDendroColours = mnuUseDendroColours->isChecked();
    in.showAmorphEnabled = mnuShowAmorph->isEnabled();
    in.showAmorphChecked = mnuShowAmorph->isChecked();
    in.sixDPlotReady = m6DPlotReady;
    return in;
}

// The pseudo-pie conversion opens no window; its answer is kept in no handle.
std::int32_t AutoDisplay::Convert(const Colouring& conversion) {
    return ConvertToPseudoPies(conversion, mNumberOfDataFiles, PiesPerRow(Prefs().NumOGLPiesPerRow));
}

void AutoDisplay::showPieView(QWidget* parent) {
    // An exception ends the method without a new view and leaves the former value in mPieWindow. A
    // null parent means the page's own frame; any other widget hosts the view in its place.
    try {
        LoaderInputs in = loaderInputs();
        // The tick alone does not decide. AutoShowsRealPies weighs it together with the results
        // folder, and its answer replaces the tick before the plan is made.
        in.pseudoCellsChecked = !AutoShowsRealPies(in.folder, in.pseudoCellsChecked);
        const PiePlan plan = PieView(in);
        QWidget* host = parent ? parent : frmPies;
        if (plan.conversion) {
            lblPieWarning->setText(kPseudoPieNote);
            lblPieWarning->show();
            // The visible note changes the height left for the pies, so the layout is done again
            // before the view is created. The conversion also has to come first, since the view is
            // to show its result.
            PlaceControls();
            Convert(*plan.conversion);
        }
        mPieWindow = CreateResultView(host, plan.creation);
    } catch (...) {
    }
}

void AutoDisplay::showDendrogramView(QWidget* parent, std::int32_t skipGroupList) {
    try {
        mTreeWindow = CreateResultView(parent ? parent : frmDendro, DendrogramView(loaderInputs(), -1.0f));
        // Groups are listed once per hand-over, unless the caller passes 1 to skip it. While a
        // listing comes back empty the flag stays set, so a later call tries again.
        if (skipGroupList != 1 && mListGroupsPending) {
            // A view still loading its tree hands back no groups: the tear-down lists them then.
            mClusterGroups.clear();
            Step([this] { ListClusters(); });
            if (!mClusterGroups.empty()) mListGroupsPending = false;
        }
    } catch (...) {
    }
    // Clears a wait cursor left over from creating the view, even after an exception. While the
    // window is busy the cursor is left alone, because EndBusy will pop it.
    if (QApplication::overrideCursor() && !IsBusy()) QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- the grid and the selection

void AutoDisplay::FillResultsGrid() { LoadNumericalResults(); }

void AutoDisplay::grdResults_Click(int row, int col, int mouseRow, int mouseCol) {
    // Rows and columns count from 1, so 0 is the heading area and selects nothing.
    if (mouseRow == 0 && mouseCol == 0) return;
    if (row < 1 || col < 1) return;
    QAction* pattern = Menu("mnuPattern");
    // A cell off the diagonal compares two samples: row 3, column 5 draws pattern 3, adds pattern
    // 5 and puts the cell's text in the title as their rank. A cell on the diagonal selects one
    // sample.
    if (row != col) {
        const std::string v = gridModel->CellText(row, col);
        if (!mOffsetsFlag || !Menu("mnuShowCalcXShift")->isChecked()) {
            Step([&] { FillGraph(row, 0, 1); });
            Step([&] { AddSelectedPattern(col); });
            gridToolTip = "Patterns " + std::to_string(row) + " and " + std::to_string(col);
            grdResults->setToolTip(QString::fromStdString(gridToolTip));
            frmPatInfo->setTitle(QString::fromStdString("Selected Samples (" + std::to_string(row) + ", " +
                                                        std::to_string(col) + " Rank: " + v + "):"));
        } else {
            Step([&] { ShowShiftedPair(row, col); });
            Step([&] { ShowPairOffsets(row, col, true); });
        }
        // The commands of this menu work on one pattern, so they are off for a pair and on again
        // for a diagonal cell. The menu may be absent, hence the test.
        if (pattern) pattern->setEnabled(false);
        // Overwrites the numbered title set just above for variants that want it plain.
        if (variant_.plainGridCaptions) frmPatInfo->setTitle("Selected Samples:");
        return;
    }
    Step([&] { FillGraph(row, 0, 0); });
    Step([&] { UpdatePatternInformation(static_cast<std::int16_t>(row), 0); });
    if (pattern) pattern->setEnabled(true);
    gridToolTip = "Patterns " + std::to_string(row) + " and " + std::to_string(row);
    grdResults->setToolTip(QString::fromStdString(gridToolTip));
    frmPatInfo->setTitle(QString::fromStdString("Selected Sample (" + std::to_string(row) + "): "));
    if (variant_.plainGridCaptions) frmPatInfo->setTitle("Selected Sample:");
}

void AutoDisplay::grdResults_MouseDown(int button, int x, int y) {
    if (button != 2) return;
    // The grid borrows the log page's popup menu, so the entries for saving and printing a log are
    // disabled here and those for the difference plot are made visible.
    for (const char* name : {"mnuPrintLogfile", "mnuSaveLogfile", "mnuPrintAllLogfile"}) Menu(name)->setEnabled(false);
    Menu("mnuShowDiffPlot")->setVisible(true);
    Menu("mnuDashDiffPlot")->setVisible(true);
    mnuLogFileClick->popup(grdResults->viewport()->mapToGlobal(QPoint(x, y)));
}

// Samples r and c by the grid's current cell.
void AutoDisplay::mnuShowDiffPlot_Click() {
    // The difference window names its samples by their files.
    Prefs().UseFilenameForDisplay = true;
    if (MDIMainValues().ZT_DataSource == "MATRIX") return;
    const QModelIndex cell = grdResults->currentIndex();
    // A matrix run has left above, since it has no patterns to compare; here a missing current
    // cell or archive ends the command as well.
    if (!cell.isValid() || !mSampleArchive) return;
    const int r = cell.row() + 1, c = cell.column() + 1;
    Record("mnuShowDiffPlot_Click(" + std::to_string(r) + ", " + std::to_string(c) + ")");
    // A diagonal cell pairs a sample with itself: there is no difference to show.
    if (r == c) return;
    auto first = mSampleArchive->GetPattern(r);
    auto second = mSampleArchive->GetPattern(c);
    if (!first || !second) return;
    // An installed plot function takes over completely. Otherwise the last scale passed is the
    // reciprocal of one sample's display factor, so a factor of 4 gives 0.25; the variant picks
    // which sample sets it.
    if (gDifferencePlot) gDifferencePlot(*first, *second);
    else PlotPatternDifference(*first, *second, 1.0f, 1.0f, 0, 1.0f / DisplayScaleFactor(variant_.diffScaleOfFirst ? *first : *second), this);
}

void AutoDisplay::ShowPairCaption(std::int32_t first, std::int32_t second) { ShowPairOffsets(first, second, true); }

void AutoDisplay::showFirstPattern() {
    Step([this] { FillGraph(1, 0, 0); });
    Step([this] { UpdatePatternInformation(1, 0); });
}

bool AutoDisplay::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops the event from reaching its target, so only events that FilterViewEvent
    // has fully dealt with may end here.
    if (FilterViewEvent(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- closing

void AutoDisplay::mnuClose_Click() { UnloadForm(this); }

void AutoDisplay::mnuRerun_Click() {
    Record("mnuRerun_Click");
    RerunAutoMode();
    // Set only once RerunAutoMode has come back, so it stays unchanged while the rerun is still
    // going on.
    rerunReturned = true;
}

void AutoDisplay::closeEvent(QCloseEvent* event) {
    // The clean-up runs once, however often a close event arrives. The event is accepted in any
    // case, so no answer given to the questions in Form_Unload keeps the window open.
    if (!unloaded_) Form_Unload();
    unloaded_ = true;
    // From here the accessors treat the window as gone, even though the object may still exist for
    // a while.
    MarkUnloaded(this);
    event->accept();
}

void AutoDisplay::Form_Unload() {
    // Set before the work starts, because the message boxes below run their own event loop and a
    // second close event could arrive in the meantime.
    unloaded_ = true;
    // The views go before the archives are closed, so no open view is left standing over a closed
    // archive.
    Step([this] { TearDownViews(); });
    Step([this] {
        // The archives are held by shared pointers, so closing one here closes it for other
        // holders of the same object too.
        if (mPhaseArchive) mPhaseArchive->CloseArchive();
        if (mSampleArchive) mSampleArchive->CloseArchive();
    });
    Step([] { CloseDetachedViews(); });
    Step([] {
        if (AutoDB* autoDB = LoadedAutoDB()) UnloadForm(autoDB);
    });
    Step([] {
        for (QWidget* log : LoadedForms("frmLogFile")) UnloadForm(log);
    });
    // Asked while the report text is still in the pane, which is cleared at the very end.
    Step([this] { CheckReportSaved(); });
    if (AppTitle() == "ZenTROV 2") {
        const MsgAnswer answer = MsgBox(
            "Do you wish to save the results from the current run?\nThe results will be lost if you choose not to save!",
            MsgStyle::YesNo);
        // Any answer but Yes ends the unloading here without writing an archive.
        if (answer != MsgAnswer::Yes) return;
        Step([this] { SaveResultsArchive(); });
    }
    ReportPane->clear();
}

// ---------------------------------------------------------------- the instance

AutoDisplay& AutoDisplayWindow() {
    // A window marked as unloaded is replaced even if its object has not been deleted yet; a
    // deleted one shows up as null.
    if (!gWindow || IsUnloaded(gWindow)) {
        gWindow = new AutoDisplay;
        MDIMain::Instance().ShowChild(gWindow);
    }
    return *gWindow;
}

// Unlike AutoDisplayWindow, this creates nothing, so callers can ask whether a window is open
// without opening one.
AutoDisplay* LoadedAutoDisplayWindow() { return gWindow && !IsUnloaded(gWindow) ? gWindow.data() : nullptr; }

AutoDisplay& ShowAutoDisplayRun(const AutoRunResults& r) {
    // One window at a time: an open one closes as "Close Window" does.
    if (AutoDisplay* open = LoadedAutoDisplayWindow()) UnloadForm(open);
    // The window closed above is marked as unloaded, so this call makes a new one and no state of
    // the previous run carries over.
    AutoDisplay& w = AutoDisplayWindow();
    w.TakeRun(r);
    return w;
}

void AutoDisplay::TakeRun(const AutoRunResults& r) {
    // setDataSources takes its arguments by non-const reference and may rewrite the run type, so
    // it works on copies and r stays unchanged. The window is shown after the data is in place.
    std::string outputFolder = r.outputFolder, dataFolder = r.dataFolder, runType = r.runType;
    float cutLevel = r.cutLevel;
    bool offsets = r.allowShift;
    std::int16_t count = r.amorphousCount;
    setDataSources(r.db, r.phaseDB, outputFolder, dataFolder, cutLevel, runType, offsets, count);
    show();
}

void InstallAutoDisplayHandOver() {
    // Registers the function that opens this window for a finished run, so it has to be called
    // before the first run is handed over.
    SetAutoDisplayHandOver([](const AutoRunResults& r) -> QWidget* { return &ShowAutoDisplayRun(r); });
}

}  // namespace trov::app
