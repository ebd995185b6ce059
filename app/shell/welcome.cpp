/*
 * Builds the two start windows and passes the user's choice on to the main window's menu commands.
 * ShowWelcomeWindow creates or reuses a window through the shared table in Instances, and
 * LoadedWelcomeWindow and CloseWelcomeWindow find it there by name. Choices that end the window go
 * through HideRunClose, with one exception that unloads the window before its command. A window
 * marked as unloaded counts as absent even while its object still exists, so the next show builds
 * a new one.
 */
#include "app/shell/welcome.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <string>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core_gui/window_placement.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/shell_resources.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// The table does not own the windows: a QPointer turns null when its window is deleted, so entries
// need no clean-up. The keys are strings so that names compare by their text and not by pointer.
std::map<std::string, QPointer<WelcomeWindow>>& Instances() {
    static std::map<std::string, QPointer<WelcomeWindow>> windows;
    return windows;
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setMinimumSize(190, 44);
    return button;
}

// A heading scales the font the label already has, so 9 points become 13.5.
QLabel* Text(const char* name, const QString& text, QWidget* parent, bool heading = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    if (heading) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 1.5);
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

MDIMain& Main() { return MDIMain::Instance(); }

}  // namespace

LinkLabel::LinkLabel(const char* name, const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(name);
    setStyleSheet("color: blue;");
    setCursor(Qt::PointingHandCursor);
}

// Releasing the button outside the label cancels the click. The signal is emitted last, because
// its receiver may unload the window that owns this label.
void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// The main window is the parent and so deletes this window with itself at the latest.
// WA_DeleteOnClose acts on closing, not on hiding, which lets HideRunClose hide the window and
// still use it afterwards.
WelcomeWindow::WelcomeWindow(const char* name) : QDialog(&MDIMain::Instance()) {
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
}

void WelcomeWindow::reject() { close(); }

void WelcomeWindow::closeEvent(QCloseEvent* event) {
    MarkUnloaded(this);
    QDialog::closeEvent(event);
}

void WelcomeWindow::HideRunClose(const std::function<void()>& command) {
    // Hidden first, so that a dialog the command opens stands alone; deleted only after the
    // command (and this handler) has returned.
    QPointer<WelcomeWindow> self(this);
    hide();
    command();
    // The command may already have led to the deletion of this window; self is null then, whereas
    // the plain this pointer would dangle.
    if (self) UnloadForm(self);
}

// Call this once the layout is complete, since adjustSize works from it and the centring needs the
// final size. The free function is called by its qualified name because this member hides it.
void WelcomeWindow::CentreOnScreen() {
    adjustSize();
    ::trov::app::CentreOnScreen(*this);
}

// One window serves two programs: the widgets first get the dTROV texts, and the AppTitle test
// then changes them for macroTROV.
dbWelcome::dbWelcome() : WelcomeWindow("dbWelcome") {
    setWindowTitle("Welcome");
    Label1 = Text("Label1", "Welcome to dTROV.", this, true);
    Label2 = Text("Label2",
                  "Please select one of these options, or browse the Quick Start guides available in the Help menu "
                  "above.",
                  this);
    Label3 = new LinkLabel("Label3", "View Full Program Manual", this);
    Label4 = new LinkLabel("Label4", "View Tutorial", this);
    Label5 = new LinkLabel("Label5", "Change Preferences", this);
    cmd1_AutoSingle = Button("cmd1_AutoSingle", "Run New Analysis...", this);
    cmd4_ViewResults = Button("cmd4_ViewResults", "View Saved Results...", this);
    cmdMacroTROV = Button("cmdMacroTROV", "Run on PDB Files...", this);
    // Stays hidden unless the title test below shows it. A hidden widget takes no room in the
    // layout, so no gap is left.
    cmdMacroTROV->hide();
    if (AppTitle() == "macroTROV") {
        Label1->setText("Welcome to macroTROV.");
        Label2->setText("Please select one of these options:");
        Label4->hide();
        cmd1_AutoSingle->setText("Run on Matrix...");
        cmdMacroTROV->show();
    }

    connect(cmd1_AutoSingle, &QPushButton::clicked, this, [this] { HideRunClose([] { Main().mnu_dTROV_Click(); }); });
    connect(cmd4_ViewResults, &QPushButton::clicked, this,
            [this] { HideRunClose([] { Main().mnuViewResults_dtrov_Click(); }); });
    // These leave the window open.
    connect(cmdMacroTROV, &QPushButton::clicked, this, [] { Main().mnuPDBcompare_Click(); });
    // The path is read at each click, so a help path changed while this window stays open applies
    // to the next click.
    connect(Label3, &LinkLabel::clicked, this, [] { OpenDocument(Prefs().HelpPath); });
    connect(Label4, &LinkLabel::clicked, this, [] { OpenDocument(ResourceDocument("Tutorial.pdf")); });
    connect(Label5, &LinkLabel::clicked, this, [] { Main().itmOptions_Click(); });

    auto* left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(Label2);
    left->addSpacing(12);
    for (QLabel* link : {static_cast<QLabel*>(Label3), static_cast<QLabel*>(Label4), static_cast<QLabel*>(Label5)})
        left->addWidget(link);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(cmd1_AutoSingle);
    right->addWidget(cmd4_ViewResults);
    right->addWidget(cmdMacroTROV);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    // The stretch of 1 gives spare width to the texts, while the button column keeps its own
    // width.
    layout->addLayout(left, 1);
    layout->addSpacing(16);
    layout->addLayout(right);
    setMinimumWidth(520);
    CentreOnScreen();
}

// Unlike in dbWelcome, every button and link here takes the window away, including the help links
// and the preferences.
multiWelcome::multiWelcome() : WelcomeWindow("multiWelcome") {
    const QString title = ToQString(AppTitle());
    setWindowTitle(title);
    lblWelcome = Text("lblWelcome", "Welcome to " + title, this, true);
    Label2 = Text("Label2",
                  "Please select what you'd like to do from the list of options on the right, or click on one of "
                  "the links below for help...",
                  this);
    Label9 = new LinkLabel("Label9", "View Full Program Manual", this);
    Label10 = new LinkLabel("Label10", "View Full Tutorial", this);
    Label3 = Text("Label3", "Quick Start Guides:", this);
    Label4 = new LinkLabel("Label4", "Working with multiple datasets", this);
    Label5 = new LinkLabel("Label5", "Reading a dendrogram", this);
    Label6 = new LinkLabel("Label6", "Interpreting & validating results", this);
    Label7 = new LinkLabel("Label7", "Using the 6D Plots", this);
    Picture1 = Text("Picture1", "", this);
    const QImage logo = *ResourcePicture(kZentrovLogo);
    // The height follows the width, so a picture of 440 by 100 becomes 220 by 50. A null picture
    // leaves the label empty.
    if (!logo.isNull()) Picture1->setPixmap(QPixmap::fromImage(logo.scaledToWidth(220, Qt::SmoothTransformation)));
    cmd1_AutoSingle = Button("cmd1_AutoSingle", "Pre-screen Large Dataset", this);
    cmd2_AutoMultiple = Button("cmd2_AutoMultiple", "Analyse Data...", this);
    cmd3_AutoQualityControl = Button("cmd3_AutoQualityControl", "Quality Control Mode", this);
    cmd4_ViewResults = Button("cmd4_ViewResults", "View Saved Results Archive", this);
    cmd7_ManualMode = Button("cmd7_ManualMode", "Work in Manual Analysis Mode", this);
    Command1 = Button("Command1", "Change Preferences", this);

    connect(cmd1_AutoSingle, &QPushButton::clicked, this, [this] { HideRunClose([] { Main().mnuUnlimited_Click(); }); });
    connect(cmd2_AutoMultiple, &QPushButton::clicked, this,
            [this] { HideRunClose([] { Main().mnuMultipleRunOn_Click(); }); });
    connect(cmd3_AutoQualityControl, &QPushButton::clicked, this,
            [this] { HideRunClose([] { Main().mnuQrunOn_Click(); }); });
    connect(cmd4_ViewResults, &QPushButton::clicked, this, [this] {
        HideRunClose([] {
            // Set ahead of the command, so that the flag already holds in whatever the command
            // runs.
            MDIMainValues().started = true;
            Main().mnuOpenMTROVarchive_Click();
        });
    });
    connect(cmd7_ManualMode, &QPushButton::clicked, this, [this] {
        // This one closes before its command: the open dialog may start a long piece of work.
        hide();
        // Nothing after this may use the window; the next line needs only the free function
        // Main(). HideRunClose would keep the hidden window until the command had returned.
        UnloadForm(this);
        Main().itmOpen_Click();
    });
    connect(Command1, &QPushButton::clicked, this, [this] { HideRunClose([] { Main().itmOptions_Click(); }); });
    // The path comes as a function so that it is worked out at the click and not when the window
    // is built. The lambdas copy it, as a reference to this parameter would dangle once the helper
    // has returned.
    auto document = [this](LinkLabel* link, std::function<std::string()> path) {
        connect(link, &LinkLabel::clicked, this, [this, path] { HideRunClose([path] { OpenDocument(path()); }); });
    };
    document(Label9, [] { return Prefs().HelpPath; });
    document(Label10, [] { return ResourceDocument("Tutorial.pdf"); });
    document(Label4, [] { return ResourceDocument("QG1.pdf"); });
    document(Label5, [] { return ResourceDocument("QG2.pdf"); });
    document(Label6, [] { return ResourceDocument("QG3.pdf"); });
    document(Label7, [] { return ResourceDocument("QG4.pdf"); });

    auto* left = new QVBoxLayout;
    left->addWidget(lblWelcome);
    left->addWidget(Label2);
    left->addSpacing(8);
    left->addWidget(Label9);
    left->addWidget(Label10);
    left->addSpacing(8);
    left->addWidget(Label3);
    for (QLabel* link : {Label4, Label5, Label6, Label7}) left->addWidget(link);
    left->addStretch();
    left->addWidget(Command1, 0, Qt::AlignLeft);
    auto* modes = new QGridLayout;
    modes->addWidget(cmd1_AutoSingle, 0, 0);
    modes->addWidget(cmd3_AutoQualityControl, 0, 1);
    modes->addWidget(cmd4_ViewResults, 1, 0);
    modes->addWidget(cmd7_ManualMode, 1, 1);
    modes->addWidget(cmd2_AutoMultiple, 2, 0, 1, 2);
    auto* right = new QVBoxLayout;
    right->addWidget(Picture1, 0, Qt::AlignCenter);
    right->addLayout(modes);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addSpacing(16);
    layout->addLayout(right);
    setMinimumWidth(680);
    CentreOnScreen();
}

QDialog* ShowWelcomeWindow(const char* name) {
    // For a new name, operator[] adds a null entry. Holding a reference means that the assignment
    // below stores the new window in the table itself.
    QPointer<WelcomeWindow>& window = Instances()[name];
    if (!window || IsUnloaded(window)) {
        // Any name other than "multiWelcome" builds a dbWelcome, filed under the name given. Two
        // different spellings would therefore give two windows.
        if (std::string(name) == "multiWelcome") window = new multiWelcome;
        else window = new dbWelcome;
    }
    window->show();
    // The caller does not own the window and should not keep the pointer, which dangles once the
    // window is deleted; LoadedWelcomeWindow gives a current one.
    return window;
}

QDialog* LoadedWelcomeWindow(const char* name) {
    // Uses find and not operator[], so that merely asking for a window adds no entry.
    auto it = Instances().find(name);
    if (it == Instances().end() || !it->second || IsUnloaded(it->second)) return nullptr;
    return it->second;
}

void CloseWelcomeWindow(const char* name) {
    // Without a loaded window of this name nothing happens, so callers need not check first.
    if (QDialog* window = LoadedWelcomeWindow(name)) UnloadForm(window);
}

}  // namespace trov::app
