#pragma once
// frmClusterOpts, "Clustering Options": the linkage method of a cluster run (or the best method
// chosen by the cluster program), its output switches and advanced switches. The options
// dialogs launch it over the settings; the re-clustering commands of the results windows show
// their own instance in the compact layout and read the answer themselves:
//
//   frmClusterOpts dialog;
//   dialog.CompactLayout();
//   dialog.chkVerbose.SetCheck(Prefs().ClusterVerbose ? 1 : 0);
//   dialog.optCluster(Prefs().ClusterType - 1).SetOption(true);
//   dialog.ShowModal();
//   if (dialog.OK) { method = dialog.Value; best = dialog.chkBestMethod.Check() != 0; }

#include <cstdint>

#include "app/options/modal_form.h"

namespace trov::app {

class frmClusterOpts : public ModalForm {
public:
    // Loads the dialog: the title rule hides the boxes the database editions do not use.
    frmClusterOpts();

    // The method frame alone, as the results windows show it: the advanced frame hidden, the
    // buttons under the methods and the window shorter.
    void CompactLayout();
    bool Compact() const { return compact_; }

    void CloseBox() override { cmdCancel.Click(); }

    // True after OK; False after Cancel and in a new instance.
    bool OK = false;
    // After OK the method number (1 to 7) of the selected method; -1 after Cancel; 0 new.
    std::int16_t Value = 0;

    ControlArray& optCluster;
    Control& chkBestMethod;
    Control& chkVerbose;
    Control& chkDebug;
    Control& chkDetailedClustering;
    Control& chkUseProcrustes;
    Control& chkProcrustesScaling;
    Control& chkINSCAL;
    Control& txtCutoffLow;
    Control& txtCutoffHigh;
    Control& cmdOK;
    Control& cmdCancel;

private:
    void cmdOK_Click();
    bool compact_ = false;
};

// The method number of a selected option (its index plus one) and the method the cluster
// program picks itself.
inline constexpr int kBestClusterMethod = -1;

// The launchers of "Clustering..." (frmOptions) and "Clustering Options..." (dbOptions): the
// dialog filled from the settings; on OK the settings take its answer at once (saved with the
// next save of all settings), on Cancel nothing changes.
enum class ClusterLauncher { Options, Database };
void LaunchClusterOptions(ClusterLauncher launcher);

}  // namespace trov::app
