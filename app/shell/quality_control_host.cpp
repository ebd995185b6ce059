/*
 * Fills a results window's command callbacks with calls to the main window's handlers and with a
 * pattern editor of its own.
 */
#include "app/shell/quality_control_host.h"

#include "app/database/pattern_editor.h"
#include "app/shell/mdi_main.h"

namespace trov::app {

void ConnectQualityControlWindow(frmQdisplay& window) {
    window.showOptions = [] { MDIMain::Instance().itmOptions_Click(); };
    window.showManual = [] { MDIMain::Instance().itmManual_Click(); };
    window.showAbout = [] { MDIMain::Instance().mnuAbout_Click(); };
    window.quitProgram = [] { MDIMain::Instance().mnuQquit_Click(); };
    // The callback is stored in the window whose pointer it captures, so the pointer holds as long
    // as the window keeps the callback.
    window.editPattern = [w = &window](Pattern& pattern, const std::string& source) {
        // Read-only: nothing the editor changes reaches the run's database.
        PatternEditor editor(w);
        editor.SetPattern(&pattern);
        editor.SetPatternSource(source);
        editor.ReadOnly(true);
        editor.UpdatePatternInformation();
        // Blocks until the editor is closed, so the caller's pattern is needed no longer than this
        // call.
        editor.exec();
    };
}

}  // namespace trov::app
