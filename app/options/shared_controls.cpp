/*
 * Declares, fills, checks and stores the controls that several options dialogs have in common,
 * finding them by name in a Form. The Declare functions build the control list, SetDesignLists
 * adds list entries and slider ranges, and the Show functions copy Settings into the controls. The
 * checks report the first bad box, and the Store functions copy the controls back. Controls that
 * some dialogs lack are looked up with Find and skipped, so one function serves them all. The Wire
 * functions leave handlers that refer to the form's controls, so the form has to outlive them.
 */
#include "app/options/shared_controls.h"

#include <array>
#include <limits>
#include <string>

#include "app/core/helpers.h"
#include "app/core/regional_format.h"
#include "app/options/location_choosers.h"

namespace trov::app {

namespace {

// A dialog without the box is passed over. ShowQuantitative relies on this for chkUseRawResidual,
// which DeclareQuantitative adds on request.
void Check(Form& form, const char* name, long value) {
    if (Control* box = form.Find(name)) ResumeNext([&] { ShowCheck(*box, value); });
}

// The counterpart of Check for settings held as a bool and not as a check box's number.
void CheckFromBoolean(Form& form, const char* name, bool value) {
    if (Control* box = form.Find(name)) ResumeNext([&] { ShowCheckFromBoolean(*box, value); });
}

// The value keeps the type it is passed in, so a float setting reaches ShowGeneral as a float.
// Callers cast their whole-number counts to long.
template <class T> void General(Form& form, const char* name, T value) {
    if (Control* control = form.Find(name)) ResumeNext([&] { ShowGeneral(*control, value); });
}

// Takes the control itself, so the caller has looked it up already; there is no skipping of a
// missing one here.
void Format(Control& control, double value, std::string_view pattern) {
    ResumeNext([&] { ShowFormat(control, value, pattern); });
}

// For boxes the dialog must have. Where a box may be missing, StoreCheck is the one to use.
std::int16_t CheckOf(const Form& form, const char* name) { return static_cast<std::int16_t>(form(name).Check()); }

// Stores a check box's value into an Integer setting when the dialog has the box.
void StoreCheck(const Form& form, const char* name, std::int16_t& setting) {
    // Without the box the setting keeps its value, so storing from a dialog that does not offer it
    // does not switch it off.
    if (const Control* box = form.Find(name)) setting = static_cast<std::int16_t>(box->Check());
}

// The position in these two arrays ties a control to its setting: entry 0 goes with gW1, gMatchW1
// and Check1(0), entry 3 with gW4, gMatchW4 and Check1(3). Reordering one array would move weights
// to another test.
constexpr std::array<const char*, 4> kWeightBoxes = {"weight1", "weight2", "weight3", "weight4"};
constexpr std::array<const char*, 4> kRankWeightLabels = {"lblWeightSpear", "lblWeightPara", "lblWeightKS",
                                                          "lblWeightPP"};

using K = ControlKind;

}  // namespace

// The entries give kind, name, array index, caption and container, with -1 for a control that is
// not in an array. An option group and a label text may follow. These buttons have no container,
// so they belong to no page; the caption of the reset button differs by dialog and is passed in.
void DeclareDialogButtons(ControlList& controls, const char* resetCaption) {
    controls.insert(controls.end(), {
                                        {K::CommandButton, "cmdOK", -1, "OK", ""},
                                        {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
                                        {K::CommandButton, "cmdApply", -1, "Apply", ""},
                                        {K::CommandButton, "cmdMakeDefaults", -1, resetCaption, ""},
                                    });
}

// Pages count from 0: a count of 2 gives picOptions(0) and picOptions(1), the names by which other
// entries choose their container.
void DeclarePages(ControlList& controls, int count) {
    for (int page = 0; page < count; ++page) controls.push_back({K::Page, "picOptions", page, "", ""});
}

// Fills pages 0 and 1, so the dialog needs at least these two from DeclarePages. The highlight
// text is the starting text of txtHighlight, and the flag is handed on to DeclareQuantitative.
void DeclareManualPages(ControlList& controls, bool withRawResidual, const char* highlightText) {
    controls.insert(controls.end(), {
        {K::Frame, "Frame7", -1, "Program Mode", "picOptions(0)"},
        {K::OptionButton, "optdSp", -1, "d-spacings", "Frame7", "Units"},
        {K::OptionButton, "opt2th", -1, "2-theta", "Frame7", "Units"},
        {K::Frame, "Frame2", -1, "Default Processing Options", "picOptions(0)"},
        {K::CheckBox, "cbxBgSub", -1, "Background Subtraction", "Frame2"},
        {K::CheckBox, "cbxSmooth", -1, "Smooth Data", "Frame2"},
        {K::CheckBox, "cbxFindPeaks", -1, "Find Peaks", "Frame2"},
        {K::CheckBox, "cbxNormalise", -1, "Normalise Data", "Frame2"},
        {K::TextBox, "txtSmoothFactor", -1, "", "Frame2", "", "Smooth Factor:"},
        {K::TextBox, "txtResolution", -1, "", "Frame2", "", "Resolution:"},
        {K::TextBox, "txtLambda", -1, "", "Frame2", "", "Wavelength:"},
        {K::ComboBox, "cmbLambda", -1, "", "Frame2", "", "Anode:"},
        {K::Label, "lblPeakThreshold", -1, "", "Frame2", "", "Peak Threshold:"},
        {K::Slider, "sldPeakThreshold", -1, "", "Frame2"},
        {K::Frame, "Frame1", -1, "Default Pattern Database Location", "picOptions(0)"},
        {K::Label, "lblDefaultDBPath", -1, "", "Frame1"},
        {K::CommandButton, "cmdChooseDB", -1, "Change...", "Frame1"},
        {K::Frame, "Frame5", -1, "General", "picOptions(0)"},
    });
    // Breaks the list here so that the shared graph controls come right after Frame5, the frame
    // they go into.
    DeclareGraphOptions(controls, "Frame5");
    controls.insert(controls.end(), {
        {K::Frame, "Frame10", -1, "Default Match Options", "picOptions(1)"},
        {K::TextBox, "txtTolerance", -1, "", "Frame10", "", "Peak tolerance:"},
        {K::TextBox, "txtComponent", -1, "", "Frame10", "", "Report a maximum of  components."},
        {K::Label, "lblWeightSpear", -1, "", "Frame10", "", "Spearman rank weight:"},
        {K::Label, "lblWeightPara", -1, "", "Frame10", "", "Parametric rank weight:"},
        {K::Label, "lblWeightKS", -1, "", "Frame10", "", "Kol-Smir rank weight:"},
        {K::Label, "lblWeightPP", -1, "", "Frame10", "", "Para Peaks rank weight:"},
        {K::CommandButton, "Command3", -1, "Set...", "Frame10"},
        {K::Frame, "Frame11", -1, "Default Match All Options", "picOptions(1)"},
        {K::CheckBox, "Check1", 0, "Spearman weighting", "Frame11"},
        {K::CheckBox, "Check1", 1, "Parametric - weighting", "Frame11"},
        {K::CheckBox, "Check1", 2, "Kol-Smir - weighting", "Frame11"},
        {K::CheckBox, "Check1", 3, "Para Peaks -weighting", "Frame11"},
        {K::TextBox, "weight1", -1, "", "Frame11", "", "Spearman weight:"},
        {K::TextBox, "weight2", -1, "", "Frame11", "", "Parametric weight:"},
        {K::TextBox, "weight3", -1, "", "Frame11", "", "Kol-Smir weight:"},
        {K::TextBox, "weight4", -1, "", "Frame11", "", "Para Peaks weight:"},
        {K::TextBox, "txtHighlight", -1, highlightText, "Frame11", "", "Highlight cut-off:"},
        {K::Frame, "Frame12", -1, "Analysis / Match Options", "picOptions(1)"},
    });
    // Both blocks share Frame12, with the shift controls ahead of the quantitative ones.
    DeclareXShift(controls, "Frame12");
    DeclareQuantitative(controls, "Frame12", withRawResidual);
}

// The frame is a parameter because the dialogs place these controls in containers of different
// names.
void DeclareXShift(ControlList& controls, const char* frame) {
    controls.insert(controls.end(), {
                                        {K::TextBox, "txt_a0", -1, "", frame, "", "Offset a0:"},
                                        {K::TextBox, "txt_a1", -1, "", frame, "", "Offset a1:"},
                                        {K::ComboBox, "cmbShiftType", -1, "", frame, "", "Non-linear shift:"},
                                    });
}

// The boxes txtZeroed and txtLoops are arrays of one, declared with index 0. They have to be read
// as form("txtLoops", 0), unlike their neighbours with -1.
void DeclareQuantitative(ControlList& controls, const char* frame, bool withRawResidual) {
    controls.insert(controls.end(), {
        {K::CheckBox, "chkWT", -1, "Calculate Weight Fractions if all required information is present.", frame},
        {K::CheckBox, "chkHideZeroQuant", -1, "Hide zero % components when displaying results.", frame},
        {K::CheckBox, "chkUseRawScale", -1, "Use original raw data intensity scale in Quantitiative Analysis", frame},
        {K::CheckBox, "chkMissedPhase", -1, "Automatically recalculate phases % if missing phases are suspected.",
         frame},
        {K::TextBox, "txtScaleErrorMax", -1, "", frame, "", "Maximum scale error:"},
        {K::TextBox, "txtResidualNumPeaks", -1, "", frame, "", "Residual peaks:"},
        {K::TextBox, "txtWtolerance", -1, "1E-5", frame, "", "Matrix tolerance:"},
        {K::TextBox, "txtZeroed", 0, "0.1", frame, "", "Ignore pattern below:"},
        {K::TextBox, "txtLoops", 0, "", frame, "", "Refinement loops:"},
    });
    // Added for the dialogs that offer the choice. ShowQuantitative and StoreQuantitative both
    // cope with its absence.
    if (withRawResidual)
        controls.push_back({K::CheckBox, "chkUseRawResidual", -1,
                            "Use raw profile rather than processed profile to calculate residuals", frame});
}

// Three pairs of option buttons sit in one frame, so each pair carries a group name of its own;
// without the names, the choices in one frame could not be told apart. The first button of a pair
// also carries the heading for both.
void DeclareGraphOptions(ControlList& controls, const char* frame) {
    controls.insert(controls.end(), {
        {K::OptionButton, "optMat", -1, "Match Window", frame, "DoubleClick", "Double-clicking a pattern opens:"},
        {K::OptionButton, "optPat", -1, "Pattern Editor", frame, "DoubleClick"},
        {K::OptionButton, "optFast", -1, "Faster, Poorer quality", frame, "GraphDraw", "Graph drawing:"},
        {K::OptionButton, "optSlow", -1, "Slower, Better quality", frame, "GraphDraw"},
        {K::OptionButton, "optFilename", -1, "Filename field", frame, "Display", "Show patterns by:"},
        {K::OptionButton, "optChemName", -1, "Chemical Name/ID field", frame, "Display"},
        {K::CheckBox, "chkGrid", -1, "Use Bold grid lines", frame},
        {K::CheckBox, "chkIR", -1, "Flip Vertical", frame},
        {K::CheckBox, "chkHoriz", -1, "Flip Horizontal", frame},
    });
}

// Gives the lists and sliders their fixed contents. It belongs before the Show functions, which
// select list entries by position and set slider positions.
void SetDesignLists(Form& form) {
    if (Control* anodes = form.Find("cmbLambda")) {
        std::vector<std::string> names;
        // The entries follow the anode numbering, because the list position is later used as the
        // anode's index, both when showing and when the user picks one.
        for (int i = 0; i < kAnodeCount; ++i) names.emplace_back(AnodeName(i));
        anodes->SetList(std::move(names));
    }
    // The position is what the settings store: 0 for sin theta, 1 for cos theta, 2 for sin 2theta.
    // A new entry in the middle would change the meaning of stored values. The same goes for the
    // panes below.
    if (Control* shift = form.Find("cmbShiftType")) shift->SetList({"sin theta", "cos theta", "sin 2theta"});
    if (Control* panes = form.Find("cmbPaneIndex"))
        panes->SetList({"Pie Charts/Stacks", "Dendrograms", "3D Plot", "2D Plot", "Scree Plot", "Numerical Results",
                        "Log File", "Report Writer"});
    // The threshold runs from 0 to 1 and the slider moves in hundredths of it.
    if (Control* slider = form.Find("sldPeakThreshold")) slider->SetRange(0, 100);
    // The strictness is any value the settings hold, shown in hundredths.
    if (Control* slider = form.Find("sldStrictness"))
        slider->SetRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// Limits the value before showing it, so label and slider agree and the slider stays in its range:
// a stored 1.3 appears as 1.00 with the slider at its end, and -0.2 as 0.00.
void ShowPeakThreshold(Form& form, float value) {
    const float clamped = value < 0 ? 0.0f : value > 1 ? 1.0f : value;
    ShowFormat(form("lblPeakThreshold"), clamped, "#0.00");
    form("sldPeakThreshold").SetPosition(HundredthsPosition(clamped));
}

void ShowProcessingDefaults(Form& form, const Settings& s) {
    CheckFromBoolean(form, "cbxBgSub", s.DefaultProcessBGSub);
    CheckFromBoolean(form, "cbxSmooth", s.DefaultProcessSmooth);
    CheckFromBoolean(form, "cbxFindPeaks", s.DefaultProcessFindPeaks);
    CheckFromBoolean(form, "cbxNormalise", s.DefaultProcessNormaliseData);
    General(form, "txtSmoothFactor", s.Smooth);
    General(form, "txtResolution", s.patRes);
    // The list follows the wavelength as the box shows it.
    General(form, "txtLambda", s.Wavelength);
    // Reads the box back, so it has to come after the box is filled. If the text is no number, the
    // list is left as it was.
    if (auto shown = SingleOf(form("txtLambda"))) ResumeNext([&] { ShowList(form("cmbLambda"), AnodeIndex(*shown)); });
    ShowOption(form("optdSp"), form("opt2th"), s.useDspacings);
}

// Shows two separate sets of four weights: gW1 to gW4 in the edit boxes for matching all, and
// gMatchW1 to gMatchW4 in the rank-weight labels.
void ShowDefaultMatching(Form& form, const Settings& s) {
    Format(form("txtTolerance"), s.PeakTolerance, "#.#");
    Control& components = form("txtComponent");
    // Components is kept as text. A text that reads as a number is shown as a whole number, and
    // other text is shown as it stands so that the user can see and correct it.
    if (auto number = ParseRegionalNumber(s.Components)) Format(components, *number, "#");
    else components.SetText(s.Components);
    // The settings are separate fields, so they are gathered in arrays to let one loop pair them
    // with the controls by position.
    const std::array<std::int16_t, 4> used = {s.gM1, s.gM2, s.gM3, s.gM4};
    const std::array<float, 4> weights = {s.gW1, s.gW2, s.gW3, s.gW4};
    const std::array<float, 4> rankWeights = {s.gMatchW1, s.gMatchW2, s.gMatchW3, s.gMatchW4};
    for (int i = 0; i < 4; ++i) {
        ResumeNext([&] { ShowCheck(form.Array("Check1")(i), used[i]); });
        Format(form(kWeightBoxes[i]), weights[i], "#0.00");
        Format(form(kRankWeightLabels[i]), rankWeights[i], "#0.00");
    }
}

void ShowXShift(Form& form, const Settings& s) {
    General(form, "txt_a0", s.offset_a0);
    General(form, "txt_a1", s.offset_a1);
    // The setting is a position in the list that SetDesignLists filled.
    ResumeNext([&] { ShowList(form("cmbShiftType"), s.nonLinearShiftType); });
}

void ShowQuantitative(Form& form, const Settings& s) {
    Check(form, "chkWT", s.CalcWT);
    Check(form, "chkHideZeroQuant", s.ShowZeroRes);
    Check(form, "chkUseRawScale", s.UseUnscaledQuant);
    Check(form, "chkUseRawResidual", s.UseOriginalProfileForResidual);
    Check(form, "chkMissedPhase", s.CalcMissedPhases);
    General(form, "txtScaleErrorMax", s.ScaleErrorMax);
    General(form, "txtResidualNumPeaks", s.ResidualNumPeaks);
    General(form, "txtWtolerance", s.Wtolerance);
    // Index 0 picks the single element of these control arrays.
    Format(form("txtZeroed", 0), s.Zeroed, "#.###");
    Format(form("txtLoops", 0), s.Loops, "#");
}

// In each pair a true setting belongs to the first button and a false one to the second;
// StoreGraphs reads the first button back on the same terms.
void ShowGraphs(Form& form, const Settings& s) {
    ShowOption(form("optMat"), form("optPat"), s.DoubleClick);
    ShowOption(form("optFast"), form("optSlow"), s.GraphDraw);
    ShowOption(form("optFilename"), form("optChemName"), s.UseFilenameForDisplay);
    Check(form, "chkGrid", s.Grid2);
    Check(form, "chkIR", s.IRs);
    Check(form, "chkHoriz", s.Horiz);
}

void ShowResultsWindows(Form& form, const Settings& s) {
    Check(form, "chkGraphicViewer", s.ShowSampInfo);
    Check(form, "chkToolbars", s.ShowOGLToolBars);
    // Some dialogs have no pane list, hence the lookup before use.
    if (Control* list = form.Find("cmbPaneIndex")) ResumeNext([&] { ShowList(*list, s.OGLPaneIndex); });
    General(form, "txtNumPiesPerRow", static_cast<long>(s.NumOGLPiesPerRow));
    General(form, "txtShow3DLabels", static_cast<long>(s.ZTmaxFilesForLabels));
}

// The template path is usable while its box is ticked. This sets the state at the start, and the
// handler from WireSharedHandlers keeps it up as the user clicks.
void ShowReportAndWarnings(Form& form, const Settings& s) {
    Check(form, "chkUseReportTemplate", s.ZTuseReportTemplate);
    Control& label = form("lblReportTemplatePath");
    ShowReportTemplate(label, s.ZTreportTemplate);
    // Reads the box and not the setting, so it has to follow the line that shows the tick.
    label.SetEnabled(form("chkUseReportTemplate").Check() != 0);
    Check(form, "chkWarnData", s.ZTwarnPoorData);
    Check(form, "chkFileDelete", s.ZTwarnOnFileDelete);
    Check(form, "chkDeleteLogfile", s.ZTcanDeleteLogfile);
    Check(form, "chkRequireAdmin", s.ZTrequireAdmin);
}

// The slider takes hundredths while the label shows the value itself; WireStrictnessHandler does
// the reverse conversion when the slider moves.
void ShowStrictness(Form& form, const Settings& s) {
    ResumeNext([&] { form("sldStrictness").SetPosition(HundredthsPosition(s.QTstrictnessLevel)); });
    General(form, "lblStrictness", s.QTstrictnessLevel);
}

void ShowSampleFiles(Form& form, const Settings& s) {
    form("lblSampleInfoFormat").SetCaption(s.ZTsampleInfoSetupFile);
    Check(form, "chkUseExternalFilefor6DPlotInfo", s.ZTgetSamplePrepInfoExternally);
    Check(form, "chkWellIDs", s.ZTextractWellIDs);
    // The setting counts from 0 and the button names from 1, so 0 selects optLabel1 and 2 selects
    // optLabel3. A value outside 0 to 2 selects no button, which avoids asking for one that does
    // not exist.
    if (s.ZToptLabelFormat >= 0 && s.ZToptLabelFormat <= 2)
        form("optLabel" + std::to_string(s.ZToptLabelFormat + 1)).SetOption(true);
}

void ShowAutomaticTiming(Form& form, const Settings& s) {
    General(form, "NumFilesAuto", static_cast<long>(s.NumFilesAuto));
    General(form, "txtWaitforData", s.ZTWaitForData);
    // The box is read back below to see whether the value came out as "0". The offered 4 is then
    // ordinary text, and StoreAutomaticTiming would store it like a typed one.
    Control& timeOut = form("txtTimeOut");
    General(form, "txtTimeOut", s.ZTTimeOut);
    // No time-out would end a run at once: the box offers four minutes instead.
    if (timeOut.Text() == "0") timeOut.SetText("4");
}

// Stops at the first failure, so the user gets one message at a time. The tests for a number come
// before the range tests, which need a number to compare. Tolerance has no upper limit; components
// run from 1 to 15.
CheckOutcome CheckWavelengthToComponents(Form& form) {
    using namespace option_checks;
    Control& tolerance = form("txtTolerance");
    Control& components = form("txtComponent");
    if (auto failed = CheckNumeric(form("txtLambda"), kWavelength)) return failed;
    if (auto failed = CheckNumeric(tolerance, kToleranceNumeric)) return failed;
    if (auto failed = CheckRange(tolerance, 0, kNoUpperBound, kToleranceNotNegative)) return failed;
    if (auto failed = CheckNumeric(components, kComponents)) return failed;
    // The last outcome is returned whether it passed or failed; a pass here means that the whole
    // chain passed.
    return CheckRange(components, 1, 15, kComponents);
}

// For the loops, "abc" fails as no number, while 3.5 is a number and fails the range of 1 to 3.
// The first of the two boxes to fail decides the outcome.
CheckOutcome CheckZeroedAndLoops(Form& form) {
    using namespace option_checks;
    Control& zeroed = form("txtZeroed", 0);
    Control& loops = form("txtLoops", 0);
    if (auto failed = CheckNumeric(zeroed, kZeroedNumeric)) return failed;
    if (auto failed = CheckRange(zeroed, 0, 1, kZeroedRange)) return failed;
    if (auto failed = CheckNumeric(loops, kLoopsNumeric)) return failed;
    return CheckRange(loops, 1, 3, kLoopsRange);
}

// An entry holds the control's name, its array index, the kind of number it must convert to and
// the name to show the user. The kind agrees with StoreXShift and StoreQuantitative, which read
// these five with SingleOf.
const std::array<ConvertingBox, 5> kXShiftAndQuantitativeNumbers = {{
    {"txt_a0", -1, NumberKind::Single, "Offset a0"},
    {"txt_a1", -1, NumberKind::Single, "Offset a1"},
    {"txtWtolerance", -1, NumberKind::Single, "Matrix tolerance"},
    {"txtScaleErrorMax", -1, NumberKind::Single, "Maximum scale error"},
    {"txtResidualNumPeaks", -1, NumberKind::Single, "Residual peaks"},
}};

// The same four boxes as kWeightBoxes, in the same order, here with the names shown to the user.
const std::array<ConvertingBox, 4> kMatchAllWeightNumbers = {{
    {"weight1", -1, NumberKind::Single, "Spearman weight"},
    {"weight2", -1, NumberKind::Single, "Parametric weight"},
    {"weight3", -1, NumberKind::Single, "Kol-Smir weight"},
    {"weight4", -1, NumberKind::Single, "Para Peaks weight"},
}};

// These two are whole numbers, in step with StoreResultsWindows, which reads them with IntegerOf.
const std::array<ConvertingBox, 2> kResultsWindowNumbers = {{
    {"txtNumPiesPerRow", -1, NumberKind::Integer, "Pie charts per row"},
    {"txtShow3DLabels", -1, NumberKind::Integer, "Most files shown with labels"},
}};

// The anode list is not stored: the wavelength box holds the value, and ShowProcessingDefaults
// finds the matching anode from it again.
void StoreProcessingDefaults(const Form& form, Settings& s) {
    s.DefaultProcessBGSub = TickedOf(form("cbxBgSub"));
    s.DefaultProcessSmooth = TickedOf(form("cbxSmooth"));
    s.DefaultProcessFindPeaks = TickedOf(form("cbxFindPeaks"));
    s.DefaultProcessNormaliseData = TickedOf(form("cbxNormalise"));
    Store(s.Smooth, SingleOf(form("txtSmoothFactor")));
    // A resolution that is no number falls back to 0.01, without a word.
    s.patRes = SingleOf(form("txtResolution")).value_or(0.01f);
    Store(s.Wavelength, SingleOf(form("txtLambda")));
    // One button is enough, as opt2th is the other half of the pair and stands for false.
    s.useDspacings = form("optdSp").Option();
}

void StoreDefaultMatching(const Form& form, Settings& s) {
    // Components goes back to text, now as a plain whole number. If the box gives no number, the
    // earlier text is kept.
    if (auto components = IntegerDownOf(form("txtComponent"))) s.Components = std::to_string(*components);
    Store(s.PeakTolerance, SingleOf(form("txtTolerance")));
    const ControlArray& used = form.Array("Check1");
    s.gM1 = static_cast<std::int16_t>(used(0).Check());
    s.gM2 = static_cast<std::int16_t>(used(1).Check());
    s.gM3 = static_cast<std::int16_t>(used(2).Check());
    s.gM4 = static_cast<std::int16_t>(used(3).Check());
    // Pointers to the separate fields let the loop write them by position, in the same order as
    // the name arrays.
    float* weights[] = {&s.gW1, &s.gW2, &s.gW3, &s.gW4};
    float* rankWeights[] = {&s.gMatchW1, &s.gMatchW2, &s.gMatchW3, &s.gMatchW4};
    for (std::size_t i = 0; i < 4; ++i) {
        Store(*weights[i], SingleOf(form(kWeightBoxes[i])));
        // The rank weights are read from the text of the labels, so what is stored is the value as
        // shown with two decimals: a label reading 0.12 stores 0.12.
        Store(*rankWeights[i], SingleOf(form(kRankWeightLabels[i])));
    }
}

void StoreXShift(const Form& form, Settings& s) {
    Store(s.offset_a0, SingleOf(form("txt_a0")));
    Store(s.offset_a1, SingleOf(form("txt_a1")));
    s.nonLinearShiftType = static_cast<std::int16_t>(form("cmbShiftType").ListIndex());
}

// The counterpart of ShowQuantitative. The raw-residual box goes through StoreCheck because a
// dialog may not have it; the other boxes are required.
void StoreQuantitative(const Form& form, Settings& s) {
    s.CalcWT = CheckOf(form, "chkWT");
    s.ShowZeroRes = CheckOf(form, "chkHideZeroQuant");
    s.UseUnscaledQuant = CheckOf(form, "chkUseRawScale");
    StoreCheck(form, "chkUseRawResidual", s.UseOriginalProfileForResidual);
    s.CalcMissedPhases = CheckOf(form, "chkMissedPhase");
    Store(s.ScaleErrorMax, SingleOf(form("txtScaleErrorMax")));
    Store(s.ResidualNumPeaks, SingleOf(form("txtResidualNumPeaks")));
    Store(s.Wtolerance, SingleOf(form("txtWtolerance")));
    Store(s.Zeroed, SingleOf(form("txtZeroed", 0)));
    // The loops are stored as a whole number, unlike the cut-off above, which keeps its fraction.
    Store(s.Loops, IntegerDownOf(form("txtLoops", 0)));
}

// Reads the first button of each pair and takes the second for its opposite. That holds because
// the handlers of WireSharedHandlers switch the two together.
void StoreGraphs(const Form& form, Settings& s) {
    s.DoubleClick = form("optMat").Option();
    s.GraphDraw = form("optFast").Option();
    s.UseFilenameForDisplay = form("optFilename").Option();
    s.Grid2 = CheckOf(form, "chkGrid");
    s.IRs = CheckOf(form, "chkIR");
    s.Horiz = CheckOf(form, "chkHoriz");
}

void StoreResultsWindows(const Form& form, Settings& s) {
    s.ShowSampInfo = CheckOf(form, "chkGraphicViewer");
    s.ShowOGLToolBars = CheckOf(form, "chkToolbars");
    // A dialog without the pane list leaves the stored pane as it is.
    if (const Control* list = form.Find("cmbPaneIndex")) s.OGLPaneIndex = static_cast<std::int16_t>(list->ListIndex());
    Store(s.NumOGLPiesPerRow, IntegerOf(form("txtNumPiesPerRow")));
    Store(s.ZTmaxFilesForLabels, IntegerOf(form("txtShow3DLabels")));
}

// The poor-data warning and the administrator rule are stored only where the dialog has their
// boxes; elsewhere they keep their values, so saving such a dialog cannot lift the rule.
void StoreReportAndWarnings(const Form& form, Settings& s) {
    s.ZTuseReportTemplate = CheckOf(form, "chkUseReportTemplate");
    s.ZTreportTemplate = ReportTemplateOf(form("lblReportTemplatePath"));
    StoreCheck(form, "chkWarnData", s.ZTwarnPoorData);
    s.ZTwarnOnFileDelete = CheckOf(form, "chkFileDelete");
    s.ZTcanDeleteLogfile = CheckOf(form, "chkDeleteLogfile");
    StoreCheck(form, "chkRequireAdmin", s.ZTrequireAdmin);
}

// A time-out of 0 that ShowAutomaticTiming replaced by 4 is stored as 4, since the box is what
// counts here.
void StoreAutomaticTiming(const Form& form, Settings& s) {
    Store(s.NumFilesAuto, IntegerOf(form("NumFilesAuto")));
    Store(s.ZTTimeOut, SingleOf(form("txtTimeOut")));
    Store(s.ZTWaitForData, SingleOf(form("txtWaitforData")));
}

// The handlers run long after this call has returned. They capture references to the form's
// controls, which stay valid as long as the form does.
void WireSharedHandlers(Form& form) {
    Control& useTemplate = form("chkUseReportTemplate");
    Control& templatePath = form("lblReportTemplatePath");
    useTemplate.OnChange([&] { templatePath.SetEnabled(useTemplate.Check() != 0); });
    if (Control* anodes = form.Find("cmbLambda")) {
        Control& wavelength = form("txtLambda");
        // The list is captured as a copy of the pointer, because the pointer is a local variable
        // of this function; capturing it by reference would leave the handler with a dead
        // variable.
        anodes->OnChange([anodes, &wavelength] {
            // "Custom..." keeps what the box holds.
            const int entry = anodes->ListIndex();
            // Entries 0 to 5 have a wavelength to write into the box. Other positions, including a
            // negative one for no selection, leave the text alone.
            if (entry >= 0 && entry <= 5) ShowGeneral(wavelength, AnodeWavelength(entry));
        });
    }
    // The same three pairs as in DeclareGraphOptions; a pair added there needs an entry here to
    // have its buttons switched together.
    for (auto [chosenName, partnerName] : {std::pair{"optFilename", "optChemName"}, std::pair{"optFast", "optSlow"},
                                           std::pair{"optMat", "optPat"}}) {
        Control& a = form(chosenName);
        Control& b = form(partnerName);
        // Sets both buttons explicitly, so a click on the one that is already on leaves it on and
        // a pair cannot end up with both on or both off.
        a.OnChange([&a, &b] {
            a.SetOption(true);
            b.SetOption(false);
        });
        b.OnChange([&a, &b] {
            b.SetOption(true);
            a.SetOption(false);
        });
    }
}

// Strict background has a meaning only with background subtraction. Switching subtraction off
// greys and clears the strict box; switching it on again enables the box but does not bring the
// old tick back.
void WireBackgroundHandler(Form& form) {
    Control& bgsub = form("cbxZTbgsub");
    Control& strict = form("cbxStrictBG");
    bgsub.OnChange([&] {
        strict.SetEnabled(bgsub.Check() != 0);
        if (bgsub.Check() == 0) strict.SetCheck(0);
    });
}

// The position counts hundredths, so 75 shows as 0.75. The cast to float comes before the
// division, which would otherwise drop the fraction.
void WireStrictnessHandler(Form& form) {
    Control& slider = form("sldStrictness");
    Control& label = form("lblStrictness");
    slider.OnChange([&] { ShowGeneral(label, static_cast<float>(slider.Position()) / 100.0f); });
}

// These labels act as buttons: their change handler opens the chooser, which is given the label so
// that it can work on it.
void WireLocationChoosers(Form& form) {
    Control& reportFolder = form("lblReportTemplatePath");
    Control& sampleInfo = form("lblSampleInfoFormat");
    reportFolder.OnChange([&] { ChooseReportFolder(reportFolder); });
    sampleInfo.OnChange([&] { ChooseSampleInfoFormat(sampleInfo); });
    // Passes the click on to the sample-info label, so both labels run the same handler and the
    // choice ends up in one place.
    form("Label17").OnChange([&] { sampleInfo.Click(); });
    form("cmdSetFrameViewer").OnChange([] { SetFrameViewerLocation(); });
}

}  // namespace trov::app
