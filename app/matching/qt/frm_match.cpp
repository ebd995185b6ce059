/*
 * Runs the window that compares one sample pattern with the patterns of a database and shows the
 * outcome in a grid and as curves. After construction, setDataSources must supply the sample and
 * the database; its first call also runs Load. A matching command gathers the controls into an
 * input record, passes it to a calculation, then stores the returned records in mResults and the
 * table in results, and GridChanged refreshes the view. last_thing_done and mHaveResults tell
 * later commands what the grid holds. Grid rows count from 1, with 0 for the header, while the Qt
 * model counts from 0.
 */
#include "app/matching/qt/frm_match.h"

#include "app/core/patterns_at_one_x.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/core_gui/grid_copy.h"
#include "app/core_gui/menu_controls.h"
#include "app/database/pattern_editor.h"
#include "app/matching/command_progress.h"
#include "app/matching/cross_validation.h"
#include "app/matching/match_all.h"
#include "app/matching/match_window.h"
#include "app/matching/number_text.h"
#include "app/matching/peak_matching.h"
#include "app/matching/qt/frm_match_all_opts.h"
#include "app/matching/qt/frm_rank_weighting.h"
#include "app/matching/qt/match_grid_model.h"
#include "app/matching/rank_weights.h"
#include "app/matching/single_match.h"
#include "app/options/current_options.h"
#include "app/shell/mdi_main.h"
#include "graph/graph.h"
#include "platform/prompter.h"
#include "platform/qt/print_rich_text.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// Sizes are kept in twips and turned into pixels only where Qt needs them: the normal grid height
// of 1815 twips becomes 121 pixels.
constexpr int kTwipsPerPixel = 15;
constexpr int kGridHeightTwips = 1815;
// The red component sits in the lowest byte here, the reverse of the usual RRGGBB notation.
constexpr std::int32_t kRed = 0x0000FF;
constexpr const char* kResultsTip = "Click here to toggle the results pane size.";

// Integer division drops the remainder, so 500 twips give 33 pixels.
int Pixels(int twips) { return twips / kTwipsPerPixel; }

// Hands back the same pointer with its own type, so that a control can be created, named and
// stored in its member in one expression.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The width is in pixels, not twips, and is only an upper bound: the layout may still make the box
// narrower.
QLineEdit* Box(QWidget* parent, const char* name, const char* text, int width = 48) {
    auto* box = Named(new QLineEdit(text, parent), name);
    box->setMaximumWidth(width);
    return box;
}

// The number of the current match-all limit; the first update of any window gives a limit that
// was never set 1000.
std::int16_t MatchAllLimit() {
    // Zero stands for a limit that was never set. The 1000 is written back to the shared setting,
    // so later calls read it from there.
    if (EditionPatternLimit() == 0) SetEditionPatternLimit(1000);
    return EditionPatternLimit();
}

// A step of a command that must not stop the command when it fails.
template <class F> void Try(F&& step) {
    // Any exception ends the step at the line that threw it and goes no further. Callers therefore
    // wrap steps that must not depend on one another in separate calls, and code after the call
    // has to cope with a step that was only half done.
    try {
        std::forward<F>(step)();
    } catch (...) {
    }
}

}  // namespace

// What a long command tells the window while it runs.
class frmMatch::Progress : public CommandProgress {
public:
    // Holds a plain reference to the window, so it must not outlive it; the commands create it as
    // a local variable for the length of one run.
    explicit Progress(frmMatch& window) : w_(window) {}
    void Status(const std::string& text) override { w_.lblStatus->setText(ToQString(text)); }
    void Begin(std::int32_t maximum) override {
        // The range always spans at least two values, even for a maximum of 0 or 1, but in that
        // case the bar stays hidden. A maximum of 50 gives a visible bar from 1 to 50, a maximum
        // of 1 a hidden one from 1 to 2.
        w_.pbProgress->setRange(1, std::max(maximum, 2));
        w_.pbProgress->setValue(1);
        w_.pbProgress->setVisible(maximum > 1);
    }
    void Step(std::int32_t value) override {
        // A position outside the range given to Begin is dropped, so the bar keeps its last value.
        if (value >= w_.pbProgress->minimum() && value <= w_.pbProgress->maximum()) w_.pbProgress->setValue(value);
    }
    void End() override { w_.pbProgress->hide(); }
    // Lets the window repaint during a long run, but also delivers clicks and key presses.
    // Handlers can therefore be entered in the middle of a command, which is why the matching
    // commands and closeEvent test IsBusy first.
    void Yield() override { QCoreApplication::processEvents(); }

private:
    frmMatch& w_;
};

frmMatch::frmMatch(QWidget* parent) : QWidget(parent) {
    setObjectName("frmMatch");
    setWindowTitle("Match Pattern");
    // Until setDataSources brings a real sample, an empty pattern stands in, so code that
    // dereferences mSample needs no null test.
    mSample = std::make_shared<Pattern>();
    // The order of the three calls matters: BuildMenus fills the menu bar made by BuildControls,
    // and ConnectCommands uses the controls and actions of both.
    BuildControls();
    BuildMenus();
    ConnectCommands();
}

frmMatch::~frmMatch() {
    // An exception that left a destructor would end the program, so it is stopped here.
    try {
        Unload();
    } catch (...) {
    }
}

QSize frmMatch::sizeHint() const {
    // 9735 by 10000 twips, no taller than the screen.
    int height = Pixels(10000);
    // The wished height is 666 pixels; a screen with only 600 usable pixels brings it down to 600.
    if (const QScreen* s = screen()) height = std::min(height, s->availableGeometry().height());
    return QSize(Pixels(11400), height);
}

// ---- Building the window

void frmMatch::BuildControls() {
    menuBar = Named(new QMenuBar(this), "menuBar");

    // Adding the first tab makes it current and raises currentChanged. The signal is connected
    // later, in ConnectCommands, so tbsSwitch_Click does not run before both pages exist.
    tbsSwitch = Named(new QTabBar(this), "tbsSwitch");
    tbsSwitch->addTab("Pattern Matching");
    tbsSwitch->addTab("Quantitative Analysis");
    tbsSwitch->setExpanding(false);
    picSwitch[0] = BuildMatchPage();
    picSwitch[1] = BuildQuantPage();
    auto* pages = new QGridLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    // Both pages lie in the same cell of the layout, and tbsSwitch_Click shows one of them at a
    // time.
    pages->addWidget(picSwitch[0], 0, 0);
    pages->addWidget(picSwitch[1], 0, 0);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(tbsSwitch);
    auto* pageFrame = Named(new QFrame(this), "picSwitchFrame");
    pageFrame->setFrameShape(QFrame::StyledPanel);
    pageFrame->setLayout(pages);
    left->addWidget(pageFrame, 1);

    Frame1 = Named(new QGroupBox("Information", this), "Frame1");
    lblDB = Named(new QLabel("(Unknown)", Frame1), "lblDB");
    lblPatName = Named(new QLabel("(Unknown)", Frame1), "lblPatName");
    for (QLabel* l : {lblDB, lblPatName}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setMinimumWidth(60);
    }
    cmdEdit = Named(new QPushButton("Edit...", Frame1), "cmdEdit");
    auto* info = new QGridLayout(Frame1);
    info->addWidget(new QLabel("Current Database:", Frame1), 0, 0);
    info->addWidget(lblDB, 1, 0, 1, 2);
    info->addWidget(new QLabel("Pattern:", Frame1), 2, 0);
    info->addWidget(lblPatName, 3, 0, 1, 2);
    info->addWidget(cmdEdit, 4, 1, Qt::AlignRight);
    info->setRowStretch(5, 1);
    info->setColumnStretch(0, 1);
    Frame1->setMaximumWidth(Pixels(3600));

    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(Frame1);

    auto* resultsLabel = Named(new QLabel("Results:", this), "Label4");
    lblStatus = Named(new QLabel("Ready.", this), "lblStatus");
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release and calls
    // lblStatus_Click.
    lblStatus->installEventFilter(this);
    pbProgress = Named(new QProgressBar(this), "pbProgress");
    pbProgress->setTextVisible(false);
    pbProgress->setMaximumHeight(14);
    pbProgress->hide();
    auto* status = new QHBoxLayout;
    status->addWidget(resultsLabel);
    status->addWidget(lblStatus, 1);
    status->addWidget(pbProgress, 1);

    grdResults = Named(new QTableView(this), "grdResults");
    // The model presents the table held in results and does not notice changes by itself:
    // GridChanged must follow a change of the whole table, RowChanged a change of one row.
    model_ = new MatchGridModel(results, this);
    model_->SetBaseFont(grdResults->font());
    grdResults->setModel(model_);
    grdResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdResults->setSelectionMode(QAbstractItemView::SingleSelection);
    grdResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResults->setWordWrap(false);
    grdResults->setContextMenuPolicy(Qt::CustomContextMenu);
    grdResults->verticalHeader()->hide();
    grdResults->verticalHeader()->setDefaultSectionSize(grdResults->fontMetrics().height() + 6);
    grdResults->horizontalHeader()->setSectionsClickable(true);
    grdResults->horizontalHeader()->setHighlightSections(false);
    grdResults->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // In a Qt item view the mouse events arrive at the viewport, not at the view itself. The
    // filters on the grid's and the header's viewport let eventFilter record the cell under the
    // mouse.
    grdResults->viewport()->installEventFilter(this);
    grdResults->horizontalHeader()->viewport()->installEventFilter(this);
    SetGridHeight(kGridHeightTwips);

    cmdDrag = Named(new QPushButton(this), "cmdDrag");
    cmdDrag->setToolTip(kResultsTip);
    cmdDrag->setFixedHeight(8);
    cmdDrag->setCursor(Qt::SizeVerCursor);
    // A click on the size bar must not take the keyboard focus away from the grid or a text box.
    cmdDrag->setFocusPolicy(Qt::NoFocus);

    Graph1 = Named(new trov::graph::Graph(this), "Graph1");
    Graph1->AllowDrags(true);
    Graph1->Title("");  // the placed graph stores no title
    Graph1->setMinimumHeight(120);

    cmdSave_res = Named(new QPushButton("Save Results", this), "cmdSave_res");
    cmdPrint = Named(new QPushButton("Print...", this), "cmdPrint");
    cmdHelp = Named(new QPushButton("Help", this), "cmdHelp");
    cmdClose = Named(new QPushButton("Close", this), "cmdClose");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSave_res);
    buttons->addWidget(cmdPrint);
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdClose);

    // The logo and the sine helper are no part of the layout: the logo is hidden at load, the
    // helper lies outside the window's visible area.
    picLogo = Named(new QLabel(this), "picLogo");
    picLogo->hide();
    cmdCalcOffset = Named(new QPushButton("CalcOffset", this), "cmdCalcOffset");
    cmdCalcOffset->setGeometry(-20000, -20000, 80, 24);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(top);
    layout->addLayout(status);
    layout->addWidget(grdResults);
    layout->addWidget(cmdDrag);
    // Only the graph has a stretch factor, and the grid has a fixed height, so extra window height
    // goes to the graph.
    layout->addWidget(Graph1, 1);
    layout->addLayout(buttons);
}

QWidget* frmMatch::BuildMatchPage() {
    auto* page = Named(new QWidget(this), "picSwitch");
    // Both pages have the same object name and are told apart by this property, which equals the
    // index of their tab.
    page->setProperty("index", 0);
    cmdMatch1 = Named(new QPushButton("&Match", page), "cmdMatch1");
    cmdMatchAll = Named(new QPushButton("Match All", page), "cmdMatchAll");
    cmdCompare = Named(new QPushButton("Match &Peak...", page), "cmdCompare");
    cmdCrossVal = Named(new QPushButton("Cross Validate", page), "cmdCrossVal");
    cmdCrossVal->setToolTip("Compare the columns of the match-all table with one another");
    chkRange2 = Named(new QCheckBox("Limit x-axis range to between", page), "chkRange2");
    // These two boxes mirror txtMinRange and txtMaxRange on the other page through the connections
    // made in ConnectCommands.
    txtMinRange2 = Box(page, "txtMinRange2", "0", 64);
    txtMaxRange2 = Box(page, "txtMaxRange2", "180", 64);
    offset_check2 = Named(new QCheckBox("Refine linear/non-linear shift (slow)", page), "offset_check2");
    offset_check2->setProperty("index", 1);
    txtMatch_offset = Box(page, "txtMatch_offset", "0.4");

    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {cmdMatch1, cmdMatchAll, cmdCompare, cmdCrossVal}) commands->addWidget(b);
    commands->addStretch(1);
    auto* range = new QHBoxLayout;
    range->addWidget(chkRange2);
    range->addWidget(txtMinRange2);
    range->addWidget(new QLabel("and", page));
    range->addWidget(txtMaxRange2);
    range->addWidget(new QLabel("degrees", page));
    range->addStretch(1);
    auto* offsets = new QHBoxLayout;
    offsets->addWidget(offset_check2);
    offsets->addWidget(txtMatch_offset);
    offsets->addStretch(1);

    auto* weights = Named(new QGroupBox("Rank Weightings:", page), "fraWeights");
    lblWeightSpear = Named(new QLabel("1.00", weights), "lblWeightSpear");
    lblWeightPara = Named(new QLabel("1.00", weights), "lblWeightPara");
    lblWeightKS = Named(new QLabel("1.00", weights), "lblWeightKS");
    lblWeightPP = Named(new QLabel("1.00", weights), "lblWeightPP");
    cmdApplyCoeffs = Named(new QPushButton("&Set...", weights), "cmdApplyCoeffs");
    auto* w = new QHBoxLayout(weights);
    const std::pair<const char*, QLabel*> labels[] = {
        {"Spearman:", lblWeightSpear}, {"Parametric:", lblWeightPara}, {"Kol-Smir:", lblWeightKS}, {"Para Pks:", lblWeightPP}};
    for (const auto& [caption, value] : labels) {
        w->addWidget(new QLabel(caption, weights));
        w->addWidget(value);
        w->addSpacing(6);
    }
    w->addStretch(1);
    w->addWidget(cmdApplyCoeffs);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(commands);
    layout->addLayout(range);
    layout->addLayout(offsets);
    layout->addWidget(weights);
    layout->addStretch(1);
    return page;
}

QWidget* frmMatch::BuildQuantPage() {
    auto* page = Named(new QWidget(this), "picSwitch");
    page->setProperty("index", 1);
    cmdOffset = Named(new QPushButton("&Calculate", page), "cmdOffset");
    cmdResidual = Named(new QPushButton("Residual...", page), "cmdResidual");
    cmdMissing = Named(new QPushButton("missing phases?", page), "cmdMissing");
    chkRange = Named(new QCheckBox("Limit x-axis range to between", page), "chkRange");
    txtMinRange = Box(page, "txtMinRange", "0", 64);
    txtMaxRange = Box(page, "txtMaxRange", "180", 64);
    offset_check1 = Named(new QCheckBox("Refine linear/non-linear shift (slow)", page), "offset_check1");
    txtSet_Offset1 = Box(page, "txtSet_Offset1", "0.4");
    // Despite its name, a tick here means exclusion: cmdOffset_Click passes the state on as
    // in.exclude. The four threshold boxes can be edited only while it is ticked.
    ckInclude = Named(new QCheckBox("E&xclude patterns with:", page), "ckInclude");
    txtKS_include = Box(page, "txtKS_include", "0.20", 40);
    txtSpear_include = Box(page, "txtSpear_include", "0.20", 40);
    txtSpear_include->setToolTip("Default is 0.2");
    txtPP_include = Box(page, "txtPP_include", "0.20", 40);
    txtPara_include = Box(page, "txtPara_include", "0.20", 40);
    chkInvert = Named(new QCheckBox("Invert", page), "chkInvert");
    chkScale = Named(new QCheckBox("Scale Graphs", page), "chkScale");

    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {cmdOffset, cmdResidual, cmdMissing}) commands->addWidget(b);
    commands->addStretch(1);
    commands->addWidget(chkInvert);
    commands->addWidget(chkScale);
    auto* range = new QHBoxLayout;
    range->addWidget(chkRange);
    range->addWidget(txtMinRange);
    range->addWidget(new QLabel("and", page));
    range->addWidget(txtMaxRange);
    range->addWidget(new QLabel("degrees", page));
    range->addStretch(1);
    auto* offsets = new QHBoxLayout;
    offsets->addWidget(offset_check1);
    offsets->addWidget(txtSet_Offset1);
    offsets->addStretch(1);
    // The check box on a line of its own and the four thresholds two by two under it, so that
    // the page's width never squeezes the caption under the boxes.
    auto* thresholds = new QGridLayout;
    thresholds->addWidget(ckInclude, 0, 0, 1, 5);
    // This is the order on the page. Where the thresholds are filled and read, in
    // ApplyMatchSettings and cmdOffset_Click, the order is Spearman, Parametric, Kol-Smir, Para
    // Pks.
    const std::pair<const char*, QLineEdit*> boxes[] = {
        {"Kol-Smir <", txtKS_include}, {"Spearman <", txtSpear_include}, {"Para Pks <", txtPP_include},
        {"Parametric <", txtPara_include}};
    for (int k = 0; k < 4; ++k) {
        // Two label and box pairs go on each row below the check box: k = 1 lands in row 1 with
        // its label in column 2 and its box in column 3, k = 2 starts row 2 in column 0.
        const int row = 1 + k / 2, column = 2 * (k % 2);
        auto* label = new QLabel(boxes[k].first, page);
        label->setIndent(column == 0 ? 20 : 10);
        thresholds->addWidget(label, row, column);
        thresholds->addWidget(boxes[k].second, row, column + 1);
    }
    // Column 4 holds no threshold control and takes the spare width, which keeps the pairs
    // together at the left.
    thresholds->setColumnStretch(4, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(commands);
    layout->addLayout(range);
    layout->addLayout(offsets);
    layout->addLayout(thresholds);
    layout->addStretch(1);
    return page;
}

void frmMatch::BuildMenus() {
    // The action is passed as a reference to the member, so the helper can store what it creates;
    // the later code enables and connects the actions through these members.
    auto menu = [this](QAction*& control, const char* name, const char* caption) {
        return AddMenuControl(*menuBar, control, name, caption);
    };
    auto item = [](QMenu* m, QAction*& control, const char* name, const char* caption, const char* shortcut = "",
                   bool enabled = true) { return AddMenuItem(*m, control, name, caption, shortcut, enabled); };

    QMenu* file = menu(mnuFile, "mnuFile", "&File");
    item(file, mnunewDB, "mnunewDB", "New Database...", "Ctrl+N");
    item(file, mnuOpenDB, "mnuOpenDB", "Open...", "Ctrl+O");
    item(file, mnuDefaultDB, "mnuDefaultDB", "Open Default", "Ctrl+D");
    item(file, itmClose, "itmClose", "Close Window", "Ctrl+W");
    file->addSeparator();
    item(file, mnuImportPats, "mnuImportPats", "Import Patterns...", "", false);
    item(file, itmSave, "itmSave", "Save Results...", "Ctrl+S");
    item(file, mnucompact, "mnucompact", "Save Copy of Database...", "", false);
    item(file, mnuRefresh, "mnuRefresh", "Refresh", "", false);
    file->addSeparator();
    QMenu* recent = file->addMenu("Recent Databases");
    recent->setObjectName("mnuRecent");
    // The member keeps the action that opens the submenu, and CreateRecentDBList gets back to the
    // menu through its menu() call.
    mnuRecent = recent->menuAction();
    mnuRecent->setObjectName("mnuRecent");
    // The first entry exists from the start with index 0 and no text. CreateRecentDBList gives it
    // a name and adds further entries as needed.
    QAction* first = recent->addAction("");
    first->setObjectName("itmRecent");
    first->setProperty("index", 0);
    connect(first, &QAction::triggered, this, [] { MDIMain::Instance().itmRecent_Click(0); });
    itmRecent.push_back(first);
    file->addSeparator();
    item(file, itmExit, "itmExit", "Exit", "Ctrl+Q");

    QMenu* edit = menu(mnuEdit, "mnuEdit", "&Edit");
    item(edit, itU, "itU", "Undo", "Ctrl+Z", false);
    edit->addSeparator();
    item(edit, itCut, "itCut", "Cut", "Ctrl+X", false);
    // Stays disabled until the user changes the selection in the grid; the selectionChanged
    // handler in ConnectCommands enables it.
    item(edit, itCopy, "itCopy", "Copy", "Ctrl+C", false);
    item(edit, itpaste, "itpaste", "Paste", "Ctrl+V", false);
    edit->addSeparator();
    item(edit, itmOptions, "itmOptions", "Options...");

    QMenu* tools = menu(mnuTools, "mnuTools", "&Tools");
    item(tools, itmMatch, "itmMatch", "Pattern Matching", "F1");
    item(tools, itmQuant, "itmQuant", "Quantitative Analysis", "F2");
    tools->addSeparator();
    item(tools, itmApplyProc, "itmApplyProc", "Apply Processing...", "", false);
    item(tools, itmMaskRegions, "itmMaskRegions", "Mask Regions...", "", false);

    QMenu* graph = menu(itmGraph, "itmGraph", "&Graph");
    item(graph, itmZoom, "itmZoom", "Reset View");
    item(graph, itmClearOverGraphs, "itmClearOverGraphs", "Clear Overlayed Graphs", "", false);
    graph->addSeparator();
    item(graph, itmprint, "itmprint", "Print...", "Ctrl+P");

    QMenu* pattern = menu(itmpat, "itmpat", "&Pattern");
    item(pattern, itmShowOverlaid, "itmShowOverlaid", "Overlay on Graph");
    item(pattern, itmShowDiff, "itmShowDiff", "Show Difference Plot");
    item(pattern, itmSHowPeaks, "itmSHowPeaks", "Show Peak Comparison");
    pattern->addSeparator();
    item(pattern, itmMark, "itmMark", "Mark/Unmark as Ignored");
    item(pattern, itmMarkAll, "itmMarkAll", "Mark/Unmark All Patterns as Ignored");
    pattern->addSeparator();
    item(pattern, itmEditPat2, "itmEditPat2", "Edit");
    item(pattern, itmMatchNew, "itmMatchNew", "Match");
    // The commands of this menu act on a row of the results, so it stays off until
    // EnableMatchControls finds mHaveResults set.
    itmpat->setEnabled(false);

    QMenu* window = menu(mnuWindow, "mnuWindow", "&Window");
    QAction* windowItem = window->addAction("xxx");
    windowItem->setObjectName("mnuWindowItems");
    windowItem->setProperty("index", 0);
    mnuWindowItems.push_back(windowItem);

    QMenu* help = menu(mnuHelp, "mnuHelp", "&Help");
    item(help, itmManual, "itmManual", "View Manual / Tutorial");
    item(help, mnuVCDManual, "mnuVCDManual", "View VCD Manual");
    // Hidden until Load has looked at the edition name.
    mnuVCDManual->setVisible(false);
    help->addSeparator();
    item(help, itmAbout, "itmAbout", "About ZenTROV");

    // This menu and mnuResults do not hang in the menu bar. Graph1_Click and GridRightClick open
    // them at the mouse position, and the window owns them as their parent.
    mnuGraph = Named(new QMenu("Popup", this), "mnuGraph");
    item(mnuGraph, itmZoomOut, "itmZoomOut", "Reset View");
    item(mnuGraph, itmClearGraphs, "itmClearGraphs", "Clear overlayed graphs");

    mnuResults = Named(new QMenu("Results", this), "mnuResults");
    item(mnuResults, itmShowOverlaid2, "itmShowOverlaid2", "Overlay on Graph");
    item(mnuResults, itmShowDifferencePlot, "itmShowDifferencePlot", "Show Difference Plot");
    item(mnuResults, itmShowPeakMatching, "itmShowPeakMatching", "Show Peak Comparison");
    mnuResults->addSeparator();
    item(mnuResults, itmIgnore, "itmIgnore", "Mark/Unmark this Pattern as Ignored");
    item(mnuResults, itmUseonly, "itmUseonly", "Mark/Unmark All Patterns as Ignored");
    mnuResults->addSeparator();
    item(mnuResults, itmEditPat, "itmEditPat", "Edit selected pattern");
    item(mnuResults, itmMatchPar, "itmMatchPar", "Match against selected pattern");
}

void frmMatch::ConnectCommands() {
    // The lambda drops the arguments of the signal, such as the checked state, so that handlers
    // without parameters fit. Naming the window as the context ends the connection when the window
    // is destroyed.
    auto on = [this](auto* sender, auto signal, void (frmMatch::*handler)()) {
        connect(sender, signal, this, [this, handler] { (this->*handler)(); });
    };
    for (auto [button, handler] : {std::pair{cmdMatch1, &frmMatch::cmdMatch1_Click},
                                   std::pair{cmdMatchAll, &frmMatch::cmdMatchAll_Click},
                                   std::pair{cmdCompare, &frmMatch::cmdCompare_Click},
                                   std::pair{cmdCrossVal, &frmMatch::cmdCrossVal_Click},
                                   std::pair{cmdApplyCoeffs, &frmMatch::cmdApplyCoeffs_Click},
                                   std::pair{cmdOffset, &frmMatch::cmdOffset_Click},
                                   std::pair{cmdResidual, &frmMatch::cmdResidual_Click},
                                   std::pair{cmdMissing, &frmMatch::cmdMissing_Click},
                                   std::pair{cmdClose, &frmMatch::cmdClose_Click},
                                   std::pair{cmdHelp, &frmMatch::cmdHelp_Click},
                                   std::pair{cmdDrag, &frmMatch::cmdDrag_Click},
                                   std::pair{cmdEdit, &frmMatch::cmdEdit_Click},
                                   std::pair{cmdSave_res, &frmMatch::cmdSave_res_Click},
                                   std::pair{cmdPrint, &frmMatch::cmdPrint_Click},
                                   std::pair{cmdCalcOffset, &frmMatch::cmdCalcOffset_Click}})
        on(button, &QPushButton::clicked, handler);
    // Most results and graph commands exist twice, once in the menu bar and once in a popup menu,
    // and both entries lead to the same handler. A change to a handler therefore affects both
    // places.
    for (auto [action, handler] : {std::pair{itmClose, &frmMatch::cmdClose_Click},
                                   std::pair{itmSave, &frmMatch::cmdSave_res_Click},
                                   std::pair{itmExit, &frmMatch::itmExit_Click},
                                   std::pair{itCopy, &frmMatch::itCopy_Click},
                                   std::pair{itmZoom, &frmMatch::itmZoomOut_Click},
                                   std::pair{itmZoomOut, &frmMatch::itmZoomOut_Click},
                                   std::pair{itmClearOverGraphs, &frmMatch::itmClearGraphs_Click},
                                   std::pair{itmClearGraphs, &frmMatch::itmClearGraphs_Click},
                                   std::pair{itmprint, &frmMatch::cmdPrint_Click},
                                   std::pair{itmShowOverlaid, &frmMatch::itmShowOverlaid_Click},
                                   std::pair{itmShowOverlaid2, &frmMatch::itmShowOverlaid_Click},
                                   std::pair{itmShowDiff, &frmMatch::itmShowDifferencePlot_Click},
                                   std::pair{itmShowDifferencePlot, &frmMatch::itmShowDifferencePlot_Click},
                                   std::pair{itmSHowPeaks, &frmMatch::itmShowPeakMatching_Click},
                                   std::pair{itmShowPeakMatching, &frmMatch::itmShowPeakMatching_Click},
                                   std::pair{itmMark, &frmMatch::itmIgnore_Click},
                                   std::pair{itmIgnore, &frmMatch::itmIgnore_Click},
                                   std::pair{itmMarkAll, &frmMatch::itmUseonly_Click},
                                   std::pair{itmUseonly, &frmMatch::itmUseonly_Click},
                                   std::pair{itmEditPat, &frmMatch::itmEditPat_Click},
                                   std::pair{itmEditPat2, &frmMatch::itmEditPat2_Click},
                                   std::pair{itmMatchNew, &frmMatch::itmMatchNew_Click},
                                   std::pair{itmMatchPar, &frmMatch::itmMatchPar_Click}})
        on(action, &QAction::triggered, handler);
    connect(itmMatch, &QAction::triggered, this, [this] {
        tbsSwitch_Click();
        cmdMatch1_Click();
    });
    connect(itmQuant, &QAction::triggered, this, [this] {
        tbsSwitch_Click();
        cmdOffset_Click();
    });
    connect(mnunewDB, &QAction::triggered, this, [] { MDIMain::Instance().itmNewDatabase_Click(); });
    connect(mnuOpenDB, &QAction::triggered, this, [] { MDIMain::Instance().itmOpen_Click(); });
    connect(mnuDefaultDB, &QAction::triggered, this, [] { MDIMain::Instance().itmOpenDefault_Click(); });
    connect(itmOptions, &QAction::triggered, this, [] { MDIMain::Instance().itmOptions_Click(); });
    connect(itmManual, &QAction::triggered, this, [] { MDIMain::Instance().itmManual_Click(); });
    connect(mnuVCDManual, &QAction::triggered, this, [] { MDIMain::Instance().mnuVCDmanual_Click(); });
    connect(itmAbout, &QAction::triggered, this, [] { MDIMain::Instance().mnuAbout_Click(); });
    // Other windows open and close between two uses of the menu, so the list is brought up to date
    // each time just before it shows.
    connect(mnuWindow->menu(), &QMenu::aboutToShow, this, [this] {
        MDIMain& main = MDIMain::Instance();
        main.WindowMenuUpdate(this);
        main.ListChildWindows(mnuWindow->menu());
    });

    connect(tbsSwitch, &QTabBar::currentChanged, this, [this] { tbsSwitch_Click(); });

    // The controls of the two pages that stand for one value follow each other; a copy that
    // changes nothing raises nothing, so each pair settles after one exchange.
    auto mirrorCheck = [this](QCheckBox* from, QCheckBox* to, QLineEdit* lo, QLineEdit* hi) {
        // Each check box enables only the text boxes of its own page. Setting the partner raises
        // the partner's toggled signal, whose handler does the same for the other page.
        connect(from, &QCheckBox::toggled, this, [to, lo, hi](bool on) {
            to->setChecked(on);
            lo->setEnabled(on);
            hi->setEnabled(on);
        });
    };
    mirrorCheck(chkRange, chkRange2, txtMinRange, txtMaxRange);
    mirrorCheck(chkRange2, chkRange, txtMinRange2, txtMaxRange2);
    auto mirrorText = [this](QLineEdit* from, QLineEdit* to) {
        connect(from, &QLineEdit::textChanged, this, [to](const QString& text) {
            // Besides ending the exchange, the test protects the box being typed in: setText would
            // move its cursor to the end.
            if (to->text() != text) to->setText(text);
        });
    };
    mirrorText(txtMinRange, txtMinRange2);
    mirrorText(txtMinRange2, txtMinRange);
    mirrorText(txtMaxRange, txtMaxRange2);
    mirrorText(txtMaxRange2, txtMaxRange);
    connect(ckInclude, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit* box : {txtKS_include, txtSpear_include, txtPP_include, txtPara_include}) box->setEnabled(on);
    });
    connect(offset_check1, &QCheckBox::toggled, txtSet_Offset1, &QLineEdit::setEnabled);
    connect(offset_check2, &QCheckBox::toggled, txtMatch_offset, &QLineEdit::setEnabled);

    // Model row 0 is grid row 1, hence the added 1 here and in the two connections for double
    // click and context menu.
    connect(grdResults, &QTableView::clicked, this,
            [this](const QModelIndex& index) { GridClick(index.row() + 1, index.column()); });
    connect(grdResults, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { GridDoubleClick(index.row() + 1, index.column()); });
    // A click on a header section is passed on as a click in grid row 0, which GridClick takes as
    // a request to sort.
    connect(grdResults->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { GridClick(0, column); });
    connect(grdResults, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = grdResults->indexAt(at);
        if (index.isValid()) GridRightClick(index.row() + 1, index.column());
    });
    // The header row is the grid's row 0: the right button opens the same menu there.
    QHeaderView* header = grdResults->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint& at) {
        const int column = header->logicalIndexAt(at);
        if (column >= 0) GridRightClick(0, column);
    });
    // Copy waits for the user's first change of the selection, not the window's own.
    connect(grdResults->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!selecting_) itCopy->setEnabled(true);
    });

    connect(Graph1, &trov::graph::Graph::Click, this, &frmMatch::Graph1_Click);
    connect(Graph1, &trov::graph::Graph::Drag, this, &frmMatch::Graph1_Drag);
}

// ---- Public operations

void frmMatch::setDataSources(std::shared_ptr<Pattern>& sample, std::shared_ptr<DataArchive>& database,
                              short& sampleIndex) {
    // A null sample is replaced by an empty pattern, which keeps mSample from being null.
    mSample = sample ? sample : std::make_shared<Pattern>();
    mDatabase = database;
    mSampleIndex = sampleIndex;
    // Gives the sample a scale factor of 1 when it has none, before anything is drawn.
    if (mSample->item("Scale Factor").deref().isNull()) mSample->item("Scale Factor", Variant::I2(1));
    // Load runs once, on the first call, and takes captions and button states from mSample and
    // mDatabase, so both must be set by now.
    if (!loaded_) Load();
    ShowSamplePattern();
    if (mDatabase) {
        BusyScope busy(*this);
        Progress progress(*this);
        const std::int32_t n = mDatabase->count();
        // A database with a single pattern or none shows no progress bar.
        if (n > 1) progress.Begin(n);
        // The window's load and the hand-over both clear every mark: one walk does both.
        PrepareRecordsForMatching(*mDatabase, [&](int position, int) {
            progress.Step(position);
            // Handing control to the event loop for every record would slow the walk down. With
            // every 200th, 1000 records give the window five chances to repaint.
            if (position % 200 == 0) progress.Yield();
        });
        // The walk has just cleared the marks on the records, and the list of exclusions kept
        // between analyses has to be emptied with them.
        quantSession.excluded.clear();
        progress.End();
    }
    mMissingChecked = false;
    // The code tells what was done last: 1 for a single match, 3 for a quantitative analysis, 5
    // for a match-all table in the grid. Saving, scaling, cross validation and the clearing of
    // overlays depend on it.
    last_thing_done = 1;
}

void frmMatch::CreateRecentDBList() {
    const std::vector<std::string> recent = RecentDatabases();
    QMenu* menu = mnuRecent->menu();
    // At most four names are used, and k counts from 1 while both vectors count from 0. Existing
    // entries get only a new text, so the method can run again without doubling the menu.
    for (std::size_t k = 1; k <= recent.size() && k <= 4; ++k) {
        if (recent[k - 1].empty()) continue;
        // An empty name is skipped without an entry, so one later name may need several. With one
        // entry present, an empty second name and a filled third, the loop adds entries 1 and 2,
        // and only entry 2 gets a text.
        while (itmRecent.size() < k) {
            const int index = static_cast<int>(itmRecent.size());
            QAction* element = menu->addAction("");
            element->setObjectName("itmRecent");
            element->setProperty("index", index);
            // The index is captured by value, since the local variable is gone when the entry is
            // clicked.
            connect(element, &QAction::triggered, this, [index] { MDIMain::Instance().itmRecent_Click(index); });
            itmRecent.push_back(element);
        }
        itmRecent[k - 1]->setText(ToQString(recent[k - 1]));
    }
}

// ---- Load, state of the commands, pages

void frmMatch::Load() {
    loaded_ = true;
    MDIMain::Instance().CreateWindowMenu(mnuWindow->menu(), mnuWindowItems);
    // The entries are connected after CreateWindowMenu, which is given the list. Entry 0 gets no
    // handler from this loop.
    for (std::size_t i = 1; i < mnuWindowItems.size(); ++i) {
        const int index = static_cast<int>(i);
        connect(mnuWindowItems[i], &QAction::triggered, this, [index] { MDIMain::Instance().HitWindowMenu(index); });
    }
    CreateRecentDBList();
    mResultsPaneEnlarged = false;
    results.ShowNone();
    // The table was just emptied, so the view must be told before anything else reads the grid.
    GridChanged();
    // Taken from the options at load. cmdOffset_Click passes this stored number on, while it reads
    // the matching options afresh for each run.
    mComponentCount = ComponentCount(CurrentMatchingOptions());
    savedResults = false;
    SetGridHeight(kGridHeightTwips);
    mnuVCDManual->setVisible(EditionName() == "TROV-1D VCD");
    mHaveResults = false;
    picLogo->hide();
    // Must come before ApplyMatchSettings, which turns these weights into the label texts.
    RankWeights = StartupRankWeights();
    cmdCompare->setEnabled(false);
    ApplyMatchSettings();
    EnableMatchControls(true);

    setWindowTitle(ToQString(MatchWindowCaption(*mSample)));
    const std::string file = mDatabase ? mDatabase->fileName() : std::string();
    lblDB->setText(ToQString(DatabaseLabel(file)));
    // The tooltip holds the full file name, whatever the label itself shows.
    lblDB->setToolTip(ToQString(file));
    const std::string name = mSample->ChemicalName();
    lblPatName->setText(ToQString(PatternLabel(name)));
    lblPatName->setToolTip(ToQString(name));
    tbsSwitch_Click();
}

// ResetMatchSettings: the weight labels, the range boxes and the exclusion thresholds.
void frmMatch::ApplyMatchSettings() {
    // Runs at load and again after the rank weights change. The second case also rewrites the
    // threshold boxes, so values typed there are replaced by those that ResetMatchSettings
    // returns.
    const MatchSettingsTexts t = ResetMatchSettings(RankWeights, *mSample, CurrentMatchingOptions());
    QLabel* labels[4] = {lblWeightSpear, lblWeightPara, lblWeightKS, lblWeightPP};
    for (std::size_t k = 0; k < 4; ++k) labels[k]->setText(ToQString(t.weightLabels[k]));
    // A missing text leaves the box as it is. A new text also reaches the box on the other page
    // through the mirror connections.
    if (t.minRange) txtMinRange->setText(ToQString(*t.minRange));
    if (t.maxRange) txtMaxRange->setText(ToQString(*t.maxRange));
    // The order of this list must match that of t.thresholds, and it differs from the order of the
    // boxes on the page.
    QLineEdit* boxes[4] = {txtSpear_include, txtPara_include, txtKS_include, txtPP_include};
    for (std::size_t k = 0; k < 4; ++k) boxes[k]->setText(ToQString(t.thresholds[k]));
}

// Works out the state of the controls from the flags, the check boxes and the database. It has to
// be called again after mHaveResults, last_thing_done or the sample changes; passing false
// switches the commands off for a running command.
void frmMatch::EnableMatchControls(bool enabled) {
    const bool hasProfile = !mSample->profile().deref().isNull();
    for (QPushButton* b : {cmdHelp, cmdEdit, cmdClose, cmdDrag, cmdPrint, cmdSave_res, cmdOffset, cmdApplyCoeffs})
        b->setEnabled(enabled);
    // A single match needs the profile of the sample, so an empty pattern keeps the button off.
    cmdMatch1->setEnabled(enabled && hasProfile);
    const std::int32_t count = mDatabase ? mDatabase->count() : 0;
    // The limit itself is still allowed: with a limit of 1000, a database of 1000 patterns keeps
    // the button on and one of 1001 turns it off. Without a database the count is 0.
    cmdMatchAll->setEnabled(enabled && count <= MatchAllLimit());
    cmdCompare->setEnabled(enabled && mHaveResults);
    cmdCrossVal->setEnabled(enabled);
    txtMinRange->setEnabled(enabled && chkRange->isChecked());
    txtMaxRange->setEnabled(enabled && chkRange->isChecked());
    txtMinRange2->setEnabled(enabled && chkRange2->isChecked());
    txtMaxRange2->setEnabled(enabled && chkRange2->isChecked());
    for (QLineEdit* box : {txtKS_include, txtSpear_include, txtPP_include, txtPara_include})
        box->setEnabled(enabled && ckInclude->isChecked());
    txtMatch_offset->setEnabled(enabled && offset_check2->isChecked());
    txtSet_Offset1->setEnabled(enabled && offset_check1->isChecked());
    // Scaling and the residual belong to a quantitative analysis, so both controls are available
    // only while that was the last thing done.
    chkScale->setEnabled(enabled && last_thing_done == 3);
    cmdResidual->setEnabled(enabled && last_thing_done == 3);
    itmpat->setEnabled(mHaveResults);
}

void frmMatch::tbsSwitch_Click() {
    // Follows the tab bar and does not change it, so it can also be called without a click, as
    // Load does to set the first state. The page that is not selected is both hidden and disabled.
    const int selected = tbsSwitch->currentIndex();
    for (int k = 0; k < 2; ++k) {
        picSwitch[k]->setEnabled(k == selected);
        picSwitch[k]->setVisible(k == selected);
    }
}

void frmMatch::BeginBusy() {
    EnableMatchControls(false);
    // Qt keeps override cursors on a stack, so each call here needs exactly one EndBusy, or the
    // wait cursor stays for the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void frmMatch::EndBusy() {
    QApplication::restoreOverrideCursor();
    pbProgress->hide();
    // The states are worked out from the flags as they stand now, so a command has to set
    // mHaveResults and last_thing_done before its busy time ends.
    EnableMatchControls(true);
}

// ---- Window events

void frmMatch::closeEvent(QCloseEvent* event) {
    // A command that is running keeps its window.
    if (IsBusy()) {
        event->ignore();
        return;
    }
    hide();
    Unload();
    QWidget::closeEvent(event);
}

// Only sets a flag, so it does no harm that closeEvent and the destructor both call it.
void frmMatch::Unload() { unloaded_ = true; }

void frmMatch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // New column widths can show or hide scroll bars and so lead to another resize; the flag stops
    // the method from entering itself.
    if (resizing_) return;
    resizing_ = true;
    // Since Try swallows a failure, the flag is always cleared on the next line. Left set, it
    // would stop the columns from following the window.
    Try([&] { LayoutGridColumns(); });
    resizing_ = false;
}

bool frmMatch::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (watched == lblStatus && type == QEvent::MouseButtonRelease) {
        lblStatus_Click();
    } else if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove) &&
               (watched == grdResults->viewport() || watched == grdResults->horizontalHeader()->viewport())) {
        // The position is relative to the viewport, which is what indexAt and logicalIndexAt
        // expect.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (watched == grdResults->viewport()) {
            const QModelIndex index = grdResults->indexAt(at);
            // The place of the mouse is remembered for menu commands such as itmEditPat_Click,
            // which run after the mouse event is over. An empty area of the grid gives -1, the
            // header gives row 0.
            mouseRow_ = index.isValid() ? index.row() + 1 : -1;
            mouseColumn_ = index.isValid() ? index.column() : -1;
        } else {
            mouseRow_ = 0;
            mouseColumn_ = grdResults->horizontalHeader()->logicalIndexAt(at);
        }
    }
    // The filter only looks on: it passes the event to the base class and does not consume it, so
    // selection and sorting still work.
    return QWidget::eventFilter(watched, event);
}

// ---- Small commands

void frmMatch::cmdClose_Click() {
    if (IsBusy()) return;
    // The exceptions thrown inside are the way to stay open: they skip the hiding and closing at
    // the end, and Try swallows them without a message.
    Try([&] {
        if (mHaveResults && addedSimPhase) {
            const MsgAnswer answer =
                MsgBox("A simulated phase was calculated; would you like to permanently add it to the database?",
                       MsgStyle::YesNoCancel);
            if (answer == MsgAnswer::Cancel) throw std::runtime_error("stay");
            if (mDatabase && answer == MsgAnswer::No) {
                // Answering No takes the simulated phase out of the database again. ItemIndex
                // counts from 1, so a result of 0 or less means that the name is not there and
                // nothing is removed.
                const std::int32_t k = mDatabase->ItemIndex(mSimPhaseName);
                if (k > 0) mDatabase->RemoveItem(k);
                mDatabase->IsDirty = true;
            } else if (mDatabase && answer == MsgAnswer::Yes) {
                mDatabase->IsDirty = true;
                // The callback is optional and may be empty, so it is tested before the call.
                if (RefreshDatabaseWindow) RefreshDatabaseWindow();
            }
            // Cleared as soon as the question is settled. If the user cancels at the next question
            // and closes again later, this one is not repeated.
            addedSimPhase = false;
        }
        if (mHaveResults && !savedResults) {
            const MsgAnswer answer = MsgBox("Would you like to save your numerical results?", MsgStyle::YesNoCancel);
            if (answer == MsgAnswer::Cancel) throw std::runtime_error("stay");
            // Results that could not be saved keep the window, so that nothing is lost unasked.
            if (answer == MsgAnswer::Yes && (cmdSave_res_Click(), !savedResults)) throw std::runtime_error("stay");
        }
        hide();
        // In the main window's MDI area the surrounding subwindow has to be closed; without such a
        // parent the widget closes itself.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
        else close();
    });
}

void frmMatch::cmdHelp_Click() { MDIMain::Instance().itmManual_Click(); }

void frmMatch::cmdCompare_Click() { itmShowPeakMatching_Click(); }

void frmMatch::cmdCalcOffset_Click() {
    Try([&] {
        // The text is read with the user's decimal separator. Text that is no number gives no
        // value and leads to the message.
        const auto x = NumberFromText(FromQString(txtMatch_offset->text()), UserSeparator());
        if (!x) {
            MsgBox("Please enter a numerical value for the maximum offset.");
            return;
        }
        // The offset is in degrees and the sine needs radians: 0.4 degrees are 0.00698 radians,
        // and the message shows about 0.00698.
        const float v = static_cast<float>(std::sin(*x * 3.14159265 / 180.0));
        MsgBox(SingleText(v, UserSeparator()));
    });
}

void frmMatch::cmdDrag_Click() {
    if (!mResultsPaneEnlarged) {
        // From the normal 1815 twips the height goes to 3630, or 242 pixels. The way back uses the
        // constant, not half the height, so no rounding can build up.
        SetGridHeight(2 * gridHeightTwips_);
        mResultsPaneEnlarged = true;
    } else {
        SetGridHeight(kGridHeightTwips);
        mResultsPaneEnlarged = false;
    }
    // A taller pane may no longer need its vertical scroll bar, which changes the width the
    // columns can share.
    Try([&] { LayoutGridColumns(); });
}

void frmMatch::SetGridHeight(int twips) {
    gridHeightTwips_ = twips;
    // The pixel height is fixed so that the layout cannot stretch the grid; the twips are kept
    // apart for the doubling in cmdDrag_Click.
    grdResults->setFixedHeight(Pixels(twips));
}

void frmMatch::lblStatus_Click() { lblStatus->setText("Ready."); }

void frmMatch::cmdApplyCoeffs_Click() {
    if (IsBusy()) return;
    const std::array<std::string, 4> texts{FromQString(lblWeightSpear->text()), FromQString(lblWeightPara->text()),
                                           FromQString(lblWeightKS->text()), FromQString(lblWeightPP->text())};
    const std::optional<MatchResult> weights = EditRankWeights(this, texts);
    // No value means that the dialog gave no new weights, and everything stays as it was.
    if (!weights) return;
    // The dialog answers with a whole MatchResult, of which only the four weights are taken over.
    RankWeights.spearman = weights->spearman;
    RankWeights.parametric = weights->parametric;
    RankWeights.kolSmir = weights->kolSmir;
    RankWeights.paraPeaks = weights->paraPeaks;
    ApplyMatchSettings();
    // The table is built again from the records in mResults with the new weights, so no new
    // matching run is needed.
    if (mHaveResults) ShowMatchResults();
    EnableMatchControls(true);
}

// ---- Matching commands

void frmMatch::cmdMatch1_Click() {
    if (IsBusy() || !mDatabase) return;
    savedResults = false;
    SingleMatchInput in;
    in.sampleIndex = mSampleIndex;
    in.limitRange = chkRange2->isChecked();
    // These boxes belong to the other page, but the mirror connections keep both pairs equal, so
    // either pair gives the same text.
    in.minRangeText = FromQString(txtMinRange->text());
    in.maxRangeText = FromQString(txtMaxRange->text());
    in.refineOffsets = offset_check2->isChecked();
    in.maxShiftText = FromQString(txtMatch_offset->text());
    in.rankWeights = RankWeights;
    in.options = CurrentMatchingOptions();
    txtSet_Offset1->setEnabled(false);
    last_thing_done = 1;
    SingleMatchOutcome out;
    {
        BusyScope busy(*this);
        Progress progress(*this);
        out = RunSingleMatch(in, *mSample, *mDatabase, progress);
        // The run can return other range texts than it was given. A missing text leaves the box
        // alone.
        if (out.minRangeText) txtMinRange->setText(ToQString(*out.minRangeText));
        if (out.maxRangeText) txtMaxRange->setText(ToQString(*out.maxRangeText));
        if (out.untickQuantOffsets) offset_check1->setChecked(false);
        // The value is optional: when the outcome does not speak about results, the earlier state
        // stays.
        if (out.haveResults) mHaveResults = *out.haveResults;
        lblStatus->setText(ToQString(out.status));
        // Records, table and curves change together. The old overlays go too, because the rows
        // that carried their marks have been replaced; an outcome that is not shown leaves all of
        // this untouched.
        if (out.shown) {
            mResults = std::move(out.records);
            results.ShowList(std::move(out.table));
            GridChanged();
            ClearOverlays();
        }
    }
}

void frmMatch::cmdMatchAll_Click() {
    if (IsBusy() || !mDatabase) return;
    savedResults = false;
    MatchAllInput in;
    {
        // The dialog lives in a block of its own, so it is destroyed before the long run begins.
        // All that is needed from it is copied out first.
        frmMatchAllOpts dialog(this);
        dialog.exec();
        if (!dialog.success) return;
        mHighlightCutoff = dialog.highlt;
        const std::array<int, 4> ticks = dialog.Ticks();
        for (std::size_t k = 0; k < 4; ++k) in.tests[k] = static_cast<std::int16_t>(ticks[k]);
        in.weightTexts = dialog.WeightTexts();
    }
    in.highlightCutoff = mHighlightCutoff;
    // The weights come from the dialog, but the range and the shift option still come from the
    // match page of this window.
    in.limitRange = chkRange2->isChecked();
    in.minRangeText = FromQString(txtMinRange->text());
    in.maxRangeText = FromQString(txtMaxRange->text());
    in.refineOffsets = offset_check2->isChecked();
    in.matchAllLimit = MatchAllLimit();
    in.options = CurrentMatchingOptions();
    BusyScope busy(*this);
    Progress progress(*this);
    MatchAllOutcome out = RunMatchAll(in, *mDatabase, progress);
    // Only a table shown in the grid replaces what the window shows.
    if (out.output == MatchAllOutcome::Output::Grid) {
        FillMatrixGrid(out.table);
        cmdDrag_Click();
        mHaveResults = true;
        // This code opens the way for cmdCrossVal_Click, which works on the matrix in results, and
        // tells the save command what kind of table is shown.
        last_thing_done = 5;
        mResults = std::move(out.records);
        ClearOverlays();
    }
    if (!out.status.empty()) lblStatus->setText(ToQString(out.status));
}

void frmMatch::cmdCrossVal_Click() {
    // Cross validation compares the columns of the match-all table, so it does nothing unless that
    // table was the last thing produced.
    if (IsBusy() || last_thing_done != 5 || !mDatabase) return;
    // A failure leaves no message; what was written stays.
    try {
        const std::filesystem::path file = CrossValidationFile();
        // A return value of 0 stands for success, and only then is the path shown.
        if (CrossValidate(results.matrix(), mDatabase->count(), file) == 0)
            lblStatus->setText(ToQString("Cross-validation written to " + file.string()));
    } catch (...) {
    }
}

void frmMatch::cmdOffset_Click() {
    if (IsBusy() || !mDatabase) return;
    QuantInput in;
    in.sampleIndex = mSampleIndex;
    in.limitRange = chkRange->isChecked();
    in.minRangeText = FromQString(txtMinRange->text());
    in.maxRangeText = FromQString(txtMaxRange->text());
    in.fitOffsets = offset_check1->isChecked();
    in.offsetToleranceText = FromQString(txtSet_Offset1->text());
    in.exclude = ckInclude->isChecked();
    // The order is Spearman, Parametric, Kol-Smir, Para Pks, the same in which ApplyMatchSettings
    // fills the boxes.
    in.thresholdTexts = {FromQString(txtSpear_include->text()), FromQString(txtPara_include->text()),
                         FromQString(txtKS_include->text()), FromQString(txtPP_include->text())};
    in.invert = chkInvert->isChecked() ? 1 : 0;
    in.componentCount = mComponentCount;
    in.rankWeights = RankWeights;
    in.options = CurrentMatchingOptions();
    // Records that the callback has already put the outcome in the window. Without it the outcome
    // would be applied a second time after the run, and that would reset mMissingChecked and clear
    // the overlays again.
    bool applied = false;
    // Called from inside RunQuantitativeAnalysis, before it returns. The reference to the local
    // flag stays valid because the input record lives no longer than this method.
    in.missingPhaseCheck = [this, &applied](const QuantOutcome& outcome) {
        // The check looks at what the window shows; a check that already ran (the one that
        // started this analysis) stays used up for it.
        const bool checked = mMissingChecked;
        ApplyQuantOutcome(outcome);
        mMissingChecked = checked;
        applied = true;
        MissingPhaseCheck(outcome);
        // After the analysis's own run of the check the check is available again, unless that
        // run asks for the analysis once more.
        if (!rerunAnalysis_) mMissingChecked = false;
    };
    {
        BusyScope busy(*this);
        Progress progress(*this);
        const QuantOutcome out = RunQuantitativeAnalysis(in, *mSample, *mDatabase, quantSession, progress);
        if (out.untickInclude) ckInclude->setChecked(false);
        if (out.untickOffsets) offset_check1->setChecked(false);
        if (out.minRangeText) txtMinRange->setText(ToQString(*out.minRangeText));
        if (out.maxRangeText) txtMaxRange->setText(ToQString(*out.maxRangeText));
        // Covers the runs in which the missing-phase check was never called.
        if (out.shown && !applied) ApplyQuantOutcome(out);
        lblStatus->setText(ToQString(out.status));
    }
    // The second run has to wait until the busy scope has ended, since cmdOffset_Click returns at
    // once while the window is busy. Clearing the flag first keeps one request from starting more
    // than one further run.
    if (rerunAnalysis_) {
        rerunAnalysis_ = false;
        cmdOffset_Click();
    }
}

void frmMatch::ApplyQuantOutcome(const QuantOutcome& outcome) {
    // An outcome that is not to be shown leaves the earlier records and table in place. Otherwise
    // records and table are copied, since the caller still uses the outcome afterwards.
    if (!outcome.shown) return;
    savedResults = false;
    mResults = outcome.records;
    results.ShowList(outcome.table);
    GridChanged();
    mHaveResults = true;
    last_thing_done = 3;
    // A new analysis makes the missing-phase check available again. The callback in
    // cmdOffset_Click saves the flag before this call and puts it back.
    mMissingChecked = false;
    ClearOverlays();
}

// ---- Saving and printing

ReportHeader frmMatch::ReportHeaderValues() const {
    ReportHeader h;
    h.sampleChemicalName = mSample->ChemicalName();
    h.sampleFileName = mSample->fileName();
    h.databaseFile = mDatabase ? mDatabase->fileName() : std::string();
    h.minRangeText = FromQString(txtMinRange->text());
    h.maxRangeText = FromQString(txtMaxRange->text());
    return h;
}

void frmMatch::cmdSave_res_Click() {
    ShownResults shown;
    shown.haveResults = mHaveResults;
    shown.kind = last_thing_done;
    // Points at the window's live table, which is enough because the record is used only during
    // this call.
    shown.grid = &results;
    shown.header = ReportHeaderValues();
    // The flag is only ever raised here, never lowered, so a save that failed leaves
    // cmdClose_Click to ask again if the results were unsaved.
    if (SaveShownResults(shown)) savedResults = true;
}

void frmMatch::cmdPrint_Click() {
    Try([&] {
        PrintRequest request;
        request.title = "Print";
        request.initial.orientation = 2;
        // The graph is a single page, so the print dialog is limited to page 1 and offers no
        // range.
        request.minPage = request.maxPage = 1;
        request.allowPageRange = false;
        request.initial.fromPage = request.initial.toPage = 1;
        const std::optional<PrintChoice> choice = CurrentPrompter().Print(request);
        if (!choice) return;
        QPrinter& printer = trov::graph::Graph::Printer();
        // Landscape is set first as the starting point, and the choice from the dialog is applied
        // on top of it.
        printer.setPageOrientation(QPageLayout::Landscape);
        ApplyPrintChoice(printer, *choice);
        Graph1->PrintGraph();
    });
}

// The selected cells as the grid shows them; a whole-row selection copies its rows whole, the
// hidden ID column left out.
void frmMatch::itCopy_Click() {
    const QItemSelectionModel* selection = grdResults->selectionModel();
    const QModelIndexList selected = selection ? selection->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty()) {
        CopyGridToClipboard(*grdResults, false);
        return;
    }
    // Finds the smallest rectangle around the selection. Selected cells at row 2, column 1 and row
    // 4, column 3 would give rows 2 to 4 and columns 1 to 3, with the unselected cells between
    // them.
    int r1 = selected.front().row(), r2 = r1, c1 = selected.front().column(), c2 = c1;
    for (const QModelIndex& index : selected) {
        r1 = std::min(r1, index.row());
        r2 = std::max(r2, index.row());
        c1 = std::min(c1, index.column());
        c2 = std::max(c2, index.column());
    }
    const QAbstractItemModel* m = grdResults->model();
    GridCells cells;
    cells.text = [m](int r, int c) { return m->index(r, c).data(Qt::DisplayRole).toString(); };
    cells.rowHidden = [this](int r) { return grdResults->isRowHidden(r); };
    // A column narrower than two pixels cannot be read on screen and counts as hidden, just like
    // the ID column.
    cells.columnHidden = [this](int c) { return grdResults->isColumnHidden(c) || grdResults->columnWidth(c) < 2; };
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(trov::app::GridText(cells, r1, c1, r2, c2));
}

void frmMatch::itmExit_Click() {
    hide();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
    MDIMain::Instance().itmExit_Click();
}

// ---- Editing and further windows

bool frmMatch::EditInPatternEditor(Pattern& pattern, const std::string& source) {
    PatternEditor editor(this);
    // The editor works on the caller's pattern through this pointer, and exec returns only when
    // the dialog closes, so the pattern outlives its use. The result tells whether the changes are
    // to be kept; undoing them is left to the caller.
    editor.SetPattern(&pattern);
    editor.SetPatternSource(source);
    editor.ReadOnly(false);
    editor.UpdatePatternInformation();
    editor.exec();
    return editor.SavePattern();
}

void frmMatch::cmdEdit_Click() {
    if (IsBusy()) return;
    Pattern kept;
    // The editor changes mSample in place, so a copy is taken beforehand to restore it when the
    // changes are not kept.
    Try([&] { kept.Copy(*mSample); });
    bool keep = false;
    Try([&] { keep = EditInPatternEditor(*mSample, "Sample Pattern - Changes not saved to disk"); });
    if (keep) {
        Try([&] { mSample->SetClean(); });
        // The graph is drawn from the sample and has to be drawn again after an accepted change.
        ShowSamplePattern();
    } else {
        Try([&] { mSample->Copy(kept); });
    }
}

std::unique_ptr<Pattern> frmMatch::RowPattern(int row) const {
    // Goes from the row to its ID and from the ID to the place in the database. A null result
    // covers every way this can fail: no database, a row without an ID, or an ID that the database
    // does not know. The caller owns the pattern it gets.
    if (!mDatabase) return nullptr;
    const std::string id = results.RowId(row);
    if (id.empty()) return nullptr;
    const std::int32_t k = mDatabase->ItemIndex(id);
    if (k <= 0) return nullptr;
    return mDatabase->GetPattern(k);
}

void frmMatch::OpenMatchWindow(std::unique_ptr<Pattern> pattern) {
    std::shared_ptr<Pattern> sample(std::move(pattern));
    auto* window = new frmMatch;
    window->RefreshDatabaseWindow = RefreshDatabaseWindow;
    // setDataSources takes its arguments by reference, so the index needs a named variable. The
    // new window shares the database with this one and receives the matched pattern as its sample.
    short index = 0;
    window->setDataSources(sample, mDatabase, index);
    MDIMain::Instance().ShowChild(window);
}

void frmMatch::itmEditPat_Click() {
    if (!mHaveResults) return;
    // When the menu was opened over the header, the command acts as a click there and sorts the
    // list by that column.
    if (mouseRow_ == 0) {
        GridClick(0, mouseColumn_);
        return;
    }
    // Column 0 holds the marks, so the command does nothing when the mouse was last there.
    if (mouseColumn_ == 0) return;
    std::unique_ptr<Pattern> p = RowPattern(CurrentGridRow());
    if (p) EditInPatternEditor(*p, "Matched Pattern");
}

void frmMatch::itmEditPat2_Click() {
    if (!mHaveResults || mouseColumn_ == 0) return;
    Try([&] {
        std::unique_ptr<Pattern> p = RowPattern(CurrentGridRow());
        if (p) EditInPatternEditor(*p, "Matched Pattern");
    });
}

void frmMatch::itmMatchNew_Click() {
    Try([&] {
        std::unique_ptr<Pattern> p = RowPattern(CurrentGridRow());
        if (!p) return;
        ++num_match_windows;
        OpenMatchWindow(std::move(p));
    });
}

// GridDoubleClick ignores column 0, so the column is raised to at least 1 and the command works
// wherever the current cell lies in its row.
void frmMatch::itmMatchPar_Click() { GridDoubleClick(CurrentGridRow(), std::max(CurrentGridColumn(), 1)); }

// ---- Marks

void frmMatch::itmIgnore_Click() {
    if (!mHaveResults || !mDatabase) return;
    const int row = CurrentGridRow();
    // The database is changed first and answers with the new state, which the mark in the grid
    // then follows. Without an answer the grid stays unchanged.
    const std::optional<bool> ignored = ToggleIgnore(*mDatabase, results.RowId(row));
    if (!ignored) return;
    if (*ignored) results.MarkIgnored(row);
    else results.Unmark(row);
    model_->RowChanged(row);
    SelectGridRow(row);
}

void frmMatch::itmUseonly_Click() {
    if (!mHaveResults || !mDatabase) return;
    // The command needs a current row with a known pattern, although it then goes through all
    // rows.
    if (!RowPattern(CurrentGridRow())) return;
    // Row 0 is the header and RowCount includes it, so the patterns run from 1 to RowCount - 1.
    for (int row = 1; row < results.RowCount(); ++row) {
        SetCurrentCell(row, 0);
        const std::string id = results.RowId(row);
        if (id.empty() || mDatabase->ItemIndex(id) <= 0) continue;
        // Each row is switched on its own: if row 1 is ignored and row 2 is not, the command frees
        // row 1 and ignores row 2.
        const bool mark = !results.HasIgnoreMark(row);
        if (!SetIgnore(*mDatabase, id, mark)) continue;
        if (mark) results.MarkIgnored(row);
        else results.Unmark(row);
        model_->RowChanged(row);
        SelectGridRow(row);
    }
}

// ---- The results grid

void frmMatch::ShowList(ResultLayout layout) {
    try {
        // ShowResults is evaluated before the table is replaced, so a failure in it leaves results
        // as it was.
        results.ShowList(ShowResults(layout, mResults, RankWeights, CurrentMatchingOptions()));
    } catch (const std::overflow_error&) {
        // Weights too large for a rank: the grid keeps what it showed.
        MsgBox(kRankWeightsNotNumeric);
        return;
    }
    GridChanged();
}

void frmMatch::ShowMatchResults() {
    ShowList(ResultLayout::Match);
    // The grid holds a list again: Save writes what it shows.
    if (last_thing_done == 5) last_thing_done = 1;
}
void frmMatch::ShowOffsetMatchResults() { ShowList(ResultLayout::OffsetMatch); }
void frmMatch::ShowQuantResults() { ShowList(ResultLayout::Quantitative); }
void frmMatch::ShowWeightResults() { ShowList(ResultLayout::Weight); }

void frmMatch::FillMatrixGrid(const MatchAllTable& table) {
    results.ShowMatrix(table);
    GridChanged();
}

void frmMatch::GridChanged() {
    // The reset changes the selection, and the raised flag keeps that from enabling Copy. On
    // leaving, the earlier value returns, so nested use works as well.
    const QScopedValueRollback<bool> selecting(selecting_, true);
    // The view must know the new rows and columns before LayoutGridColumns sets their widths.
    model_->Reset();
    const bool matrix = results.kind() == ResultsGrid::Kind::Matrix;
    // In a matrix a single cell stands for a pair of patterns, so cells are selected; in a list
    // each row is one pattern.
    grdResults->setSelectionBehavior(matrix ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    grdResults->setHorizontalScrollBarPolicy(matrix ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    grdResults->setVerticalScrollBarPolicy(matrix ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    // Removes the tip that a click on a matrix cell left behind, since it described the old table.
    grdResults->setToolTip(QString());
    LayoutGridColumns();
}

void frmMatch::LayoutGridColumns() {
    const int columns = results.ColumnCount();
    if (columns < 2) return;
    // The width the columns share once the rows are in: the vertical scroll bar, when the rows
    // need one, takes its part before it shows.
    int width = grdResults->contentsRect().width();
    // The height of all rows plus the header is compared with the space inside the grid, because
    // right after a reset the scroll bar may not have appeared yet.
    const int rowsHeight = grdResults->verticalHeader()->length() + grdResults->horizontalHeader()->height();
    if (grdResults->verticalScrollBar()->isVisible() || rowsHeight > grdResults->contentsRect().height())
        width -= grdResults->verticalScrollBar()->sizeHint().width();
    // Visits all columns, not just the last one, so that a column hidden as the last of an
    // earlier, narrower table becomes visible again.
    for (int c = 0; c < columns; ++c) grdResults->setColumnHidden(c, c == columns - 1);
    if (results.kind() == ResultsGrid::Kind::Matrix) {
        // Every column as wide as the grid shared by the patterns, but wide enough for a score.
        const int n = columns - 2;
        const int each = std::max(width / std::max(n, 1), grdResults->fontMetrics().horizontalAdvance("0.0000000") + 8);
        for (int c = 0; c < columns - 1; ++c) grdResults->setColumnWidth(c, each);
        return;
    }
    const int first = Pixels(500);
    // The narrow first column takes 33 pixels and the others share the rest: 10 columns in 833
    // pixels give 100 each. They never go below 20 pixels, even if the grid then has to scroll.
    const int each = columns > 2 ? std::max((width - first) / (columns - 2), 20) : width;
    for (int c = 1; c < columns - 1; ++c) grdResults->setColumnWidth(c, each);
    grdResults->setColumnWidth(0, first);
}

// The count includes the header as row 0.
int frmMatch::GridRows() const { return results.RowCount(); }

QString frmMatch::GridText(int row, int column) const {
    return ToQString(results.Text(row, column, UserSeparator()));
}

int frmMatch::CurrentGridRow() const {
    const QModelIndex current = grdResults->currentIndex();
    // Without a current cell the result is 0, the number of the header row. Callers that need a
    // pattern must therefore check for a row of at least 1, or use a method that does.
    return current.isValid() ? current.row() + 1 : 0;
}

int frmMatch::CurrentGridColumn() const {
    const QModelIndex current = grdResults->currentIndex();
    return current.isValid() ? current.column() : 0;
}

void frmMatch::SetCurrentCell(int row, int column) {
    // The header and rows past the end are ignored, while a column out of range is moved to the
    // nearest one: column -1 becomes 0.
    if (row < 1 || row >= results.RowCount()) return;
    const QScopedValueRollback<bool> selecting(selecting_, true);
    grdResults->setCurrentIndex(model_->index(row - 1, std::clamp(column, 0, results.ColumnCount() - 1)));
}

void frmMatch::SelectGridRow(int row) {
    if (row < 1 || row >= results.RowCount()) return;
    const QScopedValueRollback<bool> selecting(selecting_, true);
    const QModelIndex first = model_->index(row - 1, 0);
    const QModelIndex last = model_->index(row - 1, results.ColumnCount() - 1);
    // Qt keeps the current cell and the selection apart, and CurrentGridRow reads the current
    // cell. Setting only the selection would leave the menu commands working on the old row.
    grdResults->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    grdResults->selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

void frmMatch::GridClick(int row, int column) {
    if (row == 0) {
        // Only a list can be sorted; a header click on a matrix does nothing. GridChanged follows
        // even after a failed sort, so that the view matches whatever the table now holds.
        if (results.kind() == ResultsGrid::Kind::List) {
            Try([&] { results.SortByColumn(column); });
            GridChanged();
        }
        return;
    }
    if (results.kind() == ResultsGrid::Kind::Matrix) {
        // Uses the current cell instead of the arguments. Row 0 or column 0 hold names, not a
        // pair, so nothing is drawn for them.
        const int r = CurrentGridRow(), c = CurrentGridColumn();
        Try([&] {
            if (r > 0 && c > 0) {
                // The pattern of the row has to be drawn first, because that empties the graph and
                // frees the overlay slots; the pattern of the column is then laid over it.
                ShowReferencePattern(results.Text(r, 0, '.'));
                // On the diagonal both names are the same pattern, so a second curve would only
                // cover the first.
                if (r != c) {
                    std::uint32_t colour = 0;
                    AddOverlay(results.Text(0, c, '.'), colour, 0.0f);
                }
            }
        });
        grdResults->setToolTip(ToQString(results.matrix().OffsetTip(r, c)));
        return;
    }
    // In a list only the first column switches overlays; a click elsewhere just selects the row.
    if (column != 0) return;
    const int current = CurrentGridRow();
    const std::string id = results.RowId(current);
    Try([&] {
        if (!results.HasOverlayMark(current)) {
            std::uint32_t colour = 0;
            const float offset =
                results.OverlayOffset(current, offset_check2->isChecked(), offset_check1->isChecked());
            // When the curve could not be added, the row stays unmarked, so marks and curves keep
            // in step.
            if (!AddOverlay(id, colour, offset)) return;
            itmClearOverGraphs->setEnabled(true);
            // AddOverlay returned the colour through its argument, and the row is marked with the
            // same one as the curve.
            results.MarkOverlaid(current, colour);
            model_->RowChanged(current);
            SelectGridRow(current);
        } else {
            results.Unmark(current);
            model_->RowChanged(current);
            SelectGridRow(current);
            RemoveOverlay(id);
        }
    });
}

void frmMatch::GridDoubleClick(int row, int column) {
    if (!mHaveResults) return;
    if (row == 0) {
        GridClick(0, column);
        return;
    }
    // Column 0 already reacts to a click by switching the overlay, so a double click there opens
    // no window.
    if (column < 1) return;
    std::unique_ptr<Pattern> p = RowPattern(row);
    if (p) OpenMatchWindow(std::move(p));
}

void frmMatch::GridRightClick(int row, int column) {
    // popup returns before the user has chosen anything, so the clicked cell is kept in members
    // for the commands of the menu.
    mouseRow_ = row;
    mouseColumn_ = column;
    // A click on the header leaves the current cell where it was.
    if (row >= 1) SetCurrentCell(row, column);
    mnuResults->popup(QCursor::pos());
}

// ---- The graph

void frmMatch::ShowSamplePattern() {
    const Pattern& p = *mSample;
    const frmOptions& o = frmOptionsInstance();
    const float f = DisplayScaleFactor(p, true);
    // Each drawing step is guarded on its own: a sample without a valid angle or peak list still
    // gets everything else drawn.
    Try([&] { boldGrid_ = o.chkGrid.Check() == 1; });
    float start = 0, end = 0;
    Try([&] { start = p.StartAngle(); });
    Try([&] { end = p.EndAngle(); });
    Try([&] { Graph1->FastDraw(o.optFast.Option()); });
    Try([&] { Graph1->EmptyData(); });
    Try([&] { Graph1->NewSeries(); });
    // Emptying the graph has removed the overlay curves as well, so their slots are released and
    // the next overlay starts from a free list.
    overlaySlots.FreeAll();
    Try([&] {
        Variant data = p.ProcessedProfile();
        // The processed profile is preferred; the stored one serves only when no processing result
        // exists.
        if (data.deref().isNull()) data = p.profile();
        Graph1->SetData(1, static_cast<const Variant&>(data), start, end, o.chkIR.Check() == 1, 1.0f / f,
                        o.chkHoriz.Check() == 1, boldGrid_);
    });
    Try([&] { Graph1->SeriesPeaks(1, p.peaks()); });
    Try([&] { Graph1->SeriesColor(1, kRed); });
    Try([&] { Graph1->Draw(); });
}

void frmMatch::ShowReferencePattern(const std::string& name) {
    if (!mDatabase) return;
    const std::int32_t k = mDatabase->ItemIndex(name);
    // An unknown name leaves the graph as it was.
    if (k <= 0) return;
    std::unique_ptr<Pattern> ref = mDatabase->GetPattern(k);
    if (!ref) return;
    // The sample's drawing, with the reference in its place.
    std::shared_ptr<Pattern> sample = std::move(mSample);
    mSample = std::shared_ptr<Pattern>(ref.release());
    ShowSamplePattern();
    // ShowSamplePattern draws whatever mSample points at, so the sample is put back as soon as it
    // returns and the later commands go on using it.
    mSample = std::move(sample);
}

bool frmMatch::AddOverlay(const std::string& name, std::uint32_t& colour, float xOffset) {
    // Puts the range boxes back to the range of the sample. It returns false so that the failing
    // paths can reset and leave in one statement.
    auto resetRange = [&] {
        const auto [lo, hi] = SampleRangeTexts(*mSample);
        txtMinRange->setText(ToQString(lo));
        txtMaxRange->setText(ToQString(hi));
        return false;
    };
    // No database or an empty name gives 0, which counts as not found just like an unknown name.
    const std::int32_t k = mDatabase && !name.empty() ? mDatabase->ItemIndex(name) : 0;
    if (k <= 0) return resetRange();
    std::unique_ptr<Pattern> p = mDatabase->GetPattern(k);
    if (!p) return resetRange();
    const float f = DisplayScaleFactor(*p, false);
    float start = p->StartAngle(), end = p->EndAngle();
    if (offset_check2->isChecked() || offset_check1->isChecked()) {
        // The fitted offset stands in the sample's stored x.
        const auto shift = static_cast<float>(XAtStoredFactor(xOffset, StoredFactor(*mSample), StoredFactor(*p)));
        // Both ends move by the same amount, so the curve is shifted and not stretched.
        start += shift;
        end += shift;
    }
    const float s = OverlayYFactor(last_thing_done, chkScale->isChecked(), p->item("SVDresult"), mResults, name);
    Variant data = p->ProcessedProfile();
    if (data.deref().isNull()) data = p->profile();
    if (data.deref().isNull()) {
        MsgBox("Sorry, problem displaying that pattern. Check the Pattern Editor for problems.");
        return false;
    }
    const SafeArray* values = data.deref().isArray() ? data.deref().array() : nullptr;
    if (!values || values->upperBound() < 1) {
        MsgBox("Sorry, there is a problem with this pattern data. Please delete it from the database and then reload "
               "it.");
        return false;
    }
    if (chkScale->isChecked()) {
        // The values are copied into a new array and multiplied there, so the factor goes into the
        // drawn curve and not into the pattern's own profile.
        std::vector<float> scaled = ArraySingles(data).value_or(std::vector<float>{});
        for (float& v : scaled) v *= s;
        data = Variant::Array(SafeArray::FromValues(VT_R4, scaled.data(), static_cast<std::int32_t>(scaled.size())));
    }
    // A slot is taken only after the data has passed all checks, so a pattern that cannot be drawn
    // uses none up. A result of 0 means that all slots are in use.
    const int slot = overlaySlots.FreeSlot();
    if (slot == 0) return resetRange();
    colour = OverlaySlots::Colour(slot);
    const std::int16_t series = Graph1->NewSeries();
    // Ties the name to the number of its series, so that RemoveOverlay can later find the curve by
    // name alone.
    overlaySlots.Take(slot, name, series);
    const frmOptions& o = frmOptionsInstance();
    Graph1->SetData(series, static_cast<const Variant&>(data), start, end, false, 1.0f / f, o.chkHoriz.Check() == 1,
                    false);
    Graph1->SeriesColor(series, static_cast<std::int32_t>(colour));
    Graph1->SeriesPeaks(series, p->peaks());
    Graph1->Draw();
    return true;
}

void frmMatch::RemoveOverlay(const std::string& name) {
    const std::optional<std::int16_t> series = overlaySlots.Release(name);
    // A name that has no overlay gives no value, and the graph is not drawn again.
    if (!series) return;
    Graph1->RemoveSeries(*series);
    Graph1->Draw();
}

void frmMatch::ClearOverlays() {
    const int active = overlaySlots.FreeAll();
    // Series 1 is the sample, so the overlays begin at 2. Removing number 2 once per overlay
    // relies on the later series moving down: with three overlays it is removed three times and
    // the sample remains.
    for (int k = 0; k < active; ++k) Try([&] { Graph1->RemoveSeries(2); });
    if (active > 0) Graph1->Draw();
}

void frmMatch::Graph1_Click(short button, short, float, float) {
    if (button == 2) mnuGraph->popup(QCursor::pos());
}

void frmMatch::Graph1_Drag(short button, short, float x, float y, float xend, float yend) {
    if (button != 1) return;
    // The graph reports positions on its displayed axis, and the range boxes need them divided by
    // the factor: with a factor of 2, a drag from 40 to 60 writes 20 and 30. SetBounds still gets
    // the positions as reported.
    const float f = DisplayScaleFactor(*mSample, false);
    txtMinRange->setText(ToQString(SingleText(x / f, UserSeparator())));
    txtMaxRange->setText(ToQString(SingleText(xend / f, UserSeparator())));
    Try([&] { Graph1->SetBounds(x, y, xend, yend); });
}

void frmMatch::itmShowOverlaid_Click() {
    const int row = CurrentGridRow();
    if (row < 1 || results.kind() != ResultsGrid::Kind::List) {
        // The matrix rows name no record: a marked row only loses its mark.
        return;
    }
    // Acts like a click in the first column, so using the command again on the same row takes the
    // overlay away.
    GridClick(row, 0);
}

void frmMatch::itmClearGraphs_Click() {
    ClearOverlays();
    if (!mHaveResults) return;
    // Removing the curves leaves the marks in the table, so the list is built again from mResults
    // in the layout of the last command. For a match-all table nothing is rebuilt, since its
    // clicks set no overlay marks.
    if (last_thing_done == 1) {
        if (offset_check2->isChecked()) ShowOffsetMatchResults();
        else ShowMatchResults();
    } else if (last_thing_done == 3) {
        ShowQuantResults();
    }
}

void frmMatch::itmZoomOut_Click() {
    // The range boxes follow the view: a drag narrows both, and this command sets both back to the
    // whole sample.
    const auto [lo, hi] = SampleRangeTexts(*mSample);
    txtMinRange->setText(ToQString(lo));
    txtMaxRange->setText(ToQString(hi));
    Try([&] { Graph1->ShowFullView(); });
}

}  // namespace trov::app
