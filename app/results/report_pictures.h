#pragma once
// The run report's view pictures: a view of a data set drawn in the window's graphics frame and
// taken from its framebuffer once it has drawn. Every results window with a report uses this.

#include <cstdint>
#include <optional>

#include <QRect>

#include "app/results/core/run_report.h"
#include "app/results/core/view_loaders.h"

class QTextEdit;
class QWidget;

namespace trov::app {

struct ReportPictureFrame {
    QWidget* frame = nullptr;         // the hidden graphics frame, shown while a view draws
    QRect page;                       // where the frame stands: the window's views page
    const QTextEdit* pane = nullptr;  // the report pane; its text width bounds the pictures
    // The pseudo-pie conversion and the plot colouring count the window's patterns.
    std::int16_t patternCount = 0;
    std::int32_t piesPerRow = 0;
};

// Draws the view in the frame (its width divided as the view asks), answers its picture and
// destroys the view; nothing when the view could not be made. `in` is the window's loader
// state; its folder and pattern count are the set's.
std::optional<ReportPicture> DrawReportViewPicture(const ReportPictureFrame& frame, LoaderInputs in,
                                                   const ReportDataSet& set, const ReportView& view);

}  // namespace trov::app
