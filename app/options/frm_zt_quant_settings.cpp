/*
 * Shows the quantitative options for two callers and stores them after an accepted OK.
 * LaunchQuantSettings fills the controls from Prefs(), runs the modal showing and writes back the
 * same set it filled, so the smaller Database set leaves the remaining settings untouched. The
 * form itself reads and writes no setting: it checks the boxes and reports the outcome through
 * success.
 */
#include "app/options/frm_zt_quant_settings.h"

#include <cstdint>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/option_rules.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

using K = ControlKind;

// The Database launcher does not fill txtMinR2 and txtMaxRprof, yet OK checks them, so their
// starting texts 0.70 and 0.30 must be valid numbers.
constexpr ControlSpec kDesign[] = {
    {K::CheckBox, "chkZTdoQuant", -1,
     "Run quantitative analysis on patterns that are not similar to any known phases provided.", ""},
    {K::Label, "Label1", -1, "Limit number of possible phases in a mixture to:", ""},
    {K::TextBox, "txtZTnumPhasesInMixture", -1, "3", ""},
    {K::Label, "Label2", -1, "Ignore any  results below                    percent,", ""},
    {K::TextBox, "txtZTminQuantValue", -1, "3", ""},
    {K::Label, "Label3", -1,
     "or where the error on the                                largest result is greater than                "
     "percent.",
     ""},
    {K::TextBox, "txtZTmaxQuantError", -1, "100", ""},
    {K::Label, "Line1", -1, "", ""},
    {K::CheckBox, "chkQuantAll", -1, "Perform analysis on all files regardless of similarity", ""},
    {K::CheckBox, "chkUseSVD", -1, "Use SVD-based analysis routines", ""},
    {K::Label, "Label4", -1, "Min R**2 value", ""},
    {K::TextBox, "txtMinR2", -1, "0.70", ""},
    {K::Label, "Label5", -1, "Max R profile value", ""},
    {K::TextBox, "txtMaxRprof", -1, "0.30", ""},
    {K::CheckBox, "chkDetailedResults", -1, "Write detailed results to logfile", ""},
    {K::CommandButton, "cmdOK", -1, "OK", ""},
    {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
};

// Boxes OK tests beyond the phase count and the smallest result: their settings are stored
// by the launcher, which must not stop half-way.
constexpr ConvertingBox kStoredNumbers[] = {
    {"txtZTnumPhasesInMixture", -1, NumberKind::Integer, "The number of phases"},
    {"txtZTmaxQuantError", -1, NumberKind::Single, "The largest error"},
    {"txtMinR2", -1, NumberKind::Single, "Min R**2 value"},
    {"txtMaxRprof", -1, NumberKind::Single, "Max R profile value"},
};

// Both ends count as inside: for 1 to 15, 15 passes and 16 fails. Text that is no number fails
// too.
bool InRange(const Control& box, double low, double high) {
    const auto value = NumberOf(box);
    return value && *value >= low && *value <= high;
}

}  // namespace

frmZTquantSettings::frmZTquantSettings() : ModalForm("frmZTquantSettings", kDesign, "Quantitative Options") {
    Form& f = *this;
    f("cmdOK").OnChange([this] { cmdOK_Click(); });
    f("cmdCancel").OnChange([this] {
        success = false;
        Hide();
    });
}

void frmZTquantSettings::cmdOK_Click() {
    Form& f = *this;
    // A phase count or smallest result out of range is refused without a word.
    if (!InRange(f("txtZTnumPhasesInMixture"), 1, 15) || !InRange(f("txtZTminQuantValue"), 0, 100)) return;
    // txtZTminQuantValue needs no entry in kStoredNumbers, because the range test above has
    // already required a number.
    if (auto failed = CheckBoxesConvert(f, kStoredNumbers)) {
        MsgBox(failed->message, MsgStyle::OKOnly, AppTitle());
        return;
    }
    // Set before Hide, which calls the view's handler at once, so the flag is already right for
    // whatever runs when the showing ends.
    success = true;
    Hide();
}

void LaunchQuantSettings(QuantLauncher launcher) {
    Settings& s = Prefs();
    frmZTquantSettings dialog;
    Form& f = dialog;
    const bool all = launcher == QuantLauncher::Options;
    ShowGeneral(f("txtZTnumPhasesInMixture"), static_cast<long>(s.ZTnumPhasesInMixture));
    ResumeNext([&] { ShowCheck(f("chkZTdoQuant"), s.ZTdoQuant); });
    ShowGeneral(f("txtZTminQuantValue"), s.ZTminQuantValue);
    ShowGeneral(f("txtZTmaxQuantError"), s.ZTmaxQuantError);
    if (all) {
        ShowGeneral(f("txtMaxRprof"), s.RegressMaxRprof);
        ShowGeneral(f("txtMinR2"), s.RegressMinR2);
        ResumeNext([&] { ShowCheck(f("chkQuantAll"), s.ZTdoQuantitativeOnAll); });
        ResumeNext([&] { ShowCheck(f("chkDetailedResults"), s.AutoRegressWriteLog); });
        // The box is the reverse of the setting: 1 shows it unticked, any other value shows it
        // ticked. OK writes back just 0 or 1, so a stored 2 shows a tick and, left alone, is
        // stored as 0.
        f("chkUseSVD").SetCheck(s.ZTuseQuantRegression != 1 ? 1 : 0);
    }

    dialog.ShowModal();
    if (!dialog.success) return;
    Store(s.ZTnumPhasesInMixture, IntegerOf(f("txtZTnumPhasesInMixture")));
    Store(s.ZTminQuantValue, SingleOf(f("txtZTminQuantValue")));
    Store(s.ZTmaxQuantError, SingleOf(f("txtZTmaxQuantError")));
    s.ZTdoQuant = static_cast<std::int16_t>(f("chkZTdoQuant").Check());
    // For Database the boxes below were not filled from the settings, so storing them would
    // overwrite the settings with the starting values of kDesign.
    if (!all) return;
    Store(s.RegressMaxRprof, SingleOf(f("txtMaxRprof")));
    Store(s.RegressMinR2, SingleOf(f("txtMinR2")));
    s.ZTdoQuantitativeOnAll = static_cast<std::int16_t>(f("chkQuantAll").Check());
    s.AutoRegressWriteLog = static_cast<std::int16_t>(f("chkDetailedResults").Check());
    s.ZTuseQuantRegression = f("chkUseSVD").Check() == 0 ? 1 : 0;
}

}  // namespace trov::app
