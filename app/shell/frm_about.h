#pragma once
// frmAbout, the program's About window: the edition's title, version and build, its credits,
// the references of the program's own parts and of the libraries it uses with their licences
// (copied whole through the pane's context menu), and a button that starts the system
// information tool named in the registry. It is loaded anew for every showing.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;

namespace trov::app {

// One reference as the pane writes it: authors and year plain, the work in italics, its
// version in bold, then the rest ("…, licence.") plain.
struct AboutReference {
    std::string authorsYear;
    std::string work;
    std::string volume;
    std::string rest;
};

// Seven references for every edition; the database editions ("dTROV", "macroTROV") get their
// own parts' reference first, eight in all.
std::vector<AboutReference> AboutReferences(const std::string& appTitle);

// The build label: "Build: " followed by the build date.
std::string BuildLabel();

// Reads a text value from the program's registry into value; false (and an empty value) when
// the key or the value is missing. A number value comes back as its decimal text.
bool GetKeyValue(std::uint32_t rootKey, const std::string& keyName, const std::string& valueName, std::string& value);

// The system information tool the registry names: its "PATH" value, else "MSINFO32.EXE" in the
// folder of its "Shared Tools Location" entry when that file exists; empty when neither.
std::string SystemInformationTool();
// "System Information Is Unavailable At This Time", then why: the tool found that did not
// start (and the system's reason), or the registry entries looked for and where they go.
std::string SysInfoUnavailableMessage(const std::string& tool, const std::string& startError);
// Starts that tool without waiting, with no arguments; when there is none or it does not
// start, shows SysInfoUnavailableMessage.
void StartSysInfo();

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* picIcon;
    QLabel* Label1;
    QLabel* lblVersion;
    QLabel* lblBuildDate;
    QLabel* lblT;
    QLabel* lblDescription;
    QLabel* Label2;
    QTextEdit* ReportPane;
    QLabel* lblDisclaimer;
    QLabel* Picture2;
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;
    QMenu* mnuCopy2;
    QAction* mnuCopy;

    // Everything in the pane goes to the clipboard as plain text, whatever is selected.
    void mnuCopy_Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void AppendReferences();
};

}  // namespace trov::app
