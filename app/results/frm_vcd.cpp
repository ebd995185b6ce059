/*
 * Builds a modal form whose three path labels start from the stored preferences and can be
 * replaced through Browse buttons. The controls themselves are the result: nothing here converts
 * the numbers, runs the comparison or writes the chosen paths back to the preferences. Both file
 * buttons share one routine that ignores a name with the wrong ending, while the folder button has
 * its own. The caller tells OK from the other ways out by doneCancel, which starts true and is
 * cleared by the OK button.
 */
#include "app/results/frm_vcd.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/runs/batch_screening.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Returns the same pointer it was given, so that a control can be created, named and stored in one
// expression.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// Compares the last characters exactly, case included. The length test has to come first: for a
// name shorter than the tail, s.size() - t.size() would wrap round to a huge unsigned position.
bool EndsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// A location with its Browse button in a titled frame.
QGroupBox* LocationFrame(const char* title, QLabel* label, QPushButton* button) {
    // The frame starts without a parent. The label and the button become its children through the
    // row, and adding the frame to the dialog's layout gives it to the dialog, so Qt deletes them
    // together.
    auto* frame = new QGroupBox(title);
    auto* row = new QHBoxLayout(frame);
    label->setMinimumWidth(360);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(label, 1);
    row->addWidget(button);
    return frame;
}

// The closing stretch takes up spare width and keeps the box beside its caption. The row has no
// owner until the caller nests it in another layout with addLayout.
QHBoxLayout* NumberRow(const char* caption, QLineEdit* box) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption));
    box->setMaximumWidth(60);
    row->addWidget(box);
    row->addStretch();
    return row;
}

}  // namespace

// Two exact endings are compared, so "a.prn" and "a.PRN" pass but the mixed "a.Prn" does not.
bool IsVcdFileName(const std::string& name) { return EndsWith(name, ".prn") || EndsWith(name, ".PRN"); }

frmVCD::frmVCD(QWidget* parent) : QDialog(parent) {
    setObjectName("frmVCD");
    setWindowTitle("VCD Analysis");
    const Settings& s = Prefs();
    lblVCDexpLocation = Named(new QLabel(ToQString(s.VCDexpLoc)), "lblVCDexpLocation");
    lblVCDcalcLocation = Named(new QLabel(ToQString(s.VCDcalcLoc)), "lblVCDcalcLocation");
    lblOutput = Named(new QLabel(ToQString(s.VCDOutputLoc)), "lblOutput");
    // The three boxes hold free text without a validator, so whoever reads them must convert it
    // and be ready for an empty or non-numeric entry.
    txtExpIntensityColumn = Named(new QLineEdit("2"), "txtExpIntensityColumn");
    txtCalcVCDColumn = Named(new QLineEdit("5"), "txtCalcVCDColumn");
    txtNumConfomers = Named(new QLineEdit("6"), "txtNumConfomers");
    chkMirror = Named(new QCheckBox("Use mirror image isomer"), "chkMirror");
    chkScale = Named(new QCheckBox("Experimental intensities have already been scaled"), "chkScale");
    chkScale->setChecked(true);
    cmdGet_ExpVCD_File = Named(new QPushButton("Browse..."), "cmdGet_ExpVCD_File");
    cmdGet_calcVCD_File = Named(new QPushButton("Browse..."), "cmdGet_calcVCD_File");
    cmdOutput = Named(new QPushButton("Browse..."), "cmdOutput");
    cmdOK = Named(new QPushButton("OK"), "cmdOK");
    cmdCancel = Named(new QPushButton("Cancel"), "cmdCancel");

    connect(cmdGet_ExpVCD_File, &QPushButton::clicked, this, &frmVCD::cmdGet_ExpVCD_File_Click);
    connect(cmdGet_calcVCD_File, &QPushButton::clicked, this, &frmVCD::cmdGet_calcVCD_File_Click);
    connect(cmdOutput, &QPushButton::clicked, this, &frmVCD::cmdOutput_Click);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // The flag is set before accept() closes the dialog, so it is already right for code that
        // reacts to the closing.
        doneCancel = false;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        doneCancel = true;
        reject();
    });

    auto* expFrame = new QGroupBox("Select Experimental VCD Data File (*.prn):");
    auto* expLayout = new QVBoxLayout(expFrame);
    lblVCDexpLocation->setMinimumWidth(360);
    auto* expRow = new QHBoxLayout;
    expRow->addWidget(lblVCDexpLocation, 1);
    expRow->addWidget(cmdGet_ExpVCD_File);
    expLayout->addLayout(expRow);
    expLayout->addLayout(NumberRow("Intensity data is in column:", txtExpIntensityColumn));
    expLayout->addWidget(chkMirror);
    expLayout->addWidget(chkScale);

    auto* calcFrame = new QGroupBox("Select Calculated VCD Conformers Data File (*.prn):");
    auto* calcLayout = new QVBoxLayout(calcFrame);
    auto* calcRow = new QHBoxLayout;
    lblVCDcalcLocation->setMinimumWidth(360);
    calcRow->addWidget(lblVCDcalcLocation, 1);
    calcRow->addWidget(cmdGet_calcVCD_File);
    calcLayout->addLayout(calcRow);
    calcLayout->addLayout(NumberRow("First calculated VCD pattern is in column:", txtCalcVCDColumn));
    calcLayout->addLayout(NumberRow("Number of calculated confomers present:", txtNumConfomers));

    auto* outFrame = LocationFrame("Select Output Location:", lblOutput, cmdOutput);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(expFrame);
    layout->addWidget(calcFrame);
    layout->addWidget(outFrame);
    layout->addLayout(buttons);
    resize(600, 380);
}

// Leaves the label as it was when the user cancels, when no file comes back or when the ending is
// wrong; no message is shown. With several files returned, the first one counts.
void frmVCD::chooseFileInto(QLabel* label) {
    FileDialogRequest request;
    request.title = "Open";
    request.filter = "Experimental VCD Files (*.prn)|*.prn|";
    request.fileMustExist = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) return;
    if (IsVcdFileName(chosen.files.front())) label->setText(ToQString(chosen.files.front()));
}

void frmVCD::cmdGet_ExpVCD_File_Click() { chooseFileInto(lblVCDexpLocation); }
void frmVCD::cmdGet_calcVCD_File_Click() { chooseFileInto(lblVCDcalcLocation); }

void frmVCD::cmdOutput_Click() {
    FolderRequest request;
    request.title = "Select Output Location:";
    const std::string shown = FromQString(lblOutput->text());
    std::error_code ec;
    // The folder on show is the starting point while it exists, otherwise the home folder is. The
    // error_code form of is_directory makes an unreadable path count as no directory instead of
    // throwing.
    request.initialFolder = !shown.empty() && fs::is_directory(shown, ec) ? shown : HomeFolder().string();
    const std::optional<std::string> chosen = CurrentPrompter().Folder(request);
    if (!chosen || chosen->empty()) return;
    lblOutput->setText(ToQString(FolderLabelText(*chosen)));
}

}  // namespace trov::app
