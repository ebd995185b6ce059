// The automatic-run window's share of the 6-D plot's settings and of the log's printing.

#include <QAction>
#include <QTextEdit>

#include "app/results/auto_display.h"

namespace trov::app {

void AutoDisplay::WirePlotCommands() {
    // Seven distinct shapes still draw without the warning here.
    sixDQuietShapes = 7;
    // The reference surface is never offered.
    if (QAction* surface = Menu("mnuShowSurface")) surface->setVisible(false);
    connect(Menu("mnuPrintLogfile"), &QAction::triggered, this, [this] { mnuPrintLogfile_Click(); });
    connect(Menu("mnuPrintAllLogfile"), &QAction::triggered, this, [this] { mnuPrintAllLogfile_Click(); });
    AutoLogFile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AutoLogFile, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { AutoLogFile_MouseUp(2, at.x(), at.y()); });
}

}  // namespace trov::app
