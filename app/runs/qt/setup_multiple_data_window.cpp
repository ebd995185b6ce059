/*
 * Builds the dialog over a setupMultipleData model: a column of controls for each data set, a grid
 * of processing rows, the weights and the sample images. The constructor takes the model's
 * controls from the FormBinder by name and index and puts them into layouts; what depends on the
 * single or multiple choice is left to Arrange, which runs again on each click of that choice. OK
 * and Cancel pass through accept and reject to the model, and the model's own hiding ends the
 * dialog too. The widget pointers kept as members own nothing.
 */
#include "app/runs/qt/setup_multiple_data_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/options/qt/form_binder.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// Paired by index with kRowLabels: entry r of both goes into grid row r. The loop that places them
// runs to 8, so a row added to one array needs its partner in the other and a new loop bound.
const char* const kRows[] = {"chkShiftDataset", "chkSmoothDataset", "chkbgsubDataset", "chkAmorphDataset",
                             "chkCosmicRaysDatasets", "chkMaskRegionsDatasets", "chkSubRegionMasking", "chkTransform"};
const char* const kRowLabels[] = {"Label8", "Label7", "Label6", "Label5", "Label4", "Label3", "Label9", "Label11"};

}  // namespace

// Order matters here: the binder hands out the controls, the layouts and the pointer lists are
// filled from them, and only then can Refresh and Arrange run, since Arrange walks columns_,
// frames_, laterColumns_ and movable_.
SetupMultipleDataWindow::SetupMultipleDataWindow(setupMultipleData& model, QWidget* parent)
    : QDialog(parent), model_(model), binder_(std::make_unique<FormBinder>(model)) {
    setObjectName("setupMultipleData");
    setWindowTitle(ToQString(model.Caption()));
    setModal(true);
    // A model shown modally ends the window's loop by hiding itself.
    model_.OnHide([this] { QDialog::done(model_.doneCancel ? QDialog::Rejected : QDialog::Accepted); });
    FormBinder& b = *binder_;

    auto* datasets = new QHBoxLayout;
    for (int i = 0; i < kSetupDatasets; ++i) {
        auto* frame = static_cast<QGroupBox*>(b.Widget("Frame1", i));
        Column column;
        column.grid = new QGridLayout(frame);
        column.grid->setVerticalSpacing(TwipsToPixels(this, 45));
        auto* type = new QLabel("Data type:");
        type->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        column.grid->addWidget(type, 0, 0);
        auto* list = static_cast<QComboBox*>(b.Placed("Combo1", i));
        // The list fits its column beside its caption.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(6);
        type->setMinimumWidth(type->sizeHint().width());
        column.grid->addWidget(list, 0, 1, 1, 3);
        column.data = static_cast<QLabel*>(b.Widget("lblDataLocation", i));
        column.browseData = b.Placed("cmdBrowseData", i);
        column.getDatabase = b.Placed("cmdGetDatabase", i);
        column.useKnown = b.Placed("chkUseKnown", i, 30);
        column.known = static_cast<QLabel*>(b.Widget("lblKnownLocation", i));
        column.browseKnown = b.Placed("cmdBrowseKnown", i);
        column.none = b.Placed("cmdNone", i);
        for (QLabel* location : {column.data, column.known}) {
            location->setFrameShape(QFrame::Panel);
            location->setFrameShadow(QFrame::Sunken);
            location->setMinimumWidth(TwipsToPixels(this, 900));
            // With the width hint ignored, a long path in the label cannot widen the column beyond
            // the fixed width Arrange gives its frame.
            location->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        columns_.push_back(column);
        datasets->addWidget(frame);
        frames_.push_back(frame);
        // Data set A, index 0, is left out, so hiding laterColumns_ leaves its column in view. The
        // check boxes of the processing rows join the same list below.
        if (i > 0) laterColumns_.push_back(frame);
    }
    datasets->addStretch(1);

    auto* advancedFrame = static_cast<QGroupBox*>(b.Widget("Frame4"));
    auto* advanced = new QGridLayout(advancedFrame);
    advanced->setVerticalSpacing(TwipsToPixels(this, 30));
    for (int r = 0; r < 8; ++r) {
        advanced->addWidget(b.Placed(kRowLabels[r]), r, 0);
        for (int i = 0; i < kSetupDatasets; ++i) {
            QWidget* box = b.Placed(kRows[r], i);
            advanced->addWidget(box, r, i + 1);
            if (i > 0) laterColumns_.push_back(box);
        }
    }

    // Column 1 stays empty here; Arrange fills it with two of the movable_ boxes in the narrow
    // window. The stretch on column 2 keeps both columns to the left.
    runChoice_ = new QGridLayout;
    runChoice_->setVerticalSpacing(TwipsToPixels(this, 30));
    runChoice_->addWidget(b.Placed("Option2", 0), 0, 0);
    runChoice_->addWidget(b.Placed("Option2", 1), 1, 0);
    runChoice_->setColumnStretch(2, 1);

    auto* weightsFrame = static_cast<QGroupBox*>(b.Widget("Frame3"));
    auto* weights = new QGridLayout(weightsFrame);
    weights->addWidget(b.Placed("Label1"), 0, 0, 1, 4);
    for (int k = 0; k < 3; ++k) weights->addWidget(b.Placed("Option1", k), 1 + k, 0);
    // Row 0 holds the caption, so data set i stands in row i + 1, beside the three Option1 buttons
    // in rows 1 to 3.
    for (int i = 0; i < kSetupDatasets; ++i) {
        weights->addWidget(b.Placed("lblDataset", i), 1 + i, 1);
        auto* weight = static_cast<QLineEdit*>(b.Widget("txtDatasetWeight", i));
        weight->setFixedWidth(TwipsToPixels(this, 700));
        weights->addWidget(weight, 1 + i, 2);
    }

    auto* imagesFrame = static_cast<QGroupBox*>(b.Widget("Frame2"));
    auto* images = new QGridLayout(imagesFrame);
    images->addWidget(b.Placed("chkUseKImages"), 0, 0, 1, 2);
    auto* imagesFolder = static_cast<QLabel*>(b.Widget("lblSampleImageLocation"));
    imagesFolder->setFrameShape(QFrame::Panel);
    imagesFolder->setFrameShadow(QFrame::Sunken);
    imagesFolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    images->addWidget(imagesFolder, 1, 0);
    images->addWidget(b.Placed("cmdBrowseImages"), 1, 1);
    images->setColumnStretch(0, 1);

    // The run-wide boxes and the images follow the processing rows in the narrow window and
    // stand under the weights in the wide one.
    movable_ = {b.Placed("chkIncludeKnowns"), b.Placed("chkSaltScreen"), imagesFrame};
    auto* lower = new QHBoxLayout;
    left_ = new QVBoxLayout;
    left_->setSpacing(TwipsToPixels(this, 60));
    left_->addWidget(advancedFrame);
    left_->addLayout(runChoice_);
    // This stretch, like the one ending right_, must stay the last item: Arrange inserts at
    // count() - 1, which means just before it.
    left_->addStretch(1);
    right_ = new QVBoxLayout;
    right_->addWidget(weightsFrame);
    right_->addStretch(1);
    lower->addLayout(left_);
    lower->addLayout(right_);
    lower->addStretch(1);

    // OK and Cancel stand where the layout's twips put them; the rows above leave their room.
    for (const char* name : {"cmdOK", "cmdCancel"}) {
        // The buttons are children of the window but in no layout, so a layout pass does not undo
        // the positions Arrange gives them with move().
        QWidget* button = b.Widget(name);
        button->setParent(this);
        button->setFixedSize(TwipsToPixels(this, 1215), TwipsToPixels(this, 375));
    }
    static_cast<QPushButton*>(b.Widget("cmdOK"))->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(TwipsToPixels(this, 60));
    layout->setContentsMargins(TwipsToPixels(this, 120), TwipsToPixels(this, 90), TwipsToPixels(this, 120), 0);
    layout->addLayout(datasets);
    layout->addLayout(lower, 1);
    // Keeps the bottom strip free for the two buttons: 500 twips are about 33 pixels at 96 dpi,
    // against a button height of 375 twips, or 25 pixels.
    layout->addSpacing(TwipsToPixels(this, 500));

    // OK and Cancel end the showing once the model has hidden itself.
    b.Intercept("cmdOK", [this] { accept(); });
    b.Intercept("cmdCancel", [this] { reject(); });
    for (int k = 0; k < 2; ++k)
        connect(static_cast<QAbstractButton*>(b.Widget("Option2", k)), &QAbstractButton::clicked, this,
                [this] { Arrange(); });
    // The controls take the model's values first; Arrange then reads the single or multiple choice
    // from the model, not from the buttons, so the model must already hold a click's new state
    // when Arrange runs.
    b.Refresh();
    Arrange();
}

// The model outlives the window, and its hide callback captures this, so it is cleared first. The
// binder goes while the child widgets still exist, because Qt deletes those later, in the base
// class destructor.
SetupMultipleDataWindow::~SetupMultipleDataWindow() {
    model_.OnHide(nullptr);
    binder_.reset();
}

void SetupMultipleDataWindow::Arrange() {
    const bool single = model_.Option2(0).Option();
    for (QWidget* w : laterColumns_) w->setVisible(!single);
    // The wide column of a single data set puts each location beside its buttons; the narrow
    // ones put the buttons under it.
    for (const Column& c : columns_) {
        // Each control leaves its old cell before it gets a new one, as the two arrangements use
        // different rows and spans. Removing it from the layout neither deletes nor hides it. The
        // type caption and list in row 0 stay put.
        for (QWidget* w : {static_cast<QWidget*>(c.data), c.browseData, c.getDatabase, c.useKnown,
                           static_cast<QWidget*>(c.known), c.browseKnown, c.none})
            c.grid->removeWidget(w);
        if (single) {
            c.grid->addWidget(c.data, 1, 0, 1, 2);
            c.grid->addWidget(c.browseData, 1, 2);
            c.grid->addWidget(c.getDatabase, 1, 3);
            c.grid->addWidget(c.useKnown, 2, 0, 1, 4);
            c.grid->addWidget(c.known, 3, 0, 1, 2);
            c.grid->addWidget(c.browseKnown, 3, 2);
            c.grid->addWidget(c.none, 3, 3);
        } else {
            // Here the location spans all four columns and its buttons take the next row, so the
            // controls reach down to row 5 instead of row 3.
            c.grid->addWidget(c.data, 1, 0, 1, 4);
            c.grid->addWidget(c.browseData, 2, 2);
            c.grid->addWidget(c.getDatabase, 2, 3);
            c.grid->addWidget(c.useKnown, 3, 0, 1, 4);
            c.grid->addWidget(c.known, 4, 0, 1, 4);
            c.grid->addWidget(c.browseKnown, 5, 2);
            c.grid->addWidget(c.none, 5, 3);
        }
        for (int row = 0; row < 6; ++row) c.grid->setRowStretch(row, 0);
    }
    // Four columns share the wide window; data set A alone fills the narrow one.
    for (QWidget* frame : frames_) frame->setFixedWidth(TwipsToPixels(this, single ? 6300 : 3100));
    // Taking a widget out of a layout that does not hold it does nothing, so there is no need to
    // know where the last arrangement put it.
    for (QWidget* w : movable_) {
        runChoice_->removeWidget(w);
        left_->removeWidget(w);
        right_->removeWidget(w);
    }
    if (single) {
        // Beside the single/multiple choice, the images under them.
        runChoice_->addWidget(movable_[0], 0, 1);
        runChoice_->addWidget(movable_[1], 1, 1);
        left_->insertWidget(left_->count() - 1, movable_[2]);
    } else {
        // Inserting before the stretch each time keeps the order of movable_: with the weights and
        // the stretch in right_, the first goes to index 1, the next to 2, the images to 3.
        for (QWidget* w : movable_) right_->insertWidget(right_->count() - 1, w);
    }
    const SetupLayout& at = model_.layout;
    binder_->Widget("cmdOK")->move(TwipsToPixels(this, at.okLeft), TwipsToPixels(this, at.okTop));
    binder_->Widget("cmdCancel")->move(TwipsToPixels(this, at.cancelLeft), TwipsToPixels(this, at.cancelTop));
    // A fixed size keeps the user and the layouts from resizing the window away from the button
    // positions just set.
    setFixedSize(TwipsToPixels(this, at.width), TwipsToPixels(this, at.height));
}

// The model handles the click before the dialog may end. If doneCancel is set afterwards, nothing
// is accepted here, and the dialog closes only if the model hides itself, then as rejected.
void SetupMultipleDataWindow::accept() {
    model_.cmdOK_Click();
    if (!model_.doneCancel) QDialog::accept();
}

// The Cancel button, Escape and the close box meet here, so the model hears of the cancel
// whichever was used. Unlike accept, the dialog then ends without a condition.
void SetupMultipleDataWindow::reject() {
    model_.cmdCancel_Click();
    QDialog::reject();
}

}  // namespace trov::app
