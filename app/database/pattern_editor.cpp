// The pattern editor's window: its controls, its load, hand-over and closing. The display is in
// pattern_editor_display.cpp, the commands in pattern_editor_commands.cpp.
#include "app/database/pattern_editor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/core/helpers.h"
#include "app/core/numeric_value.h"
#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/database/database_window_options.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "graph/graph.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// The pattern as its file would hold it; none when it cannot be written.
std::optional<std::string> PatternFileBytes(const Pattern& pattern) {
    // The error_code overload does not throw. Without a temporary directory it returns an empty
    // path, and the file name is then relative to the current directory.
    std::error_code ec;
    std::string path = (std::filesystem::temp_directory_path(ec) / "trov_editor_XXXXXX").string();
    // mkstemp overwrites the six X characters in place, so path must be a writable string, and it
    // creates the file, which reserves the name. The descriptor is not needed after that, because
    // the saving and the reading below both open the file by name.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return std::nullopt;
    ::close(fd);
    std::optional<std::string> bytes;
    // Zero is taken as success. On any other result bytes stays empty, the temporary file is still
    // removed, and the caller gets none.
    if (pattern.SaveToPATFile(path) == 0) {
        // Binary mode and the stream buffer iterators copy each byte unchanged, white space
        // included. ReadOnlyPatternChanged depends on that, as it compares two such copies for
        // equality.
        std::ifstream in(path, std::ios::binary);
        bytes = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(path, ec);
    return bytes;
}

constexpr const char* kWavelengthNotNumber = "Please enter a postitive numerical value for the wavelength.";
constexpr const char* kSaveQuestion = "Do you want to save your changes to this pattern?";

std::string ReadOnlyCloseText(const std::string& source) {
    return "Sorry, " + source + " was opened read-only. Your changes cannot be saved.\r\n"
           "OK closes the pattern without them; Cancel keeps it open, so that Export... can save it to another file.";
}

// Page positions of the tab strip, in twips.
constexpr int kPageShownLeft = 270;

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(text, parent); }

QLineEdit* Box(QWidget* parent, const char* name, const char* text) {
    return Named(new QLineEdit(text, parent), name);
}

// The text can be selected with the mouse, so the user can copy a shown value, but it cannot be
// edited.
QLabel* Value(QWidget* parent, const char* name, const char* text = "") {
    auto* label = Named(new QLabel(text, parent), name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QSlider* Slider(QWidget* parent, const char* name, int maximum) {
    auto* slider = Named(new QSlider(Qt::Horizontal, parent), name);
    slider->setRange(0, maximum);
    // The value changes once the user lets go, as the processing it starts is not instant.
    slider->setTracking(false);
    return slider;
}

// Stores the new action in the member passed by reference and returns it as well, so that a call
// can go straight on to setEnabled(false). An empty key sequence leaves the action without a
// shortcut.
QAction* Item(QMenu* menu, QAction*& action, const char* name, const char* caption, const QKeySequence& keys = {}) {
    action = menu->addAction(caption);
    action->setObjectName(name);
    if (!keys.isEmpty()) action->setShortcut(keys);
    return action;
}

// A twip is 1/1440 inch. At 96 dpi, 270 twips give 270 * 96 / 1440 = 18 pixels; a fraction is cut
// off.
int Pixels(int twips) { return twips * GetScreenDpi() / 1440; }

}  // namespace

// The order of the three steps matters: BuildMenus attaches the menu bar to the layout made by
// BuildControls, and ConnectHandlers needs the controls and actions of both. Settings and pattern
// values are not read here but in Form_Load, on the first use of the window.
PatternEditor::PatternEditor(QWidget* parent) : QDialog(parent) {
    setObjectName("PatternEditor");
    setWindowTitle("Pattern Editor");
    setSizeGripEnabled(true);
    BuildControls();
    BuildMenus();
    ConnectHandlers();
    // findChildren searches the whole tree, so the filter reaches the controls on both pages and
    // in the panels. It covers only widgets that exist by now; one created later would need its
    // own installEventFilter call.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    resize(980, 800);
}

PatternEditor::~PatternEditor() {
    // The caller's pattern is only borrowed.
    mPattern = nullptr;
}

// ---- Controls

void PatternEditor::BuildControls() {
    Graph1 = Named(new graph::Graph(this), "Graph1");
    Graph1->ReadProperties({});
    Graph1->setMinimumHeight(260);

    auto* info = Named(new QGroupBox("Pattern Information", this), "fraPatternInformation");
    auto* tabHost = Named(new QWidget(info), "fraTabs");
    TabStrip1 = Named(new QTabBar(tabHost), "TabStrip1");
    TabStrip1->addTab("Basic");
    TabStrip1->addTab("Advanced");
    pic1[0] = BuildBasicPage();
    pic1[1] = BuildAdvancedPage();
    // The pages are built as children of the dialog and moved under tabHost here, so their
    // coordinates are relative to it. They sit in no layout: eventFilter gives them their size and
    // TabStrip1_Click their horizontal place.
    for (QWidget* page : pic1) page->setParent(tabHost);
    pic1[0]->setObjectName("pic1(0)");
    pic1[1]->setObjectName("pic1(1)");
    const int pageWidth = std::max(pic1[0]->sizeHint().width(), pic1[1]->sizeHint().width());
    const int pageHeight = std::max(pic1[0]->sizeHint().height(), pic1[1]->sizeHint().height());
    // With no layout in tabHost, its minimum size has to be worked out by hand from the larger
    // page. The extra 8 pixels match those that eventFilter takes off the page height. For a page
    // 600 pixels wide at 96 dpi the width is 600 + 2 * 18 = 636.
    tabHost->setMinimumSize(pageWidth + 2 * Pixels(kPageShownLeft), TabStrip1->sizeHint().height() + pageHeight + 8);
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(tabHost);

    auto* lower = new QHBoxLayout;
    lower->addWidget(info, 1);
    lower->addWidget(BuildPeakPanel());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Graph1, 1);
    layout->addLayout(lower);
}

QWidget* PatternEditor::BuildBasicPage() {
    auto* page = new QWidget(this);
    txtChemicalName = Box(page, "txtChemicalName", "");
    txtFormula = Box(page, "txtFormula", "(Unknown)");
    txtLambda = Box(page, "txtLambda", "");
    txtLambda->setMaximumWidth(90);
    cmbLambda = Named(new QComboBox(page), "cmbLambda");
    // An entry's position is its anode index. ShowWavelength selects entries by the result of
    // AnodeIndex, so the list must keep the order of AnodeName.
    for (int i = 0; i < kAnodeCount; ++i) cmbLambda->addItem(AnodeName(i));
    lblDefault = Named(new QLabel("(Default value)", page), "lblDefault");
    lblFullPath = Value(page, "lblFullPath");
    lblNumPointsRaw = Value(page, "lblNumPointsRaw");
    lblNumPointsSmoothed = Value(page, "lblNumPointsSmoothed");
    lblAngleRange = Value(page, "lblAngleRange");
    lblNoise = Value(page, "lblNoise");
    lblCif = Named(new QLabel("Extra Data Fields:", page), "lblCif");
    cmbTextInfo = Named(new QComboBox(page), "cmbTextInfo");
    // The width follows the minimum length set below instead of the longest entry, so a long data
    // field cannot widen the page.
    cmbTextInfo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbTextInfo->setMinimumContentsLength(24);
    cmdShowDetails = Named(new QPushButton("Details", page), "cmdShowDetails");

    auto* grid = new QGridLayout;
    // The last widget of each grid row carries the row++. A widget added at the end of a row must
    // take that increment over, or the next row lands on top of this one.
    int row = 0;
    grid->addWidget(Caption("Pattern Name/ID:", page), row, 0);
    grid->addWidget(txtChemicalName, row++, 1, 1, 4);
    grid->addWidget(Caption("Formula:", page), row, 0);
    grid->addWidget(txtFormula, row++, 1, 1, 4);
    grid->addWidget(Caption("Wavelength used:", page), row, 0);
    grid->addWidget(txtLambda, row, 1);
    grid->addWidget(cmbLambda, row, 2);
    grid->addWidget(lblDefault, row++, 3, 1, 2);
    grid->addWidget(Caption("Imported from file:", page), row, 0);
    grid->addWidget(lblFullPath, row++, 1, 1, 4);
    grid->addWidget(Caption("Data points - Raw:", page), row, 0);
    grid->addWidget(lblNumPointsRaw, row, 1, 1, 2);
    grid->addWidget(Caption("Processed:", page), row, 3);
    grid->addWidget(lblNumPointsSmoothed, row++, 4);
    grid->addWidget(Caption("Data Range:", page), row, 0);
    grid->addWidget(lblAngleRange, row++, 1, 1, 4);
    grid->addWidget(Caption("Noise Indicator:", page), row, 0);
    grid->addWidget(lblNoise, row++, 1, 1, 4);
    grid->addWidget(lblCif, row, 0);
    grid->addWidget(cmbTextInfo, row, 1, 1, 3);
    grid->addWidget(cmdShowDetails, row++, 4);
    grid->setColumnStretch(4, 1);

    fraProcessing = Named(new QGroupBox("Processing Options", page), "fraProcessing");
    cbxBgSub = Named(new QCheckBox("Subtract Background", fraProcessing), "cbxBgSub");
    cbxSmooth = Named(new QCheckBox("Smoothing:", fraProcessing), "cbxSmooth");
    cbxFindPeaks = Named(new QCheckBox("Find Peaks", fraProcessing), "cbxFindPeaks");
    // Sliders hold whole numbers only. ConnectHandlers multiplies this one by 0.02, so the range 0
    // to 250 stands for factors from 0 to 5; the smoothing slider's 0 to 10 is used as it is.
    sliderBackground = Slider(fraProcessing, "sliderBackground", 250);
    sliderSmooth = Slider(fraProcessing, "sliderSmooth", 10);
    sliderSmooth->setTickPosition(QSlider::TicksBelow);
    lblBGvalue = Value(fraProcessing, "lblBGvalue");
    lblSmoothValue = Value(fraProcessing, "lblSmoothValue");
    cmdProcess = Named(new QPushButton("Apply", fraProcessing), "cmdProcess");
    auto* processing = new QGridLayout(fraProcessing);
    processing->addWidget(cbxBgSub, 0, 0, 1, 3);
    processing->addWidget(sliderBackground, 1, 0, 1, 3);
    processing->addWidget(Caption("Current setting:", fraProcessing), 2, 0);
    processing->addWidget(lblBGvalue, 2, 1);
    processing->addWidget(cbxSmooth, 3, 0, 1, 3);
    processing->addWidget(sliderSmooth, 4, 0, 1, 3);
    processing->addWidget(Caption("Current setting:", fraProcessing), 5, 0);
    processing->addWidget(lblSmoothValue, 5, 1);
    processing->addWidget(cbxFindPeaks, 6, 0, 1, 2);
    processing->addWidget(cmdProcess, 6, 2);
    processing->setColumnStretch(1, 1);

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid, 3);
    layout->addWidget(fraProcessing, 2, Qt::AlignTop);
    return page;
}

QWidget* PatternEditor::BuildAdvancedPage() {
    auto* page = new QWidget(this);
    txta = Box(page, "txta", "0.0000");
    txtb = Box(page, "txtb", "0.0000");
    txtc = Box(page, "txtc", "0.0000");
    txtAlpha = Box(page, "txtAlpha", "0.0000");
    txtBeta = Box(page, "txtBeta", "0.0000");
    txtGamma = Box(page, "txtGamma", "0.0000");
    txtZ = Box(page, "txtZ", "0.0000");
    txtContents = Box(page, "txtContents", "0.0000");
    txtContents->setToolTip("Sample contents formats: C3 H6 O or  C3,H6,O etc.");
    cmdUpdate = Named(new QPushButton("Update", page), "cmdUpdate");
    Command2 = Named(new QPushButton("Enter manually", page), "Command2");
    lblCellVol = Value(page, "lblCellVol", kNotEnoughInformation);
    lblMass = Value(page, "lblMass", kNotEnoughInformation);
    lblAbs = Value(page, "lblAbs", kNotEnoughInformation);
    lblDens = Value(page, "lblDens", kNotEnoughInformation);
    lblMassAbs = Value(page, "lblMassAbs", kNotEnoughInformation);
    txtMin = Box(page, "txtMin", "");
    txtmax = Box(page, "txtmax", "10");
    txtValue = Box(page, "txtValue", "0.0");
    cmdOK = Named(new QPushButton("Apply", page), "cmdOK");
    cmdReset = Named(new QPushButton("Reset All", page), "cmdReset");

    auto* known = new QGridLayout;
    known->addWidget(Caption("Please enter additional known information:", page), 0, 0, 1, 6);
    const std::pair<const char*, QLineEdit*> cell[] = {{"a:", txta},         {"b:", txtb},       {"c:", txtc},
                                                        {"alpha:", txtAlpha}, {"beta:", txtBeta}, {"gamma:", txtGamma}};
    // Lays the six boxes out as two rows of three pairs of caption and box. For i = 4, beta, the
    // row is 1 + 4 / 3 = 2, the caption goes to column 2 * (4 % 3) = 2 and the box to column 3.
    for (int i = 0; i < 6; ++i) {
        known->addWidget(Caption(cell[i].first, page), 1 + i / 3, 2 * (i % 3));
        known->addWidget(cell[i].second, 1 + i / 3, 2 * (i % 3) + 1);
    }
    known->addWidget(Caption("Z:", page), 3, 0);
    known->addWidget(txtZ, 3, 1);
    known->addWidget(Caption("Unit cell contents:", page), 4, 0, 1, 2);
    known->addWidget(txtContents, 4, 2, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(Command2);
    buttons->addStretch();
    known->addLayout(buttons, 5, 0, 1, 6);

    auto* calculated = new QGridLayout;
    calculated->addWidget(Caption("Using the above information, the following have been calculated:", page), 0, 0, 1, 2);
    const std::pair<const char*, QLabel*> results[] = {{"Unit cell volume:", lblCellVol},
                                                       {"Formula Mass:", lblMass},
                                                       {"Linear Abs. Coeff. (cm-1):", lblAbs},
                                                       {"Density (g cm3):", lblDens},
                                                       {"Mass Abs. Coeff. (cm2/g):", lblMassAbs}};
    for (int i = 0; i < 5; ++i) {
        calculated->addWidget(Caption(results[i].first, page), 1 + i, 0);
        calculated->addWidget(results[i].second, 1 + i, 1);
    }
    // The heading takes row 0 and the results rows 1 to 5, so row 6 is the empty one that absorbs
    // spare height. Another result would have to move this stretch down.
    calculated->setRowStretch(6, 1);

    auto* mask = new QHBoxLayout;
    mask->addWidget(Caption("Mask the region of the pattern between:", page));
    mask->addWidget(txtMin);
    mask->addWidget(Caption("and", page));
    mask->addWidget(txtmax);
    mask->addWidget(Caption("to a value of:", page));
    mask->addWidget(txtValue);
    mask->addWidget(cmdOK);
    mask->addWidget(cmdReset);
    mask->addStretch();
    for (QLineEdit* box : {txtMin, txtmax, txtValue}) box->setMaximumWidth(70);

    auto* upper = new QHBoxLayout;
    upper->addLayout(known, 1);
    upper->addSpacing(16);
    upper->addLayout(calculated, 1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(upper);
    layout->addStretch();
    layout->addLayout(mask);
    return page;
}

QWidget* PatternEditor::BuildPeakPanel() {
    auto* panel = Named(new QWidget(this), "fraPeaks");
    sldPeakThreshold = Slider(panel, "sldPeakThreshold", 100);
    // The text holds only until Form_Load writes the threshold from the preferences.
    lblPeakThreshold = Value(panel, "lblPeakThreshold", "0.02");
    grdPeaks = Named(new QTableWidget(0, 2, panel), "grdPeaks");
    grdPeaks->setHorizontalHeaderLabels({"Position", "Intensity"});
    grdPeaks->verticalHeader()->hide();
    grdPeaks->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPeaks->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPeaks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPeaks->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The two columns share the list's width and never get narrower than their headings.
    grdPeaks->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdPeaks->setMinimumWidth(230);
    // This label must hold the bare number, because the File menu reads it back to decide whether
    // a peak list can be exported. The words after it are therefore a caption of their own.
    lblPeakCount = Value(panel, "lblPeakCount", "0");
    cmdRemovePeak = Named(new QPushButton("Remove Peak", panel), "cmdRemovePeak");
    cmdClose = Named(new QPushButton("Close", panel), "cmdClose");
    cmdSaveAs = Named(new QPushButton("Export...", panel), "cmdSaveAs");

    auto* threshold = new QHBoxLayout;
    threshold->addWidget(Caption("Peak Threshold:", panel));
    threshold->addWidget(sldPeakThreshold, 1);
    threshold->addWidget(lblPeakThreshold);
    auto* count = new QHBoxLayout;
    count->addWidget(lblPeakCount);
    count->addWidget(Caption(" peaks marked", panel));
    count->addStretch();
    count->addWidget(cmdRemovePeak);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSaveAs);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(threshold);
    layout->addWidget(grdPeaks, 1);
    layout->addLayout(count);
    layout->addLayout(buttons);
    return panel;
}

void PatternEditor::BuildMenus() {
    menuBar = Named(new QMenuBar(this), "menuBar");
    // Needs the dialog's layout, which BuildControls installs; without one, layout() would return
    // null here.
    layout()->setMenuBar(menuBar);

    mnuFile = Named(menuBar->addMenu("&File"), "mnuFile");
    Item(mnuFile, itmExport, "itmExport", "Export Pattern...");
    Item(mnuFile, mnuExportPeaks, "mnuExportPeaks", "Export Peak List...");
    mnuFile->addSeparator();
    Item(mnuFile, itmClose, "itmClose", "Close Window", QKeySequence("Ctrl+W"));
    Item(mnuFile, itmQuit, "itmQuit", "Quit", QKeySequence("Ctrl+Q"))->setEnabled(false);

    mnuEdit = Named(menuBar->addMenu("&Edit"), "mnuEdit");
    Item(mnuEdit, itmUndo, "itmUndo", "Undo", QKeySequence("Ctrl+Z"))->setEnabled(false);
    mnuEdit->addSeparator();
    // Cut, Copy and Paste start disabled. eventFilter enables the three together once the user
    // presses the mouse in the name or the formula box.
    Item(mnuEdit, itmCut, "itmCut", "Cut", QKeySequence("Ctrl+X"))->setEnabled(false);
    Item(mnuEdit, itmCopy, "itmCopy", "Copy", QKeySequence("Ctrl+C"))->setEnabled(false);
    Item(mnuEdit, itmpaste, "itmpaste", "Paste", QKeySequence("Ctrl+V"))->setEnabled(false);
    mnuEdit->addSeparator();
    Item(mnuEdit, itmOptions, "itmOptions", "Options...")->setEnabled(false);

    mnuTools = Named(menuBar->addMenu("&Tools"), "mnuTools");
    mnuTools->setEnabled(false);
    mnuGraphT = Named(menuBar->addMenu("&Graph"), "mnuGraphT");
    Item(mnuGraphT, itmZoom, "itmZoom", "Reset View");
    mnuPat = Named(menuBar->addMenu("&Pattern"), "mnuPat");
    Item(mnuPat, itmAddP, "itmAddP", "Add Peak")->setEnabled(false);
    Item(mnuPat, itmRemPeak, "itmRemPeak", "Remove Peak");
    mnuPat->addSeparator();
    Item(mnuPat, itmPkThr, "itmPkThr", "Set Peak Threshold")->setEnabled(false);
    mnuPat->addSeparator();
    Item(mnuPat, itmShowBG, "itmShowBG", "Show Background Curve");
    mnuWind = Named(menuBar->addMenu("&Window"), "mnuWind");
    mnuWind->setEnabled(false);
    mnuHelp = Named(menuBar->addMenu("&Help"), "mnuHelp");
    Item(mnuHelp, itmHelp, "itmHelp", "View Manual / Tutorial");
    mnuHelp->addSeparator();
    Item(mnuHelp, itmAbout, "itmAbout", "About TROV-1D")->setEnabled(false);

    // Never in the menu bar: the pop-up over the graph.
    mnuGraph = Named(new QMenu("Graph Tools", this), "mnuGraph");
    // These actions are separate from those in the menu bar, though ConnectHandlers ties both to
    // the same methods. A change to one command's connection has to be made for its twin as well.
    Item(mnuGraph, itmZoomOut, "itmZoomOut", "Reset View");
    mnuGraph->addSeparator();
    Item(mnuGraph, itmRemovePeak, "itmRemovePeak", "Remove Peak");
    Item(mnuGraph, itmAddPeak, "itmAddPeak", "Add Peak");
    mnuGraph->addSeparator();
    Item(mnuGraph, itmSetPeakThreshold, "itmSetPeakThreshold", "Set Peak Threshold");
}

void PatternEditor::ConnectHandlers() {
    // currentChanged is emitted only when the index really changes, which is why Form_Load also
    // calls the handler directly for the first page.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int tab) { TabStrip1_Click(tab); });
    connect(cbxSmooth, &QCheckBox::toggled, this, [this] { cbxSmooth_Click(); });
    connect(sliderSmooth, &QSlider::valueChanged, this, [this](int v) { SetSmoothingFactor(static_cast<float>(v)); });
    // One slider step is 0.02 of the factor: position 50 gives 1.0 and the end position 250 gives
    // 5.0.
    connect(sliderBackground, &QSlider::valueChanged, this,
            [this](int v) { SetBackgroundFactor(static_cast<float>(v) * 0.02f); });
    // Turns the position back into a fraction, the reverse of the scaling in Form_Load: position 2
    // gives 0.02 and position 100 gives 1.0.
    connect(sldPeakThreshold, &QSlider::valueChanged, this,
            [this](int v) { SetPeakThreshold(static_cast<float>(v) / 100.0f); });
    // activated reports a choice by the user and not a setCurrentIndex from code, so
    // ShowWavelength has to call cmbLambda_Click itself. textChanged, used for the name box below,
    // does fire when code sets a new text.
    connect(cmbLambda, &QComboBox::activated, this, [this] { cmbLambda_Click(); });
    connect(cmbTextInfo, &QComboBox::activated, this, [this] { cmbTextInfo_Click(); });
    connect(txtChemicalName, &QLineEdit::textChanged, this, [this] { txtChemicalName_Change(); });
    connect(grdPeaks, &QTableWidget::currentCellChanged, this, [this] { GridCurrentCellChanged(); });

    connect(cmdProcess, &QPushButton::clicked, this, [this] { cmdProcess_Click(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    connect(cmdShowDetails, &QPushButton::clicked, this, [this] { cmdShowDetails_Click(); });
    connect(cmdRemovePeak, &QPushButton::clicked, this, [this] { RemovePeak(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { CloseEditor(); });
    connect(cmdSaveAs, &QPushButton::clicked, this, [this] { cmdSaveAs_Click(); });

    connect(Graph1, &graph::Graph::Click, this, &PatternEditor::Graph1_Click);
    connect(Graph1, &graph::Graph::Drag, this, &PatternEditor::Graph1_Drag);

    connect(mnuFile, &QMenu::aboutToShow, this, [this] {
        // Worked out each time the menu opens, so the item needs no updating when peaks come or
        // go. A label that does not read as a number disables it, as a count of zero does.
        const std::optional<double> count = NumericValue(Variant::Str(BStr(FromQString(lblPeakCount->text()))));
        mnuExportPeaks->setEnabled(count && *count > 0);
    });
    connect(itmExport, &QAction::triggered, this, [this] { cmdSaveAs_Click(); });
    connect(mnuExportPeaks, &QAction::triggered, this, [this] { mnuExportPeaks_Click(); });
    connect(itmClose, &QAction::triggered, this, [this] { CloseEditor(); });
    connect(itmUndo, &QAction::triggered, this, [this] { itmUndo_Click(); });
    connect(itmCut, &QAction::triggered, this, [this] { itmCut_Click(); });
    connect(itmCopy, &QAction::triggered, this, [this] { itmCopy_Click(); });
    connect(itmpaste, &QAction::triggered, this, [this] { itmPaste_Click(); });
    connect(itmZoom, &QAction::triggered, this, [this] { ResetView(); });
    connect(itmZoomOut, &QAction::triggered, this, [this] { ResetView(); });
    connect(itmAddP, &QAction::triggered, this, [this] { AddPeak(); });
    connect(itmAddPeak, &QAction::triggered, this, [this] { AddPeak(); });
    connect(itmRemPeak, &QAction::triggered, this, [this] { RemovePeak(); });
    connect(itmRemovePeak, &QAction::triggered, this, [this] { RemovePeak(); });
    connect(itmPkThr, &QAction::triggered, this, [this] { SetPeakThresholdFromClick(); });
    connect(itmSetPeakThreshold, &QAction::triggered, this, [this] { SetPeakThresholdFromClick(); });
    connect(itmShowBG, &QAction::triggered, this, [this] { ShowBackgroundCurve(); });
    connect(itmHelp, &QAction::triggered, this, [] { MDIMain::Instance().itmManual_Click(); });
}

// ---- Load and hand-over

void PatternEditor::setVisible(bool visible) {
    // Showing or hiding the window is a use of it: it loads first.
    EnsureLoaded();
    // Showing runs showEvent, which clears the pattern's dirty flag. Because the load comes first,
    // nothing it does to the pattern counts later as a change by the user.
    QDialog::setVisible(visible);
    // Takes the snapshot that ReadOnlyPatternChanged compares with. It is kept from the first
    // showing, so hiding the window and showing it again does not make earlier edits the new
    // starting point. If the pattern could not be written, the snapshot stays empty and the next
    // showing tries again.
    if (visible && mReadOnly && mPattern && !mShownBytes) {
        mShownBytes = PatternFileBytes(*mPattern);
        mShownLambda = txtLambda->text();
        mShownFormula = txtFormula->text();
    }
}

bool PatternEditor::ReadOnlyPatternChanged() const {
    // Never shown: nobody could change anything.
    if (!mShownBytes) return false;
    // CloseEditor puts these two texts into the pattern only after it has asked this method, so
    // the bytes alone could miss an edit in the boxes.
    if (txtLambda->text() != mShownLambda || txtFormula->text() != mShownFormula) return true;
    const std::optional<std::string> now = PatternFileBytes(*mPattern);
    // A pattern that cannot be written now counts as changed: the user is then asked once too
    // often instead of losing changes without a word.
    return !now || *now != *mShownBytes;
}

void PatternEditor::EnsureLoaded() {
    if (loaded_) return;
    // Set before the load and not after it, so that anything in Form_Load that leads back to
    // EnsureLoaded returns at once instead of loading again.
    loaded_ = true;
    Form_Load();
}

// Brings the controls from their built state to the user's preferences, then shows the wavelength
// and formula. It can run before there is a pattern, in which case the defaults are shown and
// SetPattern replaces them later.
void PatternEditor::Form_Load() {
    TabStrip1->setCurrentIndex(0);
    // The tab bar is normally on page 0 already and then emits nothing, so the pages have to be
    // placed by this call.
    TabStrip1_Click(0);
    const Settings& s = Prefs();
    mPeakThreshold = s.PeakThreshold;
    mSmoothFactor = s.Smooth;
    mBackgroundFactor = s.BGJumpTolerance;
    lblPeakThreshold->setText(ToQString(RegionalFormat(mPeakThreshold, "#0.00")));
    // Scales the threshold to a slider position: 0.02 becomes 2. A value that gives no whole
    // number leaves the slider alone, and the slider itself limits positions to 0 to 100. The
    // handlers are connected by now, so a changed position also runs SetPeakThreshold.
    if (const auto position = RoundedInteger<int>(static_cast<double>(mPeakThreshold * 100.0f)))
        sldPeakThreshold->setValue(*position);
    mCtrlUp = true;
    cbxFindPeaks->setChecked(true);
    cbxBgSub->setChecked(true);
    cbxSmooth->setChecked(true);
    // toggled fires only on a change, so the direct call makes the handler run even if the box was
    // checked before.
    cbxSmooth_Click();
    ShowWavelength();
    ShowFormula();
    mMaskState = 1;
    const MainWindowValues& values = MDIMainValues();
    if (values.velk && values.velk_superuser != 1) itmExport->setEnabled(false);
    // Comes after the controls have been set, so that the load does not count as processing by the
    // user. CloseEditor reads the flag to decide whether answering No has processing to take back.
    mUserProcessed = false;
    // A request that is used up once: it is cleared before the update, so the next editor to load
    // does not act on it again.
    if (MDIMainValues().loadPatEditor) {
        MDIMainValues().loadPatEditor = false;
        UpdatePatternInformation();
    }
}

// The editor keeps the pointer without owning the pattern, so the pattern must stay alive while
// the editor uses it. Passing null detaches it and leaves the recorded factor and states as they
// were.
void PatternEditor::SetPattern(Pattern* pattern) {
    mPattern = pattern;
    if (!mPattern) return;
    try {
        // Finds the smoothing factor that a No in CloseEditor goes back to. The option's text
        // comes first, and the pattern's own SmoothFactorOverride replaces it if it is numeric. If
        // neither can be read, the member keeps its earlier value.
        mLoadedSmoothFactor = TextToSingle(Options().smoothFactorText);
    } catch (const ConversionError&) {
    }
    if (mPattern->exists("SmoothFactorOverride")) {
        if (const auto v = NumericValue(mPattern->item("SmoothFactorOverride"))) mLoadedSmoothFactor = NarrowToSingle(*v);
    }
    // Two copies with separate uses: mInitialStates is what answering No reprocesses with, while
    // mCurrentStates is what answering Yes writes into the pattern.
    mInitialStates = RecordedStates(*mPattern, true);
    mCurrentStates = mInitialStates;
    // A window that was loaded before the pattern came shows the pattern's own wavelength and
    // formula, so that closing does not write the load's defaults over them.
    if (loaded_) {
        ShowWavelength();
        ShowFormula();
    }
}

void PatternEditor::SetPatternSource(const std::string& source) {
    EnsureLoaded();
    mPatternSource = source;
    // Setting the source changes no text in the name box, so its handler would not fire and is
    // called directly.
    txtChemicalName_Change();
}

void PatternEditor::SetPatternFilename(const std::string& name) {
    mPatternFilename = name;
    // Recorded in the pattern only if there is one already. A name given before SetPattern reaches
    // just the member, so SetPattern has to come first.
    if (mPattern) mPattern->item("fileName", Variant::Str(BStr(name)));
}

// Shows the pattern's wavelength if it has one that is neither null nor empty, and otherwise the
// one from the editor options. The anode list is set to match the value, and the "(Default value)"
// label appears only in the second case.
void PatternEditor::ShowWavelength() {
    bool fromPattern = false;
    if (mPattern && mPattern->exists("Wavelength")) {
        const Variant w = mPattern->item("Wavelength");
        if (!w.isNull() && !w.isEmpty()) {
            // Set before the conversion, so a stored wavelength that cannot be turned into text
            // still counts as the pattern's own. The default does not take its place, and the box
            // keeps the text it had.
            fromPattern = true;
            try {
                txtLambda->setText(ToQString(ToText(w)));
            } catch (const ConversionError&) {
            }
            // The entry selected when the value cannot be read as a number; a readable one gets
            // its index from AnodeIndex.
            int index = 6;
            try {
                index = AnodeIndex(ToSingle(w));
            } catch (const ConversionError&) {
            }
            cmbLambda->setCurrentIndex(index);
        }
    }
    if (!fromPattern) {
        int index = 6;
        try {
            // The option is kept as text. If it reads as a number it is shown in the regional
            // format; if not, the catch shows it exactly as it was entered and index 6 stays.
            const float w = TextToSingle(Options().wavelengthText);
            txtLambda->setText(ToQString(RegionalGeneralText(w)));
            index = AnodeIndex(w);
        } catch (const ConversionError&) {
            txtLambda->setText(ToQString(Options().wavelengthText));
        }
        cmbLambda->setCurrentIndex(index);
    }
    // Selecting an entry from code does not emit activated, so the handler for the new selection
    // is run here, for both sources of the value.
    cmbLambda_Click();
    lblDefault->setVisible(!fromPattern);
}

void PatternEditor::ShowFormula() {
    // The same placeholder stands in ShowsStoredWavelengthAndFormula. The two must stay equal, or
    // closing an untouched pattern that has no formula would count as a change.
    std::string formula = "(Unknown)";
    if (mPattern && mPattern->exists("Formula")) {
        try {
            formula = ToText(mPattern->item("Formula"));
        } catch (const ConversionError&) {
        }
    }
    txtFormula->setText(ToQString(formula));
}

// Reads the options at each call; the editor keeps no copy of its own that would have to be
// refreshed.
EditorOptions PatternEditor::Options() const { return ReadEditorOptions(); }

std::string PatternEditor::Text(const QLineEdit* box) { return FromQString(box->text()); }

// ---- Closing

void PatternEditor::CloseEditor() {
    // The boxes are written into the pattern further down. Loading first makes sure that they hold
    // the pattern's values or the defaults, not the texts they were built with.
    EnsureLoaded();
    if (!mPattern) {
        HideEditor();
        return;
    }
    float wavelength = 0;
    try {
        wavelength = TextToSingle(Text(txtLambda));
    } catch (const ConversionError&) {
        // Leaves before the pattern has been touched, with the window still open, so the user can
        // correct the box and close again.
        MsgBox(kWavelengthNotNumber);
        return;
    }
    try {
        // Has to run before the two values are written below, since that write alters the pattern
        // whose bytes are compared with the snapshot.
        const bool readOnlyChanged = mReadOnly && ReadOnlyPatternChanged();
        // Once shown, a change is one made since then, or a wavelength or formula that differs
        // from the pattern's; the two are written back either way.
        const bool changedSinceShown = shownClean_ && (mPattern->Dirty() || !ShowsStoredWavelengthAndFormula(wavelength));
        // The tests for changes come before this write on purpose. With 1.54 stored and 1.79 in
        // the box they see a difference; after the write both are 1.79 and the edit could no
        // longer be told. The write happens whatever the user answers later.
        mPattern->item("Wavelength", Variant::R4(wavelength));
        mPattern->item("Formula", Variant::Str(BStr(Text(txtFormula))));
        // Picks the test that fits: a read-only pattern is judged by its snapshot, one that has
        // been shown by what changed since then, and one never shown by its dirty flag as it
        // stands after the two writes.
        const bool changed = mReadOnly ? readOnlyChanged : shownClean_ ? changedSinceShown : mPattern->Dirty();
        // With velk set the window closes without a question even when there are changes, and
        // mSavePattern keeps the value it had.
        if (!changed || MDIMainValues().velk) {
            HideEditor();
            return;
        }
        // A changed read-only pattern is never offered for saving; the user is told, before the
        // window goes, that the changes cannot be saved to it, while Export... can still keep
        // them elsewhere. OK drops them as No does.
        const MsgAnswer answer =
            !mReadOnly ? MsgBox(kSaveQuestion, MsgStyle::YesNoCancel, "Pattern Editor")
            : MsgBox(ReadOnlyCloseText(mPatternSource), MsgStyle::OKCancel, "Pattern Editor") == MsgAnswer::OK
                ? MsgAnswer::No
                : MsgAnswer::Cancel;
        switch (answer) {
        case MsgAnswer::Yes:
            // The processing states go into the pattern only on this answer. mSavePattern then
            // passes the decision on; the pattern is not written to its file here.
            WriteStates(*mPattern, mCurrentStates);
            mSavePattern = true;
            HideEditor();
            break;
        case MsgAnswer::No:
            // Only processing that the user started has to be undone. It is undone by running the
            // processing again with the states and the smoothing factor recorded by SetPattern, so
            // this answer can take as long as an Apply.
            if (mUserProcessed) {
                float backgroundFactor = 0;
                Reprocess(*mPattern, mPeakThreshold, mInitialStates, mLoadedSmoothFactor, backgroundFactor);
                mCurrentStates = mInitialStates;
                // The recorded factor has to agree with the one just used for the reprocessing,
                // since SetPattern takes it from here the next time the pattern is edited.
                mPattern->item("SmoothFactorOverride", Variant::R4(mLoadedSmoothFactor));
                UpdatePatternInformation();
            }
            mSavePattern = false;
            HideEditor();
            break;
        default:
            break;  // Cancel: the window stays with every change
        }
    } catch (const std::exception&) {
    }
}

// Tells whether the boxes still show what the pattern holds. When in doubt it answers no: a stored
// wavelength that is null, empty or not convertible, or a formula that cannot become text, counts
// as different, and CloseEditor then treats the pattern as changed.
bool PatternEditor::ShowsStoredWavelengthAndFormula(float wavelength) const {
    try {
        const Variant stored = mPattern->item("Wavelength");
        // Both sides are single precision, the same type in which CloseEditor stores the
        // wavelength, so they are compared exactly and without a tolerance.
        if (stored.isNull() || stored.isEmpty() || ToSingle(stored) != wavelength) return false;
    } catch (const ConversionError&) {
        return false;
    }
    std::string formula = "(Unknown)";  // what the box shows for a pattern without one
    if (mPattern->exists("Formula")) {
        try {
            formula = ToText(mPattern->item("Formula"));
        } catch (const ConversionError&) {
            return false;
        }
    }
    return formula == Text(txtFormula);
}

void PatternEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing with a pattern clears the dirty flag. Clearing it again later would
    // forget the edits made in between. Without a pattern the flag shownClean_ stays false, so a
    // later showing can still do it.
    if (shownClean_ || !mPattern) return;
    mPattern->SetClean();
    shownClean_ = true;
}

// Calls done directly, because reject is overridden to lead back into CloseEditor. The dialog
// result is Accepted whatever the user answered, so it does not tell Yes from No; mSavePattern
// does.
void PatternEditor::HideEditor() { QDialog::done(QDialog::Accepted); }

void PatternEditor::reject() {
    // Escape asks as the close box does.
    CloseEditor();
}

void PatternEditor::closeEvent(QCloseEvent* event) {
    // Every request to close the open window (the close box, the task list, the system's
    // shut-down, the program's end) goes through the editor's own closing, which may keep it
    // open. A caller that is done with the editor destroys it without a question.
    if (!isVisible()) {
        // A window that is not visible has nothing to ask about, so the request goes through.
        event->accept();
        return;
    }
    // Refused first, so that Qt does not close the window by itself. CloseEditor hides it if the
    // answer allows that; after Cancel it simply stays.
    event->ignore();
    CloseEditor();
}

// Sees the events of the child widgets before they do. It only takes note of them and sets up
// controls: each case ends in the base class call at the bottom, so no event is swallowed here.
bool PatternEditor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // Ctrl counts as held only while it is the last key pressed. Pressing Ctrl makes the flag
        // false, and pressing another key on top of it makes it true again.
        mCtrlUp = static_cast<QKeyEvent*>(event)->key() != Qt::Key_Control;
        break;
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key held down can send repeated release events. Without this test a held Ctrl would be
        // taken for released, and a held Shift would open the background options over and over.
        if (!key->isAutoRepeat()) {
            mCtrlUp = true;
            if (watched == cbxBgSub && key->key() == Qt::Key_Shift) BackgroundOptions();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // The filter runs before the widget handles the release, so the flag is already set when
        // the button's click or the slider's new value starts the processing.
        if (watched == cmdProcess || watched == sliderSmooth) mUserProcessed = true;
        break;
    case QEvent::MouseButtonPress:
        if (watched == txtChemicalName || watched == txtFormula) {
            itmpaste->setEnabled(true);
            itmCopy->setEnabled(true);
            itmCut->setEnabled(true);
        }
        break;
    case QEvent::FocusIn:
        // Entering one of the cell, Z or contents boxes selects its whole text, so that typing
        // replaces the old value. Other line edits, such as the mask limits, are left alone.
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            const QLineEdit* cellBoxes[] = {txta, txtb, txtc, txtAlpha, txtBeta, txtGamma, txtZ, txtContents};
            for (const QLineEdit* cellBox : cellBoxes)
                if (box == cellBox && !box->text().isEmpty()) box->setSelection(0, static_cast<int>(box->text().size()));
        }
        break;
    case QEvent::Resize:
        // Takes the place of a layout for the tab strip and the pages. At 96 dpi, a host of 700 by
        // 300 with a bar 30 high gives pages at y = 34 that are 700 - 36 = 664 wide and 300 - 30 -
        // 8 = 262 high. The x position is kept, because it is what TabStrip1_Click uses to park
        // the hidden page.
        if (watched == TabStrip1->parentWidget()) {
            auto* host = TabStrip1->parentWidget();
            const int barHeight = TabStrip1->sizeHint().height();
            TabStrip1->setGeometry(0, 0, host->width(), barHeight);
            const int margin = Pixels(kPageShownLeft);
            for (QWidget* page : pic1)
                page->setGeometry(page->x(), barHeight + 4, host->width() - 2 * margin, host->height() - barHeight - 8);
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Changes only the horizontal place and the visibility; height, width and y come from the resize
// case in eventFilter. The chosen page moves to the left margin, the other far out to the left, at
// 96 dpi to x = -1333. An index that matches no page hides both.
void PatternEditor::TabStrip1_Click(int tab) {
    for (int t = 0; t < static_cast<int>(pic1.size()); ++t) {
        QWidget* page = pic1[static_cast<std::size_t>(t)];
        if (t == tab) {
            page->move(Pixels(kPageShownLeft), page->y());
            page->setVisible(true);
        } else {
            page->move(-Pixels(20000), page->y());
            page->setVisible(false);
        }
    }
}

}  // namespace trov::app
