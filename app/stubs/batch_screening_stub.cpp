/*
 * Keeps one placeholder window for pre-screening. ShowUnlimited replaces it if it was unloaded,
 * shows it and counts the call, while LoadedUnlimited looks without creating.
 */
#include "app/stubs/batch_screening_stub.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"

namespace trov::app {

namespace {
QPointer<frmUnlimited> gUnlimited;
}  // namespace

frmUnlimited::frmUnlimited() {
    setObjectName("frmUnlimited");
    setWindowTitle("Pre-screen Data");
    lblStatus = new QLabel("Pre-screening of large datasets is not available in this version.", this);
    lblStatus->setObjectName("lblStatus");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
}

frmUnlimited& ShowUnlimited() {
    if (!gUnlimited || IsUnloaded(gUnlimited)) {
        gUnlimited = new frmUnlimited;
        MDIMain::Instance().ShowChild(gUnlimited);
    }
    gUnlimited->show();
    // Counts the first showing too, so a new window reads 1 here; a replacement starts again from
    // 0.
    ++gUnlimited->timesShown;
    return *gUnlimited;
}

frmUnlimited* LoadedUnlimited() { return gUnlimited && !IsUnloaded(gUnlimited) ? gUnlimited.data() : nullptr; }

}  // namespace trov::app
