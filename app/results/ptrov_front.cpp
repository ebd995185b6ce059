/*
 * Runs the protein tools from a window and hands a finished score matrix to the main program. The
 * window works in two ways: on its own it keeps its folders in a config file and listens for tool
 * notifications, while after Start_From_Main it takes its folders from the tools' environment and
 * the preferences and does neither. The splitter and converter run detached; the matrix builder is
 * a watched process whose end Command_mat_Click awaits in a nested event loop. Both that method
 * and Notify finish in HandOverMatrix, which fills the program-wide values and opens the new
 * database window.
 */
#include "app/results/ptrov_front.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>

#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/results/protein_notifier.h"
#include "app/shell/program_values.h"
#include "app/shell/auto_run_host.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Set by the constructor and cleared by Qt when the window is destroyed, so LoadedProteinFront
// gives null rather than a dangling pointer.
QPointer<pTROVFront> gProteinFront;

constexpr const char* kShowAdvanced = "Click here to show other advanced options...";
constexpr const char* kHideAdvanced = "Click here to hide other advanced options...";
// At 96 dots per inch an inch of 1440 twips makes 15 per pixel, so the two heights below come to
// 5685 / 15 = 379 and 8535 / 15 = 569 pixels.
constexpr int kTwipsPerPixel = 15;
constexpr int kShortHeightTwips = 5685;
constexpr int kTallHeightTwips = 8535;

constexpr const char* kChainNote =
    "Note: The chain field is normally treated as chain name. But if containing \"\\\",  it is refered as a path "
    "to the chain's pdb or .D file, and must be quoted within \" \" if with any space in between. ";
constexpr const char* kNamingNote =
    "Note: PDB chain is named as  \"?Subdir?_ModelID_ChainID.pdb?\".  E.g. 1pys_1_B.pdb1 refers to the B chain of "
    "model 1 of file \"1pys.pdb1\", which is located in sub-directory \"py\" if PDB directory is divided.  The "
    "ModelID and/or ChainID for a single model/chain PDB file is always omitted.";

// An empty path or one that cannot be examined is no folder; the error_code overload keeps the
// test from throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// The old drive root stands for the home folder here.
bool IsHomeFolder(const std::string& folder) {
    const std::string home = FolderText(HomeFolder());
    // The second comparison also accepts the path without its closing slash, as "/home/u" against
    // "/home/u/".
    return folder == home || folder + "/" == home;
}

// Returns the widget with its own type, so creating, naming and storing it fit in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace

// A press that is dragged off the label before release is no click, as with a push button.
void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint())) emit clicked();
}

pTROVFront::pTROVFront(QWidget* parent) : QWidget(parent) {
    setObjectName("pTROVFront");
    setWindowTitle("dTROV PDB File Analysis");
    gProteinFront = this;
    programFolder_ = ProgramFolder();
    // logFolder_ is both the place of the log and the working folder of the detached tools. It
    // moves to the output folder when an analysis begins and returns here at a hand-over.
    logFolder_ = UserFolder();

    Frame2 = Named(new QGroupBox("Directories", this), "Frame2");
    Text_pdbdir = Named(new QLineEdit(ToQString(FolderText(HomeFolder())), Frame2), "Text_pdbdir");
    cmdPDBdir = Named(new QPushButton("Change...", Frame2), "cmdPDBdir");
    Text_workdir = Named(new QLineEdit(ToQString((HomeFolder() / "temp").string()), Frame2), "Text_workdir");
    cmdWorkDir = Named(new QPushButton("Change...", Frame2), "cmdWorkDir");
    Command_mat = Named(new QPushButton("Start Analysis...", Frame2), "Command_mat");
    lblStatus = Named(new QLabel("Waiting to start.", Frame2), "lblStatus");
    auto* directories = new QGridLayout(Frame2);
    directories->addWidget(new QLabel("PDB Data Directory:", Frame2), 0, 0);
    directories->addWidget(Text_pdbdir, 0, 1);
    directories->addWidget(cmdPDBdir, 0, 2);
    directories->addWidget(new QLabel("Output Directory:", Frame2), 1, 0);
    directories->addWidget(Text_workdir, 1, 1);
    directories->addWidget(cmdWorkDir, 1, 2);
    directories->addWidget(new QLabel("Current Status:", Frame2), 2, 0);
    directories->addWidget(lblStatus, 2, 1);
    directories->addWidget(Command_mat, 2, 2);
    directories->setColumnStretch(1, 1);

    Frame3 = Named(new QGroupBox("Generate score matrix for cluster analysis", this), "Frame3");
    Combo_opt = Named(new QComboBox(Frame3), "Combo_opt");
    Combo_opt->addItems({"index: comp4DA", "raw: comp4DA", "mean: comp4DA", "superpose: RMSD/Length"});
    Option_all = Named(new QRadioButton("Compare all valid chains against all valid chains", Frame3), "Option_all");
    Option_curt = Named(new QRadioButton("Use only existing list (labels.txt)", Frame3), "Option_curt");
    Option_cmp = Named(new QRadioButton("Compare chain named below against all valid chains and list only hits "
                                        "scoring better than the threshold value",
                                        Frame3),
                       "Option_cmp");
    Option_all->setChecked(true);
    Text_chain = Named(new QLineEdit("1e69_a.pdb", Frame3), "Text_chain");
    Text_sco = Named(new QLineEdit("0.123456789", Frame3), "Text_sco");
    auto* score = new QGridLayout(Frame3);
    score->addWidget(new QLabel("Select Compare/Score method:", Frame3), 0, 0);
    score->addWidget(Combo_opt, 0, 1, 1, 3);
    score->addWidget(Option_all, 1, 0, 1, 4);
    score->addWidget(Option_curt, 2, 0, 1, 4);
    score->addWidget(Option_cmp, 3, 0, 1, 4);
    score->addWidget(new QLabel("The chain:", Frame3), 4, 0);
    score->addWidget(Text_chain, 4, 1);
    score->addWidget(new QLabel("Threshold:", Frame3), 4, 2);
    score->addWidget(Text_sco, 4, 3);
    Option_cmp->setMinimumHeight(Option_cmp->sizeHint().height());

    Frame1 = Named(new QGroupBox("Pre-tasks. (Can run for long period). Need to create 4DA files for CC comparison "
                                 "methods",
                                 this),
                   "Frame1");
    chkdTROV = Named(new QCheckBox("View results in dTROV", Frame1), "chkdTROV");
    chkdTROV->setChecked(true);
    Check_divid = Named(new QCheckBox("Look in sub-directories present in Data Location", Frame1), "Check_divid");
    Check_keep = Named(new QCheckBox("Keep CMD window when scripts exit", Frame1), "Check_keep");
    Command_p2d = Named(new QPushButton("Convert pdb files to 4DA format (*.D)", Frame1), "Command_p2d");
    auto* pre = new QGridLayout(Frame1);
    pre->addWidget(chkdTROV, 0, 0);
    pre->addWidget(Check_divid, 0, 1);
    pre->addWidget(Check_keep, 1, 0);
    pre->addWidget(Command_p2d, 1, 1);

    Frame5 = Named(new QGroupBox("Notes", this), "Frame5");
    auto* notes = new QVBoxLayout(Frame5);
    for (const char* note : {kChainNote, kNamingNote}) {
        auto* label = new QLabel(note, Frame5);
        label->setWordWrap(true);
        notes->addWidget(label);
    }

    Command_split = Named(new QPushButton("Split multi-chain PDBs", this), "Command_split");
    lblShowAdvanced = Named(new ClickableLabel(kShowAdvanced, this), "lblShowAdvanced");
    lblShowAdvanced->setCursor(Qt::PointingHandCursor);
    lblShowAdvanced->setStyleSheet("color: #0000c0; text-decoration: underline;");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame2);
    layout->addWidget(Frame3);
    auto* row = new QHBoxLayout;
    row->addWidget(lblShowAdvanced);
    row->addStretch(1);
    row->addWidget(Command_split);
    layout->addLayout(row);
    layout->addWidget(Frame1);
    layout->addWidget(Frame5);
    layout->addStretch(1);
    Frame1->hide();
    Frame5->hide();
    // setChecked does not emit clicked, and the connections are made only further down, so the
    // slot is called by hand to bring the two chain fields into line with the preset choice.
    Option_all_Click();
    resize(640, kShortHeightTwips / kTwipsPerPixel);

    // An emptied box leaves PDBROOT at its former value, so tools do not inherit a blank root from
    // here.
    connect(Text_pdbdir, &QLineEdit::editingFinished, this, [this] {
        if (!Text_pdbdir->text().isEmpty()) SetPdbRoot(FromQString(Text_pdbdir->text()));
    });
    connect(cmdPDBdir, &QPushButton::clicked, this, &pTROVFront::cmdPDBdir_Click);
    connect(cmdWorkDir, &QPushButton::clicked, this, &pTROVFront::cmdWorkDir_Click);
    connect(Check_divid, &QCheckBox::clicked, this, &pTROVFront::Check_divid_Click);
    connect(Check_keep, &QCheckBox::clicked, this, &pTROVFront::Check_keep_Click);
    connect(Option_all, &QRadioButton::clicked, this, &pTROVFront::Option_all_Click);
    connect(Option_cmp, &QRadioButton::clicked, this, &pTROVFront::Option_cmp_Click);
    connect(lblShowAdvanced, &ClickableLabel::clicked, this, &pTROVFront::lblShowAdvanced_Click);
    connect(Command_split, &QPushButton::clicked, this, &pTROVFront::Command_split_Click);
    connect(Command_p2d, &QPushButton::clicked, this, &pTROVFront::Command_p2d_Click);
    connect(Command_mat, &QPushButton::clicked, this, &pTROVFront::Command_mat_Click);
}

pTROVFront::~pTROVFront() = default;

pTROVFront* LoadedProteinFront() { return gProteinFront.data(); }

// Call this before the window is first shown: Load runs then and looks at startedFromMain_ to
// decide on the notifier and the config file.
void pTROVFront::Start_From_Main() {
    startedFromMain_ = true;
    advancedShown_ = false;
    std::string root = ReadPdbRoot(ProteinToolEnvironment());
    // A root that is missing or merely the home folder counts as not chosen, so the input folder
    // from the preferences takes its place. Setting the text emits no editingFinished; PDBROOT
    // follows in Load.
    if (root.empty() || IsHomeFolder(root)) root = Prefs().ZTinputDir;
    Text_pdbdir->setText(ToQString(root));
    Text_workdir->setText(ToQString(Prefs().ZTlastOutputDirectory));
}

// showEvent calls this on every showing, but the flag lets the work happen once, so showing the
// window again does not reread the config over the user's entries.
void pTROVFront::Load() {
    if (loaded_) return;
    loaded_ = true;
    logname = "pTROVlog.txt";
    SetPdbRoot(FromQString(Text_pdbdir->text()));
    if (!startedFromMain_) Initial_Controls();
}

// Sets up the stand-alone window. The order matters: the notifier must listen before its path and
// token exist, and both must be in the environment before any tool is started with a copy of it.
void pTROVFront::Initial_Controls() {
    ToolEnvironment& environment = ProteinToolEnvironment();
    notifier_ = std::make_unique<ProteinNotifier>();
    // If listening fails, the notifier variables are not set here and the window goes on.
    // Command_mat_Click still learns of the builder's end from the process itself.
    if (notifier_->Listen()) {
        environment.Set(kNotifierVariable, notifier_->ServerPath());
        environment.Set(kNotifierTokenVariable, notifier_->Token());
        connect(notifier_.get(), &ProteinNotifier::notified, this, &pTROVFront::Notify);
    } else {
        MsgBox("Failed set env " + notifier_->ServerPath());
    }
    SetToolEnvironment(environment, programFolder_);
    if (!startedFromMain_) LoadSaveConfig(true);
    // The config may just have replaced the folder that Load put into PDBROOT, so the variable is
    // set again from the box.
    if (!Text_pdbdir->text().isEmpty()) SetPdbRoot(FromQString(Text_pdbdir->text()));
    // Called directly so that PDBDIVIDEDDIR agrees with the box before the user has touched it.
    Check_divid_Click();
    Combo_opt->setCurrentIndex(Combo_opt->findText("superpose: RMSD/Length"));
}

void pTROVFront::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    // The loaded_ test keeps a window that was never shown from overwriting the saved folders with
    // its design values.
    if (loaded_ && !startedFromMain_) LoadSaveConfig(false);
}

void pTROVFront::showEvent(QShowEvent* event) {
    Load();
    QWidget::showEvent(event);
}

void pTROVFront::closeEvent(QCloseEvent* event) {
    Unload();
    QWidget::closeEvent(event);
}

// Appends to the log in the current logFolder_. A log that cannot be opened is passed over in
// silence, so logging never stops a run.
void pTROVFront::LogMessage(const std::string& message) {
    std::ofstream out(logFolder_ / logname, std::ios::binary | std::ios::app);
    if (out) out << message << "\r\n";
}

// Reading changes only the boxes whose folder the file gives, and a missing file changes nothing.
// Writing replaces the whole file with the two current texts.
void pTROVFront::LoadSaveConfig(bool read) {
    const fs::path file = ProteinFrontConfigFile();
    if (read) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ProteinFrontFolders folders;
        ReadProteinFrontConfig(text, folders);
        if (folders.pdbRoot) Text_pdbdir->setText(ToQString(*folders.pdbRoot));
        if (folders.workDir) Text_workdir->setText(ToQString(*folders.workDir));
        return;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << ProteinFrontConfigText(FromQString(Text_pdbdir->text()), FromQString(Text_workdir->text()));
}

void pTROVFront::SetPdbRoot(const std::string& folder) { ProteinToolEnvironment().Set("PDBROOT", folder); }

// Serves both folder buttons. A cancelled prompt changes nothing. When the box named no existing
// folder, the prompt starts at home, the answer gets a closing slash and only the box changes;
// PDBROOT is then brought up to date when a tool is started. Otherwise the answer is kept as
// given, and the PDB box passes it to PDBROOT at once.
void pTROVFront::ChooseFolder(QLineEdit* box, bool pdbFolder) {
    std::string start = FromQString(box->text());
    const bool preset = IsFolder(start);
    if (!preset) start = FolderText(HomeFolder());
    FolderRequest request;
    request.title = "Select a folder location:";
    request.initialFolder = start;
    request.offerNone = true;
    const std::optional<std::string> chosen = CurrentPrompter().Folder(request);
    if (!chosen) return;
    // "None" keeps the folder the dialog shows.
    std::string folder = chosen->empty() ? start : *chosen;
    if (!preset) {
        if (folder.empty() || folder.back() != '/') folder += '/';
        box->setText(ToQString(folder));
        return;
    }
    box->setText(ToQString(folder));
    if (pdbFolder) SetPdbRoot(folder);
}

void pTROVFront::cmdPDBdir_Click() { ChooseFolder(Text_pdbdir, true); }

void pTROVFront::cmdWorkDir_Click() { ChooseFolder(Text_workdir, false); }

// The unticked state removes the variable instead of storing a "0", so tools see it either as "1"
// or not set by this window.
void pTROVFront::Check_divid_Click() {
    if (Check_divid->isChecked()) ProteinToolEnvironment().Set("PDBDIVIDEDDIR", "1");
    else ProteinToolEnvironment().Remove("PDBDIVIDEDDIR");
}

// Tools start directly, never through a command processor, so the box only keeps its state.
void pTROVFront::Check_keep_Click() {}

void pTROVFront::Option_all_Click() {
    Text_chain->setEnabled(false);
    Text_sco->setEnabled(false);
}

void pTROVFront::Option_cmp_Click() {
    Text_chain->setEnabled(true);
    Text_sco->setEnabled(true);
}

// Flips the state first; the link text, both frames and the height then follow from the same flag,
// which keeps them in step. The width the user has chosen stays.
void pTROVFront::lblShowAdvanced_Click() {
    advancedShown_ = !advancedShown_;
    lblShowAdvanced->setText(advancedShown_ ? kHideAdvanced : kShowAdvanced);
    Frame1->setVisible(advancedShown_);
    Frame5->setVisible(advancedShown_);
    resize(width(), (advancedShown_ ? kTallHeightTwips : kShortHeightTwips) / kTwipsPerPixel);
}

// Starts a tool without waiting for its end, so success here means only that the process began.
// PDBROOT is refreshed first because the child receives its environment at the start and later
// changes do not reach it.
void pTROVFront::StartTool(ProteinTool tool, const std::vector<std::string>& arguments) {
    SetPdbRoot(FromQString(Text_pdbdir->text()));
    const std::string program = ProteinToolPath(tool, programFolder_);
    const std::string command = ToolCommandText(program, arguments);
    if (StartProteinToolDetached(program, arguments, logFolder_)) {
        LogMessage(command);
        return;
    }
    MsgBox("Failed to start CMD");
    LogMessage(command + " failed to start");
}

void pTROVFront::Command_split_Click() { StartTool(ProteinTool::Splitter, SplitterArguments()); }

void pTROVFront::Command_p2d_Click() { StartTool(ProteinTool::Converter, ConverterArguments()); }

// Waits in a local event loop, so the window repaints and notifications still arrive meanwhile.
// Other slots can therefore run before this returns. Zero or less returns at once without handling
// events.
void pTROVFront::Pause(int milliseconds) {
    if (milliseconds <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Checks both folders, clears old results, starts the builder and stays here until it ends. The
// window remains usable through nested event loops, so Notify may run in the middle and hand the
// matrix over first. Every early return before analysisUnderway_ is set leaves the button ready
// for another try.
void pTROVFront::Command_mat_Click() {
    // One build at a time: the wait below keeps the buttons live.
    if (analysisUnderway_) return;
    const std::string work = FromQString(Text_workdir->text());
    if (!IsFolder(work)) {
        MsgBox("Output folder does not exist! Please create it.");
        return;
    }
    // Set before the data folder is checked, so from here on messages go to the output folder even
    // if this run stops below.
    logFolder_ = work;
    const std::string data = FromQString(Text_pdbdir->text());
    if (!IsFolder(data)) {
        MsgBox("Data folder does not exist! Please select one that exists.");
        return;
    }
    if (ReadPdbRoot(ProteinToolEnvironment()) != data) SetPdbRoot(data);
    // Success is judged later by a matrix being in the folder, so a leftover from an earlier run
    // would pass for a new result.
    DeleteOldToolOutputs(work);
    WritePdbPathFile(work, Prefs().ZTinputDir, Check_divid->isChecked());

    const std::string program = ProteinToolPath(ProteinTool::MatrixBuilder, programFolder_);
    const std::vector<std::string> arguments = MatrixBuilderArguments(
        Option_cmp->isChecked(), FromQString(Text_chain->text()), FromQString(Text_sco->text()));
    const std::string command = ToolCommandText(program, arguments);
    const QFileInfo info(ToQString(program));
    // Held as a member and not detached, because its state and end are watched below. Replacing
    // the former object is possible only since the guard above rules out a run still in progress;
    // destroying a running QProcess would kill it.
    builder_ = std::make_unique<QProcess>();
    builder_->setProgram(info.absoluteFilePath());
    QStringList list;
    for (const std::string& argument : arguments) list << ToQString(argument);
    builder_->setArguments(list);
    builder_->setWorkingDirectory(ToQString(work));
    builder_->setProcessEnvironment(ProteinToolProcessEnvironment());
    builder_->setStandardInputFile(QProcess::nullDevice());
    // Nobody reads the builder's output, so it is discarded instead of gathering in QProcess's
    // buffers for a long run.
    builder_->setStandardOutputFile(QProcess::nullDevice());
    builder_->setStandardErrorFile(QProcess::nullDevice());
    const bool runnable = info.isAbsolute() && info.isFile() && info.isExecutable();
    if (runnable) builder_->start();
    // The order of the test matters: waitForStarted is asked only after start was called. A start
    // that fails drops the process object, so no dead builder stays behind.
    if (!runnable || !builder_->waitForStarted()) {
        builder_.reset();
        MsgBox("Failed to start CMD");
        LogMessage(command + " failed to start");
        return;
    }

    analysisUnderway_ = true;
    // Cleared for each run; a hand-over from an earlier analysis must not excuse a missing matrix
    // in this one.
    handedOverDuringWait_ = false;
    lblStatus->setText("Matrix generation underway. Please wait.");
    Pause(startPauseMs);
    // We wait for the builder we started, not for any process of its name.
    if (builder_->state() != QProcess::NotRunning) {
        QEventLoop loop;
        connect(builder_.get(), &QProcess::finished, &loop, &QEventLoop::quit);
        // An error is connected as well as finished, since not every process error is followed by
        // finished. If both arrive, the second quit does no harm.
        connect(builder_.get(), &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        if (builder_->state() != QProcess::NotRunning) loop.exec();
    }
    // A timeout of zero takes up an end that is already there without blocking.
    builder_->waitForFinished(0);
    analysisUnderway_ = false;

    // A hand-over during the wait has already renamed the outputs, so a missing matrix means
    // failure only when none took place.
    if (!AnyMatrixPresent(work) && !handedOverDuringWait_) {
        const std::string failed = "Matrix generation failed: no score matrix was written.";
        lblStatus->setText(ToQString(failed));
        LogMessage(command);
        LogMessage(failed);
        return;
    }
    lblStatus->setText("Matrix Generation Complete!");
    // Logged before the hand-over, which turns logFolder_ back to the user folder; this way the
    // line normally lands beside the results.
    LogMessage(command);
    if (chkdTROV->isChecked() && HandOverMatrix(HandOverForm::StartAnalysis)) hide();
}

// Called for each accepted report of a tool, possibly while Command_mat_Click is waiting. A matrix
// report starts a hand-over at any time, but it is remembered only during an analysis, where the
// waiting method needs to know of it.
void pTROVFront::Notify(int operation, int status) {
    const std::string line = NotifierStatusLine(operation, status);
    LogMessage(line);
    LogMessage(line);
    unsetCursor();
    if (IsMatrixDoneLine(line) && HandOverMatrix(HandOverForm::Notification) && analysisUnderway_)
        handedOverDuringWait_ = true;
}

// Returns false and changes nothing when no matrix is found for this form or the user does not
// want to view the results. Otherwise it passes the matrix on: files first, then preferences and
// program-wide values, and the new database window last, so that it opens with all of them in
// place.
bool pTROVFront::HandOverMatrix(HandOverForm form) {
    const std::string work = FromQString(Text_workdir->text());
    if (!MatrixFound(work, form) || !chkdTROV->isChecked()) return false;
    // The outputs take their new names before JoinMatrixFile is given the folder and its result is
    // published as the matrix file.
    RenameToolOutputs(work);
    Prefs().DBThaveVariableNames = 0;
    Prefs().ZTinputDir = FromQString(Text_pdbdir->text());
    Prefs().ZTlastOutputDirectory = work;
    Program().ProteinFrontRun = true;
    matrixFile = JoinMatrixFile(work);
    OutputDir = work;
    Program().ProteinFrontOutputDir = OutputDir;
    Program().ProteinFrontMatrixFile = matrixFile;
    MDIMainValues().mode = "Auto_FilesDB";
    MDIMainValues().ZT_SelectedZenTROV = "TRUE";
    const std::string data = FromQString(Text_pdbdir->text());
    if (ReadPdbRoot(ProteinToolEnvironment()) != data) SetPdbRoot(data);
    logFolder_ = UserFolder();
    // Saved after the three preference changes above so that they are part of what is stored.
    SavePreferences();
    hide();
    // Only the path through Command_mat_Click sets the data type; a hand-over by notification
    // leaves the value it finds.
    if (form == HandOverForm::StartAnalysis) MDIMainValues().ZT_DataType = "NUMERIC";
    ShowNewAutoDB();
    return true;
}

}  // namespace trov::app
