#include "app/options/db_options.h"

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/options/shared_controls.h"

namespace trov::app {

namespace {

using K = ControlKind;

bool gNumericDataMode = false;

const ControlSpec kControls[] = {
    {K::CommandButton, "cmdOK", -1, "OK", ""},
    {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
    {K::CommandButton, "cmdApply", -1, "Apply", ""},
    {K::CommandButton, "cmdMakeDefaults", -1, "Reset Prefs..", ""},
    {K::Page, "picOptions", 0, "", ""},
    {K::Page, "picOptions", 1, "", ""},
    {K::Page, "picOptions", 2, "", ""},
    {K::Page, "picOptions", 3, "", ""},

    // TROV-1D: General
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
    {K::OptionButton, "optMat", -1, "Match Window", "Frame5", "DoubleClick", "Double-clicking a pattern opens:"},
    {K::OptionButton, "optPat", -1, "Pattern Editor", "Frame5", "DoubleClick"},
    {K::OptionButton, "optFast", -1, "Faster, Poorer quality", "Frame5", "GraphDraw", "Graph drawing:"},
    {K::OptionButton, "optSlow", -1, "Slower, Better quality", "Frame5", "GraphDraw"},
    {K::OptionButton, "optFilename", -1, "Filename field", "Frame5", "Display", "Show patterns by:"},
    {K::OptionButton, "optChemName", -1, "Chemical Name/ID field", "Frame5", "Display"},
    {K::CheckBox, "chkGrid", -1, "Use Bold grid lines", "Frame5"},
    {K::CheckBox, "chkIR", -1, "Flip Vertical", "Frame5"},
    {K::CheckBox, "chkHoriz", -1, "Flip Horizontal", "Frame5"},

    // TROV-1D: Advanced
    {K::Frame, "Frame10", -1, "Default Match Options", "picOptions(1)"},
    {K::TextBox, "txtTolerance", -1, "", "Frame10", "", "Peak tolerance:"},
    {K::TextBox, "txtComponent", -1, "", "Frame10", "", "Report a maximum of  components."},
    {K::Label, "lblWeightSpear", -1, "", "Frame10", "", "Spearman rank weight:"},
    {K::Label, "lblWeightPara", -1, "", "Frame10", "", "Parametric rank weight:"},
    {K::Label, "lblWeightKS", -1, "", "Frame10", "", "Kol-Smir rank weight:"},
    {K::Label, "lblWeightPP", -1, "", "Frame10", "", "Para Peaks rank weight:"},
    {K::CommandButton, "Command3", -1, "Set...", "Frame10"},
    {K::Frame, "Frame12", -1, "Analysis / Match Options", "picOptions(1)"},
    {K::TextBox, "txt_a0", -1, "", "Frame12", "", "Offset a0:"},
    {K::TextBox, "txt_a1", -1, "", "Frame12", "", "Offset a1:"},
    {K::ComboBox, "cmbShiftType", -1, "", "Frame12", "", "Non-linear shift:"},
    {K::CheckBox, "chkWT", -1, "Calculate Weight Fractions if all required information is present.", "Frame12"},
    {K::CheckBox, "chkHideZeroQuant", -1, "Hide zero % components when displaying results.", "Frame12"},
    {K::CheckBox, "chkUseRawScale", -1, "Use original raw data intensity scale in Quantitiative Analysis", "Frame12"},
    {K::CheckBox, "chkMissedPhase", -1, "Automatically recalculate phases % if missing phases are suspected.",
     "Frame12"},
    {K::TextBox, "txtScaleErrorMax", -1, "", "Frame12", "", "Maximum scale error:"},
    {K::TextBox, "txtResidualNumPeaks", -1, "", "Frame12", "", "Residual peaks:"},
    {K::TextBox, "txtWtolerance", -1, "1E-5", "Frame12", "", "Matrix tolerance:"},
    {K::TextBox, "txtZeroed", 0, "0.1", "Frame12", "", "Ignore pattern below:"},
    {K::TextBox, "txtLoops", 0, "", "Frame12", "", "Refinement loops:"},
    {K::Frame, "Frame11", -1, "Default Match All Options", "picOptions(1)"},
    {K::CheckBox, "Check1", 0, "Spearman weighting", "Frame11"},
    {K::CheckBox, "Check1", 1, "Parametric - weighting", "Frame11"},
    {K::CheckBox, "Check1", 2, "Kol-Smir - weighting", "Frame11"},
    {K::CheckBox, "Check1", 3, "Para Peaks -weighting", "Frame11"},
    {K::TextBox, "weight1", -1, "", "Frame11", "", "Spearman weight:"},
    {K::TextBox, "weight2", -1, "", "Frame11", "", "Parametric weight:"},
    {K::TextBox, "weight3", -1, "", "Frame11", "", "Kol-Smir weight:"},
    {K::TextBox, "weight4", -1, "", "Frame11", "", "Para Peaks weight:"},
    {K::TextBox, "txtHighlight", -1, "0.8", "Frame11", "", "Highlight cut-off:"},

    // ZenTROV: General, the page of the database layout
    {K::Frame, "Frame13", -1, "Processing and Analysis", "picOptions(2)"},
    {K::CheckBox, "chkWellIDs", -1, "First column in data file consists of data  labels", "Frame13"},
    {K::CheckBox, "chkHaveVariableNames", -1, "Data file contains variable column names", "Frame13"},
    {K::TextBox, "txtDBLamda", -1, "", "Frame13", "", "Default lambda value is"},
    {K::CheckBox, "chkAdvancedGUI", -1, "Show advanced symmetry correction and data input processing options",
     "Frame13"},
    {K::OptionButton, "optDA", 0, "All Distances + Angles", "Frame13", "DistanceMatrix",
     "Generate distance matrix using:"},
    {K::OptionButton, "optDA", 1, "Just Distances", "Frame13", "DistanceMatrix"},
    {K::OptionButton, "optDA", 2, "Just Angles", "Frame13", "DistanceMatrix"},
    {K::CheckBox, "chkFileDelete", -1, "Ask before old run output is deleted", "Frame13"},
    {K::CheckBox, "chkDeleteLogfile", -1, "Run logs may be deleted with old run output", "Frame13"},
    {K::Frame, "Frame14", -1, "Display Settings", "picOptions(2)"},
    {K::CheckBox, "chkLabelDisplay", -1,
     "Display start of long labels rather than the end on dendrogram display", "Frame14"},
    {K::CheckBox, "chkWeights", -1, "Weights are present as first line in data file", "Frame14"},
    {K::OptionButton, "optMercury", -1, "Mercury", "Frame14", "Viewer", "If installed, view selected hits in:"},
    {K::OptionButton, "optConquest", -1, "ConQuest", "Frame14", "Viewer"},
    {K::CheckBox, "chkUseMercuryKeys", -1, "Use alternative modifier keys to manipulate graphics displays",
     "Frame14"},
    {K::CheckBox, "chkToolbars", -1, "Show toolbars in results windows", "Frame14"},
    {K::ComboBox, "cmbPaneIndex", -1, "", "Frame14", "", "First results view:"},
    {K::TextBox, "txtNumPiesPerRow", -1, "", "Frame14", "", "Pie charts per row:"},
    {K::TextBox, "txtShow3DLabels", -1, "", "Frame14", "", "Most files shown with labels:"},
    {K::Frame, "Frame8", -1, "Default File Locations", "picOptions(2)"},
    {K::Label, "Label16", -1, "Input Data Directory", "Frame8"},
    {K::Label, "lblDataDir", -1, "", "Frame8"},
    {K::CommandButton, "cmdDataBrowse", -1, "Browse...", "Frame8"},
    {K::Label, "Label18", -1, "Output Directory", "Frame8"},
    {K::Label, "lblOutputDir", -1, "", "Frame8"},
    {K::CommandButton, "cmdOutputBrowse", -1, "Browse...", "Frame8"},
    {K::Label, "lblPDB", -1, "Superimpose PDBs using:", "picOptions(2)"},
    {K::OptionButton, "optPDB", 0, "SSM", "picOptions(2)", "Superimpose"},
    {K::OptionButton, "optPDB", 1, "Theseus", "picOptions(2)", "Superimpose"},

    // ZenTROV: Advanced
    {K::Frame, "Frame9", -1, "Advanced Calculation Settings", "picOptions(3)"},
    {K::CommandButton, "cmdZTmatchSettings", -1, "Matching...", "Frame9"},
    {K::CommandButton, "cmdZTquantSettings", -1, "Quantitative...", "Frame9"},
    {K::CommandButton, "cmdSetFrameViewer", -1, "Set FrameViewer...", "Frame9"},
    {K::CheckBox, "chkGraphicViewer", -1, "Show sample images", "picOptions(3)"},
    {K::OptionButton, "optPies", 0, "Pie Charts", "picOptions(3)", "Pies"},
    {K::OptionButton, "optPies", 1, "Stacks", "picOptions(3)", "Pies"},
    {K::CheckBox, "chkUseReportTemplate", -1, "Auto-save a copy of report to:", "picOptions(3)"},
    {K::Label, "lblReportTemplatePath", -1, "", "picOptions(3)"},
    {K::CheckBox, "chkFileDetail", -1, "Show file details", "picOptions(3)"},
};

const ConvertingBox kNumberBoxes[] = {
    {"txt_a0", -1, NumberKind::Single, "Offset a0"},
    {"txt_a1", -1, NumberKind::Single, "Offset a1"},
    {"txtWtolerance", -1, NumberKind::Single, "Matrix tolerance"},
    {"weight1", -1, NumberKind::Single, "Spearman weight"},
    {"weight2", -1, NumberKind::Single, "Parametric weight"},
    {"weight3", -1, NumberKind::Single, "Kol-Smir weight"},
    {"weight4", -1, NumberKind::Single, "Para Peaks weight"},
    {"txtResidualNumPeaks", -1, NumberKind::Single, "Residual peaks"},
    {"txtScaleErrorMax", -1, NumberKind::Single, "Maximum scale error"},
    {"txtNumPiesPerRow", -1, NumberKind::Integer, "Pie charts per row"},
    {"txtShow3DLabels", -1, NumberKind::Integer, "Most files shown with labels"},
    {"txtDBLamda", -1, NumberKind::Integer, "Default lambda value"},
};

}  // namespace

bool NumericDataMode() { return gNumericDataMode; }
void SetNumericDataMode(bool on) { gNumericDataMode = on; }

dbOptions::dbOptions() : Form("dbOptions", kControls) {
    SetDesignLists(*this);
    WireHandlers();
}

void dbOptions::WireHandlers() {
    Form& f = *this;
    WireSharedHandlers(f);
    // Clicking one pie display selects it and clears the other.
    for (int i : {0, 1}) {
        f("optPies", i).OnChange([&f, i] {
            f("optPies", i).SetOption(true);
            f("optPies", 1 - i).SetOption(false);
        });
    }
    // The slider here has no handler of its own: its label changes only on loading.
}

void dbOptions::Load() {
    firstPageIndex = 0;
    if (AppTitle() == "macroTROV" || AppTitle() == "dTROV") DatabaseLayout();
    LoadSettings();
}

void dbOptions::DatabaseLayout() {
    Form& f = *this;
    f("picOptions", 0).SetVisible(false);
    f("picOptions", 1).SetVisible(false);
    firstPageIndex = 2;
    for (const char* name : {"cmdZTmatchSettings", "cmdZTquantSettings", "cmdSetFrameViewer"}) f(name).SetEnabled(false);
    for (const char* name : {"chkUseReportTemplate", "lblReportTemplatePath", "chkGraphicViewer"})
        f(name).SetVisible(false);
    f("Label16").SetCaption("Input Data File");
    f("Label18").SetCaption("Output File Directory");
}

void dbOptions::LoadSettings() {
    Form& f = *this;
    const Settings& s = Prefs();
    auto check = [&](const char* name, long value) { ResumeNext([&] { ShowCheck(f(name), value); }); };

    ResumeNext([&] { ShowPeakThreshold(f, s.PeakThreshold); });
    ResumeNext([&] { ShowFolderLabel(f("lblDataDir"), s.ZTinputDir); });
    ResumeNext([&] { ShowFolderLabel(f("lblOutputDir"), s.ZToutputDir); });
    PendingDefaultDBPath = s.DefaultDBPath;
    PendingDBPath = s.dbpath;
    f("lblDefaultDBPath").SetCaption(s.DefaultDBPath.empty() ? "(None)" : s.DefaultDBPath);
    check("chkFileDetail", s.FileDetail2);

    ShowProcessingDefaults(f, s);
    ShowDefaultMatching(f, s);
    ShowXShift(f, s);
    ShowQuantitative(f, s);
    ShowGraphs(f, s);
    ShowResultsWindows(f, s);
    ResumeNext([&] { ShowOption(f("optPies", 0), f("optPies", 1), s.OGLPiesMode); });
    ShowReportAndWarnings(f, s);

    // The settings of the database editions.
    check("chkLabelDisplay", s.ZTlabelDisplayMethod);
    check("chkWellIDs", s.DBThaveLabels);
    check("chkHaveVariableNames", s.DBThaveVariableNames);
    check("chkWeights", s.DBTusingWeights);
    ResumeNext([&] { ShowGeneral(f("txtDBLamda"), s.DBTlambdaValue); });
    ShowOption(f("optMercury"), f("optConquest"), s.DBTuseMercury);
    // A value beyond 16 bits does not convert and leaves the box as it was.
    if (s.DBTuseMercuryKeysForGraphics >= -32768 && s.DBTuseMercuryKeysForGraphics <= 32767)
        check("chkUseMercuryKeys", s.DBTuseMercuryKeysForGraphics);
    check("chkAdvancedGUI", s.DBTshowAdvancedSymmetryGUI);
    if (Control* mode = Array("optDA").Find(s.DBTcalculationMode - 1)) mode->SetOption(true);
    ShowOption(f("optPDB", 0), f("optPDB", 1), s.MTcompareMethod == "SSM");
    for (Control* hidden : {&f("lblPDB"), &f("optPDB", 0), &f("optPDB", 1)}) hidden->SetVisible(false);
    f("chkHaveVariableNames").SetVisible(NumericDataMode());
    f("chkWellIDs").SetVisible(NumericDataMode());
}

CheckOutcome dbOptions::FirstFailedCheck() {
    using namespace option_checks;
    if (auto failed = CheckWavelengthToComponents(*this)) return failed;
    if (auto failed = CheckNumeric((*this)("txtSmoothFactor"), kSmoothFactor)) return failed;
    if (auto failed = CheckZeroedAndLoops(*this)) return failed;
    return CheckBoxesConvert(*this, kNumberBoxes);
}

void dbOptions::ApplySettings(bool& checkFailed, CheckReport report) {
    checkFailed = false;
    if (auto failure = FirstFailedCheck()) {
        ReportFailedCheck(*failure, report, (*this)("lblOutputDir").ToolTip());
        checkFailed = true;
        return;
    }
    StoreAll();
    SavePreferences();
}

void dbOptions::StoreAll() {
    Form& f = *this;
    Settings& s = Prefs();
    StoreXShift(f, s);
    StoreDefaultMatching(f, s);
    StoreQuantitative(f, s);
    StoreProcessingDefaults(f, s);
    StoreGraphs(f, s);
    StoreResultsWindows(f, s);
    StoreReportAndWarnings(f, s);
    Store(s.PeakThreshold, SingleOf(f("lblPeakThreshold")));
    s.DefaultDBPath = PendingDefaultDBPath;
    s.dbpath = PendingDBPath;
    s.ZTinputDir = f("lblDataDir").ToolTip();
    s.ZToutputDir = f("lblOutputDir").ToolTip();
    s.FileDetail2 = static_cast<std::int16_t>(f("chkFileDetail").Check());
    s.OGLPiesMode = f("optPies", 0).Option();
    // One box, two settings: the labels of numeric data and of well IDs.
    s.ZTextractWellIDs = static_cast<std::int16_t>(f("chkWellIDs").Check());
    s.DBThaveLabels = s.ZTextractWellIDs;
    s.DBTusingWeights = static_cast<std::int16_t>(f("chkWeights").Check());
    // The lambda is kept whole.
    Store(s.DBTlambdaValue, IntegerOf(f("txtDBLamda")));
    s.DBTuseMercury = f("optMercury").Option();
    s.ZTlabelDisplayMethod = static_cast<std::int16_t>(f("chkLabelDisplay").Check());
    s.DBThaveVariableNames = static_cast<std::int16_t>(f("chkHaveVariableNames").Check());
    s.DBTuseMercuryKeysForGraphics = f("chkUseMercuryKeys").Check();
    s.DBTshowAdvancedSymmetryGUI = static_cast<std::int16_t>(f("chkAdvancedGUI").Check());
    for (int i : {0, 1, 2})
        if (f("optDA", i).Option()) s.DBTcalculationMode = static_cast<std::int16_t>(i + 1);
    s.MTcompareMethod = f("optPDB", 0).Option() ? "SSM" : "Theseus";
}

}  // namespace trov::app
