/*
 * Paints the tick as two strokes; Empty stays transparent at the same size.
 */
#include "fragment/qt/atom_ticks.h"

#include <QPainter>
#include <QPixmap>

namespace trov::fragment {

QIcon TickIcon(TickImage image) {
    QPixmap pixmap(8, 14);
    pixmap.fill(Qt::transparent);
    if (image != TickImage::Empty) {
        // The painter ends with this block, before the icon takes the pixmap.
        QPainter painter(&pixmap);
        painter.setPen(QPen(image == TickImage::Magenta ? QColor(255, 0, 255) : QColor(0, 0, 255), 2));
        painter.drawLine(1, 7, 3, 10);
        painter.drawLine(3, 10, 7, 3);
    }
    return QIcon(pixmap);
}

}  // namespace trov::fragment
