/*
 * Runs the clustering dialog over the program settings. LaunchClusterOptions copies the settings
 * into a fresh frmClusterOpts, shows it and, when its OK flag is set afterwards, copies the
 * controls back. The dialog class does not touch the settings: its button handlers check the two
 * cut-offs, hide the form and leave the answer in OK and Value. A caller therefore has to test OK
 * first and read the controls while the dialog object still exists.
 */
#include "app/options/frm_cluster_opts.h"

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/option_rules.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

using K = ControlKind;

// Index -1 marks a control that stands alone. The optCluster buttons carry 0 to 6, and the stored
// method number is that index plus one, so renumbering them would change what a saved setting
// selects.
constexpr ControlSpec kDesign[] = {
    {K::Frame, "Frame2", -1, "Advanced Options:", ""},
    {K::CheckBox, "chkINSCAL", -1, "Use random starting point for Automatic Weights", "Frame2"},
    {K::CheckBox, "chkProcrustesScaling", -1, "with scaling", "Frame2"},
    {K::CheckBox, "chkUseProcrustes", -1, "Match 3D Plot Orientation", "Frame2"},
    {K::CheckBox, "chkDetailedClustering", -1, "Perform Faster Analysis (limited output)", "Frame2"},
    {K::TextBox, "txtCutoffHigh", -1, "0.5", "Frame2"},
    {K::TextBox, "txtCutoffLow", -1, "0.5", "Frame2"},
    {K::Label, "lblFuzzy", -1, "Cutoffs for Fuzzy Clustering: Low:                High:", "Frame2"},
    {K::CheckBox, "chkDebug", -1, "Debug mode output", "Frame2"},
    {K::CheckBox, "chkVerbose", -1, "Verbose Output", "Frame2"},
    {K::Frame, "Frame1", -1, "Select Clustering options:", ""},
    {K::OptionButton, "optCluster", 0, "Single link method", "Frame1", "Method"},
    {K::OptionButton, "optCluster", 1, "Complete link method", "Frame1", "Method"},
    {K::OptionButton, "optCluster", 2, "Average link method", "Frame1", "Method"},
    {K::OptionButton, "optCluster", 3, "Weighted average link method", "Frame1", "Method"},
    {K::OptionButton, "optCluster", 4, "Centroid method", "Frame1", "Method"},
    {K::OptionButton, "optCluster", 5, "Sum of squares method", "Frame1", "Method"},
    {K::OptionButton, "optCluster", 6, "Group Average Link method", "Frame1", "Method"},
    {K::CheckBox, "chkBestMethod", -1, "Automatically Select Best Method", "Frame1"},
    {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
    {K::CommandButton, "cmdOK", -1, "OK", ""},
};

// The cut-offs become settings of single precision: a box that does not convert refuses OK
// rather than leave one cut-off stored and the other not.
constexpr ConvertingBox kCutoffs[] = {
    {"txtCutoffLow", -1, NumberKind::Single, "The low cut-off for fuzzy clustering"},
    {"txtCutoffHigh", -1, NumberKind::Single, "The high cut-off for fuzzy clustering"},
};

bool DatabaseTitle() { return AppTitle() == "macroTROV" || AppTitle() == "dTROV"; }

}  // namespace

frmClusterOpts::frmClusterOpts()
    : ModalForm("frmClusterOpts", kDesign, "Clustering Options"),
      optCluster(Array("optCluster")),
      chkBestMethod((*this)("chkBestMethod")),
      chkVerbose((*this)("chkVerbose")),
      chkDebug((*this)("chkDebug")),
      chkDetailedClustering((*this)("chkDetailedClustering")),
      chkUseProcrustes((*this)("chkUseProcrustes")),
      chkProcrustesScaling((*this)("chkProcrustesScaling")),
      chkINSCAL((*this)("chkINSCAL")),
      txtCutoffLow((*this)("txtCutoffLow")),
      txtCutoffHigh((*this)("txtCutoffHigh")),
      cmdOK((*this)("cmdOK")),
      cmdCancel((*this)("cmdCancel")) {
    // Hiding a box does not take it out of use: LaunchClusterOptions fills and reads chkBestMethod
    // and chkDetailedClustering whichever title is running.
    if (DatabaseTitle()) {
        chkUseProcrustes.SetVisible(false);
        chkProcrustesScaling.SetVisible(false);
        chkBestMethod.SetVisible(false);
    } else {
        chkDetailedClustering.SetVisible(false);
    }
    // Only the enabled state follows the box, so the selected method stays selected while greyed
    // and cmdOK_Click still finds it.
    chkBestMethod.OnChange([this] {
        for (int i : optCluster.Indices()) optCluster(i).SetEnabled(chkBestMethod.Check() == 0);
    });
    cmdOK.OnChange([this] { cmdOK_Click(); });
    // The -1 left here equals kBestClusterMethod, so Value must not be stored without testing OK
    // first.
    cmdCancel.OnChange([this] {
        Hide();
        OK = false;
        Value = -1;
    });
}

void frmClusterOpts::CompactLayout() {
    compact_ = true;
    (*this)("Frame2").SetVisible(false);
}

void frmClusterOpts::cmdOK_Click() {
    // Checked before Hide, so a cut-off that does not convert leaves the dialog open with its
    // entries.
    if (auto failed = CheckBoxesConvert(*this, kCutoffs)) {
        MsgBox(failed->message, MsgStyle::OKOnly, AppTitle());
        return;
    }
    Hide();
    OK = true;
    // Selected index 2, "Average link method", gives Value 3. With no method selected Value keeps
    // what it held, which is 0 in a new instance.
    for (int i : optCluster.Indices()) {
        if (optCluster(i).Option()) {
            Value = static_cast<std::int16_t>(i + 1);
            break;
        }
    }
}

void LaunchClusterOptions(ClusterLauncher launcher) {
    Settings& s = Prefs();
    frmClusterOpts dialog;
    // Index 6 is selected although the buttons are disabled, so a method is already chosen if the
    // user unticks the best-method box.
    if (s.ClusterType == kBestClusterMethod) {
        dialog.chkBestMethod.SetCheck(1);
        for (int i : dialog.optCluster.Indices()) dialog.optCluster(i).SetEnabled(false);
        dialog.optCluster(6).SetOption(true);
    } else {
        // A method number outside 1 to 7 selects no method.
        if (Control* method = dialog.optCluster.Find(s.ClusterType - 1)) method->SetOption(true);
        dialog.chkBestMethod.SetCheck(0);
    }
    dialog.chkVerbose.SetCheck(s.ClusterVerbose ? 1 : 0);
    dialog.chkDebug.SetCheck(s.ClusterDebug ? 1 : 0);
    ResumeNext([&] { ShowCheck(dialog.chkDetailedClustering, s.ZTperformFastClustering); });
    ShowGeneral(dialog.txtCutoffLow, s.ZTsilCutoffLow);
    ShowGeneral(dialog.txtCutoffHigh, s.ZTsilCutoffHigh);
    if (launcher == ClusterLauncher::Options) {
        ResumeNext([&] { ShowCheck(dialog.chkUseProcrustes, s.ZTuseProcrustes); });
        ResumeNext([&] { ShowCheck(dialog.chkProcrustesScaling, s.ZTuseProcrustesScaling); });
        ResumeNext([&] { ShowCheck(dialog.chkINSCAL, s.MTstartingINSCAL); });
    } else if (DatabaseTitle()) {
        // The cut-offs hidden here were filled above, and OK still converts and stores them.
        for (const char* name : {"lblFuzzy", "txtCutoffLow", "txtCutoffHigh"}) dialog(name).SetVisible(false);
    }

    dialog.ShowModal();
    if (!dialog.OK) return;
    s.ClusterType = dialog.Value;
    s.ClusterVerbose = dialog.chkVerbose.Check() == 1;
    s.ClusterDebug = dialog.chkDebug.Check() == 1;
    // Has to follow the store of Value: with the box ticked and index 6 selected, ClusterType is
    // first 7 and then becomes -1.
    if (dialog.chkBestMethod.Check() == 1) s.ClusterType = kBestClusterMethod;
    s.ZTperformFastClustering = static_cast<std::int16_t>(dialog.chkDetailedClustering.Check());
    Store(s.ZTsilCutoffLow, SingleOf(dialog.txtCutoffLow));
    Store(s.ZTsilCutoffHigh, SingleOf(dialog.txtCutoffHigh));
    // These three boxes are filled only for this launcher; storing them for the other one would
    // replace the settings with unfilled boxes.
    if (launcher == ClusterLauncher::Options) {
        s.ZTuseProcrustes = static_cast<std::int16_t>(dialog.chkUseProcrustes.Check());
        s.ZTuseProcrustesScaling = static_cast<std::int16_t>(dialog.chkProcrustesScaling.Check());
        s.MTstartingINSCAL = static_cast<std::int16_t>(dialog.chkINSCAL.Check());
    }
}

}  // namespace trov::app
