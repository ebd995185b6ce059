#include "app/database/database_window_options.h"

#include <QLineEdit>
#include <QRadioButton>

#include "app/core/settings.h"
#include "app/stubs/options_stub.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

void LoadOptionsDialog() { frmOptionsInstance().LoadSettings(); }

DatabaseWindowOptions ReadDatabaseWindowOptions() {
    frmOptions& dialog = frmOptionsInstance();
    DatabaseWindowOptions options;
    options.wavelengthText = FromQString(dialog.txtLambda->text());
    options.smoothFactorText = FromQString(dialog.txtSmoothFactor->text());
    options.useDspacings = dialog.optdSp->isChecked();
    options.doubleClickMatches = dialog.optMat->isChecked();
    options.peakThreshold = Prefs().PeakThreshold;
    return options;
}

}  // namespace trov::app
