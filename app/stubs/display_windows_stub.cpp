#include "app/stubs/display_windows_stub.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <fstream>
#include <sstream>

#include "app/core/settings.h"
#include "app/core_gui/registry.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/relaunchers.h"

namespace trov::app {

namespace {
QPointer<AutoDisplay> gAutoDisplay;

std::string RegistryText(const Variant& v) { return v.deref().kind() == VT_BSTR ? v.deref().bstr().str() : std::string(); }
QPointer<dbDisplay2> gDbDisplay2;
}  // namespace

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

AutoDisplay::AutoDisplay() : DisplayStandIn("AutoDisplay", "Automatic Analysis Results") {
    mnuRerun = Command("mnuRerun", "Re-Run Analysis...", [this] { mnuRerun_Click(); });
    mnuUseDendroColours = Command("mnuUseDendroColours", "Use Dendrogram Colours", [] {});
    mnuUseDendroColours->setCheckable(true);
    mnuShowAmorph = Command("mnuShowAmorph", "Show Non-Crystalline Samples", [] {});
    mnuShowAmorph->setCheckable(true);
    mnuShowAmorph->setEnabled(false);
}

void AutoDisplay::mnuRerun_Click() {
    Record("re-run");
    RerunAutoMode();
    rerunReturned = true;
}

dbDisplay2::dbDisplay2() : DisplayStandIn("dbDisplay2", "Results") {
    mnuRerunSelection = Command("mnuRerunSelection", "Re-Run on Selection...",
                                [this] { mnuRerunSelection_Click(); });
    ccdcLocation = CcdcInstallFolder(Prefs().DBTuseMercury);
}

std::string dbDisplay2::GetRefCode(std::int16_t n, bool fromDataFolder) const {
    if (n < 1) return {};
    std::ifstream in(std::filesystem::path(fromDataFolder ? mDataFolder : fileloc_trov) / "labels.dat", std::ios::binary);
    if (!in) return {};
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An empty line is one empty field.
        if (line.empty() && ++count == n) return {};
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            const std::size_t first = field.find_first_not_of(' ');
            if (++count == n) return first == std::string::npos ? std::string() : field.substr(first);
        }
    }
    return {};
}

std::string CcdcInstallFolder(bool useMercury) {
    const char* product = useMercury ? "Mercury" : "ConQuest";
    const std::string versionName = std::string(product) + "LatestVersion";
    for (const std::uint32_t root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        const std::string version = RegistryText(GetRegValue(root, "Software\\CCDC", versionName));
        const std::string key = std::string("Software\\CCDC\\") + product + "\\" + version;
        std::string text = RegistryText(GetRegValue(root, key, "InstallDir"));
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
        if (!text.empty()) return text;
    }
    return {};
}

multiDisplayPane::multiDisplayPane() {
    setObjectName("multiDisplayPane");
    setWindowTitle("Compare Results");
    auto* layout = new QVBoxLayout(this);
    auto* status = new QLabel("These results cannot be compared in this version.", this);
    status->setObjectName("lblStatus");
    layout->addWidget(status);
}

void multiDisplayPane::setDataSources(std::int16_t count, const std::array<std::string, 6>& folders,
                                      const std::string& caption) {
    std::string event = "multiDisplayPane setDataSources(" + std::to_string(count);
    for (std::int16_t i = 0; i < count && i < 6; ++i) event += ", " + folders[static_cast<std::size_t>(i)];
    event += ", " + caption + ")";
    StandInEvents().push_back(event);
    setWindowTitle(QString::fromStdString("Compare Results - " + caption));
}

void dbDisplay2::mnuRerunSelection_Click() {
    Record("re-run on the selection");
    RerunAutoNumeric();
    rerunReturned = true;
}

AutoDisplay& AutoDisplayInstance() {
    if (!gAutoDisplay || IsUnloaded(gAutoDisplay)) {
        gAutoDisplay = new AutoDisplay;
        MDIMain::Instance().ShowChild(gAutoDisplay);
    }
    return *gAutoDisplay;
}

AutoDisplay* LoadedAutoDisplay() { return gAutoDisplay && !IsUnloaded(gAutoDisplay) ? gAutoDisplay.data() : nullptr; }

dbDisplay2& dbDisplay2Instance() {
    if (!gDbDisplay2 || IsUnloaded(gDbDisplay2)) {
        gDbDisplay2 = new dbDisplay2;
        MDIMain::Instance().ShowChild(gDbDisplay2);
    }
    return *gDbDisplay2;
}

}  // namespace trov::app
