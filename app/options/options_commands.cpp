/*
 * Connects the launcher buttons of an options form to their sub-dialogs and carries the default
 * rank weights through their editor. The dialog kind is turned into a launcher value when the
 * buttons are wired, so a later click needs only its captured flag. The weights travel as label
 * captions and no setting is touched here.
 */
#include "app/options/options_commands.h"

#include <array>
#include <optional>
#include <string>

#include "app/core/regional_format.h"
#include "app/options/frm_cluster_opts.h"
#include "app/options/frm_colour_picker.h"
#include "app/options/frm_zt_match_opts.h"
#include "app/options/frm_zt_quant_settings.h"
#include "app/options/modal_form.h"

namespace trov::app {

namespace {

// The position in this array ties a label to its text on the way into the editor and back, so the
// order must match the editor's.
constexpr std::array<const char*, 4> kRankWeightLabels = {"lblWeightSpear", "lblWeightPara", "lblWeightKS",
                                                          "lblWeightPP"};

// A form without the button is skipped, so one wiring routine serves all three dialogs.
void Wire(Form& form, const char* button, std::function<void()> launch) {
    if (Control* control = form.Find(button)) control->OnChange(std::move(launch));
}

}  // namespace

void WireSubDialogLaunchers(Form& form, OptionsDialogKind kind) {
    const bool database = kind == OptionsDialogKind::Database;
    Wire(form, "cmdZTclusterSettings", [database] {
        LaunchClusterOptions(database ? ClusterLauncher::Database : ClusterLauncher::Options);
    });
    Wire(form, "cmdZTmatchSettings", [] { LaunchMatchOptions(); });
    for (const char* button : {"cmdZTquantSettings", "cmdZTquantSettings_1D"})
        Wire(form, button, [database] { LaunchQuantSettings(database ? QuantLauncher::Database : QuantLauncher::Options); });
    Wire(form, "cmdCorrColours", [] { LaunchCorrelationColours(); });
    if (kind == OptionsDialogKind::Multi) Wire(form, "Command1", [] { LaunchResultsHighlighting(); });
    // The handler keeps a reference to the form, which must outlive it.
    Wire(form, "Command3", [&form] { SetDefaultRankWeights(form); });
}

void SetDefaultRankWeights(Form& form) {
    std::array<std::string, 4> texts;
    for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = form(kRankWeightLabels[k]).Caption();
    const std::optional<std::array<std::string, 4>> confirmed = EditRankWeightTexts(texts);
    if (!confirmed) return;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        // The rank-weighting dialog confirms numbers only.
        if (const std::optional<double> weight = ParseRegionalNumber((*confirmed)[k]))
            form(kRankWeightLabels[k]).SetCaption(RegionalFormat(*weight, "#0.00"));
    }
}

}  // namespace trov::app
