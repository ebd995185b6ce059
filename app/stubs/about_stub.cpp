/*
 * Builds a small dialog from the running edition's title and version, with a single OK button that
 * accepts and so ends it. The label and button box are children of the dialog and are deleted with
 * it.
 */
#include "app/stubs/about_stub.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/core/edition.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle("About " + ToQString(AppTitle()));
    auto* label = new QLabel(ToQString(AppTitle() + " " + AppVersion()), this);
    label->setObjectName("lblTitle");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(buttons);
}

}  // namespace trov::app
