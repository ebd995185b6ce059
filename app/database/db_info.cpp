/*
 * Shows the records of one pattern database in a grid and runs the commands that import, edit,
 * match, export, remove, copy and reprocess them. SetDB binds a shared archive and fills
 * mRecordList, from which the grid model gets its rows; a click then loads the record named in the
 * row into mCurrentPattern, on which most commands act. Long commands hold a BusyScope and let
 * events through while they work, so handlers test IsBusy first. A close or exit asked for
 * meanwhile is remembered and carried out when the command ends.
 */
#include "app/database/db_info.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/core/variant_convert.h"
#include "app/core_gui/after_long_commands.h"
#include "app/core_gui/file_dialogs.h"
#include "app/core_gui/grid_copy.h"
#include "app/core_gui/menu_controls.h"
#include "app/database/core/bulk_commands.h"
#include "app/database/core/pattern_export.h"
#include "app/database/core/pattern_import.h"
#include "app/database/database_window_options.h"
#include "app/database/frm_graph_select.h"
#include "app/database/frm_import_options.h"
#include "app/database/pattern_editor.h"
#include "app/database/pattern_grid_model.h"
#include "app/matching/qt/frm_match.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWait = "Please wait while the items are loaded...";

// Returns the pointer it was given with its own type, so a widget can be created, named and stored
// in one expression.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setToolTip(tip);
    return button;
}

// A restricted user of the submission edition may not take patterns out of the database.
bool RestrictedUser() {
    // Both conditions are needed: with velk off nobody is restricted, whatever velk_superuser
    // holds. With velk on, the value 0 restricts and 1 does not.
    const MainWindowValues& v = MDIMainValues();
    return v.velk && v.velk_superuser == 0;
}

}  // namespace

// The order of the calls matters. ConnectCommands uses the widgets, the menu actions and the
// grid's selection model, so BuildControls and BuildMenus come before it, and the menus need the
// menu bar that BuildControls makes.
DBInfo::DBInfo(QWidget* parent) : QWidget(parent) {
    setObjectName("DBInfo");
    setWindowTitle("Database Manager");
    // The options dialog is loaded with the current settings; the imports read it.
    LoadOptionsDialog();
    BuildControls();
    BuildMenus();
    ConnectCommands();
    SetupGridColumns();
    ShowPlaceholder();
    MDIMain::Instance().CreateWindowMenu(mnuWindow->menu(), mnuWindowItems);
    // Element 0 is the entry BuildMenus made itself, so the connections start at 1. The index is
    // captured by value because the loop variable is gone by the time an entry is chosen.
    for (std::size_t i = 1; i < mnuWindowItems.size(); ++i) {
        const int index = static_cast<int>(i);
        connect(mnuWindowItems[i], &QAction::triggered, this, [index] { MDIMain::Instance().HitWindowMenu(index); });
    }
    mnuVCDManual->setVisible(EditionName() == "TROV-1D VCD");
    EnableCommands(true);
    // Comes after BuildMenus, which creates the submenu and the first entry that this call fills.
    CreateRecentDBList();
}

// Covers a window destroyed without a close event; after a normal close Unload returns at once. An
// exception leaving a destructor would end the program, so none is let out.
DBInfo::~DBInfo() {
    try {
        Unload();
    } catch (...) {
    }
}

// ---- Building the window

// Room for the information frame, a screenful of records and the buttons.
QSize DBInfo::sizeHint() const { return QSize(760, 600); }

// Creates the widgets and lays them out. The progress bar, the read-only mark and the wait label
// start hidden; SetDB and the long commands show them when needed.
void DBInfo::BuildControls() {
    menuBar = Named(new QMenuBar(this), "menuBar");

    Frame1 = Named(new QGroupBox("Database Information", this), "Frame1");
    lblDBName = Named(new QLabel("Name of Database file", Frame1), "lblDBName");
    lblDBName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblDBCount = Named(new QLabel(Frame1), "lblDBCount");
    lblReadOnly = Named(new QLabel("Read Only", Frame1), "lblReadOnly");
    lblReadOnly->setStyleSheet("color: #a00000; font-weight: bold;");
    lblReadOnly->hide();
    lblMode = Named(new QLabel("2-theta display mode", Frame1), "lblMode");
    pbProgress = Named(new QProgressBar(Frame1), "pbProgress");
    pbProgress->setTextVisible(false);
    pbProgress->hide();
    auto* info = new QGridLayout(Frame1);
    info->addWidget(new QLabel("Name:", Frame1), 0, 0);
    info->addWidget(lblDBName, 0, 1, 1, 3);
    info->addWidget(new QLabel("Number of items:", Frame1), 1, 0);
    info->addWidget(lblDBCount, 1, 1);
    info->addWidget(lblReadOnly, 1, 2);
    info->addWidget(lblMode, 1, 3, Qt::AlignRight);
    info->addWidget(pbProgress, 2, 0, 1, 4);
    info->setColumnStretch(1, 1);
    info->setColumnStretch(3, 1);

    // The model has to be set before ConnectCommands runs, because the view gets the selection
    // model used there together with its model.
    model_ = new PatternGridModel(this);
    grdDB = Named(new QTableView(this), "grdDB");
    grdDB->setModel(model_);
    grdDB->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A contiguous selection lets cmdRemove_Click and itmCopy_Click describe the selected rows by
    // their two ends alone.
    grdDB->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Without edit triggers a double-click does not open a cell for typing and is left to
    // GridDoubleClick.
    grdDB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDB->setWordWrap(false);
    grdDB->verticalHeader()->hide();
    grdDB->verticalHeader()->setDefaultSectionSize(grdDB->fontMetrics().height() + 6);
    grdDB->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdDB->horizontalHeader()->setSectionsClickable(true);
    grdDB->horizontalHeader()->setHighlightSections(false);
    grdDB->setColumnHidden(0, true);
    // The table handles Home and End itself when it has the focus, so its key presses are caught
    // before they reach it.
    grdDB->installEventFilter(this);

    lblWait = Named(new QLabel(kWait, this), "lblWait");
    lblWait->setAlignment(Qt::AlignCenter);
    lblWait->hide();
    lblPatname = Named(new QLabel(this), "lblPatname");

    cmdImport = Button(this, "cmdImport", "&Import...", "Import a pattern");
    cmdImportFolder = Button(this, "cmdImportFolder", "&Import Folder...", "Import a pattern");
    cmdExport = Button(this, "cmdExport", "E&xport...", "Export a pattern");
    cmdMatch = Button(this, "cmdMatch", "&Match", "Match selected pattern against entire database");
    cmdEdit = Button(this, "cmdEdit", "&Edit", "Edit the selected pattern");
    cmdRemove = Button(this, "cmdRemove", "&Remove", "Remove selected pattern");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdImport, cmdImportFolder, cmdExport}) buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {cmdMatch, cmdEdit, cmdRemove}) buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(Frame1);
    layout->addWidget(grdDB, 1);
    // Has the same stretch as the grid, so when the grid is hidden during loading the label takes
    // over its space.
    layout->addWidget(lblWait, 1);
    layout->addWidget(lblPatname);
    layout->addLayout(buttons);
    // The window filters its own events too, so the keys also work when the focus is on the window
    // and not on the grid.
    installEventFilter(this);
}

// Creates the actions and stores each in its member through a reference, so that ConnectCommands
// and EnableCommands can reach it. Items are enabled unless the last argument says otherwise.
void DBInfo::BuildMenus() {
    auto menu = [this](QAction*& control, const char* name, const char* caption) {
        return AddMenuControl(*menuBar, control, name, caption);
    };
    auto item = [](QMenu* m, QAction*& control, const char* name, const char* caption, const char* shortcut = "",
                   bool enabled = true) { return AddMenuItem(*m, control, name, caption, shortcut, enabled); };

    QMenu* file = menu(mnuFile, "mnuFile", "&File");
    item(file, itmNewDatabase, "itmNewDatabase", "&New Database...", "Ctrl+N");
    item(file, itmOpen, "itmOpen", "&Open...", "Ctrl+O");
    item(file, itmOpenDefault, "itmOpenDefault", "Open Default", "Ctrl+D");
    item(file, itmClose, "itmClose", "&Close Database", "Ctrl+W");
    file->addSeparator();
    item(file, itmImport, "itmImport", "&Import Patterns...");
    item(file, mnUSaveRes, "mnUSaveRes", "Save Results...", "Ctrl+S", false);
    item(file, itmCompact, "itmCompact", "&Save Copy of Database...");
    item(file, itmRefresh, "itmRefresh", "&Refresh");
    file->addSeparator();
    QMenu* recent = file->addMenu("Recent Databases");
    recent->setObjectName("itmRecentDB");
    itmRecentDB = recent->menuAction();
    itmRecentDB->setObjectName("itmRecentDB");
    // Entry 0 exists from the start, with its connection made here. CreateRecentDBList gives it a
    // text and appends further entries as the list needs them.
    QAction* first = recent->addAction("");
    first->setObjectName("itmRecent");
    itmRecent.push_back(first);
    connect(first, &QAction::triggered, this, [] { MDIMain::Instance().itmRecent_Click(0); });
    file->addSeparator();
    item(file, itmExit, "itmExit", "E&xit", "Ctrl+Q");

    QMenu* edit = menu(mnuEdit, "mnuEdit", "&Edit");
    item(edit, itmUndo, "itmUndo", "&Undo", "Ctrl+Z", false);
    edit->addSeparator();
    item(edit, itmCut, "itmCut", "Cu&t", "Ctrl+X", false);
    item(edit, itmCopy, "itmCopy", "&Copy", "Ctrl+C");
    item(edit, itmPaste, "itmPaste", "&Paste", "Ctrl+V", false);
    edit->addSeparator();
    item(edit, itmOptions, "itmOptions", "&Options...");

    QMenu* tools = menu(itmTools, "itmTools", "&Tools");
    item(tools, itmPatternMatching, "itmPatternMatching", "Pattern Matching", "", false);
    item(tools, itmQuantitative, "itmQuantitative", "Quantitative Analysis", "", false);
    tools->addSeparator();
    item(tools, itmProcess, "itmProcess", "&Apply Processing...");
    item(tools, cmdApplyMatchRegions, "cmdApplyMatchRegions", "Mask Regions...");

    menu(itmGraph, "itmGraph", "&Graph");
    itmGraph->setEnabled(false);

    QMenu* pattern = menu(itmpattern, "itmpattern", "&Pattern");
    item(pattern, mnuMatch, "mnuMatch", "Open in Match Window", "Ctrl+M");
    item(pattern, itmEditPattern, "itmEditPattern", "Edit Pattern", "Ctrl+E");
    pattern->addSeparator();
    item(pattern, mnuExport, "mnuExport", "Export...");
    item(pattern, mnuRemove, "mnuRemove", "Remove");

    QMenu* window = menu(mnuWindow, "mnuWindow", "&Window");
    QAction* windowItem = window->addAction("xxx");
    windowItem->setObjectName("mnuWindowItems");
    windowItem->setProperty("index", 0);
    mnuWindowItems.push_back(windowItem);

    QMenu* help = menu(mnuHelp, "mnuHelp", "&Help");
    item(help, itmManual, "itmManual", "&View Manual / Tutorial");
    item(help, mnuVCDManual, "mnuVCDManual", "View VCD Manual");
    mnuVCDManual->setVisible(false);
    help->addSeparator();
    item(help, mnuAbout, "mnuAbout", "&About ZenTROV");

    // The popup menu is never shown; its items act as their partners do.
    mnuPopup = new QMenu("Popup", this);
    mnuPopup->setObjectName("mnuPopup");
    item(mnuPopup, mnuPopmatch, "mnuPopmatch", "Match");
    item(mnuPopup, mnuPopEdit, "mnuPopEdit", "Edit");
    mnuPopup->addSeparator();
    item(mnuPopup, mnuPopExport, "mnuPopExport", "Export...");
    item(mnuPopup, mnuPopRemove, "mnuPopRemove", "Remove");
}

// Connects buttons, menu items and popup items to shared handlers, so a command behaves the same
// wherever it is started. Commands that belong to the main window are passed on to it.
void DBInfo::ConnectCommands() {
    // The lambda takes no arguments, which drops the checked state that clicked and triggered send
    // along; the handlers can therefore stay plain methods without parameters.
    auto on = [this](auto* sender, auto signal, void (DBInfo::*handler)()) {
        connect(sender, signal, this, [this, handler] { (this->*handler)(); });
    };
    on(cmdImport, &QPushButton::clicked, &DBInfo::cmdImport_Click);
    on(cmdImportFolder, &QPushButton::clicked, &DBInfo::cmdImportFolder_Click);
    on(cmdExport, &QPushButton::clicked, &DBInfo::cmdExport_Click);
    on(cmdMatch, &QPushButton::clicked, &DBInfo::cmdMatch_Click);
    on(cmdEdit, &QPushButton::clicked, &DBInfo::cmdEdit_Click);
    on(cmdRemove, &QPushButton::clicked, &DBInfo::cmdRemove_Click);
    for (auto [action, handler] : {std::pair{itmImport, &DBInfo::cmdImport_Click},
                                   std::pair{itmRefresh, &DBInfo::itmRefresh_Click},
                                   std::pair{itmClose, &DBInfo::itmClose_Click},
                                   std::pair{itmExit, &DBInfo::itmExit_Click},
                                   std::pair{itmCopy, &DBInfo::itmCopy_Click},
                                   std::pair{itmProcess, &DBInfo::itmProcess_Click},
                                   std::pair{cmdApplyMatchRegions, &DBInfo::cmdApplyMatchRegions_Click},
                                   std::pair{mnuMatch, &DBInfo::cmdMatch_Click},
                                   std::pair{itmEditPattern, &DBInfo::cmdEdit_Click},
                                   std::pair{mnuExport, &DBInfo::cmdExport_Click},
                                   std::pair{mnuRemove, &DBInfo::cmdRemove_Click},
                                   std::pair{mnuVCDManual, &DBInfo::mnuVCDManual_Click},
                                   std::pair{mnuPopmatch, &DBInfo::cmdMatch_Click},
                                   std::pair{mnuPopEdit, &DBInfo::cmdEdit_Click},
                                   std::pair{mnuPopExport, &DBInfo::cmdExport_Click},
                                   std::pair{mnuPopRemove, &DBInfo::cmdRemove_Click}})
        on(action, &QAction::triggered, handler);
    // This handler returns a bool, which Unload needs, so it does not fit the table of void
    // methods above and gets its own connection.
    connect(itmCompact, &QAction::triggered, this, [this] { itmCompact_Click(); });
    connect(itmNewDatabase, &QAction::triggered, this, [] { MDIMain::Instance().itmNewDatabase_Click(); });
    connect(itmOpen, &QAction::triggered, this, [] { MDIMain::Instance().itmOpen_Click(); });
    connect(itmOpenDefault, &QAction::triggered, this, [] { MDIMain::Instance().itmOpenDefault_Click(); });
    connect(itmOptions, &QAction::triggered, this, [] { MDIMain::Instance().itmOptions_Click(); });
    connect(itmManual, &QAction::triggered, this, [] { MDIMain::Instance().itmManual_Click(); });
    connect(mnuAbout, &QAction::triggered, this, [] { MDIMain::Instance().mnuAbout_Click(); });

    // Tested each time the menu opens, because the default path in the settings can change while
    // the window is open.
    connect(mnuFile->menu(), &QMenu::aboutToShow, this,
            [this] { itmOpenDefault->setEnabled(!Prefs().DefaultDBPath.empty()); });
    // Copying works on the grid only, so the item is offered only while the grid has the focus. A
    // later change of selection enables it again.
    connect(mnuEdit->menu(), &QMenu::aboutToShow, this,
            [this] { itmCopy->setEnabled(QApplication::focusWidget() == grdDB); });
    connect(mnuWindow->menu(), &QMenu::aboutToShow, this, [this] {
        MDIMain& main = MDIMain::Instance();
        main.WindowMenuUpdate(this);
        main.ListChildWindows(mnuWindow->menu());
    });

    // The view counts rows from 0 while this class counts from 1 and keeps 0 for the header: a
    // click on view row 4 arrives as grid row 5, and a header click as row 0.
    connect(grdDB, &QTableView::clicked, this,
            [this](const QModelIndex& index) { GridClick(index.row() + 1, index.column()); });
    connect(grdDB, &QTableView::doubleClicked, this, [this] { GridDoubleClick(); });
    connect(grdDB->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { GridClick(0, column); });
    connect(grdDB->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { itmCopy->setEnabled(true); });
}

// ---- State of the commands

void DBInfo::EnableCommands(bool enable) {
    const bool selected = mCurrentPattern != nullptr;
    const bool open = mDB != nullptr;
    const bool readOnly = !open || mDB->ReadOnly();
    const bool restricted = RestrictedUser();
    cmdImport->setEnabled(enable && open);
    cmdRemove->setEnabled(enable && !readOnly && selected);
    cmdEdit->setEnabled(enable && selected);
    cmdExport->setEnabled(!restricted && enable && selected);
    mnuPopExport->setEnabled(!restricted && enable && selected);
    if (restricted) mnuExport->setEnabled(false);
    for (QAction* a : {mnuPopmatch, mnuPopEdit, mnuPopRemove, itmpattern}) a->setEnabled(enable && selected);
    cmdMatch->setEnabled(enable && selected);
    if (open) lblDBCount->setText(QString::number(mDB->count()));
}

// Qt stacks override cursors, so each call here needs its matching EndBusy, or the wait cursor
// stays.
void DBInfo::BeginBusy() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EnableCommands(false);
}

// Puts back whatever a long command may have changed on screen, so the commands can return early
// without tidying up. ReSelect reloads the current record first, since EnableCommands depends on
// it, and the close comes last because nothing may use the window's state after it.
void DBInfo::EndBusy() {
    QApplication::restoreOverrideCursor();
    grdDB->setEnabled(true);
    grdDB->show();
    lblWait->hide();
    pbProgress->hide();
    ReSelect();
    EnableCommands(true);
    CloseIfAsked();
}

// Editing is counted separately because the editor runs its own event loop without a BusyScope:
// the window is not busy then, yet its database and pattern are in use.
bool DBInfo::CommandRunning() const { return IsBusy() || editing_ > 0; }

// Called at the end of a long command and of an edit, and does nothing while another one still
// runs. An exit includes closing, so it takes precedence and clears both flags. The flags are
// cleared before the call is scheduled, so one request leads to one close.
void DBInfo::CloseIfAsked() {
    if (CommandRunning()) return;
    // The command that kept the window is still on the stack: the close comes after it.
    if (exitAsked_) {
        exitAsked_ = false;
        closeAsked_ = false;
        AfterLongCommands(this, [this] { itmExit_Click(); });
    } else if (closeAsked_) {
        closeAsked_ = false;
        AfterLongCommands(this, [this] { itmClose_Click(); });
    }
}

// ---- Binding and the list

void DBInfo::SetDB(std::shared_ptr<DataArchive> database) {
    if (IsBusy()) return;
    EnableCommands(true);
    mDB = std::move(database);
    if (!mDB) return;
    {
        BusyScope busy(*this);
        const QString name = MDIMainValues().velk ? QString("Patterns from Tamsel") : ToQString(mDB->fileName());
        setWindowTitle(name);
        lblDBName->setText(name);
        lblDBName->setToolTip(MDIMainValues().velk ? QString() : name);
        const std::int32_t n = mDB->count();
        lblDBCount->setText(QString::number(n));
        lblReadOnly->setVisible(mDB->ReadOnly());
        mRecordList.clear();
        grdDB->hide();
        lblWait->show();
        // A range from 0 to 0 would make Qt show an endlessly moving bar, so an empty database
        // gets a range of 1.
        pbProgress->setRange(0, n > 0 ? n : 1);
        pbProgress->setValue(0);
        pbProgress->show();
        SetupGridColumns();
        ShowPlaceholder();
        // Lets the window draw the wait label and the empty bar before the reading starts.
        YieldToEvents();
        int read = 0;
        progressShown_.start();
        // The callback also lets events through for each record, whether or not the bar is due.
        // Clicks and close requests can therefore arrive during the reading, which is why the
        // handlers test for a running command.
        mRecordList = BindRecords(
            *mDB,
            [this](int i, int total) {
                if (ProgressDue(i, total)) {
                    pbProgress->setValue(i);
                    lblDBCount->setText(QString::number(i));
                }
                YieldToEvents();
            },
            read);
        // If no record was read, the placeholder row set above stays in the grid.
        if (read > 0) FillGrid();
        // Only moves the selection; the record itself is loaded by ReSelect when the busy state
        // ends.
        SetCurrentGridRow(1);
    }
}

void DBInfo::itmRefresh_Click() { SetDB(mDB); }

// Tells whether step i of n is worth drawing, and restarts the clock when it is. The last step
// always is, so the bar reaches its end: with n = 1000, step 500 is skipped 25 ms after the last
// drawing and shown after 45 ms, while step 1000 is shown in either case.
bool DBInfo::ProgressDue(int i, int n) {
    // Drawing the bar and the count anew for every one of thousands of records would take
    // longer than reading the records; a few times a second keeps them moving.
    if (i < n && progressShown_.isValid() && progressShown_.elapsed() < 40) return false;
    progressShown_.start();
    return true;
}

void DBInfo::SetupGridColumns() {
    model_->SetRows({});
    grdDB->setColumnHidden(0, true);
}

void DBInfo::ShowPlaceholder() { model_->SetRows({PlaceholderRow()}); }

// Rebuilds the rows from mRecordList, so that table has to be up to date before the call.
void DBInfo::FillGrid() {
    SetupGridColumns();
    // The qualified name is needed because the member function GridRows hides the free function
    // here.
    model_->SetRows(trov::app::GridRows(mRecordList));
}

// Sorts a copy of the rows and hands it back to the model as a whole. What is restored afterwards
// is the row number, not the record: if row 3 was current, row 3 is current again, whichever
// record now stands there.
void DBInfo::SortGrid(int column) {
    const int current = CurrentGridRow();
    std::vector<GridRow> rows = model_->rows();
    SortGridRows(rows, column, mSortColumn, mSortAscending);
    model_->SetBoldColumn(column);
    model_->SetRows(std::move(rows));
    SetCurrentGridRow(current);
}

// Counts the header as a row: 10 records give 11, and the last record is row GridRows() - 1 = 10.
int DBInfo::GridRows() const { return model_->rowCount() + 1; }

QString DBInfo::GridText(int row, int column) const {
    if (row == 0) return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return model_->index(row - 1, column).data().toString();
}

// Without a current cell the first row counts as current. The result is 0 only when the model has
// no rows.
int DBInfo::CurrentGridRow() const {
    const QModelIndex current = grdDB->currentIndex();
    return current.isValid() ? current.row() + 1 : (model_->rowCount() > 0 ? 1 : 0);
}

// Ignores rows outside 1 to the row count, so callers may pass 0 for an empty grid. Setting the
// row this way does not raise the view's clicked signal, so the record is not loaded; callers that
// need it call ReSelect afterwards.
void DBInfo::SetCurrentGridRow(int row) {
    if (row < 1 || row > model_->rowCount()) return;
    // Uses column 1 because column 0 is hidden.
    grdDB->selectionModel()->setCurrentIndex(model_->index(row - 1, 1),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The ends may come in either order, and first becomes the current row. With first = 5 and last =
// 2, row 5 is made current and the model rows 1 to 4 are then added to the selection.
void DBInfo::SelectGridRows(int first, int last) {
    if (first < 1 || last < 1 || first > model_->rowCount() || last > model_->rowCount()) return;
    SetCurrentGridRow(first);
    const QItemSelection block(model_->index(std::min(first, last) - 1, 0),
                               model_->index(std::max(first, last) - 1, 2));
    grdDB->selectionModel()->select(block, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DBInfo::ShowMode() {
    lblMode->setText(ReadDatabaseWindowOptions().useDspacings ? "d-spacings display mode" : "2-theta display mode");
    lblMode->show();
}

// Makes the named record the current one, or clears the current pattern, name and index together
// when there is no database or no such name. Record numbers run from 1 to count(), so 0 stands for
// nothing found.
void DBInfo::SelectRecord(const std::string& name) {
    const std::int32_t k = mDB ? mDB->ItemIndex(name) : 0;
    if (k < 1 || k > mDB->count()) {
        mCurrentPattern = nullptr;
        mCurrentName.clear();
        mCurrentPatternIndex = 0;
        return;
    }
    mCurrentPattern = mDB->GetPattern(k);
    if (mCurrentPattern) NormaliseRecord(*mCurrentPattern, mDB->itemName(k));
    mCurrentPatternIndex = static_cast<short>(k);
    mCurrentName = name;
}

// Handles clicks on the header as row 0 and on records from row 1. EndBusy and the keys also come
// here through ReSelect, so it is the common way to load a record and update the commands.
void DBInfo::GridClick(int row, int column) {
    if (!mDB || mDB->count() < 1) return;
    ShowMode();
    if (row == 0) {
        // The rows are rebuilt from mRecordList first, so the sort starts from the order of that
        // table and not from the previous sort.
        FillGrid();
        SortGrid(column);
        return;
    }
    last_row_clicked = static_cast<short>(row);
    // Column 2 holds the name under which the archive knows the record; the label keeps it for
    // cmdMatch_Click.
    lblPatname->setText(GridText(row, 2));
    SelectRecord(FromQString(lblPatname->text()));
    EnableCommands(true);
}

// Acts as if the current row had been clicked, which reloads its record after the selection or the
// database has changed.
void DBInfo::ReSelect() {
    if (!mDB || mDB->count() < 1) return;
    GridClick(CurrentGridRow(), 1);
}

void DBInfo::GridDoubleClick() {
    if (!mDB || mDB->count() < 1) return;
    if (ReadDatabaseWindowOptions().doubleClickMatches) cmdMatch_Click();
    else cmdEdit_Click();
}

// Keeps the position in the list equal to the index of the menu entry, since itmRecent_Click gets
// that index. An empty name is skipped, but its place is kept: for the names a, empty, c, entry 0
// shows a, and the third pass adds entries 1 and 2 and writes c into entry 2. Existing entries are
// reused.
void DBInfo::CreateRecentDBList() {
    const std::vector<std::string> recent = RecentDatabases();
    QMenu* menu = itmRecentDB->menu();
    for (std::size_t k = 1; k <= recent.size(); ++k) {
        if (recent[k - 1].empty()) continue;
        while (itmRecent.size() < k) {
            const int index = static_cast<int>(itmRecent.size());
            QAction* element = menu->addAction("");
            element->setObjectName("itmRecent");
            element->setProperty("index", index);
            connect(element, &QAction::triggered, this, [index] { MDIMain::Instance().itmRecent_Click(index); });
            itmRecent.push_back(element);
        }
        itmRecent[k - 1]->setText(ToQString(recent[k - 1]));
    }
}

// ---- Window events

void DBInfo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Inside the main window the frame around this window tells when it becomes the active one.
    if (activationWatched_) return;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        activationWatched_ = true;
        connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            // Other state changes, such as maximising an active window, also raise this signal;
            // only the step from inactive to active counts.
            if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive)) Form_Activate();
        });
    }
}

// Reads the records again if the archive was marked as changed. While a command runs the mark
// stays set, so a later activation can still refresh. Exceptions are held back here because this
// runs from a Qt signal.
void DBInfo::Form_Activate() {
    try {
        if (mDB && mDB->IsDirty && !IsBusy()) {
            itmRefresh_Click();
            mDB->IsDirty = false;
        }
    } catch (...) {
    }
}

// Returning true stops the event, so the table does not also move its own selection for these
// three keys.
bool DBInfo::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == this || watched == grdDB) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Delete) {
            KeyDown(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DBInfo::KeyDown(int key) {
    if (IsBusy()) return;
    if (key == Qt::Key_Home) {
        SetCurrentGridRow(1);
        ReSelect();
    } else if (key == Qt::Key_End) {
        // With 10 records this is 11 - 1 = 10, the last row.
        SetCurrentGridRow(GridRows() - 1);
        ReSelect();
    } else if (key == Qt::Key_Delete) {
        // Loads the record of the current row before the question is asked, so the label shows the
        // name of the pattern in question.
        ReSelect();
        cmdRemove_Click();
    }
}

void DBInfo::closeEvent(QCloseEvent* event) {
    // The database stays with the window as long as a command works on both; the window
    // closes when the command is over.
    if (CommandRunning()) {
        // CloseIfAsked picks this up when the command ends.
        closeAsked_ = true;
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

// Lets go of the database and removes working files where that is wanted. Reached from closeEvent
// and from the destructor, but does its work once. The flag is set before anything else because
// the question and the copying below let events through, which could lead here again.
void DBInfo::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    MainWindowValues& v = MDIMainValues();
    std::vector<std::string> doomed;
    if (v.velk) {
        // Some cases follow. If velk_superuser is not 1, the working copy goes only in mode 1.
        // Otherwise the user is asked: No removes it, Yes removes it only after a successful copy,
        // and a cancelled copy leaves it in place.
        v.velk = false;
        bool deleteCopy = false;
        if (v.velk_superuser != 1) {
            deleteCopy = v.velk_mode == 1;
        } else if (MsgBox("Would you like to save a local copy of the database you have been working with?",
                          MsgStyle::YesNo) == MsgAnswer::Yes) {
            // The working copy goes only when its contents are safe in the copy.
            deleteCopy = itmCompact_Click();
        } else {
            deleteCopy = true;
        }
        if (deleteCopy) {
            doomed.push_back(v.velk_workingDatabase);
            if (v.velk_mode == 1) doomed.push_back(v.velk_path);
            v.velk_workingDatabase.clear();
        }
    }
    // The window gives up its share of the archive before the files are removed, as a file that is
    // still open cannot be deleted on some platforms.
    mDB = nullptr;
    mCurrentPattern = nullptr;
    for (const std::string& file : doomed) {
        std::error_code ec;
        // The form with an error code does not throw, so a file that cannot be removed does not
        // stop the closing.
        if (!file.empty()) fs::remove(file, ec);
    }
}

// ---- Commands

void DBInfo::cmdMatch_Click() {
    if (IsBusy() || !mDB) return;
    SelectRecord(FromQString(GridText(CurrentGridRow(), 2)));
    if (mCurrentPattern) mCurrentName = FromQString(lblPatname->text());
    auto* match = new frmMatch;
    // The match window can outlive this one. The guarded pointer turns null when this window is
    // destroyed, and the callback then does nothing.
    QPointer<DBInfo> self(this);
    match->RefreshDatabaseWindow = [self] {
        if (self) self->refreshNeeded = true;
    };
    match->setDataSources(mCurrentPattern, mDB, mCurrentPatternIndex);
    MDIMain::Instance().ShowChild(match);
}

void DBInfo::cmdApplyMatchRegions_Click() {
    if (IsBusy()) return;
    auto* mask = new frmGraphSelect;
    mask->setDataSources(mDB, mCurrentPatternIndex);
    MDIMain::Instance().ShowChild(mask);
}

void DBInfo::mnuVCDManual_Click() { MDIMain::Instance().mnuVCDmanual_Click(); }

void DBInfo::cmdImport_Click() { ImportCommand(false); }
void DBInfo::cmdImportFolder_Click() { ImportCommand(true); }

// Runs in three stages: choose the files, ask for the processing, then import. Cancelling either
// of the first two leaves the database unchanged.
void DBInfo::ImportCommand(bool folder) {
    if (IsBusy()) return;
    DatabaseWindowOptions options = ReadDatabaseWindowOptions();
    try {
        // Only the check matters and the number is dropped: a wavelength that cannot be converted
        // ends the command before the user has chosen files.
        TextToSingle(options.wavelengthText);
    } catch (const ConversionError&) {
        MsgBox(kImportFailed);
        return;
    }
    std::vector<std::string> files;
    if (folder) {
        FolderRequest request;
        request.title = "Select a folder of pattern files";
        request.initialFolder = FolderText(HomeFolder());
        const std::optional<std::string> chosen = CurrentPrompter().Folder(request);
        if (!chosen) return;
        std::string path = *chosen;
        // FolderFiles gets the path with a separator at its end: C:/data becomes C:/data/, and a
        // path that already ends in either kind of slash stays as it is.
        if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
        files = FolderFiles(path);
    } else {
        const auto chosen = ChoosePatternFiles("");
        if (!chosen || (chosen->size() == 1 && chosen->front().empty())) return;
        files = *chosen;
    }
    const int n = static_cast<int>(files.size());

    // Starts only after the files are chosen, so a cancelled choice does not touch the cursor or
    // the commands. From here on, each return ends the busy state through the scope.
    BusyScope busy(*this);
    frmImportOptions dialog(this);
    dialog.SetPatternCount(n);
    dialog.exec();
    if (!dialog.mOK) return;
    const ProcessingChoices choices = dialog.Choices();
    YieldToEvents();

    ImportOutcome outcome;
    if (const auto range = ImportProgressRange(folder, 1, n)) {
        pbProgress->setRange(range->minimum, range->maximum);
        grdDB->setEnabled(false);
        // Read again because the choosers and the dialog have run since the first reading; the
        // import uses the values that hold when it starts.
        options = ReadDatabaseWindowOptions();
        ImportProgress progress;
        progress.fileStarted = [this](int i) {
            // The mode label comes back through ReSelect at the end of the busy state.
            lblMode->hide();
            pbProgress->show();
            grdDB->hide();
            lblWait->show();
            pbProgress->setValue(i);
            lblDBCount->setText(QString::number(i));
        };
        progress.fileDone = [] { YieldToEvents(); };
        outcome = ImportPatternFiles(mDB.get(), files, 1, choices, options, progress);
    } else {
        MsgBox(kImportFailed);
    }
    // However the import ended, what it added is listed and written out.
    if (!outcome.added.empty()) ListAddedRecords();
    if (mDB) mDB->Flush();
}

// Brings the record table up to date before the grid is rebuilt from it. Needs an open database,
// since mDB is dereferenced without a test.
void DBInfo::ListAddedRecords() {
    RefreshRecordTable(mRecordList, *mDB);
    FillGrid();
    SetCurrentGridRow(1);
}

void DBInfo::cmdExport_Click() {
    if (IsBusy()) return;
    // The pointer is null when no pattern is selected. The restriction is passed along too, so it
    // does not rest on the disabled buttons alone.
    ExportPattern(mCurrentPattern.get(), RestrictedUser());
}

// Opens the modal editor on the current record and writes the record back if the user saves. The
// editor works directly on mCurrentPattern, so that object has to stay alive until exec returns.
void DBInfo::cmdEdit_Click() {
    if (IsBusy() || !mDB) return;
    MDIMainValues().loadPatEditor = true;
    const int row = CurrentGridRow();
    const std::string name = FromQString(GridText(row, 2));
    SelectRecord(name);
    // A row that names no record has nothing to edit.
    if (!mCurrentPattern) return;
    // From here until the end of the method a close or exit request is put off, because
    // CommandRunning now returns true.
    ++editing_;
    // The destructor lowers the count on each way out, exceptions included, and then carries out a
    // close that was put off. It is declared before the editor, so the editor is already destroyed
    // when this runs.
    struct EditEnds {
        DBInfo& window;
        ~EditEnds() {
            --window.editing_;
            window.CloseIfAsked();
        }
    } ends{*this};
    PatternEditor editor(this);
    editor.SetPattern(mCurrentPattern.get());
    editor.SetPatternSource(name + " in " + mDB->fileName());
    editor.SetPatternFilename(name);
    editor.ReadOnly(mDB->ReadOnly());
    editor.exec();
    if (editor.SavePattern()) {
        if (mDB->ReadOnly()) {
            MsgBox("Sorry, your changes could not be saved because the database is opened read only.",
                   MsgStyle::Information);
        } else {
            // Stored under the name the record was selected by. The clean mark follows the update,
            // and the flush then writes the archive out.
            mDB->UpdatePattern(*mCurrentPattern, mCurrentName);
            mCurrentPattern->SetClean();
            mDB->Flush();
            // The model counts from 0, hence row - 1. Changing this one row keeps the sort order
            // and the selection, which refilling the grid would lose.
            model_->SetPatternName(row - 1, mCurrentPattern->ChemicalName());
        }
    }
}

// Removes the block of selected rows after one question for all of them. A record that cannot be
// removed is reported and the rest are still tried.
void DBInfo::cmdRemove_Click() {
    if (IsBusy() || !mDB) return;
    if (MsgBox("Are you sure you want to remove the selected pattern(s)?", MsgStyle::YesNo) != MsgAnswer::Yes) return;
    int top = CurrentGridRow();
    int bottom = top;
    // Widens the range from the current row to both ends of the selection. With rows 3 to 5
    // selected, top is 3 and bottom is 5, and the loop handles 5, 4 and 3.
    for (const QModelIndex& index : grdDB->selectionModel()->selectedRows()) {
        top = std::min(top, index.row() + 1);
        bottom = std::max(bottom, index.row() + 1);
    }
    const char* const refused = "Sorry, that item could not be removed from the database.";
    // Bottom-most first, so that a removal never moves a row still to be handled.
    for (int r = bottom; r >= top && r >= 1; --r) {
        const std::string name = FromQString(GridText(r, 2));
        const std::int32_t index = mDB->ItemIndex(name);
        // The name is not in the archive, as with a placeholder row.
        if (index == 0) {
            MsgBox(refused, MsgStyle::Information);
            continue;
        }
        if (mDB->RemoveItem(index) != 0) {
            // After a refusal the record table is read afresh from the archive, so it matches what
            // is really there.
            mRecordList = ReadRecordTable(*mDB);
            MsgBox(refused, MsgStyle::Information);
            continue;
        }
        model_->RemoveRow(r - 1);
        // The row below has moved up into place r and becomes current. After removing row 10 of 10
        // the smaller value, 9, is used; when no row is left the call does nothing.
        SetCurrentGridRow(std::min(r, model_->rowCount()));
        // Cleared before ReSelect because that returns early for an empty database and would leave
        // the removed record current.
        mCurrentPattern = nullptr;
        mCurrentName.clear();
        ReSelect();
        mDB->Flush();
        // Takes the number and name found before the removal, since the archive can no longer be
        // asked for them.
        RecordRemoved(mRecordList, *mDB, index, name);
    }
    // The last record is gone: the grid gets its placeholder row again, and the index is reset
    // along with the pattern and the name.
    if (mDB->count() == 0) {
        ShowPlaceholder();
        SetCurrentGridRow(1);
        mCurrentPattern = nullptr;
        mCurrentName.clear();
        mCurrentPatternIndex = 0;
    }
    EnableCommands(true);
}

// Copies the open database into a new file and returns the result of the copying. False is also
// returned when the user cancels, when the target is refused or when a command is running; Unload
// relies on this before it removes the working copy.
bool DBInfo::itmCompact_Click() {
    if (IsBusy() || !mDB) return false;
    const std::optional<std::string> target = ChooseNewArchiveFile();
    if (!target) return false;
    if (RefuseCopyOntoOpenDatabase(*mDB, *target)) return false;
    BusyScope busy(*this);
    pbProgress->setRange(0, std::max(mDB->count(), 1));
    pbProgress->setValue(0);
    pbProgress->show();
    progressShown_.start();
    return CopyDatabase(*mDB, *target, [this](int i, int total) {
        if (ProgressDue(i, total)) pbProgress->setValue(i);
        YieldToEvents();
    });
}

// Applies the chosen processing to the records of the whole database, not only to the selected
// ones. The busy state already covers the dialog, so no other command can start beside it.
void DBInfo::itmProcess_Click() {
    if (IsBusy() || !mDB) return;
    BusyScope busy(*this);
    frmImportOptions dialog(this);
    dialog.SetPatternCount(mDB->count());
    dialog.exec();
    if (!dialog.mOK) return;
    const ProcessingChoices choices = dialog.Choices();
    YieldToEvents();
    // An empty database shows no bar, which also avoids the range from 0 to 0.
    if (mDB->count() > 0) {
        pbProgress->setRange(0, mDB->count());
        pbProgress->setValue(0);
        pbProgress->show();
    }
    progressShown_.start();
    ReprocessRecords(*mDB, choices, ReadDatabaseWindowOptions(), [this](int i, int total) {
        if (ProgressDue(i, total)) pbProgress->setValue(i);
        YieldToEvents();
    });
}

void DBInfo::itmCopy_Click() {
    try {
        // Cleared first, so when the focus is elsewhere or the copying fails, the clipboard is
        // left empty and not with older contents.
        QApplication::clipboard()->clear();
        if (QApplication::focusWidget() != grdDB) {
            itmCopy->setEnabled(false);
            return;
        }
        itmCopy->setEnabled(true);
        // The block from the current row to the far end of the selection, every visible cell.
        const int current = CurrentGridRow() - 1;
        // Finds the selected row farthest from the current one. With model row 6 current and rows
        // 2 to 6 selected, the distances run from 4 down to 0, so far becomes 2 and the block
        // spans rows 6 and 2.
        int far = current;
        for (const QModelIndex& index : grdDB->selectionModel()->selectedRows())
            if (std::abs(index.row() - current) > std::abs(far - current)) far = index.row();
        GridCells cells;
        cells.text = [this](int r, int c) { return model_->index(r, c).data().toString(); };
        cells.columnHidden = [this](int c) { return grdDB->isColumnHidden(c); };
        // Asks for columns 0 to 2 and leaves it to columnHidden to tell that column 0 is not
        // shown. The qualified name is needed because the member GridText hides the free function.
        QApplication::clipboard()->setText(trov::app::GridText(cells, current, 0, far, 2));
    } catch (...) {
    }
}

// Inside the main window the frame has to be closed, or it would stay behind empty. The frame
// passes the close on to this window, so closeEvent can still refuse it.
void DBInfo::itmClose_Click() {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->close();
    else close();
}

void DBInfo::itmExit_Click() {
    // The program ends when no command of any window is running any more.
    if (CommandRunning()) {
        // CloseIfAsked calls this method again when the command of this window is over.
        exitAsked_ = true;
        return;
    }
    if (BusyWindow::AnyBusy()) {
        // Another window is still working: the exit is tried again later, and all the tests are
        // made anew then.
        AfterLongCommands(this, [this] { itmExit_Click(); });
        return;
    }
    // Written out before the close, because Unload drops the archive and mDB is null afterwards.
    if (mDB) mDB->Flush();
    hide();
    itmClose_Click();
    MDIMain::Instance().itmExit_Click();
}

}  // namespace trov::app
