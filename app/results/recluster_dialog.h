#pragma once
// The re-clustering's dialog and busy pointer as the results windows show them.

#include "app/results/core/recluster.h"

namespace trov::app {

// Fills the dialog hook with frmClusterOpts in its compact form, preset from the run's method
// and the cluster settings (offerBestMethod also shows the best-method box), and the busy
// hook with the wait cursor.
void AskReclusterChoice(ReclusterHooks& hooks, bool offerBestMethod);

}  // namespace trov::app
