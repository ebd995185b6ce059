/*
 * Builds the report options form in code and records in doneCancel how it was left, beside the
 * radio buttons and check boxes that hold the choices. Both buttons lead to click handlers that
 * set the flag before they close the dialog. The overridden reject() sends Escape and the frame's
 * close through the Cancel handler, so those ways out set the flag too.
 */
#include "app/results/frm_zt_report_opts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trov::app {

frmZTreportOpts::frmZTreportOpts(QWidget* parent) : QDialog(parent) {
    setObjectName("frmZTreportOpts");
    setWindowTitle("Report Writer Options");
    auto* column = new QVBoxLayout(this);
    Label1 = new QLabel("Please select from the following options for the automatically generated report:", this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    column->addWidget(Label1);
    Frame1 = new QGroupBox("Options", this);
    Frame1->setObjectName("Frame1");
    auto* options = new QVBoxLayout(Frame1);
    opt1_0 = new QRadioButton("Summary Report", Frame1);
    opt1_0->setObjectName("opt1_0");
    // Both radio buttons have Frame1 as parent, which makes Qt treat them as one exclusive group:
    // checking one clears the other.
    opt1_0->setChecked(true);
    opt1_1 = new QRadioButton("Detailed Report", Frame1);
    opt1_1->setObjectName("opt1_1");
    chk1 = new QCheckBox("Include graphics output in report", Frame1);
    chk1->setObjectName("chk1");
    chk1->setChecked(true);
    chk2 = new QCheckBox("Include detailed sample preparation information in report", Frame1);
    chk2->setObjectName("chk2");
    chk2->setChecked(true);
    // The list's type is spelled out because the pointers are of two classes, from which a plain
    // braced list could not deduce a common type.
    for (QWidget* w : std::initializer_list<QWidget*>{opt1_0, opt1_1, chk1, chk2}) options->addWidget(w);
    column->addWidget(Frame1);
    Label2 = new QLabel("N.B. After clicking OK, the screen may flicker while graphics are generated and "
                        "screenshots taken. Please be patient and wait for the completion message before "
                        "proceeding.",
                        this);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);
    column->addWidget(Label2);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    column->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    resize(460, 280);
}

void frmZTreportOpts::cmdOK_Click() {
    doneCancel = false;
    QDialog::accept();
}

void frmZTreportOpts::cmdCancel_Click() {
    doneCancel = true;
    // The base class is named on purpose: a plain reject() would reach the override below, which
    // calls this handler again without end.
    QDialog::reject();
}

void frmZTreportOpts::reject() { cmdCancel_Click(); }

}  // namespace trov::app
