#pragma once
// frmGraphPeek ("Single Peak Viewer"): the sample (red) and one reference (blue) overlaid and
// narrowed to the window of one peak, with the peak's test values. The peak comparison opens one
// per compared peak; "Next Peak..." goes on, "Cancel" stops the comparison.

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/core/pattern.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace trov::graph {
class Graph;
}

namespace trov::app {

class frmGraphPeek : public QDialog {
    Q_OBJECT
public:
    explicit frmGraphPeek(QWidget* parent = nullptr);

    void cmdClose_Click();
    void cmdCancel_Click();

    trov::graph::Graph* Graph1;
    QLabel* Label4;
    QLabel* Label3;
    QLabel* Label2;
    QLabel* lblInfo;
    QPushButton* cmdClose;
    QPushButton* cmdCancel;
    QLineEdit* Results;  // "Close" or "Cancel": the button that closed the window
    QLabel* Label5;
    QLabel* lbltotalnumpks;
    QLabel* Label6;
    QLabel* lblNumPks;
};

// Shows the window modally over parent: 1 when the user chose "Cancel", else 0. The view spans
// xRange when given (the peak window on the axis of the pattern it was found on), else the
// sample's x of the two indices.
int ShowPeakOverlay(const Pattern& sample, std::int32_t left, std::int32_t right, const Pattern& reference,
                    const std::string& info, std::int16_t compared, std::int16_t peakNumber, QWidget* parent = nullptr,
                    std::optional<std::pair<float, float>> xRange = std::nullopt);

}  // namespace trov::app
