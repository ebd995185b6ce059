/*
 * Holds the library's shared state behind a function-local static, and acts on the view through a
 * QPointer, which reads null once the widget is deleted.
 */
#include "fragment/qt/front_app.h"

#include <QApplication>

namespace trov::fragment {

std::int32_t CFrontApp::PlaceViewDialog(bool keepPosition, int x, int y) {
    QWidget* view = view_.data();
    if (!view || view->isHidden()) return 1;
    if (!keepPosition) view->move(x, y);
    view->raise();
    return 0;
}

void CFrontApp::Beep() const {
    if (beep_) beep_();
    else QApplication::beep();
}

std::function<void()> CFrontApp::SetBeep(std::function<void()> beep) {
    // After the swap the parameter holds the former handler, so the caller can restore it later.
    std::swap(beep, beep_);
    return beep;
}

CFrontApp& FrontApp() {
    static CFrontApp app;
    return app;
}

}  // namespace trov::fragment
