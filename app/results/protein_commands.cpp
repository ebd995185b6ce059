/*
 * Starts the outside viewer on selected labels and lets the user name the folder of the PDB files.
 * Both viewer commands pass through one detached start and differ in a single flag. The folder
 * dialog is one program-wide object behind a QPointer, kept after OK so that its label and check
 * box serve as the memory of the last choice. SetPdbEnvironment shows it, reads those widgets and
 * applies the result to the tools' environment.
 */
#include "app/results/protein_commands.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/results/core/protein_tools.h"
#include "app/results/protein_notifier.h"
#include "app/shell/mdi_main.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The QPointer turns null when the dialog is deleted, so the next PDBLocationDialog call builds a
// fresh one with design values.
QPointer<frmPDBlocation> gPDBlocation;

std::string DesignLocation() { return FolderText(HomeFolder()); }

void StartViewer(const std::string& option, const std::vector<std::string>& labels, const std::string& resultsFolder) {
    // No message and no wait: a viewer that does not start is simply not there.
    StartProteinToolDetached(ProteinFrontEndPath(), ViewerArguments(option, labels), ViewerWorkingFolder(resultsFolder));
}

}  // namespace

frmPDBlocation::frmPDBlocation(QWidget* parent) : QDialog(parent) {
    setObjectName("frmPDBlocation");
    setWindowTitle("Data Location");
    Label1 = new QLabel("Please locate the directory containing the original PDB files for this dataset:", this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    lblLocation = new QLabel(ToQString(DesignLocation()), this);
    lblLocation->setObjectName("lblLocation");
    lblLocation->setFrameShape(QFrame::StyledPanel);
    Command1 = new QPushButton("Select", this);
    Command1->setObjectName("Command1");
    chkSubdir = new QCheckBox("Directory contains sub-directories", this);
    chkSubdir->setObjectName("chkSubdir");
    Command2 = new QPushButton("OK", this);
    Command2->setObjectName("Command2");
    Command2->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    auto* location = new QHBoxLayout;
    location->addWidget(lblLocation, 1);
    location->addWidget(Command1);
    layout->addLayout(location);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkSubdir);
    bottom->addStretch(1);
    bottom->addWidget(Command2);
    layout->addLayout(bottom);
    resize(420, sizeHint().height());

    connect(Command1, &QPushButton::clicked, this, &frmPDBlocation::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmPDBlocation::Command2_Click);
}

// A cancelled prompt (no value) leaves the label alone, while an empty answer means "none" and
// takes the folder the prompt started from. The error_code form of is_directory keeps an
// unreadable path from throwing; it then counts as no preset.
void frmPDBlocation::Command1_Click() {
    std::string start = FromQString(lblLocation->text());
    std::error_code ec;
    const bool preset = !start.empty() && fs::is_directory(start, ec);
    if (!preset) start = DesignLocation();
    FolderRequest request;
    request.title = "Select a folder location:";
    request.initialFolder = start;
    request.offerNone = true;
    const std::optional<std::string> chosen = CurrentPrompter().Folder(request);
    if (!chosen) return;
    std::string folder = chosen->empty() ? start : *chosen;
    // Only a folder chosen without a valid preset gets a closing slash: "/data/pdb" becomes
    // "/data/pdb/", but with a preset it is stored as the prompt gave it.
    if (!preset && (folder.empty() || folder.back() != '/')) folder += '/';
    lblLocation->setText(ToQString(folder));
}

void frmPDBlocation::Command2_Click() { accept(); }

void frmPDBlocation::ShowModal() {
    // The dialog object is reused, so a close from an earlier showing must be cleared before exec.
    closedByFrame_ = false;
    exec();
}

// QDialog sends both Escape and the close box here, while OK goes through accept, so the flag
// tells the two endings apart.
void frmPDBlocation::reject() {
    closedByFrame_ = true;
    QDialog::reject();
}

frmPDBlocation& PDBLocationDialog() {
    if (!gPDBlocation) gPDBlocation = new frmPDBlocation;
    return *gPDBlocation;
}

frmPDBlocation* LoadedPDBLocationDialog() { return gPDBlocation.data(); }

void UnloadPDBLocationDialog() {
    if (gPDBlocation) delete gPDBlocation.data();
}

void mnuViewPDB_Click(const std::vector<std::string>& mSelectedLabels, const std::string& fileloc_trov) {
    StartViewer(ViewerOption(Prefs().MTcompareMethod, false), mSelectedLabels, fileloc_trov);
}

void mnuPDBinfo_Click(const std::vector<std::string>& mSelectedLabels, const std::string& fileloc_trov) {
    StartViewer(ViewerOption(Prefs().MTcompareMethod, true), mSelectedLabels, fileloc_trov);
}

void SetPdbEnvironment(const std::string& fileloc_trov) {
    frmPDBlocation& dialog = PDBLocationDialog();
    dialog.ShowModal();
    std::string folder = FromQString(dialog.lblLocation->text());
    bool divided = dialog.chkSubdir->isChecked();
    // The reference is dead after the unload, so the widgets are read before it and not touched
    // afterwards. The environment is still applied, with the home folder and no sub-directories.
    if (dialog.closedByFrame()) {
        // Closed by its frame the dialog is unloaded: what is read are its design values.
        UnloadPDBLocationDialog();
        folder = DesignLocation();
        divided = false;
    }
    ApplyPdbEnvironment(ProteinToolEnvironment(), ProgramFolder(), folder, divided, fileloc_trov);
}

}  // namespace trov::app
