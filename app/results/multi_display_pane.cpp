/*
 * Shows several result folders together in one plot or tree view inside a frame. setDataSources
 * stores the folders and names, and both it and the type chooser lead to LoadComparisonView, which
 * closes the old view, prepares the coloured data and creates the new one. The view handle is
 * shared by loading, resizing and unloading, and 0 means that no view is open. runPatternCount has
 * to be set before setDataSources, because loading already uses it.
 */
#include "app/results/multi_display_pane.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>

#include <algorithm>
#include <filesystem>

#include "app/core/cluster_colours.h"
#include "app/core/settings.h"
#include "app/results/core/comparison_files.h"
#include "app/results/handler_step.h"
#include "app/results/m_display_pane.h"
#include "app/results/view_creation.h"
#include "app/shell/forms.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr int kTwips = 15;  // twips per pixel of the designed sizes

}  // namespace

multiDisplayPane::multiDisplayPane() {
    setObjectName("multiDisplayPane");
    setWindowTitle("Results Comparison");
    // Qt deletes the window when its close is accepted, so it must be created with new and not
    // used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    Label1 = new QLabel("Display Type:", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(120 / kTwips, 180 / kTwips, 1080 / kTwips, 300 / kTwips);
    cmbDisplayType = new QComboBox(this);
    cmbDisplayType->setObjectName("cmbDisplayType");
    cmbDisplayType->addItems({"MMDS Plot", "PCA Plot", "Dendrogram"});
    // Adding items to an empty combo box selects the first one. Going back to -1 makes the later
    // choice of index 0 a real change, which emits the signal.
    cmbDisplayType->setCurrentIndex(-1);
    // The chooser starts after its caption, which may be wider than designed in this font.
    Label1->resize(Label1->sizeHint().width(), Label1->height());
    // The designed left edge is 1200 / 15 = 80 pixels. A caption 90 pixels wide at x = 8 ends at
    // 98, so the chooser moves to 104.
    const int chooserLeft = std::max(1200 / kTwips, Label1->x() + Label1->width() + 6);
    cmbDisplayType->setGeometry(chooserLeft, 150 / kTwips, 3015 / kTwips, 330 / kTwips);
    frmDisplay = new QFrame(this);
    frmDisplay->setObjectName("frmDisplay");
    frmDisplay->setGeometry(0, 600 / kTwips, 12615 / kTwips, 9495 / kTwips);
    resize(12645 / kTwips, 10200 / kTwips);
    // Connected last, so filling the chooser above does not start a load.
    connect(cmbDisplayType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cmbDisplayType_Click(); });
}

multiDisplayPane::~multiDisplayPane() {
    // Covers a window destroyed without a close event; after a normal close the flag is already
    // set.
    if (!unloaded_) Form_Unload();
}

void multiDisplayPane::setDataSources(std::int16_t count, const std::array<std::string, 6>& folders,
                                      const std::string& title) {
    mComparisonFolders = {};
    // Stops at six, the size of both arrays; unused places stay empty from the reset above.
    for (std::int16_t i = 0; i < count && i < 6; ++i)
        mComparisonFolders[static_cast<std::size_t>(i)] = folders[static_cast<std::size_t>(i)];
    mComparisonSetCount = count;
    // The names are not known yet: a load from the selection makes no coloured data.
    mComparisonSetNames.clear();
    // Changing the index runs LoadComparisonView through the signal, at this point still without
    // names. If index 0 was already chosen, no signal comes.
    cmbDisplayType->setCurrentIndex(0);
    setWindowTitle(QString::fromStdString("Comparing results for: " + title));
    mComparisonSetNames = ComparisonSetNames(title);
    // Loads with the names now known, so coloured data can be made; a view opened by the index
    // change is closed first.
    LoadComparisonView();
}

void multiDisplayPane::cmbDisplayType_Click() { LoadComparisonView(); }

// Replaces the current view with one of the chosen type. When the chooser has no valid type, the
// old view is still closed and the file entries are rebuilt with the last data file, but nothing
// new is created.
void multiDisplayPane::LoadComparisonView() {
    if (mComparisonWindow != 0) {
        Step([this] { DestroyOGLWindow(mComparisonWindow); });
        mComparisonWindow = 0;
    }
    const std::optional<ComparisonDisplay> display = ComparisonDisplayOf(cmbDisplayType->currentIndex());
    if (display) mComparisonDataFile = display->dataFile;
    const std::string kind = display ? display->kind : std::string();
    mComparisonFiles = {};
    for (int i = 0; i < mComparisonSetCount && i < 6; ++i) {
        const std::string& folder = mComparisonFolders[static_cast<std::size_t>(i)];
        const std::array<std::string, 6> one = {folder};
        std::string entry = ComparisonFileList(one, 1, mComparisonDataFile);
        // Keeps the text up to and including its first NUL: for a name of 5 characters, find gives
        // 5 and 6 are kept. Without a NUL, npos + 1 wraps to 0 and the entry is empty.
        mComparisonFiles[static_cast<std::size_t>(i)] = entry.substr(0, entry.find('\0') + 1);
        // A folder without a name in the list gets no coloured data.
        if (!kind.empty() && static_cast<std::size_t>(i) < mComparisonSetNames.size())
            Step([&] { MakeColouredComparisonData(folder, kind, mComparisonSetNames[static_cast<std::size_t>(i)]); });
    }
    const std::string list = ComparisonFileList(mComparisonFolders, mComparisonSetCount, mComparisonDataFile);
    if (!display) return;
    Step([&] {
        if (!display->tree) {
            SetInitialParam1(0.0f, 1.0f, 0, 0, 0, 0, 1);
            mComparisonWindow = CreateThreeDTreeWindow(frmDisplay, mComparisonSetCount, list.c_str(), 0.01f, 0.01f, 1, 0, -1);
        } else {
            SetInitialParam1(2.0f, 0.0f, 0, 0, 0, 0, 1);
            mComparisonWindow = CreateTreeWindow(frmDisplay, mComparisonSetCount, list.c_str(), -1.0f, 1);
        }
    });
    // A negative answer is stored as 0, so the other methods can test for an open view with a
    // plain comparison to 0.
    if (mComparisonWindow < 0) mComparisonWindow = 0;
    // Switching the display type replaces the view without raising the shared count a second time.
    if (mComparisonWindow != 0 && !counted_) {
        counted_ = true;
        ++OpenDetachedViews();
    }
}

void multiDisplayPane::MakeColouredComparisonData(const std::string& folder, const std::string& kind,
                                                  const std::string& name) {
    const fs::path dir = folder;
    Colouring conversion;
    conversion.dendrogram = ComparisonTreeFile(dir);
    // Each data set's pseudo pies are made beside its own tree.
    conversion.pseudoPie = dir / "pseudo_pie.dat";
    // Runs before the plot colouring, which is given this same "pseudo_pie.dat".
    Step([&] { ConvertToPseudoPies(conversion, runPatternCount, ComparisonPiesPerRow(Prefs().NumOGLPiesPerRow)); });
    Step([&] {
        ApplyDendrogramColoursTo3DPlots(dir / "pseudo_pie.dat", dir / (kind + ".dat"), dir / (kind + "_coloured.dat"),
                                        runPatternCount, false, name, 0);
    });
}

void multiDisplayPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At 843 x 680 pixels the frame becomes 843 - 6 = 837 by 680 - 47 = 633. The lower bound of 0
    // keeps a tiny window from giving negative sizes. The view is resized only after its frame.
    frmDisplay->setGeometry(0, 600 / kTwips, std::max(0, width() - 100 / kTwips), std::max(0, height() - 705 / kTwips));
    if (mComparisonWindow != 0) Step([this] { ResizeOGLWindow(mComparisonWindow); });
}

void multiDisplayPane::closeEvent(QCloseEvent* event) {
    // The view is closed here, while the frame still exists. The deletion that follows finds
    // unloaded_ set and does not repeat it.
    if (!unloaded_) Form_Unload();
    MarkUnloaded(this);
    event->accept();
}

void multiDisplayPane::Form_Unload() {
    unloaded_ = true;
    if (mComparisonWindow != 0) {
        Step([this] { DestroyOGLWindow(mComparisonWindow); });
        mComparisonWindow = 0;
    }
    // Lowered once, and only when this window raised it.
    if (counted_) {
        counted_ = false;
        --OpenDetachedViews();
    }
}

}  // namespace trov::app
