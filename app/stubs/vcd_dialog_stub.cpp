/*
 * Builds the VCD dialog from the preferences and leaves the answers in its widgets for the caller
 * to read after it closes. The file and folder buttons ask the current prompter and write the
 * choice into the label beside them. OK and Cancel set doneCancel before they end the dialog.
 * Nothing is written back to the preferences here.
 */
#include "app/stubs/vcd_dialog_stub.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/settings.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// Returns the widget with its own type, so creating, naming and assigning it to a typed member fit
// in one expression.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

void ChooseFileInto(QLabel* label, const char* title) {
    FileDialogRequest request;
    request.title = title;
    request.filter = "Text Files (*.txt;*.prn;*.csv)|*.txt;*.prn;*.csv|All Files (*.*)|*.*";
    // The path already in the label is offered as the starting choice, so a second visit begins
    // from the last one.
    request.initialName = FromQString(label->text());
    request.fileMustExist = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    // A cancelled dialog, or one accepted without a file, keeps the old path; of several files the
    // first is taken.
    if (chosen.accepted && !chosen.files.empty()) label->setText(ToQString(chosen.files.front()));
}

}  // namespace

frmVCD::frmVCD(QWidget* parent) : QDialog(parent) {
    setObjectName("frmVCD");
    setWindowTitle("VCD Analysis");
    // The settings are read once, here: a later change to them does not reach a dialog that
    // already exists.
    const Settings& s = Prefs();
    // The widgets are made without a parent; they get one when their layouts join the dialog's own
    // layout at the end of the constructor. A widget added here but left out of the layouts would
    // have no owner and would not appear in the dialog.
    lblVCDexpLocation = Named(new QLabel(ToQString(s.VCDexpLoc)), "lblVCDexpLocation");
    lblVCDcalcLocation = Named(new QLabel(ToQString(s.VCDcalcLoc)), "lblVCDcalcLocation");
    lblOutput = Named(new QLabel(ToQString(s.VCDOutputLoc)), "lblOutput");
    txtExpIntensityColumn = Named(new QLineEdit("2"), "txtExpIntensityColumn");
    txtCalcVCDColumn = Named(new QLineEdit("2"), "txtCalcVCDColumn");
    txtNumConfomers = Named(new QLineEdit("1"), "txtNumConfomers");
    chkMirror = Named(new QCheckBox("Use mirror image isomer"), "chkMirror");
    chkScale = Named(new QCheckBox("Experimental intensities have already been scaled"), "chkScale");
    cmdExpLocation = Named(new QPushButton("Experimental file..."), "cmdExpLocation");
    cmdCalcLocation = Named(new QPushButton("Calculated file..."), "cmdCalcLocation");
    cmdOutputLocation = Named(new QPushButton("Output folder..."), "cmdOutputLocation");
    cmdOK = Named(new QPushButton("OK"), "cmdOK");
    cmdCancel = Named(new QPushButton("Cancel"), "cmdCancel");

    connect(cmdExpLocation, &QPushButton::clicked, this,
            [this] { ChooseFileInto(lblVCDexpLocation, "Experimental VCD file"); });
    connect(cmdCalcLocation, &QPushButton::clicked, this,
            [this] { ChooseFileInto(lblVCDcalcLocation, "Calculated VCD file"); });
    connect(cmdOutputLocation, &QPushButton::clicked, this, [this] {
        FolderRequest request;
        request.title = "Output folder";
        request.initialFolder = FromQString(lblOutput->text());
        // Only a cancelled request leaves the label alone; the folder is stored just as the
        // prompter gives it, with no slash added.
        if (auto folder = CurrentPrompter().Folder(request)) lblOutput->setText(ToQString(*folder));
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // Set before accept(), which ends a modal exec(), so the caller reads the final value. A
        // new dialog closed by other means keeps the initial true.
        doneCancel = false;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        doneCancel = true;
        reject();
    });

    auto* files = new QGridLayout;
    files->addWidget(cmdExpLocation, 0, 0);
    files->addWidget(lblVCDexpLocation, 0, 1);
    files->addWidget(cmdCalcLocation, 1, 0);
    files->addWidget(lblVCDcalcLocation, 1, 1);
    files->addWidget(cmdOutputLocation, 2, 0);
    files->addWidget(lblOutput, 2, 1);
    files->setColumnStretch(1, 1);
    auto* form = new QFormLayout;
    form->addRow("Intensity data is in column:", txtExpIntensityColumn);
    form->addRow("First calculated VCD pattern is in column:", txtCalcVCDColumn);
    form->addRow("Number of conformers:", txtNumConfomers);
    form->addRow(chkMirror);
    form->addRow(chkScale);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    // Adding each inner layout to one that belongs to the dialog makes the dialog the parent of
    // its widgets, which are then deleted with it.
    layout->addLayout(files);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(560, 260);
}

}  // namespace trov::app
