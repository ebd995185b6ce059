/*
 * Shows the results of a run in a tabbed window with a data-set list and a panel for single
 * patterns. The constructor builds controls and menus; setDataSources opens one data set's
 * databases, calls Form_Load once and fills lists, grid and panel. Graphics views are disposable:
 * a change of layout destroys them and TabStrip1_Click makes the one the current tab needs.
 * Form_Unload settles the save questions, takes everything down in order and may delete the run's
 * folder. Windows on the same run share one ResultsRun, and a program-wide count covers the open
 * ones.
 */
#include "app/results/multi_display2.h"
#include "app/core/given_labels.h"
#include "app/core/kept_folders.h"
#include "app/results/thumbnail_strip.h"
#include "app/results/report_pane.h"
#include "app/results/handler_step.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <new>
#include <stdexcept>
#include <system_error>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/results_archive.h"
#include "app/results/core/pattern_panel.h"
#include "app/results/core/picks.h"
#include "app/results/core/results_files.h"
#include "app/results/core/six_d_plot.h"
#include "app/results/result_view_calls_library.h"
#include "app/results/core/signal_test.h"
#include "app/results/m_display_pane.h"
#include "app/core/run_log.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/core_gui/child_window_fit.h"
#include "app/core/user_paths.h"
#include "app/options/current_options.h"
#include "app/runs/run_driver.h"
#include "app/runs/cluster_launch.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/startup.h"
#include "app/shell/program_values.h"
#include "app/shell/relaunchers.h"
#include "app/shell/auto_run_host.h"
#include "platform/message_answered.h"
#include "platform/prompter.h"
#include "views/view_changes.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// A failed step of setDataSources: its number and description end the operation.
struct SourceFailure : std::runtime_error {
    // The description goes to the base class and comes back through what(). The number is kept
    // apart, because setDataSources prints it on a line of its own above the description.
    SourceFailure(int number, const std::string& description) : std::runtime_error(description), number(number) {}
    int number;
};

// The order fixes the tab numbers used throughout the class: SelectedViewTab() gives the index
// plus one, so "Cell Display" is 1, "Thumbnails" 5 and "Report Writer" 10. ShowSelectedPage and
// TabStrip1_Click work with these numbers and have to change with the table.
const char* const kViewTabs[] = {"Cell Display", "Dendrograms", "3D MMDS",           "3D PCA",  "Thumbnails",
                                 "6D Plot",      "Validation",  "Numerical Results", "Logfile", "Report Writer"};


// The menu bar and the pop-up menus as designed.
const ResultsMenuItem kMenus[] = {
    {"&File", "mnuClose", "Close Window", true, false, "Ctrl+W", nullptr},
    {"&File", "", "", true, false, "", nullptr},
    {"&File", "mnuSaveAs", "Save Results to Archive...", true, false, "", nullptr},
    {"&File", "mnuPrint", "Print...", false, false, "", nullptr},
    {"&File", "mnuExit", "Quit", false, false, "Ctrl+Q", nullptr},
    {"&Edit", "mnuUndo", "Undo", false, false, "Ctrl+Z", nullptr},
    {"&Edit", "", "", true, false, "", nullptr},
    {"&Edit", "mnuCut", "Cut", false, false, "Ctrl+X", nullptr},
    {"&Edit", "mnuCopy", "Copy", true, false, "Ctrl+C", nullptr},
    {"&Edit", "mnuPaste", "Paste", true, false, "", nullptr},
    {"&Edit", "mnuClear", "Clear", false, false, "", nullptr},
    {"&Edit", "", "", true, false, "", nullptr},
    {"&Edit", "mnuOptions", "Options...", true, false, "", nullptr},
    {"&Tools", "mnuViewPeakComparison", "View Peak Comparison...", true, false, "", nullptr},
    {"&Tools", "mnuGenerateReport", "Generate Report...", true, false, "", nullptr},
    {"&Tools", "mnuVisualiseClusters", "Visualise Clusters in an Outside Viewer...", false, false, "", nullptr},
    {"&Tools", "", "", true, false, "", nullptr},
    {"&Tools", "mnuCust3DPlot", "Customise 3D Plot...", true, false, "", nullptr},
    {"&Tools", "mnuListAmorphous", "List Non-crystalline Patterns...", true, false, "", nullptr},
    {"&Tools", "mnuListMixtures", "List Mixture Patterns...", true, false, "", nullptr},
    {"&Tools", "", "", true, false, "", nullptr},
    {"&Tools", "mnuListClusters", "List Pattern Cluster Members...", false, false, "", nullptr},
    {"&Tools", "mnuExportClusters", "Export Pattern Clusters...", true, false, "", nullptr},
    {"&Tools", "mnuListMRPs", "List Most Representative Patterns...", false, false, "", nullptr},
    {"&Tools", "mnuRerunMRPs", "Use MRPs as Known Phases on Pie Display...", true, false, "", nullptr},
    {"&Tools", "mnuUndoDendroEdits", "Undo Saved Dendrogram Modifications...", true, false, "", nullptr},
    {"&Tools", "", "", true, false, "", nullptr},
    {"&Tools", "mnuChangeClusterMethod", "Change Cluster Method...", true, false, "", nullptr},
    {"&Tools", "mnuSetCutLevel", "Set Cut Level To...", true, false, "", nullptr},
    {"&Tools", "mnuRerun", "Re-Run Analysis...", true, false, "", nullptr},
    {"&Tools", "mnuRerunSelection", "Using Only Currently Selected Patterns...", true, false, "", "mnuRerun"},
    {"&Tools", "mnuRerunNoAmorph", "Ignoring All Non-crystalline Patterns...", true, false, "", "mnuRerun"},
    {"&Tools", "mnuCompareResults", "Compare Results...", true, false, "", nullptr},
    {"&Display", "mnuShowThumbs", "Show Pattern Thumbnails...", true, false, "", nullptr},
    {"&Display", "mnuHidePatInfo", "Show Pattern Information", true, true, "", nullptr},
    {"&Display", "mnuShowSampleImages", "Show Sample Images Automatically", true, true, "", nullptr},
    {"&Display", "mnuShowPseudoCells", "Show Pseudo Cell Display", true, false, "", nullptr},
    {"&Display", "mnuUseDendroColours", "Show Dendrogram Colours on 3D plots", true, true, "", nullptr},
    {"&Display", "mnuShowAmorph", "Show Amorphous Samples on 3D plots", false, false, "", nullptr},
    {"&Display", "mnuShowWellIdent", "Show Well Identity If Available", true, false, "", nullptr},
    {"&Display", "mnuShowPatternKey", "Show Pattern Key on Graph", true, false, "", nullptr},
    {"&Display", "mnuShowGraphicsToolbars", "Show Graphics Toolbars", true, false, "", nullptr},
    {"&Display", "mnuShowNormalised", "Show Normalised Pattern Profiles", true, true, "", nullptr},
    {"&Display", "mnuShowProcessed", "Show Processed Pattern Profiles", true, true, "", nullptr},
    {"&Display", "mnuShowCalcXShift", "Show Calculated X-Shift", true, true, "", nullptr},
    {"&Display", "mnuOffsetProfiles", "Offset Overlaid Pattern Profiles", true, false, "", nullptr},
    {"&Display", "mnuOffsetX", "on x-axis", true, false, "", "mnuOffsetProfiles"},
    {"&Display", "mnuOffsetY", "on y-axis", true, false, "", "mnuOffsetProfiles"},
    {"&Display", "mnuNewWindow", "Show Current Display in New Window", true, false, "", nullptr},
    {"&Display", "mnuOpenNewResultsWindow", "Create New Results Viewer Window", true, false, "", nullptr},
    {"&Pattern", "mnuEditPat", "Edit...", true, false, "", nullptr},
    {"&Pattern", "mnuManualMatch", "Manual Match/Quantitative", true, false, "", nullptr},
    {"&Pattern", "mnuMatchAgainstSamplePhases", "Against Sample Database", true, false, "", "mnuManualMatch"},
    {"&Pattern", "mnuMatchAgainstKnownPhases", "Against Reference Database", true, false, "", "mnuManualMatch"},
    {"&Pattern", "", "", true, false, "", nullptr},
    {"&Pattern", "mnuEditNearPhase", "View/Edit Nearest Known Phase...", true, false, "", nullptr},
    {"&Pattern", "mnuViewFrameImage", "View Frame Image with FrameViewer...", true, false, "", nullptr},
    {"&Pattern", "mnuViewSampleImage", "View Sample Image...", true, false, "", nullptr},
    {"&Pattern", "mnuOpenPatInRawViewer", "View Pattern Using RawViewer...", true, false, "", nullptr},
    {"&Pattern", "", "", true, false, "", nullptr},
    {"&Pattern", "mnuOverrideCrystallinity", "Override Crystallinity Indicator...", true, false, "", nullptr},
    {"&Pattern", "mnuOverrideMixture", "Override Mixture Analysis...", false, false, "", nullptr},
    {"&Window", "mnuWindowItems", "Window List", false, false, "", nullptr},  // the heading of the window list
    {"&Window", "", "", true, false, "", nullptr},
    {"&Window", "mnuViewLogfile", "View Primary Logfile", true, false, "", nullptr},
    {"&Window", "mnuViewErrorLog", "View Error Log", true, false, "", nullptr},
    {"&Window", "mnuSampleDatabase", "View/Edit Sample Database", true, false, "", nullptr},
    {"&Window", "mnuEditReference", "View/Edit Reference Database", true, false, "", nullptr},
    {"&Help", "mnuHelpManual", "View Manual / Tutorial", true, false, "", nullptr},
    {"&Help", "", "", true, false, "", nullptr},
    {"&Help", "mnuAbout", "About ZenTROV 3", true, false, "", nullptr},
    {"mnuGraphClick", "mnuResetView", "Reset View", true, false, "", nullptr},
    {"mnuGraphClick", "mnuCopyGraph", "Copy", false, false, "", nullptr},
    {"mnuReportClick", "mnuCutReport", "Cut", true, false, "", nullptr},
    {"mnuReportClick", "mnuCopyReport", "Copy", true, false, "", nullptr},
    {"mnuReportClick", "mnuPasteReport", "Paste", true, false, "", nullptr},
    {"mnuReportClick", "", "", true, false, "", nullptr},
    {"mnuReportClick", "mnuOpenReport", "Open...", true, false, "", nullptr},
    {"mnuReportClick", "mnuSaveReport", "Save As...", true, false, "", nullptr},
    {"mnuReportClick", "mnuPrintReportNow", "Print", true, false, "", nullptr},
    {"mnuReportClick", "mnuPrintReport", "Print...", true, false, "", nullptr},
    {"mnuLogFileClick", "mnuCutDis", "Cut", false, false, "", nullptr},
    {"mnuLogFileClick", "mnuCopyLogfile", "Copy", true, false, "", nullptr},
    {"mnuLogFileClick", "mnuPasteDis", "Paste", false, false, "", nullptr},
    {"mnuLogFileClick", "mnuDashDiffPlot", "-", true, false, "", nullptr},
    {"mnuLogFileClick", "mnuShowDiffPlot", "Show Difference Plot...", true, false, "", nullptr},
    {"mnuLogFileClick", "", "", true, false, "", nullptr},
    {"mnuLogFileClick", "mnuSaveLogfile", "Save As...", true, false, "", nullptr},
    {"mnuLogFileClick", "mnuPrintAllLogfile", "Print...", true, false, "", nullptr},
    {"mnuLogFileClick", "mnuPrintLogfile", "Print...", true, false, "", nullptr},
};

template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

QFrame* Frame(QWidget* parent, const char* name) {
    auto* f = Named(new QFrame(parent), name);
    return f;
}

// Wrapping is switched on for each label made here, because the long apologies must fit the width
// of the frame that holds them.
QLabel* Label(QWidget* parent, const char* name, const char* text) {
    auto* l = Named(new QLabel(QString::fromUtf8(text), parent), name);
    l->setWordWrap(true);
    return l;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
    return Named(new QPushButton(QString::fromUtf8(text), parent), name);
}

}  // namespace

// ---------------------------------------------------------------- construction

multiDisplay2::multiDisplay2(std::shared_ptr<ResultsRun> run, QWidget* parent)
    : ResultsWindowBase(parent), run_(run ? std::move(run) : MakeResultsRun(false)) {
    viewCalls = &LibraryViewCalls();
    setObjectName("multiDisplay2");
    setWindowTitle("Results Display");
    layout = DesignLayout();
    BuildControls();
    // The menus have to exist before the calls below, since Menu() and RewireMenu() look their
    // actions up by name.
    BuildMenus();
    WireDendrogramCommands();
    WireReportCommands();
    reviewRules.mrpUnknownRecordFails = true;
    WireReviewCommands();
    // BuildMenus does not count this command among the handled ones and leaves it with a handler
    // that records the click; the real one is attached here.
    RewireMenu("mnuRerunMRPs", [this] { mnuRerunMRPs_Click(); });
    // Enabled like the crystallinity override; the window's loading disables it without known phases.
    Menu("mnuOverrideMixture")->setEnabled(true);
    WireOtherCommands();
    WirePatternCommands();
    // The filter sits on the application, so eventFilter sees the events of other windows' objects
    // too and must let through what does not concern this window.
    qApp->installEventFilter(this);
}

multiDisplay2::~multiDisplay2() {
    // Taken off first, so that no event reaches the filter while the window is being torn down.
    qApp->removeEventFilter(this);
    // Covers a window deleted without having been closed. After a normal close unloaded_ is
    // already set, and the unloading with its questions does not run again.
    if (loaded_ && !unloaded_) Step([this] { Form_Unload(); });
    // The end of the window object: the driver's window goes too, unless a run is under way.
    if (!MultiRun().runUnderWay)
        for (QWidget* driver : LoadedForms("multiDB")) Step([driver] { UnloadForm(driver); });
}

// Creates the controls under their parents and connects them, while sizes and positions come later
// from PlaceControls. The choice of parent matters: what lies on a page of Picture1 appears and
// disappears with that page, whereas the thumbnail strip and the pattern panel belong to the
// client area and are switched on their own.
void multiDisplay2::BuildControls() {
    menuBar = Named(new QMenuBar(this), "menuBar");
    client = Named(new QWidget(this), "client");

    lstDatasets = Named(new QTreeWidget(client), "lstDatasets");
    lstDatasets->setRootIsDecorated(false);
    lstDatasets->setColumnCount(1);
    lstDatasets->setHeaderLabels({QString::fromStdString(DatasetColumnHeading())});
    lstDatasets->setContextMenuPolicy(Qt::CustomContextMenu);
    // The column is twice as wide as the list; the labels fit in its first half.
    lstDatasets->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    TabStrip1 = Named(new QTabBar(client), "TabStrip1");
    for (const char* caption : kViewTabs) TabStrip1->addTab(caption);
    TabStrip1->setExpanding(false);
    static const char* const pageNames[] = {"Picture1_0", "Picture1_1", "Picture1_2", "Picture1_3", "Picture1_4",
                                            "Picture1_5", "Picture1_6", "Picture1_7", "Picture1_8"};
    // There are nine pages for ten tabs: the Thumbnails tab has none, because its strip is laid
    // over the same area.
    for (std::size_t i = 0; i < Picture1.size(); ++i) {
        Picture1[i] = Frame(client, pageNames[i]);
        Picture1[i]->setProperty("index", static_cast<int>(i));
    }

    frmPies = Frame(Picture1[0], "frmPies");
    lblNoPies = Label(frmPies, "lblNoPies",
                      "Sorry, unable to display pies due to the small number of samples in the current database. "
                      "Please use > 3 for best results.");
    lblNoPies->hide();
    lblPieWarning = Label(Picture1[0], "lblPieWarning", "");
    lblPieWarning->hide();
    frmDendro = Frame(Picture1[1], "frmDendro");
    lblNoPats = Label(frmDendro, "lblNoPats",
                      "Sorry, unable to display dendrogram as there are less than 3 patterns in the database - it is "
                      "not possible to cluster this few samples.");
    lblNoPats->hide();
    Label2 = Label(frmDendro, "Label2", "Warning");
    Label2->hide();
    frm3Dplot = Frame(Picture1[2], "frm3Dplot");
    frm2Dplot = Frame(Picture1[3], "frm2Dplot");

    frm6dplot = Frame(Picture1[4], "frm6dplot");
    Build6DSettings(Picture1[4]);
    lbl6Dinfo = Label(frm6dplot, "lbl6Dinfo", "");

    frmAdvanced = Frame(Picture1[5], "frmAdvanced");
    cmbAdvanced = Named(new QComboBox(Picture1[5]), "cmbAdvanced");
    cmbAdvanced->addItems({"Scree Plot", "Minimum Spanning Trees", "Silhouettes", "Fuzzy Clustering",
                           "Parallel Coordinates Plot", "Space Explorer!"});
    // No entry is chosen at first. TabStrip1_Click takes -1 as the sign to fall back on
    // mValidationViewIndex when the page is first opened.
    cmbAdvanced->setCurrentIndex(-1);

    grdResults = Named(new QTableView(Picture1[6]), "grdResults");
    grdResults->setContextMenuPolicy(Qt::CustomContextMenu);
    gridModel = new ResultsGridModel(grdResults);
    grdResults->setModel(gridModel);
    connect(grdResults, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // The click handler counts rows and columns from 1 and keeps 0 for the titles. The model's
        // cell (0, 2) is therefore passed on as row 1, column 3, and a click on a column title as
        // row 0.
        grdResults_Click(index.row() + 1, index.column() + 1, index.row() + 1, index.column() + 1);
    });
    // The titles are the view's headers: a click there only clears the flags.
    connect(grdResults->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { grdResults_Click(0, c + 1, 0, c + 1); });
    connect(grdResults->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int r) { grdResults_Click(r + 1, 0, r + 1, 0); });
    connect(grdResults, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { grdResults_MouseDown(2, at.x(), at.y()); });
    AutoLogFile = Named(new QTextEdit(Picture1[7]), "AutoLogFile");
    AutoLogFile->setReadOnly(true);
    // The right button opens the window's own log menu, never the text box's standard one.
    AutoLogFile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AutoLogFile, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { AutoLogFile_MouseUp(2, at.x(), at.y()); });

    reportPage = new ReportPage(Picture1[8]);
    // These four pointers are shortcuts to controls that the report page made; the window uses
    // them but must not delete them.
    ReportPane = reportPage->ReportPane;
    toolbarReport = reportPage->toolbarReport;
    cmbFont = reportPage->cmbFont;
    Combo1 = reportPage->Combo1;

    ImageThumbnailCP1 = MakeThumbnailStrip(client, "ImageThumbnailCP1");
    // The cast is unchecked and relies on MakeThumbnailStrip giving the strip a
    // QStandardItemModel.
    thumbnailModel = static_cast<QStandardItemModel*>(ImageThumbnailCP1->model());

    frmInvisibleDendro = Frame(client, "frmInvisibleDendro");
    frmInvisibleDendro->setGeometry(0, 0, 8, 8);
    frmInvisibleDendro->hide();
    frmGraphics = Frame(client, "frmGraphics");
    frmGraphics->setGeometry(0, 0, 8, 8);
    frmGraphics->hide();

    TabStrip2 = Named(new QTabBar(client), "TabStrip2");
    TabStrip2->setExpanding(false);
    BuildPatternPanel(client);

    cmdHelp = Button(client, "cmdHelp", "Help");
    cmdClose = Button(client, "cmdClose", "Close Window");
    cmdDisplaySwitch = Button(client, "cmdDisplaySwitch", "Toggle Display Area");
    // The three buttons overlap as designed; they are placed on a row of their own here.
    cmdHelp->hide();

    Timer1 = Named(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);
    // The timer repeats until its handler stops it. TabStrip1_Click also calls that handler
    // directly, which cancels a tick still to come.
    Timer2 = Named(new QTimer(this), "Timer2");
    Timer2->setInterval(2000);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });

    for (QFrame* f : {frmPies, frmDendro, frm3Dplot, frm2Dplot, frm6dplot, frmAdvanced}) {
        f->setFrameShape(QFrame::StyledPanel);
        f->installEventFilter(this);  // the views' pick reports
    }

    // Qt reports the click before the tab bar has changed its current tab, so the work is put off
    // until control returns to the event loop. The index is compared again there, in case the tab
    // did not become current. Listening for clicks instead of changes means that clicking the
    // current tab rebuilds its view, and that setting the tab in code runs nothing; SelectViewTab
    // therefore calls the handler itself.
    connect(TabStrip1, &QTabBar::tabBarClicked, this, [this](int index) {
        QTimer::singleShot(0, this, [this, index] {
            if (TabStrip1->currentIndex() == index) TabStrip1_Click();
        });
    });
    connect(cmdClose, &QPushButton::clicked, this, [this] { mnuClose_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { mnuHelpManual_Click(); });
    connect(cmdDisplaySwitch, &QPushButton::clicked, this, [this] { cmdDisplaySwitch_Click(); });
    // The activated signal comes from a choice by the user, even of the entry already shown, and
    // not from setCurrentIndex. That is why TabStrip1_Click calls cmbAdvanced_Click after setting
    // the index.
    connect(cmbAdvanced, qOverload<int>(&QComboBox::activated), this, [this] { cmbAdvanced_Click(); });
    connect(cmbFont, qOverload<int>(&QComboBox::activated), this, [this] { cmbFont_Click(); });
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this] { Combo1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Command1->hide();  // hidden as designed
    connect(lstDatasets, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lstDatasets_ItemClick(item); });
    ImageThumbnailCP1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Reports the current item rather than the whole selection, counted from 1; 0 says that there
    // is no current item.
    connect(ImageThumbnailCP1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndex current = ImageThumbnailCP1->currentIndex();
        ImageThumbnailCP1_Pick(current.isValid() ? current.row() + 1 : 0, 0);
    });
}

void multiDisplay2::BuildMenus() {
    // The menus come back by name, and at() throws for a name that is missing. Renaming a pop-up
    // in kMenus without changing it here therefore fails as soon as a window is constructed.
    std::map<std::string, QMenu*> menus = BuildMenuTable(kMenus, std::size(kMenus));
    mnuGraphClick = menus.at("mnuGraphClick");
    mnuReportClick = menus.at("mnuReportClick");
    mnuLogFileClick = menus.at("mnuLogFileClick");
    // The data-set pop-up has no rows in kMenus, so it is made here as an empty menu.
    mnuDataSetsClick = Named(new QMenu(this), "mnuDataSetsClick");
    // Commands that are not menu toggles lose their check box.
    for (const char* name : {"mnuShowThumbs", "mnuNewWindow", "mnuOpenNewResultsWindow", "mnuOffsetProfiles"})
        actions_.at(name)->setCheckable(false);

    mnuClose = Menu("mnuClose");
    mnuSaveAs = Menu("mnuSaveAs");
    mnuShowPseudoCells = Menu("mnuShowPseudoCells");
    mnuShowAmorph = Menu("mnuShowAmorph");
    mnuShowWellIdent = Menu("mnuShowWellIdent");
    mnuShowSampleImages = Menu("mnuShowSampleImages");
    mnuShowGraphicsToolbars = Menu("mnuShowGraphicsToolbars");
    mnuNewWindow = Menu("mnuNewWindow");
    // Stays hidden until Form_Load shows it.
    mnuNewWindow->setVisible(false);
    mnuOpenNewResultsWindow = Menu("mnuOpenNewResultsWindow");
    mnuRerunSelection = Menu("mnuRerunSelection");
    mnuRerunNoAmorph = Menu("mnuRerunNoAmorph");

    // The handler is copied into the connection, because it must outlive this function. Passing
    // the window as context ends the connection when the window goes.
    auto on = [this](const char* name, std::function<void()> handler) {
        connect(actions_.at(name), &QAction::triggered, this, [handler] { handler(); });
    };
    on("mnuClose", [this] { mnuClose_Click(); });
    on("mnuSaveAs", [this] { saveResultsArchive(); });
    on("mnuAbout", [this] { mnuAbout_Click(); });
    on("mnuHelpManual", [this] { mnuHelpManual_Click(); });
    on("mnuOpenNewResultsWindow", [this] { mnuOpenNewResultsWindow_Click(); });
    // A re-run closes this window, its menus with it: it starts once the menu that chose it is
    // done with its mouse event, not inside it.
    auto afterMenu = [this](const char* name, std::function<void()> handler) {
        connect(actions_.at(name), &QAction::triggered, this, [handler] { handler(); }, Qt::QueuedConnection);
    };
    afterMenu("mnuRerunNoAmorph", [this] { mnuRerunNoAmorph_Click(); });
    afterMenu("mnuRerunSelection", [this] { mnuRerunSelection_Click(); });
    on("mnuHidePatInfo", [this] { cmdDisplaySwitch_Click(); });
    on("mnuShowPseudoCells", [this] { TabStrip1_Click(); });
    on("mnuShowGraphicsToolbars", [this] { mnuShowGraphicsToolbars_Click(); });
    on("mnuShowThumbs", [this] { mnuShowThumbs_Click(); });
    on("mnuShowSampleImages", [this] { mnuShowSampleImages_Click(); });
    on("mnuListClusters", [this] { ListGroups(mTreeWindow != 0, true, true, false, false); });
    on("mnuExportClusters", [this] {
        // A tree window handle of 0 means that no dendrogram is on the screen, and the export
        // works from the one being shown. The check is made at the click, because the handle
        // changes with the tabs.
        if (mTreeWindow == 0) MsgBox("Sorry, this option is only available when the dendrogram tab is selected.");
        else ListGroups(true, false, false, false, true);
    });
    on("mnuCompareResults", [this] { mnuCompare_Click(); });
    on("mnuCopy", [this] { mnuCopy_Click(); });
    on("mnuCopyLogfile", [this] { mnuCopy_Click(); });
    on("mnuCopyReport", [this] { mnuCopy_Click(); });
    on("mnuCust3DPlot", [this] { mnuCust3DPlot_Click(); });
    // The commands that other parts of the window complete record that they were chosen.
    for (const auto& [name, action] : actions_) {
        // This list must keep step with the connections above: a command that is connected but not
        // named here would also record its click. It also holds names that this function does not
        // connect, such as mnuNewWindow and mnuEditPat, and those record nothing. An action that
        // opens a submenu is passed over, since it is not a command.
        static const char* const wired[] = {"mnuClose", "mnuSaveAs", "mnuAbout", "mnuHelpManual",
                                            "mnuOpenNewResultsWindow", "mnuRerunNoAmorph", "mnuRerunSelection",
                                            "mnuHidePatInfo", "mnuShowPseudoCells", "mnuShowGraphicsToolbars",
                                            "mnuShowThumbs", "mnuCust3DPlot", "mnuNewWindow",
                                            "mnuShowSampleImages", "mnuListClusters", "mnuExportClusters",
                                            "mnuCompareResults", "mnuCopy", "mnuCopyLogfile", "mnuCopyReport",
                                            "mnuEditPat", "mnuViewFrameImage", "mnuViewSampleImage"};
        bool handled = action->menu() != nullptr;
        for (const char* w : wired) handled = handled || name == w;
        if (handled) continue;
        // The text recorded is the action's name with a suffix: mnuPaste gives "mnuPaste_Click".
        const std::string call = name + "_Click";
        connect(action, &QAction::triggered, this, [this, call] { Record(call); });
    }
}

// Applies the layout, which is kept in twips, to the controls in pixels. It decides no main sizes
// itself, so code that changes the layout has to call it afterwards, as Form_Resize and
// cmdDisplaySwitch_Click do. placing_ is up for the whole pass, so that a layout request arriving
// meanwhile does not start another one from event().
void multiDisplay2::PlaceControls() {
    placing_ = true;
    // While the main window shows this window's menus, its own bar is hidden and takes no room.
    const int menuHeight = menuBar->isHidden() ? 0 : menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, width(), menuHeight);
    client->setGeometry(0, menuHeight, width(), height() - menuHeight);
    auto place = [this](QWidget* w, const TwipRect& r) {
        w->setGeometry(Px(r.left), Px(r.top), Px(r.width), Px(r.height));
    };
    const ResultsLayout& l = layout;
    place(lstDatasets, l.lstDatasets);
    // The strip gets a height of 360 twips instead of the layout's height, which also covers the
    // pages. That is 24 pixels at 15 twips to the pixel with no scaling, and the pages begin the
    // same 360 twips further down.
    place(TabStrip1, {l.TabStrip1.left, l.TabStrip1.top, l.TabStrip1.width, 360});
    // The pages lie on the tab strip's page area.
    for (std::size_t i = 0; i < Picture1.size(); ++i)
        place(Picture1[i], {l.TabStrip1.left + 120, l.TabStrip1.top + 360, l.Picture1[i].width, l.Picture1[i].height});
    place(frmPies, l.frmPies);
    lblPieWarning->setGeometry(Px(l.frmPies.left), Px(l.frmPies.top + l.frmPies.height), Px(l.frmPies.width), Px(300));
    place(frmDendro, l.frmDendro);
    place(frm3Dplot, l.frm3Dplot);
    place(frm2Dplot, l.frm2Dplot);
    place(frm6dplot, l.frm6dplot);
    place(frmAdvanced, l.frmAdvanced);
    place(grdResults, l.grdResults);
    place(AutoLogFile, l.AutoLogFile);
    // The page reaches from the top of its area down to the lower edge of the report pane, so the
    // pane keeps the offset it has in the layout.
    place(reportPage, {0, 0, l.ReportPane.width, l.ReportPane.top + l.ReportPane.height});
    cmbAdvanced->setGeometry(Px(120), Px(60), Px(3600), Px(330));
    Place6DSettings();
    lbl6Dinfo->setGeometry(Px(600), Px(l.frm6dplot.height - 360), Px(l.lbl6Dinfo.width), Px(300));
    place(ImageThumbnailCP1, {l.TabStrip1.left + 120, l.TabStrip1.top + 360, l.ImageThumbnailCP1.width,
                              l.ImageThumbnailCP1.height});
    place(TabStrip2, {l.TabStrip2.left, l.TabStrip2.top, l.TabStrip2.width, 360});
    // The panel sits below the data-set tabs that frame it.
    place(frmPatInfo, {l.frmPatInfo.left, l.TabStrip2.top + 360, l.frmPatInfo.width, l.frmPatInfo.height - 200});
    // The label area has no member of its own and is found by object name; if there is none by
    // that name, the step is left out.
    if (auto* info = frmPatInfo->findChild<QWidget*>("frmPatInfoLabels"))
        info->setGeometry(Px(120), Px(240), Px(4200), Px(l.frmPatInfo.height - 500));
    place(frmNewGraph, l.frmNewGraph);
    lblNumericFileInformation->setGeometry(Px(120), Px(240), Px(4200), Px(900));
    // The buttons sit side by side at the right end of the row just below the view tabs (the
    // data-set tabs' row while the panel shows), so the views, however tall, never cover them.
    const int buttonsTop = l.TabStrip1.top + l.TabStrip1.height + 5;
    const int right = l.TabStrip2.left + l.TabStrip2.width;
    // The larger of the designed width and the size hint is taken, so that a wide font does not
    // cut the caption off. The buttons are then set from the right: with the right edge at 1000
    // and widths of 150 and 100 pixels, the switch starts at 850 and the close button at 746,
    // which leaves 4 pixels between them.
    const int switchWidth = std::max(Px(l.cmdDisplaySwitch.width), cmdDisplaySwitch->sizeHint().width());
    const int closeWidth = std::max(Px(l.cmdClose.width), cmdClose->sizeHint().width());
    cmdDisplaySwitch->setGeometry(Px(right) - switchWidth, Px(buttonsTop), switchWidth, Px(l.cmdDisplaySwitch.height));
    cmdClose->setGeometry(Px(right) - switchWidth - closeWidth - 4, Px(buttonsTop), closeWidth, Px(l.cmdClose.height));
    frmPatInfo->setVisible(l.frmPatInfoVisible);
    TabStrip2->setVisible(l.TabStrip2Visible);
    ApplyGridWidths();
    // The panel and the buttons overlap other children of the client area, so they are brought to
    // the front after the placing.
    frmPatInfo->raise();
    cmdDisplaySwitch->raise();
    cmdClose->raise();
    placing_ = false;
}

bool multiDisplay2::event(QEvent* event) {
    // Re-placed only when the menu bar came or went (the main window lends or returns its menus).
    if (event->type() == QEvent::LayoutRequest && !placing_ &&
        client->y() != (menuBar->isHidden() ? 0 : menuBar->sizeHint().height()))
        PlaceControls();
    return QWidget::event(event);
}

void multiDisplay2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Works out a new layout for the current size. The window's pixels are turned into twips with
// mWinToVB, and layoutScale enlarges them where the window is smaller than the smallest design
// size.
void multiDisplay2::Form_Resize() {
    // Below the smallest size the layout is made at that size and drawn at the size there is.
    layoutScale = LayoutScale(width() * mWinToVB, height() * mWinToVB, 13000, 10000);
    // Rounding up keeps the result from dropping below the smallest size through a floating-point
    // remainder: 12999.9996 becomes 13000, where a plain cast would give 12999.
    const bool laidOut = LayoutOnResize(layout, static_cast<int>(std::ceil(width() * mWinToVB * layoutScale)),
                                        static_cast<int>(std::ceil(height() * mWinToVB * layoutScale)), mNumPatterns);
    PlaceControls();
    ShowSelectedPage();
    // The controls have been placed in either case. The views are rebuilt when the layout was
    // really made anew and Form_Load has run; before that there is no data to show.
    if (!laidOut || !loaded_) return;
    Step([this] { destroyAllViews(); });
    Step([this] { TabStrip1_Click(); });
}

// Serves both the button and the menu entry. The tick is therefore set from the layout and not
// from the click: the menu has already flipped its own tick, the button has not. setChecked does
// not raise the triggered signal, so the handler is not entered again. The views are remade
// because their frames may have changed size.
void multiDisplay2::cmdDisplaySwitch_Click() {
    Step([this] { ToggleDisplayArea(layout); });
    Step([this] { PlaceControls(); });
    Step([this] { Menu("mnuHidePatInfo")->setChecked(layout.frmPatInfoVisible); });
    Step([this] { destroyAllViews(); });
    Step([this] { TabStrip1_Click(); });
}

// ---------------------------------------------------------------- tabs and views

int multiDisplay2::SelectedViewTab() const { return TabStrip1->currentIndex() + 1; }

void multiDisplay2::SelectViewTab(int tab) {
    // Selecting a tab runs its click handler, as a click on it would.
    TabStrip1->setCurrentIndex(tab - 1);
    TabStrip1_Click();
}

void multiDisplay2::ShowSelectedPage() {
    // Tab numbers and page indexes part at the thumbnails: tab 4 is page 3, tab 5 has no page and
    // is given -1, tab 6 is page 4 and tab 10 is page 8. For -1 the loop below hides the pages and
    // the strip appears instead.
    static const int pageOfTab[] = {0, 1, 2, 3, -1, 4, 5, 6, 7, 8};
    const int tab = SelectedViewTab();
    const int page = tab >= 1 && tab <= 10 ? pageOfTab[tab - 1] : -1;
    for (std::size_t i = 0; i < Picture1.size(); ++i) Picture1[i]->setVisible(static_cast<int>(i) == page);
    ImageThumbnailCP1->setVisible(tab == 5);
    if (page >= 0) Picture1[static_cast<std::size_t>(page)]->raise();
    if (tab == 5) ImageThumbnailCP1->raise();
    cmdDisplaySwitch->raise();
    cmdClose->raise();
}

// Brings the window into the state the current tab needs. Menus and frames are first put into a
// common state, then the tab's own case switches on what it uses and creates its view. A click,
// SelectViewTab, a resize, the display toggle and an archive save lead here, often for the tab
// that is already open, so it must stand being repeated.
void multiDisplay2::TabStrip1_Click() {
    const int tab = SelectedViewTab();
    // Tabs 1 to 7 start with no view left over and with the first pattern back in the panel. The
    // grid, log and report tabs leave the existing views alive behind their pages.
    if (tab < 8) {
        Step([this] { destroyAllViews(); });
        Step([this] { Timer2_Timer(); });
    }
    Menu("mnuListMRPs")->setEnabled(false);
    Menu("mnuRerunMRPs")->setEnabled(false);
    // Elsewhere the two cluster commands depend on a group listing having been made; the
    // dendrogram tab enables them below in any case.
    Menu("mnuListClusters")->setEnabled(mGroupListing.size() > 1);
    Menu("mnuExportClusters")->setEnabled(Menu("mnuListClusters")->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{frmPies, frmDendro, frm3Dplot, frm2Dplot, frmAdvanced, lblPieWarning})
        w->hide();
    layout.lblPieWarningVisible = false;
    // Puts the pie frame back to its full designed size before displayPies runs, whatever the
    // previous display left.
    frmPies->resize(Px(layout.frmPies.width), Px(layout.frmPies.height));
    ShowSelectedPage();
    switch (tab) {
        case 1:
            frmPies->show();
            displayPies(nullptr);
            break;
        case 2:
            Menu("mnuListClusters")->setEnabled(true);
            Menu("mnuExportClusters")->setEnabled(true);
            frmDendro->show();
            displayDendrogram(nullptr, 0, 0.0f);
            break;
        case 3:
        case 4:
            Menu("mnuListMRPs")->setEnabled(true);
            Menu("mnuRerunMRPs")->setEnabled(true);
            (tab == 3 ? frm3Dplot : frm2Dplot)->show();
            if (tab == 3) displayMMDS(nullptr);
            else displayPCA(nullptr);
            break;
        case 6:
            frm6dplot->show();
            Show6DPage();
            break;
        case 7:
            // The page shows the view last chosen in the list; the scree plot before any choice.
            if (cmbAdvanced->currentIndex() < 0) cmbAdvanced->setCurrentIndex(mValidationViewIndex);
            frmAdvanced->show();
            cmbAdvanced_Click();
            break;
        case 8:
            grdResults->show();
            break;
        case 9:
            displayLogFile();
            // The log is for reading: the keys scroll it.
            AutoLogFile->setReadOnly(true);
            AutoLogFile->setFocus();
            break;
        case 10:
            ReportPane->setFocus();
            break;
        default:
            break;
    }
}

void multiDisplay2::destroyAllViews() { TearDownViews(); }

void multiDisplay2::Timer2_Timer() {
    showFirstPattern();
    Timer2->stop();
}

// The graph and the text are separate steps, so the sample's details still appear when its profile
// cannot be drawn.
void multiDisplay2::showFirstPattern() {
    Step([this] { FillGraph(1, 0, 0); });
    Step([this] { UpdatePatternInformation(1, 0); });
}

// The case numbers follow the order in which BuildControls fills the list. The choice is
// remembered after the view has been made, so one that throws is not kept as the view to come back
// to.
void multiDisplay2::cmbAdvanced_Click() {
    switch (cmbAdvanced->currentIndex()) {
    case 0: displayScreePlot(nullptr); break;
    case 1: displayMST(nullptr); break;
    case 2: displaySilhouettes(nullptr); break;
    case 3: displayFuzzyClusters(nullptr); break;
    case 4: displayParallelCoordinates(nullptr); break;
    case 5: displaySpaceExplorer(nullptr); break;
    default: break;
    }
    if (cmbAdvanced->currentIndex() >= 0) mValidationViewIndex = static_cast<std::int16_t>(cmbAdvanced->currentIndex());
}

void multiDisplay2::cmbFont_Click() { ReportPane->setFontFamily(cmbFont->currentText()); }

void multiDisplay2::Combo1_Click() {
    bool ok = false;
    // Text that is not a number leaves ok false, and such an entry, zero or a negative size leaves
    // the report's font as it is.
    const double size = Combo1->currentText().toDouble(&ok);
    if (ok && size > 0) ReportPane->setFontPointSize(size);
}

void multiDisplay2::Command1_Click() { LoadPatternLabels(); }

void multiDisplay2::LoadPatternLabels() {
    // The database is passed on when it holds records; otherwise a null pointer tells the reader
    // to manage with the folder alone.
    mPatternLabels = ReadPatternLabels(fileloc_trov, mSampleDB->count() > 0 ? mSampleDB.get() : nullptr);
}

void multiDisplay2::FillThumbnailStrip() {
    // A folder with one picture shows it: only an empty folder leaves the strip empty.
    FillThumbnailItems(*thumbnailModel, ThumbnailFiles(fileloc_trov));
    // Each item carries the name of its picture file in its user data, and the icon is loaded from
    // there.
    for (int r = 0; r < thumbnailModel->rowCount(); ++r)
        thumbnailModel->item(r)->setIcon(QIcon(thumbnailModel->item(r)->data(Qt::UserRole).toString()));
    if (thumbnailModel->rowCount() == 0) return;
    ImageThumbnailCP1->scrollTo(thumbnailModel->index(0, 0));
    ApplyThumbnailStripLook(*ImageThumbnailCP1);
    ApplyDendrogramColours();
}

// Scrolls to the last thumbnail and gives the strip the keyboard; the notified value is not used.
// Rows count from 0, so the last of 12 items is row 11.
void multiDisplay2::ImageThumbnailCP1_Notify(int /*value*/) {
    const int items = thumbnailModel->rowCount();
    if (items > 0) ImageThumbnailCP1->scrollTo(thumbnailModel->index(items - 1, 0), QAbstractItemView::PositionAtBottom);
    ImageThumbnailCP1->setFocus();
}

// ---------------------------------------------------------------- loading a run

void multiDisplay2::Form_Load() {
    // Raised first, because setDataSources tests it to load the form once and Form_Resize tests it
    // before it rebuilds views.
    loaded_ = true;
    Step([this] {
        // Both counts, the program's open results windows and the run's own, go up here and down
        // in Form_Unload. The close handler and the destructor call Form_Unload for a loaded
        // window alone, which keeps the two in balance.
        ++MultiRun().openResultsWindows;
        run_->WindowOpened();
    });
    Step([] { SetInitialParam1(7.51f, 0.98f, 0, 0, 0, 0, 0); });
    Step([this] { mnuNewWindow->setVisible(true); });
    Step([this] { LoadPatternLabels(); });
    Step([this] { reportPage->InitialiseReportPane(); });
    // Form_Resize multiplies pixels by this factor: at 15 twips to the pixel, a width of 1000 is
    // laid out as 15000 twips.
    Step([this] { mWinToVB = TwipsPerPixel(GetScreenDpi()); });
    Step([] {
        MDIMainValues().ZT_Report_EndTime = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toStdString();
    });
    // This reads whether a reference database is open, so setDataSources has to settle that before
    // it calls Form_Load.
    if (!mHaveReferenceDB)
        for (const char* name : {"mnuListMixtures", "mnuEditNearPhase", "mnuOverrideMixture", "mnuEditReference"})
            Menu(name)->setEnabled(false);
    Step([this] {
        mnuShowSampleImages->setChecked(frmOptionsInstance().chkGraphicViewer.Check() == 1);
        // With automatic images on, the button for viewing an image has nothing to add and is
        // disabled.
        cmdViewImage->setEnabled(!mnuShowSampleImages->isChecked());
    });
    // The member says the opposite of the setting: a setting of 0 gives 1, toolbars hidden, and
    // leaves the menu entry without a tick.
    mHideToolbars = Prefs().ShowOGLToolBars == 0 ? 1 : 0;
    mnuShowGraphicsToolbars->setChecked(mHideToolbars != 1);
    // A hint of 1 marks the third tab, 3D MMDS, and a larger one the fourth, 3D PCA; otherwise
    // neither gets the asterisks. They are appended to the caption, which is right because the
    // form is loaded once.
    const std::int16_t hint = CurrentClusterRunValues().clusterViewHint;
    if (hint == 1) TabStrip1->setTabText(2, TabStrip1->tabText(2) + " **");
    if (hint > 1) TabStrip1->setTabText(3, TabStrip1->tabText(3) + " **");
    Step([this] { Fill6DSettingLists(); });
    cmbSetting[0]->setCurrentIndex(0);
    // The second setting begins on the second entry, so that it differs from the first. With fewer
    // than two entries nothing is chosen.
    cmbSetting[1]->setCurrentIndex(cmbSetting[1]->count() > 1 ? 1 : -1);
    cmbSetting[2]->setCurrentIndex(0);
}

// Points the window at one data set of the run: choose the source, open its databases, load the
// form if that has not happened, then fill lists, grid, panel and menus. With switchOnly the two
// lists stay and the selection moves; without it they are rebuilt. Several cases return early and
// leave the remaining steps undone on purpose. An exception ends in a message and sets
// sourcesFailed_, which OpenRunResultsWindow asks for through sourcesFailed().
void multiDisplay2::setDataSources(std::int16_t dataSet, std::int16_t windowNo, bool& switchOnly, bool& /*reserved*/) {
    const RunDescription& run = run_->description();
    sourcesFailed_ = false;
    try {
        AskToSave = true;
        windowNumber = windowNo;
        mDataSet = dataSet;
        mClusterType = Prefs().ClusterType;
        const DataSourceChoice choice = ChooseDataSource(run, dataSet);
        fileloc_trov = choice.folder;
        fileloc_data = WithTrailingSeparator(fileloc_data);
        mCombinedDataset = choice.combined ? 1 : 0;
        mZTMode = DataSource = choice.runType;
        // Puts a fresh archive object in place before opening it, so after a failure the former
        // database is gone and the member still points to an object. A status other than 0 becomes
        // a SourceFailure and ends the whole operation.
        auto open = [](std::unique_ptr<DataArchive>& db, const std::string& file) {
            db = std::make_unique<DataArchive>();
            const std::int32_t status = db->OpenFile(file, true);
            if (status != 0) throw SourceFailure(status, "Cannot open the pattern database " + file + ".");
        };
        if (!choice.combined) {
            if (choice.runType == "AUTO") {
                open(mSampleDB, choice.sampleDatabase);
                // An archive object is made even if the run has no reference database. The pointer
                // is then not null when Form_Unload closes it, and mHaveReferenceDB says whether
                // there is something behind it.
                mReferenceDB = std::make_unique<DataArchive>();
                mHaveReferenceDB = false;
                if (!choice.referenceDatabase.empty()) {
                    open(mReferenceDB, choice.referenceDatabase);
                    mHaveReferenceDB = true;
                }
                fileloc_data = choice.dataLocation;
                mShiftCorrected = choice.shiftCorrected;
                Step([this] { ReadMatchingOffsets(); });
            } else {
                fileloc_data = choice.dataLocation;
            }
            mNumPatterns = static_cast<std::int16_t>(choice.sampleCount);
            if (choice.runType == "AUTO" && Prefs().ZTcreateThumbnails == 1) Step([this] { FillThumbnailStrip(); });
            // The form is loaded here and not earlier, because Form_Load reads the labels from the
            // folder and database chosen above and disables commands according to
            // mHaveReferenceDB.
            if (!loaded_) Form_Load();
            // If this reports false, the window stops on the dendrogram tab without filling the
            // lists or the grid. It does not count as a failure, and sourcesFailed_ stays false.
            if (!EnsureCleanDendrogram(fileloc_trov)) {
                SelectViewTab(2);
                return;
            }
        } else {
            if (choice.runType == "AUTO") {
                open(mSampleDB, choice.sampleDatabase);
                fileloc_data = choice.dataLocation;
            }
            mNumPatterns = static_cast<std::int16_t>(choice.sampleCount);
            mReferenceDB = std::make_unique<DataArchive>();
            mHaveReferenceDB = false;
            if (!loaded_) Form_Load();
        }

        // Finds the entry by the data-set number stored with it and not by its row, so the order
        // of the list does not matter.
        auto selectEntry = [this, dataSet] {
            for (int i = 0; i < lstDatasets->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = lstDatasets->topLevelItem(i);
                if (item->data(0, Qt::UserRole).toInt() == dataSet) {
                    lstDatasets->setCurrentItem(item);
                    item->setSelected(true);
                }
            }
        };
        if (switchOnly) {
            // Tabs are found by position: data set 2 needs at least three of them. With fewer, the
            // tab stays as it is.
            if (dataSet + 1 <= TabStrip2->count()) TabStrip2->setCurrentIndex(dataSet);
            selectEntry();
        } else {
            lstDatasets->clear();
            lstDatasets->setHeaderLabels({QString::fromStdString(DatasetColumnHeading())});
            lstDatasets->setColumnWidth(0, 2 * lstDatasets->width());
            for (const DatasetListEntry& e : DatasetListEntries(run)) {
                auto* item = new QTreeWidgetItem(lstDatasets, {QString::fromStdString(e.label)});
                item->setToolTip(0, QString::fromStdString(e.toolTip));
                item->setData(0, Qt::UserRole, e.slot);
                item->setCheckState(0, Qt::Unchecked);  // ticked for "Compare Results..."
            }
            selectEntry();
            while (TabStrip2->count() > 0) TabStrip2->removeTab(0);
            for (const DatasetTab& t : DatasetTabs(run)) TabStrip2->addTab(QString::fromStdString(t.caption));
            // A further window on another set: the tab over the sample panel names the set shown.
            if (dataSet + 1 <= TabStrip2->count()) TabStrip2->setCurrentIndex(dataSet);
            if (MDIMainValues().mode != "ViewArchive") RefreshDendrogramCopies(fileloc_trov);
        }

        const fs::path folder = fileloc_trov;
        std::error_code ec;
        // The index files are written when indexes.dat is missing, so existing ones are kept. With
        // the option off, the menu entry is disabled and dendrogram_index.dat is removed from the
        // folder; the error_code form makes a missing file no error.
        if (Prefs().ZTextractWellIDs == 1) {
            if (!fs::exists(folder / "indexes.dat", ec)) Step([this] { WriteWellIndexFiles(); });
            mnuShowWellIdent->setEnabled(true);
        } else {
            mnuShowWellIdent->setEnabled(false);
            fs::remove(folder / "dendrogram_index.dat", ec);
        }
        // A data set without a label gets an empty one, which fails the comparison below.
        // SignalTest depends on that: it reads the label by index without checking the range
        // again.
        const std::string label = static_cast<std::size_t>(dataSet) < run.dataTypeLabel.size()
                                      ? run.dataTypeLabel[static_cast<std::size_t>(dataSet)]
                                      : std::string();
        if (Prefs().ZTwarnPoorData == 1 && mCombinedDataset == 0 && (label == "Raman" || label == "PXRD") &&
            !mSignalWarningGiven)
            SignalTest();

        Step([this] { FillResultsGrid(); });
        // These values belong to the data set on show, so they start afresh here even when the
        // window merely switches to another set.
        mGroupsPending = true;
        mShowImageInline = true;
        mUserModifiedTree = false;
        mUserTreeCutoff = 0;
        mValidationViewIndex = 0;
        mCycleCursor = 0;
        m6DSettings = {0, 1, 0};

        // The process's current folder stays; every file is named under fileloc_trov.
        if (!fs::is_directory(folder, ec))
            MsgBox("Sorry, TROV output directory cannot be located. Please try opening the database in manual mode.");

        // A matrix run is finished here, since it has no pattern records for the steps below. The
        // selection list is one longer than the number of patterns because patterns count from 1:
        // 40 patterns give 41 entries, and entry 0 belongs to none.
        if (mZTMode == "MATRIX") {
            for (int n = 1; n <= choice.sampleCount; ++n) ReadSampleInfo(SampleText{}, n, fileloc_trov, fileloc_data);
            if (mNumPatterns < 0) mNumPatterns = static_cast<std::int16_t>(mPatternLabels.size());
            mPatternSelected.assign(static_cast<std::size_t>(mNumPatterns > 0 ? mNumPatterns : 0) + 1, 0);
            return;
        }

        mCurrentPattern = mSampleDB->GetPattern(1);
        QTreeWidgetItem* current = lstDatasets->currentItem();
        setWindowTitle("Results Display - " + (current ? current->text(0) : QString()));
        const std::int32_t records = mSampleDB->count();
        // Too many records end the filling with a message but are not treated as a failed source,
        // so the window stays open with what has been filled so far.
        if (records > MaxPatterns()) {
            mHaveReferenceDB = false;
            MsgBox("Sorry, the sample database holds " + std::to_string(records) + " patterns, but at most " +
                   std::to_string(MaxPatterns()) + " can be displayed.");
            return;
        }
        mNumPatterns = static_cast<std::int16_t>(records);
        Step([this] { UpdatePatternInformation(1, 0); });
        Step([this] { FillGraph(1, 0, 0); });
        // For an empty sample database the one named by the run driver is tried. A status of 0 or
        // below with at least one record is accepted there; otherwise the display area is toggled.
        if (mNumPatterns < 1) {
            mSampleDB = std::make_unique<DataArchive>();
            const std::int32_t status = mSampleDB->OpenFile(MultiRun().autoRunDatabase, true);
            if (status <= 0 && mSampleDB->count() >= 1) mNumPatterns = static_cast<std::int16_t>(mSampleDB->count());
            else cmdDisplaySwitch_Click();
            return;
        }
        mPatternSelected.assign(static_cast<std::size_t>(mNumPatterns) + 1, 0);
        // With reference data the user may switch between real and pseudo cells, starting from the
        // real ones. Without it the entry is ticked and locked, and a pie.dat left in the folder
        // is removed.
        if (mHaveReferenceDB) {
            mnuShowPseudoCells->setChecked(false);
            mnuShowPseudoCells->setEnabled(true);
        } else {
            mnuShowPseudoCells->setChecked(true);
            mnuShowPseudoCells->setEnabled(false);
            fs::remove(folder / "pie.dat", ec);
        }
        // Both the MMDS and the PCA file are needed, as the one switch serves both 3D plots.
        mnuShowAmorph->setEnabled(fs::exists(folder / "mmds_na.dat", ec) && fs::exists(folder / "pca_na.dat", ec));
        if (MDIMainValues().ZT_DataSource == "DATABASE") {
            // Reading the samples lets events through, so this code could be entered again while
            // it is still at work; the test turns such a second call away. Events are handled at
            // every 200th position with user input left out, which keeps the window painting
            // without starting commands.
            if (IsBusy()) return;
            BusyScope busy(*this);
            ReadDatabaseSampleInfo(*mSampleDB, fileloc_trov, fileloc_data, [](int position, int) {
                if (position % 200 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        }
    } catch (const SourceFailure& failure) {
        // This handler has to stand before the general one, since SourceFailure is itself a
        // std::exception. It shows the status on the first line and the description below it;
        // other exceptions are shown under the number 5.
        mHaveReferenceDB = false;
        sourcesFailed_ = true;
        MsgBox(std::to_string(failure.number) + "\n" + failure.what());
    } catch (const std::exception& failure) {
        mHaveReferenceDB = false;
        sourcesFailed_ = true;
        MsgBox("5\n" + std::string(failure.what()));
    }
}

// Looks for a poor signal in the sample records and reports it once. Without a message the flag
// stays down, so the next data set is tested too. Under a control file no box appears, as it would
// hold up the run, but the line still goes into the report.
void multiDisplay2::SignalTest() {
    const RunDescription& run = run_->description();
    const std::size_t i = static_cast<std::size_t>(mDataSet);
    const bool mask = i < run.processingOptions.size() && run.processingOptions[i].maskRegions == 1;
    const auto message = SignalTestMessage(SignalRecordsOf(*mSampleDB), mDataSet, run.dataTypeLabel[i], mask);
    if (!message) return;
    if (!MultiRun().haveControlFile) MsgBox(*message);
    WriteReportLine(true, false, *message, false, 0);
    mSignalWarningGiven = true;
}

// Disabling the client area and the menu bar keeps commands out while the window can still
// repaint. Qt stacks override cursors, so each call needs exactly one EndBusy; holding a BusyScope
// takes care of that on early returns as well.
void multiDisplay2::BeginBusy() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    client->setEnabled(false);
    menuBar->setEnabled(false);
}

void multiDisplay2::EndBusy() {
    client->setEnabled(true);
    menuBar->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- commands

SaveOutcome multiDisplay2::saveResultsArchive() {
    // A dendrogram changed on the screen (a cut set anew, a tree edited) and not yet saved is
    // asked about first ("Save changes to dendrogram?"), so that the archive holds what the
    // window shows; the page comes back on the tree the archive holds.
    const bool changed = mTreeWindow > 0 && IsOGLWindowModified(mTreeWindow) != 0;
    if (changed) {
        // The question is a command on the stack: an end asked meanwhile waits for its answer
        // rather than close the window under it (and ask again), then keeps what it says.
        const bool endBefore = ProgramEndAsked();
        {
            BusyScope asking(questionOnStack_);
            Step([this] { TearDownViews(); });
        }
        // Gives way if the end of the program was asked for while the question was up. An end
        // asked before it does not stop the save, because then this is the save made on the way
        // out.
        if (!endBefore && ProgramEndAsked()) return SaveOutcome::NotAsked;
    }
    const SaveOutcome outcome = SaveResultsArchiveOf(run_->outputFolder().string());
    // Both reminders of an unsaved tree are cleared on a successful save; after any other outcome
    // they stay for Form_Unload to act on.
    if (outcome == SaveOutcome::Saved) treeChangeUnarchived_ = reclusteredTreeUnasked_ = false;
    // The views were taken down for the question, so the page is built again, unless the window is
    // already closing.
    if (changed && !unloaded_) Step([this] { TabStrip1_Click(); });
    return outcome;
}

void multiDisplay2::KeepChangedDendrogram() {
    const std::string folder = run_->outputFolder().string();
    const fs::path archive = UnpackedArchiveOf(folder);
    // The name comes from the archive being viewed: "runA.zip" leads to "runA with changed
    // dendrogram". Without a known archive it begins with "results".
    const std::string stem = (archive.empty() ? std::string("results") : archive.stem().string()) + " with changed dendrogram";
    const KeptArchive kept = KeepAsArchive(folder, stem);
    // Cleared once the copy has been attempted without an exception, so the same change is not
    // kept twice. An empty archive name in the result means that nothing was written, and the
    // message is then shown as a warning.
    treeChangeUnarchived_ = false;
    const std::string said = ChangedDendrogramKeptText(kept, archive);
    std::cerr << said << "\n";
    MsgBox(said, MsgStyle::OKOnly | (kept.archive.empty() ? MsgStyle::Exclamation : MsgStyle::Information));
}

void multiDisplay2::mnuOpenNewResultsWindow_Click() {
    QTreeWidgetItem* item = lstDatasets->currentItem();
    if (!item || item->text(0).isEmpty() || item->text(0) == "None") return;
    // The limit counts the window about to open: with three open, 3 + 1 is below 5 and a fourth is
    // made; with four open, 4 + 1 reaches 5 and is refused.
    if (MultiRun().openResultsWindows + 1 >= 5) {
        MsgBox("Sorry, only a maximum of four seperate windows can be displayed at once.");
        return;
    }
    // The new window shares this window's run object, so the run's folder is not up for deletion
    // until the last of them closes. The window number is worked out before setDataSources raises
    // the count: with one window open, the new one is number 2.
    auto* window = new multiDisplay2(run_);
    bool switchOnly = false, reserved = false;
    window->setDataSources(static_cast<std::int16_t>(item->data(0, Qt::UserRole).toInt()),
                           static_cast<std::int16_t>(MultiRun().openResultsWindows + 1), switchOnly, reserved);
    MDIMain::Instance().ShowChild(window);
}

void multiDisplay2::mnuClose_Click() {
    // The views go first, while the frames they lie in still exist.
    Step([this] { destroyAllViews(); });
    UnloadForm(this);
}

// Fills the grid with the correlation matrix: settle the number of patterns, collect the titles,
// read correlations.txt, then hand the lot to the model. The table is hidden meanwhile, and every
// way out has to show it again. Titles survive a failed read, so the user still sees which
// patterns were meant.
void multiDisplay2::FillResultsGrid() {
    BusyScope busy(*this);
    grdResults->hide();
    const fs::path folder = fileloc_trov;
    std::error_code ec;
    const bool database = mSampleDB->count() != 0 && mZTMode != "MATRIX";
    // Without database records the number of patterns is the number of rows in this file, so
    // nothing can be shown if it is missing.
    if (!database && !fs::exists(folder / "correlations.txt", ec)) {
        MsgBox("Error 53\nFile not found: " + (folder / "correlations.txt").string());
        grdResults->show();
        return;
    }
    const int n = database ? mSampleDB->count() : CountMatrixRows(folder / "correlations.txt");
    // Pattern numbers are 16-bit: a larger matrix is one the window cannot hold.
    const bool countFits = n <= INT16_MAX;
    // Count and labels come from the folder's files when there is no database to ask. A matrix of
    // up to 32767 rows fits the 16-bit pattern numbers; one of 32768 skips this part and ends in
    // the memory message below.
    if (!database && countFits) {
        mNumPatterns = static_cast<std::int16_t>(n);
        mPatternLabels = ReadLabelsFile(folder / "labels.dat", n, mLabelsFromFile);
        mShownLabels = NamesAsGiven(folder, false, mPatternLabels);
        // The copy is made once, before the well index files are written, so labels_old.dat keeps
        // the labels as they first were. On later visits it exists and this part is skipped.
        if (mLabelsFromFile && !fs::exists(folder / "labels_old.dat", ec)) {
            fs::copy_file(folder / "labels.dat", folder / "labels_old.dat", fs::copy_options::overwrite_existing, ec);
            Step([this] { WriteWellIndexFiles(); });
            // The well labels may have taken the labels' place.
            mShownLabels = NamesAsGiven(folder, false, mPatternLabels);
        }
    }
    std::vector<std::string> records;
    if (mZTMode != "MATRIX" && countFits) {
        records.reserve(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) records.push_back(mSampleDB->itemName(i));
    }
    const std::vector<std::string>& shown = database ? mPatternLabels : mShownLabels;
    std::vector<std::string> header = countFits ? GridHeader(records, shown, n) : std::vector<std::string>();
    if (!header.empty()) header.erase(header.begin());  // "Rank:" is the corner's
    CorrelationMatrix matrix;
    MatrixReadStatus status = MatrixReadStatus::Ok;
    try {
        // A count that does not fit is sent the same way as a failed allocation, so both end with
        // the titles shown and one message.
        if (!countFits) throw std::bad_alloc();
        status = ReadSquareMatrix(folder / "correlations.txt", n, matrix, mGridCellLimit);
    } catch (const std::bad_alloc&) {
        // The titles stay, without rows and without colours.
        gridModel->ShowResults(CorrelationMatrix(), std::move(header), {});
        SetGridWidths(ResultsGridWidths(layout.grdResults.width, countFits ? n : 0, 0));
        MsgBox("Warning: Due to memory limitations, unable to display the entire numerical results matrix.");
        grdResults->show();
        return;
    }
    if (status != MatrixReadStatus::Ok) {
        // A missing or short matrix is an error: the titles stay, no row comes in.
        gridModel->ShowResults(CorrelationMatrix(), std::move(header), {});
        SetGridWidths(ResultsGridWidths(layout.grdResults.width, n, 0));
        MsgBox(status == MatrixReadStatus::Missing
                   ? "Error 53\nFile not found: " + (folder / "correlations.txt").string()
                   : std::string("Error 62\nInput past end of file"));
        grdResults->show();
        return;
    }
    std::vector<std::string> rows(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i - 1);
        // A row is titled by its database record or, for a matrix run, by its label. If that is
        // empty it gets its number, so an unnamed seventh row reads "7".
        std::string name = mZTMode != "MATRIX" ? records[k] : (k < shown.size() ? shown[k] : "");
        rows[k] = name.empty() ? std::to_string(i) : name;
    }
    std::optional<GridBands> bands;
    // Four thresholds divide the values into five colours. The bands are given to the model when
    // highlighting is on and the number of patterns is below the limit in the settings; otherwise
    // the optional stays empty and the cells are not coloured.
    if (Prefs().MTcolouHighlightOn == 1 && mNumPatterns < Prefs().MatrixHighlightMax) {
        GridBands b;
        const float thresholds[4] = {Prefs().MTcolouHighlightNumber2, Prefs().MTcolouHighlightNumber3,
                                     Prefs().MTcolouHighlightNumber4, Prefs().MTcolouHighlightNumber5};
        const std::int32_t colours[5] = {Prefs().MTcolouHighlightColour1, Prefs().MTcolouHighlightColour2,
                                         Prefs().MTcolouHighlightColour3, Prefs().MTcolouHighlightColour4,
                                         Prefs().MTcolouHighlightColour5};
        for (int k = 0; k < 4; ++k) b.thresholds[k] = thresholds[k];
        for (int k = 0; k < 5; ++k) b.colours[k] = static_cast<std::uint32_t>(colours[k]);
        bands = b;
    }
    // The matrix and both title lists are moved into the model and must not be used after this
    // call.
    gridModel->ShowResults(std::move(matrix), std::move(header), std::move(rows), bands);
    SetGridWidths(ResultsGridWidths(layout.grdResults.width, n, n));
    grdResults->show();
}

// Starts a new selection with each click. A title clears the flags and does no more, a diagonal
// cell shows its one pattern, and any other cell marks the patterns of its row and column and
// shows them together. Graph, text and caption are separate steps, so one that fails leaves the
// others working.
void multiDisplay2::grdResults_Click(int row, int col, int mouseRow, int mouseCol) {
    std::fill(mPatternSelected.begin(), mPatternSelected.end(), std::int16_t{0});
    const GridClickKind kind = ClassifyGridClick(mouseRow, mouseCol, row, col);
    if (kind == GridClickKind::ClearOnly) return;
    QAction* pattern = Menu("mnuPattern");
    if (kind == GridClickKind::Diagonal) {
        Step([&] {
            gridToolTip = DiagonalToolTip(row, gridModel->CellText(row, 0));
            grdResults->setToolTip(QString::fromStdString(gridToolTip));
        });
        Step([&] { FillGraph(row, 0, 0); });
        Step([&] { UpdatePatternInformation(row, 0); });
        Step([&] {
            frmPatInfo->setTitle(QString::fromStdString(DiagonalCaption(row)));
            if (pattern) pattern->setEnabled(true);
        });
        return;
    }
    Step([&] {
        // The bounds are tested because setDataSources can return before it sizes the list, and a
        // click may then name a pattern the list does not hold.
        if (row < static_cast<int>(mPatternSelected.size())) mPatternSelected[static_cast<std::size_t>(row)] = 1;
        if (col < static_cast<int>(mPatternSelected.size())) mPatternSelected[static_cast<std::size_t>(col)] = 1;
    });
    QAction* shift = Menu("mnuShowCalcXShift");
    // The shifted display needs both the menu tick and a run that was shift corrected. Otherwise
    // the row's pattern is drawn first and the column's is added to that graph, so the order of
    // the two steps matters.
    if (!(shift && shift->isChecked()) || !mShiftCorrected) {
        Step([&] {
            gridToolTip = PairToolTip(row, gridModel->CellText(row, 0), col, gridModel->CellText(0, col));
            grdResults->setToolTip(QString::fromStdString(gridToolTip));
        });
        Step([&] { FillGraph(row, 0, -1); });
        Step([&] { AddSelectedPattern(col); });
    } else {
        Step([&] { showShiftedPair(row, col); });
    }
    Step([&] {
        QTreeWidgetItem* current = lstDatasets->currentItem();
        const std::string dataSet = current ? current->text(0).toStdString() : std::string();
        frmPatInfo->setTitle(QString::fromStdString(PairCaption(row, col, dataSet, gridModel->CellText(row, col))));
        // The Pattern menu works on a single pattern, so it is off while a pair is shown and comes
        // back with a click on the diagonal.
        if (pattern) pattern->setEnabled(false);
    });
}

// Button 2 is the right one. The grid borrows the log page's pop-up menu, so the entries for
// printing and saving the log are disabled and the one for the difference plot is shown before it
// opens.
void multiDisplay2::grdResults_MouseDown(int button, int x, int y) {
    if (button != 2) return;
    Step([this] {
        for (const char* name : {"mnuPrintLogfile", "mnuSaveLogfile", "mnuPrintAllLogfile"}) Menu(name)->setEnabled(false);
        Menu("mnuShowDiffPlot")->setVisible(true);
        Menu("mnuDashDiffPlot")->setVisible(true);
    });
    Step([this, x, y] { mnuLogFileClick->popup(grdResults->viewport()->mapToGlobal(QPoint(x, y))); });
}

bool multiDisplay2::eventFilter(QObject* watched, QEvent* event) {
    // An event the base class has dealt with stops here; the rest must go on, or the whole program
    // would lose it.
    if (FilterViewEvent(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- closing

void multiDisplay2::closeDetachedViews() { CloseDetachedViews(); }

void multiDisplay2::askSaveReport() { reportPage->AskToSaveReport(1); }

// A window that was never loaded has no counts to give back and nothing to ask, so it skips
// Form_Unload. It is marked unloaded all the same, which stops the destructor from trying again.
void multiDisplay2::closeEvent(QCloseEvent* event) {
    if (!unloaded_ && loaded_) Form_Unload();
    unloaded_ = true;
    MarkUnloaded(this);
    event->accept();
}

// Takes the window down in a fixed order: counts, save question, views, dendrogram question, other
// windows, report, databases and at last the folder. Each part runs in its own step, so a failure
// does not keep the later ones from running. The flag goes up first, which keeps
// saveResultsArchive from rebuilding a page in a closing window and a further close from starting
// this again.
void multiDisplay2::Form_Unload() {
    unloaded_ = true;
    bool lastOfRun = false;
    Step([&] {
        --MultiRun().openResultsWindows;
        lastOfRun = run_->WindowClosed();
    });
    SaveOutcome outcome = SaveOutcome::NotAsked;
    // The question is for the last window of a run whose results are not yet in an archive. In the
    // other cases the outcome stays NotAsked.
    if (lastOfRun && AskToSave && !run_->showsAnArchive()) {
        Step([&] {
            const MsgAnswer answer = MsgBox(
                "Do you wish to save the results from the current run?\nThe results will be lost if you choose not to "
                "save!",
                MsgStyle::YesNo);
            // A No is the user's, at the program's end as at any time; only a question nobody
            // answered (closed by the end) keeps the results for whoever comes back.
            const bool nobody = ProgramEnding() && !LastMessageAnswered();
            // A Yes takes on whatever the save reports, and a No counts as Declined. If the box
            // was closed by the program's end without an answer, the results are kept, and the
            // outcome says whether that worked.
            outcome = answer == MsgAnswer::Yes ? saveResultsArchive()
                      : !nobody                ? SaveOutcome::Declined
                      : KeepResultsAtProgramEnd(run_->outputFolder().string()) ? SaveOutcome::Saved
                                                                              : SaveOutcome::NotSaved;
        });
    }
    // The views stay up until the save question is settled, because saveResultsArchive looks at
    // the live dendrogram for changes not yet saved.
    Step([this] { destroyAllViews(); });
    // A re-clustered tree is asked about as a tree changed on the screen is.
    if (run_->showsAnArchive() && reclusteredTreeUnasked_ && !treeChangeUnarchived_)
        Step([this] {
            treeChangeUnarchived_ = MsgBox("Save changes to dendrogram?", MsgStyle::YesNo | MsgStyle::Exclamation,
                                           "Dendrogram") == MsgAnswer::Yes;
        });
    reclusteredTreeUnasked_ = false;
    // The unpack folder goes with the window: a dendrogram change saved into it is kept where the
    // user finds it.
    if (run_->showsAnArchive() && treeChangeUnarchived_) Step([this] { KeepChangedDendrogram(); });
    // This closes the detached view windows of the whole program, not just those opened from this
    // window.
    Step([this] { closeDetachedViews(); });
    Step([] {
        if (AutoDB* autoDB = LoadedAutoDB()) UnloadForm(autoDB);
    });
    Step([] {
        for (QWidget* log : LoadedForms("frmLogFile")) UnloadForm(log);
    });
    Step([this] { askSaveReport(); });
    // The report pane is emptied once the report question has been answered.
    Step([this] { ReportPane->clear(); });
    Step([this] {
        // The databases are closed before the folder is dealt with, so that no file in it is still
        // held open.
        mSampleDB->CloseArchive();
        mKnownPhaseDB->CloseArchive();
        mReferenceDB->CloseArchive();
    });
    // Comes last because the steps above may still read the folder or save from it. The decision
    // takes in whether this was the run's last window, whether a re-run is under way and how the
    // save question ended.
    if (ShouldDeleteRunFolder(lastOfRun, Program().RerunAnalysis, outcome))
        Step([this] { run_->DeleteOutputFolder(); });
}

// The driver's values are stored before the window is made, since setDataSources falls back on
// autoRunDatabase and SignalTest asks for haveControlFile while it is loading.
void OpenDriverRunResults(const RunDescription& run, bool madeByProgram, const RunDriverValues& values) {
    MultiRun().haveControlFile = values.haveControlFile;
    MultiRun().autoRunDatabase = values.autoRunDatabase;
    OpenRunResultsWindow(MakeResultsRun(run, madeByProgram));
}

// Opens a window on the run's first data set and shows it in the main window. The result is null
// when an archive's data could not be opened, so callers have to test it. A live run with failed
// sources keeps its window, and the user has by then seen the message.
multiDisplay2* OpenRunResultsWindow(std::shared_ptr<ResultsRun> run) {
    auto* window = new multiDisplay2(run);
    bool switchOnly = false, reserved = false;
    window->setDataSources(0, 0, switchOnly, reserved);
    // An archive whose data cannot be opened shows nothing: the window and the unpack folder go,
    // and the main window stays (unless the program is ending meanwhile).
    if (window->sourcesFailed() && run->showsAnArchive()) {
        // close() comes before delete so that the window is unloaded in the usual order, and the
        // destructor then finds that done. The folder goes last, when nothing in the window uses
        // it any more.
        window->close();
        delete window;
        run->DeleteOutputFolder();
        if (!ProgramEnded()) MDIMain::Instance().show();
        return nullptr;
    }
    MDIMain::Instance().ShowChild(window);
    return window;
}

}  // namespace trov::app
