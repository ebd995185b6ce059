#pragma once
// frmDifference ("Difference"): one pattern minus another over their common x range, in a
// window made fresh for each call and shown modally. The difference can be exported as text and
// the graph printed (landscape, through the prompter's printer choice).

#include <QDialog>

#include <cstdint>

#include "app/core/pattern.h"
#include "app/matching/residual.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace trov::graph {
class Graph;
}

namespace trov::app {

class frmDifference : public QDialog {
    Q_OBJECT
public:
    explicit frmDifference(QWidget* parent = nullptr);

    // Keeps the difference values and takes the options' drawing speed.
    void SetPattern(const DifferenceData& data);
    const DifferenceData& data() const { return data_; }

    void cmdExport_Click();
    void cmdPrint_Click();
    void cmdClose_Click();

    QGroupBox* Frame1;
    QLabel* Label2;
    QLabel* lblPatname;
    QLabel* Label3;
    QLabel* lblDBPatName;
    QLabel* Label4;
    QLabel* lblPercent;
    QLabel* Label6;
    QLabel* lblIdx;
    QLabel* lblCorrelation;
    QLabel* lblR2;
    trov::graph::Graph* Graph1;
    QPushButton* cmdExport;
    QPushButton* cmdPrint;
    QPushButton* cmdClose;

private:
    DifferenceData data_;
};

// Shows first - secondFactor x second over the common x range: 1 when the window was shown and
// closed, 0 when the ranges do not overlap (nothing shown). share is shown as a percentage,
// recordNumber kept in the hidden label, xScale labels the graph's x axis.
int PlotPatternDifference(const Pattern& first, const Pattern& second, float secondFactor, float share,
                          std::int32_t recordNumber, float xScale, QWidget* parent = nullptr);

}  // namespace trov::app
