/*
 * Copies the current state of the program-wide options dialog into plain structs, so that the
 * commands working with them hold a snapshot that later changes in the dialog do not touch.
 */
#include "app/database/database_window_options.h"

#include "app/core/settings.h"
#include "app/options/current_options.h"

namespace trov::app {

void LoadOptionsDialog() { frmOptionsInstance().LoadSettings(); }

DatabaseWindowOptions ReadDatabaseWindowOptions() {
    frmOptions& dialog = frmOptionsInstance();
    DatabaseWindowOptions options;
    options.wavelengthText = dialog.txtLambda.Text();
    options.smoothFactorText = dialog.txtSmoothFactor.Text();
    options.useDspacings = dialog.optdSp.Option();
    options.doubleClickMatches = dialog.optMat.Option();
    // The threshold comes as a number from the settings, while ReadEditorOptions takes the text of
    // the dialog's label.
    options.peakThreshold = Prefs().PeakThreshold;
    return options;
}

EditorOptions ReadEditorOptions() {
    frmOptions& dialog = frmOptionsInstance();
    EditorOptions options;
    options.wavelengthText = dialog.txtLambda.Text();
    options.smoothFactorText = dialog.txtSmoothFactor.Text();
    options.peakThresholdText = dialog.lblPeakThreshold.Caption();
    options.useDspacings = dialog.optdSp.Option();
    // Only a check value of exactly 1 turns the bold grid on.
    options.boldGrid = dialog.chkGrid.Check() == 1;
    options.fastDraw = dialog.optFast.Option();
    options.flipVertical = dialog.chkIR.Check();
    options.flipHorizontal = dialog.chkHoriz.Check();
    return options;
}

}  // namespace trov::app
