/*
 * Makes an MDI child window fill its document area, and works out how far a layout must be
 * enlarged to exceed its smallest size.
 */
#include "app/core_gui/child_window_fit.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace trov::app {

bool FitIntoDocumentArea(QWidget& window) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) return false;
    const QSize room = area->viewport()->size();
    if (room.width() <= 0 || room.height() <= 0) return false;
    if (sub->isMaximized()) return true;
    sub->setGeometry(0, 0, room.width(), room.height());
    return true;
}

double LayoutScale(int width, int height, int minWidth, int minHeight) {
    // The larger ratio wins, so both sides clear their minimum: width 4000 with minWidth 6000
    // gives 6001 / 4000 = 1.50025. Sizes of 0 or less leave the scale alone.
    double scale = 1.0;
    // One twip more than the smallest size, which the layouts refuse.
    if (width > 0 && width <= minWidth) scale = std::max(scale, (minWidth + 1.0) / width);
    if (height > 0 && height <= minHeight) scale = std::max(scale, (minHeight + 1.0) / height);
    return scale;
}

}  // namespace trov::app
