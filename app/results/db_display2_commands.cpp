// The database results window's menus and the commands behind them: closing, the clipboard,
// the log pane's saving and printing, the listings, the undo of saved dendrogram changes and
// the display switches, the re-run on the selection, the cut level, the re-clustering and the
// plot of two variables. The work without Qt is in app/results/core (selection_rerun,
// recluster, linear_plot, dendrogram_undo, mrp_listing, choosers).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <map>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core_gui/grid_copy.h"
#include "app/results/core/choosers.h"
#include "app/results/core/dendrogram_undo.h"
#include "app/results/core/detached_view.h"
#include "app/results/core/linear_plot.h"
#include "app/results/core/mrp_listing.h"
#include "app/results/core/partial_rerun.h"
#include "app/results/core/recluster.h"
#include "app/results/recluster_dialog.h"
#include "app/results/result_view_calls_library.h"
#include "app/results/core/results_run.h"
#include "app/results/core/selection_rerun.h"
#include "app/results/db_display2.h"
#include "app/results/handler_step.h"
#include "app/results/m_display_pane.h"
#include "app/results/protein_commands.h"
#include "app/results/report_pane.h"
#include "app/runs/auto_run.h"
#include "app/runs/cluster_launch.h"
#include "app/runs/qt/log_window.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/relaunchers.h"
#include "platform/prompter.h"
#include "platform/qt/print_rich_text.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Uses the error_code overload, so a path that cannot be examined counts as absent instead of
// throwing.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// The hourglass while a command runs; restored on every way out.
class Hourglass {
public:
    // Qt keeps override cursors on a stack, so this push has to be matched by exactly one restore.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { End(); }
    // May be called early, for instance before a message box, so that the user does not answer it
    // under an hourglass. Clearing on_ makes the destructor's later call do nothing; a second
    // restore would pop a cursor that some other code had set.
    void End() {
        if (on_) QApplication::restoreOverrideCursor();
        on_ = false;
    }
    // A copy would carry its own on_ and restore the cursor a second time for a single push.
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    bool on_ = true;
};

// Because of AP the hour runs on the 12-hour clock. Month, day and hour are not padded, minutes
// and seconds have two digits. The re-clustering takes this function as its clock.
std::string NowText() { return QDateTime::currentDateTime().toString("M/d/yyyy h:mm:ss AP").toStdString(); }

// One item of the menu bar as the window is designed.
struct MenuItem {
    const char* menu;      // "File", ...; empty: the pop-up menu
    const char* name;      // "-" names a separator
    // A caption of "-" is what BuildMenus tests to make a separator. The row's name is registered
    // all the same, so separators can be looked up too.
    const char* caption;
    const char* shortcut;
    // The starting state only: mnuEdit_Click and mnuTools_Click change some items as their menu
    // opens. Separator rows ignore it.
    bool enabled;
    // Checkable items also start out checked.
    bool checkable;
};

// Row order is menu order, and a menu joins the bar when its first row is met. Names must be
// unique, as they are the keys for Menu(). A new row only makes the item appear; its command has
// to be connected in BuildMenus. The menu titles, ampersand included, are used there again as map
// keys and must be spelt the same.
constexpr MenuItem kMenus[] = {
    {"&File", "mnuClose", "Close Window", "Ctrl+W", true, false},
    {"&File", "div7", "-", "", true, false},
    {"&File", "mnuPrint", "Print...", "", false, false},
    {"&File", "mnuExit", "Quit", "Ctrl+Q", false, false},
    {"&Edit", "mnuUndo", "Undo", "Ctrl+Z", false, false},
    {"&Edit", "itmSep1", "-", "", true, false},
    {"&Edit", "mnuCut", "Cut", "Ctrl+X", false, false},
    {"&Edit", "mnuCopy", "Copy", "Ctrl+C", true, false},
    {"&Edit", "mnuPaste", "Paste", "", true, false},
    {"&Edit", "mnuClear", "Clear", "", false, false},
    {"&Edit", "itmSep2", "-", "", true, false},
    {"&Edit", "mnuOptions", "Options...", "", true, false},
    {"&Tools", "mnuViewSelectedFragments", "Show Selected Fragments in 3D Viewer...", "F1", true, false},
    {"&Tools", "mnuShowFragment", "Show Fragment Variables in 2D Viewer...", "F2", true, false},
    {"&Tools", "mnuViewDatabase", "Show Selected Hits in Database Viewer...", "F3", true, false},
    {"&Tools", "mnuViewPDB", "View PDB files overlapped...", "F7", true, false},
    {"&Tools", "mnuPDBinfo", "View Info on PDB files...", "F8", true, false},
    {"&Tools", "mnuDash67", "-", "", true, false},
    {"&Tools", "mnuListClusters", "List Cluster Members...", "", false, false},
    {"&Tools", "mnuListMRPs", "List Most Representative Members...", "", false, false},
    {"&Tools", "mnuUndoUserChanges", "Undo Saved Dendrogram Modifications...", "", true, false},
    {"&Tools", "mnuRedoClustering", "Change Cluster Method...", "", true, false},
    {"&Tools", "mnuSetCutLevel", "Set Cut-Level To...", "", true, false},
    {"&Tools", "div99", "-", "", true, false},
    {"&Tools", "mnuRerunSelection", "Re-Run Analysis On Selected Samples...", "", true, false},
    {"&Display", "mnuUseDendroColours", "Show Dendrogram Colours on 3D plots", "", true, true},
    {"&Display", "mnuShowWellIdent", "Show Fragment Identity If Available", "", true, true},
    {"&Display", "mnuShowGraphicsToolbars", "Show Graphics Toolbars", "", true, true},
    {"&Display", "mnuNewWindow", "Show Current Display in New Window", "", true, false},
    {"&Window", "mnuWindowItems(0)", "Window List", "", false, false},  // the heading of the window list
    {"&Window", "dash1", "-", "", true, false},
    {"&Window", "mnuViewErrorLog", "View Error Log", "", true, false},
    {"", "mnuCutDis", "Cut", "", false, false},
    {"", "mnuCopyLogfile", "Copy", "", true, false},
    {"", "mnuPasteDis", "Paste", "", false, false},
    {"", "mnuDiv35", "-", "", true, false},
    {"", "mnuSaveLogfile", "Save As...", "", true, false},
    {"", "mnuPrintLogfile", "Print...", "", true, false},
};

// The position is the guide index passed to mnuQuickStart_Click. BuildMenus reads entries 0 to 6
// and puts a separator at 7, so adding or removing a caption means changing the limits of that
// loop as well.
constexpr const char* kGuideCaptions[] = {"",
                                          "Preparing and Importing Your Data",
                                          "Including your own CIFs",
                                          "Reading a Dendrogram",
                                          "Using the 3D Fragment Viewer",
                                          "Interpreting and Validating Results",
                                          "Preparing Graphics for Publication"};

}  // namespace

// ---------------------------------------------------------------- menus

void dbDisplay2::BuildMenus() {
    // The work goes in order: table rows, Help menu, hidden items, then connections. The
    // connections find their actions by name, so an item must be registered through keep before it
    // is connected. menuBar and grdResults must already exist when this runs.
    std::map<std::string, QMenu*> menus;
    mnuLogFileClick = new QMenu(this);
    mnuLogFileClick->setObjectName("mnuLogFileClick");
    // Gives the menu for a title, creating it on first use. The reference into the map lets the
    // new pointer be stored at once, so later rows with the same title land in the same menu.
    auto menuOf = [&](const char* title) -> QMenu* {
        if (!*title) return mnuLogFileClick;
        QMenu*& m = menus[title];
        if (!m) {
            m = menuBar->addMenu(title);
            // Skips the first character, the ampersand of the mnemonic: "&File" becomes "mnuFile".
            // A title without it would lose its first letter.
            std::string name = std::string("mnu") + (title + 1);
            m->setObjectName(QString::fromStdString(name));
        }
        return m;
    };
    // The map key is the whole name, but the object name stops at a bracket: "mnuWindowItems(0)"
    // is the key and "mnuWindowItems" the object name. Without a bracket, find gives npos and
    // substr keeps the whole name.
    auto keep = [this](const std::string& name, QAction* a) {
        a->setObjectName(QString::fromStdString(name.substr(0, name.find('('))));
        actions_[name] = a;
        return a;
    };
    for (const MenuItem& item : kMenus) {
        QMenu* menu = menuOf(item.menu);
        if (std::string(item.caption) == "-") {
            keep(item.name, menu->addSeparator());
            continue;
        }
        QAction* a = keep(item.name, menu->addAction(item.caption));
        if (*item.shortcut) {
            // With this context the shortcut works only while the focus is in this window or one
            // of its children, so the same keys in other windows do not clash. The action must
            // also be added to the window itself: being in a menu alone would not tie it to the
            // window's focus.
            a->setShortcut(QKeySequence(item.shortcut));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        a->setEnabled(item.enabled);
        if (item.checkable) {
            // Setting the check from code emits no triggered signal, so no display command could
            // run from here.
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
    QMenu* help = menuOf("&Help");
    for (int i = 0; i < 8; ++i) {
        // The eight items share one object name, so the "index" property tells them apart. Index 7
        // is the separator: it is kept like the others but gets no command.
        QAction* a = i == 7 ? help->addSeparator() : help->addAction(kGuideCaptions[i]);
        keep("mnuQuickStart(" + std::to_string(i) + ")", a)->setProperty("index", i);
        if (i < 7) connect(a, &QAction::triggered, this, [this, i] { mnuQuickStart_Click(i); });
    }
    keep("mnuHelpManual", help->addAction("View Program Manual"));
    keep("mnuTutorial", help->addAction("View Tutorial"));
    keep("itmSep3", help->addSeparator());
    keep("mnuAbout", help->addAction("About "));
    // Items the tab handling and the log pane still address, not offered in these menus.
    for (const char* name : {"mnuExportClusters", "mnuRerunMRPs", "mnuPrintAllLogfile", "mnuShowDiffPlot"}) {
        QAction* a = keep(name, mnuLogFileClick->addAction(name));
        a->setVisible(false);
    }
    keep("mnuDashDiffPlot", mnuLogFileClick->addSeparator())->setVisible(false);
    mnuClose = Menu("mnuClose");
    mnuRerunSelection = Menu("mnuRerunSelection");

    // For commands without arguments. The window is the connection's context, so the connection
    // ends with the window.
    auto on = [this](const char* name, void (dbDisplay2::*handler)()) {
        connect(Menu(name), &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    // A checkable item has turned its check when it reports; the command turns it itself.
    auto toggle = [this](const char* name, void (dbDisplay2::*handler)()) {
        // Worked through for a checked item: the click has unchecked it by the time the signal
        // arrives, this sets it back to checked, and the handler unchecks it. The net effect is
        // one turn, and a handler called directly from code turns the check once as well.
        QAction* a = Menu(name);
        connect(a, &QAction::triggered, this, [this, a, handler] {
            a->setChecked(!a->isChecked());
            (this->*handler)();
        });
    };
    on("mnuClose", &dbDisplay2::mnuClose_Click);
    on("mnuCopy", &dbDisplay2::mnuCopy_Click);
    on("mnuCopyLogfile", &dbDisplay2::mnuCopyLogfile_Click);
    on("mnuSaveLogfile", &dbDisplay2::mnuSaveLogfile_Click);
    on("mnuPrintLogfile", &dbDisplay2::mnuPrintLogfile_Click);
    on("mnuListClusters", &dbDisplay2::mnuListClusters_Click);
    on("mnuListMRPs", &dbDisplay2::mnuListMRPs_Click);
    on("mnuUndoUserChanges", &dbDisplay2::mnuUndoUserChanges_Click);
    on("mnuRedoClustering", &dbDisplay2::mnuRedoClustering_Click);
    on("mnuSetCutLevel", &dbDisplay2::mnuSetCutLevel_Click);
    on("mnuRerunSelection", &dbDisplay2::mnuRerunSelection_Click);
    on("mnuViewDatabase", &dbDisplay2::mnuViewDatabase_Click);
    on("mnuNewWindow", &dbDisplay2::mnuNewWindow_Click);
    on("mnuViewErrorLog", &dbDisplay2::mnuViewErrorLog_Click);
    on("mnuTutorial", &dbDisplay2::mnuTutorial_Click);
    toggle("mnuUseDendroColours", &dbDisplay2::mnuUseDendroColours_Click);
    toggle("mnuShowWellIdent", &dbDisplay2::mnuShowWellIdent_Click);
    toggle("mnuShowGraphicsToolbars", &dbDisplay2::mnuShowGraphicsToolbars_Click);
    // The selection and the folder are read when the item is clicked, not when the menu is built,
    // so the command works on the current ones.
    connect(Menu("mnuViewPDB"), &QAction::triggered, this, [this] { mnuViewPDB_Click(mSelectedLabels, fileloc_trov); });
    connect(Menu("mnuPDBinfo"), &QAction::triggered, this, [this] { mnuPDBinfo_Click(mSelectedLabels, fileloc_trov); });
    connect(Menu("mnuOptions"), &QAction::triggered, this, [] { MDIMain::Instance().itmOptions_Click(); });
    connect(Menu("mnuHelpManual"), &QAction::triggered, this, [] { MDIMain::Instance().itmManual_Click(); });
    connect(Menu("mnuAbout"), &QAction::triggered, this, [] { MDIMain::Instance().mnuAbout_Click(); });
    connect(Menu("mnuWindowItems(0)"), &QAction::triggered, this, [] { MDIMain::Instance().HitWindowMenu(0); });
    // Items are enabled or disabled at the moment the menu opens, from the focus or the result set
    // at that time. A key missing from the table would make the map insert a null menu here.
    connect(menus["&Edit"], &QMenu::aboutToShow, this, [this] { mnuEdit_Click(); });
    connect(menus["&Tools"], &QMenu::aboutToShow, this, [this] { mnuTools_Click(); });
    // The main window's open child windows, listed below "Window List".
    QMenu* windows = menus["&Window"];
    QAction* windowList = Menu("mnuWindowItems(0)");
    // The "Window List" action is handed over with the menu as the place below which the child
    // windows are listed.
    connect(windows, &QMenu::aboutToShow, this,
            [windows, windowList] { MDIMain::Instance().ListChildWindows(windows, windowList); });
    ConnectStructureCommands();
    // The position arrives in viewport coordinates, which is what grdResults_MouseDown expects
    // when it maps the point to the screen. The 2 stands for the right button there.
    grdResults->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdResults, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { grdResults_MouseDown(2, at.x(), at.y()); });
}

// ---------------------------------------------------------------- File and Edit

void dbDisplay2::mnuClose_Click() {
    // The views are closed while the window still exists, and the unload comes last, so nothing
    // here uses the window after it.
    Step([this] { CloseResultViews(); });
    Step([this] { hide(); });
    Step([this] { UnloadForm(this); });
}

QWidget* dbDisplay2::FocusedControl() const {
    // Prefers the application's focus widget, but only if it lies inside this window. Otherwise,
    // as when the focus is elsewhere, it falls back on the child this window last remembers as
    // focused. The result can be null, which the callers' qobject_cast tolerates.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused)) focused = focusWidget();
    // The rich-text box's viewport stands for the box.
    if (focused && qobject_cast<QTextEdit*>(focused->parentWidget()) && !qobject_cast<QTextEdit*>(focused))
        focused = focused->parentWidget();
    return focused;
}

// Copy stays on only if a text box has the focus. With the grid focused it is turned off in this
// menu; the grid is copied through the pop-up menu's own Copy item, which ends in the same
// mnuCopy_Click.
void dbDisplay2::mnuEdit_Click() {
    Menu("mnuCut")->setEnabled(false);
    Menu("mnuCopy")->setEnabled(true);
    Menu("mnuPaste")->setEnabled(false);
    if (!qobject_cast<QTextEdit*>(FocusedControl())) Menu("mnuCopy")->setEnabled(false);
}

void dbDisplay2::mnuCopy_Click() {
    try {
        QWidget* focused = FocusedControl();
        // The clipboard is emptied first, so if neither a grid nor a text box has the focus, or
        // the text box has no selection, it ends up empty rather than keeping its old content.
        QApplication::clipboard()->clear();
        if (auto* grid = qobject_cast<QTableView*>(focused)) CopyGridToClipboard(*grid, false);
        else if (auto* text = qobject_cast<QTextEdit*>(focused)) text->copy();
    } catch (...) {
    }
}

// Works for the grid because grdResults_MouseDown moves the focus there before it opens the pop-up
// menu.
void dbDisplay2::mnuCopyLogfile_Click() { mnuCopy_Click(); }

void dbDisplay2::grdResults_MouseDown(int button, int x, int y) {
    // Only the right button, 2, opens the pop-up menu.
    if (button != 2) return;
    Step([&] {
        // Save and Print act on the log pane, so they are turned off when the menu is opened over
        // the grid. The focus must move to the grid before the popup, since Copy takes whatever
        // control has the focus.
        Menu("mnuPrintLogfile")->setEnabled(false);
        Menu("mnuSaveLogfile")->setEnabled(false);
        grdResults->setFocus();
        mnuLogFileClick->popup(grdResults->viewport()->mapToGlobal(QPoint(x, y)));
    });
}

// The pane as the plain text its "Text Files (*.txt)" promise, from the run's output folder.
void dbDisplay2::mnuSaveLogfile_Click() { SaveLogPaneAs(*AutologFile, fileloc_trov); }

void dbDisplay2::mnuPrintLogfile_Click() {
    try {
        // Prints only while the log pane has the focus; otherwise the command ends silently, as it
        // does when the print dialog is cancelled or something throws.
        if (FocusedControl() != AutologFile) return;
        PrintRequest request;
        request.title = "Print";
        const std::optional<PrintChoice> choice = CurrentPrompter().Print(request);
        if (!choice) return;
        QPrinter printer;
        ApplyPrintChoice(printer, *choice);
        const QTextCursor cursor = AutologFile->textCursor();
        // Declared outside the condition because the reference "printed" may point to it until
        // printing is done. The selection is inserted as a fragment, which keeps its formatting.
        QTextDocument selection;
        if (cursor.hasSelection()) {
            QTextCursor into(&selection);
            into.insertFragment(cursor.selection());
        }
        // With a selection only that part is printed, without one the whole log.
        const QTextDocument& printed = cursor.hasSelection() ? selection : *AutologFile->document();
        PrintRichText(printed, printer, 1440, 1440, 1440, 1440, choice->copies, choice->orientation, 0, 0);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- Tools

void dbDisplay2::mnuTools_Click() { Menu("mnuViewDatabase")->setEnabled(mDataView != "Variables"); }

void dbDisplay2::mnuListClusters_Click() {
    // The groups are recomputed only while the dendrogram view is open. Both cases show and log
    // the listing and write no file.
    if (hwnd_tree != 0) ListClusterGroups(true, true, true, false);
    else ListClusterGroups(false, true, true, false);
}

void dbDisplay2::mnuListMRPs_Click() {
    // Takes the first open view in the order of the list below, where 0 means not open. If none of
    // the three is open, nothing happens.
    std::int32_t view = 0;
    for (const std::int32_t h : {hwnd_3dtree, hwnd_6dtree, hwnd_2Dplot})
        if (view == 0) view = h;
    if (view != 0) ListMostRepresentative(view);
}

void dbDisplay2::ListMostRepresentative(std::int32_t view) {
    try {
        // Nothing marked ends the command without a message.
        const std::vector<std::int32_t> members = ViewMarks(view, mrpReader);
        if (members.empty()) return;
        // A negative object count is raised to 0 first, as its conversion to size_t would ask for
        // a huge vector. The list has one entry per object, whatever mLabels holds: with 5 objects
        // and 3 labels, the last two entries are empty strings.
        std::vector<std::string> labels(static_cast<std::size_t>(std::max<int>(mNumObjects, 0)));
        for (std::size_t k = 0; k < labels.size(); ++k) labels[k] = k < mLabels.size() ? mLabels[k] : std::string();
        const MrpListing listing = ListMostRepresentativeMembers(members, labels, SelectedViewTab() == 3);
        if (listing.lines.empty()) return;
        // The list is shown before it is logged, so if the log cannot be written the user has
        // already seen the members when the error message comes.
        MsgBox(listing.message);
        AppendLogLines(fs::path(fileloc_trov) / "TROVlog.txt", listing.logLines);
    } catch (...) {
        MsgBox("Sorry, an error occurred. Unable to retrieve the MRP list.");
    }
}

void dbDisplay2::mnuUndoUserChanges_Click() {
    // UndoDendrogramChanges does the work and reaches the window only through these hooks: the
    // questions, closing the views, recording the edit and reloading the current tab. Each hook
    // must be set before the call.
    DendrogramUndoHooks hooks;
    AskUndoQuestions(hooks);
    hooks.closeViews = [this] { CloseResultViews(); };
    hooks.recordEdit = [this] { RecordDendrogramEdit(true); };
    hooks.rebuild = [this] { TabStrip1_Click(); };
    try {
        UndoDendrogramChanges(fs::path(fileloc_trov), hooks);
    } catch (...) {
        MsgBox("Sorry, unable to revert to a previous dendrogram.");
    }
}

void dbDisplay2::mnuSetCutLevel_Click() {
    // The current cut is read from the open dendrogram view, so without one there is nothing to
    // start from.
    if (hwnd_tree == 0) {
        MsgBox("Please switch to the Dendrogram view to use this option.");
        return;
    }
    // Falls back on the program's maximum while no object count is known. The table and both sizes
    // passed to GetGroups come from this one n and must stay in step: with n = 200 the call is
    // told 200 and 40000.
    const int n = mNumObjects > 0 ? mNumObjects : MaxPatterns();
    // Stays 0, and is offered as such, if the call below does not fill it in.
    float cut = 0;
    Step([&] {
        mGroups = GroupTable(n);
        GetGroups(hwnd_tree, &cut, mGroups.data(), static_cast<std::uint32_t>(n), n * n);
    });
    const float shown = ShownCutLevel(cut);
    const std::optional<std::string> answer = CurrentPrompter().Input(
        {"Please enter a numeric value for the cut level between 0 and 1:", "dTROV", CutLevelText(shown)});
    // The decision is made outside the window from the level shown and the answer. Of its outcomes
    // only Redraw and Refuse lead to anything here; with the others the view stays as it is.
    const CutLevelAnswer decided = AnswerCutLevel(shown, answer);
    if (decided.action == CutLevelAnswer::Action::Redraw) {
        // The open views are closed first, then the dendrogram is opened again at the new cut.
        Step([this] { CloseResultViews(); });
        Step([&] { ShowDendrogramView(nullptr, 0, decided.cut); });
    } else if (decided.action == CutLevelAnswer::Action::Refuse) {
        MsgBox("Please enter a numeric value between 0 and 1.");
    }
}

void dbDisplay2::mnuRerunSelection_Click() {
    // The checks and questions come first and each can end the command. Files are written and the
    // run locations changed only after all of them have passed.
    if (mDataView == "Variables") {
        MsgBox("Sorry, that option is not available in Variables view.");
        return;
    }
    // Said before the question: a matrix run has no rows to re-run whatever is picked.
    if (const std::string refused = SelectionRerunRefusal(fs::path(fileloc_trov)); !refused.empty()) {
        MsgBox(refused);
        return;
    }
    // So is a selection too small to re-run.
    if (const auto picked = SelectMatrixRows(fs::path(fileloc_trov) / "generate_matrix.dat", mSelectedLabels, mNumObjects);
        picked && picked->rows.size() < static_cast<std::size_t>(kFewestRerunPatterns)) {
        MsgBox("Sorry, at least 4 samples must be selected to re-run the analysis.");
        return;
    }
    frmZTcrystOverride chooser;
    chooser.Label1 =
        "Are you sure?\nThe entire analysis will be re-run using only samples currently selected in the display.\nBy "
        "default, the output files from this will be stored in a subdirectory of the current output folder.";
    chooser.cmdCryst = "Use Default";
    chooser.cmdNonCryst = "Change Folder";
    chooser.Show();
    // Cancelling is tested before the result, because a cancelled dialog has chosen no folder.
    if (chooser.doneCancel) return;
    std::string target;
    if (chooser.result) {
        target = DefaultRerunFolder(fileloc_trov);
    } else {
        FolderRequest request;
        request.title = "Select a folder location:";
        request.initialFolder = fileloc_trov;
        const std::optional<std::string> chosen = CurrentPrompter().Folder(request);
        // A cancelled dialog and an empty folder both end the command. The test for empty is also
        // what allows target.back() below.
        if (!chosen || chosen->empty()) return;
        target = *chosen;
        // Ends the folder with a slash, so "/runs/b" becomes "/runs/b/".
        if (target.back() != '/') target += '/';
        // However it is spelt: the re-run would overwrite this run's files.
        if (SameFolder(target, fileloc_trov)) {
            MsgBox("Sorry, the current output folder cannot be selected.\nPlease select a different location.");
            return;
        }
    }
    // The question is put only if the target already holds a log and the preference asks for
    // warnings. Any answer but Yes stops before a file is touched.
    if (Exists(fs::path(target) / "TROVlog.txt") && Prefs().ZTwarnOnFileDelete == 1 &&
        MsgBox("Warning: The selected output folder already contains some " + AppTitle() +
                   " output files.\nThese will be deleted if you continue.\nTo prevent this, select No and choose "
                   "another output location.",
               MsgStyle::YesNo) != MsgAnswer::Yes)
        return;
    const fs::path folder(fileloc_trov);
    try {
        // Lives inside the try block, so on an exception the cursor is restored before the catch
        // shows its message.
        Hourglass busy;
        // The rows are picked again for writing. If the matrix file gives no selection at all, the
        // earlier check let that pass, and it ends here in the error message. The selection file
        // goes into the current folder, not into the target.
        const std::optional<SelectedSamples> samples =
            SelectMatrixRows(folder / "generate_matrix.dat", mSelectedLabels, mNumObjects);
        if (!samples || !WriteSelectedSamples(folder / kSelectedSamplesFile, *samples))
            throw std::runtime_error("no selection file");
        busy.End();
        // The same minimum as the earlier check, which takes it from kFewestRerunPatterns; a
        // change to one must be made to the other.
        if (samples->rows.size() < 4) {
            MsgBox("Sorry, at least 4 samples must be selected to re-run the analysis.");
            return;
        }
        std::error_code ec;
        // create_directory returns false for a folder that already exists, so that case is tested
        // first. Only the last level is created: the parent must exist.
        if (!fs::is_directory(target, ec) && !fs::create_directory(target, ec)) throw std::runtime_error("no folder");
        // Each of these files is optional: one missing from the current folder is skipped, while
        // one that is there but cannot be copied stops the re-run. Files copied before such a stop
        // remain in the target.
        for (const char* name : {"search.fgd", "search_selected.cor", "search_selected.fgd"})
            if (Exists(folder / name) &&
                !fs::copy_file(folder / name, fs::path(target) / name, fs::copy_options::overwrite_existing, ec))
                throw std::runtime_error("not copied");
        WriteReportLine(true, false,
                        "Re-running analysis using only fragments currently selected.\r\nOutput saved in " + target,
                        false, 0);
        // Set only now: a re-run that stops earlier leaves the next run's inputs as they were.
        SetRunDataLocation((folder / kSelectedSamplesFile).string());
        SetRunOutputFolder(target);
        SetRunReferenceLocation("<None>");
    } catch (...) {
        MsgBox("Sorry, an error occurred. Unable to re-run the analysis with the desired options.");
        return;
    }
    // Outside the try block, so trouble during the run itself is not reported as a failure to
    // prepare it.
    RerunAutoNumeric();
    rerunReturned = true;
}

// ---------------------------------------------------------------- re-clustering and the linear plot

void dbDisplay2::mnuRedoClustering_Click() {
    Record("mnuRedoClustering_Click");
    // Everything the re-clustering needs from the window and the settings is gathered in the
    // request; what needs the user or the views goes through the hooks.
    const Settings& p = Prefs();
    ReclusterRequest request;
    request.folder = fs::path(fileloc_trov);
    request.numObjects = mNumObjects;
    request.quiet = mQuietMode;
    request.clusterType = p.ClusterType;
    request.clusterMethod = mClusterMethod;
    request.cutLevel = mCutLevel;
    request.lastClusterCount = MultiRun().lastClusterCount;
    request.silhouetteLow = p.ZTsilCutoffLow;
    request.silhouetteHigh = p.ZTsilCutoffHigh;
    ReclusterHooks hooks;
    AskReclusterChoice(hooks, Program().NumericDataMode);
    hooks.now = NowText;
    // Read once, so that the hook installed before the run and the refresh after it follow the
    // same choice, even if events handled in between change the member.
    const bool quiet = mQuietMode;
    // The dendrogram view asks whether to save its changes (such as a cut level set) as it
    // closes, and a saved tree is taken over as "dendrogram.dat": it must close before the
    // program writes the new tree, not when the new tree is shown.
    bool viewsClosed = false;
    if (!quiet)
        hooks.beforeRun = [this, &viewsClosed] {
            // Set before the closing starts, so the view is brought back after a failed run even
            // if closing stopped halfway. The captured local outlives the hook, since both belong
            // to this call.
            viewsClosed = true;
            Step([this] { CloseResultViews(); });
        };
    ReclusterOutcome outcome;
    try {
        YieldToEvents();
        outcome = Recluster(request, hooks);
    } catch (...) {
        // An exception is treated like any other run without a new tree and gives no message here.
        outcome.end = ReclusterEnd::Failed;
    }
    // Read back whatever the end was, so a method that the call put into the request becomes the
    // window's even if the run failed.
    mClusterMethod = request.clusterMethod;
    if (outcome.end == ReclusterEnd::Done) {
        if (outcome.result) {
            CurrentClusterRunValues().clusterViewHint = static_cast<std::int16_t>(outcome.result->viewIndicator);
            // A count of 0 or less is not kept, so the next request still starts from the last
            // usable number.
            if (outcome.result->clusters > 0) MultiRun().lastClusterCount = outcome.result->clusters;
        }
        mInitialGroups = true;
        YieldToEvents();
        mHaveLabels = true;
        // The labelled files are rewritten from the new results before the tab is reloaded below.
        // A quiet run does this too, but neither reloads the view nor records the edit.
        Step([this] {
            WriteLabelledResultFiles(fs::path(fileloc_trov), ViewLabelsAsGiven(mLabels, mShownLabels), mShownLabels);
        });
        if (!quiet) {
            Step([this] { TabStrip1_Click(); });
            Step([this] { RecordDendrogramEdit(true); });
        }
    } else if (viewsClosed) {
        // No new tree: the view comes back on the tree there is.
        Step([this] { TabStrip1_Click(); });
    }
    // Quiet mode covers one call only; a caller who wants it again has to set it again.
    mQuietMode = false;
}

void dbDisplay2::ShowLinearPlot(int r, int c) {
    Record("ShowLinearPlot(" + std::to_string(r) + ", " + std::to_string(c) + ")");
    // Events are handled while the plot is made, so another click on the grid can arrive before
    // this call ends. Such a call is recorded but does nothing more.
    if (mLinearPlotBusy) return;
    Hourglass busy;
    mLinearPlotBusy = true;
    try {
        // With 4 windows open a fifth is still allowed; from 5 on the plot is refused.
        if (OpenDetachedViews() > 4) {
            MsgBox("Sorry, too many windows already open.");
        } else {
            const fs::path folder(fileloc_trov);
            // If the program run reports failure, no window opens and no message is given.
            if (RunClusterProgramOnce(folder, LinearPlotControl(folder, r, c), ControlForm::Fragment,
                                      kFragmentClusterProgram)) {
                // The groups come from the Data result set even while Variables is shown. The
                // paths are named variables because getColoursForRegressionPlot takes non-const
                // references.
                std::string pie = (fs::path(mDataFolder) / "pseudo_pie.dat").string();
                std::string plot = (folder / kRegressionPlotFile).string();
                std::string out = (folder / kColouredRegressionPlotFile).string();
                getColoursForRegressionPlot(pie, plot, out);
                OpenDetachedView(kDetachedRegressionColoured, fileloc_trov, mNumObjects, LinearPlotTitle(r, c));
                YieldToEvents();
            }
        }
    } catch (...) {
    }
    // Reached on every path after the flag was set, since the catch swallows whatever is thrown. A
    // return placed above it would block all later plots.
    mLinearPlotBusy = false;
}

void dbDisplay2::getColoursForRegressionPlot(std::string& pieFile, std::string& plotFile, std::string& outFile) {
    // Only a failure is reported, and the caller learns nothing of it: ShowLinearPlot goes on to
    // open its window either way.
    const RegressionColouring done = ColourRegressionPlot(pieFile, plotFile, outFile, fs::path(fileloc_trov) / "labels_old.dat",
                                                          SystemDecimalSeparator());
    if (done == RegressionColouring::Failed)
        MsgBox("Sorry, a problem occurred when trying to apply the dendrogram colours to the 3D plots.");
}

// ---------------------------------------------------------------- Display

void dbDisplay2::mnuUseDendroColours_Click() {
    // Turns only the check; no view is reloaded here, unlike in the two commands below.
    QAction* a = Menu("mnuUseDendroColours");
    a->setChecked(!a->isChecked());
}

void dbDisplay2::mnuShowGraphicsToolbars_Click() {
    QAction* a = Menu("mnuShowGraphicsToolbars");
    a->setChecked(!a->isChecked());
    // The flag is the opposite of the check, 0 meaning that the toolbars are shown. It must be set
    // before the reload below.
    mHideToolbars = a->isChecked() ? 0 : 1;
    TabStrip1_Click();
}

void dbDisplay2::mnuShowWellIdent_Click() {
    QAction* a = Menu("mnuShowWellIdent");
    a->setChecked(!a->isChecked());
    try {
        // The tab is reloaded only if files were really swapped. The check stays turned even if
        // they were not or the swap threw.
        if (SwapIdentityFiles(fs::path(fileloc_trov), a->isChecked())) TabStrip1_Click();
    } catch (...) {
    }
}

void dbDisplay2::mnuNewWindow_Click() {
    // The tests run in order and a later match replaces an earlier one, so with several views open
    // the last one tested decides, and an advanced view overrides the rest.
    int kind = 0;
    if (hwnd_pie != 0) kind = 1;
    if (hwnd_tree != 0) kind = 2;
    if (hwnd_3dtree != 0) kind = 3;
    if (hwnd_6dtree != 0) kind = 5;
    if (hwnd_2Dplot != 0) kind = 4;
    if (hwnd_6dplot != 0) kind = 5;
    if (hwnd_Advanced != 0) {
        // Indexed by the entry chosen in cmbAdvanced: entry 0 gives kind 6, entry 2 gives 12. With
        // no entry chosen the index is -1 and the kind found above stands.
        static const int byList[] = {6, 8, 12, 13};
        const int index = cmbAdvanced->currentIndex();
        if (index >= 0 && index < 4) kind = byList[index];
    }
    // Kind 0 means no view is open, and the command ends. 13 is the highest kind assigned above,
    // so a new, higher one needs this limit raised.
    if (kind < 1 || kind > 13) return;
    OpenDetachedView(static_cast<std::int16_t>(kind), fileloc_trov, mNumObjects,
                     mDataView == "Data" ? "Data Space" : " Variables Space");
}

// ---------------------------------------------------------------- Window and Help

void dbDisplay2::mnuViewErrorLog_Click() {
    try {
        // The log is taken from the Data result set's folder, also while Variables is shown. A log
        // that cannot be opened is turned into an exception, so both kinds of failure end in the
        // one message.
        if (!ShowLogFileWindow((fs::path(mDataFolder) / "errorlog.txt").string())) throw std::runtime_error("no log");
    } catch (...) {
        MsgBox("Sorry, an error occurred. Unable complete request.");
    }
}

// The index, 0 to 6 from the Help menu, is passed on unchanged.
void dbDisplay2::mnuQuickStart_Click(int index) { MDIMain::Instance().mnuQuickStart_Click(index); }

void dbDisplay2::mnuTutorial_Click() { MDIMain::Instance().mnuTutorial_Click(); }

}  // namespace trov::app
