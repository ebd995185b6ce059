// The results window's view loaders, the dendrogram's group report and the pattern view of
// the sample panel. What each loader creates is decided in app/results/core (view_loaders);
// here the choice is carried out.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QColor>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <system_error>

#include "app/core/cluster_colours.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core/sample_info.h"
#include "app/results/core/db_display_state.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/results/core/group_listing.h"
#include "app/results/core/pattern_panel.h"
#include "app/results/core/results_files.h"
#include "app/results/core/well_labels.h"
#include "platform/replace_file.h"
#include "app/results/multi_display2.h"
#include "app/results/handler_step.h"
#include "app/results/view_creation.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace fs = std::filesystem;

// Takes a snapshot of the counts, preferences and menu states at the moment of the call, so the
// loader functions can choose a view without touching the window. displayPies and
// displayDendrogram each take a fresh one; a stored copy would miss a menu item ticked later.
LoaderInputs multiDisplay2::loaderInputs() const {
    LoaderInputs in;
    in.folder = fs::path(fileloc_trov);
    in.numPatterns = mNumPatterns;
    in.hideToolbars = mHideToolbars;
    in.piesPerRowSetting = Prefs().NumOGLPiesPerRow;
    in.piesMode = Prefs().OGLPiesMode;
    in.showOGLToolBars = Prefs().ShowOGLToolBars;
    in.maxFilesForLabels = Prefs().ZTmaxFilesForLabels;
    in.pseudoCellsChecked = mnuShowPseudoCells->isChecked();
    // Without such a menu item the field keeps the default that LoaderInputs gives it.
    if (QAction* colours = Menu("mnuUseDendroColours")) in.useDendroColours = colours->isChecked();
    in.showAmorphEnabled = mnuShowAmorph->isEnabled();
    in.showAmorphChecked = mnuShowAmorph->isChecked();
    in.sixDPlotReady = m6DPlotReady;
    in.numberOfClusters = mNumberOfClusters;
    return in;
}

std::int32_t multiDisplay2::CreateView(QWidget* host, const ViewCreation& c) { return CreateResultView(host, c); }

// The library only converts the dendrogram when it is given no parent; its answer (0) goes to
// the pie slot as the library leaves it.
void multiDisplay2::Convert(const Colouring& conversion) {
    // Whatever handle the slot held is overwritten, not destroyed, so an open pie view has to be
    // closed first. TearDownViews does that and zeroes the slot before its RecordDendrogramChange
    // call can lead here.
    mPieWindow = ConvertToPseudoPies(conversion, mNumPatterns, PiesPerRow(Prefs().NumOGLPiesPerRow));
}

void multiDisplay2::Colour(const Colouring& colouring) {
    // The conversion goes first because the plot colouring is handed the same pseudo-pie path that
    // the conversion was given.
    Convert(colouring);
    ApplyDendrogramColoursTo3DPlots(colouring.pseudoPie, colouring.plain, colouring.coloured, mNumPatterns, false, "",
                                    colouring.clusters);
}

// Carries out the plan of PieView. Without a conversion the view is created at once. Otherwise the
// note is shown, the frame shrinks to make room for it, the tree is converted, and then the view
// is created. An exception ends the method quietly and leaves mPieWindow at whatever it held by
// then.
void multiDisplay2::displayPies(QWidget* parent) {
    try {
        const PiePlan plan = PieView(loaderInputs());
        if (plan.choice.checkPseudoCells) mnuShowPseudoCells->setChecked(true);
        QWidget* host = parent ? parent : frmPies;
        if (!plan.conversion) {
            mPieWindow = CreateView(host, plan.creation);
            return;
        }
        lblPieWarning->setText(kPseudoPieNote);
        lblPieWarning->show();
        layout.lblPieWarningVisible = true;
        // The frame gives the note its room on the page, as the layout does while it shows.
        frmPies->resize(frmPies->width(), std::max(0, Picture1[0]->height() - frmPies->y() - Px(300)));
        // Convert stores its own answer in mPieWindow, so it must run before CreateView. The other
        // way round, the handle of the new view would be lost.
        Convert(*plan.conversion);
        // The note sits right under the pie frame.
        lblPieWarning->move(lblPieWarning->x(), frmPies->y() + frmPies->height());
        mPieWindow = CreateView(host, plan.creation);
    } catch (...) {
    }
}

// Opens the tree view at the given cut and, when a new tree is waiting to be reported, lists its
// groups. With skipGroupReport at 1 the listing is left out and mGroupsPending stays set, so the
// report waits for a later call.
void multiDisplay2::displayDendrogram(QWidget* parent, std::int32_t skipGroupReport, float cutLevel) {
    try {
        const ViewCreation creation = DendrogramView(loaderInputs(), cutLevel);
        mTreeWindow = CreateView(parent ? parent : frmDendro, creation);
        // The view has read its tree when the creation returns: its groups can be fetched.
        if (skipGroupReport != 1 && mGroupsPending) {
            // Fetches and logs, with no message box and no report text. mTreeWindow must already
            // be set, because ListGroups returns at once when it is 0. Clearing the flag
            // afterwards keeps a redraw of the same tree from logging its groups again.
            ListGroups(true, false, true, false, false);
            mGroupsPending = false;
        }
    } catch (...) {
    }
    // This stands after the catch so that a failed creation also gives the cursor back. Qt keeps
    // override cursors on a stack and this removes one entry, hence the test that there is one;
    // during a longer busy stretch the cursor is left alone.
    if (QApplication::overrideCursor() && !IsBusy()) QApplication::restoreOverrideCursor();
}

void multiDisplay2::DestroyView(std::int32_t handle) { DestroyOGLWindow(handle); }

// These loaders differ only in the ValidationView they pass on; displayValidation does the shared
// work.
void multiDisplay2::displayScreePlot(QWidget* parent) { displayValidation(parent, ValidationView::Scree); }
void multiDisplay2::displayMST(QWidget* parent) { displayValidation(parent, ValidationView::MST); }
void multiDisplay2::displaySilhouettes(QWidget* parent) { displayValidation(parent, ValidationView::Silhouettes); }
void multiDisplay2::displayFuzzyClusters(QWidget* parent) { displayValidation(parent, ValidationView::Fuzzy); }
void multiDisplay2::displayParallelCoordinates(QWidget* parent) {
    displayValidation(parent, ValidationView::ParallelCoordinates);
}
void multiDisplay2::displaySpaceExplorer(QWidget* parent) { displayValidation(parent, ValidationView::SpaceExplorer); }

// Gives the name for pattern number m, which counts from 1: for a matrix, m = 1 reads names[0].
// Other sources use the file name part of the stored pattern. A number outside the label list, or
// a record without a pattern, gives an empty name.
std::string multiDisplay2::ListedName(std::int32_t m) {
    std::string text;
    Step([&] {
        if (DataSource == "MATRIX") {
            // The shown labels are used only while they match the pattern labels in number; with a
            // different count an index could name the wrong row.
            const std::vector<std::string>& names =
                mShownLabels.size() == mPatternLabels.size() ? mShownLabels : mPatternLabels;
            if (m >= 1 && static_cast<std::size_t>(m) <= names.size()) text = names[static_cast<std::size_t>(m) - 1];
        } else if (auto p = mSampleDB->GetPattern(m)) {
            text = GetFileNamePart(p->fileName());
        }
    });
    return text;
}

// The flags are independent steps around mGroupListing. fetch renews the text from the open tree
// view, while show, log and report use whatever text is there, so without fetch they repeat the
// previous listing. If fetch finds no tree view or gets a negative level, the whole call ends, the
// later steps included.
void multiDisplay2::ListGroups(bool fetch, bool show, bool log, bool report, bool exportGroups) {
    const std::size_t n = static_cast<std::size_t>(mNumPatterns > 0 ? mNumPatterns : MaxPatterns());
    if (fetch) {
        if (mTreeWindow == 0) return;
        float level = 0;
        GroupLists groups;
        Step([&] { groups = viewCalls->Groups(mTreeWindow, n, level); });
        // This return comes before any member is written, so the previous listing and cluster
        // count survive.
        if (level < 0) return;
        // The heading stays as the listing only on the export path; otherwise the full text from
        // GroupListing replaces it below. Export also leaves mNumberOfClusters as it was.
        mGroupListing = DendrogramGroupsText(level, "\r\n\r\n");
        auto name = [this](std::int32_t m) { return ListedName(m); };
        if (exportGroups) {
            ExportGroups(groups, name, WellCodeForm::TailThenPair, fileloc_trov);
        } else {
            const GroupListingResult listing = GroupListing(level, groups, name);
            mGroupListing = listing.text;
            // loaderInputs hands this count to the loaders, so a fetch here also affects the views
            // planned after it.
            mNumberOfClusters = static_cast<std::int16_t>(listing.groups);
        }
    }
    if (show) {
        // A listing of 1023 bytes is still shown whole; from 1024 on the short notice takes its
        // place.
        const bool fits = !mGroupListing.empty() && mGroupListing.size() < 1024;
        MsgBox(fits ? mGroupListing : std::string("List of sample groups has been added to the logfile."));
    }
    if (log && !mGroupListing.empty()) {
        Step([this] { AppendLogLines(fs::path(fileloc_trov) / "TROVlog.txt", {"", mGroupListing}); });
    }
    if (report && !mGroupListing.empty()) {
        Step([this] {
            // Alignment and font are set before the insertion because inserted text takes the
            // format at the cursor. The text goes in at the cursor position, which need not be the
            // end of the pane.
            ReportPane->setAlignment(Qt::AlignLeft);
            ReportPane->setFontFamily("Times");
            ReportPane->setFontPointSize(12);
            ReportPane->textCursor().insertText(QString::fromStdString(mGroupListing));
        });
    }
}

// Carries the tree's group colours to the pseudo pies, the 6D plots and the thumbnails. The order
// matters: the 6D step is given the "pseudo_pie.dat" path that the first step passed to the
// conversion. RecordDendrogramChange reaches this through its listGroups hook.
void multiDisplay2::ApplyDendrogramColours() {
    const fs::path folder = fileloc_trov;
    Step([&] {
        Colouring conversion;
        conversion.dendrogram = DendrogramColourTree(folder);
        conversion.pseudoPie = folder / "pseudo_pie.dat";
        Convert(conversion);
    });
    Step([&] { ApplyDendrogramColoursTo6DPlots(folder / "pseudo_pie.dat", folder / "colour_index.dat"); });
    Step([&] {
        std::vector<fs::path> pictures;
        // pictures[k] is the path kept in row k, and the colours are applied by that same index,
        // so the thumbnail rows must not change between the two loops.
        for (int k = 0; k < thumbnailModel->rowCount(); ++k)
            pictures.emplace_back(thumbnailModel->item(k)->data(Qt::UserRole).toString().toStdString());
        const std::vector<std::int32_t> colours =
            ThumbnailColours(folder, pictures, [this](const std::string& name) { return mSampleDB->ItemIndex(name); });
        for (std::size_t k = 0; k < colours.size(); ++k) {
            // A value of -1 leaves the thumbnail's background as it is.
            if (colours[k] == -1) continue;
            // Red sits in the lowest byte: 255 becomes QColor(255, 0, 0), and 0xFF0000 becomes
            // QColor(0, 0, 255).
            const std::uint32_t bgr = static_cast<std::uint32_t>(colours[k]);
            thumbnailModel->item(static_cast<int>(k))
                ->setBackground(QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                                       static_cast<int>((bgr >> 16) & 0xFF)));
        }
    });
}

// Builds one label file name per record, with record i at index i - 1. A matrix gives an empty
// list and the sample database is not read.
std::vector<std::string> multiDisplay2::RecordFileNames() const {
    std::vector<std::string> names;
    if (DataSource == "MATRIX") return names;
    const std::int32_t n = mSampleDB->count();
    // A negative count turned into size_t would ask for a huge reserve, so it is raised to 0
    // first.
    names.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (std::int32_t i = 1; i <= n; ++i) {
        std::string name;
        Step([&] {
            if (auto p = mSampleDB->GetPattern(i)) name = LabelFileName(*p, mSampleDB->itemName(i));
        });
        // The push is outside the condition, so a record without a pattern still takes its place
        // as an empty name and later records keep their index.
        names.push_back(name);
    }
    return names;
}

// Collects the label settings and record names and passes them to the free function of the same
// name, which needs its full qualification here. mLabelsFromFile must be set beforehand, as the
// re-clustering does, because it goes along with the labels.
void multiDisplay2::WriteWellIndexFiles() {
    WellLabelSettings settings;
    settings.extract = Prefs().ZTextractWellIDs;
    settings.format = Prefs().ZToptLabelFormat;
    settings.separator = Prefs().ZTwellIDdelimiter;
    settings.maxLength = Prefs().ZTwellIDmaxLength;
    WellFilesInput in;
    in.folder = fileloc_trov;
    in.fileNames = RecordFileNames();
    in.numPatterns = mNumPatterns;
    if (DataSource != "MATRIX")
        for (std::int32_t i = 1; i <= mSampleDB->count(); ++i) in.itemNames.push_back(mSampleDB->itemName(i));
    // The pies and the leaves name a table's rows by their names as given, in the one-word form
    // the views keep whole and apart; picks still go by the labels of "labels.dat".
    if (mLabelsFromFile && DataSource == "MATRIX" && mShownLabels.size() == mPatternLabels.size() &&
        mShownLabels != mPatternLabels) {
        // Both writers get the same viewLabels, so the names used for the well files are the ones
        // paired with mShownLabels.
        std::vector<std::string> viewLabels = ViewLabelsAsGiven(mPatternLabels, mShownLabels);
        trov::app::WriteWellIndexFiles(in, settings, viewLabels, mLabelsFromFile);
        WriteViewNames(fs::path(fileloc_trov), viewLabels, mShownLabels);
    } else {
        trov::app::WriteWellIndexFiles(in, settings, mPatternLabels, mLabelsFromFile);
        WriteViewNames(fs::path(fileloc_trov), {}, {});
    }
    // Copied back after the writer has had the settings, so a format changed there becomes the
    // preference.
    Prefs().ZToptLabelFormat = settings.format;
}

void multiDisplay2::ShowPairCaption(std::int32_t first, std::int32_t second) {
    QTreeWidgetItem* current = lstDatasets->currentItem();
    if (!current) return;  // no data set chosen: the caption stays
    // The cell text comes from the grid as it stands, so gridModel must already hold the data set
    // that is current in the list.
    frmPatInfo->setTitle(QString::fromStdString(
        PairCaption(first, second, current->text(0).toStdString(), gridModel->CellText(first, second))));
}

void multiDisplay2::showShiftedPair(std::int32_t row, std::int32_t col) {
    ShowShiftedPatternPair(row, col);
}

}  // namespace trov::app
