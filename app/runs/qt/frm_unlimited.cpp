/*
 * Builds the pre-screening window, feeds its inputs to runScreening and shows what comes back. The
 * constructor makes the controls, wires the buttons and fills the inputs from the preferences.
 * Choosing a reference file must come first, because loading it creates the pattern view whose
 * ownership cmdOK_Click demands. During a run, runScreening reads and updates the window through
 * the ScreeningWindow methods near the end, while Stop, Cancel and Esc only raise flags in the
 * shared state_. The results buttons then work from the grid or from state_.bestResultsDatabase.
 * Unload and closeEvent share unloaded_, so the inputs are saved at most once.
 */
#include "app/runs/qt/frm_unlimited.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/run_description.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/core_gui/file_dialogs.h"
#include "app/core_gui/grid_copy.h"
#include "app/options/current_options.h"
#include "app/options/frm_options.h"
#include "app/runs/auto_run.h"
#include "app/runs/qt/pattern_view_library.h"
#include "app/runs/shared_pattern_view.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Sizes below are in twips, 1440 to the inch; at 96 dots per inch one pixel is 15 of them.
constexpr int kTwipsPerPixel = 15;

// Copies a variant's single-precision array into a vector. A variant that holds no array, a null
// array or another element type gives an empty vector, which addPatternToView takes as "no
// profile". The type test must stay ahead of data<float>(), since the elements are read as floats
// without conversion.
std::vector<float> Floats(const Variant& v) {
    const Variant& d = v.deref();
    if (!d.isArray() || !d.array() || d.array()->elementType() != VT_R4) return {};
    const SafeArray& a = *d.array();
    return std::vector<float>(a.data<float>(), a.data<float>() + a.count());
}

}  // namespace

frmUnlimited::frmUnlimited(PreScreeningHost& host, PatternViewLibrary& views, QWidget* parent)
    : QWidget(parent), host_(host), views_(views) {
    setObjectName("frmUnlimited");
    setWindowTitle("Pre-screening");
    // Closing also deletes the window, so it must be created with new, and a pointer to it must
    // not be kept beyond the close. Qt defers the deletion to the event loop, which lets a handler
    // that called Unload still return normally.
    setAttribute(Qt::WA_DeleteOnClose);
    auto named = [this](auto* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    auto* layout = new QVBoxLayout(this);

    Frame1 = named(new QGroupBox("Select the data file to be compared to pre-existing data files:", this), "Frame1");
    auto* f1 = new QGridLayout(Frame1);
    lblReference = named(new QLabel("<none>", Frame1), "lblReference");
    Command1 = named(new QPushButton("File...", Frame1), "Command1");
    frmNewGraph = named(new QWidget(Frame1), "frmNewGraph");
    frmNewGraph->setMinimumHeight(120);
    frmNewGraph->hide();
    f1->addWidget(lblReference, 0, 0);
    f1->addWidget(Command1, 0, 1);
    f1->addWidget(frmNewGraph, 1, 0, 1, 2);
    f1->setColumnStretch(0, 1);
    layout->addWidget(Frame1);

    Frame2 = named(new QGroupBox("Select the folder containing the pre-existing data files:", this), "Frame2");
    auto* f2 = new QGridLayout(Frame2);
    lblDataLocation = named(new QLabel("<none>", Frame2), "lblDataLocation");
    Command2 = named(new QPushButton("Folder...", Frame2), "Command2");
    chkRecurse = named(new QCheckBox("Recursive", Frame2), "chkRecurse");
    chkRecurse->setChecked(true);
    f2->addWidget(lblDataLocation, 0, 0);
    f2->addWidget(Command2, 0, 1);
    f2->addWidget(chkRecurse, 1, 0);
    f2->setColumnStretch(0, 1);
    layout->addWidget(Frame2);

    Frame3 = named(new QGroupBox("Select the folder to save the output files:", this), "Frame3");
    auto* f3 = new QGridLayout(Frame3);
    lblOutputFolder = named(new QLabel("<none>", Frame3), "lblOutputFolder");
    Command7 = named(new QPushButton("Folder...", Frame3), "Command7");
    f3->addWidget(lblOutputFolder, 0, 0);
    f3->addWidget(Command7, 0, 1);
    f3->setColumnStretch(0, 1);
    layout->addWidget(Frame3);

    auto* limits = new QHBoxLayout;
    Label2 = named(new QLabel("Return the top", this), "Label2");
    txtMaxBest = named(new QLineEdit("50", this), "txtMaxBest");
    Label2b = named(new QLabel("best matches greater than", this), "Label2b");
    txtMin = named(new QLineEdit("0.02", this), "txtMin");
    txtMaxBest->setMaximumWidth(70);
    txtMin->setMaximumWidth(70);
    limits->addWidget(Label2);
    limits->addWidget(txtMaxBest);
    limits->addWidget(Label2b);
    limits->addWidget(txtMin);
    limits->addStretch();
    cmdOK = named(new QPushButton("Start", this), "cmdOK");
    cmdCancel = named(new QPushButton("Stop", this), "cmdCancel");
    cmdCancel->setEnabled(false);
    Command3 = named(new QPushButton("Cancel", this), "Command3");
    limits->addWidget(cmdOK);
    limits->addWidget(cmdCancel);
    limits->addWidget(Command3);
    layout->addLayout(limits);

    auto* counts = new QHBoxLayout;
    Label1 = named(new QLabel("Files examined:", this), "Label1");
    lblNumMatched = named(new QLabel("0", this), "lblNumMatched");
    lblTotalFileCount = named(new QLabel("Total Files: 0", this), "lblTotalFileCount");
    Label3 = named(new QLabel("Files Matched: 0", this), "Label3");
    // Room for the longest text it takes, "Returned: n Matched:m".
    Label3->setMinimumWidth(Label3->fontMetrics().horizontalAdvance("Returned: 00000 Matched:000000"));
    lblTotalFileCount->setMinimumWidth(lblTotalFileCount->fontMetrics().horizontalAdvance("Total files: 000000"));
    counts->addWidget(Label1);
    counts->addWidget(lblNumMatched);
    counts->addSpacing(20);
    counts->addWidget(lblTotalFileCount);
    counts->addSpacing(20);
    counts->addWidget(Label3);
    counts->addStretch();
    layout->addLayout(counts);
    pb = named(new QProgressBar(this), "pb");
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator;
    // SetProgressMaximum gives it a real range.
    pb->setRange(0, 0);
    pb->setValue(0);
    pb->setTextVisible(false);
    layout->addWidget(pb);

    grdDB = named(new QTableView(this), "grdDB");
    grdModel = new QStandardItemModel(this);
    grdDB->setModel(grdModel);
    grdDB->verticalHeader()->hide();
    grdDB->verticalHeader()->setDefaultSectionSize(grdDB->fontMetrics().height() + 6);
    grdDB->horizontalHeader()->hide();
    grdDB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grdDB, 1);

    auto* results = new QHBoxLayout;
    Command4 = named(new QPushButton("Copy Results", this), "Command4");
    Command5 = named(new QPushButton("Manual Analysis", this), "Command5");
    Command6 = named(new QPushButton("Auto Analysis", this), "Command6");
    // These act on the results of a run, so they stay disabled until SetRunning(false) enables
    // them.
    for (QPushButton* b : {Command4, Command5, Command6}) {
        b->setEnabled(false);
        results->addWidget(b);
    }
    results->addStretch();
    layout->addLayout(results);

    // Esc reaches the window whichever control has the focus.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut takes Esc before a focused line edit or the grid can use it. It stops the
    // folder search only; stopScreening is left alone.
    connect(esc, &QShortcut::activated, this, [this] { state_.stopFolderSearch = true; });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });

    // Form_Load.
    setupResultsGrid();
    const Settings& s = Prefs();
    // The pairing is easy to swap: newloc holds the data folder and oldloc the reference file.
    // SaveSettings writes them back the same way, so both places must change together.
    lblDataLocation->setText(ToQString(s.ZTprescreen_newloc));
    lblReference->setText(ToQString(s.ZTprescreen_oldloc));
    lblOutputFolder->setText(ToQString(s.ZTprescreen_outloc));
    // The stored limits replace the "50" and "0.02" the two boxes were created with.
    txtMaxBest->setText(ToQString(LoadedMaxBestText(s.ZTprescreen_maxret)));
    txtMin->setText(ToQString(LoadedMinText(s.ZTprescreen_mincor)));
    resize(640, 700);
}

// The pattern view is shared between windows, so it is destroyed only while this window still owns
// it; otherwise another window would lose its view. The handle is read before ReleasePatternView
// gives up the ownership.
frmUnlimited::~frmUnlimited() {
    if (OwnsPatternView(this)) {
        views_.DestroyOGLWindow(patternViewHandle().handle);
        ReleasePatternView(this);
    }
}

void frmUnlimited::setupResultsGrid() {
    // clear() drops the columns too, so the count must be set again before a column can be hidden
    // or sized.
    grdModel->clear();
    grdModel->setColumnCount(3);
    grdDB->setColumnHidden(0, true);
    // 3960 twips become 264 pixels, and 3700 become 246 after integer division.
    grdDB->setColumnWidth(1, 3960 / kTwipsPerPixel);
    grdDB->setColumnWidth(2, 3700 / kTwipsPerPixel);
    // The real header is hidden, so the headings are an ordinary row 0, which FinishGrid can make
    // bold. The first "Filename" belongs to hidden column 0.
    AddGridRow("Filename\tFilename\tMatch Result");
}

// Replaces this window's pattern view with an empty one. An earlier view is destroyed first, but
// only if this window owns it, and SetPatternView finally records the new handle with this window
// as owner. Without that record addPatternToView would draw nothing and cmdOK_Click would refuse
// to start.
void frmUnlimited::createReferenceView() {
    frmNewGraph->show();
    if (patternViewHandle().handle > 0 && OwnsPatternView(this)) views_.DestroyOGLWindow(patternViewHandle().handle);
    const int frame = frmNewGraph->width() * kTwipsPerPixel;
    const int window = width() * kTwipsPerPixel;
    // The widest matching case wins, so the tests run from large to small. A 960-pixel frame is
    // 14400 twips and gives 5.51; a 640-pixel window is 9600 twips, its frame is no wider, and the
    // result is 1.51.
    const float aspect = frame > 15200 ? 7.51f : frame > 14000 ? 5.51f : window > 10000 ? 4.01f : 1.51f;
    views_.SetInitialParam1(aspect, 0.98f, 0, 0, 0, 0, 0);
    // The height test avoids a division by zero. A frame of 600 by 120 pixels has the ratio 5.0,
    // so 5.3 is passed on.
    const float ratio = frmNewGraph->height() > 0
                            ? static_cast<float>(frmNewGraph->width()) / static_cast<float>(frmNewGraph->height())
                            : 1.0f;
    views_.SetInitialParam1(ratio + 0.3f, 0.98f, 0, 0, 1, 0, 0);
    views_.SetInitialParam1(5.5f, 1.0f, 0, 0, 0, 0, 0);
    const Settings& s = Prefs();
    const std::int32_t handle =
        views_.CreatePatternWindow(frmNewGraph, 0, 0.025f, 0, 0, 1, s.IRs != 0 ? 1 : 0, s.Horiz != 0 ? 1 : 0, 1);
    SetPatternView(handle, this);
}

void frmUnlimited::addPatternToView(const Pattern& pattern, std::int32_t index) {
    // Only into this window's own view.
    if (!OwnsPatternView(this)) return;
    // The processed profile is preferred and the raw one is the fallback; with neither, nothing is
    // drawn.
    std::vector<float> y = Floats(pattern.ProcessedProfile());
    if (y.empty()) y = Floats(pattern.profile());
    if (y.empty()) return;
    std::string name = GetFileNamePart(pattern.fileName());
    if (name.empty()) name = std::to_string(index);
    float scale = 1.0f;
    // The angles are divided by the scale factor, so it is accepted only between 0.0001 and 100,
    // both excluded. Zero, negative, huge or unconvertible values leave the scale at 1. With a
    // factor of 2, a range of 10 to 40 is drawn as 5 to 20.
    if (pattern.exists("Scale Factor")) {
        try {
            const float f = ToSingle(pattern.item("Scale Factor"));
            if (f > 0.0001f && f < 100.0f) scale = f;
        } catch (...) {
        }
    }
    const float peaks[10] = {};
    views_.AddPattern(patternViewHandle().handle, 1, 1, static_cast<std::int32_t>(y.size()), y.data(), 0, peaks,
                      pattern.StartAngle() / scale, pattern.EndAngle() / scale, name.c_str(), 0);
}

// Only the first chosen file is used, and a cancelled dialog changes nothing. The view is created
// after the load succeeds, so a file that cannot be read never gets one.
void frmUnlimited::Command1_Click() {
    const std::optional<std::vector<std::string>> chosen = ChoosePatternFiles("");
    if (!chosen || chosen->empty() || chosen->front().empty()) return;
    lblReference->setText(ToQString(chosen->front()));
    Pattern pattern;
    if (pattern.LoadFromFile(chosen->front(), "") != 0) {
        MsgBox("Unable to load pattern; please select a valid data file.");
        return;
    }
    createReferenceView();
    addPatternToView(pattern, 1);
}

// Shared by both folder buttons. The dialog starts from the folder the label shows, and cancelling
// keeps that text.
void frmUnlimited::ChooseFolder(QLabel* label) {
    FolderRequest request;
    request.title = "Select a folder location:";
    request.initialFolder = FolderDialogStart(FromQString(label->text()));
    const std::optional<std::string> chosen = CurrentPrompter().Folder(request);
    if (!chosen) return;
    label->setText(ToQString(FolderLabelText(*chosen)));
}

void frmUnlimited::Command2_Click() { ChooseFolder(lblDataLocation); }
void frmUnlimited::Command7_Click() { ChooseFolder(lblOutputFolder); }

void frmUnlimited::cmdOK_Click() {
    // Owning the pattern view stands for having loaded a reference. It fails too when another
    // window has taken the shared view over since.
    if (!OwnsPatternView(this)) {
        MsgBox("Please select a valid sample pattern first.");
        return;
    }
    std::error_code ec;
    // With the error code passed in, a malformed or unreachable path counts as "not a folder"
    // instead of throwing.
    if (!fs::is_directory(FromQString(lblOutputFolder->text()), ec)) {
        MsgBox("Please select a valid output folder.");
        return;
    }
    outcome_ = runScreening(*this, state_);
}

// Only raises the flag in the state that runScreening was given. During a run the click gets here
// through PumpEvents.
void frmUnlimited::cmdCancel_Click() { state_.stopScreening = true; }

// Cancel also asks a running screening to stop, and passes false so that the changed inputs are
// not saved.
void frmUnlimited::Command3_Click() {
    state_.stopScreening = true;
    hide();
    Unload(false);
}

void frmUnlimited::Command4_Click() { CopyGridToClipboard(*grdDB, true); }

// A failed open is reported by its bare result number, and the window closes either way. The
// inputs are saved unless the stop flag is set.
void frmUnlimited::Command5_Click() {
    const int result = host_.OpenPatternDB(state_.bestResultsDatabase);
    if (result != 0) MsgBox(std::to_string(result));
    hide();
    Unload(!state_.stopScreening);
}

// Prepares an automatic run on the best-results database, with its output in an "output/"
// subfolder of the chosen folder. The paths go into the options window's labels before
// ApplySettings is called, and the run is started last, once the data location and output folder
// are set.
void frmUnlimited::Command6_Click() {
    hide();
    const std::string database = state_.bestResultsDatabase;
    const std::string output = FolderLabelText(FromQString(lblOutputFolder->text())) + "output/";
    try {
        frmOptions& options = frmOptionsInstance();
        for (Control* c : {&options.lblDataDir, &options.lblDataDir_1D}) {
            c->SetCaption(database);
            c->SetToolTip(database);
        }
        for (Control* c : {&options.lblOutputDir, &options.lblOutputDir_1D}) {
            c->SetCaption(output);
            c->SetToolTip(output);
        }
        SetRunDataLocation(database);
        bool failed = false;
        options.ApplySettings(failed, CheckReport::ErrorLog);
        ReadSampleInfoFormat();
        SetRunOutputFolder(output);
        // This edition starts the multi-dataset driver instead of a single run window, so the run
        // description is cleared and the database is remembered as the driver's last input.
        const bool driver = EditionName() == "mTROV";
        if (driver) {
            ReadSampleInfoFormat();
            ClearRunDescription();
            Prefs().MT1lastInputLocation = database;
        }
        host_.StartAutomaticRun(driver);
    } catch (...) {
    }
    Unload(!state_.stopScreening);
}

// Stores the texts exactly as they stand in the controls, with no range check on the two limits.
void frmUnlimited::SaveSettings() {
    Settings& s = Prefs();
    s.ZTprescreen_newloc = FromQString(lblDataLocation->text());
    s.ZTprescreen_oldloc = FromQString(lblReference->text());
    s.ZTprescreen_outloc = FromQString(lblOutputFolder->text());
    s.ZTprescreen_maxret = FromQString(txtMaxBest->text());
    s.ZTprescreen_mincor = FromQString(txtMin->text());
    SavePreferences();
}

// Closes the window once, with the caller deciding about the settings. unloaded_ must be set
// before close(), because closeEvent runs inside that call and would otherwise save by its own
// rule, even after Cancel passed false.
void frmUnlimited::Unload(bool saveSettings) {
    if (unloaded_) return;
    unloaded_ = true;
    if (saveSettings) SaveSettings();
    close();
}

void frmUnlimited::keyPressEvent(QKeyEvent* event) {
    // The flag is assigned, not just raised, so another key that reaches the window sets it back
    // to false.
    state_.stopFolderSearch = event->key() == Qt::Key_Escape;
    QWidget::keyPressEvent(event);
}

void frmUnlimited::closeEvent(QCloseEvent* event) {
    // Closed by its frame: the inputs are kept unless a Stop is pending.
    if (!unloaded_) {
        // Set here as well, so that a later Unload returns at once. When Unload started the close,
        // the flag is already set and this block is skipped.
        unloaded_ = true;
        if (!state_.stopScreening) SaveSettings();
    }
    QWidget::closeEvent(event);
}

// ---- ScreeningWindow.

std::string frmUnlimited::ReferenceFile() { return FromQString(lblReference->text()); }
std::string frmUnlimited::DataFolder() { return FromQString(lblDataLocation->text()); }
std::string frmUnlimited::OutputFolder() { return FromQString(lblOutputFolder->text()); }
std::string frmUnlimited::MaxBestText() { return FromQString(txtMaxBest->text()); }
void frmUnlimited::SetMaxBestText(const std::string& text) { txtMaxBest->setText(ToQString(text)); }
std::string frmUnlimited::MinText() { return FromQString(txtMin->text()); }
bool frmUnlimited::Recursive() { return chkRecurse->isChecked(); }
void frmUnlimited::SetTotalFileCountText(const std::string& text) { lblTotalFileCount->setText(ToQString(text)); }
void frmUnlimited::SetNumMatchedText(const std::string& text) { lblNumMatched->setText(ToQString(text)); }
void frmUnlimited::SetMatchedText(const std::string& text) { Label3->setText(ToQString(text)); }
// A negative maximum is raised to 0, which shows the busy indicator.
void frmUnlimited::SetProgressMaximum(std::int32_t maximum) { pb->setRange(0, std::max(maximum, 0)); }
// QProgressBar ignores a value above its maximum, so the value is capped: with a maximum of 10, 12
// fills the bar instead of leaving it where it was.
void frmUnlimited::SetProgressValue(std::int32_t value) { pb->setValue(std::min(value, pb->maximum())); }

// Qt stacks override cursors, and each set needs one restore. Ignoring a repeated state keeps them
// paired; two calls with true and one with false would otherwise leave the wait cursor on.
void frmUnlimited::SetBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void frmUnlimited::SetRunning(bool running) {
    cmdOK->setEnabled(!running);
    cmdCancel->setEnabled(running);
    // Enabled when a run ends, stopped or not; a new start leaves them as they are.
    if (!running)
        for (QPushButton* b : {Command4, Command5, Command6}) b->setEnabled(true);
}

// Turns tab-separated text into a row of exactly three cells. Missing cells are blank and extra
// ones are dropped, so "a\tb" gives "a", "b" and an empty cell. The model takes ownership of the
// items.
void frmUnlimited::AddGridRow(const std::string& row) {
    QList<QStandardItem*> items;
    const QStringList cells = ToQString(row).split('\t');
    for (int c = 0; c < 3; ++c) items.append(new QStandardItem(c < cells.size() ? cells[c] : QString()));
    grdModel->appendRow(items);
}

void frmUnlimited::FinishGrid(std::int32_t kept) {
    for (int r = 0; r < grdModel->rowCount(); ++r)
        for (int c = 0; c < grdModel->columnCount(); ++c)
            if (QStandardItem* item = grdModel->item(r, c)) item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The heading row turns bold only when at least two files were kept.
    if (kept > 1 && grdModel->rowCount() > 0)
        for (int c = 0; c < grdModel->columnCount(); ++c)
            if (QStandardItem* item = grdModel->item(0, c)) {
                // font() returns a copy, so the changed font has to be set back on the item.
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
}

// Lets clicks, keys and repaints through while a run holds the GUI thread. Handlers such as Cancel
// can therefore run in the middle of a screening, so the caller should look at the stop flags
// again afterwards.
void frmUnlimited::PumpEvents() { QApplication::processEvents(); }

}  // namespace trov::app
