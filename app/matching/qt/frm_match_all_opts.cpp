/*
 * Builds and runs the modal dialog that collects the tests, weights and highlight limit for
 * match-all. The constructor creates the widgets with placeholder texts, then Load() replaces
 * these with the values held by the options form. Ticking a test opens or closes its weight box.
 * OK hands the raw ticks and texts to ConfirmMatchAllOptions together with the shared
 * MatchAllOptions() record, and the dialog closes only if they are accepted. Cancel, Escape and
 * the window frame share one path that clears success in that record.
 */
#include "app/matching/qt/frm_match_all_opts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/options/current_options.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// Returns the pointer it was given, with its own type, so a widget can be created, named and
// assigned in one expression.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace

// success and highlt are references, so they must be bound here; a write to either one changes the
// record behind MatchAllOptions() and outlives the dialog.
frmMatchAllOpts::frmMatchAllOpts(QWidget* parent)
    : QDialog(parent), success(MatchAllOptions().success), highlt(MatchAllOptions().highlt) {
    setObjectName("frmMatchAllOpts");
    setWindowTitle("Match All Options");
    setModal(true);

    Frame1 = Named(new QGroupBox("Match Options", this), "Frame1");
    Label1 = Named(new QLabel("Please select the type of Match you wish to peform:", Frame1), "Label1");
    static const char* const kTests[4] = {"Spearman - with a weighting of", "Parametric - with a weighting of",
                                          "Kol-Smir - with a weighting of", "Para Peaks - with a weighting of"};
    // The four boxes must exist before the loop below, which reaches them through WeightBox(k).
    weight1 = Named(new QLineEdit("0.5", Frame1), "weight1");
    weight2 = Named(new QLineEdit("0.5", Frame1), "weight2");
    weight3 = Named(new QLineEdit("0.5", Frame1), "weight3");
    weight4 = Named(new QLineEdit("0.5", Frame1), "weight4");
    auto* tests = new QGridLayout(Frame1);
    tests->addWidget(Label1, 0, 0, 1, 2);
    // Row 0 holds the prompt, so test k sits in row k + 1: Para Peaks, k = 3, lands in row 4.
    for (int k = 0; k < 4; ++k) {
        Check1[static_cast<std::size_t>(k)] = Named(new QCheckBox(kTests[k], Frame1), "Check1");
        Check1[static_cast<std::size_t>(k)]->setProperty("index", k);
        WeightBox(k)->setMaximumWidth(70);
        tests->addWidget(Check1[static_cast<std::size_t>(k)], k + 1, 0);
        tests->addWidget(WeightBox(k), k + 1, 1);
        // clicked fires for the user's clicks but not for setChecked(), which is why Load() sets
        // the enabled state of the boxes itself.
        connect(Check1[static_cast<std::size_t>(k)], &QCheckBox::clicked, this, [this, k] { Check1_Click(k); });
    }
    tests->setColumnStretch(2, 1);

    Frame2 = Named(new QGroupBox("Display Options", this), "Frame2");
    Label2 = Named(new QLabel("Highlight any results", Frame2), "Label2");
    lblLessthan = Named(new QLabel(" better than:", Frame2), "lblLessthan");
    txtHighlight = Named(new QLineEdit("0.80", Frame2), "txtHighlight");
    txtHighlight->setMaximumWidth(70);
    auto* display = new QHBoxLayout(Frame2);
    display->addWidget(Label2);
    display->addWidget(lblLessthan);
    display->addWidget(txtHighlight);
    display->addStretch(1);

    cmdOK = Named(new QPushButton("OK", this), "cmdOK");
    cmdCancel = Named(new QPushButton("Cancel", this), "cmdCancel");
    cmdOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // Must come last, because it writes to the check boxes and line edits made above.
    Load();
}

// index must be 0 to 3 and is not checked; the order matches Check1.
QLineEdit* frmMatchAllOpts::WeightBox(int index) const {
    QLineEdit* const boxes[4] = {weight1, weight2, weight3, weight4};
    return boxes[index];
}

void frmMatchAllOpts::Load() {
    const frmOptions& o = frmOptionsInstance();
    // Only a stored value of exactly 1 ticks the box. The ticks have to be set before the second
    // loop, which reads them back to enable the weights.
    for (int k = 0; k < 4; ++k) Check1[static_cast<std::size_t>(k)]->setChecked(o.Check1(k).Check() == 1);
    txtHighlight->setText(ToQString(o.txtHighlight.Text()));
    const Control* weights[4] = {&o.weight1, &o.weight2, &o.weight3, &o.weight4};
    for (int k = 0; k < 4; ++k) {
        WeightBox(k)->setText(ToQString(weights[k]->Text()));
        WeightBox(k)->setEnabled(Check1[static_cast<std::size_t>(k)]->isChecked());
    }
}

std::array<int, 4> frmMatchAllOpts::Ticks() const {
    std::array<int, 4> ticks{};
    for (std::size_t k = 0; k < 4; ++k) ticks[k] = Check1[k]->isChecked() ? 1 : 0;
    return ticks;
}

// Reads the boxes whether enabled or not, so an unticked test still delivers its text; Ticks()
// tells which ones count.
std::array<std::string, 4> frmMatchAllOpts::WeightTexts() const {
    return {FromQString(weight1->text()), FromQString(weight2->text()), FromQString(weight3->text()),
            FromQString(weight4->text())};
}

void frmMatchAllOpts::Check1_Click(int index) {
    WeightBox(index)->setEnabled(Check1[static_cast<std::size_t>(index)]->isChecked());
}

// A refused entry shows the message and leaves the dialog open with the typed texts intact.
void frmMatchAllOpts::cmdOK_Click() {
    const MatchAllOptionsCheck check =
        ConfirmMatchAllOptions(Ticks(), WeightTexts(), FromQString(txtHighlight->text()), MatchAllOptions());
    if (!check.accepted) {
        MsgBox(check.message);
        return;
    }
    done(QDialog::Accepted);
}

void frmMatchAllOpts::cmdCancel_Click() {
    // The shared record keeps its value between showings, so a true left by an earlier run has to
    // be cleared here.
    success = false;
    done(QDialog::Rejected);
}

// Safe from recursion because cmdCancel_Click ends in done(), which does not call reject().
void frmMatchAllOpts::reject() { cmdCancel_Click(); }

}  // namespace trov::app
