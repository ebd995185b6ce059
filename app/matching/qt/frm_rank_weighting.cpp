/*
 * Asks the user for four rank weights and returns them as numbers. EditRankWeights drives the
 * sequence: it builds the dialog, fills the boxes, runs it modally and parses the texts once OK
 * has accepted them. The same parser, RankWeightsFromTexts, decides whether OK may close the
 * dialog, so confirmed texts have already been through it. doneOK carries the outcome from the
 * button handlers back to the caller.
 */
#include "app/matching/qt/frm_rank_weighting.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/matching/rank_weights.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace

// The widgets are created without a parent; installing the layouts on the dialog hands them over
// to it, and it then deletes them.
frmRankWeighting::frmRankWeighting(QWidget* parent) : QDialog(parent) {
    setObjectName("frmRankWeighting");
    setWindowTitle("Rank Weightings");
    setModal(true);
    lblPrompt = Named(new QLabel("Please enter the required weights for each test:"), "lblPrompt");
    weight1 = Named(new QLineEdit("0.5"), "weight1");
    weight2 = Named(new QLineEdit("0.5"), "weight2");
    weight3 = Named(new QLineEdit("0.5"), "weight3");
    weight4 = Named(new QLineEdit("0.5"), "weight4");
    cmdOK = Named(new QPushButton("OK"), "cmdOK");
    cmdCancel = Named(new QPushButton("Cancel"), "cmdCancel");
    cmdOK->setDefault(true);

    auto* grid = new QGridLayout;
    // This order must agree with SetTexts() and Texts(), where position 0 is Spearman and 3 is
    // Para Peaks; otherwise a weight would go to the wrong test.
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"Spearman:", weight1}, {"Parametric:", weight2}, {"Kol-Smir:", weight3}, {"Para Peaks:", weight4}};
    int row = 0;
    for (const auto& [caption, box] : rows) {
        auto* label = new QLabel(caption);
        label->setBuddy(box);
        box->setMaximumWidth(90);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    grid->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Texts are shown as given, without a numeric check; that waits until OK.
void frmRankWeighting::SetTexts(const std::array<std::string, 4>& texts) {
    QLineEdit* boxes[4] = {weight1, weight2, weight3, weight4};
    for (std::size_t k = 0; k < 4; ++k) boxes[k]->setText(QString::fromStdString(texts[k]));
}

std::array<std::string, 4> frmRankWeighting::Texts() const {
    return {weight1->text().toStdString(), weight2->text().toStdString(), weight3->text().toStdString(),
            weight4->text().toStdString()};
}

void frmRankWeighting::cmdOK_Click() {
    // The parsed weights are dropped here, as only their validity matters; EditRankWeights parses
    // the texts again after closing.
    if (!RankWeightsFromTexts(Texts())) {
        MsgBox(kRankWeightsNotNumeric);
        return;
    }
    doneOK = true;
    done(QDialog::Accepted);
}

void frmRankWeighting::cmdCancel_Click() {
    doneOK = false;
    done(QDialog::Rejected);
}

// cmdCancel_Click finishes through done(), so it does not come back to this override.
void frmRankWeighting::reject() { cmdCancel_Click(); }

// Gives nullopt after Cancel. The boxes can still be read after exec() returns, because the dialog
// object lives until the end of this function.
std::optional<MatchResult> EditRankWeights(QWidget* parent, const std::array<std::string, 4>& texts) {
    frmRankWeighting dialog(parent);
    dialog.SetTexts(texts);
    dialog.exec();
    if (!dialog.doneOK) return std::nullopt;
    return RankWeightsFromTexts(dialog.Texts());
}

}  // namespace trov::app
