#pragma once
// The options that the database window's commands read from the program-wide options dialog at
// the moment they run. The window fills this from the dialog in one place, so the commands
// themselves never look at the dialog.

#include <string>

namespace trov::app {

struct DatabaseWindowOptions {
    std::string wavelengthText;       // txtLambda, as typed
    std::string smoothFactorText;     // txtSmoothFactor, as typed
    bool useDspacings = false;        // optdSp chosen
    bool doubleClickMatches = false;  // optMat chosen: a double-click opens the matching window
    float peakThreshold = 0.05f;      // the setting PeakThreshold
};

}  // namespace trov::app
