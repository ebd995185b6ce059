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
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <fstream>
#include <functional>
#include <system_error>

#include "app/core/cluster_colours.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/results/core/group_listing.h"
#include "app/results/multi_display2.h"
#include "app/results/handler_step.h"
#include "app/results/view_creation.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace fs = std::filesystem;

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
    mPieWindow = ConvertToPseudoPies(conversion, mNumPatterns, PiesPerRow(Prefs().NumOGLPiesPerRow));
}

void multiDisplay2::Colour(const Colouring& colouring) {
    Convert(colouring);
    ApplyDendrogramColoursTo3DPlots(colouring.pseudoPie, colouring.plain, colouring.coloured, mNumPatterns, false, "",
                                    colouring.clusters);
}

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
        Convert(*plan.conversion);
        // The note sits right under the pie frame.
        lblPieWarning->move(lblPieWarning->x(), frmPies->y() + frmPies->height());
        mPieWindow = CreateView(host, plan.creation);
    } catch (...) {
    }
}

void multiDisplay2::displayDendrogram(QWidget* parent, std::int32_t skipGroupReport, float cutLevel) {
    try {
        const ViewCreation creation = DendrogramView(loaderInputs(), cutLevel);
        mTreeWindow = CreateView(parent ? parent : frmDendro, creation);
        // The view has read its tree when the creation returns: its groups can be fetched.
        if (skipGroupReport != 1 && mGroupsPending) {
            reportDendrogramGroups(true, false, true, false, false);
            mGroupsPending = false;
        }
    } catch (...) {
    }
    if (QApplication::overrideCursor() && !IsBusy()) QApplication::restoreOverrideCursor();
}

void multiDisplay2::displayMMDS(QWidget* parent) {
    try {
        const PlotPlan plan = PlotView(loaderInputs(), "mmds");
        if (plan.colouring) Colour(*plan.colouring);
        m3DPlotWindow = CreateView(parent ? parent : frm3Dplot, plan.creation);
    } catch (...) {
    }
}

void multiDisplay2::displayPCA(QWidget* parent) {
    try {
        const PlotPlan plan = PlotView(loaderInputs(), "pca");
        if (plan.colouring) Colour(*plan.colouring);
        m2DPlotWindow = CreateView(parent ? parent : frm2Dplot, plan.creation);
    } catch (...) {
    }
}

void multiDisplay2::display6DPlot() {
    try {
        const auto creation = SixDView(loaderInputs());
        if (!creation) return;
        m6DPlotWindow = CreateView(frm6dplot, *creation);
    } catch (...) {
    }
}

void multiDisplay2::displayValidation(QWidget* parent, ValidationView view) {
    const LoaderInputs in = loaderInputs();
    const std::string missing = MissingResultsMessage(view);
    try {
        const ValidationPreparation prep = PrepareValidationView(in, view);
        auto replace = [this] {
            if (mAdvancedWindow != 0) {
                DestroyOGLWindow(mAdvancedWindow);
                mAdvancedWindow = 0;
            }
        };
        if (prep.replaceAtOnce) replace();
        if (prep.reclusterFirst && ReclusteringRequested(in.folder)) {
            mQuietMode = true;
            mnuRedoClustering_Click();
            ClearReclusteringRequest(in.folder);
        }
        if (prep.colourSilhouettes) ApplyClusterColoursToSilhouettes(in.folder, mNumPatterns);
        if (prep.colouring) Colour(*prep.colouring);
        const ValidationChoice choice = ChooseValidationFile(in.folder, view);
        if (choice.colourWarning) MsgBox(kSilhouetteColourWarning);
        if (choice.exists) {
            replace();
            if (choice.usable) mAdvancedWindow = CreateView(parent ? parent : frmAdvanced, ValidationViewCreation(in, view, choice));
        }
        if ((!choice.usable || mAdvancedWindow == 0) && !missing.empty()) MsgBox(missing);
    } catch (...) {
        if (!missing.empty()) MsgBox(missing);
    }
}

void multiDisplay2::displayScreePlot(QWidget* parent) { displayValidation(parent, ValidationView::Scree); }
void multiDisplay2::displayMST(QWidget* parent) { displayValidation(parent, ValidationView::MST); }
void multiDisplay2::displaySilhouettes(QWidget* parent) { displayValidation(parent, ValidationView::Silhouettes); }
void multiDisplay2::displayFuzzyClusters(QWidget* parent) { displayValidation(parent, ValidationView::Fuzzy); }
void multiDisplay2::displayParallelCoordinates(QWidget* parent) {
    displayValidation(parent, ValidationView::ParallelCoordinates);
}
void multiDisplay2::displaySpaceExplorer(QWidget* parent) { displayValidation(parent, ValidationView::SpaceExplorer); }

void multiDisplay2::displayLogFile() {
    Step([this] {
        QFile file(QString::fromStdString((fs::path(fileloc_trov) / "TROVlog.txt").string()));
        if (file.open(QIODevice::ReadOnly)) AutoLogFile->setPlainText(QString::fromLocal8Bit(file.readAll()));
    });
    Step([this] { AutoLogFile->setVisible(true); });
}

void multiDisplay2::reportDendrogramGroups(bool fetch, bool show, bool log, bool report, bool exportGroups) {
    const std::size_t n = static_cast<std::size_t>(mNumPatterns > 0 ? mNumPatterns : MaxPatterns());
    if (fetch) {
        if (mTreeWindow == 0) return;
        std::vector<std::int32_t> table(n * n, 0);
        float level = static_cast<float>(n);
        GetGroups(mTreeWindow, &level, table.data(), static_cast<std::uint32_t>(n), static_cast<std::int32_t>(table.size()));
        if (level < 0) return;
        if (exportGroups) {
            Record("exportGroups");
            mGroupListing = DendrogramGroupsText(level, "\r\n\r\n");
        } else {
            const GroupListingResult listing = GroupListing(level, table, n, [this](std::int32_t m) {
                std::string name;
                Step([&] {
                    if (auto p = mSampleDB->GetPattern(m)) name = GetFileNamePart(p->fileName());
                });
                return name;
            });
            mGroupListing = listing.text;
            mNumberOfClusters = static_cast<std::int16_t>(listing.groups);
        }
    }
    if (show) {
        const bool fits = !mGroupListing.empty() && mGroupListing.size() < 1024;
        MsgBox(fits ? mGroupListing : std::string("List of sample groups has been added to the logfile."));
    }
    if (log && !mGroupListing.empty()) {
        Step([this] {
            std::ofstream out(fs::path(fileloc_trov) / "TROVlog.txt", std::ios::binary | std::ios::app);
            out << "\r\n" << mGroupListing << "\r\n";
        });
    }
    if (report && !mGroupListing.empty()) {
        Step([this] {
            ReportPane->setAlignment(Qt::AlignLeft);
            ReportPane->setFontFamily("Times");
            ReportPane->setFontPointSize(12);
            ReportPane->textCursor().insertText(QString::fromStdString(mGroupListing));
        });
    }
}

// ---------------------------------------------------------------- the pattern view

void multiDisplay2::CreatePatternGraph() {
    Step([this] { frmNewGraph->setVisible(true); });
    const QAction* offsetY = Menu("mnuOffsetY");
    const float step = offsetY && offsetY->isChecked() ? 0.5f : 0.0f;
    mOverlayColourCount = 0;
    mNumProfilesOnGraph = 0;
    if (mPatternWindow > 0) Step([this] { DestroyOGLWindow(mPatternWindow); });
    SetInitialParam1(PatternViewAspect(frmNewGraph->width() * mWinToVB, width() * mWinToVB), 0.98f, 0, 0, 0, 0, 0);
    mPatternWindow = CreatePatternWindow(frmNewGraph, step, 0.025f, -1, -1, -1, Prefs().IRs != 0 ? -1 : 0,
                                         Prefs().Horiz != 0 ? -1 : 0, mHideToolbars != 0 ? -1 : 0);
}

void multiDisplay2::AddPatternToGraph(const Pattern& pattern, std::int32_t index) {
    if (mPatternWindow == 0) return;
    ++mNumProfilesOnGraph;
    const QAction* processed = Menu("mnuShowProcessed");
    const Variant processedProfile = pattern.ProcessedProfile();
    const bool haveProcessed = processedProfile.deref().isArray();
    const Variant chosen = haveProcessed && processed && processed->isChecked() ? processedProfile : pattern.profile();
    const Variant& v = chosen.deref();
    std::vector<float> points;
    if (v.isArray() && v.array()) {
        const SafeArray& a = *v.array();
        if (a.elementType() == VT_R4) points.assign(a.data<float>(), a.data<float>() + a.count());
        else if (a.elementType() == VT_R8)
            for (std::int32_t i = 0; i < a.count(); ++i) points.push_back(static_cast<float>(a.data<double>()[i]));
    }
    ++mOverlayColourCount;
    std::string label = GetFileNamePart(pattern.fileName());
    if (label.empty()) label = std::to_string(index);
    std::optional<float> factor;
    const Variant scale = pattern.item("Scale Factor");
    if (!scale.deref().isEmpty() && !scale.deref().isNull()) factor = static_cast<float>(scale.deref().toDouble());
    const float s = PatternScale(factor);
    if (points.empty()) return;
    const float peaks[1] = {0.0f};
    AddPattern(mPatternWindow, index, OverlayColour(mOverlayColourCount), static_cast<std::int32_t>(points.size()),
               points.data(), 0, peaks, pattern.StartAngle() / s, pattern.EndAngle() / s, label.c_str(), 0);
}

void multiDisplay2::FillGraph(std::int32_t n, std::int32_t a, std::int32_t b) {
    Record("FillGraph(" + std::to_string(n) + ", " + std::to_string(a) + ", " + std::to_string(b) + ")");
    Step([this] { CreatePatternGraph(); });
    Step([this, n] {
        if (auto p = mSampleDB->GetPattern(n)) AddPatternToGraph(*p, n);
    });
}

void multiDisplay2::overlayPattern(std::int32_t n) {
    Record("overlayPattern(" + std::to_string(n) + ")");
    if (n > 0) Step([this, n] {
        if (auto p = mSampleDB->GetPattern(n)) AddPatternToGraph(*p, n);
    });
    if (mZTMode != "MATRIX") frmPatInfo->setTitle("Selected Samples:");
}

void multiDisplay2::UpdatePatternInformation(std::int32_t n, std::int16_t /*flag*/) {
    Record("UpdatePatternInformation(" + std::to_string(n) + ", 0)");
    if (mZTMode == "MATRIX") {
        lblFullPath->setText(QString::fromStdString(fileloc_data));
        return;
    }
    try {
        auto p = mSampleDB->GetPattern(n);
        if (!p) return;
        mCurrentPattern = std::move(p);
        mCurrentRecord = n;
        if (QAction* pattern = Menu("mnuPattern")) pattern->setEnabled(true);
        frmPatInfo->setTitle(QString::fromStdString("Selected Sample: (" + std::to_string(n) + ")"));
        const Variant longName = mCurrentPattern->item("longfilename");
        if (!longName.deref().isEmpty() && !longName.deref().isNull()) {
            const std::string full = longName.deref().bstr().str();
            lblFullPath->setToolTip(QString::fromStdString(full));
            lblFullPath->setText(QString::fromStdString(GetFileNamePart(full)));
        } else {
            lblFullPath->setText("Not present.");
        }
    } catch (...) {
    }
}

void multiDisplay2::showShiftedPair(std::int32_t row, std::int32_t col) {
    Record("showShiftedPair(" + std::to_string(row) + ", " + std::to_string(col) + ")");
}

}  // namespace trov::app
