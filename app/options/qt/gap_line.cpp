/*
 * Cuts a label's caption at its runs of four or more blanks and lays the pieces and the given
 * boxes in one row, with the spare width at the end.
 */
#include "app/options/qt/gap_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>

namespace trov::app {

GapLine::GapLine(QLabel* label, const std::vector<QWidget*>& boxes, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    label->setFixedSize(0, 0);
    row->addWidget(label);
    const QString caption = label->text();
    static const QRegularExpression gaps(" {4,}");
    QString piece;
    int from = 0;
    std::size_t gap = 0;
    auto flush = [&] {
        // A piece that is blank after trimming makes no label, so a caption that starts with a gap
        // starts with its box.
        if (!piece.trimmed().isEmpty()) row->addWidget(new QLabel(piece.trimmed()));
        piece.clear();
    };
    for (QRegularExpressionMatchIterator it = gaps.globalMatch(caption); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        piece += caption.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        QWidget* box = gap < boxes.size() ? boxes[gap] : nullptr;
        ++gap;
        // No flush here, so the text on both sides joins: "a", five blanks, "b" become one label
        // "a b".
        if (!box) {
            piece += ' ';
            continue;
        }
        flush();
        row->addWidget(box);
    }
    piece += caption.mid(from);
    flush();
    // Boxes beyond the last gap follow the caption ("Low: [box] High: [box]").
    for (; gap < boxes.size(); ++gap)
        if (boxes[gap]) row->addWidget(boxes[gap]);
    row->addStretch(1);
}

}  // namespace trov::app
