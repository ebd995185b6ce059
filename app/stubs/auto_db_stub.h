#pragma once
// Stand-in for the automatic-run window until the automatic runs are built: it reads the run
// values when it loads, as the real window does, and says that the run is not available.

#include <QWidget>

#include <string>

class QLabel;

namespace trov::app {

class AutoDB : public QWidget {
    Q_OBJECT
public:
    explicit AutoDB(QWidget* parent = nullptr);
    // The run values that loading found in the main window's values.
    const std::string& startedMode() const { return startedMode_; }
    const std::string& startedDataType() const { return startedDataType_; }
    bool startedRerun() const { return startedRerun_; }
    QLabel* lblStatus;

private:
    std::string startedMode_;
    std::string startedDataType_;
    bool startedRerun_ = false;
};

// A new automatic-run window, shown not modally inside the main window.
AutoDB* ShowNewAutoDB();
// The program-wide automatic-run window, loaded on first use and shown not modally.
AutoDB* ShowAutoDB();
// The program-wide instance when it is loaded, else null.
AutoDB* LoadedAutoDB();

}  // namespace trov::app
