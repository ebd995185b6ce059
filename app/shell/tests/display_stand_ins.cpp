/*
 * Supplies simple results windows that log what happens to them instead of showing results. A test
 * environment registers hand-over functions before the first test; when a run hands over its
 * results, the matching function finds or creates its window, logs the hand-over and shows the
 * window. There is one current window of each kind, placed inside the main window and replaced
 * after it has been unloaded. All of them write to the one list behind StandInEvents().
 */
#include "app/shell/tests/display_stand_ins.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/runs/auto_run.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/relaunchers.h"

namespace trov::app {

namespace {

// A closed window may still exist until it is deleted, so a non-null pointer is not enough and the
// unloaded mark is tested too. QPointer turns null by itself once the window is destroyed.
template <class W> W& Instance(QPointer<W>& window) {
    if (!window || IsUnloaded(window)) {
        window = new W;
        MDIMain::Instance().ShowChild(window);
    }
    return *window;
}

QPointer<AutoDisplayStandIn> gAutoDisplay;
QPointer<BasicDisplayStandIn> gBasicDisplay;
QPointer<DisplayStandIn> gDbDisplay;

class DbDisplayStandIn : public DisplayStandIn {
public:
    DbDisplayStandIn() : DisplayStandIn("dbDisplay2", "Results") {}
};

// The hand-over is logged before the window is shown, so its entry precedes anything that showing
// causes.
QWidget* HandOver(DisplayStandIn& window, const AutoRunResults& results) {
    window.Record("setDataSources " + results.runType + " " + results.outputFolder);
    window.show();
    return &window;
}

}  // namespace

std::vector<std::string>& StandInEvents() {
    // Created on first use, so it is ready whatever the order of static initialisation. Nothing
    // here empties it, so events stay from one test to the next.
    static std::vector<std::string> events;
    return events;
}

DisplayStandIn::DisplayStandIn(const char* name, const char* caption) {
    // The name has to be set before Record is called below, because each entry begins with it.
    setObjectName(name);
    setWindowTitle(caption);
    lblStatus = new QLabel("These results cannot be shown in this version.", this);
    lblStatus->setObjectName("lblStatus");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    Record("loaded");
}

// The action belongs to the window and carries the command's name, so a test can find it by name
// and trigger it without a menu.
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
    // From here on the window counts as unloaded, and the next request for it creates a new one
    // even if this object still exists.
    MarkUnloaded(this);
    event->accept();
}

AutoDisplayStandIn::AutoDisplayStandIn() : DisplayStandIn("AutoDisplay", "Automatic Analysis Results") {
    mnuRerun = Command("mnuRerun", "Re-Run Analysis...", [this] { mnuRerun_Click(); });
    mnuUseDendroColours = Command("mnuUseDendroColours", "Use Dendrogram Colours", [] {});
    mnuUseDendroColours->setCheckable(true);
    mnuShowAmorph = Command("mnuShowAmorph", "Show Non-Crystalline Samples", [] {});
    mnuShowAmorph->setCheckable(true);
    mnuShowAmorph->setEnabled(false);
}

void AutoDisplayStandIn::mnuRerun_Click() {
    Record("re-run");
    RerunAutoMode();
    // Written after the relauncher returns, so this object has to survive the call even if the
    // re-run unloads the window.
    rerunReturned = true;
}

BasicDisplayStandIn::BasicDisplayStandIn() : DisplayStandIn("BasicDisplay", "Results") {}

// Assigns just the AutoRunResults base; the widget part is left alone, as a QWidget cannot be
// copied.
void BasicDisplayStandIn::setDataSources(const AutoRunResults& r) { static_cast<AutoRunResults&>(*this) = r; }

AutoDisplayStandIn& AutoDisplayInstance() { return Instance(gAutoDisplay); }
BasicDisplayStandIn& BasicDisplayInstance() { return Instance(gBasicDisplay); }
// Repeats the steps of Instance because the pointer has the base type, while the object to create
// is a DbDisplayStandIn.
DisplayStandIn& DbDisplayInstance() {
    if (!gDbDisplay || IsUnloaded(gDbDisplay)) {
        gDbDisplay = new DbDisplayStandIn;
        MDIMain::Instance().ShowChild(gDbDisplay);
    }
    return *gDbDisplay;
}

// Never creates a window, so a test can ask whether one is loaded without changing the answer.
AutoDisplayStandIn* LoadedAutoDisplay() { return gAutoDisplay && !IsUnloaded(gAutoDisplay) ? gAutoDisplay.data() : nullptr; }

void InstallDisplayStandIns() {
    SetAutoDisplayHandOver([](const AutoRunResults& r) { return HandOver(AutoDisplayInstance(), r); });
    SetDbDisplayHandOver([](const AutoRunResults& r) { return HandOver(DbDisplayInstance(), r); });
    SetBasicDisplayHandOver([](const AutoRunResults& r) {
        BasicDisplayStandIn& window = BasicDisplayInstance();
        // This window also keeps the results, and stores them before it is logged and shown.
        window.setDataSources(r);
        return HandOver(window, r);
    });
}

namespace {

// Every test of the shell's program sees the stand-ins.
class StandInsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InstallDisplayStandIns(); }
};
// The initialiser registers the environment before main runs, which is what makes its SetUp
// precede the first test. GoogleTest takes ownership of the object, so it must not be deleted
// here.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new StandInsEnvironment);

}  // namespace

}  // namespace trov::app
