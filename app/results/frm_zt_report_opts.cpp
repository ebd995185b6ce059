#include "app/results/frm_zt_report_opts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trov::app {

frmZTreportOpts::frmZTreportOpts(QWidget* parent) : QDialog(parent) {
    setObjectName("frmZTreportOpts");
    setWindowTitle("Report Writer Options");
    auto* column = new QVBoxLayout(this);
    auto* intro = new QLabel("Please select from the following options for the automatically generated report:", this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    opt1_0 = new QRadioButton("Summary Report", this);
    opt1_0->setObjectName("opt1_0");
    opt1_0->setChecked(true);
    opt1_1 = new QRadioButton("Detailed Report", this);
    opt1_1->setObjectName("opt1_1");
    chk1 = new QCheckBox("Include graphics output in report", this);
    chk1->setObjectName("chk1");
    chk1->setChecked(true);
    chk2 = new QCheckBox("Include detailed sample preparation information in report", this);
    chk2->setObjectName("chk2");
    chk2->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{opt1_0, opt1_1, chk1, chk2}) column->addWidget(w);
    auto* note = new QLabel("N.B. After clicking OK, the screen may flicker while graphics are generated and "
                            "screenshots taken. Please be patient and wait for the completion message before "
                            "proceeding.",
                            this);
    note->setWordWrap(true);
    column->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("cmdOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cmdCancel");
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        doneCancel = false;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        doneCancel = true;
        reject();
    });
    resize(460, 260);
}

}  // namespace trov::app
