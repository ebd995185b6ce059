// The database-edition results window's fragment and structure-database commands: the fragment
// viewer on the picked hits, the fragment front end's view of the run's fragment definition,
// the picked hits handed to the outside structure viewer, and where that viewer is installed.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/core/helpers.h"
#include "app/core/outside_program.h"
#include "app/core/settings.h"
#include "app/core_gui/registry.h"
#include "app/results/core/data_sources.h"
#include "app/results/core/fragment_pick.h"
#include "app/results/core/structure_commands.h"
#include "app/results/db_display2.h"
#include "app/results/fragment_viewer_calls.h"
#include "app/results/frm_fragment_viewer.h"
#include "app/results/handler_step.h"
#include "app/shell/forms.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoPicks = "Please select some fragments to view.";
constexpr const char* kFgdFilter = "FGD Files (*.fgd)|*.fgd";

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

std::string RegistryText(std::uint32_t root, const std::string& key, const std::string& name) {
    const Variant read = GetRegValue(root, key, name);
    if (read.kind() != VT_BSTR) return {};
    std::string value = read.bstr().str();
    if (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
}

// An existing file chosen in the open dialog; empty after Cancel.
std::string ChooseExistingFile(const char* filter) {
    FileDialogRequest request;
    request.filter = filter;
    request.filterIndex = 1;
    request.fileMustExist = true;
    const FileDialogResult answer = CurrentPrompter().File(request);
    return answer.accepted && !answer.files.empty() ? answer.files.front() : std::string();
}

}  // namespace

void dbDisplay2::ConnectStructureCommands() {
    QAction* fragments = Menu("mnuViewSelectedFragments");
    QAction* database = Menu("mnuViewDatabase");
    if (!Menu("mnuShowFragment")) {
        auto* tools = menuBar->findChild<QMenu*>("mnuTools");
        auto* show = new QAction("Show Fragment Variables in 2D Viewer...", tools);
        show->setObjectName("mnuShowFragment");
        tools->insertAction(database, show);
        actions_["mnuShowFragment"] = show;
    }
    connect(fragments, &QAction::triggered, this, [this] { mnuViewSelectedFragments_Click(); });
    connect(Menu("mnuShowFragment"), &QAction::triggered, this, [this] { mnuShowFragment_Click(); });
}

// ---------------------------------------------------------------- the fragment viewer

void dbDisplay2::mnuViewSelectedFragments_Click() { OpenFragmentViewer(); }

void dbDisplay2::OpenFragmentViewer() {
    if (OpenFragmentViewerWindow()) {
        MsgBox("Sorry, only one fragment viewer can be opened at a time. Please close the open window and try again.");
        return;
    }
    QPointer<frmFragmentViewer> viewer;
    try {
        // The hit list of the results shown before; with none there, nothing (not the current folder's).
        if (!fileloc_data.empty()) WriteHitList(fs::path(fileloc_data), "");
        mHitListFile.clear();
        const fs::path results(fileloc_trov);
        if (Exists(results / "search.fgd")) mHitListFile = (results / "search.fgd").string();
        else if (Exists(results / "search_selected.fgd")) mHitListFile = (results / "search_selected.fgd").string();
        else mHitListFile = Program().FragmentGeometryPath;
        // The viewer superposes the fragments that "search_selected.fgd" defines beside the hit
        // list: where there is none and the run shown clustered a table or a matrix, no file
        // chosen after could show anything.
        const std::string none = NoFragmentsToShow(results);
        if (mHitListFile.empty()) {
            if (!Program().NumericDataMode) {
                if (!none.empty()) MsgBox(none);
                return;
            }
            mHitListFile = ChooseExistingFile(kFgdFilter);
            if (mHitListFile.empty()) return;
        }
        const std::string folder = GetFolderPart(mHitListFile);
        if (!none.empty() && !Exists(fs::path(folder) / "search_selected.fgd")) {
            MsgBox(none);
            return;
        }
        if (WriteSelectedLabels(fs::path(folder), mSelectedLabels) == 0) {
            MsgBox(kNoPicks);
            return;
        }
        if (hwnd_tree != 0) ListClusterGroups(true, false, false, true);
        viewer = new frmFragmentViewer;
        viewer->setDataSources(folder, static_cast<std::int16_t>(mSelectedLabels.size()), false, true);
        if (viewer && !IsUnloaded(viewer) && viewer->mSuccess) viewer->show();
    } catch (...) {
        // The viewer is given up, so that the next opening is not refused as a second one.
        if (viewer && !IsUnloaded(viewer)) UnloadForm(viewer);
    }
}

// ---------------------------------------------------------------- the fragment definition's view

void dbDisplay2::mnuShowFragment_Click() {
    std::string definition = (fs::path(mDataFolder) / "search_selected.fgd").string();
    const bool numeric = Program().NumericDataMode;
    if (!Exists(definition)) {
        if (!numeric) return;
        Step([&] { definition = ChooseExistingFile(kFgdFilter); });
    }
    std::int32_t shown = 1;
    Step([&] { shown = FrontEndCalls().viewFgdFile(definition); });
    if (shown == 0 || !numeric) return;
    Step([] {
        const std::string chosen = ChooseExistingFile("CQS or FGD Files (*.cqs, *.fgd)|*.cqs;*.fgd");
        if (!chosen.empty()) FrontEndCalls().readCqsFile(chosen, "", "", "");
    });
}

// ---------------------------------------------------------------- the structure viewer

void dbDisplay2::mnuViewDatabase_Click() {
    ProgramStartError error;
    std::string notStarted;  // why the viewer did not start, when it was its start that failed
    try {
        const fs::path results(fileloc_trov);
        WriteHitList(results, "");
        if (mSelectedLabels.empty()) {
            MsgBox("Sorry, no hits are selected at present.");
            return;
        }
        const fs::path hitList = results / kHitListName;
        const std::vector<std::string> codes = HitListCodes(mSelectedLabels);
        WriteHitListCodes(hitList, codes);
        if (codes.empty()) {
            MsgBox(kNoPicks);
            return;
        }
        ccdcLocation = WithTrailingSeparator(ccdcLocation);
        // The viewer chosen in the options is the one started (and named when it is missing),
        // whatever its folder is called.
        Prefs().DBTuseMercury = ccdcIsMercury || IsMercuryFolder(ccdcLocation);
        const ProgramCall call = StructureViewerCall(ccdcLocation, hitList.string(), Prefs().DBTuseMercury);
        if (StartDetachedProgram(call, error)) return;
        notStarted = StructureViewerNotStarted(call, Prefs().DBTuseMercury);
    } catch (const std::system_error& e) {
        error = {e.code().value(), e.code().message()};
    } catch (const std::exception& e) {
        error = {EIO, e.what()};
    }
    MsgBox("Sorry, unable to view the selected hits in the database.\r\nError " + std::to_string(error.number) + " - " +
           error.description + (notStarted.empty() ? std::string() : "\r\n" + notStarted));
}

void dbDisplay2::FindStructureViewerFolder() {
    QAction* item = Menu("mnuViewDatabase");
    Settings& settings = Prefs();
    try {
        settings.DBTdatabaseLocation.clear();
        ccdcIsMercury = settings.DBTuseMercury;
        const StructureViewerFolder found =
            LookUpStructureViewerFolder(settings.DBTuseMercury, [](bool localMachine, const std::string& key,
                                                                   const std::string& name) {
                return RegistryText(localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, key, name);
            });
        ccdcVersion = found.version;
        ccdcLocation = found.location;
        if (found.mercuryLocation) settings.DBTMercuryLocation = *found.mercuryLocation;
        item->setEnabled(!ccdcLocation.empty());
        settings.DBTdatabaseLocation = ccdcLocation;
    } catch (...) {
        item->setEnabled(false);
        settings.DBTdatabaseLocation.clear();
    }
}

}  // namespace trov::app
