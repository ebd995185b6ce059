/*
 * Shows a welcome window by name, at most one for each name: an open one is shown again, and a
 * closed one is built anew.
 */
#include "app/stubs/welcome_stub.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <map>
#include <string>

#include "app/core/edition.h"
#include "app/shell/mdi_main.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

WelcomeStandIn::WelcomeStandIn(const char* name, QWidget* parent) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(ToQString(AppTitle()));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Welcome to " + ToQString(AppTitle()) + ".", this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

QDialog* ShowWelcomeWindow(const char* name) {
    static std::map<std::string, QPointer<WelcomeStandIn>> windows;
    // A reference into the map, so the assignment below stores the new window under its name. The
    // QPointer turns null once Qt deletes the window.
    QPointer<WelcomeStandIn>& window = windows[name];
    if (!window) {
        window = new WelcomeStandIn(name, &MDIMain::Instance());
        // Closing deletes the window, so callers must not keep the returned pointer beyond that.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    return window;
}

}  // namespace trov::app
