/*
 * Paints the toolbar pictures at run time, each on a transparent 16 by 16 pixmap that is then
 * wrapped as an icon. ToolbarIcon picks the drawing by the image number of the button table; the
 * arrow and magnifier helpers serve several numbers each. No state outlives a call: pen, brush and
 * transform belong to that call's painter, so one picture cannot affect another.
 */
#include "views/oglwindow/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace trov::views {

namespace {

// The path points left around the origin, so moving the origin to the centre first keeps the arrow
// centred when it turns. With y running down, angles go clockwise: at 90 the tip (-5, 0) lands on
// (0, -5) and points up. The painter stays transformed afterwards.
void Arrow(QPainter& p, qreal angle) {
    p.translate(8, 8);
    p.rotate(angle);
    QPainterPath path;
    path.moveTo(-5, 0);
    path.lineTo(1, -5);
    path.lineTo(1, -2);
    path.lineTo(6, -2);
    path.lineTo(6, 2);
    path.lineTo(1, 2);
    path.lineTo(1, 5);
    path.closeSubpath();
    p.fillPath(path, QColor(30, 90, 170));
}

void Magnifier(QPainter& p, bool plus) {
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    // The bar is drawn for both signs; the upright through the lens centre (6, 6) turns the minus
    // into a plus.
    p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    if (plus) p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
}

}  // namespace

QIcon ToolbarIcon(int image) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    switch (image) {
        case 0: Magnifier(p, true); break;
        case 1: Magnifier(p, false); break;
        case 2: Arrow(p, 0); break;
        case 3: Arrow(p, 180); break;
        case 4: Arrow(p, 90); break;
        case 5: Arrow(p, 270); break;
        case 6:  // centre selection
            p.setPen(QPen(ink, 1.2));
            p.drawEllipse(QRectF(3, 3, 10, 10));
            p.drawLine(8, 0, 8, 16);
            p.drawLine(0, 8, 16, 8);
            break;
        case 7:  // spin
            p.setPen(QPen(QColor(160, 60, 30), 1.6));
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: this one
            // runs from 30 to 320 degrees and leaves a gap of 70 on the right.
            p.drawArc(QRectF(2, 2, 12, 12), 30 * 16, 290 * 16);
            p.drawLine(QPointF(13, 3), QPointF(13.5, 7));
            break;
        case 8:  // reset view
            p.setPen(QPen(ink, 1.2));
            p.drawRect(QRectF(2.5, 2.5, 11, 11));
            p.fillRect(QRectF(5, 5, 6, 6), QColor(30, 90, 170));
            break;
        case 9:  // toggle
            p.setPen(QPen(ink, 1.2));
            p.drawRoundedRect(QRectF(1.5, 4.5, 13, 7), 3.5, 3.5);
            // Set after the outline is drawn, so only the knob is filled.
            p.setBrush(QColor(30, 150, 60));
            p.drawEllipse(QRectF(8.5, 5.5, 5, 5));
            break;
        case 10:  // copy graph
            p.setPen(QPen(ink, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 1.5, 9, 10));
            p.drawRect(QRectF(5.5, 4.5, 9, 10));
            break;
        case 11:  // change colour
            p.fillRect(QRectF(1, 1, 7, 7), Qt::red);
            p.fillRect(QRectF(8, 1, 7, 7), Qt::green);
            p.fillRect(QRectF(1, 8, 7, 7), Qt::blue);
            p.fillRect(QRectF(8, 8, 7, 7), Qt::yellow);
            break;
        case 12:  // line width
            for (int i = 0; i < 4; ++i) p.fillRect(QRectF(2, 2 + i * 4, 12, 0.8 + i * 0.8), ink);
            break;
        case 13: {  // font
            QFont f = p.font();
            f.setPixelSize(14);
            f.setBold(true);
            p.setFont(f);
            p.setPen(ink);
            p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "A");
            break;
        }
        // Takes 14 and every number without a case, so the icon is never blank.
        default:  // next combination
            p.setPen(QPen(ink, 1.6));
            p.drawLine(QPointF(3, 3), QPointF(8, 8));
            p.drawLine(QPointF(8, 8), QPointF(3, 13));
            p.drawLine(QPointF(8, 3), QPointF(13, 8));
            p.drawLine(QPointF(13, 8), QPointF(8, 13));
            break;
    }
    p.end();
    return QIcon(pixmap);
}

}  // namespace trov::views
