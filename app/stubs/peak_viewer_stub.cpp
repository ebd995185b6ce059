/*
 * Keeps one peak comparison window for the program and logs each hand-over of data as a line of
 * text in StandInEvents().
 */
#include "app/stubs/peak_viewer_stub.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/core/data_archive.h"
#include "app/shell/forms.h"
#include "app/stubs/display_windows_stub.h"

namespace trov::app {

namespace {
// Turns null when the widget is destroyed, so the next request makes a new window.
QPointer<peakViewer> gPeakViewer;
}  // namespace

peakViewer::peakViewer() {
    setObjectName("peakViewer");
    setWindowTitle("Peak Comparison");
    auto* layout = new QVBoxLayout(this);
    lblStatus = new QLabel("The peak comparison is not available in this version.", this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setWordWrap(true);
    layout->addWidget(lblStatus);
}

void peakViewer::setDataSources(DataArchive& database, std::vector<std::string>& labels,
                                std::vector<std::int16_t>& selected) {
    std::string event = "peakViewer setDataSources(" + database.fileName() + ", " + std::to_string(labels.size()) +
                        " labels, selected";
    // Flags {0, 1, 1} add " 1 2": positions count from 0, and a value other than 1 is passed over.
    for (std::size_t i = 0; i < selected.size(); ++i)
        if (selected[i] == 1) event += " " + std::to_string(i);
    StandInEvents().push_back(event + ")");
}

peakViewer& PeakViewerInstance() {
    // An unloaded window is replaced too, so a reference kept from an earlier call may not be the
    // current one.
    if (!gPeakViewer || IsUnloaded(gPeakViewer)) gPeakViewer = new peakViewer;
    return *gPeakViewer;
}

}  // namespace trov::app
