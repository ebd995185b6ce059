// The automatic-run results window's cluster files: the dendrogram's edits and their undo, the
// well labels of its index files, the cluster listing and export, the numerical results grid
// and the matching offsets of shifted pairs. The file work is the shared routines' with this
// window's rules (AutoRunClusterFileRules).
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/regional_format.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/results/auto_display.h"
#include "app/results/core/dendrogram_undo.h"
#include "app/results/core/pattern_panel.h"
#include "app/results/core/results_files.h"
#include "app/results/core/view_choices.h"
#include "app/results/handler_step.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The clock for the dendrogram record, handed on as hooks.now. The pattern is fixed and does not
// follow the regional settings: month, day and hour carry no leading zero and the clock has twelve
// hours, so 14:05:09 is written as 2:05:09 PM.
std::string NowShown() { return QDateTime::currentDateTime().toString("M/d/yyyy h:mm:ss AP").toStdString(); }

constexpr const char* kNoGroupsMessage = "Sorry, there are no sample groups to list.";
constexpr const char* kLoggedMessage = "List of sample groups has been added to the logfile.";
constexpr const char* kSilhouetteWarning =
    "Warning: unable to update silhouette cluster information for latest changes. Silhouette display will be out "
    "of date.";

}  // namespace

// Looks up each menu action by its object name and ties it to its handler, then prepares the delay
// timer. The names in the table must match those given to the actions, since one that is not found
// is passed over without a message.
void AutoDisplay::WireClusterCommands() {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"mnuListClusters", [this] { mnuListClusters_Click(); }},
        {"mnuExportClusters", [this] { mnuExportClusters_Click(); }},
        {"mnuUndoUserChanges", [this] { mnuUndoUserChanges_Click(); }},
        {"mnuShowWellIdent", [this] { mnuShowWellIdent_Click(); }},
        {"mnuUseDendroColours", [this] { mnuUseDendroColours_Click(); }},
    };
    for (const auto& [name, handler] : commands) {
        QAction* action = Menu(name);
        if (!action) continue;
        // Drops whatever this action's trigger was already connected to on this window; without it
        // one click could run the command twice.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [handler] { handler(); });
    }
    // The window owns the timer as its parent. It is only prepared here: once started, it fires a
    // single time after 2000 ms and draws the first pattern.
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(2000);
    Timer2->setSingleShot(true);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
}

void AutoDisplay::Timer2_Timer() {
    // Stopping first also covers a direct call while the timer is still pending, which would
    // otherwise draw the first pattern a second time.
    Timer2->stop();
    showFirstPattern();
}

// ---------------------------------------------------------------- listing

bool AutoDisplay::MatrixRun() const { return mRunType == "MATRIX" || MDIMainValues().ZT_DataSource == "MATRIX"; }

// Gives the name a group listing shows for sample m, counted from 1. A matrix run takes it from
// the pattern labels, other runs from the file name of the archive's pattern. The result is empty
// when the number is out of range or there is no archive or pattern.
std::string AutoDisplay::ListedName(std::int32_t m) {
    std::string text;
    Step([&] {
        if (MatrixRun()) {
            // Labels are stored from 0, so m = 3 reads entry 2; m = 0 or a number past the last
            // label leaves the name empty.
            if (m >= 1 && static_cast<std::size_t>(m) <= mPatternLabels.size())
                text = mPatternLabels[static_cast<std::size_t>(m) - 1];
        } else if (mSampleArchive) {
            if (auto p = mSampleArchive->GetPattern(m)) text = GetFileNamePart(p->fileName());
        }
    });
    return text;
}

void AutoDisplay::ListClusters(bool rebuild, bool showMessage, bool toLog, bool toReport, bool exportGrid) {
    // Rebuilding and output are separate halves joined by mClusterListing. With rebuild false the
    // outputs below reuse the kept listing, which is how a listing can still be logged after its
    // dendrogram view has closed.
    if (rebuild) {
        if (mTreeWindow == 0) return;
        // The group table is sized by the run's sample count, or by the program's maximum while
        // that count is still zero.
        const std::size_t n = static_cast<std::size_t>(mNumberOfDataFiles > 0 ? mNumberOfDataFiles : MaxPatterns());
        float level = 0;
        GroupLists groups;
        // The view fills one kept table and hands back lists: nothing of n x n per call.
        Step([&] { groups = viewCalls->Groups(mTreeWindow, n, level); });
        // A negative level ends the call before anything kept is replaced, so the earlier groups
        // and listing stay and nothing is shown, logged or added to the report.
        if (level < 0) return;
        mClusterGroups = std::move(groups);
        auto name = [this](std::int32_t m) { return ListedName(m); };
        // For an export the names go into the files ExportGroups writes, and the kept text is the
        // one made from the level by DendrogramGroupsText instead of the named listing.
        if (exportGrid) {
            mClusterListing = DendrogramGroupsText(level, "\r\n\r\n");
            Step([&] { ExportGroups(mClusterGroups, name, FileRules().wellCode, fileloc_trov); });
        } else {
            // No groups must give an empty text, because the outputs below test the text and not
            // the groups to decide whether there is anything to list.
            mClusterListing = mClusterGroups.empty() ? std::string() : GroupListing(level, mClusterGroups, name).text;
        }
    }
    if (showMessage) {
        // A listing of up to 1023 bytes is shown whole; from 1024 on the box only points to the
        // logfile. That notice relies on the caller also passing toLog, as mnuListClusters_Click
        // does.
        if (mClusterListing.empty()) MsgBox(kNoGroupsMessage);
        else MsgBox(mClusterListing.size() < 1024 ? mClusterListing : std::string(kLoggedMessage));
    }
    if (toLog && !mClusterListing.empty())
        Step([this] { AppendLogLines(fs::path(fileloc_trov) / "TROVlog.txt", {"", mClusterListing}); });
    if (toReport && !mClusterListing.empty()) {
        Step([this] {
            // Alignment and font are set before the insertion because inserted text takes the
            // format current at the cursor; setting them afterwards would not reach the new text.
            ReportPane->setAlignment(Qt::AlignLeft);
            ReportPane->setFontFamily("Times");
            ReportPane->setFontPointSize(12);
            ReportPane->textCursor().insertText(QString::fromStdString(mClusterListing));
        });
    }
}

void AutoDisplay::mnuExportClusters_Click() {
    // Fetches the groups afresh and only exports them: no message, log entry or report text.
    if (mTreeWindow != 0) ListClusters(true, false, false, false, true);
}

// ---------------------------------------------------------------- dendrogram edits

void AutoDisplay::UpdateDendrogramFiles(bool changed) {
    const fs::path folder(fileloc_trov);
    // With an empty folder the file names would be relative to the process's working directory, so
    // nothing is recorded.
    if (fileloc_trov.empty()) return;
    DendrogramBookkeepingHooks hooks;
    // RecordDendrogramEdit decides whether and when the hooks run; this one has two modes. After
    // an edit in a view it writes the groups read before that view closed. With changed set it
    // takes the groups from the tree recorded in the folder.
    hooks.writeUpdateFile = [this, folder, changed] {
        // A forced change records a tree no view showed: its own groups, not the last view's.
        if (changed) {
            const RecordedTreeGroups recorded = WriteUpdateFileOfRecordedTree(folder);
            // Kept groups and listing are replaced together and only by a tree that has groups, so
            // the two stay in step for a later listing without rebuild.
            if (!recorded.groups.empty()) {
                mClusterGroups = recorded.groups;
                mClusterListing =
                    GroupListing(recorded.cut, recorded.groups, [this](std::int32_t m) { return ListedName(m); }).text;
            }
            return;
        }
        // A zero result matters only when there were groups to write; with none, the zero is
        // expected and no warning appears.
        if (WriteUpdateFile(folder, mClusterGroups) == 0 && !mClusterGroups.empty()) MsgBox(kSilhouetteWarning);
    };
    // Rebuild is false because the view may already be closed; the listing kept in mClusterListing
    // goes to the log only.
    hooks.listGroups = [this] { ListClusters(false, false, true, false, false); };
    hooks.now = NowShown;
    RecordDendrogramEdit(folder, changed, mListGroupsPending, mUserTreeCutoff, hooks, {}, FileRules().dendrogram);
}

void AutoDisplay::TearDownViews() {
    // The dendrogram view saves its edit while it closes: its groups are read before, the edit
    // taken over after.
    // taken over after. Without a dendrogram view there is nothing to record, and the first
    // listing waits for the view.
    const bool tree = mTreeWindow > 0;
    // The test for an open tree is made once, before the views close, so the last step does not
    // depend on what closing does to mTreeWindow. This read is silent, leaving any logging to the
    // listGroups hook.
    if (tree) Step([this] { ListClusters(true, false, false, false, false); });
    Step([this] { CloseResultWindows(); });
    if (tree) Step([this] { UpdateDendrogramFiles(false); });
}

void AutoDisplay::mnuUndoUserChanges_Click() {
    // The undo routine gets three callbacks: close the views, record the tree as a forced change,
    // and redraw the current tab. The record needs changed = true because the groups read from the
    // closed view belong to the tree before the undo.
    UndoDendrogramWithViews([this] { TearDownViews(); }, [this] { UpdateDendrogramFiles(true); },
                            [this] { TabStrip1_Click(); });
}

// ---------------------------------------------------------------- well labels

void AutoDisplay::WriteClusterIndexFiles() {
    WellLabelSettings settings;
    settings.extract = Prefs().ZTextractWellIDs;
    // A fallback of the format holds for the process only; the setting is never written here.
    settings.format = LabelFormatInUse(Prefs().ZToptLabelFormat);
    settings.separator = Prefs().ZTwellIDdelimiter;
    settings.maxLength = Prefs().ZTwellIDmaxLength;
    settings.rules = variant().wellRules;
    WellFilesInput in;
    in.folder = fileloc_trov;
    in.numPatterns = mNumberOfDataFiles;
    // A matrix run has no pattern files, so only the sample count is passed and both name lists
    // stay empty.
    if (!MatrixRun() && mSampleArchive) {
        const std::int32_t n = mSampleArchive->count();
        for (std::int32_t i = 1; i <= n; ++i) {
            std::string name;
            const std::string item = mSampleArchive->itemName(i);
            Step([&] {
                if (auto p = mSampleArchive->GetPattern(i)) name = LabelFileName(*p, item);
            });
            // Both lists get an entry for each sample even when its pattern could not be read, so
            // sample i stays at position i - 1. If sample 3 has no pattern, fileNames[2] is empty
            // and itemNames[2] still holds its item name.
            in.fileNames.push_back(name);
            in.itemNames.push_back(item);
        }
    }
    Step([&] { trov::app::WriteWellIndexFiles(in, settings, mPatternLabels, mNewClusterResults); });
}

void AutoDisplay::mnuShowWellIdent_Click() {
    // A click on a checkable action has already flipped its check mark before this runs. Any other
    // caller has not, so the mark is flipped here; doing it in both cases would cancel the click.
    if (sender() != mnuShowWellIdent) mnuShowWellIdent->setChecked(!mnuShowWellIdent->isChecked());
    try {
        SwapIdentityFiles(fs::path(fileloc_trov), mnuShowWellIdent->isChecked());
    } catch (...) {
    }
    TabStrip1_Click();
}

void AutoDisplay::mnuUseDendroColours_Click() {
    // Only the check mark changes here, with the same sender test as mnuShowWellIdent_Click; no
    // view is redrawn.
    if (sender() != mnuUseDendroColours) mnuUseDendroColours->setChecked(!mnuUseDendroColours->isChecked());
}

void AutoDisplay::FillPlotSettingLists() { Fill6DSettingLists(); }

// ---------------------------------------------------------------- the numerical results

void AutoDisplay::LoadNumericalResults() {
    const fs::path folder(fileloc_trov);
    const fs::path file = folder / "correlations.txt";
    int n = 0;
    if (MatrixRun()) {
        // A matrix run takes its size from the rows of the file, and this must come first because
        // the labels, names and matrix are all read for n samples.
        n = CountMatrixRows(file);
        // The member is 16 bits wide, so it is capped: 40000 rows would store 32767, while n keeps
        // 40000 for the grid.
        mNumberOfDataFiles = static_cast<std::int16_t>(std::min(n, static_cast<int>(INT16_MAX)));
        const MatrixRunLabels labels = ReadMatrixRunLabels(folder, n, FileRules().trimLabels);
        mPatternLabels = labels.labels;
        mNewClusterResults = labels.fromFile;
        // The index files are written only after the count and labels are set, since
        // WriteClusterIndexFiles reads both members.
        if (labels.firstReading) Step([this] { WriteClusterIndexFiles(); });
    } else {
        n = mSampleArchive ? mSampleArchive->count() : 0;
    }
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i) {
        std::string name;
        // This variant tries the record's name first and then the label, for either run type. With
        // no record name and the label "A3" the row is called "A3".
        if (variant_.rowNamesFromRecords) {
            if (mSampleArchive) name = mSampleArchive->itemName(i);
            if (name.empty() && static_cast<std::size_t>(i) <= mPatternLabels.size())
                name = mPatternLabels[static_cast<std::size_t>(i) - 1];
        } else if (MatrixRun()) {
            if (static_cast<std::size_t>(i) <= mPatternLabels.size()) name = mPatternLabels[static_cast<std::size_t>(i) - 1];
        } else if (mSampleArchive) {
            name = mSampleArchive->itemName(i);
        }
        // A sample without a name shows its number, so the seventh becomes "7" and names always
        // has n entries.
        names.push_back(name.empty() ? std::to_string(i) : name);
    }
    std::vector<std::string> header = GridHeader(names, mPatternLabels, n);
    if (!header.empty()) header.erase(header.begin());
    CorrelationMatrix matrix;
    MatrixReadStatus status = MatrixReadStatus::Missing;
    std::string failure;
    try {
        status = ReadSquareMatrix(file, n, matrix, std::size_t{32767} * 32767);
    } catch (const std::bad_alloc&) {
        failure = "Error 7\r\nOut of memory";
    }
    // Status is still Missing when memory ran out, so the test for an empty text keeps that
    // message from being replaced by "File not found".
    if (status == MatrixReadStatus::Missing && failure.empty()) failure = "Error 53\r\nFile not found";
    if (status == MatrixReadStatus::Short) failure = "Error 62\r\nInput past end of file";
    gridModel->SetNumberForm(FileRules().gridNumbers);
    // Unless the matrix was read completely, an empty one replaces the previous results, so old
    // values never stand under new names. The message waits until the grid is updated.
    gridModel->ShowResults(status == MatrixReadStatus::Ok ? std::move(matrix) : CorrelationMatrix(), header,
                           std::move(names));
    SetGridWidths(ResultsGridWidths(std::max(layout.grdResults.width, 9000), n, n));
    if (!failure.empty()) MsgBox(failure);
}

// ---------------------------------------------------------------- matching offsets

void AutoDisplay::LoadMatchingOffsets() {
    const OffsetsRead read = ReadMatchingOffsets(fs::path(fileloc_trov) / kOffsetMatrixFile,
                                                 mSampleArchive ? mSampleArchive->count() : 0, mOffsetsFlag, mOffsets);
    if (OffsetsMessageDue(read)) MsgBox(kOffsetsParseMessage);
}

void AutoDisplay::ShowShiftedPair(std::int32_t row, std::int32_t col) {
    ShowShiftedPatterns(row, col, mOffsets, false, variant().pairUnshifted);
}

void AutoDisplay::ShowPairOffsets(std::int32_t row, std::int32_t col, bool showOffsets) {
    // The bracket stays open so that offsets can follow inside it, and is closed when the title is
    // set. Row 3 and column 5 with a cell text of 0.87 give "Selected Samples (3 , 5 - Rank:
    // 0.87):" when no offsets are added.
    std::string caption = "Selected Samples (" + std::to_string(row) + " , " + std::to_string(col) +
                          " - Rank: " + gridModel->CellText(row, col);
    if (showOffsets && !variant_.pairUnshifted)
        caption += "; shifted a0: " + RegionalGeneralText(mOffsets.A0(row, col)) +
                   ", a1: " + RegionalGeneralText(mOffsets.A1(row, col));
    frmPatInfo->setTitle(QString::fromStdString(caption + "):"));
}

}  // namespace trov::app
