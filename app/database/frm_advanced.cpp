/*
 * Builds a dialog of four text boxes and hands their contents out, unparsed, as one ManualValues.
 * The two buttons and the close box store an answer in done and hide the window. Cancel does not
 * put the earlier text back, so a caller has to look at done before it uses Values().
 * frmAdvancedInstance keeps the shared dialog alive between openings.
 */
#include "app/database/frm_advanced.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

QLineEdit* Box(QWidget* parent, const char* name) {
    auto* box = new QLineEdit("0.0000", parent);
    box->setObjectName(name);
    return box;
}

}  // namespace

frmAdvanced::frmAdvanced(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAdvanced");
    setWindowTitle("Manual");
    auto* intro = new QLabel("Please enter any known values:  (these override any calculated values)", this);
    auto* frame = new QGroupBox("Manual information entry:", this);
    txtDens = Box(frame, "txtDens");
    txtAbsCoeff = Box(frame, "txtAbsCoeff");
    txtCellVol = Box(frame, "txtCellVol");
    txtFormMass = Box(frame, "txtFormMass");
    auto* form = new QFormLayout(frame);
    form->addRow("Density:", txtDens);
    form->addRow("Linear Abs. Coeff:", txtAbsCoeff);
    form->addRow("Cell Volume:", txtCellVol);
    form->addRow("Formula Mass:", txtFormMass);

    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        done = 1;
        hide();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        done = 0;
        hide();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(frame);
    layout->addLayout(buttons);
}

ManualValues frmAdvanced::Values() const {
    // The braces fill ManualValues by position, so this order has to match the order of its
    // fields. A box nobody touched yields "0.0000".
    return {FromQString(txtDens->text()), FromQString(txtAbsCoeff->text()), FromQString(txtCellVol->text()),
            FromQString(txtFormMass->text())};
}

void frmAdvanced::closeEvent(QCloseEvent* event) {
    // The close box answers as Cancel does and keeps the dialog for the next opening.
    done = 0;
    // Ignoring the event stops Qt's own close handling, so hiding is all that happens.
    event->ignore();
    hide();
}

frmAdvanced& frmAdvancedInstance() {
    // The dialog has no parent to delete it, hence the connection to aboutToQuit, which needs an
    // existing application object. QPointer becomes null once the dialog is deleted.
    static QPointer<frmAdvanced> instance;
    if (!instance) {
        instance = new frmAdvanced;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, instance.data(),
                         &QObject::deleteLater);
    }
    return *instance;
}

}  // namespace trov::app
