#pragma once
// Stand-ins for the welcome windows of the editions until they are built.

#include <QDialog>

namespace trov::app {

class WelcomeStandIn : public QDialog {
    Q_OBJECT
public:
    // name: "dbWelcome" or "multiWelcome".
    explicit WelcomeStandIn(const char* name, QWidget* parent = nullptr);
};

// Shows the program-wide instance of the named welcome window, not modally.
QDialog* ShowWelcomeWindow(const char* name);

}  // namespace trov::app
