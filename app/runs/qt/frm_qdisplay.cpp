/*
 * Shows the results of a quality control run in one window: a plot tab with a 3D view, a log tab
 * and a panel about the selected pattern. setDataSources comes first, as it opens the database and
 * sets the folders and the count that the other methods read. Picks in the 3D view arrive as
 * events, go through event to ItemPicked, and from there fill the panel and the pattern view.
 * Positions are kept in layout_ in twips; a method changes layout_ and then calls Place, which
 * turns it into pixels. The two result views are held as handles, where 0 means none, and
 * CloseViews ends both.
 */
#include "app/runs/qt/frm_qdisplay.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/results_archive.h"
#include "app/core/temp_folder.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/core_gui/child_window_fit.h"
#include "app/results/core/results_layout.h"
#include "app/results/core/view_loaders.h"
#include "app/runs/qt/q_display_views.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"
#include "platform/qt/print_rich_text.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/rtf/rtf.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSaveQuestion =
    "Do you wish to save the results from the current run?\r\nThe results will be lost if you choose not to save!";

// With a matrix source, ShowPattern and FillPanel return before they read the database, so the
// panel and the pattern view stay as they are.
bool IsMatrixSource() { return MDIMainValues().ZT_DataSource == "MATRIX"; }

// Whether the archive names every file below the folder (by its path inside the folder); the
// marker of a folder the program holds is no file of the run.
bool ArchiveHoldsEveryFile(const std::string& archive, const fs::path& folder) {
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    // An archive that can't be opened counts as incomplete, so SaveOnClosing keeps the folder.
    if (!z) return false;
    std::set<std::string> names;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    // The names are copied into the set because the pointers from zip_get_name belong to the
    // archive and end with zip_close.
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0)) names.insert(name);
    zip_close(z);
    std::error_code ec;
    // Stepping with increment(ec) instead of ++ makes a failed step end the loop without an
    // exception; the last return then answers false.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().filename() == kTempFolderMarker) continue;
        const std::string relative = fs::relative(it->path(), folder, ec).generic_string();
        bool found = names.count(relative) > 0;
        // The archive may keep the files below a leading folder, so a name also counts when it
        // ends in a slash and the relative path. For run1/TROVlog.txt (16 characters) and
        // TROVlog.txt (11), the comparison starts at 16 - 11 - 1 = 4, the slash. The size test
        // before it keeps that start from going below zero.
        for (auto name = names.begin(); !found && name != names.end(); ++name)
            found = name->size() > relative.size() &&
                    name->compare(name->size() - relative.size() - 1, std::string::npos, "/" + relative) == 0;
        if (!found) return false;
    }
    return !ec;
}

}  // namespace

// The list lives as long as the program, and setDataSources adds one entry per call. Callers get
// the list itself and not a copy, so what they change stays changed.
std::vector<frmQdisplay::DataSources>& QualityControlHandOvers() {
    static std::vector<frmQdisplay::DataSources> handOvers;
    return handOvers;
}

frmQdisplay::frmQdisplay(QWidget* parent) : frmQdisplay(QcLibraryViews(), parent) {}

// The calls that make, fill and end the result views go through views_, so a caller can pass its
// own set in place of the library's.
frmQdisplay::frmQdisplay(QcViewCalls& views, QWidget* parent) : QWidget(parent), views_(views) {
    setObjectName("frmQdisplay");
    setWindowTitle("Quality Control Results");
    // Qt deletes the window after an accepted close, so it has to be created with new, and a
    // pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Form_Load fixes the twips per pixel.
    twipsPerPixel_ = TwipsPerPixel(GetScreenDpi());
    // Build has to come before the next two lines: the height includes the menu bar's size hint,
    // and Place moves widgets that Build creates. The twips per pixel must be known even earlier,
    // because Px divides by it.
    Build();
    resize(Px(kQcDesignWidth), Px(kQcDesignHeight) + menuBar->sizeHint().height());
    Place();
}

// A window destroyed without a close still ends its views here; after a close both handles are
// already 0 and nothing is left to do.
frmQdisplay::~frmQdisplay() { CloseViews(); }

// Whole-number division drops the remainder: at 15 twips per pixel, 1215 twips give 81 pixels and
// 100 twips give 6.
int frmQdisplay::Px(int twips) const { return twips / twipsPerPixel_; }

// Creates the widgets and connects them, once. Sizes and positions come from Place, apart from the
// labels inside the panel, which are moved to their spots here and stay there.
void frmQdisplay::Build() {
    menuBar = new QMenuBar(this);
    menuBar->setObjectName("menuBar");
    auto action = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        return a;
    };
    QMenu* file = menuBar->addMenu("&File");
    mnuRun = action(file, "mnuRun", "Run...");
    mnuRun->setEnabled(false);
    mnuSaveResults = action(file, "mnuSaveResults", "Save results to archive file....");
    mnuExit = action(file, "mnuExit", "Exit");
    QMenu* edit = menuBar->addMenu("&Edit");
    for (const auto& [name, text, key] : {std::tuple{"mnuUndo", "Undo", "Ctrl+Z"}, {"mnuCut", "Cut", "Ctrl+X"}}) {
        QAction* a = action(edit, name, text);
        a->setShortcut(QKeySequence(key));
        a->setEnabled(false);
        if (std::string(name) == "mnuUndo") edit->addSeparator();
    }
    mnuCopy = action(edit, "mnuCopy", "Copy");
    mnuCopy->setShortcut(QKeySequence("Ctrl+C"));
    mnuCopy->setEnabled(false);
    QAction* paste = action(edit, "mnuPaste", "Paste");
    paste->setShortcut(QKeySequence("Ctrl+V"));
    paste->setEnabled(false);
    edit->addSeparator();
    mnuOptions = action(edit, "mnuOptions", "Options...");
    menuBar->addMenu("&Tools")->setEnabled(false);
    QMenu* display = menuBar->addMenu("&Display");
    auto check = [&](const char* name, const char* text, bool on) {
        QAction* a = action(display, name, text);
        a->setCheckable(true);
        a->setChecked(on);
        return a;
    };
    mnuShowPatInfo = check("mnuShowPatInfo", "Show Pattern Information", false);
    mnuShowSampleImagesInline = check("mnuShowSampleImagesInline", "Show Sample Images Inline if Present", true);
    display->addSeparator();
    mnuShowPatternKey = check("mnuShowPatternKey", "Show Pattern Key on Graph", false);
    mnuShowNormalisedProfile = check("mnuShowNormalisedProfile", "Show Normalised Pattern Profile", true);
    mnuShowProcessedProfile = check("mnuShowProcessedProfile", "Show Processed Pattern Profile", true);
    QMenu* offset = display->addMenu("Offset Overlaid Profiles");
    offset->setObjectName("mnuOffset");
    mnuOffsetX = action(offset, "mnuOffsetX", "on x-axis");
    mnuOffsetY = action(offset, "mnuOffsetY", "on y-axis");
    for (QAction* a : {mnuOffsetX, mnuOffsetY}) a->setCheckable(true);
    menuBar->addMenu("&Pattern")->setEnabled(false);
    menuBar->addMenu("&Window")->setEnabled(false);
    QMenu* help = menuBar->addMenu("&Help");
    mnuViewManual = action(help, "mnuViewManual", "View Manual");
    help->addSeparator();
    mnuAbout = action(help, "mnuAbout", "About ZenTROV");

    mnuLogfile = new QMenu(this);
    mnuLogfile->setObjectName("mnuLogfile");
    mnuCopyLogfile = action(mnuLogfile, "mnuCopyLogfile", "Copy");
    mnuCopyLogfile->setEnabled(false);
    mnuPrintLogfile = action(mnuLogfile, "mnuPrintLogfile", "Print...");
    mnuSaveLogfile = action(mnuLogfile, "mnuSaveLogfile", "Save As...");

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName("TabStrip1");
    TabStrip1->addTab("Plot");
    TabStrip1->addTab("Logfile");
    frmPlot = new QWidget(this);
    frmPlot->setObjectName("frmPlot");
    AutoLogFile = new QTextEdit(this);
    AutoLogFile->setObjectName("AutoLogFile");
    AutoLogFile->setFont(QFont("Courier"));
    // This policy replaces the text box's own context menu with the customContextMenuRequested
    // signal, which pops up mnuLogfile further down.
    AutoLogFile->setContextMenuPolicy(Qt::CustomContextMenu);
    AutoLogFile->hide();
    frmPlot->installEventFilter(this);

    frmPatInfo = new QGroupBox("Selected Pattern", this);
    frmPatInfo->setObjectName("frmPatInfo");
    frmNewGraph = new QWidget(frmPatInfo);
    frmNewGraph->setObjectName("frmNewGraph");
    imageview = new QLabel(frmPatInfo);
    imageview->setObjectName("imageview");
    // The picture is stretched to the label's size, so its proportions hold only because
    // cmdViewImage_Click works out the label's height from the picture.
    imageview->setScaledContents(true);
    imageview->hide();
    textPatComments = new QTextEdit(frmPatInfo);
    textPatComments->setObjectName("textPatComments");
    textPatComments->setReadOnly(true);
    cmdViewImage = new QPushButton("View Sample...", frmPatInfo);
    cmdViewImage->setObjectName("cmdViewImage");
    cmdEditPat = new QPushButton("Edit Pattern...", frmPatInfo);
    cmdEditPat->setObjectName("cmdEditPat");
    // Captions and value labels at their design places and texts.
    struct Caption {
        const char* text;
        int left, top;
    };
    for (const Caption& c : {Caption{"Data file:", 120, 240}, {"Angle Range:", 120, 540}, {"Data Points - ", 120, 840},
                             {"Raw:", 240, 1080}, {"Processed:", 240, 1320}, {"Sample Counts -", 120, 1560},
                             {"Max:", 240, 1800}, {"Mean:", 2400, 1800}}) {
        auto* l = new QLabel(c.text, frmPatInfo);
        l->move(Px(c.left), Px(c.top));
    }
    auto value = [this](const char* name, const char* text, int left, int top) {
        auto* l = new QLabel(text, frmPatInfo);
        l->setObjectName(name);
        l->move(Px(left), Px(top));
        l->setMinimumWidth(Px(2700));
        return l;
    };
    lblFullPath = value("lblFullPath", "C:/testbatch/data/testfile.raw", 1440, 240);
    // The bytes C2 B0 are the degree sign in UTF-8, the encoding in which Qt reads plain character
    // strings.
    lblAngleRange = value("lblAngleRange", "5.00\xC2\xB0 - 80.00\xC2\xB0", 1440, 540);
    lblNumPointsRaw = value("lblNumPointsRaw", "4500 (0.02\xC2\xB0)", 1440, 1080);
    lblNumPointsProc = value("lblNumPointsProc", "4500 (0.02\xC2\xB0)", 1440, 1320);
    lblInfoSampCountMax = value("lblInfoSampCountMax", "1000", 720, 1800);
    lblInfoSampCountMean = value("lblInfoSampCountMean", "500", 3000, 1800);
    lblInfoSampCountMax->setMinimumWidth(Px(1500));
    lblInfoSampCountMean->setMinimumWidth(Px(1300));

    // Connected only after the tabs are added: the first added tab becomes current at once, and
    // the signal would run TabStrip1_Click before any data is there.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
    connect(mnuSaveResults, &QAction::triggered, this, [this] { mnuSaveResults_Click(); });
    connect(mnuExit, &QAction::triggered, this, [this] {
        CloseViews();
        hide();
        // close runs closeEvent with its save question. Qt leaves the deletion to the event loop,
        // so quitProgram can still be read on the next line.
        close();
        if (quitProgram) quitProgram();
    });
    // Copy follows the focus, not the selection, and is brought up to date when the Edit menu
    // opens. With a text box focused but nothing selected it is enabled, and copying then does
    // nothing.
    connect(edit, &QMenu::aboutToShow, this, [this] {
        mnuCopy->setEnabled(qobject_cast<QTextEdit*>(focusWidget()) != nullptr);
    });
    auto copy = [this] {
        if (auto* box = qobject_cast<QTextEdit*>(focusWidget())) box->copy();
    };
    connect(mnuCopy, &QAction::triggered, this, copy);
    connect(mnuCopyLogfile, &QAction::triggered, this, copy);
    // showOptions, showManual and showAbout are hooks that may be unset; the menu item then does
    // nothing.
    connect(mnuOptions, &QAction::triggered, this, [this] { if (showOptions) showOptions(); });
    connect(mnuViewManual, &QAction::triggered, this, [this] { if (showManual) showManual(); });
    connect(mnuAbout, &QAction::triggered, this, [this] { if (showAbout) showAbout(); });
    connect(mnuShowPatInfo, &QAction::triggered, this, [this] { mnuShowPatInfo_Click(); });
    // These five switches only record their state in menu_. It is read when a pattern view is made
    // or a curve is added, so curves already drawn keep their look. The ticks set in Build come
    // before these connections, so the starting values of menu_ have to match them.
    connect(mnuShowPatternKey, &QAction::toggled, this, [this](bool on) { menu_.key = on; });
    connect(mnuShowNormalisedProfile, &QAction::toggled, this, [this](bool on) { menu_.normalised = on; });
    connect(mnuShowProcessedProfile, &QAction::toggled, this, [this](bool on) { menu_.processed = on; });
    connect(mnuOffsetX, &QAction::toggled, this, [this](bool on) { menu_.offsetX = on; });
    connect(mnuOffsetY, &QAction::toggled, this, [this](bool on) { menu_.offsetY = on; });
    // "Show Sample Images Inline if Present" stays checked.
    connect(mnuShowSampleImagesInline, &QAction::toggled, this,
            [this](bool) { mnuShowSampleImagesInline->setChecked(true); });
    connect(AutoLogFile, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (AutoLogFile->textCursor().hasSelection()) mnuCopyLogfile->setEnabled(true);
        mnuPrintLogfile->setEnabled(true);
        mnuSaveLogfile->setEnabled(true);
        mnuLogfile->popup(AutoLogFile->mapToGlobal(at));
    });
    connect(mnuSaveLogfile, &QAction::triggered, this, [this] { mnuSaveLogfile_Click(); });
    connect(cmdViewImage, &QPushButton::clicked, this, [this] { cmdViewImage_Click(); });
    connect(cmdEditPat, &QPushButton::clicked, this, [this] { cmdEditPat_Click(); });
    connect(mnuPrintLogfile, &QAction::triggered, this, [this] { mnuPrintLogfile_Click(); });
}

void frmQdisplay::Place() {
    auto put = [this](QWidget* w, const TwipRect& r) { w->setGeometry(Px(r.left), Px(r.top), Px(r.width), Px(r.height)); };
    const int top = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, width(), top);
    // The layout has its origin under the menu bar, so direct children of the window are moved
    // down by the bar's height. Children of the panel use put, which leaves this out.
    auto below = [&](QWidget* w, const TwipRect& r) {
        w->setGeometry(Px(r.left), top + Px(r.top), Px(r.width), Px(r.height));
    };
    below(TabStrip1, {layout_.TabStrip1.left, layout_.TabStrip1.top, layout_.TabStrip1.width, 480});
    below(frmPlot, layout_.frmPlot);
    below(AutoLogFile, layout_.AutoLogFile);
    below(frmPatInfo, layout_.frmPatInfo);
    frmPatInfo->setVisible(layout_.panelVisible);
    put(frmNewGraph, layout_.frmNewGraph);
    put(imageview, layout_.imageview);
    imageview->setVisible(layout_.imageVisible);
    // The buttons take their captions' width where the font is wider than designed; the
    // comments box starts after them.
    const int buttons = std::max({Px(1215), cmdViewImage->sizeHint().width(), cmdEditPat->sizeHint().width()});
    cmdViewImage->setGeometry(Px(120), Px(2160), buttons, Px(375));
    cmdEditPat->setGeometry(Px(120), Px(2640), buttons, Px(375));
    // At 15 twips per pixel the box normally starts at 96. Buttons 81 wide need 8 + 81 + 6 = 95,
    // so 96 stands; buttons 100 wide push it to 114. The right edge stays at 289 either way, so
    // the box narrows from 193 to 175 pixels.
    const int commentsLeft = std::max(Px(1440), Px(120) + buttons + 6);
    textPatComments->setGeometry(commentsLeft, Px(1920), Px(1440 + 2895) - commentsLeft, Px(1095));
}

void frmQdisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int top = menuBar->sizeHint().height();
    // QcResize is given the area under the menu bar in twips. When it returns false, neither the
    // widgets nor the views are touched.
    if (QcResize(layout_, width() * twipsPerPixel_, (height() - top) * twipsPerPixel_)) {
        Place();
        // The views are resized after Place, when the frames that host them already have their new
        // size.
        if (view3d_) views_.Resize(view3d_);
        if (patternView_) views_.Resize(patternView_);
    }
}

void frmQdisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing fits the window into the document area; hiding and showing it again
    // keeps the size it has by then.
    if (fitted_) return;
    fitted_ = true;
    FitIntoDocumentArea(*this);
}

void frmQdisplay::setDataSources(DataArchive& database, const std::string& outputFolder,
                                 const std::string& dataLocation, bool filesReady) {
    QualityControlHandOvers().push_back({database.fileName(), outputFolder, dataLocation, filesReady});
    // A handle of its own on the run's database, which the caller may let go.
    db_ = std::make_unique<DataArchive>();
    if (!database.fileName().empty()) db_->OpenFile(database.fileName(), false);
    fileloc_trov = outputFolder;
    // File paths are made by plain joining, as in fileloc_trov + "TROVlog.txt", so the folder has
    // to end in a separator; a slash and a backslash both count.
    if (fileloc_trov.empty() || (fileloc_trov.back() != '/' && fileloc_trov.back() != '\\')) fileloc_trov += "/";
    fileloc_data = dataLocation;
    count_ = db_->count();
    // The files must be prepared before TogglePanel, which ends by loading the current tab from
    // this folder. That is where the views of a run first appear.
    PrepareQcDisplayFiles(fileloc_trov, filesReady);
    TogglePanel();
}

// Ends in TabStrip1_Click because the frames may have new sizes: the views are destroyed and made
// again, and the display goes back to pattern 1.
void frmQdisplay::TogglePanel() {
    QcTogglePanel(layout_);
    Place();
    TabStrip1_Click();
}

void frmQdisplay::mnuShowPatInfo_Click() { TogglePanel(); }

// Setting the handles to 0 lets this run repeatedly, as it does on Exit, in closeEvent and in the
// destructor. It also makes event and ItemPicked ignore notices that a destroyed 3D view had still
// posted.
void frmQdisplay::CloseViews() {
    if (view3d_) views_.Destroy(view3d_);
    view3d_ = 0;
    if (patternView_) views_.Destroy(patternView_);
    patternView_ = 0;
}

void frmQdisplay::TabStrip1_Click() {
    CloseViews();
    if (TabStrip1->currentIndex() == 0) {
        AutoLogFile->hide();
        frmPlot->show();
        CreateThreeDView();
    } else {
        frmPlot->hide();
        AutoLogFile->clear();
        // The log is read from the file each time its tab is loaded, so text typed into the box
        // and not saved is lost on a change of tab.
        rtf::LoadRichTextFile(ToQString(fileloc_trov + "TROVlog.txt"), *AutoLogFile->document());
        AutoLogFile->show();
    }
    // Patterns are numbered from 1, so both tabs come back to the first one. If GetPattern gives
    // null, both calls return without a change.
    ShowPattern(1, false, false);
    FillPanel(1);
}

void frmQdisplay::CreateThreeDView() {
    // The call names no view, so it is made just before the window it is meant for;
    // CreatePatternView sets its own values in the same way.
    views_.SetInitialParam1(0, 1.0f);
    view3d_ = views_.CreateThreeDTreeWindow(frmPlot, QcThreeDViewOf(fileloc_trov, count_));
}

void frmQdisplay::CreatePatternView() {
    frmNewGraph->show();
    // The state describes the curves of one view, so it starts afresh together with the new view.
    // Keeping the old one would leave ItemPicked with a wrong number of shown curves.
    viewState_ = QcPatternViewState{};
    if (patternView_) views_.Destroy(patternView_);
    patternView_ = 0;
    // Both widths are passed in twips; the window's own width is in pixels and is converted first.
    views_.SetInitialParam1(PatternViewAspect(layout_.frmNewGraph.width, width() * twipsPerPixel_), 0.98f);
    patternView_ = views_.CreatePatternWindow(frmNewGraph, QcYOffset(menu_), Prefs().ZTdataType == 1);
}

void frmQdisplay::AddToView(const Pattern& pattern, std::int32_t index) {
    // A handle of 0 means there is no view to draw in, and the curve is dropped.
    if (!patternView_) return;
    views_.AddPattern(patternView_, QcCurveOf(pattern, index, menu_, viewState_));
}

// Shows one pattern in a new view, which replaces the curves drawn before. The flag several keeps
// the sample image out, and wide asks for the wide frame. ItemPicked passes both as true for the
// first of several patterns and adds the others with AddToView.
void frmQdisplay::ShowPattern(std::int32_t index, bool several, bool wide) {
    if (IsMatrixSource() || index == 0) return;
    std::unique_ptr<Pattern> p = db_->GetPattern(index);
    if (!p) return;
    if (wide) {
        QcSingleFrame(layout_, true, false);
    } else {
        bool withImage = false;
        if (!several && mnuShowSampleImagesInline->isChecked()) {
            sampleImageFile_ = QcSampleImageFile(p->fileName());
            std::error_code ec;
            withImage = !sampleImageFile_.empty() && fs::is_regular_file(sampleImageFile_, ec);
        }
        QcSingleFrame(layout_, false, withImage);
        if (withImage) cmdViewImage_Click();
    }
    // The frame has to be placed before the view is created, because the view is made inside
    // frmNewGraph and its aspect is taken from the layout just set.
    Place();
    CreatePatternView();
    AddToView(*p, index);
}

void frmQdisplay::FillPanel(std::int32_t index) {
    if (IsMatrixSource()) return;
    std::unique_ptr<Pattern> p = db_->GetPattern(index);
    if (!p) return;
    // Set only after the pattern was read, so that cmdEditPat_Click opens the pattern the panel
    // describes.
    current_ = index;
    const QcPanelTexts t = QcPanelTextsOf(*p, index);
    // A selection of several patterns hides these buttons, so each single pattern brings them
    // back.
    cmdViewImage->show();
    cmdEditPat->show();
    frmPatInfo->setTitle(ToQString(t.caption));
    lblFullPath->setText(ToQString(t.fullPath));
    lblFullPath->setToolTip(ToQString(t.fullPathTip));
    if (t.countsVisible) {
        lblInfoSampCountMax->setText(ToQString(t.countMax));
        lblInfoSampCountMean->setText(ToQString(t.countMean));
    } else {
        lblInfoSampCountMax->hide();
        lblInfoSampCountMean->hide();
    }
    lblAngleRange->setText(ToQString(t.angleRange));
    lblNumPointsRaw->setText(ToQString(t.pointsRaw));
    if (!t.complete) return;
    lblNumPointsProc->setText(ToQString(t.pointsProc));
    if (textPatComments->toPlainText().isEmpty()) textPatComments->setPlainText(ToQString(t.comment));
}

bool frmQdisplay::event(QEvent* e) {
    if (e->type() == views::ResultWindowNotification::EventType()) {
        const auto* n = static_cast<views::ResultWindowNotification*>(e);
        // Comparing handles drops notices of the pattern view and of a 3D view that has since been
        // replaced.
        if (view3d_ && n->handle() == view3d_) {
            // Only the low 16 bits hold the item number: a value of 0x10005 gives item 5.
            const auto item = static_cast<std::int32_t>(n->value() & 0xFFFF);
            if (n->notice() == views::ResultWindowNotice::Picked) ItemPicked(item, false);
            else if (n->notice() == views::ResultWindowNotice::Unpicked) ItemPicked(item, true);
        }
        // The notice counts as handled even when its handle didn't match, so it goes no further.
        return true;
    }
    return QWidget::event(e);
}

bool frmQdisplay::eventFilter(QObject* watched, QEvent* e) {
    // The views post their notices to the frame that hosts them.
    if (watched == frmPlot && e->type() == views::ResultWindowNotification::EventType()) return event(e);
    return QWidget::eventFilter(watched, e);
}

// Brings the panel and the pattern view into line with one pick or unpick in the 3D view. An
// unpick only takes its curve away; a pick reads the whole selection again and rebuilds the
// display from it.
void frmQdisplay::ItemPicked(std::int32_t item, bool withdrawn) {
    if (!view3d_) return;
    if (withdrawn) {
        // The last curve stays: with two shown, an unpick removes one and leaves shown at 1, and a
        // further unpick changes nothing.
        if (patternView_ && viewState_.shown > 1) {
            views_.RemovePattern(patternView_, item);
            --viewState_.shown;
        }
        return;
    }
    if (item <= 0) return;
    // The selection is asked from the view and not kept here. Entry k, counted from 0, belongs to
    // pattern k + 1. With 1, 0, 1 the count n is 2: pattern 1 opens the view and pattern 3 is
    // added to it.
    const std::vector<std::int32_t> selected = views_.Selections(view3d_, count_);
    std::int32_t n = 0;
    for (std::int32_t v : selected) n += v > 0 ? 1 : 0;
    if (n == 1) {
        // The panel is filled first because ShowPattern may call cmdViewImage_Click, which can
        // take the file name from lblFullPath.
        FillPanel(item);
        ShowPattern(item, false, false);
    } else if (n > 1) {
        QcOverlayFrame(layout_);
        imageview->hide();
        cmdViewImage->hide();
        cmdEditPat->hide();
        frmPatInfo->setTitle("Selected Samples:");
        bool first = true;
        // The loop is bounded by the length of the list as well as by the count, since i - 1 is
        // used as an index into it.
        for (std::int32_t i = 1; i <= count_ && i <= static_cast<std::int32_t>(selected.size()); ++i) {
            if (selected[static_cast<std::size_t>(i - 1)] != 1) continue;
            if (first) {
                ShowPattern(i, true, true);
                first = false;
            } else if (std::unique_ptr<Pattern> p = db_->GetPattern(i)) {
                AddToView(*p, i);
            }
        }
    }
}

void frmQdisplay::mnuSaveResults_Click() {
    // Cleared first, so that a name found here afterwards means this very save succeeded.
    // SaveOnClosing relies on that, as the method returns no result.
    lastArchive_.clear();
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = "Save As";
    request.filter = "Archive Files (*.ptrovarchive)|*.ptrovarchive";
    request.filterIndex = 1;
    request.initialName = "savedresults.ptrovarchive";
    request.initialFolder = HomeFolder().string();
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) return;
    const std::string& path = chosen.files.front();
    if (SaveResultsArchive(RunFolder(), path, true, true)) lastArchive_ = path;
}

// The window's own run: an automatic run shown before may have left another folder program-wide.
std::string frmQdisplay::RunFolder() const {
    // Trailing separators are removed again, so C:/runs/a/ becomes C:/runs/a; a lone separator is
    // left as it is.
    std::string folder = fileloc_trov;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

void frmQdisplay::SaveOnClosing() {
    mnuSaveResults_Click();
    // The run folder goes only when the program made it and the archive holds all of it.
    const std::string folder = RunFolder();
    // A cancelled dialog or a failed save leaves lastArchive_ empty, and the folder stays.
    if (lastArchive_.empty() || !folderMadeByProgram_ || folder.empty()) return;
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || !ArchiveHoldsEveryFile(lastArchive_, folder)) return;
    // The window's own handle must be closed first: if the database lies in the run folder,
    // Windows would not remove the file while it is open.
    db_->CloseArchive();
    fs::remove_all(folder, ec);
}

void frmQdisplay::closeEvent(QCloseEvent* e) {
    if (!closing_) {
        // Set before the question appears, so a second close event while the message box is open
        // doesn't ask again. The window closes whatever the answer, even if the file dialog is
        // then cancelled.
        closing_ = true;
        CloseViews();
        if (MsgBox(kSaveQuestion, MsgStyle::YesNo | MsgStyle::Question, AppTitle()) == MsgAnswer::Yes) SaveOnClosing();
    }
    QWidget::closeEvent(e);
}

void frmQdisplay::mnuSaveLogfile_Click() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = "Save As";
    request.filter = "Text Files (*.txt)|*.txt";
    request.filterIndex = 1;
    request.initialName = "qTROV Logfile.txt";
    request.initialFolder = Prefs().lastExportPath;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) return;
    // The box's document is written as it stands, edits included; it is not a copy of TROVlog.txt.
    rtf::SaveRichTextFile(ToQString(chosen.files.front()), *AutoLogFile->document());
}

// Works in two ways, chosen by inlineImage_: when false, the image in the data folder is handed to
// the desktop's opener; when true, it is loaded into imageview inside the panel.
void frmQdisplay::cmdViewImage_Click() {
    const std::string source = inlineImage_ ? sampleImageFile_ : FromQString(lblFullPath->text());
    const std::string name = QcSampleImageFile(GetFileNamePart(source));
    // The name testfile belongs to the text that Build puts into lblFullPath, not to a pattern of
    // the run.
    if (name.empty() || name == "testfile.jpg") return;
    const std::string inData = (fs::path(fileloc_data) / name).string();
    std::error_code ec;
    if (!inlineImage_) {
        if (!fs::is_regular_file(inData, ec)) {
            MsgBox("Sorry, this pattern does not have a corresponding image file.");
        } else if (QImageReader(ToQString(inData)).format().isEmpty()) {
            // Only pictures go to the desktop's opener.
            MsgBox("Sorry, an error occured when trying to open the image file.");
        } else {
            OpenDocument(inData);
        }
        if (mnuShowSampleImagesInline->isChecked()) inlineImage_ = true;
        return;
    }
    // An image in the data folder goes first; the path derived from the pattern's own file name is
    // used only if there is none.
    const std::string file = fs::is_regular_file(inData, ec) ? inData : sampleImageFile_;
    QPixmap picture;
    if (!picture.load(ToQString(file))) {
        MsgBox("Sorry, an error occured when trying to open the image file.");
        return;
    }
    imageview->setPixmap(picture);
    imageview->setToolTip(ToQString(inData));
    layout_.imageview.left = layout_.frmPatInfo.width - layout_.imageview.width - 120;
    // The height follows the picture's proportions: a width of 2400 twips and a picture of 800 by
    // 600 give 2400 * 600 / 800 = 1800. Multiplying first matters, since 600 / 800 in whole
    // numbers is 0. The max avoids a division by zero.
    layout_.imageview.height = layout_.imageview.width * picture.height() / std::max(1, picture.width());
    layout_.imageVisible = true;
    Place();
}

void frmQdisplay::mnuPrintLogfile_Click() {
    // Only the log box prints, and only while it has the focus.
    if (focusWidget() != AutoLogFile) return;
    PrintRequest request;
    request.title = "Print";
    const std::optional<PrintChoice> choice = CurrentPrompter().Print(request);
    if (!choice) return;
    QPrinter printer;
    ApplyPrintChoice(printer, *choice);
    const QTextCursor cursor = AutoLogFile->textCursor();
    QTextDocument selection;
    if (cursor.hasSelection()) {
        QTextCursor into(&selection);
        // The selected part is copied with its formatting into a document of its own, so that the
        // printing code can treat it like a whole log.
        into.insertFragment(cursor.selection());
    }
    // Both choices are existing documents, so this only binds a reference; a QTextDocument can't
    // be copied.
    const QTextDocument& printed = cursor.hasSelection() ? selection : *AutoLogFile->document();
    PrintRichText(printed, printer, 1440, 1440, 1440, 1440, choice->copies, choice->orientation, 0, 0);
}

void frmQdisplay::cmdEditPat_Click() {
    std::unique_ptr<Pattern> p = db_->GetPattern(current_);
    if (!p || !editPattern) {
        MsgBox("Sorry, an error occurred. Unable to display the selected pattern.");
        return;
    }
    // The pattern is owned by this method and ends with it, so editPattern must not keep the
    // reference after it returns.
    editPattern(*p, "Selected Sample");
}

}  // namespace trov::app
