#pragma once
// The background and Fourier view ("Subtracted Background Curve"): a modal window over the
// pattern editor that shows a copy of the edited pattern either re-processed with background
// subtraction alone (the raw and the background-subtracted profile) or with its Fourier
// transform and the transform's statistics. The edited pattern itself is never changed.

#include <QDialog>

#include "app/core/pattern.h"

class QLabel;
class QPushButton;

namespace trov::graph {
class Graph;
}

namespace trov::app {

class frmBackgroundView : public QDialog {
    Q_OBJECT
public:
    explicit frmBackgroundView(QWidget* parent = nullptr);

    // Takes a copy of the pattern; backgroundMode false shows the Fourier transform.
    void setDataSources(const Pattern& pattern, bool backgroundMode);
    // The copy the view works on.
    const Pattern& ViewedPattern() const { return pattern_; }

    graph::Graph* Graph1;
    QLabel* Label1;
    QPushButton* cmdClose;

public slots:
    void setVisible(bool visible) override;

private:
    // Fills the graph; a step that fails ends it with what is drawn so far.
    void Form_Load();

    Pattern pattern_;
    bool backgroundMode_ = true;
    bool loaded_ = false;
};

}  // namespace trov::app
