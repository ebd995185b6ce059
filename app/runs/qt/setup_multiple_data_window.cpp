#include "app/runs/qt/setup_multiple_data_window.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/edition.h"
#include "app/options/qt/form_binder.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

const char* const kRows[] = {"chkShiftDataset", "chkSmoothDataset", "chkbgsubDataset", "chkAmorphDataset",
                             "chkCosmicRaysDatasets", "chkMaskRegionsDatasets", "chkSubRegionMasking", "chkTransform"};
const char* const kRowLabels[] = {"Label8", "Label7", "Label6", "Label5", "Label4", "Label3", "Label9", "Label11"};

}  // namespace

SetupMultipleDataWindow::SetupMultipleDataWindow(setupMultipleData& model, QWidget* parent)
    : QDialog(parent), model_(model), binder_(std::make_unique<FormBinder>(model)) {
    setObjectName("setupMultipleData");
    setWindowTitle(ToQString("Run " + AppTitle() + " on..."));
    setModal(true);
    FormBinder& b = *binder_;

    auto* datasets = new QHBoxLayout;
    for (int i = 0; i < kSetupDatasets; ++i) {
        auto* frame = static_cast<QGroupBox*>(b.Widget("Frame1", i));
        auto* grid = new QGridLayout(frame);
        grid->addWidget(new QLabel("Data type:"), 0, 0);
        grid->addWidget(b.Placed("Combo1", i), 0, 1, 1, 2);
        auto* data = static_cast<QLabel*>(b.Widget("lblDataLocation", i));
        data->setFrameShape(QFrame::Panel);
        data->setFrameShadow(QFrame::Sunken);
        grid->addWidget(data, 1, 0, 1, 3);
        grid->addWidget(b.Placed("cmdBrowseData", i), 2, 1);
        grid->addWidget(b.Placed("cmdGetDatabase", i), 2, 2);
        grid->addWidget(b.Placed("chkUseKnown", i, 30), 3, 0, 1, 3);
        auto* known = static_cast<QLabel*>(b.Widget("lblKnownLocation", i));
        known->setFrameShape(QFrame::Panel);
        known->setFrameShadow(QFrame::Sunken);
        grid->addWidget(known, 4, 0, 1, 3);
        grid->addWidget(b.Placed("cmdBrowseKnown", i), 5, 1);
        grid->addWidget(b.Placed("cmdNone", i), 5, 2);
        datasets->addWidget(frame);
        frames_.push_back(frame);
        if (i > 0) laterColumns_.push_back(frame);
    }
    datasets->addStretch(1);

    auto* advancedFrame = static_cast<QGroupBox*>(b.Widget("Frame4"));
    auto* advanced = new QGridLayout(advancedFrame);
    for (int r = 0; r < 8; ++r) {
        advanced->addWidget(b.Placed(kRowLabels[r]), r, 0);
        for (int i = 0; i < kSetupDatasets; ++i) {
            QWidget* box = b.Placed(kRows[r], i);
            advanced->addWidget(box, r, i + 1);
            if (i > 0) laterColumns_.push_back(box);
        }
    }

    auto* runChoice = new QHBoxLayout;
    runChoice->addWidget(b.Placed("Option2", 0));
    runChoice->addWidget(b.Placed("Option2", 1));
    runChoice->addStretch(1);

    auto* weightsFrame = static_cast<QGroupBox*>(b.Widget("Frame3"));
    auto* weights = new QGridLayout(weightsFrame);
    weights->addWidget(b.Placed("Label1"), 0, 0, 1, 4);
    for (int k = 0; k < 3; ++k) weights->addWidget(b.Placed("Option1", k), 1 + k, 0);
    for (int i = 0; i < kSetupDatasets; ++i) {
        weights->addWidget(b.Placed("lblDataset", i), 1 + i, 1);
        auto* weight = static_cast<QLineEdit*>(b.Widget("txtDatasetWeight", i));
        weight->setFixedWidth(TwipsToPixels(this, 700));
        weights->addWidget(weight, 1 + i, 2);
    }

    auto* imagesFrame = static_cast<QGroupBox*>(b.Widget("Frame2"));
    auto* images = new QGridLayout(imagesFrame);
    images->addWidget(b.Placed("chkUseKImages"), 0, 0, 1, 2);
    images->addWidget(b.Placed("lblSampleImageLocation"), 1, 0);
    images->addWidget(b.Placed("cmdBrowseImages"), 1, 1);

    auto* lower = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(advancedFrame);
    left->addLayout(runChoice);
    left->addWidget(b.Placed("chkIncludeKnowns"));
    left->addWidget(b.Placed("chkSaltScreen"));
    left->addWidget(imagesFrame);
    lower->addLayout(left);
    lower->addWidget(weightsFrame, 0, Qt::AlignTop);
    lower->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(b.Placed("cmdCancel"));
    buttons->addWidget(b.Placed("cmdOK"));
    static_cast<QPushButton*>(b.Widget("cmdOK"))->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(datasets);
    layout->addLayout(lower);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // OK and Cancel end the showing once the model has hidden itself.
    b.Intercept("cmdOK", [this] { accept(); });
    b.Intercept("cmdCancel", [this] { reject(); });
    for (int k = 0; k < 2; ++k)
        connect(static_cast<QAbstractButton*>(b.Widget("Option2", k)), &QAbstractButton::clicked, this,
                [this] { Arrange(); });
    b.Refresh();
    Arrange();
}

SetupMultipleDataWindow::~SetupMultipleDataWindow() { binder_.reset(); }

void SetupMultipleDataWindow::Arrange() {
    const bool single = model_.Option2(0).Option();
    for (QWidget* w : laterColumns_) w->setVisible(!single);
    // Four columns share the wide window; data set A alone fills the narrow one.
    for (QWidget* frame : frames_) frame->setFixedWidth(TwipsToPixels(this, single ? 6300 : 3100));
    setFixedSize(TwipsToPixels(this, model_.layout.width), TwipsToPixels(this, model_.layout.height));
}

void SetupMultipleDataWindow::accept() {
    model_.cmdOK_Click();
    if (!model_.doneCancel) QDialog::accept();
}

void SetupMultipleDataWindow::reject() {
    model_.cmdCancel_Click();
    QDialog::reject();
}

}  // namespace trov::app
