/*
 * Paints the sketch and turns left clicks into atom indices for the owner. SetData keeps a pointer
 * to the owner's atoms, so that vector must outlive its use here, and Reposition writes screen
 * coordinates back into it after new data or a resize. Painting and hit testing both read those
 * stored coordinates, so a click is matched against what was drawn. The owner is told of the pick,
 * may change its atoms, and the pane then repaints from them.
 */
#include "fragment/qt/graph_pane.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace trov::fragment {

namespace {

const QColor kHighlightColours[3] = {QColor(0, 255, 0), QColor(255, 0, 255), QColor(0, 0, 255)};
const QColor kChosen(0, 255, 0), kChosenWithPartner(255, 200, 0), kMarked(230, 230, 230);

// The angle (degrees, counter-clockwise on the screen) of the point seen from the centre.
double ScreenAngle(QPointF centre, QPoint p) {
    // Screen y grows downwards, so its difference is negated: a point 10 above the centre gives
    // atan2(10, 0), which is 90 degrees.
    return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / 3.14159265358979323846;
}

// Text centred on x with its bottom edge on y, over the background colour when one is given.
void Label(QPainter& painter, const QString& text, int x, int y, const QColor* background) {
    const QFontMetrics metrics = painter.fontMetrics();
    const int width = metrics.horizontalAdvance(text);
    const QRect box(x - width / 2, y - metrics.height(), width, metrics.height());
    if (background) painter.fillRect(box, *background);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, text);
}

}  // namespace

GraphPane::GraphPane(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
}

void GraphPane::SetData(PaneOwner* owner, int count, std::vector<AtomLayout>* atoms, const LayoutBounds& bounds) {
    owner_ = owner;
    atoms_ = atoms;
    count_ = std::clamp(count, 0, kMaxPaneAtoms);
    // Atoms() copies the first count_ elements, so the count must not exceed the vector's size.
    if (atoms_) count_ = std::min(count_, static_cast<int>(atoms_->size()));
    bounds_ = bounds;
    slots_ = {};
    Reposition();
}

void GraphPane::SetHighlight(int type, int p1, int p2, int p3) {
    if (!atoms_) return;
    slots_[0] = MakeHighlight(*atoms_, type, p1, p2, p3);
    update();
}

int GraphPane::HalfFontHeight() const { return fontMetrics().height() / 2; }
int GraphPane::AverageCharWidth() const { return fontMetrics().averageCharWidth(); }

std::vector<AtomLayout> GraphPane::Atoms() const {
    if (!atoms_) return {};
    return std::vector<AtomLayout>(atoms_->begin(), atoms_->begin() + count_);
}

void GraphPane::Reposition() {
    if (!atoms_) return;
    // The layout is computed on a copy cut to count_ atoms; only the two screen coordinates go
    // back, leaving the owner's other fields untouched.
    std::vector<AtomLayout> shown = Atoms();
    ComputeScreenPositions(shown, bounds_, width(), height());
    for (int i = 0; i < count_; ++i) {
        (*atoms_)[static_cast<std::size_t>(i)].screenX = shown[static_cast<std::size_t>(i)].screenX;
        (*atoms_)[static_cast<std::size_t>(i)].screenY = shown[static_cast<std::size_t>(i)].screenY;
    }
}

void GraphPane::resizeEvent(QResizeEvent*) { Reposition(); }

void GraphPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(160, 160, 160));  // the pane's border
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const std::vector<AtomLayout> atoms = Atoms();
    const int h = HalfFontHeight();
    const QPen plain(Qt::black, 1), dotted(Qt::black, 1, Qt::DotLine);
    for (const PaneLine& line : BondLines(atoms, BondLineStep(h))) {
        painter.setPen(line.dotted ? dotted : plain);
        painter.drawLine(line.from.x, line.from.y, line.to.x, line.to.y);
    }
    painter.setPen(plain);
    if (owner_ && owner_->ShowHighlights() != 0) {
        // Slots are drawn from last to first so that slot 0 ends up on top.
        for (int s = 2; s >= 0; --s) {
            const Highlight& slot = slots_[static_cast<std::size_t>(s)];
            // A slot of type 0 or 1 has no line to draw; a cleared slot is skipped here.
            if (slot.type < 2) continue;
            auto at = [&atoms](int i) {
                const AtomLayout& a = atoms.at(static_cast<std::size_t>(i));
                return QPoint(a.screenX, a.screenY);
            };
            painter.setPen(QPen(kHighlightColours[s], 2));
            painter.drawLine(at(slot.atoms[0]), at(slot.atoms[1]));
            if (slot.type == 3) {
                painter.drawLine(at(slot.atoms[1]), at(slot.atoms[2]));
                if (slot.hasArc) {
                    const QRectF square(slot.arcLeft, slot.arcTop, slot.arcSide, slot.arcSide);
                    const double start = ScreenAngle(square.center(), at(slot.atoms[0]));
                    // The arc runs counter-clockwise from the first atom to the third, so the span
                    // must not be negative: from 170 to -170 degrees gives -340, which becomes 20.
                    double span = ScreenAngle(square.center(), at(slot.atoms[2])) - start;
                    while (span < 0) span += 360;
                    // QPainter takes arc angles in sixteenths of a degree, so 90 degrees is passed
                    // as 1440.
                    painter.drawArc(square, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
                }
            }
        }
        painter.setPen(plain);
    }
    QFont italic = font();
    italic.setItalic(true);
    for (const AtomLayout& a : atoms) {
        const QString text = QString::fromStdString(a.label);
        if (a.chosen == 1) {
            // Label wants the bottom edge, so adding half a font height centres the text on the
            // atom. The second label's bottom at 3 * h puts it one text line lower.
            Label(painter, text, a.screenX, a.screenY + h, a.symmetryPartner != 0 ? &kChosenWithPartner : &kChosen);
            if (!a.secondLabel.empty()) {
                painter.setFont(italic);
                Label(painter, QString::fromStdString(a.secondLabel), a.screenX, a.screenY + 3 * h, nullptr);
                painter.setFont(font());
            }
        } else if (a.marked == 1) {
            Label(painter, text, a.screenX, a.screenY + h, &kMarked);
        } else {
            Label(painter, text, a.screenX, a.screenY + h, nullptr);
        }
    }
}

void GraphPane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    const int hit = HitAtom(Atoms(), {p.x(), p.y()}, AverageCharWidth(), HalfFontHeight());
    // A miss is reported too, as -1, so the owner decides what a click on empty space means.
    if (owner_) owner_->AtomPicked(hit);
    update();
}

}  // namespace trov::fragment
