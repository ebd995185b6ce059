/*
 * Builds the matching dialog from a control table, checks what the user typed and copies accepted
 * values into the shared settings. The constructor wires the handlers and then fills the controls
 * from Prefs(), so a new dialog shows the current settings. The work on OK is split: cmdOK_Click
 * checks the boxes, sets success and stores two settings, and LaunchMatchOptions stores the others
 * after the showing has ended. The checks must therefore also cover boxes that only the launcher
 * reads.
 */
#include "app/options/frm_zt_match_opts.h"

#include <array>
#include <cstdint>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/option_rules.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

using K = ControlKind;

// Controls are looked up by these names and indices, so a name changed here must change in the
// code below too. LoadFromSettings replaces the text of every text box, so the numbers in this
// table are only starting texts.
constexpr ControlSpec kDesign[] = {
    {K::Frame, "Frame1", -1, "Match Options", ""},
    {K::Label, "Label1", -1, "Please select the type of matching  to be peformed:", "Frame1"},
    {K::CheckBox, "Check1", 0, "Spearman - with a weighting of", "Frame1"},
    {K::TextBox, "weight1", -1, "0.5", "Frame1"},
    {K::CheckBox, "Check1", 1, "Parametric - with a weighting of", "Frame1"},
    {K::TextBox, "weight2", -1, "0.5", "Frame1"},
    {K::CheckBox, "Check1", 2, "Kol-Smir - with a weighting of", "Frame1"},
    {K::TextBox, "weight3", -1, "0.5", "Frame1"},
    {K::CheckBox, "Check1", 3, "Para Peaks - with a weighting of", "Frame1"},
    {K::TextBox, "weight4", -1, "0.5", "Frame1"},
    {K::CheckBox, "chkOffsetLinear", -1, "Allow linear and non-linear shifts using:", "Frame1"},
    {K::Label, "a0", -1, "a0", "Frame1"},
    {K::TextBox, "txt_a0", -1, "0.4", "Frame1"},
    {K::Label, "Label4", -1, "+ a1", "Frame1"},
    {K::TextBox, "txt_a1", -1, "0.4", "Frame1"},
    {K::ComboBox, "cmbShiftType", -1, "", "Frame1"},
    {K::CheckBox, "chkOffsetNonLinear", -1, "Non-Linear", "Frame1"},
    {K::Frame, "Frame2", -1, "Comparing to Known Phases", ""},
    {K::Label, "Label2", -1,
     "Where known phases are provided, mark sample as unknown/possible mixture when its best match rank value "
     "is less than:",
     "Frame2"},
    {K::TextBox, "txtZTknownRankCutoff", -1, "0.5", "Frame2"},
    {K::Frame, "Frame3", -1, "Detecting non-crystalline samples", ""},
    {K::Label, "Label14", -1, "Consider patterns to be non-crystalline when:", "Frame3"},
    {K::Label, "Label3", -1, "Amorphous value is greater than                 OR", "Frame3"},
    {K::TextBox, "txtZTamorphCutoff", -1, "80", "Frame3"},
    {K::Label, "Label15", -1, "No. of peaks is less than", "Frame3"},
    {K::TextBox, "txtMinPks", -1, "4", "Frame3"},
    {K::Label, "Label7", -1, "Peak counting is done after applying smoothing factor", "Frame3"},
    {K::TextBox, "txtAmorphSmoothing", -1, "5", "Frame3"},
    {K::Label, "Label5", -1, "AND", "Frame3"},
    {K::CheckBox, "chkFourierMethod", -1, "Fourier Power Spectrum Indicator is less than", "Frame3"},
    {K::TextBox, "txtFourierPowderIndicatorValue", -1, "100", "Frame3"},
    {K::CheckBox, "chkIgnoreNonCryst", -1, "Separate out non-crystalline samples in dendrogram plot.", "Frame3"},
    {K::CommandButton, "cmdOK", -1, "OK", ""},
    {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
};

// Position t belongs to Check1(t), and the two tables of settings below keep the same order:
// Check1(2) goes with weight3, ZTma3 and ZTw3.
constexpr std::array<const char*, 4> kWeights = {"weight1", "weight2", "weight3", "weight4"};

using I16 = std::int16_t Settings::*;
using F32 = float Settings::*;
constexpr std::array<I16, 4> kTests = {&Settings::ZTma1, &Settings::ZTma2, &Settings::ZTma3, &Settings::ZTma4};
constexpr std::array<F32, 4> kTestWeights = {&Settings::ZTw1, &Settings::ZTw2, &Settings::ZTw3, &Settings::ZTw4};

// The boxes the checks name as one group.
constexpr ConvertingBox kCheckedNumbers[] = {
    {"weight1", -1, NumberKind::Single, ""}, {"weight2", -1, NumberKind::Single, ""},
    {"weight3", -1, NumberKind::Single, ""}, {"weight4", -1, NumberKind::Single, ""},
    {"txtMinPks", -1, NumberKind::Single, ""}, {"txtZTknownRankCutoff", -1, NumberKind::Single, ""},
    {"txtZTamorphCutoff", -1, NumberKind::Single, ""},
};
// Boxes whose settings the launcher or OK stores: each must convert to its setting's type,
// so that no store is skipped half-way.
constexpr ConvertingBox kStoredNumbers[] = {
    {"txtMinPks", -1, NumberKind::Integer, "No. of peaks"},
    {"txt_a0", -1, NumberKind::Single, "The shift a0"},
    {"txt_a1", -1, NumberKind::Single, "The shift a1"},
    {"txtFourierPowderIndicatorValue", -1, NumberKind::Integer, "The Fourier Power Spectrum Indicator"},
    {"txtAmorphSmoothing", -1, NumberKind::Integer, "The smoothing factor"},
};

}  // namespace

frmZTMatchOpts::frmZTMatchOpts() : ModalForm("frmZTMatchOpts", kDesign, "Matching Options"), Check1(Array("Check1")) {
    Form& f = *this;
    // The shift type is loaded and stored as a position in this list, so a new order would change
    // the meaning of saved settings.
    f("cmbShiftType").SetList({"sin theta", "cos theta", "sin 2theta"});
    for (int i : Check1.Indices()) Check1(i).SetCheck(1);
    f("chkOffsetNonLinear").SetCheck(1);
    f("chkOffsetNonLinear").SetEnabled(false);

    for (int i : Check1.Indices()) Check1(i).OnChange([this] { ShowWeightStates(); });
    f("chkOffsetLinear").OnChange([this, &f] {
        // Unticking the linear box clears the non-linear one too; ticking it again does not
        // restore it.
        if (f("chkOffsetLinear").Check() == 0) f("chkOffsetNonLinear").SetCheck(0);
        ShowOffsetStates();
    });
    f("chkFourierMethod").OnChange([&f] {
        f("txtFourierPowderIndicatorValue").SetEnabled(f("chkFourierMethod").Check() != 0);
    });
    f("cmdOK").OnChange([this] { cmdOK_Click(); });
    f("cmdCancel").OnChange([this] {
        Hide();
        success = false;
    });
    // Runs last because the shift list must be filled before a position in it can be selected.
    LoadFromSettings();
}

// This only disables the box: the weight of an unticked test keeps its text, must still be a
// number and is stored after OK.
void frmZTMatchOpts::ShowWeightStates() {
    for (int i : Check1.Indices()) (*this)(kWeights[static_cast<std::size_t>(i)]).SetEnabled(Check1(i).Check() != 0);
}

void frmZTMatchOpts::ShowOffsetStates() {
    Form& f = *this;
    const bool linear = f("chkOffsetLinear").Check() != 0;
    for (const char* name : {"txt_a0", "txt_a1", "cmbShiftType", "chkOffsetNonLinear"}) f(name).SetEnabled(linear);
}

void frmZTMatchOpts::LoadFromSettings() {
    Form& f = *this;
    const Settings& s = Prefs();
    for (std::size_t t = 0; t < 4; ++t) {
        ResumeNext([&] { ShowCheck(Check1(static_cast<int>(t)), s.*kTests[t]); });
        ShowGeneral(f(kWeights[t]), s.*kTestWeights[t]);
    }
    ShowWeightStates();
    ShowGeneral(f("txtZTknownRankCutoff"), s.ZTrank_cutoff);
    ShowGeneral(f("txtZTamorphCutoff"), s.ZTamorphCutoff);
    ShowGeneral(f("txtMinPks"), static_cast<long>(s.MinPks));
    ResumeNext([&] { ShowCheck(f("chkIgnoreNonCryst"), s.ZTignoreNonCryst); });
    ResumeNext([&] { ShowCheck(f("chkOffsetLinear"), s.ZTuseOffsetsLinear); });
    // Loaded after the linear box, whose handler may clear this one; in the other order the stored
    // value could be lost.
    ResumeNext([&] { ShowCheck(f("chkOffsetNonLinear"), s.ZTuseOffsetsNonLinear); });
    ShowGeneral(f("txtFourierPowderIndicatorValue"), static_cast<long>(s.ZTfourierPowderIndicatorValue));
    ResumeNext([&] { ShowCheck(f("chkFourierMethod"), s.ZTuseFourierMethod); });
    ShowGeneral(f("txt_a0"), s.ZToffset_a0);
    ShowGeneral(f("txt_a1"), s.ZToffset_a1);
    ShowOffsetStates();
    ResumeNext([&] { ShowList(f("cmbShiftType"), s.ZTnonLinearShiftType); });
    ShowGeneral(f("txtAmorphSmoothing"), static_cast<long>(s.ZTamorphSmoothingFactor));
    // Repeats the rule of the chkFourierMethod handler, in case loading the box raised no change.
    f("txtFourierPowderIndicatorValue").SetEnabled(f("chkFourierMethod").Check() != 0);
}

// The checks run in order and stop at the first failure, which leaves the dialog open, success
// False and every setting as it was.
void frmZTMatchOpts::cmdOK_Click() {
    Form& f = *this;
    auto refuse = [](const std::string& message) { MsgBox(message, MsgStyle::OKOnly, AppTitle()); };
    bool anyTest = false;
    for (int i : Check1.Indices()) anyTest = anyTest || Check1(i).Check() != 0;
    if (!anyTest) return refuse("Please select at least one test.");
    // All four weights must convert, even those of unticked tests, because the sum below
    // dereferences NumberOf for each one without testing it.
    if (CheckBoxesConvert(f, kCheckedNumbers))
        return refuse("Cut-offs & weights must be numeric values. Please re-enter them.");
    double sum = 0.0;
    // An unticked test adds nothing because its weight is multiplied by 0. With the first two
    // tests ticked at 0.5 each, the sum is 0.5 + 0.5 + 0 + 0 = 1, whatever numbers weight3 and
    // weight4 hold.
    for (int i : Check1.Indices()) sum += *NumberOf(f(kWeights[static_cast<std::size_t>(i)])) * Check1(i).Check();
    // Comparing in single precision absorbs rounding: 0.7 + 0.2 + 0.1 gives 0.9999999999999999 in
    // double arithmetic, which narrows to exactly 1.0f. A sum of 0.99 stays different and is
    // refused.
    if (static_cast<float>(sum) != 1.0f)
        return refuse("Weights for selected tests must sum to 1.0; please correct them.");
    // txtMinPks is in both groups: text that is no number gets the general message above, and a
    // number that does not convert to Integer gets the message for its own box.
    if (auto failed = CheckBoxesConvert(f, kStoredNumbers)) return refuse(failed->message);

    success = true;
    Hide();
    Settings& s = Prefs();
    s.ZTnonLinearShiftType = static_cast<std::int16_t>(f("cmbShiftType").ListIndex());
    Store(s.ZTamorphSmoothingFactor, IntegerOf(f("txtAmorphSmoothing")));
}

void LaunchMatchOptions() {
    frmZTMatchOpts dialog;
    dialog.ShowModal();
    if (!dialog.success) return;
    Form& f = dialog;
    Settings& s = Prefs();
    // The weight is stored whether or not the test is ticked, so a test that is switched off shows
    // its old weight when the dialog opens again.
    for (std::size_t t = 0; t < 4; ++t) {
        s.*kTests[t] = static_cast<std::int16_t>(dialog.Check1(static_cast<int>(t)).Check());
        Store(s.*kTestWeights[t], SingleOf(f(kWeights[t])));
    }
    // cmdOK_Click has already tested that the texts stored here convert; a number box added to
    // this list needs an entry in kCheckedNumbers or kStoredNumbers as well.
    Store(s.ZTrank_cutoff, SingleOf(f("txtZTknownRankCutoff")));
    Store(s.ZTamorphCutoff, SingleOf(f("txtZTamorphCutoff")));
    Store(s.MinPks, IntegerOf(f("txtMinPks")));
    s.ZTignoreNonCryst = static_cast<std::int16_t>(f("chkIgnoreNonCryst").Check());
    s.ZTuseOffsetsLinear = static_cast<std::int16_t>(f("chkOffsetLinear").Check());
    s.ZTuseOffsetsNonLinear = 1;
    Store(s.ZToffset_a0, SingleOf(f("txt_a0")));
    Store(s.ZToffset_a1, SingleOf(f("txt_a1")));
    Store(s.ZTfourierPowderIndicatorValue, IntegerOf(f("txtFourierPowderIndicatorValue")));
    s.ZTuseFourierMethod = static_cast<std::int16_t>(f("chkFourierMethod").Check());
}

}  // namespace trov::app
