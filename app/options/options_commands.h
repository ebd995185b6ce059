#pragma once
// The buttons on the options pages that open sub-dialogs: "Clustering...", "Matching...",
// "Quantitative...", the highlight colours and "Set..." of the default rank weights.

#include "app/options/form_model.h"

namespace trov::app {

enum class OptionsDialogKind { Options, Database, Multi };

// Wires each launcher button the form has to its sub-dialog, as the dialog of that kind
// launches it (frmOptions and dbOptions fill and store different settings).
void WireSubDialogLaunchers(Form& form, OptionsDialogKind kind);

// "Set...": the four default rank weights go from their labels into the rank-weighting
// dialog and, when it is confirmed, back onto the labels as "#0.00". No setting changes
// until the options dialog applies its controls.
void SetDefaultRankWeights(Form& form);

}  // namespace trov::app
