#pragma once
// Stand-in for the program-wide peak comparison window until it is built: one instance,
// re-targeted by each call, that records what it was handed in StandInEvents().

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;

namespace trov::app {

class DataArchive;

class peakViewer : public QWidget {
    Q_OBJECT
public:
    peakViewer();
    QLabel* lblStatus;
    // The sample database, the label of each pattern (1-based as handed) and the selection flags.
    void setDataSources(DataArchive& database, std::vector<std::string>& labels, std::vector<std::int16_t>& selected);
};

// The program-wide instance, made on first use.
peakViewer& PeakViewerInstance();

}  // namespace trov::app
