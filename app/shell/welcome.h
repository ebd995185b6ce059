#pragma once
// The welcome windows: dbWelcome, the mode chooser of the database editions, and
// multiWelcome, that of the multi-pattern editions. Each button hides the window, runs one of
// the main window's own commands and then closes the window; the links open the guides.
// Each window has one program-wide instance, created on first use and centred on the screen.

#include <QDialog>
#include <QLabel>

#include <functional>

class QPushButton;

namespace trov::app {

// A label in blue text that acts on a click.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const char* name, const QString& text, QWidget* parent);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class WelcomeWindow : public QDialog {
    Q_OBJECT
public:
    explicit WelcomeWindow(const char* name);

    // Escape closes the window as its close box does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Hides this window, runs the command, then closes this window (deleted later).
    void HideRunClose(const std::function<void()>& command);
    // Centred on the screen, as every dialog of the program is.
    void CentreOnScreen();
};

class dbWelcome : public WelcomeWindow {
    Q_OBJECT
public:
    dbWelcome();
    QLabel* Label1;
    QLabel* Label2;
    LinkLabel* Label3;  // "View Full Program Manual"
    LinkLabel* Label4;  // "View Tutorial"
    LinkLabel* Label5;  // "Change Preferences"
    QPushButton* cmd1_AutoSingle;
    QPushButton* cmd4_ViewResults;
    QPushButton* cmdMacroTROV;
};

class multiWelcome : public WelcomeWindow {
    Q_OBJECT
public:
    multiWelcome();
    QLabel* lblWelcome;
    QLabel* Label2;
    QLabel* Label3;  // "Quick Start Guides:"
    QLabel* Picture1;
    LinkLabel* Label9;   // "View Full Program Manual"
    LinkLabel* Label10;  // "View Full Tutorial"
    LinkLabel* Label4;
    LinkLabel* Label5;
    LinkLabel* Label6;
    LinkLabel* Label7;
    QPushButton* cmd1_AutoSingle;
    QPushButton* cmd2_AutoMultiple;
    QPushButton* cmd3_AutoQualityControl;
    QPushButton* cmd4_ViewResults;
    QPushButton* cmd7_ManualMode;
    QPushButton* Command1;
};

// Shows the program-wide instance of "dbWelcome" or "multiWelcome", not modally.
QDialog* ShowWelcomeWindow(const char* name);
// The program-wide instance when it is loaded, else null.
QDialog* LoadedWelcomeWindow(const char* name);
// Hides and closes it when it is loaded (the run windows' way of dismissing it).
void CloseWelcomeWindow(const char* name);

}  // namespace trov::app
