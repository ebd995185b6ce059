/*
 * Holds a sample, its database and its index, and shows the sample's chemical name. OnClose runs
 * from the destructor, so it fires when the window is deleted, not when it is merely hidden.
 */
#include "app/stubs/match_window_stub.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace trov::app {

frmMatch::frmMatch(QWidget* parent) : QWidget(parent) {
    setObjectName("frmMatch");
    setWindowTitle("Pattern Matching");
    lblSample = new QLabel(this);
    lblSample->setObjectName("lblSample");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSample);
}

frmMatch::~frmMatch() {
    if (OnClose) OnClose();
}

void frmMatch::setDataSources(std::shared_ptr<Pattern>& sampleIn, std::shared_ptr<DataArchive>& databaseIn,
                              short& index) {
    sample = sampleIn ? sampleIn : std::make_shared<Pattern>();
    database = databaseIn;
    sampleIndex = index;
    // The Pattern is shared, so a default added here also appears in the caller's sample.
    if (sample->item("Scale Factor").isNull()) sample->item("Scale Factor", Variant::I2(1));
    lblSample->setText("Matching is not available in this version.\n" + ToQString(sample->ChemicalName()));
}

}  // namespace trov::app
