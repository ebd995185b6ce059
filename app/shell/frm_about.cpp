/*
 * Builds the About window from the edition's values and the program's texts, and looks up and
 * starts an external system information tool. The constructor reads those values once, lays out
 * the widgets and ends by filling the reference pane from AboutReferences. The tool's path comes
 * from registry entries read through GetKeyValue; StartSysInfo launches it or shows a message that
 * explains which entry to correct. The free functions need no window, and the dialog reaches them
 * through its button and its reference pane.
 */
#include "app/shell/frm_about.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <filesystem>

#include "app/core/edition.h"
#include "app/core_gui/registry.h"
#include "app/shell/shell_resources.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

#ifndef TROV_BUILD_DATE
// Used when the build does not define the macro itself; the label then reads "Build: unknown".
#define TROV_BUILD_DATE "unknown"
#endif

namespace trov::app {

namespace {

const char* const kSysInfoUnavailable = "System Information Is Unavailable At This Time";

// The parent owns the label and deletes it, so callers keep a plain pointer.
QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

// The spacing is split between this table and AppendReferences: the first part ends in a blank,
// the last begins with a comma, and one blank is added after the work. A row then reads "(2021)
// Eigen 3.4, linear algebra" with no doubled or missing blanks.
std::vector<AboutReference> AboutReferences(const std::string& appTitle) {
    std::vector<AboutReference> references;
    // The comparison is exact, case included, so a differently written title gets only the common
    // references.
    if (appTitle == "dTROV" || appTitle == "macroTROV")
        references.push_back({"trov developers (2024) ", "dTROVFront, dTROVv2 and biplot", "1.0",
                              ", the fragment front end, fragment cluster program and biplot library of this "
                              "program, under the program's licence."});
    references.push_back({"trov developers (2024) ", "talvex, trovclus, zentrovogl and Vistrel", "1.0",
                          ", the pattern, cluster-analysis, result-window and graph libraries of this program, "
                          "under the program's licence."});
    references.push_back({"The Qt Company Ltd. (2022) ", "Qt", "6.4",
                          ", Widgets, OpenGL and PrintSupport, GNU Lesser General Public License 3.0."});
    references.push_back({"Guennebaud G., Jacob B. et al. (2021) ", "Eigen", "3.4",
                          ", linear algebra, Mozilla Public License 2.0."});
    references.push_back({"Baron D., Klausner T. (2020) ", "libzip", "1.7",
                          ", results archives and packed files, 3-clause BSD License."});
    references.push_back({"Gailly J., Adler M. (2022) ", "zlib", "1.2", ", compression, zlib License."});
    references.push_back({"The Mesa 3D developers (2023) ", "Mesa OpenGL and GLU", "22.3",
                          ", result windows, MIT License and SGI Free Software License B 2.0."});
    references.push_back({"Free Software Foundation (2022) ", "GNU C++ Library", "12",
                          ", GNU General Public License 3.0 with the GCC Runtime Library Exception."});
    return references;
}

std::string BuildLabel() { return std::string("Build: ") + TROV_BUILD_DATE; }

// The output is cleared first, so a failed read does not leave an earlier value behind. A number
// succeeds even when it is 0, which gives "0", whereas an empty text, or one holding just a
// terminating zero, counts as missing.
bool GetKeyValue(std::uint32_t rootKey, const std::string& keyName, const std::string& valueName, std::string& value) {
    value.clear();
    const Variant read = GetRegValue(rootKey, keyName, valueName);
    if (read.kind() == VT_I4) {
        value = std::to_string(read.i4());
        return true;
    }
    if (read.kind() != VT_BSTR) return false;
    value = read.bstr().str();
    // A text value may carry its terminating zero.
    if (!value.empty() && value.back() == '\0') value.pop_back();
    return !value.empty();
}

std::string SystemInformationTool() {
    std::string path;
    // This path is returned without checking that it exists; a wrong one shows up when the start
    // fails, and the message then reports it. The folder entry below is the fallback and is
    // checked.
    if (GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", path)) return path;
    std::string folder;
    if (!GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", folder)) return {};
    const std::filesystem::path tool = std::filesystem::path(folder) / "MSINFO32.EXE";
    std::error_code ec;
    // The error-code form returns false for a missing or unreadable path instead of throwing.
    return std::filesystem::is_regular_file(tool, ec) ? tool.string() : std::string();
}

// The two arguments select the explanation: a tool name means that it was found but did not start,
// an empty one that the lookup gave nothing.
std::string SysInfoUnavailableMessage(const std::string& tool, const std::string& startError) {
    static const char* const kPathKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
    static const char* const kFolderKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location";
    const std::string registry = RegistryFile().string();
    std::string why;
    if (!tool.empty()) {
        why = "The system information tool " + tool + " could not be started" +
              (startError.empty() ? std::string() : " (" + startError + ")") + ". Please check the \"PATH\" under [" +
              kPathKey + "] (or the folder named by \"MSINFO\" under [" + kFolderKey + "]) in " + registry + ".";
    } else {
        // The folder entry is read a second time because the lookup returns the same empty text in
        // two cases: a folder is named but lacks the executable, or nothing is named at all.
        std::string folder;
        const bool named = GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", folder);
        why = (named ? "The folder " + folder + " named by \"MSINFO\" under [" + kFolderKey + "] in " + registry +
                           " holds no MSINFO32.EXE, and no \"PATH\" under [" + kPathKey + "] names the tool."
                     : "No system information tool is named in " + registry + ".") +
              " Please give the tool's full path as \"PATH\" under [" + kPathKey + "], or the folder that holds "
              "MSINFO32.EXE as \"MSINFO\" under [" + kFolderKey + "].";
    }
    return std::string(kSysInfoUnavailable) + "\r\n" + why;
}

void StartSysInfo() {
    // Declared outside the try block so that whatever was found before an exception still reaches
    // the message.
    std::string tool, startError;
    try {
        tool = SystemInformationTool();
        if (!tool.empty()) {
            QProcess process;
            // The path is set as the program and not parsed as a command line, so blanks in it do
            // not split it into arguments.
            process.setProgram(ToQString(tool));
            // A detached process outlives both this local object and the program; the return skips
            // the message below.
            if (process.startDetached()) return;
            startError = FromQString(process.errorString());
        }
    } catch (...) {
    }
    MsgBox(SysInfoUnavailableMessage(tool, startError), MsgStyle::OKOnly, AppTitle());
}

// Texts are copied into the widgets here, so later changes to the title, version or program values
// do not show in a window that already exists. The child widgets belong to the dialog through
// their parent.
frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    const QString title = ToQString(AppTitle());
    const ProgramValues& program = Program();
    setWindowTitle("About " + title);

    picIcon = NamedLabel("picIcon", "", this);
    // The icon is fitted into 48 by 48 pixels with its proportions kept: a 64 by 32 picture would
    // become 48 by 24.
    picIcon->setPixmap(QPixmap::fromImage(*ResourcePicture(kProgramIcon)).scaled(48, 48, Qt::KeepAspectRatio,
                                                                                   Qt::SmoothTransformation));
    Label1 = NamedLabel("Label1", title, this);
    QFont heading = Label1->font();
    // The heading is scaled from the label's own font and so follows the desktop's setting: 10
    // points become 16.
    heading.setPointSizeF(heading.pointSizeF() * 1.6);
    heading.setBold(true);
    Label1->setFont(heading);
    lblVersion = NamedLabel("lblVersion", "Version " + ToQString(AppVersion()), this);
    lblBuildDate = NamedLabel("lblBuildDate", ToQString(BuildLabel()), this);
    lblT = NamedLabel("lblT", ToQString(program.AboutSubtitle), this);
    lblDescription = NamedLabel("lblDescription", ToQString(program.AboutDescription), this);
    lblDescription->setWordWrap(true);
    Label2 = NamedLabel("Label2", "References:", this);
    ReportPane = new QTextEdit(this);
    ReportPane->setObjectName("ReportPane");
    ReportPane->setReadOnly(true);
    // One paragraph per reference, wrapped to the pane.
    ReportPane->setLineWrapMode(QTextEdit::WidgetWidth);
    ReportPane->setMinimumSize(640, 200);
    lblDisclaimer = NamedLabel("lblDisclaimer", ToQString(program.AboutDisclaimer), this);
    lblDisclaimer->setWordWrap(true);
    Picture2 = NamedLabel("Picture2", "", this);
    const QImage logo = *ResourcePicture(kDtrovLogo);
    // Without a logo picture the label stays empty but keeps its place in the layout. Otherwise
    // the width follows the height, so 200 by 128 becomes 100 by 64.
    if (!logo.isNull()) Picture2->setPixmap(QPixmap::fromImage(logo.scaledToHeight(64, Qt::SmoothTransformation)));
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    // As the default button it also answers the Enter key.
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton("&System Info...", this);
    cmdSysInfo->setObjectName("cmdSysInfo");

    // The pane's context menu, not on any menu bar.
    mnuCopy2 = new QMenu("Copy", this);
    mnuCopy2->setObjectName("mnuCopy2");
    mnuCopy = mnuCopy2->addAction("Copy");
    mnuCopy->setObjectName("mnuCopy");
    // Replaces the text pane's built-in context menu with the signal connected below.
    ReportPane->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling widget the signal gives the position relative to its viewport, so the
    // viewport does the mapping to the screen; mapping from the pane itself would be off by its
    // frame.
    connect(ReportPane, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuCopy2->popup(ReportPane->viewport()->mapToGlobal(at)); });
    connect(mnuCopy, &QAction::triggered, this, &frmAbout::mnuCopy_Click);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, [] { StartSysInfo(); });

    auto* head = new QGridLayout;
    head->addWidget(picIcon, 0, 0, 3, 1, Qt::AlignTop);
    head->addWidget(Label1, 0, 1);
    head->addWidget(lblVersion, 1, 1);
    head->addWidget(lblBuildDate, 2, 1);
    head->addWidget(Picture2, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignTop);
    // The middle column takes the spare width, which keeps the icon at the left edge and the logo
    // at the right.
    head->setColumnStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addStretch();
    auto* foot = new QHBoxLayout;
    foot->addWidget(lblDisclaimer, 1);
    foot->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(lblT);
    layout->addWidget(lblDescription);
    layout->addWidget(Label2);
    // The pane alone has a stretch factor in this layout, so extra height goes to the references.
    layout->addWidget(ReportPane, 1);
    layout->addLayout(foot);

    // Must come after the pane has been created, since it writes straight into it.
    AppendReferences();
}

void frmAbout::AppendReferences() {
    // This cursor is a copy: inserting through it edits the pane's document, which works although
    // the pane is read-only for the user.
    QTextCursor cursor = ReportPane->textCursor();
    const std::vector<AboutReference> references = AboutReferences(AppTitle());
    for (std::size_t i = 0; i < references.size(); ++i) {
        const AboutReference& r = references[i];
        auto insert = [&](const std::string& text, bool bold, bool italic) {
            // A fresh format for every piece keeps the bold or italic of one from carrying over
            // into the next.
            QTextCharFormat format;
            format.setFontFamilies({"MS Sans Serif", "Sans Serif"});
            format.setFontPointSize(8);
            format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(italic);
            cursor.insertText(ToQString(text), format);
        };
        insert(r.authorsYear, false, false);
        insert(r.work + " ", false, true);
        insert(r.volume, true, false);
        insert(r.rest, false, false);
        // A break goes between references but not after the last, so eight references give seven
        // breaks and no empty paragraph at the end.
        if (i + 1 < references.size()) cursor.insertBlock();
    }
    // Puts the pane's own cursor at the top, so that the window opens on the first reference and
    // not on the last.
    ReportPane->moveCursor(QTextCursor::Start);
}

// The plain text drops fonts and styles and separates the references by line breaks.
void frmAbout::mnuCopy_Click() {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(ReportPane->toPlainText());
}

void frmAbout::mousePressEvent(QMouseEvent* event) {
    // A click on the window's own background closes it.
    if (!childAt(event->position().toPoint())) accept();
    // Accepting hides the dialog without destroying it on the spot, so the base class can still
    // handle the event.
    QDialog::mousePressEvent(event);
}

}  // namespace trov::app
