/*
 * Provides the shared base of the placeholder results windows and the automatic-run one built on
 * it. Loading, closing and re-running append to one program-wide event list. Closing also marks
 * the window as unloaded, which makes AutoDisplayInstance build a new one on the next request.
 */
#include "app/stubs/display_windows_stub.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>


#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/relaunchers.h"

namespace trov::app {

namespace {
QPointer<AutoDisplayStandIn> gAutoDisplay;
}  // namespace

// A function-local static is built on first use, so it is ready whichever source file asks first.
std::vector<std::string>& StandInEvents() {
    static std::vector<std::string> events;
    return events;
}

DisplayStandIn::DisplayStandIn(const char* name, const char* caption) {
    setObjectName(name);
    setWindowTitle(caption);
    lblStatus = new QLabel("These results cannot be shown in this version.", this);
    lblStatus->setObjectName("lblStatus");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    // Record puts the object name in front, so setObjectName has to come earlier; here it gives
    // "AutoDisplay loaded" for the automatic-run window.
    Record("loaded");
}

QAction* DisplayStandIn::Command(const char* name, const char* caption, std::function<void()> handler) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    addAction(action);
    connect(action, &QAction::triggered, this, [handler] { handler(); });
    return action;
}

void DisplayStandIn::Record(const std::string& what) { StandInEvents().push_back(objectName().toStdString() + " " + what); }

void DisplayStandIn::closeEvent(QCloseEvent* event) {
    Record("unloaded");
    MarkUnloaded(this);
    event->accept();
}

AutoDisplayStandIn::AutoDisplayStandIn() : DisplayStandIn("AutoDisplay", "Automatic Analysis Results") {
    mnuRerun = Command("mnuRerun", "Re-Run Analysis...", [this] { mnuRerun_Click(); });
    // The empty handler is enough: Qt flips a checkable action's state itself, and that state is
    // what gets read.
    mnuUseDendroColours = Command("mnuUseDendroColours", "Use Dendrogram Colours", [] {});
    mnuUseDendroColours->setCheckable(true);
    mnuShowAmorph = Command("mnuShowAmorph", "Show Non-Crystalline Samples", [] {});
    mnuShowAmorph->setCheckable(true);
    mnuShowAmorph->setEnabled(false);
}

void AutoDisplayStandIn::mnuRerun_Click() {
    Record("re-run");
    RerunAutoMode();
    // Written after the relauncher returns, so this object must survive that call even if its
    // window is closed meanwhile.
    rerunReturned = true;
}

AutoDisplayStandIn& AutoDisplayInstance() {
    if (!gAutoDisplay || IsUnloaded(gAutoDisplay)) {
        gAutoDisplay = new AutoDisplayStandIn;
        MDIMain::Instance().ShowChild(gAutoDisplay);
    }
    return *gAutoDisplay;
}

AutoDisplayStandIn* LoadedAutoDisplay() { return gAutoDisplay && !IsUnloaded(gAutoDisplay) ? gAutoDisplay.data() : nullptr; }

}  // namespace trov::app
