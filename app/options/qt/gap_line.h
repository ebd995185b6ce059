#pragma once
// A caption whose runs of blanks hold boxes, as the sub-dialogs' designs put them ("Ignore any
// results below [box] percent,"): each box sits in its own run of four or more blanks, in
// order; runs that hold no box show as one blank, and boxes beyond the last run follow the
// caption's end.

#include <QWidget>

#include <vector>

class QLabel;

namespace trov::app {

class GapLine : public QWidget {
    Q_OBJECT
public:
    // label: the control's own label, which keeps its caption but takes no room; boxes: one
    // per gap from the left, null for a gap that stays empty.
    GapLine(QLabel* label, const std::vector<QWidget*>& boxes, QWidget* parent = nullptr);
};

}  // namespace trov::app
