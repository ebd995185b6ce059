/*
 * Runs the results window, which shows one output folder at a time as pies, dendrogram, 3-D plot,
 * validation views, correlation grid or log. setDataSources hands the folder to SetDataSources,
 * the first show event runs Form_Load, and TabStrip1_Click then closes the open views and creates
 * the one for the selected tab inside its frame. Picks in a view come back through eventFilter and
 * FramePick. The hwnd_ handles, mGroups and the label lists are shared by the methods, so views
 * have to be closed before the folder changes. The functions at the end keep one window open at a
 * time.
 */
#include "app/results/db_display2.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>

#include <cmath>
#include <fstream>
#include <system_error>

#include "app/core/cluster_colours.h"
#include "app/core/edition.h"
#include "app/core/given_labels.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core_gui/child_window_fit.h"
#include "app/results/core/picks.h"
#include "app/results/core/results_layout.h"
#include "app/results/core/results_run.h"
#include "app/results/core/view_loaders.h"
#include "app/results/frm_fragment_viewer.h"
#include "app/results/handler_step.h"
#include "app/results/protein_commands.h"
#include "app/results/report_pane.h"
#include "app/runs/cluster_launch.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/relaunchers.h"
#include "app/shell/auto_run_host.h"
#include "platform/prompter.h"
#include "views/core/tree_scene.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Turns null by itself when the closed window is deleted, so the pointer never dangles.
QPointer<dbDisplay2> gDbDisplay2;

std::int32_t Flag(bool on) { return on ? -1 : 0; }

constexpr const char* kTooFewForDendrogram =
    "Sorry, unable to display dendrogram as there are less than 3 patterns in the database - it is not possible to "
    "cluster this few samples.";
constexpr const char* kFewSamplesForPies =
    "Sorry, unable to display pies due to the small number of samples in the current database. Please use > 3 for "
    "best results.";

constexpr const char* kNoVariablesResultSet =
    "Sorry, this run has no Variables result set: a run on a correlation matrix clusters its objects only, and has "
    "no variables to analyse.";

// The size query answers the largest possible number when it fails, which would pass as greater
// than 0, so the error code is tested last.
bool NonEmptyFile(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) && fs::file_size(p, ec) > 0 && !ec;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// The hourglass while a step runs.
class BusyCursor {
public:
    // Qt keeps a stack of override cursors, so uses may be nested as long as each set has one
    // restore. The destructor sees to that on an early return or exception too, and a copy would
    // restore twice.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

GridHighlight HighlightSettings() {
    const Settings& p = Prefs();
    GridHighlight h;
    // Bound and colour of the same index come from the settings with the same number and have to
    // stay in step. The colour switch counts only at exactly 1, while any positive value turns
    // bold on.
    h.colourOn = p.DBTcolouHighlightOn == 1;
    h.bounds[0] = p.DBTcolouHighlightNumber1;
    h.bounds[1] = p.DBTcolouHighlightNumber2;
    h.bounds[2] = p.DBTcolouHighlightNumber3;
    h.bounds[3] = p.DBTcolouHighlightNumber4;
    h.bounds[4] = p.DBTcolouHighlightNumber5;
    h.colours[0] = static_cast<std::uint32_t>(p.DBTcolouHighlightColour1);
    h.colours[1] = static_cast<std::uint32_t>(p.DBTcolouHighlightColour2);
    h.colours[2] = static_cast<std::uint32_t>(p.DBTcolouHighlightColour3);
    h.colours[3] = static_cast<std::uint32_t>(p.DBTcolouHighlightColour4);
    h.colours[4] = static_cast<std::uint32_t>(p.DBTcolouHighlightColour5);
    h.bold = p.HighlightBold > 0;
    h.threshold = p.Highlight;
    h.maxObjects = p.MatrixHighlightMax;
    return h;
}

// The views' answers for the selection handling; "labels.dat" is read once per pick.
class WindowViews : public DbViewQuery {
public:
    explicit WindowViews(const std::string& folder) : folder_(folder) {}
    // The library fills two arrays, and the pick handling needs only the first; b exists to
    // receive the second. With no items the library is not called.
    std::vector<std::int32_t> Selections(std::int32_t view, int n) override {
        std::vector<std::int32_t> a(static_cast<std::size_t>(n), 0), b(static_cast<std::size_t>(n), 0);
        if (n > 0) GetSelections(view, a.data(), b.data(), n);
        return a;
    }
    // k counts from 1; a number outside the fields of the file gives an empty code.
    std::string RefCode(int k) override {
        if (!read_) {
            fields_ = ReadTextFields(fs::path(folder_) / "labels.dat");
            read_ = true;
        }
        return k >= 1 && static_cast<std::size_t>(k) <= fields_.size() ? fields_[static_cast<std::size_t>(k - 1)]
                                                                       : std::string();
    }

private:
    std::string folder_;
    bool read_ = false;
    std::vector<std::string> fields_;
};

class WindowCloser : public DbViewCloser {
public:
    explicit WindowCloser(dbDisplay2& w) : w_(w) {}
    // Recomputes the groups from the tree view without asking for a message, a log entry or a
    // file, so it has to run while the dendrogram still exists.
    void ListGroupsForClose() override { w_.ListClusterGroups(true, false, false, false); }
    void Destroy(std::int32_t view) override { DestroyOGLWindow(view); }
    void RecordDendrogramEdit() override { w_.RecordDendrogramEdit(false); }
    ViewSelection Selections(std::int32_t view, int n) override {
        ViewSelection kept;
        kept.items.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
        kept.flags = kept.items;
        if (n > 0) GetSelections(view, kept.items.data(), kept.flags.data(), n);
        return kept;
    }

private:
    dbDisplay2& w_;
};

}  // namespace

// ---------------------------------------------------------------- building

dbDisplay2::dbDisplay2(QWidget* parent) : QWidget(parent) {
    // Only widgets and menus are made here. Reading data and laying out wait for the first show
    // event, by which time ShowDbDisplayRun has set the folder.
    setObjectName("dbDisplay2");
    setWindowTitle("Results Display");
    setFocusPolicy(Qt::StrongFocus);
    BuildControls();
    BuildMenus();
}

dbDisplay2::~dbDisplay2() = default;

// Converts a layout measure to pixels: at 15 twips a pixel and scale 1, 360 twips are 24 pixels,
// and at scale 2 they are 12. Fractions are dropped, and an unset mWinToVB counts as 15.
int dbDisplay2::Px(int twips) const {
    return static_cast<int>(twips / ((mWinToVB > 0 ? mWinToVB : 15) * layoutScale_));
}

void dbDisplay2::BuildControls() {
    menuBar = new QMenuBar(this);
    menuBar->setObjectName("menuBar");
    client = new QWidget(this);
    client->setObjectName("client");
    auto frame = [](QWidget* parent, const char* name) {
        auto* f = new QFrame(parent);
        f->setObjectName(name);
        return f;
    };
    auto label = [](QWidget* parent, const char* name, const char* text) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        l->setWordWrap(true);
        return l;
    };
    TabStrip2 = new QTabBar(client);
    TabStrip2->setObjectName("TabStrip2");
    TabStrip2->addTab("Data");
    TabStrip2->addTab("Variables");
    TabStrip1 = new QTabBar(client);
    TabStrip1->setObjectName("TabStrip1");
    for (const std::string& t : DbViewTabs(0)) TabStrip1->addTab(QString::fromStdString(t));
    // The pages are not numbered like the tabs: 0 holds the pies, 1 the dendrogram, 2 the 3-D
    // plot, 5 the validation views, 6 the grid's waiting note and 7 the log. TabStrip1_Click shows
    // one of them at a time.
    for (std::size_t i = 0; i < Picture1.size(); ++i) {
        Picture1[i] = frame(client, "Picture1");
        Picture1[i]->setProperty("index", static_cast<int>(i));
        Picture1[i]->hide();
    }
    frmPies = frame(Picture1[0], "frmPies");
    lblNoPies = label(frmPies, "lblNoPies", kFewSamplesForPies);
    lblNoPies->hide();
    lblPieWarning = label(Picture1[0], "lblPieWarning",
                          "Note: As no known phases were provided, these results are generated from the Dendrogram "
                          "display, at cut-level 0.03. ");
    lblPieWarning->hide();
    frmDendro = frame(Picture1[1], "frmDendro");
    lblNoPats = label(frmDendro, "lblNoPats", kTooFewForDendrogram);
    lblNoPats->hide();
    Label2 = label(Picture1[1], "Label2", "Warning");
    Label2->hide();
    frm3Dplot = frame(Picture1[2], "frm3Dplot");
    frmInvisibleDendro = frame(Picture1[2], "frmInvisibleDendro");
    frmInvisibleDendro->hide();
    frmAdvanced = frame(Picture1[5], "frmAdvanced");
    cmbAdvanced = new QComboBox(Picture1[5]);
    cmbAdvanced->setObjectName("cmbAdvanced");
    cmbAdvanced->addItems({"Scree Plot", "Silhouettes", "Parallel Coordinates Plot", "Space Explorer"});
    frmWarning = frame(Picture1[6], "frmWarning");
    lblWait = label(frmWarning, "lblWait", "Please wait: preparing correlation matrix; this may take a few moments....");
    frmWarning->hide();
    AutologFile = new QTextEdit(Picture1[7]);
    AutologFile->setObjectName("AutologFile");
    AutologFile->setReadOnly(true);
    AutologFile->setFont(QFont("Courier", 8));
    AutologFile->setPlainText("TROV Log File:");
    // The right button opens the window's own log menu, never the text box's standard one.
    AutologFile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AutologFile, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { AutologFile_MouseUp(2, at.x(), at.y()); });
    Frame1 = frame(Picture1[7], "Frame1");
    Frame1->hide();
    grdResults = new QTableView(client);
    grdResults->setObjectName("grdResults");
    // The view does not take ownership of a model, so the grid is made its parent and deletes it.
    gridModel = new ResultsGridModel(grdResults);
    grdResults->setModel(gridModel);
    grdResults->setSelectionMode(QAbstractItemView::SingleSelection);
    grdResults->hide();
    frmGraphics = frame(client, "frmGraphics");
    frmGraphics->hide();
    // Views are created inside these four frames and their notices arrive as events on the frame,
    // which is why each is watched by eventFilter.
    for (QFrame* f : {frmPies, frmDendro, frm3Dplot, frmAdvanced}) {
        f->installEventFilter(this);
        f->hide();
    }

    // Tab changes before Form_Load has finished must not open a view; Form_Load makes the first
    // click itself once the layout is known.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] {
        if (loaded_) TabStrip1_Click();
    });
    connect(TabStrip2, &QTabBar::currentChanged, this, [this] {
        if (loaded_) TabStrip2_Click();
    });
    // activated fires on a user's choice, also of the entry already shown, but not when code sets
    // the index.
    connect(cmbAdvanced, QOverload<int>::of(&QComboBox::activated), this, [this] { cmbAdvanced_Click(); });
    // The grid handling counts rows and columns from 1, the model from 0. Qt gives one index, so
    // the clicked cell also stands for the mouse position.
    connect(grdResults, &QTableView::clicked, this, [this](const QModelIndex& index) {
        grdResults_Click(index.row() + 1, index.column() + 1, index.row() + 1, index.column() + 1);
    });
}

// An unknown name gives null, and callers use the result unchecked, so the names they pass must
// match those the menus were registered under.
QAction* dbDisplay2::Menu(const std::string& name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- public members

void dbDisplay2::setDataSources(std::string& folder, std::string& frameFolder, float& cutLevel, std::string& runType,
                                bool& shift, std::int16_t& count, bool& newRun, bool& showVariables) {
    // SetDataSources works on this object and reaches the grid, the messages and the dendrogram
    // records through the hooks. The reference parameters go straight on, so it can change the
    // caller's values.
    DataSourceHooks hooks;
    hooks.loadGrid = [this] { LoadCorrelationGrid(); };
    hooks.recordDendrogram = [this](bool newData) { RecordDendrogramEdit(newData); };
    hooks.message = [](const std::string& m) { MsgBox(m); };
    hooks.itemLimit = MaxPatterns();
    hooks.clusterType = Prefs().ClusterType;
    SetDataSources(*this, folder, frameFolder, cutLevel, runType, shift, count, newRun, showVariables, hooks);
}


void dbDisplay2::Deal_Selections(std::int16_t item, std::int16_t kind) {
    try {
        WindowViews views(fileloc_trov);
        DealSelections(*this, item, kind, views);
    } catch (...) {
        MsgBox("Sorry, an error occurred when handling user selection from graphics display.");
    }
}

std::string dbDisplay2::GetRefCode(std::int16_t index, bool dataFolder) const {
    return trov::app::GetRefCode(fs::path(dataFolder ? mDataFolder : fileloc_trov), index);
}

// ---------------------------------------------------------------- lifecycle

void dbDisplay2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window gets a show event each time it is hidden and shown again; loading happens on the
    // first alone.
    if (loaded_) return;
    // Opened inside the main window: the client area it has, before the first layout.
    FitIntoDocumentArea(*this);
    Form_Load();
}

bool dbDisplay2::event(QEvent* event) {
    // Placed again when the main window lends or returns this window's menus.
    if (event->type() == QEvent::LayoutRequest && loaded_ && !laying_ &&
        client->y() != (menuBar->isHidden() ? 0 : menuBar->sizeHint().height()))
        Form_Resize();
    return QWidget::event(event);
}

// The order counts: the pixel scale must be known before the grid sizes its columns, and loaded_
// is set only after the captions and tabs are settled, because it lets the resize and tab handlers
// act.
void dbDisplay2::Form_Load() {
    Step([this] {
        if (AppTitle() == "macroTROV") TabStrip2->removeTab(1);
    });
    Step([this] { Menu("mnuNewWindow")->setVisible(true); });
    Step([this] {
        Menu("mnuQuickStart(0)")->setText(QString::fromStdString("Nomenclature in " + AppTitle()));
        Menu("mnuAbout")->setText(QString::fromStdString("About " + AppTitle()));
    });
    Step([this] { mWinToVB = TwipsPerPixel(GetScreenDpi()); });
    Step([this] { LoadCorrelationGrid(); });
    Step([this] { FindStructureViewerFolder(); });
    Step([] { MDIMainValues().ZT_Report_EndTime = QDateTime::currentDateTime().toString().toStdString(); });
    mHideToolbars = Prefs().ShowOGLToolBars != 0 ? 0 : 1;
    Menu("mnuShowGraphicsToolbars")->setChecked(mHideToolbars == 0);
    const std::vector<std::string> tabs = DbViewTabs(CurrentClusterRunValues().clusterViewHint > 1 ? 2 : 0);
    // A hint of 1 marks the third tab with asterisks, while a higher one acts on the fourth tab,
    // whose caption comes from the list fetched above.
    if (CurrentClusterRunValues().clusterViewHint == 1) TabStrip1->setTabText(2, TabStrip1->tabText(2) + " **");
    TabStrip1->setTabText(3, QString::fromStdString(tabs[3]));
    loaded_ = true;
    Form_Resize();
    TabStrip1_Click();
}

void dbDisplay2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (loaded_) Form_Resize();
}

void dbDisplay2::ResizeTwips(int height, int width) {
    // The measures are for the client area, so the menu bar is added: 9000 twips of height are 600
    // pixels plus the bar. Inside a subwindow the outer size grows by the same difference, which
    // keeps room for its frame.
    const QSize inner(width / (mWinToVB > 0 ? mWinToVB : 15), height / (mWinToVB > 0 ? mWinToVB : 15) + menuBar->sizeHint().height());
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->resize(sub->size() - size() + inner);
    }
    resize(inner);
}

void dbDisplay2::Form_Resize() {
    // Moving widgets can bring further resize and layout events; while laying_ is set they are
    // ignored, which stops the layout from calling itself.
    if (laying_) return;
    laying_ = true;
    Step([this] {
        grdResults->hide();
        const int bar = menuBar->isHidden() ? 0 : menuBar->sizeHint().height();
        menuBar->setGeometry(0, 0, width(), bar);
        client->setGeometry(0, bar, width(), std::max(0, height() - bar));
        // Below the smallest size the layout is made at that size and drawn at the size there is.
        const int twips = mWinToVB > 0 ? mWinToVB : 15;
        layoutScale_ = LayoutScale(client->width() * twips, client->height() * twips, kDbMinWidth - 1,
                                   kDbMinHeight - 1);
        // The client size is scaled up for the layout and Px divides by the same scale afterwards.
        // If the scale is 2, the page is laid out at twice its size and each measure is drawn at
        // half.
        const int H = static_cast<int>(std::ceil(client->height() * twips * layoutScale_));
        const int W = static_cast<int>(std::ceil(client->width() * twips * layoutScale_));
        const DbLayout l = DbFormLayout(H, W, lblPieWarning->isVisible(), mNumObjects,
                                        gridModel->columnCount() + 2, Prefs().MatrixSize);
        // Leaves only this step, so the open views below are still resized and laying_ is cleared.
        if (l.resizeOnly) return;
        TabStrip2->setGeometry(0, Px(45), Px(l.strip2Width), Px(360));
        TabStrip1->setGeometry(Px(500), Px(420), Px(l.strip1Width), Px(360));
        for (QFrame* page : Picture1) page->resize(Px(l.pageWidth), Px(l.pageHeight));
        frmPies->setGeometry(0, Px(80), Px(l.pageWidth), Px(l.piesHeight) - Px(80));
        frmDendro->setGeometry(0, Px(80), Px(l.pageWidth), Px(l.framesHeight) - Px(80));
        frm3Dplot->setGeometry(0, Px(80), Px(l.pageWidth), Px(l.framesHeight) - Px(80));
        frmAdvanced->setGeometry(0, Px(450), Px(l.pageWidth), Px(l.advancedHeight));
        cmbAdvanced->setGeometry(Px(60), Px(80), std::max(Px(2175), cmbAdvanced->sizeHint().width()), Px(315));
        lblPieWarning->setGeometry(0, Px(l.piesHeight), Px(13815), Px(255));
        lblNoPies->setGeometry(Px(720), Px(2160), Px(11415), Px(375));
        lblNoPats->setGeometry(Px(720), Px(2280), Px(11055), Px(375));
        frmWarning->setGeometry(Px(600), Px(480), Px(7695), Px(615));
        lblWait->setGeometry(Px(120), Px(240), Px(7455), Px(255));
        AutologFile->setGeometry(Px(20), Px(75), Px(l.pageWidth), Px(l.logHeight));
        for (QFrame* page : Picture1) page->move(Px(600), Px(780));
        grdResults->setGeometry(Px(600), Px(795), Px(l.pageWidth), Px(l.gridHeight));
        if (mNumObjects >= 1) grdResults->horizontalHeader()->setDefaultSectionSize(Px(l.columnWidth));
        grdResults->verticalHeader()->setDefaultSectionSize(grdResults->fontMetrics().height() + 6);
        grdResults->horizontalHeader()->setMinimumSectionSize(Px(300));
        grdResults->setVisible(SelectedViewTab() == 5);
    });
    // The open views follow their frames.
    for (std::int32_t view : {hwnd_pie, hwnd_tree, hwnd_3dtree, hwnd_Advanced})
        if (view > 0) Step([view] { ResizeOGLWindow(view); });
    laying_ = false;
}

// unloaded_ keeps the clean-up from running twice when the form was unloaded before it closes.
// MarkUnloaded makes LoadedDbDisplay2 pass over the window during the time until Qt deletes it.
void dbDisplay2::closeEvent(QCloseEvent* event) {
    if (!unloaded_) Form_Unload();
    unloaded_ = true;
    MarkUnloaded(this);
    event->accept();
}

void dbDisplay2::Form_Unload() {
    unloaded_ = true;
    // Views go first: closing them can list the groups from the dendrogram and record an edit,
    // which needs the folder and the view handles.
    Step([this] { CloseResultViews(); });
    Step([this] { CloseDetachedViews(); });
    // The fragment viewer shows this window's picks: it goes with it.
    Step([] {
        if (frmFragmentViewer* viewer = OpenFragmentViewerWindow()) UnloadForm(viewer);
    });
    Step([] {
        if (AutoDB* autoDB = LoadedAutoDB()) UnloadForm(autoDB);
    });
    Step([] {
        for (QWidget* log : LoadedForms("frmLogFile")) UnloadForm(log);
    });
}

void dbDisplay2::CloseDetachedViews() {
    for (QWidget* pane : LoadedForms("mDisplayPane")) Step([pane] { UnloadForm(pane); });
}

void dbDisplay2::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4) {
        CycleSilhouetteItem();
        return;
    }
    // Only the asterisk of the number pad counts; the one on the main keys goes to the base class.
    if (event->key() == Qt::Key_Asterisk && (event->modifiers() & Qt::KeypadModifier)) {
        SetPdbEnvironment();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool dbDisplay2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == views::ResultWindowNotification::EventType()) {
        // The graphics windows send notices to the frame that holds them. Scene and link-count
        // notices are not picks and end here; for the rest the frame tells which view was picked
        // and the value holds the packed pick.
        const auto* notice = static_cast<views::ResultWindowNotification*>(event);
        if (notice->notice() == views::ResultWindowNotice::Scene ||
            notice->notice() == views::ResultWindowNotice::LinkCount)
            return true;
        const std::pair<QFrame*, DbFrame> frames[] = {{frmPies, DbFrame::Pies},
                                                      {frmDendro, DbFrame::Dendro},
                                                      {frm3Dplot, DbFrame::Plot3D},
                                                      {frmAdvanced, DbFrame::Advanced}};
        for (const auto& [frame, kind] : frames)
            if (watched == frame) {
                FramePick(kind, notice->value());
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the protein tools' environment

void dbDisplay2::SetPdbEnvironment() { ::trov::app::SetPdbEnvironment(fileloc_trov); }

// ---------------------------------------------------------------- grid

void dbDisplay2::LoadCorrelationGrid() {
    const fs::path folder(fileloc_trov);
    if (!Exists(folder / "correlations.txt")) {
        // The old rows are cleared, so that they are not taken for the new folder's.
        gridModel->Clear();
        MsgBox("Correlation matrix file is missing; unable to display results.");
        return;
    }
    BusyCursor busy;
    frmWarning->show();
    grdResults->hide();
    // Lets the waiting note be drawn before the loading blocks the window.
    YieldToEvents();
    const bool matrix = MDIMainValues().ZT_DataSource == "MATRIX";
    DbGridData data = LoadDbGridData(folder, matrix);
    if (matrix) {
        mNumObjects = static_cast<std::int16_t>(data.n);
        // A pattern run's samples go into the views' files by their names, in the one-word form
        // those files take.
        mLabels = data.recordNames ? ViewFileLabels(data.labels) : data.labels;
        // The grid and the group listing show the rows' (the Variables set: the columns') names
        // as the table gives them; picks and a re-run go by the labels the cluster program
        // wrote.
        const bool variables = mDataView == "Variables";
        // mLabels was filled first, because the list is moved out here and comes back with the
        // names for display.
        data.labels = NamesAsGiven(variables ? fs::path(mDataFolder) : folder, variables, std::move(data.labels));
        mShownLabels = data.labels;
        mSelectedLabels.assign(static_cast<std::size_t>(data.n), std::string());
        mHaveLabels = data.haveLabels;
        // So do the pies and the leaves, where the views keep a name whole and apart.
        if (mHaveLabels || data.recordNames)
            Step([this] {
                WriteLabelledResultFiles(fs::path(fileloc_trov), ViewLabelsAsGiven(mLabels, mShownLabels), mShownLabels);
            });
    }
    const GridHighlight highlight = HighlightSettings();
    const bool variables = TabStrip2->count() > 1 && TabStrip2->currentIndex() == 1;
    const bool highlighted = HighlightGrid(variables, data.n, highlight);
    // data is moved into the model and must not be read afterwards. A grid that HighlightGrid
    // turns down is shown with no highlight at all.
    gridModel->Show(std::move(data), highlighted ? std::optional<GridHighlight>(highlight) : std::nullopt);
    grdResults->horizontalHeader()->setDefaultSectionSize(Px(1300));
    frmWarning->hide();
    grdResults->setVisible(SelectedViewTab() == 5);
}

void dbDisplay2::grdResults_Click(int row, int col, int mouseRow, int mouseCol) {
    try {
        BusyCursor busy;
        // ClickGrid decides what a click means and returns it as values; tool tip and plot are
        // optional and independent of each other. An error is swallowed and the click has no
        // further effect.
        const GridClick click = ClickGrid(*this, mouseRow, mouseCol, row, col,
                                          [this](int r, int c) { return gridModel->CellText(r, c); });
        if (!click.toolTip.empty()) {
            gridToolTip = click.toolTip;
            grdResults->setToolTip(QString::fromStdString(gridToolTip));
        }
        if (click.plot) ShowLinearPlot(click.plot->first, click.plot->second);
    } catch (...) {
    }
}

void dbDisplay2::AutologFile_MouseUp(int button, int x, int y) {
    // 2 stands for the right button, the value the context-menu connection passes. The point is
    // relative to the text area's viewport, so that widget converts it to a screen position.
    if (button != 2) return;
    Step([&] {
        Menu("mnuPrintLogfile")->setEnabled(true);
        Menu("mnuSaveLogfile")->setEnabled(true);
        Menu("mnuPrintAllLogfile")->setEnabled(true);
        Menu("mnuShowDiffPlot")->setVisible(false);
        Menu("mnuDashDiffPlot")->setVisible(false);
        mnuLogFileClick->popup(AutologFile->viewport()->mapToGlobal(QPoint(x, y)));
    });
}

// ---------------------------------------------------------------- picks

void dbDisplay2::FramePick(DbFrame frame, std::uint32_t packed, int button) {
    // The packed value splits into x and y. HandleDbPick gets them with the frame and the entry
    // chosen in cmbAdvanced, since the validation page can hold different views, and calls back
    // for selections or silhouettes.
    const Pick pick = UnpackPick(packed);
    DbPickActions actions;
    actions.dealSelections = [this](std::int16_t item, std::int16_t kind) { Deal_Selections(item, kind); };
    actions.silhouette = [this](std::int16_t cluster, std::int16_t channel, const fs::path& file) {
        ShowSilhouetteItems(cluster, channel, file);
    };
    try {
        HandleDbPick(*this, frame, button, pick.x, pick.y, cmbAdvanced->currentIndex(), actions);
    } catch (...) {
    }
}

void dbDisplay2::ShowSilhouetteItems(std::int16_t cluster, std::int16_t channel, const fs::path& file) {
    if (hwnd_Advanced == 0) return;
    std::vector<std::int32_t> items(static_cast<std::size_t>(MaxPatterns()), 0);
    GetSilhouetteChannel(hwnd_Advanced, items.data(), cluster, channel, static_cast<std::int32_t>(items.size()));
    mSilhouetteItems = SilhouetteItems(items, file);
    // Fewer than two entries bring no message, though the new list has already replaced the old
    // one.
    if (mSilhouetteItems.size() < 2) return;
    MsgBox(SilhouetteMessage(mSilhouetteItems));
}

void dbDisplay2::CycleSilhouetteItem() {
    try {
        const DbCycle result = trov::app::CycleSilhouetteItem(
            *this, [](std::int32_t view, int number) { return FindItemBySeq(view, number, 0, 0) != 0; });
        if (result == DbCycle::NotFound) MsgBox("Pattern not found");
    } catch (...) {
    }
}

// ---------------------------------------------------------------- listing and bookkeeping

namespace {
std::string ObjectLabel(const std::vector<std::string>& labels, std::int32_t k) {
    return k >= 1 && static_cast<std::size_t>(k) <= labels.size() ? labels[static_cast<std::size_t>(k - 1)]
                                                                  : std::string();
}
}  // namespace

// Lists the tree's clusters. recompute fetches them from the dendrogram view, file writes
// clusters.dat and keeps only the head of the listing, show puts up the message, log appends to
// the log. Without an open dendrogram a recompute ends the call, so nothing is shown or logged
// either.
void dbDisplay2::ListClusterGroups(bool recompute, bool show, bool log, bool file) {
    const int n = mNumObjects > 0 ? mNumObjects : MaxPatterns();
    // The table is emptied on every call, and GetGroups below is what fills it again.
    Step([&] { mGroups = GroupTable(n); });
    // Until a listing has reached the log, a call computes and logs one whatever the caller asked.
    if (!mGroupsLogged) recompute = log = true;
    if (recompute) {
        if (hwnd_tree == 0) return;
        float cut = 0;
        Step([&] { GetGroups(hwnd_tree, &cut, mGroups.data(), static_cast<std::uint32_t>(n), n * n); });
        // A negative cut ends the call with the previous listing text and cluster count unchanged.
        if (cut < 0) return;
        auto label = [this](std::int32_t k) { return ObjectLabel(mLabels, k); };
        const ClusterListing listing = ClusterListingText(
            cut, mGroups, RepeatedLetterGroupName, [this](std::int32_t k) { return ObjectLabel(mShownLabels, k); });
        if (!file) {
            mClusterListText = listing.text;
            mNumberOfClusters = static_cast<std::int16_t>(listing.groups);
        } else {
            // Keeps the text up to and including the first blank line; the 4 covers its two line
            // ends. The cluster count is left alone in this branch.
            mClusterListText = listing.text.substr(0, listing.text.find("\r\n\r\n") + 4);
            // The file goes beside the hit list and uses mLabels, the names the cluster program
            // knows, while the listing text uses the shown names.
            Step([&] { WriteClustersFile(fs::path(GetFolderPart(mHitListFile)) / "clusters.dat", mGroups, label); });
        }
    }
    if (show) MsgBox(ClusterListingMessage(mClusterListText));
    if (log && !mClusterListText.empty()) {
        Step([this] { AppendLogLines(fs::path(fileloc_trov) / "TROVlog.txt", {"", mClusterListText}); });
        mGroupsLogged = true;
    }
}

void dbDisplay2::RecordDendrogramEdit(bool newData) {
    const fs::path folder(fileloc_trov);
    DendrogramBookkeepingHooks hooks;
    // For an edit the groups come from mGroups, so a listing has to have filled it first.
    hooks.writeUpdateFile = [this, folder, newData] {
        if (!newData) {
            WriteUpdateFile(folder, mGroups);
            return;
        }
        // New data records a tree no view listed: the last listing belongs to the previous tree,
        // and a quiet re-clustering would take its groups as membership. The recorded tree's own
        // groups go in its place, and the log lists the same.
        const RecordedTreeGroups recorded = WriteUpdateFileOfRecordedTree(folder);
        ListGroupsOf(recorded.groups, recorded.cut);
    };
    // The call has no parent window: it is wanted for the pseudo_pie.dat it leaves beside the
    // dendrogram.
    hooks.pseudoPie = [this](const fs::path& dendrogram) {
        const std::string files = CreationFileList(dendrogram);
        CreatePseudoPieWindow(nullptr, 1, files.c_str(), 0, 0, mNumObjects, DbPiesPerRow(Prefs().NumOGLPiesPerRow),
                              -1.0f, 0);
    };
    hooks.listGroups = [this] { ListClusterGroups(false, false, true, false); };
    hooks.now = [] { return QDateTime::currentDateTime().toString("M/d/yyyy h:mm:ss AP").toStdString(); };
    const bool tookOver = trov::app::RecordDendrogramEdit(folder, newData, mInitialGroups, mUserTreeCutoff, hooks);
    // A closed dendrogram whose change was not kept (its save question answered No): the views
    // show the recorded tree at its own cut again, and the listing lists that cut, not the one
    // declined.
    if (!newData && !tookOver) {
        float cut = 0;
        std::vector<std::vector<std::int32_t>> groups;
        // No level is imposed here: -1 is passed, and the level that was used comes back in cut
        // for the listing.
        Step([&] { groups = trov::views::TreeFileGroups(folder / "dendrogram.dat", -1.0f, &cut); });
        ListGroupsOf(groups, cut);
    }
}

void dbDisplay2::ListGroupsOf(const std::vector<std::vector<std::int32_t>>& groups, float cut) {
    // A tree without groups leaves the previous table, text and count in place.
    if (groups.empty()) return;
    mGroups = GroupTable::Of(groups);
    const ClusterListing listing = ClusterListingText(cut, mGroups, RepeatedLetterGroupName,
                                                      [this](std::int32_t k) { return ObjectLabel(mShownLabels, k); });
    mClusterListText = listing.text;
    mNumberOfClusters = static_cast<std::int16_t>(listing.groups);
}

void dbDisplay2::CloseResultViews() {
    WindowCloser closer(*this);
    trov::app::CloseResultViews(*this, closer);
}

// ---------------------------------------------------------------- tabs

int dbDisplay2::SelectedViewTab() const { return TabStrip1->currentIndex() + 1; }

// Qt sends no change signal when the tab is already current, so the click is made by hand to load
// the view afresh. tab counts from 1.
void dbDisplay2::SelectViewTab(int tab) {
    if (TabStrip1->currentIndex() == tab - 1) TabStrip1_Click();
    else TabStrip1->setCurrentIndex(tab - 1);
}

void dbDisplay2::ShowPanel(int index, bool show) {
    QFrame* page = Picture1[static_cast<std::size_t>(index)];
    page->setVisible(show);
    page->setEnabled(show);
}

void dbDisplay2::TabStrip1_Click() {
    setWindowTitle(QString::fromStdString(DbCaption(mDataView)));
    grdResults->hide();
    // Views are closed before their pages are hidden and before a new one is created, so their
    // groups and edits are gathered while the handles are still good.
    Step([this] { CloseResultViews(); });
    const bool haveListing = mClusterListText.size() >= 2;
    for (const char* name : {"mnuListMRPs", "mnuRerunMRPs", "mnuViewSelectedFragments", "mnuSetCutLevel"})
        Menu(name)->setEnabled(false);
    Menu("mnuListClusters")->setEnabled(haveListing);
    Menu("mnuExportClusters")->setEnabled(haveListing);
    for (int i = 0; i < 8; ++i) ShowPanel(i, false);
    for (QWidget* w : std::initializer_list<QWidget*>{frmPies, frmDendro, frm3Dplot, frmAdvanced, lblPieWarning, AutologFile})
        w->hide();
    switch (SelectedViewTab()) {
    case 1:
        ShowPanel(0, true);
        frmPies->show();
        ShowPieView();
        break;
    case 2:
        ShowPanel(1, true);
        Menu("mnuListClusters")->setEnabled(true);
        Menu("mnuViewSelectedFragments")->setEnabled(mDataView != "Variables");
        Menu("mnuSetCutLevel")->setEnabled(true);
        frmDendro->show();
        ShowDendrogramView(nullptr, 0, 0);
        // Tested again, because the first dendrogram shown makes the listing, after haveListing
        // was taken.
        Menu("mnuExportClusters")->setEnabled(mClusterListText.size() >= 2);
        break;
    case 3:
        ShowPanel(2, true);
        Menu("mnuListMRPs")->setEnabled(true);
        Menu("mnuRerunMRPs")->setEnabled(true);
        frm3Dplot->show();
        Show3DPlotView();
        break;
    case 4:
        ShowPanel(5, true);
        {
            // Only the shown entry is restored here; the explicit cmbAdvanced_Click below opens
            // the view once.
            const QSignalBlocker block(cmbAdvanced);
            cmbAdvanced->setCurrentIndex(mAdvancedView);
        }
        frmAdvanced->show();
        cmbAdvanced_Click();
        break;
    case 5:
        ShowPanel(6, true);
        grdResults->show();
        grdResults->raise();
        break;
    case 6:
        ShowPanel(7, true);
        ShowLogFile();
        AutologFile->show();
        Menu("mnuViewDatabase")->setEnabled(false);
        break;
    default: break;
    }
}

void dbDisplay2::cmbAdvanced_Click() {
    const int index = cmbAdvanced->currentIndex();
    switch (index) {
    case 0: ShowScreeView(); break;
    case 1: ShowSilhouetteView(); break;
    case 2: ShowParallelCoordinatesView(); break;
    case 3: ShowSpaceExplorerView(); break;
    default: break;
    }
    // Remembered so that returning to the tab opens the same view.
    mAdvancedView = static_cast<std::int16_t>(index);
}

void dbDisplay2::TabStrip2_Click() {
    const bool wantVariables = TabStrip2->currentIndex() != 0;
    if ((mDataView == "Variables") == wantVariables) return;
    if (wantVariables && !Exists(mVariablesFolder)) {
        // A run on a correlation matrix clusters its objects only: there is no Variables result
        // set to switch to, and the Data set stays shown.
        {
            const QSignalBlocker quiet(TabStrip2);
            TabStrip2->setCurrentIndex(0);
        }
        MsgBox(kNoVariablesResultSet);
        return;
    }
    try {
        // Closing and recording still work on the old folder, since fileloc_trov is handed over
        // for change only in setDataSources. Moving them after it would write one set's groups
        // into the other's folder.
        CloseResultViews();
        grdResults->hide();
        YieldToEvents();
        RecordDendrogramEdit(true);
        std::string runType = "MATRIX";
        bool shift = false, newRun = false, variables = wantVariables;
        std::int16_t count = 0;
        setDataSources(fileloc_trov, fileloc_data, mCutLevel, runType, shift, count, newRun, variables);
        Form_Resize();
        TabStrip1_Click();
    } catch (...) {
        MsgBox("Sorry, an error occurred when trying to switch to an alternate analysis view.");
    }
}

// ---------------------------------------------------------------- view loaders

namespace {

// Sets the library's starting values for the view created next, so it is called anew before each
// visible view. Trees and pies pass a scale of 0, plots pass 1.
void CreationDefaults(float scale, bool bigFont) {
    SetInitialParam1(0.0f, scale, 0, 0, bigFont ? -1 : 0, Prefs().DBTuseMercuryKeysForGraphics, 0);
}

bool BigFont() { return Prefs().ZTlabelDisplayMethod != 0; }

}  // namespace

// A null parent means the window's own page: only then is the no-tree note handled and are the
// user's picks given back. With a parent the view is made in that widget instead, and the handle
// still goes to hwnd_tree.
void dbDisplay2::ShowDendrogramView(QWidget* parent, std::int32_t mode, float cut) {
    try {
        // A run that clustered nothing has no tree: its page says so rather than stay blank.
        if (!parent) {
            const bool noTree = !NonEmptyFile(fs::path(fileloc_trov) / "dendrogram.dat");
            lblNoPats->setText(noTree ? "Sorry, this run holds no cluster tree, so there is no dendrogram to display."
                                      : kTooFewForDendrogram);
            lblNoPats->setVisible(noTree);
            if (noTree) {
                lblNoPats->raise();
                return;
            }
        }
        CreationDefaults(0.0f, BigFont());
        const std::string files = CreationFileList(fs::path(fileloc_trov) / "dendrogram.dat");
        // The last value hides the labels on crowded trees: with a limit of 15, 15 patterns pass 0
        // and 16 pass -1. files must stay alive during the call, which takes a pointer into it.
        hwnd_tree = CreateTreeWindow1(parent ? parent : frmDendro, 1, files.c_str(), DendrogramCut(cut),
                                      Flag(mHideToolbars != 0), Flag(mNumObjects > Prefs().ZTmaxFilesForLabels));
        if (!parent) GiveBackSelection(2, hwnd_tree);
        // The view has read its tree when the creation returns: its groups can be fetched.
        if (mode != 1 && mInitialGroups) {
            ListClusterGroups(true, false, true, false);
            // Cleared after one listing, so reopening the dendrogram does not list again; mode 1
            // leaves it set for a later view.
            mInitialGroups = false;
        }
    } catch (...) {
    }
}

void dbDisplay2::ShowPieView(QWidget* parent) {
    try {
        QWidget* host = parent ? parent : frmPies;
        const fs::path folder(fileloc_trov);
        const std::int32_t perRow = DbPiesPerRow(Prefs().NumOGLPiesPerRow);
        const std::int32_t pieFlag = Flag(!Prefs().OGLPiesMode);
        // A run that clustered nothing (a quality-control run) has no pies to draw: say so
        // rather than leave the page blank.
        const bool noCells = !NonEmptyFile(folder / "pie.dat") && !NonEmptyFile(folder / "dendrogram.dat");
        lblNoPies->setText(noCells ? "Sorry, this run holds no cluster tree, so there are no cells to display."
                                   : kFewSamplesForPies);
        lblNoPies->setVisible(noCells);
        if (noCells) {
            lblNoPies->raise();
            return;
        }
        // A real pie file wins. Otherwise the pies are made from the dendrogram in two creations:
        // the first, without a parent, converts the tree into pseudo_pie.dat, the second shows
        // that file. The order cannot be changed, since the second reads what the first writes.
        if (NonEmptyFile(folder / "pie.dat")) {
            CreationDefaults(0.0f, BigFont());
            const std::string files = CreationFileList(folder / "pie.dat");
            hwnd_pie = CreatePieWindow1(host, 1, files.c_str(), pieFlag, Flag(mHideToolbars != 0), mNumObjects, perRow, 0);
            if (!parent) GiveBackSelection(1, hwnd_pie);
            return;
        }
        // Pseudo pies beside their dendrogram.
        CreationDefaults(0.0f, BigFont());
        const std::string tree = CreationFileList(folder / "dendrogram.dat");
        CreatePseudoPieWindow1(nullptr, 1, tree.c_str(), 0, 0, mNumObjects, perRow, -1.0f, 0, 0);
        CreationDefaults(0.0f, BigFont());
        const std::string pies = CreationFileList(folder / "pseudo_pie.dat");
        hwnd_pie = CreatePieWindow1(host, 1, pies.c_str(), pieFlag, Flag(mHideToolbars != 0), mNumObjects, perRow,
                                    Flag(mNumObjects > Prefs().ZTmaxFilesForLabels));
        if (!parent) GiveBackSelection(1, hwnd_pie);
    } catch (...) {
    }
}

// kind is 1 for pies, 2 for the dendrogram and 3 for the 3-D plot. Nothing is sent when ViewOpened
// has no kept picks for that view.
void dbDisplay2::GiveBackSelection(std::int16_t kind, std::int32_t view) {
    // The picks stay the window's as they were: the view is only shown them again.
    if (const ViewSelection* kept = ViewOpened(*this, kind, view))
        SetSelections(view, kept->items.data(), kept->flags.data(), static_cast<std::int32_t>(kept->items.size()));
}

void dbDisplay2::GroupColours(std::int16_t groups) {
    const fs::path folder(fileloc_trov);
    // Tries three trees in order and takes the last without checking. dendrogram_index.dat is the
    // number-labelled original that relabelling leaves behind, so it comes before dendrogram.dat,
    // whose leaves may carry well labels.
    fs::path tree = folder / "dendrogram_clean.dat";
    if (!Exists(tree)) tree = folder / "dendrogram_index.dat";
    if (!Exists(tree)) tree = folder / "dendrogram.dat";
    const std::string files = CreationFileList(tree);
    hwnd_pie = CreatePseudoPieWindow(nullptr, 1, files.c_str(), 0, 0, mNumObjects,
                                     DbPiesPerRow(Prefs().NumOGLPiesPerRow), -1.0f, 0);
    // Needs the pseudo_pie.dat made by the call above; the coloured plot goes to
    // mmds_coloured.dat, which the callers then open.
    ApplyDendrogramColoursTo3DPlots(folder / "pseudo_pie.dat", folder / "mmds.dat", folder / "mmds_coloured.dat",
                                    mNumObjects, false, "", groups);
}

void dbDisplay2::Show3DPlotView(QWidget* parent) {
    try {
        QWidget* host = parent ? parent : frm3Dplot;
        const fs::path folder(fileloc_trov);
        // Without the menu's tick the plain plot is tried first. A handle of 0 means it could not
        // be created, and the coloured plot below is made even though it was not asked for.
        if (!Menu("mnuUseDendroColours")->isChecked()) {
            CreationDefaults(1.0f, BigFont());
            const std::string files = CreationFileList(folder / "mmds.dat");
            hwnd_3dtree = CreateThreeDTreeWindow(host, 1, files.c_str(), 0.008f, 0, Flag(mHideToolbars != 0), 0, -1);
            if (hwnd_3dtree != 0) {
                if (!parent) GiveBackSelection(3, hwnd_3dtree);
                return;
            }
        }
        GroupColours(mNumberOfClusters);
        CreationDefaults(1.0f, BigFont());
        const std::string files = CreationFileList(folder / "mmds_coloured.dat");
        hwnd_3dtree = CreateThreeDTreeWindow1(host, 1, files.c_str(), 0.008f, 0, Flag(mHideToolbars != 0), 0, -1, 0);
        if (!parent) GiveBackSelection(3, hwnd_3dtree);
    } catch (...) {
    }
}

void dbDisplay2::ShowScreeView(QWidget* parent) {
    try {
        // The validation views share one handle. This one destroys its predecessor before anything
        // can fail, whereas the others choose their file first and keep the old view when there is
        // none.
        if (hwnd_Advanced != 0) {
            DestroyOGLWindow(hwnd_Advanced);
            hwnd_Advanced = 0;
        }
        CreationDefaults(1.0f, BigFont());
        const std::string files = CreationFileList(fs::path(fileloc_trov) / "scree.dat");
        hwnd_Advanced = CreateScreeWindow(parent ? parent : frmAdvanced, 1, files.c_str(), 0.003f, Flag(mHideToolbars != 0));
    } catch (...) {
    }
}

void dbDisplay2::ShowSilhouetteView(QWidget* parent) {
    const char* sorry = "Sorry, Silhouette results are not available for this data set.";
    try {
        const fs::path folder(fileloc_trov);
        // The request file is removed only after the re-clustering has returned, so an exception
        // leaves it for the next attempt.
        if (Exists(folder / "update.dat")) {
            mQuietMode = true;
            mnuRedoClustering_Click();
            std::error_code ec;
            fs::remove(folder / "update.dat", ec);
        }
        Step([&] { ApplyClusterColoursToSilhouettes(folder, mNumObjects); });
        // The coloured file is preferred; the plain one is used with a warning, and with neither
        // the call ends before the old view is touched.
        fs::path file = folder / "silhouettes_coloured.dat";
        if (!Exists(file)) {
            file = folder / "silhouettes.dat";
            if (!Exists(file)) {
                MsgBox(sorry);
                return;
            }
            MsgBox("Warning: Cluster colours on this plot do not coincide with colours on the dendrogram/3D plots.");
        }
        if (hwnd_Advanced != 0) {
            DestroyOGLWindow(hwnd_Advanced);
            hwnd_Advanced = 0;
        }
        // An empty file skips the creation and the handle is still 0, so it ends in the same
        // message as a failed creation.
        if (NonEmptyFile(file)) {
            CreationDefaults(1.0f, BigFont());
            const std::string files = CreationFileList(file);
            hwnd_Advanced = CreateSilhouetteWindow(parent ? parent : frmAdvanced, 1, files.c_str(), 2, 0,
                                                   Flag(mHideToolbars != 0));
        }
        if (hwnd_Advanced == 0) MsgBox(sorry);
    } catch (...) {
    }
}

// Shared by the parallel coordinates and the Space Explorer, which differ only in create. It is
// called with the frame of the validation page and a file list valid for that call; the handle it
// returns goes to hwnd_Advanced.
void dbDisplay2::ShowColouredScalingView(const std::function<std::int32_t(QWidget*, const char*)>& create) {
    const char* sorry = "Sorry, Parallel Coordinate plots are not available for this data set.";
    try {
        GroupColours(0);
        const fs::path file = fs::path(fileloc_trov) / "mmds_coloured.dat";
        if (!Exists(file)) {
            MsgBox(sorry);
            return;
        }
        if (hwnd_Advanced != 0) {
            DestroyOGLWindow(hwnd_Advanced);
            hwnd_Advanced = 0;
        }
        if (NonEmptyFile(file)) {
            CreationDefaults(1.0f, false);
            const std::string files = CreationFileList(file);
            hwnd_Advanced = create(frmAdvanced, files.c_str());
        }
        if (hwnd_Advanced == 0) MsgBox(sorry);
    } catch (...) {
    }
}

void dbDisplay2::ShowParallelCoordinatesView(QWidget* parent) {
    // The parent captured here takes precedence over the frame handed in. The toolbar follows the
    // saved setting, not mHideToolbars, and is hidden unless the setting is exactly 1.
    ShowColouredScalingView([this, parent](QWidget* advanced, const char* files) {
        return CreatePCGWindow(parent ? parent : advanced, 1, files, 0.008f, 0, Flag(Prefs().ShowOGLToolBars != 1), 0,
                               -1);
    });
}

void dbDisplay2::ShowSpaceExplorerView(QWidget* parent) {
    // The same creation as the coloured 3-D plot, but with -1 in place of 0 as the last value and
    // with the toolbar flag fixed at 0.
    ShowColouredScalingView([parent](QWidget* advanced, const char* files) {
        return CreateThreeDTreeWindow1(parent ? parent : advanced, 1, files, 0.008f, 0, 0, 0, -1, -1);
    });
}

void dbDisplay2::ShowLogFile() {
    Step([this] {
        QFile file(QString::fromStdString((fs::path(fileloc_trov) / "TROVlog.txt").string()));
        // A log that cannot be opened leaves the earlier text in the box.
        if (file.open(QIODevice::ReadOnly)) ShowLogFileText(*AutologFile, file.readAll());
    });
    AutologFile->setVisible(true);
}

// ---------------------------------------------------------------- the instance

dbDisplay2* LoadedDbDisplay2() {
    // A closed window may still exist until Qt gets round to deleting it, so being unloaded counts
    // as not being there.
    if (!gDbDisplay2 || IsUnloaded(gDbDisplay2)) return nullptr;
    return gDbDisplay2;
}

dbDisplay2& dbDisplay2Instance() {
    if (dbDisplay2* w = LoadedDbDisplay2()) return *w;
    gDbDisplay2 = new dbDisplay2;
    // Qt deletes the window when it is closed, and gDbDisplay2 goes null with it; the next call
    // builds a new one.
    gDbDisplay2->setAttribute(Qt::WA_DeleteOnClose);
    return *gDbDisplay2;
}

dbDisplay2& ShowDbDisplayRun(std::string& folder, std::string& frameFolder, float& cutLevel, std::string& runType,
                             bool& shift, std::int16_t& count) {
    // The old run's count and labels must not reach the new folder's bookkeeping.
    if (dbDisplay2* open = LoadedDbDisplay2()) UnloadForm(open);
    // The data sources are set before the window is shown, because its first show event loads and
    // draws from that folder.
    dbDisplay2& w = dbDisplay2Instance();
    bool newRun = true, variables = false;
    w.setDataSources(folder, frameFolder, cutLevel, runType, shift, count, newRun, variables);
    MDIMain::Instance().ShowChild(&w);
    return w;
}

void InstallDbDisplayHandOver() {
    SetDbDisplayHandOver([](const AutoRunResults& r) -> QWidget* {
        // Copies, since ShowDbDisplayRun takes its values by non-const reference and the results
        // handed over are const.
        std::string folder = r.outputFolder, frameFolder = r.dataFolder, runType = r.runType;
        float cutLevel = r.cutLevel;
        bool shift = r.allowShift;
        std::int16_t count = r.amorphousCount;
        return &ShowDbDisplayRun(folder, frameFolder, cutLevel, runType, shift, count);
    });
}

}  // namespace trov::app
