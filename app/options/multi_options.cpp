/*
 * Builds an options dialog covering several data types and moves its values between the controls
 * and the settings object that Prefs() returns. Design lists the controls, and tables pairing a
 * control name with a settings member then drive loading and storing alike, so the two directions
 * stay in step. Load selects the first page and fills the boxes. ApplySettings runs
 * FirstFailedCheck, and only if that finds nothing does it go on to StoreAll, DeriveSettings and
 * SavePreferences, in that order, because storing expects text that converts. Control names and
 * indices tie these parts together, so a name changed in Design must change wherever it is looked
 * up.
 */
#include "app/options/multi_options.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/core/settings.h"
#include "app/options/folder_choosers.h"
#include "app/options/options_commands.h"
#include "app/options/shared_controls.h"

namespace trov::app {

namespace {

using K = ControlKind;

// The slot picks the matching test and the control-array element picks the data type, so the
// Kol-Smir weight for Raman is weight3(1). Loading, checking and storing index this array with the
// same t, which fixes its order.
constexpr std::array<const char*, 4> kWeightArrays = {"weight1", "weight2", "weight3", "weight4"};

// One frame of matching options of a data type: tick boxes Spearman, Parametric, Kol-Smir,
// Para Peaks, their weight boxes (element `element`) and the rank cut-off.
void DeclareTypeMatching(ControlList& c, const char* frame, const char* caption, int element,
                         const std::array<int, 4>& ticks) {
    // Both text lists follow the slot order of kWeightArrays and of the ticks argument. Reordering
    // one alone would put a caption on another test's box.
    static const char* const kTests[] = {"Spearman weight", "Parametric - weight", "Kol-Smir - weight",
                                         "Para Peaks - weight"};
    static const char* const kWeightPrompts[] = {"Spearman weight:", "Parametric weight:", "Kol-Smir weight:",
                                                 "Para Peaks weight:"};
    c.push_back({K::Frame, frame, -1, caption, "picOptions(1)"});
    // The four data types share one control array, Check1, so the index comes from the caller's
    // list and not from t. For Raman the list {8, 6, 5, 7} makes Check1(5) the Kol-Smir box.
    for (std::size_t t = 0; t < 4; ++t) c.push_back({K::CheckBox, "Check1", ticks[t], kTests[t], frame});
    for (std::size_t t = 0; t < 4; ++t)
        c.push_back({K::TextBox, kWeightArrays[t], element, "", frame, "", kWeightPrompts[t]});
    // Also a shared array, with the same element number as the weights: 0 for PXRD, 1 for Raman, 2
    // for DSC and 3 for Other.
    c.push_back({K::TextBox, "txtZTknownRankCutoff", element, "", frame, "", "Known phase rank cut-off:"});
}

// Appends the controls page by page, with a frame ahead of the controls that name it as their
// parent. A lone control has index -1, while array members give their own index, and later lookups
// have to use the same pair of name and index.
ControlList Design() {
    ControlList c;
    DeclareDialogButtons(c, "Reset All...");
    // Four pages, to match the parents picOptions(0) to picOptions(3) used below and the four tabs
    // set in Load.
    DeclarePages(c, 4);
    c.insert(c.end(), {
        // Data Input & Processing: the processing defaults per data type
        {K::Frame, "Frame2", -1, "", "picOptions(0)"},
        {K::CheckBox, "cbxZTbgsub", -1, "Subtract Background", "Frame2", "", "PXRD"},
        {K::CheckBox, "cbxStrictBG", -1, "Strict background subtraction", "Frame2"},
        {K::CheckBox, "chkZTdenoise", -1, "Smooth Data", "Frame2"},
        {K::TextBox, "txtZTsmoothFactor", -1, "", "Frame2", "", "Smooth Factor:"},
        {K::CheckBox, "chkZTallowXshift", -1, "Calculate X-shift", "Frame2"},
        {K::CheckBox, "chkZTamorphous", -1, "Check for non-crystalline samples", "Frame2"},
        {K::CheckBox, "chkDerivative_PXRD", -1, "Use derivative", "Frame2"},
        {K::TextBox, "lblPeakThreshold", -1, "", "Frame2", "", "Peak threshold:"},
        {K::CheckBox, "chkNewBGsub", -1, "Subtract Background", "Frame2", "", "Raman"},
        {K::CheckBox, "chkRemoveRamanSpikes", -1, "Remove Spikes", "Frame2"},
        {K::CheckBox, "chkRamanDenoise", -1, "Smooth Data", "Frame2"},
        {K::CheckBox, "chkRamanShift", -1, "Calculate X-shift", "Frame2"},
        {K::TextBox, "txtRamanSmoothFactor", -1, "", "Frame2", "", "Smooth Factor:"},
        {K::CheckBox, "chkDerivative_Raman", -1, "Use derivative", "Frame2"},
        {K::CheckBox, "chkDSCBGSub", -1, "Subtract Background", "Frame2", "", "DSC"},
        {K::CheckBox, "chkDSCDenoise", -1, "Smooth Data", "Frame2"},
        {K::CheckBox, "chkDSCShift", -1, "Calculate X-shift", "Frame2"},
        {K::TextBox, "txtDSCSmoothFactor", -1, "", "Frame2", "", "Smooth Factor:"},
        {K::CheckBox, "chkDerivative_DSC", -1, "Use derivative", "Frame2"},
        {K::TextBox, "txtDSCxCol", -1, "", "Frame2", "", "X column:"},
        {K::TextBox, "txtDSCyCol", -1, "", "Frame2", "", "Y column:"},
        {K::CheckBox, "chkOtherBGSub", 1, "Subtract Background", "Frame2", "", "Other"},
        {K::CheckBox, "chkOtherDenoise", -1, "Smooth Data", "Frame2"},
        {K::CheckBox, "chkOtherShift", -1, "Calculate X-shift", "Frame2"},
        {K::CheckBox, "chkOtherSpike", -1, "Remove Spikes", "Frame2"},
        {K::CheckBox, "chkOtherAmorph", -1, "Check for non-crystalline samples", "Frame2"},
        {K::TextBox, "txtOtherSmoothFactor", -1, "", "Frame2", "", "Smooth Factor:"},
        {K::CheckBox, "chkDerivative_Other", -1, "Use derivative", "Frame2"},
        {K::Frame, "Frame13", -1, "Command-line mode", "picOptions(0)"},
        {K::TextBox, "NumFilesAuto", -1, "", "Frame13", "", "Number of files:"},
        {K::TextBox, "txtWaitforData", -1, "", "Frame13", "", "Seconds between looking for data:"},
        {K::TextBox, "txtTimeOut", -1, "", "Frame13", "", "Time-out (minutes):"},
        {K::Frame, "Frame16", -1, "Default File Locations", "picOptions(0)"},
        {K::Label, "lblDataDir", -1, "", "Frame16", "", "Input Data Directory"},
        {K::CommandButton, "cmdDataBrowse", -1, "Browse...", "Frame16"},
        {K::Label, "lblknownDir", -1, "", "Frame16", "", "Known Phases Directory"},
        {K::CommandButton, "cmdKnownBrowse", -1, "Browse...", "Frame16"},
        {K::Label, "Label17", -1, "Sample information format:", "Frame16"},
        {K::Label, "lblSampleInfoFormat", -1, "", "Frame16"},
        {K::CheckBox, "chkUseExternalFilefor6DPlotInfo", -1, "Read sample information from an external file",
         "Frame16"},
        {K::CheckBox, "chkWellIDs", -1, "Extract well IDs from file names", "Frame16"},
        {K::OptionButton, "optLabel1", -1, "Label.pat", "Frame16", "LabelFormat", "Sample file names:"},
        {K::OptionButton, "optLabel2", -1, "xxx_Label.pat", "Frame16", "LabelFormat"},
        {K::OptionButton, "optLabel3", -1, "xxx_Label1_Label2.pat", "Frame16", "LabelFormat"},
        {K::CheckBox, "chkThumbnails", -1, "Create thumbnails", "Frame16"},
    });

    // Matching & References
    c.push_back({K::Frame, "Frame12", -1, "X-shift optimisation method", "picOptions(1)"});
    DeclareXShift(c, "Frame12");
    // These four index lists are repeated in kDataTypes, which loading, checking and storing use.
    // The two copies must agree, or a tick would count for the wrong test. Neither copy uses index
    // 1 of Check1.
    DeclareTypeMatching(c, "Frame11", "Matching Options - PXRD", 0, {0, 2, 4, 3});
    DeclareTypeMatching(c, "Frame1", "Matching Options - Raman", 1, {8, 6, 5, 7});
    DeclareTypeMatching(c, "Frame3", "Matching Options - DSC", 2, {9, 11, 12, 10});
    DeclareTypeMatching(c, "Frame4", "Matching Options - Other", 3, {16, 14, 13, 15});

    // The optCluster indices 0, 1, 3, 4 and 6 carry meaning, because StoreAll saves the index plus
    // one as ClusterType. Renumbering a button would change what saved settings select.
    // kClusterMethods repeats the list.
    c.insert(c.end(), {
        // Cluster & Quantitative Analysis
        {K::Frame, "Frame8", -1, "Clustering Options", "picOptions(2)"},
        {K::OptionButton, "optCluster", 0, "Single link method", "Frame8", "Cluster"},
        {K::OptionButton, "optCluster", 1, "Complete link method", "Frame8", "Cluster"},
        {K::OptionButton, "optCluster", 3, "Weighted average link method", "Frame8", "Cluster"},
        {K::OptionButton, "optCluster", 4, "Centroid method", "Frame8", "Cluster"},
        {K::OptionButton, "optCluster", 6, "Group Average Link method", "Frame8", "Cluster"},
        {K::CheckBox, "chkBestMethod", -1, "Automatically Select Best Method", "Frame8"},
        {K::CheckBox, "chkVerbose", -1, "Verbose Output", "Frame8"},
        {K::CheckBox, "chkDebug", -1, "Debug mode output", "Frame8"},
        {K::CheckBox, "chkUseProcrustes", -1, "Use Procrustes analysis", "Frame8"},
        {K::CheckBox, "chkProcrustesScaling", -1, "Procrustes scaling", "Frame8"},
        {K::TextBox, "txtCutoffLow", -1, "", "Frame8", "", "Silhouette cut-off, low:"},
        {K::TextBox, "txtCutoffHigh", -1, "", "Frame8", "", "Silhouette cut-off, high:"},
        {K::CheckBox, "chkINSCAL", -1, "Start from INSCAL", "Frame8"},
        {K::Frame, "Frame7", -1, "Quantitative Analysis", "picOptions(2)"},
        {K::CheckBox, "chkZTdoQuant", -1, "Quantitative analysis", "Frame7"},
        {K::TextBox, "txtZTnumPhasesInMixture", -1, "", "Frame7", "", "Largest number of phases in a mixture:"},
        {K::TextBox, "txtZTminQuantValue", -1, "", "Frame7", "", "Smallest amount reported (%):"},
        {K::TextBox, "txtZTmaxQuantError", -1, "", "Frame7", "", "Largest error (%):"},
        {K::CheckBox, "chkQuantAll", -1, "Quantitative analysis of all samples", "Frame7"},
        {K::CheckBox, "chkUseSVD", -1, "Use SVD-based analysis routines", "Frame7"},
        {K::CheckBox, "chkDetailedResults", -1, "Detailed results", "Frame7"},
        {K::TextBox, "txtMinR2", -1, "", "Frame7", "", "Smallest R2:"},
        {K::TextBox, "txtMaxRprof", -1, "", "Frame7", "", "Largest Rprof:"},
    });
    DeclareQuantitative(c, "Frame7", true);
    c.insert(c.end(), {
        {K::Frame, "Frame6", -1, "Detecting non-crystalline samples", "picOptions(2)"},
        {K::CheckBox, "chkIgnoreNonCryst", -1, "Ignore non-crystalline samples", "Frame6"},
        {K::TextBox, "txtAmorphSmoothing", -1, "", "Frame6", "", "Smoothing factor:"},
        {K::TextBox, "txtMinPks", -1, "", "Frame6", "", "Fewest peaks:"},
        {K::TextBox, "txtZTamorphCutoff", -1, "", "Frame6", "", "Cut-off:"},
        {K::CheckBox, "chkFourierMethod", -1, "Use the Fourier method", "Frame6"},
        {K::TextBox, "txtFourierPowderIndicatorValue", -1, "", "Frame6", "", "Powder indicator value:"},

        // Display & Advanced
        {K::Frame, "Frame5", -1, "Quality Control Mode", "picOptions(3)"},
        {K::Slider, "sldStrictness", -1, "", "Frame5", "",
         "Warn about samples with a distance from the reference centroid of more than:"},
        {K::Label, "lblStrictness", -1, "", "Frame5"},
        {K::Frame, "Frame18", -1, "Other Advanced Options", "picOptions(3)"},
        {K::CheckBox, "chkUseReportTemplate", -1, "Auto-save a copy of report to:", "Frame18"},
        {K::Label, "lblReportTemplatePath", -1, "", "Frame18"},
        {K::CheckBox, "chkWarnData", -1, "Warn about poor data", "Frame18"},
        {K::CheckBox, "chkFileDelete", -1, "Ask before old run output is deleted", "Frame18"},
        {K::CheckBox, "chkDeleteLogfile", -1, "Run logs may be deleted with old run output", "Frame18"},
        {K::CheckBox, "chkRequireAdmin", -1, "Only Administrator-level users can modify program settings", "Frame18"},
        {K::CommandButton, "cmdSetFrameViewer", -1, "Set FrameViewer Integration...", "Frame18"},
        {K::Frame, "Frame17", -1, "Automatic Results Display", "picOptions(3)"},
        {K::CheckBox, "chkGraphicViewer", -1, "Show sample images", "Frame17"},
        {K::CheckBox, "chkToolbars", -1, "Show toolbars in results windows", "Frame17"},
        {K::TextBox, "txtNumPiesPerRow", -1, "", "Frame17", "", "Pie charts per row:"},
        {K::TextBox, "txtShow3DLabels", -1, "", "Frame17", "", "Most files shown with labels:"},
        {K::TextBox, "txtPeakViewerStepSize", -1, "", "Frame17", "", "Peak viewer step (degrees):"},
        {K::CheckBox, "chkPeakViewerColours", -1, "Colour the peak viewer's grid", "Frame17"},
        {K::CommandButton, "Command1", -1, "Set Numerical Results Highlighting...", "Frame17"},
        {K::Frame, "Frame9", -1, "Manual Results Display", "picOptions(3)"},
    });
    DeclareGraphOptions(c, "Frame9");
    return c;
}

// Builds the list on the first call and returns the same object afterwards, so the reference
// handed to the form's constructor stays valid until the program ends.
const ControlList& DesignedControls() {
    static const ControlList design = Design();
    return design;
}

// Check boxes that copy one Integer setting each, both ways.
struct CheckSetting {
    const char* name;
    // -1 for a lone control, otherwise the element of a control array. Among the rows below only
    // chkOtherBGSub has an element, 1, the same as in Design.
    int index;
    // A pointer to member lets one row serve both for reading in LoadSettings and for writing in
    // StoreAll.
    std::int16_t Settings::*setting;
};
// A box added here is loaded and stored without further code, but it also needs an entry in
// Design. The state is stored as it stands, so a greyed box (2) is saved as 2 and shown greyed
// again.
const CheckSetting kChecks[] = {
    {"chkThumbnails", -1, &Settings::ZTcreateThumbnails},
    {"chkZTdenoise", -1, &Settings::ZTdoSmooth},
    {"chkZTallowXshift", -1, &Settings::ZTuseOffsetsLinear},
    {"chkZTamorphous", -1, &Settings::MTdefaultProcessing_amorphcheck_PXRD},
    {"chkDerivative_PXRD", -1, &Settings::MTdefaultProcessing_derivative_PXRD},
    {"chkNewBGsub", -1, &Settings::ZTuseRamanBGsub},
    {"chkRamanDenoise", -1, &Settings::MTdefaultProcessing_denoise_Raman},
    {"chkRamanShift", -1, &Settings::MTdefaultProcessing_calcXshift_Raman},
    {"chkDerivative_Raman", -1, &Settings::MTdefaultProcessing_derivative_Raman},
    {"chkDSCBGSub", -1, &Settings::MTdefaultProcessing_bgsub_DSC},
    {"chkDSCDenoise", -1, &Settings::MTdefaultProcessing_denoise_DSC},
    {"chkDSCShift", -1, &Settings::MTdefaultProcessing_calcXshift_DSC},
    {"chkDerivative_DSC", -1, &Settings::MTdefaultProcessing_derivative_DSC},
    {"chkOtherBGSub", 1, &Settings::MTdefaultProcessing_bgsub_Other},
    {"chkOtherDenoise", -1, &Settings::MTdefaultProcessing_denoise_Other},
    {"chkOtherShift", -1, &Settings::MTdefaultProcessing_calcXshift_Other},
    {"chkOtherSpike", -1, &Settings::MTdefaultProcessing_despike_Other},
    {"chkOtherAmorph", -1, &Settings::MTdefaultProcessing_amorphcheck_Other},
    {"chkDerivative_Other", -1, &Settings::MTdefaultProcessing_derivative_Other},
    {"chkIgnoreNonCryst", -1, &Settings::ZTignoreNonCryst},
    {"chkZTdoQuant", -1, &Settings::ZTdoQuant},
    {"chkQuantAll", -1, &Settings::ZTdoQuantitativeOnAll},
    {"chkDetailedResults", -1, &Settings::AutoRegressWriteLog},
    {"chkUseProcrustes", -1, &Settings::ZTuseProcrustes},
    {"chkProcrustesScaling", -1, &Settings::ZTuseProcrustesScaling},
    {"chkINSCAL", -1, &Settings::MTstartingINSCAL},
    {"chkPeakViewerColours", -1, &Settings::MTshowPeakGridColours},
};

// Boxes of single-precision settings, shown as general text.
struct SingleSetting {
    const char* name;
    int index;
    float Settings::*setting;
    // Starts the message for text that does not convert, as in "Peak threshold must be a number."
    const char* shownAs;
};
// Each row is used three times: LoadSettings shows the value, NumberBoxes turns the row into a
// conversion check, and StoreAll writes the number back.
const SingleSetting kSingles[] = {
    {"lblPeakThreshold", -1, &Settings::PeakThreshold, "Peak threshold"},
    {"txtZTsmoothFactor", -1, &Settings::ZTsmoothingFactor, "PXRD Smooth Factor"},
    {"txtRamanSmoothFactor", -1, &Settings::MTdefaultProcessing_smoothfactor_Raman, "Raman Smooth Factor"},
    {"txtDSCSmoothFactor", -1, &Settings::MTdefaultProcessing_smoothfactor_DSC, "DSC Smooth Factor"},
    {"txtOtherSmoothFactor", -1, &Settings::MTdefaultProcessing_smoothfactor_Other, "Other Smooth Factor"},
    {"txtZTamorphCutoff", -1, &Settings::ZTamorphCutoff, "Non-crystalline cut-off"},
    {"txtZTminQuantValue", -1, &Settings::ZTminQuantValue, "Smallest amount reported"},
    {"txtZTmaxQuantError", -1, &Settings::ZTmaxQuantError, "Largest error"},
    {"txtMinR2", -1, &Settings::RegressMinR2, "Smallest R2"},
    {"txtMaxRprof", -1, &Settings::RegressMaxRprof, "Largest Rprof"},
    {"txtCutoffLow", -1, &Settings::ZTsilCutoffLow, "Low silhouette cut-off"},
    {"txtCutoffHigh", -1, &Settings::ZTsilCutoffHigh, "High silhouette cut-off"},
    {"txtPeakViewerStepSize", -1, &Settings::MTpeakViewerAngleIncrement, "Peak viewer step"},
};

// Boxes of whole-number settings, shown as general text and stored to the nearest.
struct IntegerSetting {
    const char* name;
    std::int16_t Settings::*setting;
    const char* shownAs;
};
// The text may hold a fraction, which is rounded on storing: 7.6 in txtMinPks becomes 8.
const IntegerSetting kIntegers[] = {
    {"txtZTnumPhasesInMixture", &Settings::ZTnumPhasesInMixture, "Largest number of phases in a mixture"},
    {"txtAmorphSmoothing", &Settings::ZTamorphSmoothingFactor, "Non-crystalline smoothing factor"},
    {"txtMinPks", &Settings::MinPks, "Fewest peaks"},
    {"txtFourierPowderIndicatorValue", &Settings::ZTfourierPowderIndicatorValue, "Powder indicator value"},
};

// The matching tests of one data type: tick boxes and weights in the order Spearman,
// Parametric, Kol-Smir, Para Peaks, and the rank cut-off; element is the index of its weight
// and cut-off boxes.
struct DataTypeTests {
    int element;
    std::array<int, 4> ticks;
    // Slot t of ticks, used and weights describes one test, so the three arrays have to be
    // reordered together, and in step with kWeightArrays.
    std::array<std::int16_t Settings::*, 4> used;
    std::array<float Settings::*, 4> weights;
    float Settings::*cutoff;
};
// Row 0 is PXRD, whose settings carry no suffix. Read across at slot 1, it joins tick box
// Check1(2) to ZTma2 and weight box weight2(0) to ZTw2.
const DataTypeTests kDataTypes[] = {
    {0,
     {0, 2, 4, 3},
     {&Settings::ZTma1, &Settings::ZTma2, &Settings::ZTma3, &Settings::ZTma4},
     {&Settings::ZTw1, &Settings::ZTw2, &Settings::ZTw3, &Settings::ZTw4},
     &Settings::ZTrank_cutoff},
    {1,
     {8, 6, 5, 7},
     {&Settings::ZTma1_Raman, &Settings::ZTma2_Raman, &Settings::ZTma3_Raman, &Settings::ZTma4_Raman},
     {&Settings::ZTw1_Raman, &Settings::ZTw2_Raman, &Settings::ZTw3_Raman, &Settings::ZTw4_Raman},
     &Settings::ZTrank_cutoff_Raman},
    {2,
     {9, 11, 12, 10},
     {&Settings::ZTma1_DSC, &Settings::ZTma2_DSC, &Settings::ZTma3_DSC, &Settings::ZTma4_DSC},
     {&Settings::ZTw1_DSC, &Settings::ZTw2_DSC, &Settings::ZTw3_DSC, &Settings::ZTw4_DSC},
     &Settings::ZTrank_cutoff_DSC},
    {3,
     {16, 14, 13, 15},
     {&Settings::ZTma1_Other, &Settings::ZTma2_Other, &Settings::ZTma3_Other, &Settings::ZTma4_Other},
     {&Settings::ZTw1_Other, &Settings::ZTw2_Other, &Settings::ZTw3_Other, &Settings::ZTw4_Other},
     &Settings::ZTrank_cutoff_Other},
};
// The indices of the optCluster buttons declared in Design. StoreAll looks each of them up, so a
// button added there must be added here or its choice would not be stored.
constexpr std::array<int, 5> kClusterMethods = {0, 1, 3, 4, 6};

// The boxes outside the catalogue whose stores need a number.
std::vector<ConvertingBox> NumberBoxes() {
    // The order of this list decides which bad box is reported first, since CheckBoxesConvert
    // stops at the first failure.
    std::vector<ConvertingBox> boxes;
    for (const SingleSetting& box : kSingles) boxes.push_back({box.name, box.index, NumberKind::Single, box.shownAs});
    // The phases box is left out because FirstFailedCheck has already held it to 1 to 15 when this
    // list is used, and a number in that range always rounds to a valid Integer.
    for (const IntegerSetting& box : kIntegers)
        if (std::string_view(box.name) != "txtZTnumPhasesInMixture")
            boxes.push_back({box.name, -1, NumberKind::Integer, box.shownAs});
    boxes.insert(boxes.end(), kXShiftAndQuantitativeNumbers.begin(), kXShiftAndQuantitativeNumbers.end());
    boxes.insert(boxes.end(), kResultsWindowNumbers.begin(), kResultsWindowNumbers.end());
    boxes.push_back({"NumFilesAuto", -1, NumberKind::Integer, "Number of files"});
    static const char* const kCutoffNames[] = {"PXRD rank cut-off", "Raman rank cut-off", "DSC rank cut-off",
                                               "Other rank cut-off"};
    // The loop index is the data type's element, so the names above must stay in the order PXRD,
    // Raman, DSC, Other. Bad text in element 2 gives "DSC rank cut-off must be a number."
    for (int i = 0; i < 4; ++i) boxes.push_back({"txtZTknownRankCutoff", i, NumberKind::Single, kCutoffNames[i]});
    return boxes;
}

}  // namespace

// The base class receives the control list first, because the handlers set up in the body look
// controls up by name. The settings are not shown yet; that waits for Load.
multiOptions::multiOptions() : Form("multiOptions", DesignedControls()) {
    SetDesignLists(*this);
    WireHandlers();
}

// Runs once, from the constructor and not from Load, so loading the dialog again does not attach a
// second set of handlers.
void multiOptions::WireHandlers() {
    // The Fourier handler below captures the form through this reference, so the form must stay at
    // the same address for as long as its handlers can run.
    Form& f = *this;
    WireSharedHandlers(f);
    WireBackgroundHandler(f);
    WireStrictnessHandler(f);
    WireLocationChoosers(f);
    WireFolderChoosers(f, false);
    WireSubDialogLaunchers(f, OptionsDialogKind::Multi);
    // Ticking or clearing the Fourier method enables its value; only loading disables it.
    f("chkFourierMethod").OnChange([&f] { f("txtFourierPowderIndicatorValue").SetEnabled(true); });
}

void multiOptions::Load() {
    firstPageIndex = 0;
    // Stays true until an ApplySettings call passes its checks, so a caller can tell that nothing
    // has been applied since loading.
    settingsError = true;
    // Replacing the whole strip drops any state left from an earlier Load before the tabs are
    // filled in.
    strip = TabStrip{};
    strip.tabs = {{"Data Input & Processing", 0},
                  {"Matching & References", 1},
                  {"Cluster & Quantitative Analysis", 2},
                  {"Display & Advanced", 3}};
    SelectTab(*this, strip, 0);
    LoadSettings();
}

void multiOptions::LoadSettings() {
    Form& f = *this;
    const Settings& s = Prefs();
    // ShowCheck throws for a value outside 0 to 2, such as -1. Each box has its own ResumeNext
    // call, so one refused value does not keep the remaining boxes from being filled.
    auto check = [&](const char* name, int index, long value) {
        ResumeNext([&] { ShowCheck(f(name, index), value); });
    };
    // The type of the value picks the ShowGeneral overload: a float is written as regional general
    // text, a long as plain digits.
    auto general = [&](const char* name, int index, auto value) {
        ResumeNext([&] { ShowGeneral(f(name, index), value); });
    };

    ResumeNext([&] { ShowFolderLabel(f("lblDataDir"), s.ZTinputDir); });
    ResumeNext([&] { ShowFolderLabel(f("lblknownDir"), s.ZTknownPhasesDir); });
    ShowSampleFiles(f, s);
    ShowAutomaticTiming(f, s);
    ResumeNext([&] { ShowCheckFromBoolean(f("chkRemoveRamanSpikes"), s.ZTremoveRamanSpikes); });
    check("cbxZTbgsub", -1, s.ZTdoBGsub);
    check("cbxStrictBG", -1, s.ZTdoStrictBG);
    // Goes by the box just filled and only ever disables. The strict box still shows its own
    // setting while greyed, so with ZTdoBGsub 0 and ZTdoStrictBG 1 it appears ticked but cannot be
    // changed.
    if (f("cbxZTbgsub").Check() == 0) f("cbxStrictBG").SetEnabled(false);
    for (const CheckSetting& box : kChecks) check(box.name, box.index, s.*box.setting);
    for (const SingleSetting& box : kSingles) general(box.name, box.index, s.*box.setting);
    // The cast is needed: a 16-bit integer converts equally well to float and to long, so without
    // it the call to ShowGeneral would be ambiguous.
    for (const IntegerSetting& box : kIntegers) general(box.name, -1, static_cast<long>(s.*box.setting));
    general("txtDSCxCol", -1, static_cast<long>(s.MTdscXcol));
    general("txtDSCyCol", -1, static_cast<long>(s.MTdscYcol));

    // The counterpart of the loop in StoreAll. For DSC, t = 3 fills Check1(10) from ZTma4_DSC and
    // weight4(2) from ZTw4_DSC.
    for (const DataTypeTests& type : kDataTypes) {
        for (std::size_t t = 0; t < 4; ++t) {
            check("Check1", type.ticks[t], s.*type.used[t]);
            // Weights show two decimals, so 0.2 appears as 0.20. StoreAll reads the text back,
            // which means that what the box shows is what the next apply checks and stores.
            ResumeNext([&] { ShowFormat(f(kWeightArrays[t], type.element), s.*type.weights[t], "#0.00"); });
        }
        general("txtZTknownRankCutoff", type.element, s.*type.cutoff);
    }

    ShowXShift(f, s);
    ShowQuantitative(f, s);
    // This box asks for the opposite of the setting.
    check("chkUseSVD", -1, s.ZTuseQuantRegression == 1 ? 0 : 1);
    check("chkFourierMethod", -1, s.ZTuseFourierMethod);
    // Must come after the tick box is filled, both because it reads that box and because the box's
    // change handler enables this value whichever way the tick goes.
    f("txtFourierPowderIndicatorValue").SetEnabled(f("chkFourierMethod").Check() == 1);

    // Clustering: -1 lets the program choose the method.
    ControlArray& methods = Array("optCluster");
    // Otherwise ClusterType is one more than the button index: 4 selects optCluster(3), the
    // weighted average link method.
    if (s.ClusterType == -1) {
        check("chkBestMethod", -1, 1);
        // Design has no buttons 2 and 5, so the result of Find is tested before use and the range
        // can be walked straight through.
        for (int i = 0; i <= 6; ++i)
            if (Control* method = methods.Find(i)) method->SetEnabled(false);
        // Leaves the group average button chosen though greyed. On its own StoreAll would save it
        // as 7, but the ticked chkBestMethod replaces that with -1.
        methods(6).SetOption(true);
    } else {
        if (Control* method = methods.Find(s.ClusterType - 1)) method->SetOption(true);
        check("chkBestMethod", -1, 0);
    }
    // These two settings are bool, so loading gives only 0 or 1; on storing, just a state of
    // exactly 1 counts as true.
    ResumeNext([&] { ShowCheckFromBoolean(f("chkVerbose"), s.ClusterVerbose); });
    ResumeNext([&] { ShowCheckFromBoolean(f("chkDebug"), s.ClusterDebug); });

    ShowGraphs(f, s);
    ShowResultsWindows(f, s);
    ShowReportAndWarnings(f, s);
    ShowStrictness(f, s);
}

// Returns at the first failure, so the order of the tests is the order in which a user meets the
// messages. Proposed reset texts travel in the result, and ReportFailedCheck puts them into the
// boxes.
CheckOutcome multiOptions::FirstFailedCheck() {
    using namespace option_checks;
    Form& f = *this;
    Control& components = f("txtZTnumPhasesInMixture");
    Control& xColumn = f("txtDSCxCol");
    Control& yColumn = f("txtDSCyCol");
    if (auto failed = CheckNumeric(components, kComponents)) return failed;
    // Both ends are allowed, and the typed number is tested before rounding: 15.4 fails although
    // it would round to 15, while 1.5 passes and is later stored as 2.
    if (auto failed = CheckRange(components, 1, 15, kComponents)) return failed;
    if (auto failed = CheckNumeric(f("txtTimeOut"), kTimeOut)) return failed;
    // Both columns must pass as numbers before the comparison below, which dereferences NumberOf
    // without testing it. A failure there resets both boxes, since either one may be the cause.
    if (auto failed = CheckNumeric(xColumn, kDscXColumn)) return failed;
    if (auto failed = CheckNumeric(yColumn, kDscYColumn)) return failed;
    // The columns compare as typed: 2 and 2.0 are two columns here.
    if (*NumberOf(xColumn) > 15 || *NumberOf(yColumn) > 15 || xColumn.Text() == yColumn.Text())
        return CheckFailure{kDscColumns,
                            {{&yColumn, RegionalResetText(kDscYColumn.reset)},
                             {&xColumn, RegionalResetText(kDscXColumn.reset)}}};
    if (auto failed = CheckNumeric(f("txtWaitforData"), kWaitingTime)) return failed;
    if (auto failed = CheckZeroedAndLoops(f)) return failed;

    // All four data types are tested, also those the user does not work with. A type with no
    // ticked test fails, because its sum stays 0.
    for (const DataTypeTests& type : kDataTypes) {
        // A ticked test counts its weight once, also a greyed one; all four weights must be
        // numbers, the unticked ones too.
        double sum = 0;
        bool numbers = true;
        for (std::size_t t = 0; t < 4; ++t) {
            const std::optional<double> weight = NumberOf(f(kWeightArrays[t], type.element));
            if (!weight) numbers = false;
            else if (f("Check1", type.ticks[t]).Check() != 0) sum += *weight;
        }
        // Narrowing to float absorbs the rounding error of the double sum: 0.7 + 0.2 + 0.1 gives
        // 0.9999999999999999, which becomes 1.0f and passes. Three weights of 0.33 give 0.99 and
        // fail. No reset text is offered, so the typed weights stay for the user to correct.
        if (!numbers || static_cast<float>(sum) != 1.0f) return CheckFailure{kWeights, {}};
    }
    // Comes last, so that a box with its own test and message above is reported with that message
    // and not with the general one.
    const std::vector<ConvertingBox> boxes = NumberBoxes();
    return CheckBoxesConvert(f, boxes);
}

void multiOptions::ApplySettings(bool& /*checkFailed*/, CheckReport report) {
    settingsError = false;
    if (auto failure = FirstFailedCheck()) {
        // The output folder matters only when the failure goes to a log and not to a message box.
        ReportFailedCheck(*failure, report, Prefs().ZToutputDir);
        settingsError = true;
        return;
    }
    StoreAll();
    // Has to follow StoreAll, because it copies from fields written there; run earlier, it would
    // spread the previous values.
    DeriveSettings();
    if (!settingsError) SavePreferences();
}

// Relies on FirstFailedCheck having passed, since the conversions used here return an empty
// optional for text that is not a fitting number.
void multiOptions::StoreAll() {
    Form& f = *this;
    Settings& s = Prefs();
    // The tooltip holds the full path. The caption may have been shortened by FolderCaption, so
    // saving it could store a folder name beginning with "...".
    s.ZTinputDir = f("lblDataDir").ToolTip();
    s.ZTknownPhasesDir = f("lblknownDir").ToolTip();
    s.ZTextractWellIDs = static_cast<std::int16_t>(f("chkWellIDs").Check());
    StoreLabelFormat(f, s.ZToptLabelFormat);
    s.ZTgetSamplePrepInfoExternally = static_cast<std::int16_t>(f("chkUseExternalFilefor6DPlotInfo").Check());
    s.ZTsampleInfoSetupFile = f("lblSampleInfoFormat").Caption();
    s.ZTdoBGsub = static_cast<std::int16_t>(f("cbxZTbgsub").Check());
    // Stored from its tick whether or not the box is enabled, so being greyed does not by itself
    // clear the setting.
    s.ZTdoStrictBG = static_cast<std::int16_t>(f("cbxStrictBG").Check());
    for (const CheckSetting& box : kChecks) s.*box.setting = static_cast<std::int16_t>(f(box.name, box.index).Check());
    for (const SingleSetting& box : kSingles) Store(s.*box.setting, SingleOf(f(box.name, box.index)));
    for (const IntegerSetting& box : kIntegers) Store(s.*box.setting, IntegerOf(f(box.name)));
    s.ZTremoveRamanSpikes = TickedOf(f("chkRemoveRamanSpikes"));
    // One tick box feeds two settings, a bool and an Integer. This one is taken from the bool, so
    // the line above has to come first.
    s.MTdefaultProcessing_despike_Raman = s.ZTremoveRamanSpikes ? 1 : 0;
    Store(s.MTdscXcol, LongOf(f("txtDSCxCol")));
    Store(s.MTdscYcol, LongOf(f("txtDSCyCol")));
    StoreAutomaticTiming(f, s);

    // Weights are stored for unticked tests too, so a test that is ticked again later still has
    // its weight.
    for (const DataTypeTests& type : kDataTypes) {
        for (std::size_t t = 0; t < 4; ++t) {
            s.*type.used[t] = static_cast<std::int16_t>(f("Check1", type.ticks[t]).Check());
            Store(s.*type.weights[t], SingleOf(f(kWeightArrays[t], type.element)));
        }
        Store(s.*type.cutoff, SingleOf(f("txtZTknownRankCutoff", type.element)));
    }

    StoreXShift(f, s);
    s.ZTuseFourierMethod = static_cast<std::int16_t>(f("chkFourierMethod").Check());
    StoreQuantitative(f, s);
    // Inverted as in LoadSettings: a clear box stores 1 and a ticked one 0. Changing one direction
    // alone would flip the setting on each load and apply.
    s.ZTuseQuantRegression = f("chkUseSVD").Check() == 0 ? 1 : 0;
    // Remains 0 if no method button is chosen and automatic choice is off.
    s.ClusterType = 0;
    // Saves the button index plus one, so optCluster(3) gives 4, which LoadSettings turns back
    // into index 3.
    for (int i : kClusterMethods)
        if (f("optCluster", i).Option()) s.ClusterType = static_cast<std::int16_t>(i + 1);
    // Placed after the loop because automatic choice has to win over a button that is still
    // selected.
    if (f("chkBestMethod").Check() == 1) s.ClusterType = -1;
    s.ClusterVerbose = f("chkVerbose").Check() == 1;
    s.ClusterDebug = f("chkDebug").Check() == 1;
    StoreGraphs(f, s);
    StoreResultsWindows(f, s);
    // The slider counts in hundredths, so position 150 is stored as 1.5.
    s.QTstrictnessLevel = static_cast<float>(f("sldStrictness").Position()) / 100.0f;
    StoreReportAndWarnings(f, s);
}

// Writes settings that repeat a stored choice under another name or type. They are overwritten on
// each successful apply, so a change made only to such a copy does not last.
void multiOptions::DeriveSettings() {
    Settings& s = Prefs();
    s.ZTpeakThresh = s.PeakThreshold;
    s.Smooth = s.ZTsmoothingFactor;
    // Kept as text as well. The number is already rounded by now, so a typed 4.6 gives "5".
    s.Components = std::to_string(s.ZTnumPhasesInMixture);
    // Any non-zero state counts as true, which includes a greyed box (2).
    s.DefaultProcessBGSub = s.ZTdoBGsub != 0;
    s.DefaultProcessSmooth = s.ZTdoSmooth != 0;
    s.ZToffset_a0 = s.offset_a0;
    s.ZToffset_a1 = s.offset_a1;
    // The gW, gMatchW and gM fields follow the PXRD tests alone; the weights of the other data
    // types are not copied here.
    s.gW1 = s.gMatchW1 = s.ZTw1;
    s.gW2 = s.gMatchW2 = s.ZTw2;
    s.gW3 = s.gMatchW3 = s.ZTw3;
    s.gW4 = s.gMatchW4 = s.ZTw4;
    s.gM1 = s.ZTma1;
    s.gM2 = s.ZTma2;
    s.gM3 = s.ZTma3;
    s.gM4 = s.ZTma4;
    // The non-linear x-shift is always on in this edition.
    s.ZTuseOffsetsNonLinear = 1;
    // The PXRD boxes write the ZT settings, and these lines bring the per-type PXRD defaults into
    // line with them.
    s.MTdefaultProcessing_bgsub_PXRD = s.ZTdoBGsub;
    s.MTdefaultProcessing_denoise_PXRD = s.ZTdoSmooth;
    s.MTdefaultProcessing_calcXshift_PXRD = s.ZTuseOffsetsLinear;
    s.MTdefaultProcessing_smoothfactor_PXRD = s.ZTsmoothingFactor;
    s.ZTnonLinearShiftType = s.nonLinearShiftType;
    s.MTdefaultProcessing_bgsub_Raman = s.ZTuseRamanBGsub;
}

}  // namespace trov::app
