/*
 * Builds a dialog whose two buttons record the answer in doneCancel and then hide it. Hiding ends
 * a modal exec() without an accept or reject, so the caller has to read doneCancel, not the
 * dialog's result code. A new dialog dismissed by its close box still holds the initial true.
 */
#include "app/stubs/bg_options_stub.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace trov::app {

frmBGOptions::frmBGOptions(QWidget* parent) : QDialog(parent) {
    setObjectName("frmBGOptions");
    setWindowTitle("Background Subtraction Options");
    auto* text = new QLabel("The background subtraction parameters cannot be changed in this version.", this);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        doneCancel = false;
        hide();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        doneCancel = true;
        hide();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
}

}  // namespace trov::app
