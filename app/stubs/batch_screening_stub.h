#pragma once
// Stand-in for the batch-screening window until the automatic runs are built: the program-wide
// instance, shown not modally, which says that screening is not available.

#include <QWidget>

#include <string>

class QLabel;

namespace trov::app {

class frmUnlimited : public QWidget {
    Q_OBJECT
public:
    frmUnlimited();
    QLabel* lblStatus;
    // How many times it was shown.
    int timesShown = 0;
};

// The program-wide instance, loaded on first use and shown inside the main window.
frmUnlimited& ShowUnlimited();
frmUnlimited* LoadedUnlimited();

}  // namespace trov::app
