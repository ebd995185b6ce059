#include "fragment/qt/front_app.h"

namespace trov::fragment {

std::int32_t CFrontApp::PlaceViewDialog(bool keepPosition, int x, int y) {
    QWidget* view = view_.data();
    if (!view) return 1;
    if (!keepPosition) view->move(x, y);
    view->raise();
    return 0;
}

CFrontApp& FrontApp() {
    static CFrontApp app;
    return app;
}

}  // namespace trov::fragment
