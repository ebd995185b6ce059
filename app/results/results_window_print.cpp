// The log pane's printing and its pop-up menu, shared by the results windows.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTextEdit>

#include "app/results/handler_step.h"
#include "app/results/report_pane.h"
#include "app/results/results_window_base.h"

namespace trov::app {

// The selection, or the whole log, on the printer the dialog chose; only while the log has the focus.
void ResultsWindowBase::mnuPrintLogfile_Click() {
    try {
        if (QApplication::focusWidget() != AutoLogFile && focusWidget() != AutoLogFile) return;
        PrintPaneWithDialog(*AutoLogFile);
    } catch (...) {
    }
}

// The whole log with one-inch margins, the dialog's copies, orientation and pages.
void ResultsWindowBase::mnuPrintAllLogfile_Click() {
    try {
        PrintPaneRange(*AutoLogFile);
    } catch (...) {
    }
}

void ResultsWindowBase::AutoLogFile_MouseUp(int button, int x, int y) {
    if (button != 2) return;
    Step([this] {
        for (const char* name : {"mnuPrintLogfile", "mnuSaveLogfile", "mnuPrintAllLogfile"})
            if (QAction* item = Menu(name)) item->setEnabled(true);
        for (const char* name : {"mnuShowDiffPlot", "mnuDashDiffPlot"})
            if (QAction* item = Menu(name)) item->setVisible(false);
    });
    Step([this, x, y] { mnuLogFileClick->popup(AutoLogFile->viewport()->mapToGlobal(QPoint(x, y))); });
}

}  // namespace trov::app
