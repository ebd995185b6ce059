/*
 * Subtracts one pattern from another and shows the result in a modal window that lives for a
 * single call. PlotPatternDifference computes the values first, then fills the labels, the graph
 * and the form's own copy of the data, and blocks until the user closes the window. Export formats
 * that copy, while print works from the graph, so both have to be filled before the window is run.
 */
#include "app/matching/qt/frm_difference.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/patterns_at_one_x.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/matching/number_text.h"
#include "app/matching/qt/companion_controls.h"
#include "app/matching/qt/export_dialog.h"
#include "app/options/current_options.h"
#include "graph/graph.h"
#include "platform/prompter.h"
#include "platform/qt/print_rich_text.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

using companion::Button;
using companion::Label;

// Blue is the high byte in this order, so 0xFF0000 is blue and not red.
constexpr std::int32_t kLightBlue = 0xFF0000;  // 0x00BBGGRR

// Gives the name shown for a pattern: the file name or the chemical name, as the preference says.
// A chemical name of "(Unknown)" is replaced by the file name, and whichever is chosen goes
// through GetFileNamePart.
std::string DisplayName(const Pattern& p) {
    std::string name = Prefs().UseFilenameForDisplay ? p.fileName() : p.ChemicalName();
    if (name == "(Unknown)") name = p.fileName();
    return GetFileNamePart(name);
}

}  // namespace

frmDifference::frmDifference(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDifference");
    setWindowTitle("Difference");
    setModal(true);

    Frame1 = new QGroupBox("Difference Spectrum of:", this);
    Frame1->setObjectName("Frame1");
    Label2 = Label(Frame1, "Label2", "Test Pattern:");
    lblPatname = Label(Frame1, "lblPatname", "lblPatName");
    Label3 = Label(Frame1, "Label3", "Database Pattern:");
    lblDBPatName = Label(Frame1, "lblDBPatName", "DBPatName");
    Label4 = Label(Frame1, "Label4", "(shown as ");
    // PlotPatternDifference parses this caption back into a number, with '.' as the decimal sign,
    // to decide whether to replace it. Text that does not parse counts as -1 there.
    lblPercent = Label(Frame1, "lblPercent", "100.0");
    Label6 = Label(Frame1, "Label6", "% of total pattern)");
    lblIdx = Label(Frame1, "lblIdx", " ");
    lblIdx->hide();
    lblCorrelation = Label(this, "lblCorrelation", "");
    lblR2 = Label(this, "lblR2", "");
    // Both statistics stay hidden unless PlotPatternDifference fills them, which it does in one
    // edition only.
    lblCorrelation->hide();
    lblR2->hide();
    Graph1 = new trov::graph::Graph(this);
    Graph1->setObjectName("Graph1");
    Graph1->AllowDrags(false);
    Graph1->Title("");
    Graph1->Highlited(true);
    Graph1->FastDraw(false);
    Graph1->setMinimumSize(560, 300);
    cmdExport = Button(this, "cmdExport", "&Export...");
    cmdPrint = Button(this, "cmdPrint", "&Print...");
    cmdClose = Button(this, "cmdClose", "&Close");

    auto* names = new QGridLayout(Frame1);
    names->addWidget(Label2, 0, 0);
    names->addWidget(lblPatname, 0, 1, 1, 2);
    names->addWidget(Label3, 1, 0);
    names->addWidget(lblDBPatName, 1, 1);
    auto* percent = new QHBoxLayout;
    percent->setSpacing(0);
    percent->addWidget(Label4);
    percent->addWidget(lblPercent);
    percent->addWidget(Label6);
    names->addLayout(percent, 1, 2);
    names->setColumnStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);
    buttons->addStretch();
    auto* head = new QHBoxLayout;
    head->addWidget(Frame1, 1);
    head->addLayout(buttons);
    auto* stats = new QHBoxLayout;
    stats->addWidget(lblCorrelation);
    stats->addSpacing(12);
    stats->addWidget(lblR2);
    stats->addStretch();
    auto* page = new QVBoxLayout(this);
    page->addLayout(head);
    page->addLayout(stats);
    page->addWidget(Graph1, 1);

    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

// Stores a copy, so an export does not depend on the caller's data staying alive. The graph
// receives only its drawing speed here; its series is set separately by PlotPatternDifference.
void frmDifference::SetPattern(const DifferenceData& data) {
    data_ = data;
    Graph1->FastDraw(frmOptionsInstance().optFast.Option());
}

void frmDifference::cmdExport_Click() {
    // Only this edition passes 100 to the text builder; the others pass 1, which leaves a
    // multiplied value as it is.
    const float xFactor = EditionName() == "TROV-1D VCD" ? 100.0f : 1.0f;
    // There is a single filter entry, so the index handed to the callback is ignored.
    ExportThroughDialog(ExportRequest("Text Files (*.txt)|*.txt", 1), {".txt"},
                        [this, xFactor](int) { return DifferenceFileText(data_, xFactor); });
}

void frmDifference::cmdPrint_Click() {
    try {
        PrintRequest request;
        request.title = "Print";
        request.initial.orientation = 2;
        request.minPage = request.maxPage = 1;
        request.allowPageRange = false;
        request.initial.fromPage = request.initial.toPage = 1;
        const std::optional<PrintChoice> choice = CurrentPrompter().Print(request);
        // No choice means the user backed out, which ends the command without a message.
        if (!choice) return;
        QPrinter& printer = trov::graph::Graph::Printer();
        ApplyPrintChoice(printer, *choice);
        // Set after the choice has been applied, so the page is landscape whatever orientation the
        // choice brought.
        printer.setPageOrientation(QPageLayout::Landscape);
        Graph1->PrintGraph();
    } catch (...) {
        // A print that fails ends silently.
    }
}

// Ends the exec call in PlotPatternDifference, which then returns 1.
void frmDifference::cmdClose_Click() { accept(); }

int PlotPatternDifference(const Pattern& first, const Pattern& second, float secondFactor, float share,
                          std::int32_t recordNumber, float xScale, QWidget* parent) {
    // Computed before the form is built, so ranges without overlap return 0 and no window appears.
    const std::optional<DifferenceData> d = PatternDifference(first, second, secondFactor);
    if (!d) return 0;
    // The difference stands at the first pattern's x when the two were stored with different factors.
    if (StoredFactor(first) != StoredFactor(second)) xScale = 1.0f / DisplayScaleFactor(first);
    frmDifference w(parent);
    const char sep = UserSeparator();
    // A factor equal to the label's own number keeps "100.0".
    if (NumberFromText(FromQString(w.lblPercent->text()), '.').value_or(-1.0) != static_cast<double>(secondFactor))
        w.lblPercent->setText(ToQString(SingleText(share * 100.0f, sep)));
    // Each name has its own try: one that throws leaves its label as constructed and does not stop
    // the other name or the plot.
    try {
        w.lblPatname->setText(ToQString(DisplayName(first)));
    } catch (...) {
    }
    try {
        w.lblDBPatName->setText(ToQString(DisplayName(second)));
    } catch (...) {
    }
    w.lblIdx->setText(QString::number(recordNumber));

    const std::int16_t s = w.Graph1->NewSeries();
    // Has to come before exec, since the export button reads the copy stored here.
    w.SetPattern(*d);
    const std::vector<double>& values = d->values;
    // The graph takes its points as a Variant, so the doubles are wrapped as a VT_R8 array; start
    // and end then place them along x.
    const Variant data =
        Variant::Array(SafeArray::FromValues(VT_R8, values.data(), static_cast<std::int32_t>(values.size())));
    w.Graph1->SetData(s, data, d->start, d->end, false, xScale);
    // The view runs from 1 at the top to -1 at the bottom, so zero lies in the middle whatever the
    // size of the differences.
    w.Graph1->SetBounds(d->start, 1.0f, d->end, -1.0f);
    w.Graph1->SeriesColor(s, kLightBlue);
    w.Graph1->Draw();

    // These figures compare the two shown profiles with each other, not the plotted difference,
    // and secondFactor does not enter into them.
    if (EditionName() == "TROV-1D VCD") {
        const CorrelationTexts texts = CorrelationLabels(SquaredCorrelation(ShownProfile(first), ShownProfile(second)), sep);
        w.lblCorrelation->setText(ToQString(texts.correlation));
        w.lblR2->setText(ToQString(texts.r2));
        w.lblCorrelation->show();
        w.lblR2->show();
    }
    // Blocks until the window is closed. The return value is 1 however that happens, because
    // exec's own result is not used.
    w.exec();
    return 1;
}

}  // namespace trov::app
