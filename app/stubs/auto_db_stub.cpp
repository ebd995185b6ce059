#include "app/stubs/auto_db_stub.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

AutoDB::AutoDB(QWidget* parent) : QWidget(parent) {
    setObjectName("AutoDB");
    setWindowTitle("Automatic Analysis");
    startedMode_ = MDIMainValues().mode;
    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setText("Automatic runs are not available in this version (mode " + ToQString(startedMode_) + ").");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
}

AutoDB* ShowNewAutoDB() {
    auto* window = new AutoDB;
    MDIMain::Instance().ShowChild(window);
    return window;
}

}  // namespace trov::app
