#pragma once
// The options dialog's controls that the pattern editor, the mask-region window and the
// background view read at the moment they draw or process. The windows fill this from the
// program-wide dialog in one place (app/database/database_window_options.h).

#include <string>

namespace trov::app {

struct EditorOptions {
    std::string wavelengthText = "1.54056";  // txtLambda, as typed
    std::string smoothFactorText = "1";      // txtSmoothFactor, as typed
    std::string peakThresholdText = "0.05";  // lblPeakThreshold's caption
    bool useDspacings = false;               // optdSp chosen
    bool boldGrid = false;                   // chkGrid ticked
    bool fastDraw = false;                   // optFast chosen
    int flipVertical = 0;                    // chkIR's value (1 ticked)
    int flipHorizontal = 0;                  // chkHoriz's value (1 ticked)
};

}  // namespace trov::app
