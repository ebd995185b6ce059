/*
 * Copies the mode, data type and re-run flag out of the shell's shared values as the window is
 * constructed, so later changes there do not alter what it reports. ShowNewAutoDB makes a window
 * on every call; ShowAutoDB keeps to one until that one is unloaded.
 */
#include "app/stubs/auto_db_stub.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {
// Becomes null when the widget is destroyed. An unloaded window may still exist as an object,
// hence the extra IsUnloaded test.
QPointer<AutoDB> gAutoDB;
}  // namespace

AutoDB::AutoDB(QWidget* parent) : QWidget(parent) {
    setObjectName("AutoDB");
    setWindowTitle("Automatic Analysis");
    startedMode_ = MDIMainValues().mode;
    startedDataType_ = MDIMainValues().ZT_DataType;
    startedRerun_ = Program().RerunAnalysis;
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

AutoDB* ShowAutoDB() {
    if (!gAutoDB || IsUnloaded(gAutoDB)) {
        gAutoDB = new AutoDB;
        MDIMain::Instance().ShowChild(gAutoDB);
    }
    gAutoDB->show();
    return gAutoDB;
}

AutoDB* LoadedAutoDB() { return gAutoDB && !IsUnloaded(gAutoDB) ? gAutoDB.data() : nullptr; }

}  // namespace trov::app
