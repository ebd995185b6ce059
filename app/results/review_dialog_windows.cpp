/*
 * Gives the review dialogs' models their Qt windows: a model holds the data and the answer, a
 * window shows them and passes clicks on. InstallReviewDialogWindows registers one function per
 * model type, and the results windows' commands reach these windows through it. The three choosers
 * run modally and leave the answer in the model before they close, while the two sample lists stay
 * open beside the results window that owns their database. The windows with a graph draw through
 * DrawOverlay, which puts other curves over a sample's own. RemoveReviewDialogWindows takes the
 * functions out again and deletes an open mixtures window.
 */
#include "app/results/review_dialog_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

#include "app/core/patterns_at_one_x.h"
#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/variant_convert.h"
#include "app/database/database_window_options.h"
#include "app/matching/number_text.h"
#include "app/options/qt/form_binder.h"
#include "app/results/results_window_base.h"
#include "graph/graph.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

constexpr std::int32_t kGreen = 0x008000;      // RGB (0, 128, 0)
// The low byte is red and the high byte blue, so 0xFF0000 is pure blue; read as RRGGBB it would be
// red. Green sits in the middle and is the same in both orders.
constexpr std::int32_t kLightBlue = 0xFF0000;  // RGB (0, 0, 255), kept as 0x00BBGGRR
constexpr const char* kPlotFailure = "Sorry, an error occurred when trying to plot these patterns.";

// A modal dialog goes first: a second dialog opened above it needs it as parent to stay on top of
// it. Null, when the application has no active window, gives a dialog without an owner.
QWidget* ActiveOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// A flex grid: read-only cells, whole rows selected, one fixed header row.
QTableWidget* NamedGrid(QWidget* parent, const char* name, const QStringList& header) {
    auto* grid = new QTableWidget(0, 4, parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(header);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void AddGridRow(QTableWidget& grid, const std::vector<std::string>& cells) {
    const int row = grid.rowCount();
    grid.insertRow(row);
    // Cells beyond those given get no item at all; CellText reads such a cell as an empty string.
    for (std::size_t c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(ToQString(cells[c]));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid.setItem(row, static_cast<int>(c), item);
    }
}

std::string CellText(const QTableWidget& grid, int row, int col) {
    const QTableWidgetItem* item = grid.item(row, col);
    return item ? FromQString(item->text()) : std::string();
}

// The drawing's scale: 1 without a "scale_factor" item or with 0, else its reciprocal.
float OverlayScale(const Pattern& p) {
    if (!p.exists("scale_factor")) return 1.0f;
    const float f = ToSingle(p.item("scale_factor"));
    // A stored 0.5 draws at 2, a stored 4 at 0.25; 0 is caught first because its reciprocal would
    // be infinite.
    return f == 0.0f ? 1.0f : 1.0f / f;
}

// Prefers the processed profile and falls back to the raw one when the processed value is not an
// array. The result can still be something other than an array, which DrawOverlay tests for in the
// added series.
Variant ProcessedOrRaw(const Pattern& p) {
    Variant v = p.ProcessedProfile();
    if (!IsArray(v)) v = p.profile();
    return v;
}

struct OverlaySeries {
    std::string name;
    std::int32_t colour;
    Variant data;
    // Its own x range in the sample's stored x, when it is not the sample's.
    std::optional<std::pair<float, float>> range = std::nullopt;
};

// The review dialogs' drawing: the sample first (green, named with its file), then the other
// series over the sample's angles, all with the options dialog's switches and one scale.
void DrawOverlay(graph::Graph& g, const Pattern& sample, const std::vector<OverlaySeries>& more, float scale) {
    const EditorOptions options = ReadEditorOptions();
    const bool invert = options.flipVertical == 1;
    const bool flip = options.flipHorizontal == 1;
    // The same graph is used for sample after sample, so the old series must go before new ones
    // are added.
    g.EmptyData();
    g.Title("");
    const float start = sample.StartAngle();
    const float end = sample.EndAngle();
    const std::int16_t first = g.NewSeries();
    g.FastDraw(options.fastDraw);
    g.SeriesName(first, sample.fileName());
    g.SeriesColor(first, kGreen);
    g.SetData(first, static_cast<const Variant&>(ProcessedOrRaw(sample)), start, end, invert, scale, flip,
              options.boldGrid);
    for (const OverlaySeries& s : more) {
        // Skipped before NewSeries, so a curve without data leaves no empty series behind.
        if (!IsArray(s.data)) continue;
        const std::int16_t k = g.NewSeries();
        g.SeriesName(k, s.name);
        g.SeriesColor(k, s.colour);
        // A series without its own range is spread over the sample's start and end angles. The
        // scale is the same for each curve, which keeps their heights comparable.
        g.SetData(k, s.data, s.range ? s.range->first : start, s.range ? s.range->second : end, invert, scale, flip,
                  options.boldGrid);
    }
    g.Draw();
}

graph::Graph* NamedGraph(QWidget* parent) {
    auto* g = new graph::Graph(parent);
    g->setObjectName("Graph1");
    g->setMinimumSize(360, 240);
    return g;
}

// The pointer does not own the window. QPointer turns null when the window is deleted, whether by
// closing or with its owner, so a later caller can simply test it.
QPointer<ExamineMixturesWindow>& MixturesWindow() {
    static QPointer<ExamineMixturesWindow> window;
    return window;
}

// One database object, or two objects on one open handle (a share).
bool SameDatabase(const DataArchive* a, const DataArchive* b) {
    if (!a || !b) return false;
    // Handle 0 is excluded, as two databases without an open handle would otherwise count as the
    // same one.
    return a == b || (a->GetHandle() != 0 && a->GetHandle() == b->GetHandle());
}

}  // namespace

// Finds the results window that holds the database, comparing both its own database members and
// what its accessors return; the first match ends the search. Null, for no database or no match,
// leaves the caller's window without an owner.
QWidget* DatabaseOwnerWindow(const DataArchive* database) {
    if (!database) return nullptr;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* r = qobject_cast<ResultsWindowBase*>(w);
        if (!r) continue;
        for (const DataArchive* held : {r->mSampleDB.get(), r->mReferenceDB.get(), r->mKnownPhaseDB.get(),
                                        &r->SampleDatabase(), &r->ReferenceDatabase()})
            if (SameDatabase(held, database)) return r;
    }
    return nullptr;
}

// ---------------------------------------------------------------- nearest known phase

NearestPhaseWindow::NearestPhaseWindow(frmNearestPhase& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName("frmNearestPhase");
    setWindowTitle(frmNearestPhase::kCaption);
    setModal(true);
    Label1 = NamedLabel(this, "Label1", "Selected sample:");
    lblSample = NamedLabel(this, "lblSample", "");
    Label7 = NamedLabel(this, "Label7", "(Green)");
    lblNear = NamedLabel(this, "lblNear", "Nearest Known Phase:");
    cmbPhases = new QComboBox(this);
    cmbPhases->setObjectName("cmbPhases");
    cmbPhases->setMinimumContentsLength(24);
    Label9 = NamedLabel(this, "Label9", "(Blue)");
    cmdChange = NamedButton(this, "cmdChange", "Change");
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    Label2 = NamedLabel(Frame1, "Label2", "Matching results to selected known phase:");
    Label3 = NamedLabel(Frame1, "Label3", "Overall Rank:");
    lblRankValue = NamedLabel(Frame1, "lblRankValue", "0.00");
    Label4 = NamedLabel(Frame1, "Label4", "Spearman:");
    lblSpear = NamedLabel(Frame1, "lblSpear", "0.00");
    Label5 = NamedLabel(Frame1, "Label5", "Parametric:");
    lblPara = NamedLabel(Frame1, "lblPara", "0.00");
    Label6 = NamedLabel(Frame1, "Label6", "Kol-Smir:");
    lblKS = NamedLabel(Frame1, "lblKS", "0.00");
    Label8 = NamedLabel(Frame1, "Label8", "Para Peaks:");
    lblparaPeaks = NamedLabel(Frame1, "lblparaPeaks", "0.00");
    Graph1 = NamedGraph(this);
    cmdOK = NamedButton(this, "cmdOK", "OK");
    cmdCancel = NamedButton(this, "cmdCancel", "Cancel");
    cmdOK->setDefault(true);

    auto* values = new QGridLayout(Frame1);
    values->addWidget(Label2, 0, 0, 1, 2);
    // Row 0 holds the heading across both columns; the five pairs follow in rows 1 to 5, so Label8
    // and its value end up in row 5.
    int row = 1;
    for (auto [caption, value] : {std::pair{Label3, lblRankValue}, std::pair{Label4, lblSpear}, std::pair{Label5, lblPara},
                                  std::pair{Label6, lblKS}, std::pair{Label8, lblparaPeaks}}) {
        values->addWidget(caption, row, 0);
        values->addWidget(value, row, 1);
        ++row;
    }
    values->setColumnStretch(1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(Label1);
    side->addWidget(lblSample);
    side->addWidget(Label7);
    side->addSpacing(8);
    side->addWidget(lblNear);
    side->addWidget(cmbPhases);
    auto* changeRow = new QHBoxLayout;
    changeRow->addWidget(Label9);
    changeRow->addStretch();
    changeRow->addWidget(cmdChange);
    side->addLayout(changeRow);
    side->addWidget(Frame1);
    side->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    side->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(Graph1, 1);

    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdChange_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    resize(820, 420);
    Form_Load();
}

void NearestPhaseWindow::Form_Load() {
    lblSample->setText(ToQString(model_.sampleName()));
    for (const std::string& name : model_.phases()) cmbPhases->addItem(ToQString(name));
    const std::int16_t shown = model_.nearest();
    // Phases are numbered from 1 and list entries from 0: phase 3 selects entry 2. A number
    // outside the list, such as 0, selects nothing.
    cmbPhases->setCurrentIndex(shown >= 1 && shown <= cmbPhases->count() ? shown - 1 : -1);
    showMatchValues(shown);
    plotSampleAndPhase(shown);
}

// The model works out the texts and the labels then copy them, so the model's call has to come
// first.
void NearestPhaseWindow::showMatchValues(std::int16_t k) {
    model_.showMatchValues(k);
    lblRankValue->setText(ToQString(model_.lblRankValue));
    lblSpear->setText(ToQString(model_.lblSpear));
    lblPara->setText(ToQString(model_.lblPara));
    lblKS->setText(ToQString(model_.lblKS));
    lblparaPeaks->setText(ToQString(model_.lblparaPeaks));
}

void NearestPhaseWindow::plotSampleAndPhase(std::int16_t k) {
    // With no phase chosen or no data the graph keeps what it shows, and no message appears.
    if (k < 1 || !model_.sample() || !model_.knownPhases()) return;
    try {
        const std::unique_ptr<Pattern> reference = model_.knownPhases()->GetPattern(k);
        if (!reference) throw std::runtime_error("no reference");
        // The phase on the sample's x, whatever factor each was stored with.
        const Pattern& sample = *model_.sample();
        OverlaySeries phase{"Processed", kLightBlue, ProcessedOrRaw(*reference)};
        // Two profiles can be laid over each other only on the same x scale. With equal factors
        // the phase is drawn as stored and gets no range of its own; otherwise it is recalculated
        // for the sample's factor, and the range that goes with the new points must be passed
        // along, or DrawOverlay would stretch them over the sample's angles.
        if (StoredFactor(*reference) != StoredFactor(sample)) {
            const ProfileAtFactor at = ProfileAt(*reference, phase.data, StoredFactor(sample));
            phase.data = Variant::Array(SafeArray::FromValues(VT_R4, at.y.data(), static_cast<std::int32_t>(at.y.size())));
            phase.range = std::pair{at.start, at.end};
        }
        // The scale comes from the phase, not from the sample, and applies to both curves.
        DrawOverlay(*Graph1, sample, {phase}, OverlayScale(*reference));
    } catch (...) {
        MsgBox(kPlotFailure, MsgStyle::OKOnly);
    }
}

void NearestPhaseWindow::cmdChange_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Back from list position to phase number. With nothing selected, -1 becomes 0: the match
    // values are asked for phase 0 and the drawing stays.
    const auto k = static_cast<std::int16_t>(cmbPhases->currentIndex() + 1);
    showMatchValues(k);
    plotSampleAndPhase(k);
    QApplication::restoreOverrideCursor();
}

void NearestPhaseWindow::cmdOK_Click() {
    // The model decides whether the choice can be accepted; when it returns false the dialog stays
    // open.
    if (model_.cmdOK_Click(cmbPhases->currentIndex())) QDialog::done(QDialog::Accepted);
}

void NearestPhaseWindow::cmdCancel_Click() {
    model_.cmdCancel_Click();
    // done() instead of reject(): reject() is overridden to call this method, so the two would
    // call each other without end.
    QDialog::done(QDialog::Rejected);
}

// Escape and the window's close button arrive here in a QDialog, so they cancel through the model
// just like the button.
void NearestPhaseWindow::reject() { cmdCancel_Click(); }

// ---------------------------------------------------------------- the choosers

namespace {

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

}  // namespace

CrystOverrideWindow::CrystOverrideWindow(frmZTcrystOverride& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName("frmZTcrystOverride");
    setWindowTitle(ToQString(AppTitle()));
    setModal(true);
    // Callers break their prompt with CR LF.
    Label1 = NamedLabel(this, "Label1", ToQString(model.Label1).replace("\r\n", "\n"));
    Label1->setWordWrap(true);
    cmdCryst = NamedButton(this, "cmdCryst", ToQString(model.cmdCryst));
    cmdNonCryst = NamedButton(this, "cmdNonCryst", ToQString(model.cmdNonCryst));
    cmdCancel = NamedButton(this, "cmdCancel", "Cancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(ButtonRow({cmdCryst, cmdNonCryst, cmdCancel}));
    connect(cmdCryst, &QPushButton::clicked, this, [this] {
        // The model takes the answer before done() ends exec(), as the caller reads it as soon as
        // exec() returns.
        model_.cmdCryst_Click();
        QDialog::done(QDialog::Accepted);
    });
    connect(cmdNonCryst, &QPushButton::clicked, this, [this] {
        model_.cmdNonCryst_Click();
        QDialog::done(QDialog::Accepted);
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    setMinimumWidth(TwipsToPixels(this, 6000));
}

// Reached from the Cancel button, Escape and the close button, so in each case the model is told
// of the cancel before the dialog closes.
void CrystOverrideWindow::reject() {
    model_.cmdCancel_Click();
    QDialog::done(QDialog::Rejected);
}

RevertDendroWindow::RevertDendroWindow(frmZTrevertDendro& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName("frmZTrevertDendro");
    setWindowTitle(frmZTrevertDendro::kCaption);
    setModal(true);
    Label1 = NamedLabel(this, "Label1", ToQString(model.Label1));
    Label1->setWordWrap(true);
    cmdOriginal = NamedButton(this, "cmdOriginal", "Original");
    cmdModified = NamedButton(this, "cmdModified", "Modified");
    cmdCancel = NamedButton(this, "cmdCancel", "Cancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(ButtonRow({cmdOriginal, cmdModified, cmdCancel}));
    connect(cmdOriginal, &QPushButton::clicked, this, [this] {
        model_.cmdOriginal_Click();
        QDialog::done(QDialog::Accepted);
    });
    connect(cmdModified, &QPushButton::clicked, this, [this] {
        model_.cmdModified_Click();
        QDialog::done(QDialog::Accepted);
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    setMinimumWidth(TwipsToPixels(this, 6000));
}

void RevertDendroWindow::reject() {
    model_.cmdCancel_Click();
    QDialog::done(QDialog::Rejected);
}

// ---------------------------------------------------------------- non-crystalline samples

AmorphListWindow::AmorphListWindow(const frmZTamorphList& model, QWidget* parent)
    : QDialog(parent), samples_(model.sharedSamples()), writable_(model.writableSamples() != nullptr) {
    // Everything needed is taken from the model here: the database, whether it can be written, and
    // the rows. The model in mnuListBadPats_Click is a local that ends while this modeless window
    // is still open, so no later method may go back to it.
    setObjectName("frmZTamorphList");
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    Label1 = NamedLabel(this, "Label1", "Selected sample:");
    lblSample = NamedLabel(this, "lblSample", "Filename of selected sample pattern.");
    grid = NamedGrid(this, "grid", {"Index", "Sample", "Peaks", "Indicator"});
    Graph1 = NamedGraph(this);
    chkShowRemoved = new QCheckBox("Show area used for amorphous indicator calculation", this);
    chkShowRemoved->setObjectName("chkShowRemoved");
    cmdOverride = NamedButton(this, "cmdOverride", "Override...");
    cmdListReport = NamedButton(this, "cmdListReport", "Add List to Report");
    cmdListReport->setEnabled(false);
    cmdOK = NamedButton(this, "cmdOK", "OK");
    // Without a writable database there is nothing to override.
    cmdOverride->setEnabled(writable_);

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(lblSample, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(Graph1, 1);
    right->addWidget(chkShowRemoved);
    auto* middle = new QHBoxLayout;
    middle->addWidget(grid, 2);
    middle->addLayout(right, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(ButtonRow({cmdOverride, cmdListReport, cmdOK}));
    resize(900, 460);

    for (const frmZTamorphList::Row& r : model.rows)
        AddGridRow(*grid, {std::to_string(r.record), r.name, std::to_string(r.peaks), r.indicator});
    // The name takes what the three narrow columns leave.
    grid->setColumnWidth(0, TwipsToPixels(this, 800));
    grid->setColumnWidth(2, TwipsToPixels(this, 900));
    grid->setColumnWidth(3, TwipsToPixels(this, 1100));
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Qt counts data rows from 0, grid_Click from 1 with the header as row 0, hence the + 1.
    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int) { grid_Click(row + 1); });
    connect(cmdOverride, &QPushButton::clicked, this, [this] { cmdOverride_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // Selecting a row by code does not emit cellClicked, so the first sample has to be shown by a
    // call of its own.
    if (!model.rows.empty()) {
        grid->selectRow(0);
        showSample(model.rows.front().record);
    }
}

AmorphListWindow::~AmorphListWindow() = default;

void AmorphListWindow::grid_Click(int row) {
    // Row 0 is the header; data rows start at 1.
    if (row < 1 || row > grid->rowCount()) return;
    grid->selectRow(row - 1);
    // The record number is read from the Index cell, since rows and records need not run in step:
    // the second row may hold record 17. Text that is no number changes nothing but the selection.
    const std::optional<double> record = NumberFromText(CellText(*grid, row - 1, 0), '.');
    if (record) showSample(static_cast<std::int32_t>(*record));
}

void AmorphListWindow::showSample(std::int32_t record) {
    if (record < 1 || !samples_) return;
    try {
        // Fetched anew for each showing, because the amorphous branch below alters the pattern; a
        // kept copy would be smoothed again and again.
        current_ = samples_->GetPattern(record);
        record_ = record;
        if (!current_) throw std::runtime_error("no record");
        Pattern& p = *current_;
        std::string name = p.ChemicalName();
        if (name.empty() || name == "(Unknown)") name = GetFileNamePart(p.fileName());
        lblSample->setText(ToQString(name));
        const float scale = OverlayScale(p);
        // The processed curve is put aside before the branch below, which overwrites the pattern's
        // processed profile with the background.
        std::vector<OverlaySeries> more = {{"Processed", kLightBlue, ProcessedOrRaw(p)}};
        if (chkShowRemoved->isChecked()) {
            // The window's copy only: smoothed and modelled for the picture, never written back.
            float factor = 5.0f;
            p.SureSmooth(factor);
            p.AmorphousModel(true);
            if (p.exists("Background Profile")) {
                const Variant background = p.item("Background Profile");
                // From here on ProcessedOrRaw returns the background for this pattern, so
                // DrawOverlay's first series shows it too; the curve saved in more still shows the
                // profile as it was.
                p.ProcessedProfile(background);
                more.push_back({"Amorph", kGreen, background});
            }
        }
        DrawOverlay(*Graph1, p, more, scale);
    } catch (...) {
        MsgBox(kPlotFailure, MsgStyle::OKOnly);
    }
}

void AmorphListWindow::cmdOverride_Click() {
    // The button is already disabled without a writable database; the other tests cover the case
    // that no sample has been shown yet.
    if (!writable_ || !samples_ || record_ < 1) return;
    frmZTcrystOverride chooser;
    chooser.Show();
    if (chooser.doneCancel) return;
    // The list stays as it is until the window is opened again. A write that did not happen
    // is told rather than passed over.
    if (!frmZTamorphList::WriteCrystalline(*samples_, record_, chooser.result))
        MsgBox(frmZTamorphList::kOverrideFailure, MsgStyle::OKOnly);
}

void AmorphListWindow::cmdOK_Click() {
    doneCancel = true;
    result = -1;
    QDialog::done(QDialog::Accepted);
}

// ---------------------------------------------------------------- mixtures

ExamineMixturesWindow::ExamineMixturesWindow(frmZTExamineMixtures& model, QWidget* parent)
    : QDialog(parent), model_(model), shared_(model) {
    setObjectName("frmZTExamineMixtures");
    setWindowTitle("Examine Mixtures");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    Label1 = NamedLabel(this, "Label1", "List of samples thought to be mixtures:");
    grid = NamedGrid(this, "grid", {"Index", "Sample", "", ""});
    frmSelectedPat = new QGroupBox("Selected Pattern Components:", this);
    frmSelectedPat->setObjectName("frmSelectedPat");
    gridResults = NamedGrid(frmSelectedPat, "gridResults", {"Phase", "Percent", "Error", ""});
    chkAllowEdit = new QCheckBox("Allow editing of values", frmSelectedPat);
    chkAllowEdit->setObjectName("chkAllowEdit");
    cmdResidual = NamedButton(frmSelectedPat, "cmdResidual", "View Residual...");
    cmdAddReport = NamedButton(frmSelectedPat, "cmdAddReport", "Add to Report");
    cmdAddReport->setEnabled(false);
    Graph1 = NamedGraph(this);
    cmdOK = NamedButton(this, "cmdOK", "OK");
    cmdCancel = NamedButton(this, "cmdCancel", "Cancel");

    auto* frame = new QVBoxLayout(frmSelectedPat);
    frame->addWidget(gridResults, 1);
    auto* frameButtons = new QHBoxLayout;
    frameButtons->addWidget(chkAllowEdit);
    frameButtons->addStretch();
    frameButtons->addWidget(cmdResidual);
    frameButtons->addWidget(cmdAddReport);
    frame->addLayout(frameButtons);
    auto* left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(grid, 1);
    left->addWidget(frmSelectedPat, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 2);
    middle->addWidget(Graph1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addLayout(ButtonRow({cmdOK, cmdCancel}));
    resize(960, 560);

    for (const frmZTExamineMixtures::GridRow& r : model.grid) AddGridRow(*grid, {std::to_string(r.record), r.file});
    // The name takes the rest of the width; the last two columns hold nothing here.
    grid->setColumnWidth(0, TwipsToPixels(this, 800));
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->setColumnHidden(2, true);
    grid->setColumnHidden(3, true);
    gridResults->setColumnWidth(0, TwipsToPixels(this, 1200));
    gridResults->setColumnWidth(1, TwipsToPixels(this, 1100));
    gridResults->setColumnWidth(2, TwipsToPixels(this, 1100));

    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int) { grid_Click(row + 1); });
    // The row is passed on counted from 1, as for grid_Click, the column as Qt counts it, from 0.
    connect(gridResults, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int col) { gridResults_DblClick(row + 1, col); });
    connect(chkAllowEdit, &QCheckBox::toggled, this, [this](bool on) { model_.chkAllowEdit = on; });
    connect(cmdResidual, &QPushButton::clicked, this, [this] { cmdResidual_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The box starts unchecked and toggled reports changes only, so the model's flag is set to
    // match it here.
    model_.chkAllowEdit = false;
    if (!model.grid.empty()) {
        grid->selectRow(0);
        UpdateDisplay(static_cast<std::int16_t>(model.grid.front().record));
    }
}

ExamineMixturesWindow::~ExamineMixturesWindow() = default;

void ExamineMixturesWindow::UpdateDisplay(std::int16_t s) {
    if (s < 1) return;
    // Must run before fillResults, which copies the model's gridResults. A failed drawing is
    // caught below, so the table is filled all the same and belongs to the sample chosen.
    model_.UpdateDisplay(s);
    if (const DataArchive* samples = model_.samples()) {
        try {
            const std::unique_ptr<Pattern> p = samples->GetPattern(s);
            if (!p) throw std::runtime_error("no record");
            DrawOverlay(*Graph1, *p, {{"Processed", kLightBlue, ProcessedOrRaw(*p)}}, OverlayScale(*p));
        } catch (...) {
            MsgBox(kPlotFailure, MsgStyle::OKOnly);
        }
    }
    fillResults();
}

void ExamineMixturesWindow::fillResults() {
    // Rebuilt from nothing each time, as AddGridRow only appends; without the reset the previous
    // sample's rows would stay on top.
    gridResults->setRowCount(0);
    for (const MixtureRow& r : model_.gridResults) AddGridRow(*gridResults, {r.phase, r.fraction, r.error, r.raw});
}

void ExamineMixturesWindow::grid_Click(int row) {
    if (row < 1 || row > grid->rowCount()) return;
    grid->selectRow(row - 1);
    const std::optional<double> record = NumberFromText(CellText(*grid, row - 1, 0), '.');
    if (record) UpdateDisplay(static_cast<std::int16_t>(*record));
}

void ExamineMixturesWindow::gridResults_DblClick(int row, int col) {
    if (!chkAllowEdit->isChecked()) return;
    model_.chkAllowEdit = true;
    // The edit goes to the model, not to the cell; the table itself is read-only and shows the
    // model's values once fillResults has copied them back.
    model_.gridResults_DblClick(row, col);
    fillResults();
}

void ExamineMixturesWindow::cmdResidual_Click() {
    if (gridResults->rowCount() < 1) return;
    model_.cmdResidual_Click();
}

// done() hides the window and, as it deletes itself on closing, deletes it.
void ExamineMixturesWindow::cmdOK_Click() {
    // Both objects are told before done(), since the window deletes itself on closing and its
    // members must not be used after that.
    model_.cmdOK_Click();
    shared_.cmdOK_Click();
    QDialog::done(QDialog::Accepted);
}

void ExamineMixturesWindow::cmdCancel_Click() {
    model_.cmdCancel_Click();
    shared_.cmdCancel_Click();
    QDialog::done(QDialog::Rejected);
}

// Escape and the close button take the Cancel path, so model_ and shared_ are told in these cases
// as well.
void ExamineMixturesWindow::reject() { cmdCancel_Click(); }

ExamineMixturesWindow* OpenMixturesWindow() { return MixturesWindow().data(); }

// ---------------------------------------------------------------- installing

void InstallReviewDialogWindows() {
    frmNearestPhase::SetShower([](frmNearestPhase& model) {
        NearestPhaseWindow window(model, ActiveOwner());
        // exec() blocks until the dialog closes, which lets the caller read doneCancel and result
        // right after Show(). For the same reason the window can live on the stack.
        window.exec();
    });
    frmZTcrystOverride::SetShower([](frmZTcrystOverride& model) {
        CrystOverrideWindow window(model, ActiveOwner());
        window.exec();
    });
    frmZTrevertDendro::SetShower([](frmZTrevertDendro& model) {
        RevertDendroWindow window(model, ActiveOwner());
        window.exec();
    });
    // Here show() returns at once, so the window goes on the heap and frees itself through its
    // delete-on-close attribute; each call opens a further window.
    frmZTamorphList::SetShower([](const frmZTamorphList& model) {
        // Owned by the results window of its database, so it never outlives it.
        auto* window = new AmorphListWindow(model, DatabaseOwnerWindow(model.samples()));
        window->setWindowFlag(Qt::Window);
        window->show();
        window->raise();
    });
    frmZTExamineMixtures::SetShower([](frmZTExamineMixtures& model) {
        QPointer<ExamineMixturesWindow>& open = MixturesWindow();
        // The window is reused only when database and folder both match; a different folder on the
        // same database counts as another run.
        if (open && SameDatabase(open->samples(), model.samples()) && open->folder() == model.fileloc_trov()) {
            // The same run: brought forward as it is.
            open->show();
            open->raise();
            open->activateWindow();
            return;
        }
        if (open) {
            // Another run's list: its window goes, the new run's is built.
            ExamineMixturesWindow* old = open.data();
            // The remembered pointer is cleared first, so nobody finds the window while it is
            // being taken down. With delete-on-close off, the explicit delete is the only one, and
            // the old window is gone before the new one is built.
            open = nullptr;
            old->setAttribute(Qt::WA_DeleteOnClose, false);
            old->hide();
            delete old;
        }
        auto* window = new ExamineMixturesWindow(model, DatabaseOwnerWindow(model.samples()));
        window->setWindowFlag(Qt::Window);
        open = window;
        window->show();
        window->raise();
    });
}

void RemoveReviewDialogWindows() {
    // An empty function takes the place of each shower, so the models no longer reach these
    // windows.
    frmNearestPhase::SetShower({});
    frmZTcrystOverride::SetShower({});
    frmZTrevertDendro::SetShower({});
    frmZTamorphList::SetShower({});
    frmZTExamineMixtures::SetShower({});
    // The static QPointer does not own the window, so it is deleted by hand; that clears the
    // pointer, and a second call finds null.
    if (ExamineMixturesWindow* open = MixturesWindow().data()) delete open;
}

}  // namespace trov::app
