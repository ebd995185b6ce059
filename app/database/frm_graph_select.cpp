/*
 * Shows one record's pattern, takes an x range from a drag or from typed text, and passes it to
 * the functions that mask or reset records in the database. The text boxes hold display units
 * while the graph and the mask functions work in stored units; MaskScaleFactor converts between
 * them. Apply and Reset both run through RecordCommand, which afterwards reads the record again by
 * name and redraws it. The sample in memory is therefore only a view of the record, and edits go
 * to the database.
 */
#include "app/database/frm_graph_select.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/patterns_at_one_x.h"
#include "app/core/helpers.h"
#include "app/core/regional_format.h"
#include "app/core/variant_convert.h"
#include "app/database/core/mask_regions.h"
#include "app/database/database_window_options.h"
#include "graph/graph.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// Returns the widget with its own type, so that creating, naming and assigning fit in one
// expression.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// Gives no value when the text does not convert to a number, so that the caller can tell this from
// a typed 0.
std::optional<float> Bound(const QLineEdit* box) {
    try {
        return TextToSingle(FromQString(box->text()));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

}  // namespace

frmGraphSelect::frmGraphSelect(QWidget* parent) : QWidget(parent) {
    setObjectName("frmGraphSelect");
    setWindowTitle("Mask Regions");
    Label1 = Named(new QLabel("Drag to select regions of the pattern to be ignored during analysis, and then click "
                              "Apply to remove them",
                              this),
                   "Label1");
    Label1->setWordWrap(true);
    Label2 = Named(new QLabel("Selected region:", this), "Label2");
    txtMinRange = Named(new QLineEdit(this), "txtMinRange");
    Label3 = Named(new QLabel("to", this), "Label3");
    txtMaxRange = Named(new QLineEdit(this), "txtMaxRange");
    for (QLineEdit* box : {txtMinRange, txtMaxRange}) box->setMaximumWidth(90);
    chkApplyAll = Named(new QCheckBox("Apply to all patterns in current database", this), "chkApplyAll");
    cmdApply = Named(new QPushButton("Apply", this), "cmdApply");
    cmdReset = Named(new QPushButton("Reset All", this), "cmdReset");
    Command1 = Named(new QPushButton("Done", this), "Command1");
    Graph1 = Named(new graph::Graph(this), "Graph1");
    Graph1->ReadProperties({{"FastDraw", "False"}, {"Highlited", "True"}});
    Graph1->setMinimumSize(520, 300);

    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Graph1, &graph::Graph::Drag, this, &frmGraphSelect::Graph1_Drag);

    auto* region = new QHBoxLayout;
    region->addWidget(Label2);
    region->addWidget(txtMinRange);
    region->addWidget(Label3);
    region->addWidget(txtMaxRange);
    region->addSpacing(12);
    region->addWidget(chkApplyAll);
    region->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdReset);
    buttons->addStretch();
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Graph1, 1);
    layout->addLayout(region);
    layout->addLayout(buttons);
}

frmGraphSelect::~frmGraphSelect() = default;

// The old name and sample are cleared before the first early return, so a null database or an
// unreadable record leaves nothing of the previous selection for the commands to act on.
void frmGraphSelect::setDataSources(std::shared_ptr<DataArchive>& database, short& index) {
    mDB = database;
    selectedPat = index;
    selectedName.clear();
    mSample.reset();
    if (!mDB) return;
    selectedName = mDB->itemName(index);
    mSample = mDB->GetPattern(index);
    if (!mSample) return;
    const float sf = MaskScaleFactor(*mSample);
    // The sample in memory gets the factor it is shown with; the record keeps what it has.
    if (!mSample->exists("Scale Factor") || ToSingle(mSample->item("Scale Factor")) <= 0)
        mSample->item("Scale Factor", Variant::R4(1));
    // Dividing by the factor gives display units: a start angle of 10000 with a factor of 1000
    // appears as 10.
    txtMinRange->setText(ToQString(RegionalGeneralText(mSample->StartAngle() / sf)));
    txtMaxRange->setText(ToQString(RegionalGeneralText(mSample->EndAngle() / sf)));
    ShowSelectedPattern();
}

// Prefers the processed profile, since masking blanks the processed intensities and the raw
// profile would not show it. An exception ends the drawing at the step reached and does not go on
// to the caller.
void frmGraphSelect::ShowSelectedPattern() {
    if (!mSample) return;
    const Pattern& s = *mSample;
    const EditorOptions options = ReadEditorOptions();
    try {
        const float sf = MaskScaleFactor(s);
        Graph1->FastDraw(options.fastDraw);
        // Each redraw starts from an empty graph; otherwise the curve from before a command would
        // stay beside the new one.
        Graph1->EmptyData();
        const std::int16_t series = Graph1->NewSeries();
        Variant data = s.ProcessedProfile();
        if (!IsArray(data)) data = s.profile();
        Graph1->SetData(series, static_cast<const Variant&>(data), s.StartAngle(), s.EndAngle(), false, 1.0f / sf,
                        false, options.boldGrid);
        Graph1->SeriesPeaks(series, s.peaks());
        Graph1->SeriesColor(series, 0x0000FF);
        Graph1->Draw();
    } catch (const std::exception&) {
    }
}

// The graph reports x in stored units, hence the division before the text goes into the boxes. The
// drag only fills the boxes; nothing is masked until Apply.
void frmGraphSelect::Graph1_Drag(short button, short, float x, float, float xend, float) {
    if (button != 1 || !mSample) return;
    const float sf = MaskScaleFactor(*mSample);
    txtMinRange->setText(ToQString(RegionalGeneralText(x / sf)));
    txtMaxRange->setText(ToQString(RegionalGeneralText(xend / sf)));
}

// The progress callback lets waiting events run in the middle of the work, so another command
// could start before this one ends. busy_ turns such a call away, and the disabled buttons keep
// clicks from making one. This check also guarantees a database and a record name to the work
// passed in.
template <class Work> void frmGraphSelect::RecordCommand(Work work) {
    if (busy_ || !mDB || selectedName.empty()) return;
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QPushButton* b : {cmdApply, cmdReset, Command1}) b->setEnabled(false);
    try {
        // An exception from the work is held here, so that the buttons, the cursor and busy_ are
        // always put back below.
        work([](int, int) { YieldToEvents(); });
    } catch (const std::exception&) {
    }
    for (QPushButton* b : {cmdApply, cmdReset, Command1}) b->setEnabled(true);
    QApplication::restoreOverrideCursor();
    busy_ = false;
    // Runs after a failed command too, so the window shows what the database now holds.
    ReadSample();
    ShowSelectedPattern();
}

void frmGraphSelect::cmdApply_Click() {
    if (!mSample) return;
    const std::optional<float> low = Bound(txtMinRange);
    const std::optional<float> high = Bound(txtMaxRange);
    // A bound that is no number masks nothing.
    if (!low || !high) return;
    // Multiplying by the factor undoes the division made for display: 10 to 12.5 with a factor of
    // 1000 is passed on as 10000 to 12500.
    const float sf = MaskScaleFactor(*mSample);
    const bool all = chkApplyAll->isChecked();
    RecordCommand([&](const RecordWalkProgress& progress) {
        ApplyMaskToRecords(*mDB, selectedName, all, *low * sf, *high * sf, progress, StoredFactor(*mSample));
    });
}

// Needs no sample, unlike Apply, so it can also run for a record that could not be read. The
// options are read once beforehand, so every record of the run gets the same threshold and
// smoothing texts.
void frmGraphSelect::cmdReset_Click() {
    const EditorOptions options = ReadEditorOptions();
    const bool all = chkApplyAll->isChecked();
    RecordCommand([&](const RecordWalkProgress& progress) {
        ResetMasksOfRecords(*mDB, selectedName, all, options.peakThresholdText, options.smoothFactorText, progress);
    });
}

// Looks the index up by name because removing records shifts it: record 5 becomes 4 when an
// earlier one goes. If the name is not found or the pattern cannot be read, the old sample stays,
// so the window still has something to draw.
void frmGraphSelect::ReadSample() {
    const std::int32_t index = mDB ? mDB->ItemIndex(selectedName) : 0;
    if (index > 0) selectedPat = static_cast<short>(index);
    std::unique_ptr<Pattern> sample = index > 0 ? mDB->GetPattern(index) : nullptr;
    if (sample) mSample = std::move(sample);
}

// Inside an MDI area the surrounding frame is the window to close; standing alone, the widget
// closes itself.
void frmGraphSelect::Command1_Click() {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->close();
    else close();
}

}  // namespace trov::app
