/*
 * Loads a log file into a viewer window and shows it only once the load has worked.
 */
#include "app/runs/qt/log_window.h"

#include <QFileInfo>

#include <memory>

#include "app/core_gui/frm_log_file.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

frmLogFile* ShowLogFileWindow(const std::string& path) {
    const QString file = ToQString(path);
    if (!QFileInfo(file).isFile()) return nullptr;
    auto window = std::make_unique<frmLogFile>();
    // On failure the unique_ptr frees the window; after show, release leaves its deletion to
    // WA_DeleteOnClose.
    if (!window->LoadFile(file)) return nullptr;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window.release();
}

}  // namespace trov::app
