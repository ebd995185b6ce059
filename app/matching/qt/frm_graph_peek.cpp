/*
 * Overlays a sample and a reference in a modal window narrowed to one peak, and tells the caller
 * whether to go on. ShowPeakOverlay builds a new form, finds the x range, adds the two series,
 * sets the view and runs the dialog. The buttons report back through the text of a hidden line
 * edit, which is read after the dialog has ended.
 */
#include "app/matching/qt/frm_graph_peek.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/matching/qt/companion_controls.h"
#include "app/matching/residual.h"
#include "graph/graph.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

using companion::Button;
using companion::Label;

constexpr std::int32_t kLightBlue = 0xFF0000;  // 0x00BBGGRR
// Red is the low byte in this order.
constexpr std::int32_t kLightRed = 0x0000FF;

// Prefers the processed profile and falls back to the plain one when the processed value is Null
// or Empty. The plot and the index conversion both use it, so window indices refer to the same
// points that are drawn.
Variant Profile(const Pattern& p) {
    Variant v = p.ProcessedProfile();
    if (v.deref().isNull() || v.deref().isEmpty()) v = p.profile();
    return v;
}

}  // namespace

frmGraphPeek::frmGraphPeek(QWidget* parent) : QDialog(parent) {
    setObjectName("frmGraphPeek");
    setWindowTitle("Single Peak Viewer");
    setModal(true);

    Graph1 = new trov::graph::Graph(this);
    Graph1->setObjectName("Graph1");
    Graph1->AllowDrags(false);
    Graph1->Title("");
    Graph1->Highlited(true);
    Graph1->FastDraw(false);
    Graph1->setMinimumSize(480, 300);
    Label4 = Label(this, "Label4", "Blue: Database");
    Label3 = Label(this, "Label3", "Red: Sample");
    Label2 = Label(this, "Label2", "Results:");
    lblInfo = Label(this, "lblInfo", "info text here");
    lblInfo->setMinimumWidth(170);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdClose = Button(this, "cmdClose", "Next Peak...");
    cmdCancel = Button(this, "cmdCancel", "Cancel");
    // The starting text is neither button's word, so a window closed in another way does not count
    // as cancelled.
    Results = new QLineEdit("Text1", this);
    Results->setObjectName("Results");
    Results->hide();
    Label5 = Label(this, "Label5", "No. of peaks matched:");
    lbltotalnumpks = Label(this, "lbltotalnumpks", "1");
    Label6 = Label(this, "Label6", "out of a possible ");
    lblNumPks = Label(this, "lblNumPks", "1");
    for (QLabel* hidden : {Label5, lbltotalnumpks, Label6, lblNumPks}) hidden->hide();

    auto* side = new QVBoxLayout;
    side->addWidget(Label4);
    side->addWidget(Label3);
    side->addSpacing(12);
    side->addWidget(Label2);
    side->addWidget(lblInfo);
    side->addStretch();
    side->addWidget(cmdClose);
    side->addWidget(cmdCancel);
    auto* page = new QHBoxLayout(this);
    page->addWidget(Graph1, 1);
    page->addLayout(side);

    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// The word is written before hiding, because hiding a modal dialog ends its exec call and the
// caller reads the text next.
void frmGraphPeek::cmdClose_Click() {
    Results->setText("Close");
    hide();
}

void frmGraphPeek::cmdCancel_Click() {
    Results->setText("Cancel");
    hide();
}

int ShowPeakOverlay(const Pattern& sample, std::int32_t left, std::int32_t right, const Pattern& reference,
                    const std::string& info, std::int16_t compared, std::int16_t peakNumber, QWidget* parent,
                    std::optional<std::pair<float, float>> xRange) {
    frmGraphPeek w(parent);
    // Each step is skipped when it fails; the window is shown in every case.
    float xL = 0.0f, xR = 0.0f;
    bool haveRange = false;
    try {
        // A given range is used as it stands; left and right are then ignored.
        if (xRange) {
            xL = xRange->first;
            xR = xRange->second;
        } else {
            const Variant a = Profile(sample);
            xL = sample.IndexToAngle(left, a);
            xR = sample.IndexToAngle(right, a);
        }
        // Set last, so an index conversion that throws halfway leaves no half-filled range to be
        // applied.
        haveRange = true;
    } catch (...) {
    }
    try {
        const std::int16_t b = w.Graph1->NewSeries();
        w.Graph1->SetData(b, Profile(reference), reference.StartAngle(), reference.EndAngle());
        w.Graph1->SeriesColor(b, kLightBlue);
    } catch (...) {
    }
    try {
        const std::int16_t a = w.Graph1->NewSeries();
        // Only the sample passes an x scale, the reciprocal of its display factor: a factor of 2
        // would give 0.5.
        w.Graph1->SetData(a, Profile(sample), sample.StartAngle(), sample.EndAngle(), false,
                          1.0f / DisplayScaleFactor(sample));
        w.Graph1->SeriesColor(a, kLightRed);
    } catch (...) {
    }
    try {
        // Narrows x alone: the graph's current top and bottom are handed back unchanged, which is
        // why this follows both SetData calls. Without a range the graph keeps its own bounds.
        if (haveRange) w.Graph1->SetBounds(xL, w.Graph1->GetTop(), xR, w.Graph1->GetBottom());
        w.Graph1->Draw();
    } catch (...) {
    }
    // The info text may carry CR LF line ends; the label gets plain LF.
    w.lblInfo->setText(ToQString(info).replace("\r\n", "\n"));
    w.lblNumPks->setText(QString::number(compared));
    w.lbltotalnumpks->setText(QString::number(peakNumber));
    w.exec();
    // Both buttons merely hide the dialog, so exec's result cannot tell them apart and the text
    // decides. Anything but "Cancel" gives 0.
    return w.Results->text() == "Cancel" ? 1 : 0;
}

}  // namespace trov::app
