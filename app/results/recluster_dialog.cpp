/*
 * Supplies the two hooks that a re-clustering calls: one shows the cluster options modally and
 * turns its controls into a choice, the other switches the wait cursor.
 */
#include "app/results/recluster_dialog.h"

#include <QApplication>

#include "app/core/settings.h"
#include "app/options/frm_cluster_opts.h"

namespace trov::app {

void AskReclusterChoice(ReclusterHooks& hooks, bool offerBestMethod) {
    // The flag is captured by value because the hook runs after this function has returned.
    hooks.dialog = [offerBestMethod](std::int32_t clusterType,
                                     std::int32_t clusterMethod) -> std::optional<ReclusterChoice> {
        frmClusterOpts dialog;
        dialog.CompactLayout();
        if (clusterType != kBestClusterMethod) {
            // Methods count from 1 and the option buttons from 0, so method 3 presets button 2; a
            // number without a button presets none.
            if (Control* method = dialog.optCluster.Find(clusterMethod - 1)) method->SetOption(true);
            dialog.chkBestMethod.SetCheck(0);
        } else {
            dialog.chkBestMethod.SetCheck(1);
            for (int i : dialog.optCluster.Indices()) dialog.optCluster(i).SetEnabled(false);
            dialog.optCluster(6).SetOption(true);
        }
        dialog.chkVerbose.SetCheck(Prefs().ClusterVerbose ? 1 : 0);
        dialog.chkDebug.SetCheck(Prefs().ClusterDebug ? 1 : 0);
        if (offerBestMethod) dialog.chkBestMethod.SetVisible(true);
        dialog.ShowModal();
        // An empty result tells the caller that the dialog was not accepted.
        if (!dialog.OK) return std::nullopt;
        ReclusterChoice choice;
        choice.bestMethod = dialog.chkBestMethod.Check() != 0;
        choice.method = dialog.Value;
        choice.verbose = dialog.chkVerbose.Check() != 0;
        choice.debug = dialog.chkDebug.Check() != 0;
        return choice;
    };
    hooks.busy = [](bool on) {
        // Qt stacks override cursors, so each call with true needs one with false.
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };
}

}  // namespace trov::app
