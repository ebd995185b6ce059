/*
 * Builds a modal dialog that asks whether to process patterns and which steps to run. The
 * constructor creates the widgets, connects the signals and only then fills the boxes from the
 * preferences, so the handlers already see those first changes. cbxProcess governs the four step
 * boxes, which are enabled only while it is checked. The outcome leaves by two ways: mOK, set by
 * the two buttons, and Choices, which takes a snapshot of the boxes.
 */
#include "app/database/frm_import_options.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/settings.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace

frmImportOptions::frmImportOptions(QWidget* parent) : QDialog(parent) {
    setObjectName("frmImportOptions");
    setWindowTitle("Processing Options");
    setModal(true);
    lblPrompt = Named(new QLabel(this), "lblPrompt");
    lblPrompt->setWordWrap(true);
    cbxProcess = Named(new QCheckBox("Normalise intensities (required for matching)", this), "cbxProcess");
    frmOptions = Named(new QGroupBox("Options", this), "frmOptions");
    cbxBgSub = Named(new QCheckBox("Subtract Background", frmOptions), "cbxBgSub");
    cbxSmooth = Named(new QCheckBox("Smooth", frmOptions), "cbxSmooth");
    cbxFindPeaks = Named(new QCheckBox("Find Peaks", frmOptions), "cbxFindPeaks");
    cbxNormalise = Named(new QCheckBox("Normalise Intensities", frmOptions), "cbxNormalise");
    cmdOK = Named(new QPushButton("OK", this), "cmdOK");
    cmdCancel = Named(new QPushButton("Cancel", this), "cmdCancel");
    cmdOK->setDefault(true);

    auto* steps = new QVBoxLayout(frmOptions);
    for (QCheckBox* box : {cbxBgSub, cbxSmooth, cbxFindPeaks, cbxNormalise}) steps->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(cbxProcess);
    layout->addWidget(frmOptions);
    layout->addLayout(buttons);

    // Escape closes through reject, as Cancel does.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // Set before accept, so that whatever runs on the dialog's accepted or finished signal
        // already reads the new value.
        mOK = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        mOK = false;
        reject();
    });
    connect(cbxProcess, &QCheckBox::toggled, this, &frmImportOptions::UpdateOptionStates);

    // This box has no preference behind it and starts checked. A new check box is unchecked, so
    // the call emits toggled and runs UpdateOptionStates.
    cbxProcess->setChecked(true);
    const Settings& s = Prefs();
    cbxBgSub->setChecked(s.DefaultProcessBGSub);
    cbxSmooth->setChecked(s.DefaultProcessSmooth);
    cbxFindPeaks->setChecked(s.DefaultProcessFindPeaks);
    cbxNormalise->setChecked(s.DefaultProcessNormaliseData);
    UpdateOptionStates();
}

void frmImportOptions::SetPatternCount(long count) {
    // The prompt's carriage return is a line break on the label.
    lblPrompt->setText(ToQString(PatternCountPrompt(count)).replace('\r', '\n'));
}

// Disabled step boxes are read like enabled ones: process can be false while smooth is still true,
// so a step's flag alone does not say that the step is wanted.
ProcessingChoices frmImportOptions::Choices() const {
    ProcessingChoices c;
    c.process = cbxProcess->isChecked();
    c.background = cbxBgSub->isChecked();
    c.smooth = cbxSmooth->isChecked();
    c.peaks = cbxFindPeaks->isChecked();
    c.normalise = cbxNormalise->isChecked();
    return c;
}

void frmImportOptions::UpdateOptionStates() {
    // Disabling a box keeps its value.
    const bool on = cbxProcess->isChecked();
    for (QCheckBox* box : {cbxBgSub, cbxSmooth, cbxFindPeaks, cbxNormalise}) box->setEnabled(on);
}

}  // namespace trov::app
