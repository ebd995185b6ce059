/*
 * Shows how well a calculated mixture reproduces the sample: the two curves overlaid in the upper
 * graph and their difference in the lower one. SetupRes must run before the window is used; it
 * computes data_, which the graphs, labels, exports and database commands then draw on. The graphs
 * are kept on the same x range, since a drag in either one is applied to both and a reset takes
 * the lower range from the upper graph's data. Adding to the database also needs the pointer that
 * SetupRes stores.
 */
#include "app/matching/qt/frm_residual.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/matching/number_text.h"
#include "app/matching/qt/companion_controls.h"
#include "app/matching/qt/export_dialog.h"
#include "app/matching/residual_commands.h"
#include "app/options/current_options.h"
#include "graph/graph.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

using companion::Button;
using companion::Label;

// Blue is the high byte and red the low one: 0xFF0000 is full blue, 0x000080 is red at 128 of 255,
// and 0x800080 is blue and red at 128 each.
constexpr std::int32_t kLightBlue = 0xFF0000;  // 0x00BBGGRR
constexpr std::int32_t kRed = 0x000080;
constexpr std::int32_t kMagenta = 0x800080;

// Wraps the values as an array of 4-byte reals (VT_R4), the form in which SetupRes passes curves
// to the graphs.
Variant SinglesArray(const std::vector<float>& values) {
    return Variant::Array(SafeArray::FromValues(VT_R4, values.data(), static_cast<std::int32_t>(values.size())));
}

}  // namespace

frmResidual::frmResidual(QWidget* parent) : QDialog(parent) {
    setObjectName("frmResidual");
    setWindowTitle("Residual");
    setModal(true);

    Label6 = Label(this, "Label6", "Simulated Pattern and Test pattern overlayed:");
    cmdExportSim = Button(this, "cmdExportSim", "Export...");
    cmdAddCalctoDB = Button(this, "cmdAddCalctoDB", "Add to Database");
    cmdClose = Button(this, "cmdClose", "Close");
    lblR2 = Label(this, "lblR2", "");
    lblCorrelation = Label(this, "lblCorrelation", "");
    // The labels have no text yet; SetupRes fills and shows them.
    lblR2->hide();
    lblCorrelation->hide();
    Label1 = Label(this, "Label1", "Test pattern: Blue");
    Label2 = Label(this, "Label2", "Simulated Pattern: Red");
    Graph1 = new trov::graph::Graph(this);
    Graph1->setObjectName("Graph1");
    Label3 = Label(this, "Label3", "Difference Pattern (Test - Simulated):");
    cmdExportRes = Button(this, "cmdExportRes", "Export ...");
    cmdAddToDatabase = Button(this, "cmdAddToDatabase", "Add to Database");
    Graph3 = new trov::graph::Graph(this);
    Graph3->setObjectName("Graph3");
    for (trov::graph::Graph* g : {Graph1, Graph3}) {
        g->AllowDrags(true);
        g->Title("");  // the placed graphs store no title
        g->setMinimumSize(631, 262);
    }

    mnuGraph = new QMenu("Zoom", this);
    mnuGraph->setObjectName("mnuGraph");
    itmZoomOut = mnuGraph->addAction("Reset View");
    itmZoomOut->setObjectName("itmZoomOut");

    auto* top = new QHBoxLayout;
    top->addWidget(Label6);
    top->addStretch();
    top->addWidget(cmdExportSim);
    top->addWidget(cmdAddCalctoDB);
    top->addSpacing(12);
    top->addWidget(cmdClose);
    auto* legend = new QHBoxLayout;
    legend->addWidget(Label1);
    legend->addSpacing(24);
    legend->addWidget(Label2);
    legend->addStretch();
    legend->addWidget(lblCorrelation);
    legend->addSpacing(12);
    legend->addWidget(lblR2);
    auto* lower = new QHBoxLayout;
    lower->addWidget(Label3);
    lower->addStretch();
    lower->addWidget(cmdExportRes);
    lower->addWidget(cmdAddToDatabase);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(legend);
    // Both graphs have stretch 1, so they share extra height equally.
    page->addWidget(Graph1, 1);
    page->addLayout(lower);
    page->addWidget(Graph3, 1);

    connect(cmdExportSim, &QPushButton::clicked, this, [this] { cmdExportSim_Click(); });
    connect(cmdAddCalctoDB, &QPushButton::clicked, this, [this] { cmdAddCalctoDB_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdExportRes, &QPushButton::clicked, this, [this] { cmdExportRes_Click(); });
    connect(cmdAddToDatabase, &QPushButton::clicked, this, [this] { cmdAddToDatabase_Click(); });
    connect(itmZoomOut, &QAction::triggered, this, [this] { itmZoomOut_Click(); });
    for (trov::graph::Graph* g : {Graph1, Graph3}) {
        // Either graph reports here, and GraphDrag applies the area to both, so the handler need
        // not know which one was dragged.
        connect(g, &trov::graph::Graph::Drag, this, [this](short button, short, float x, float y, float xe, float ye) {
            if (button == 1) GraphDrag(x, y, xe, ye);
        });
        connect(g, &trov::graph::Graph::Click, this, [this](short button, short, float, float) {
            // popup() expects screen coordinates, so the cursor position is used and the signal's
            // own coordinates are ignored.
            if (button == 2) mnuGraph->popup(QCursor::pos());
        });
    }
}

// Computes the residual and fills both graphs and the fit labels. Only the address of database is
// kept, so it must outlive the window's use; a repeated call replaces the earlier curves.
void frmResidual::SetupRes(const std::vector<MixturePhase>& phases, const Pattern& sample, DataArchive& database,
                           bool useOriginal) {
    database_ = &database;
    data_ = ComputeResidual(phases, sample, database, useOriginal);
    // The scale for the x labels, passed with each curve so both graphs read alike: a scaleFactor
    // of 2 gives 0.5. It must not be zero.
    const float f = 1.0f / data_.scaleFactor;
    const bool fast = frmOptionsInstance().optFast.Option();
    Graph1->FastDraw(fast);
    Graph3->FastDraw(fast);

    // Clears old curves first, so that the sample and the calculated pattern are the only series.
    // Their order matters to itmZoomOut_Click, which asks for series 2.
    Graph1->EmptyData();
    const std::int16_t s = Graph1->NewSeries();
    Graph1->SetData(s, SinglesArray(data_.sample), data_.start, data_.end, false, f, false);
    Graph1->SeriesColor(s, kLightBlue);
    const std::int16_t c = Graph1->NewSeries();
    Graph1->SetData(c, SinglesArray(data_.calculated), data_.start, data_.end, false, f, false);
    Graph1->SeriesColor(c, kRed);
    Graph1->ShowFullView();
    Graph1->Draw();

    Graph3->EmptyData();
    const std::int16_t r = Graph3->NewSeries();
    Graph3->SetData(r, SinglesArray(data_.residual), data_.start, data_.end, false, f, false);
    Graph3->SeriesColor(r, kMagenta);
    // Corners are given as left, top, right, bottom. The fixed height from 1.1 to -1.1 leaves a
    // margin of 0.1 around differences between -1 and 1, and keeps the scale the same from one
    // sample to the next.
    Graph3->SetBounds(data_.start, 1.1f, data_.end, -1.1f);
    Graph3->Draw();

    const CorrelationTexts texts = CorrelationLabels(data_.r2, UserSeparator());
    lblCorrelation->setText(ToQString(texts.correlation));
    lblR2->setText(ToQString(texts.r2));
    lblCorrelation->show();
    lblR2->show();
}

// Writes the positive residual as file text and parses that text back, so the caller receives the
// pattern that reading such a file would give, and owns it.
std::unique_ptr<Pattern> frmResidual::exportAuto() const { return PatternFromText(PositiveResidualFileText(data_)); }

void frmResidual::cmdExportRes_Click() {
    const FileDialogRequest request =
        ExportRequest("Full Residual (*.txt)|*.txt|Positive Residual (*.txt)|*.txt", 2);
    // Index 2 is the second filter entry, Positive Residual, and makes the flag true; entry 1
    // writes the full residual.
    ExportThroughDialog(request, {".txt"}, [this](int index) { return ResidualFileText(data_, index == 2); });
}

void frmResidual::cmdExportSim_Click() {
    FileDialogRequest request = ExportRequest("Text Files (*.txt)|*.txt|PRN Files (*.prn)|*.prn", 1);
    // This edition starts on the PRN entry, with its own folder and file name; the user can still
    // change them in the dialog.
    if (EditionName() == "TROV-1D VCD") {
        request.filterIndex = 2;
        request.initialFolder = Prefs().VCDOutputLoc;
        request.initialName = "VCD_Calc_Profile.prn";
    }
    // The filter entry, not the file name, chooses the layout.
    ExportThroughDialog(request, {".prn", ".txt"}, [this](int index) { return CalculatedFileText(data_, index != 1); });
}

void frmResidual::cmdAddToDatabase_Click() {
    if (!database_) return;
    InputRequest ask;
    ask.prompt = "Enter a name for this pattern:";
    ask.title = "Pattern Name";
    const std::optional<std::string> name = CurrentPrompter().Input(ask);
    // No value means the prompt was cancelled, and nothing is added. The wait cursor is set only
    // after this, so it does not show during typing.
    if (!name) return;
    setCursor(Qt::WaitCursor);
    const AddOutcome out = AddResidualToDatabase(data_, *database_, *name, frmOptionsInstance().optdSp.Option(),
                                                 Prefs().PeakThreshold);
    unsetCursor();
    // An empty recordName marks failure and error holds the reason; success gives no message.
    if (out.recordName.empty()) MsgBox(out.error);
}

// Adds the calculated pattern without asking for a name; the edition name is passed along instead.
void frmResidual::cmdAddCalctoDB_Click() {
    if (!database_) return;
    setCursor(Qt::WaitCursor);
    const AddOutcome out = AddCalculatedToDatabase(data_, *database_, EditionName());
    unsetCursor();
    if (out.recordName.empty()) MsgBox(out.error);
}

void frmResidual::cmdClose_Click() { accept(); }

// Returns the upper graph to its full view, then gives the lower one the x range of the upper
// graph's second series and its fixed height. With fewer than two series the lower bounds stay as
// they are.
void frmResidual::itmZoomOut_Click() {
    Graph1->ShowFullView();
    if (Graph1->SeriesCount() >= 2)
        Graph3->SetBounds(Graph1->SeriesStartAngle(2), 1.1f, Graph1->SeriesEndAngle(2), -1.1f);
    Graph3->Draw();
}

// The y range is shared too: dragging between 0.6 and 0.2 in the upper graph also limits the lower
// one to those heights, until Reset View restores 1.1 to -1.1.
void frmResidual::GraphDrag(float x, float y, float xend, float yend) {
    Graph1->SetBounds(x, y, xend, yend);
    Graph3->SetBounds(x, y, xend, yend);
}

}  // namespace trov::app
