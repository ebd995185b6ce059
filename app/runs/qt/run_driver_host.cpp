/*
 * Makes, shows and unloads the run window for the run driver and opens the set-up dialog. Window
 * creates the run window on demand, and SetWindowState goes through it for every state but
 * Unloaded, so hiding can also create one.
 */
#include "app/runs/qt/run_driver_host.h"

#include <QPointer>
#include <QWidget>

#include "app/runs/qt/multi_db.h"
#include "app/runs/qt/setup_multiple_data_window.h"

namespace trov::app {

struct QtRunDriverHost::Impl {
    // The QPointer turns null by itself if the window is deleted elsewhere, so the next use makes
    // a new one.
    QPointer<multiDB> window;
    bool shown = false;
};

QtRunDriverHost::QtRunDriverHost() : impl_(std::make_unique<Impl>()) {}

QtRunDriverHost::~QtRunDriverHost() {
    if (impl_->window) delete impl_->window.data();
}

RunWindow& QtRunDriverHost::Window() {
    if (!impl_->window) {
        impl_->window = new multiDB();
        impl_->window->setObjectName("multiDB");
        impl_->shown = false;
    }
    return *impl_->window;
}

QWidget* QtRunDriverHost::LoadedWindow() const { return impl_->window.data(); }

void QtRunDriverHost::SetWindowState(WindowState state) {
    if (state == WindowState::Unloaded) {
        // deleteLater lets code of the window that is still running return first. Clearing the
        // pointer at once means a call to Window before then makes a fresh one.
        if (impl_->window) impl_->window->deleteLater();
        impl_->window = nullptr;
        return;
    }
    Window();
    multiDB* w = impl_->window;
    if (state == WindowState::Hidden) {
        w->hide();
        return;
    }
    // showWindow runs once per window, at its first showing; hiding and showing again skips it.
    if (!impl_->shown && showWindow) showWindow(w);
    impl_->shown = true;
    if (state == WindowState::Maximised)
        w->showMaximized();
    else
        w->showNormal();
    w->raise();
}

void QtRunDriverHost::BringWindowForward() {
    if (!impl_->window) return;
    impl_->window->show();
    impl_->window->raise();
    impl_->window->activateWindow();
}

void QtRunDriverHost::ShowSetupDialog(setupMultipleData& dialog) {
    SetupMultipleDataWindow window(dialog);
    window.setObjectName("setupMultipleData");
    window.Arrange();
    window.exec();
}

QualityControlChoice QtRunDriverHost::ShowQualityControlOptions(const std::string& presetDataLocation) {
    // Without a function set, the caller gets a default-made choice.
    return qualityControlOptions ? qualityControlOptions(presetDataLocation) : QualityControlChoice{};
}

}  // namespace trov::app
