/*
 * Drives the main options dialog: declares its controls, fills them from the settings and writes
 * them back when the entries pass the checks. The constructor builds the form and wires its
 * handlers, Load arranges the pages for the running edition and calls LoadSettings, and
 * ApplySettings checks and stores. Between loading and storing, the controls are the working copy,
 * except for two database paths held in the Pending members. "TROV-1D Pro" shows a page of twin
 * controls, which are copied into the general controls before checking, so the checks and stores
 * deal with the general ones. Other editions skip that copying.
 */
#include "app/options/frm_options.h"

#include <array>
#include <limits>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/options/folder_choosers.h"
#include "app/options/options_commands.h"
#include "app/options/shared_controls.h"

namespace trov::app {

namespace {

using K = ControlKind;

// The form as designed: pages, frames and controls with their design-time captions.
ControlList Design() {
    // The shared Declare calls supply the buttons, the pages and the manual-mode controls; the
    // long list adds the automatic-mode controls. Names bound in the constructor but absent from
    // the list, such as optdSp and txtLambda, come from those calls. Frames name their page as
    // container: picOptions(2) and (3) for the automatic pages, picOptions(4) for "TROV-1D Pro".
    ControlList c;
    DeclareDialogButtons(c, "Reset All...");
    c.push_back({K::CheckBox, "chkFileDetail", -1, "Show file details", ""});
    DeclarePages(c, 5);
    DeclareManualPages(c, true, "");
    c.insert(c.end(), {
        // Automatic: General
        {K::Frame, "Frame8", -1, "Default File Locations", "picOptions(2)"},
        {K::Label, "Label16", -1, "Input Data Directory", "Frame8"},
        {K::Label, "lblDataDir", -1, "", "Frame8"},
        {K::CommandButton, "cmdDataBrowse", -1, "Browse...", "Frame8"},
        {K::Label, "Label18", -1, "Output Directory", "Frame8"},
        {K::Label, "lblOutputDir", -1, "", "Frame8"},
        {K::CommandButton, "cmdOutputBrowse", -1, "Browse...", "Frame8"},
        {K::Label, "Label29", -1, "Known Phases Directory", "Frame8"},
        {K::Label, "lblknownDir", -1, "", "Frame8"},
        {K::CommandButton, "cmdKnownBrowse", -1, "Browse...", "Frame8"},
        {K::Label, "lblMasterDir", -1, "", "Frame8"},
        {K::Frame, "Frame13", -1, "Data Import and Processing", "picOptions(2)"},
        {K::TextBox, "NumFilesAuto", -1, "", "Frame13", "", "Number of files:"},
        {K::CheckBox, "chkWait", -1, "Wait for data", "Frame13"},
        {K::TextBox, "txtWaitforData", -1, "", "Frame13", "", "Seconds between looking for data:"},
        {K::TextBox, "txtTimeOut", -1, "", "Frame13", "", "Time-out (minutes):"},
        {K::OptionButton, "optFormat", 0, "Powder XRD", "Frame13", "DataType"},
        {K::OptionButton, "optFormat", 1, "Raman (Experimental)", "Frame13", "DataType"},
        {K::CheckBox, "chkRamanHack", -1, "Raman data", "Frame13"},
        {K::Label, "lblPowder", -1, "Powder data:", "Frame13"},
        {K::CheckBox, "cbxZTbgsub", -1, "Subtract Background", "Frame13"},
        {K::CheckBox, "cbxStrictBG", -1, "Strict background subtraction", "Frame13"},
        {K::CheckBox, "cbxZTsmooth", -1, "Smooth Data", "Frame13"},
        {K::CheckBox, "cbxZTfindpeaks", -1, "Find Peaks", "Frame13"},
        {K::TextBox, "txtZTpeakThresh", -1, "", "Frame13", "", "Peak threshold:"},
        {K::TextBox, "txtZTsmoothFactor", -1, "", "Frame13", "", "Smooth Factor:"},
        {K::Label, "lblRaman", -1, "Raman data:", "Frame13"},
        {K::CheckBox, "chkNewBGsub", -1, "Subtract Background", "Frame13"},
        {K::CheckBox, "chkRemoveRamanSpikes", -1, "Remove Spikes", "Frame13"},

        // Automatic: Advanced
        {K::Frame, "Frame9", -1, "Advanced Calculation Settings", "picOptions(3)"},
        {K::CommandButton, "cmdZTmatchSettings", -1, "Matching...", "Frame9"},
        {K::CommandButton, "cmdZTquantSettings", -1, "Quantitative...", "Frame9"},
        {K::CommandButton, "cmdZTclusterSettings", -1, "Clustering...", "Frame9"},
        {K::Frame, "Frame14", -1, "Other Settings", "picOptions(3)"},
        {K::Label, "Label17", -1, "Sample information format:", "Frame14"},
        {K::Label, "lblSampleInfoFormat", -1, "", "Frame14"},
        {K::CheckBox, "chkUseExternalFilefor6DPlotInfo", -1, "Read sample information from an external file",
         "Frame14"},
        {K::CheckBox, "chkWellIDs", -1, "Extract well IDs from file names", "Frame14"},
        {K::OptionButton, "optLabel1", -1, "Label.pat", "Frame14", "LabelFormat", "Sample file names:"},
        {K::OptionButton, "optLabel2", -1, "xxx_Label.pat", "Frame14", "LabelFormat"},
        {K::OptionButton, "optLabel3", -1, "xxx_Label1_Label2.pat", "Frame14", "LabelFormat"},
        {K::CheckBox, "chkGraphicViewer", -1, "Show sample images", "Frame14"},
        {K::CheckBox, "chkToolbars", -1, "Show toolbars in results windows", "Frame14"},
        {K::ComboBox, "cmbPaneIndex", -1, "", "Frame14", "", "First results view:"},
        {K::TextBox, "txtNumPiesPerRow", -1, "", "Frame14", "", "Pie charts per row:"},
        {K::TextBox, "txtShow3DLabels", -1, "", "Frame14", "", "Most files shown with labels:"},
        {K::CheckBox, "chkUseReportTemplate", -1, "Auto-save a copy of report to:", "Frame14"},
        {K::Label, "lblReportTemplatePath", -1, "", "Frame14"},
        {K::CheckBox, "chkWarnData", -1, "Warn about poor data", "Frame14"},
        {K::CheckBox, "chkFileDelete", -1, "Ask before old run output is deleted", "Frame14"},
        {K::CheckBox, "chkDeleteLogfile", -1, "Run logs may be deleted with old run output", "Frame14"},
        {K::CheckBox, "chkRequireAdmin", -1, "Only Administrator-level users can modify program settings", "Frame14"},
        {K::Slider, "sldStrictness", -1, "", "Frame14", "",
         "Quality Control Mode: Warn about samples with a distance from the reference centroid of more than:"},
        {K::Label, "lblStrictness", -1, "", "Frame14"},
        {K::CommandButton, "cmdSetFrameViewer", -1, "Set FrameViewer...", "Frame14"},

        // The automatic page of "TROV-1D Pro"
        {K::Frame, "Frame16", -1, "Default File Locations", "picOptions(4)"},
        {K::Label, "lblDataDir_1D", -1, "", "Frame16", "", "Input Data Directory"},
        {K::CommandButton, "cmdDataBrowse_1D", -1, "Browse...", "Frame16"},
        {K::Label, "lblOutputDir_1D", -1, "", "Frame16", "", "Output Directory"},
        {K::CommandButton, "cmdOutputBrowse_1D", -1, "Browse...", "Frame16"},
        {K::Label, "lblknownDir_1D", -1, "", "Frame16", "", "Known Phases Directory"},
        {K::CommandButton, "cmdKnownBrowse_1D", -1, "Browse...", "Frame16"},
        {K::Frame, "Frame15", -1, "Other Settings", "picOptions(4)"},
        {K::TextBox, "txtNumPiesPerRow_1D", -1, "", "Frame15", "", "Pie charts per row:"},
        {K::TextBox, "txtZTpeakThresh_1D", -1, "", "Frame15", "", "Peak threshold:"},
        {K::TextBox, "txtZTsmoothFactor_1D", -1, "", "Frame15", "", "Smooth Factor:"},
        {K::CheckBox, "chkfileDelete_1D", -1, "Ask before old run output is deleted", "Frame15"},
        {K::CheckBox, "chkDeleteLogFile_1D", -1, "Run logs may be deleted with old run output", "Frame15"},
        {K::CheckBox, "chkToolbars_1D", -1, "Show toolbars in results windows", "Frame15"},
        {K::CheckBox, "chkWellIDs_1D", -1, "Extract well IDs from file names", "Frame15"},
        {K::CheckBox, "cbxZTsmooth_1D", -1, "Smooth Data", "Frame15"},
        {K::CheckBox, "cbxZTbgsub_1D", -1, "Subtract Background", "Frame15"},
        {K::CheckBox, "cbxStrictBG_1D", -1, "Strict background subtraction", "Frame15"},
        {K::OptionButton, "optLabel1_1D", -1, "Label.pat", "Frame15", "LabelFormat_1D", "Sample file names:"},
        {K::OptionButton, "optLabel2_1D", -1, "xxx_Label.pat", "Frame15", "LabelFormat_1D"},
        {K::OptionButton, "optLabel3_1D", -1, "xxx_Label1_Label2.pat", "Frame15", "LabelFormat_1D"},
        {K::CommandButton, "CommandMatch", -1, "Matching Options...", "Frame15"},
        {K::CommandButton, "cmdZTquantSettings_1D", -1, "Quantitative Options...", "Frame15"},
    });
    return c;
}

const ControlList& DesignedControls() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid for later instances of the form.
    static const ControlList design = Design();
    return design;
}

// Boxes of this dialog alone, outside the check catalogue, whose stores need a number.
const ConvertingBox kNumberBoxes[] = {
    {"txtHighlight", -1, NumberKind::Single, "Highlight cut-off"},
    {"NumFilesAuto", -1, NumberKind::Integer, "Number of files"},
    {"txtZTpeakThresh", -1, NumberKind::Single, "Peak threshold"},
    {"txtZTsmoothFactor", -1, NumberKind::Single, "Automatic Smooth Factor"},
};

// The "TROV-1D Pro" twins: general control, its twin on the page of that edition.
constexpr std::array<std::pair<const char*, const char*>, 10> kProValueTwins = {{
    {"chkFileDelete", "chkfileDelete_1D"},
    {"chkDeleteLogfile", "chkDeleteLogFile_1D"},
    {"chkToolbars", "chkToolbars_1D"},
    {"chkWellIDs", "chkWellIDs_1D"},
    {"cbxZTsmooth", "cbxZTsmooth_1D"},
    {"cbxZTbgsub", "cbxZTbgsub_1D"},
    {"cbxStrictBG", "cbxStrictBG_1D"},
    {"optLabel1", "optLabel1_1D"},
    {"optLabel2", "optLabel2_1D"},
    {"optLabel3", "optLabel3_1D"},
}};

// Tests the edition name, whereas the database layout depends on the application title; the two
// conditions are looked up separately.
bool IsProEdition() { return EditionName() == "TROV-1D Pro"; }

// Copies the selection of an option button or the tick of a check box. The kind is read from the
// source alone, so both controls of a pair must be of the same kind.
void CopyValue(Control& from, Control& to) {
    ResumeNext([&] {
        if (from.Kind() == ControlKind::OptionButton) to.SetOption(from.Option());
        else to.SetCheck(from.Check());
    });
}

}  // namespace

frmOptions::frmOptions()
    : Form("frmOptions", DesignedControls()),
      lblDataDir((*this)("lblDataDir")),
      lblOutputDir((*this)("lblOutputDir")),
      lblknownDir((*this)("lblknownDir")),
      lblDataDir_1D((*this)("lblDataDir_1D")),
      lblOutputDir_1D((*this)("lblOutputDir_1D")),
      lblMasterDir((*this)("lblMasterDir")),
      NumFilesAuto((*this)("NumFilesAuto")),
      txtWaitforData((*this)("txtWaitforData")),
      txtTimeOut((*this)("txtTimeOut")),
      cbxZTbgsub((*this)("cbxZTbgsub")),
      cbxZTsmooth((*this)("cbxZTsmooth")),
      chkNewBGsub((*this)("chkNewBGsub")),
      optdSp((*this)("optdSp")),
      opt2th((*this)("opt2th")),
      optFast((*this)("optFast")),
      optSlow((*this)("optSlow")),
      optMat((*this)("optMat")),
      optPat((*this)("optPat")),
      chkGrid((*this)("chkGrid")),
      chkHoriz((*this)("chkHoriz")),
      chkIR((*this)("chkIR")),
      txtLambda((*this)("txtLambda")),
      txtSmoothFactor((*this)("txtSmoothFactor")),
      lblPeakThreshold((*this)("lblPeakThreshold")),
      sldPeakThreshold((*this)("sldPeakThreshold")),
      cbxBgSub((*this)("cbxBgSub")),
      cbxSmooth((*this)("cbxSmooth")),
      cbxFindPeaks((*this)("cbxFindPeaks")),
      chkUseRawScale((*this)("chkUseRawScale")),
      chkUseRawResidual((*this)("chkUseRawResidual")),
      chkMissedPhase((*this)("chkMissedPhase")),
      txtScaleErrorMax((*this)("txtScaleErrorMax")),
      txtResidualNumPeaks((*this)("txtResidualNumPeaks")),
      chkWT((*this)("chkWT")),
      txtLoops(Array("txtLoops")),
      txtZeroed(Array("txtZeroed")),
      txtWtolerance((*this)("txtWtolerance")),
      chkHideZeroQuant((*this)("chkHideZeroQuant")),
      txtComponent((*this)("txtComponent")),
      chkGraphicViewer((*this)("chkGraphicViewer")),
      chkUseReportTemplate((*this)("chkUseReportTemplate")),
      lblReportTemplatePath((*this)("lblReportTemplatePath")),
      Check1(Array("Check1")),
      weight1((*this)("weight1")),
      weight2((*this)("weight2")),
      weight3((*this)("weight3")),
      weight4((*this)("weight4")),
      txtHighlight((*this)("txtHighlight")),
      chkRequireAdmin((*this)("chkRequireAdmin")) {
    // The reference members above are already bound here, since members are initialised before the
    // constructor body runs. The handlers are wired last, after the lists and the caption have
    // been set.
    SetDesignLists(*this);
    // The file name is appended directly, so the text from FolderText has to end with a path
    // separator.
    lblMasterDir.SetCaption(FolderText(HomeFolder()) + "processed.par");
    WireHandlers();
}

void frmOptions::WireHandlers() {
    Form& f = *this;
    WireSharedHandlers(f);
    WireBackgroundHandler(f);
    WireStrictnessHandler(f);
    WireLocationChoosers(f);
    // The index is captured by value, so each button passes its own number: 0 for powder data, 1
    // for Raman.
    for (int i : Array("optFormat").Indices()) f("optFormat", i).OnChange([this, i] { optFormat_Click(i); });
    // Choosing an axis unit also sets chkHoriz: unticked for opt2th, ticked for optdSp. A value
    // the user gave that box earlier is overwritten by the choice.
    opt2th.OnChange([this] { chkHoriz.SetCheck(0); });
    optdSp.OnChange([this] { chkHoriz.SetCheck(1); });
    // The slider counts in hundredths: position 25 is shown as the threshold 0.25. StoreAll later
    // reads the threshold from the label, not from the slider.
    sldPeakThreshold.OnChange(
        [this] { ShowPeakThreshold(*this, static_cast<float>(sldPeakThreshold.Position()) / 100.0f); });
    // Passes the click on to the general button, so both buttons open the matching options through
    // the same handler.
    f("CommandMatch").OnChange([&f] { f("cmdZTmatchSettings").Click(); });
    WireFolderChoosers(f, false);
    WireSubDialogLaunchers(f, OptionsDialogKind::Options);

    // The twins on the page of "TROV-1D Pro" copy themselves into the controls that are stored.
    for (const auto& [stored, twin] : kProValueTwins) {
        // The wiring runs one way, from the twin to the stored control. Nothing here copies a
        // general control to its twin on a click, so a copy does not set off another one in
        // return.
        Control& from = f(twin);
        Control& to = f(stored);
        from.OnChange([&from, &to] { CopyValue(from, to); });
    }
    Control& bgsub1D = f("cbxZTbgsub_1D");
    Control& strict1D = f("cbxStrictBG_1D");
    // Wired after the loop above, which also gave this box a handler. The copy is repeated here,
    // so the general box follows the twin whether this handler replaces the earlier one or runs
    // beside it.
    bgsub1D.OnChange([this, &f, &bgsub1D, &strict1D] {
        CopyValue(bgsub1D, cbxZTbgsub);
        // Strict subtraction means something only with background subtraction on. Turning the
        // latter off greys and unticks the strict twin and unticks the general strict box too, so
        // that no tick is left behind to be stored.
        strict1D.SetEnabled(bgsub1D.Check() != 0);
        if (bgsub1D.Check() == 0) strict1D.SetCheck(0);
        if (cbxZTbgsub.Check() == 0) f("cbxStrictBG").SetCheck(0);
    });
}

void frmOptions::Load() {
    // Starts from 0 at each call; DatabaseLayout raises it to 2. That call therefore has to come
    // before the value is copied into the tab strip.
    firstPageIndex = 0;
    const bool database = AppTitle() == "macroTROV" || AppTitle() == "dTROV";
    if (database) DatabaseLayout();
    if (IsProEdition()) (*this)("picOptions", 3).SetVisible(false);
    // Replaced by an empty strip first, so a second Load does not inherit the tabs or state of an
    // earlier one.
    strip = TabStrip{};
    strip.firstPageIndex = firstPageIndex;
    strip.hidesProPage = true;
    // Each tab pairs a caption with the number of the page it opens, and tab position and page
    // number can differ. With a database title the first tab opens page 2; otherwise the third tab
    // opens page 4 in "TROV-1D Pro" and page 2 in other editions.
    if (database)
        strip.tabs = {{"dTROV: General", 2}, {"Advanced", 3}};
    else
        strip.tabs = {{"Manual: General", 0},
                      {"Advanced", 1},
                      {"Automatic: General", IsProEdition() ? 4 : 2},
                      {"Advanced", 3}};
    // The 0 is a position in the tab list, not a page number: it selects page 2 with a database
    // title and page 0 otherwise.
    SelectTab(*this, strip, 0);
    LoadSettings();
}

// Takes away what the database titles do not offer. The controls are only hidden or disabled, not
// removed, so LoadSettings still fills them and StoreAll still writes them back; their contents
// must stay valid even though the user cannot reach them.
void frmOptions::DatabaseLayout() {
    Form& f = *this;
    f("picOptions", 0).SetVisible(false);
    f("picOptions", 1).SetVisible(false);
    firstPageIndex = 2;
    for (const char* name : {"Frame13", "chkUseReportTemplate", "lblReportTemplatePath", "chkGraphicViewer",
                             "lblknownDir", "Label29"})
        f(name).SetVisible(false);
    for (const char* name : {"cmdZTmatchSettings", "cmdZTquantSettings", "cmdSetFrameViewer", "cmdKnownBrowse"})
        f(name).SetEnabled(false);
    // Only the captions change. The entry under "Input Data File" is still kept in lblDataDir and
    // stored as ZTinputDir.
    f("Label16").SetCaption("Input Data File");
    f("Label18").SetCaption("Output File Directory");
}

// Switches the background options between the two data types. It is called by the buttons and,
// with the stored data type, by LoadSettings. Smoothing and peak finding are left alone, as they
// are not tied to one type here.
void frmOptions::optFormat_Click(int index) {
    Form& f = *this;
    const bool powder = index <= 0;
    for (const char* name : {"lblPowder", "cbxStrictBG", "cbxZTbgsub"}) f(name).SetEnabled(powder);
    for (const char* name : {"lblRaman", "chkRemoveRamanSpikes", "chkNewBGsub"}) f(name).SetEnabled(!powder);
    // The loop above has just enabled the strict box for powder data, so it is greyed again when
    // background subtraction is unticked. For Raman data cbxZTbgsub is disabled, the test fails
    // and the strict box stays greyed.
    if (cbxZTbgsub.Enabled()) f("cbxStrictBG").SetEnabled(cbxZTbgsub.Check() != 0);
}

void frmOptions::LoadSettings() {
    Form& f = *this;
    const Settings& s = Prefs();
    // Looks up the box by name inside the ResumeNext call, so the lookup and the filling are both
    // covered, separately for each box.
    auto check = [&](const char* name, long value) { ResumeNext([&] { ShowCheck(f(name), value); }); };

    ResumeNext([&] { ShowPeakThreshold(*this, s.PeakThreshold); });

    // Folders and files; the known-phase folder is shown whole.
    ResumeNext([&] { ShowFolderLabel(lblDataDir, s.ZTinputDir); });
    ResumeNext([&] { ShowFolderLabel(lblOutputDir, s.ZToutputDir); });
    // The tool tips carry the folders: StoreAll reads ZTinputDir, ZToutputDir and ZTknownPhasesDir
    // from them and ignores the captions. Code that changes one of these labels has to set its
    // tool tip too, or the old folder is stored.
    lblknownDir.SetToolTip(s.ZTknownPhasesDir);
    lblknownDir.SetCaption(s.ZTknownPhasesDir);
    ShowSampleFiles(f, s);
    // Kept in members because the label cannot serve as the source: for an empty path it reads
    // "(None)", which must not be stored as a path.
    PendingDefaultDBPath = s.DefaultDBPath;
    PendingDBPath = s.dbpath;
    f("lblDefaultDBPath").SetCaption(s.DefaultDBPath.empty() ? "(None)" : s.DefaultDBPath);
    check("chkFileDetail", s.FileDetail2);

    // Automatic mode and data type.
    ShowAutomaticTiming(f, s);
    check("chkWait", s.ZTdowait);
    // Called directly, so the right boxes are enabled even if selecting the button below sets off
    // no click. Data type 0 selects button 0, and other values select button 1.
    optFormat_Click(s.ZTdataType);
    f("optFormat", s.ZTdataType == 0 ? 0 : 1).SetOption(true);
    check("chkRamanHack", s.ZTusingRamanData);
    check("chkNewBGsub", s.ZTuseRamanBGsub);
    ResumeNext([&] { ShowCheckFromBoolean(f("chkRemoveRamanSpikes"), s.ZTremoveRamanSpikes); });
    // Tested before the background box is written; its click handler does the rest.
    if (cbxZTbgsub.Check() == 0) f("cbxStrictBG").SetEnabled(false);
    // The background box is written before the strict one. Whatever its click handler does to the
    // strict box is then followed by the stored strict value; in the opposite order that value
    // could be lost.
    check("cbxZTbgsub", s.ZTdoBGsub);
    check("cbxStrictBG", s.ZTdoStrictBG);
    check("cbxZTsmooth", s.ZTdoSmooth);
    check("cbxZTfindpeaks", s.ZTdoFindPeaks);
    ResumeNext([&] { ShowGeneral(f("txtZTpeakThresh"), s.ZTpeakThresh); });
    ResumeNext([&] { ShowGeneral(f("txtZTsmoothFactor"), s.ZTsmoothingFactor); });

    // The program mode comes before the flip boxes, which its click sets.
    ShowProcessingDefaults(f, s);
    ShowDefaultMatching(f, s);
    ResumeNext([&] { ShowGeneral(txtHighlight, s.Highlight); });
    ShowXShift(f, s);
    ShowQuantitative(f, s);
    ShowGraphs(f, s);
    ShowResultsWindows(f, s);
    ShowReportAndWarnings(f, s);
    ShowStrictness(f, s);

    // The twins below copy from the general controls, so this part has to stay behind the last of
    // the fills above.
    if (!IsProEdition()) return;
    // The page of "TROV-1D Pro" mirrors the automatic-mode controls.
    for (const char* name : {"txtNumPiesPerRow", "txtZTpeakThresh", "txtZTsmoothFactor"})
        f(std::string(name) + "_1D").SetText(f(name).Text());
    // Caption and tool tip are both carried over: the caption is what the user sees, and the tool
    // tip is what is finally stored.
    lblDataDir_1D.SetCaption(lblDataDir.Caption());
    f("lblknownDir_1D").SetCaption(lblknownDir.Caption());
    lblDataDir_1D.SetToolTip(lblDataDir.ToolTip());
    f("lblknownDir_1D").SetToolTip(lblknownDir.ToolTip());
    lblOutputDir_1D.SetToolTip(lblOutputDir.ToolTip());
    lblOutputDir_1D.SetCaption(lblOutputDir.Caption());
    for (const auto& [stored, twin] : kProValueTwins) CopyValue(f(stored), f(twin));
}

// The reverse of the mirroring at the end of LoadSettings. The twins of kProValueTwins have
// handlers that copy them on a click, but the three text boxes and the folder labels have none
// here, so this is the step that brings their contents to the general controls. A twin added to
// LoadSettings has to be added here as well.
void frmOptions::CopyProPage() {
    Form& f = *this;
    for (const char* name : {"txtNumPiesPerRow", "txtZTpeakThresh", "txtZTsmoothFactor"})
        f(name).SetText(f(std::string(name) + "_1D").Text());
    lblDataDir.SetCaption(lblDataDir_1D.Caption());
    lblDataDir.SetToolTip(lblDataDir_1D.ToolTip());
    lblknownDir.SetCaption(f("lblknownDir_1D").Caption());
    lblknownDir.SetToolTip(f("lblknownDir_1D").ToolTip());
    lblOutputDir.SetToolTip(lblOutputDir_1D.ToolTip());
    lblOutputDir.SetCaption(lblOutputDir_1D.Caption());
    for (const auto& [general, twin] : kProValueTwins) CopyValue(f(twin), f(general));
}

// Returns the first failure, or an empty outcome when the checks pass. The order decides which
// message the user gets: with a bad time-out and a bad number of files, the time-out is reported.
// Nothing is stored here. A new number box that StoreAll converts needs an entry in one of these
// checks.
CheckOutcome frmOptions::FirstFailedCheck() {
    using namespace option_checks;
    if (auto failed = CheckWavelengthToComponents(*this)) return failed;
    if (auto failed = CheckNumeric(txtSmoothFactor, kSmoothFactor)) return failed;
    if (auto failed = CheckNumeric(txtTimeOut, kTimeOut)) return failed;
    if (auto failed = CheckNumeric(txtWaitforData, kWaitingTime)) return failed;
    if (auto failed = CheckZeroedAndLoops(*this)) return failed;
    if (auto failed = CheckBoxesConvert(*this, kXShiftAndQuantitativeNumbers)) return failed;
    if (auto failed = CheckBoxesConvert(*this, kMatchAllWeightNumbers)) return failed;
    if (auto failed = CheckBoxesConvert(*this, kNumberBoxes)) return failed;
    return CheckBoxesConvert(*this, kResultsWindowNumbers);
}

void frmOptions::ApplySettings(bool& checkFailed, CheckReport report) {
    // Has to come before the checks, which look only at the general controls. Without it, entries
    // on the "TROV-1D Pro" page would be neither tested nor stored.
    if (IsProEdition()) CopyProPage();
    checkFailed = false;
    // The checks finish before the first store, so a refused entry leaves the settings and their
    // file as they were. The caller learns of it through checkFailed, which is false after a
    // completed store.
    if (auto failure = FirstFailedCheck()) {
        ReportFailedCheck(*failure, report, lblOutputDir.ToolTip());
        checkFailed = true;
        return;
    }
    StoreAll();
    SavePreferences();
}

// Expects FirstFailedCheck to have found nothing, because it converts texts to numbers without a
// way to report a failure. It changes the settings in memory; ApplySettings writes the file
// afterwards.
void frmOptions::StoreAll() {
    Form& f = *this;
    Settings& s = Prefs();
    s.ZTgetSamplePrepInfoExternally = static_cast<std::int16_t>(f("chkUseExternalFilefor6DPlotInfo").Check());
    // Slider hundredths become a fraction, so position 75 is stored as 0.75.
    s.QTstrictnessLevel = static_cast<float>(f("sldStrictness").Position()) / 100.0f;
    StoreXShift(f, s);
    s.ZTsampleInfoSetupFile = f("lblSampleInfoFormat").Caption();
    StoreDefaultMatching(f, s);
    StoreQuantitative(f, s);
    StoreProcessingDefaults(f, s);
    StoreGraphs(f, s);
    StoreResultsWindows(f, s);
    StoreReportAndWarnings(f, s);
    StoreAutomaticTiming(f, s);
    // The threshold as the page shows it.
    Store(s.PeakThreshold, SingleOf(lblPeakThreshold));
    // Written from the members rather than the label, so an empty path goes back as empty and not
    // as "(None)".
    s.DefaultDBPath = PendingDefaultDBPath;
    s.dbpath = PendingDBPath;
    // For "TROV-1D Pro" these tool tips already hold the folders of its own page, put there by
    // CopyProPage.
    s.ZTinputDir = lblDataDir.ToolTip();
    s.ZToutputDir = lblOutputDir.ToolTip();
    s.ZTknownPhasesDir = lblknownDir.ToolTip();
    s.FileDetail2 = static_cast<std::int16_t>(f("chkFileDetail").Check());
    s.ZTdowait = static_cast<std::int16_t>(f("chkWait").Check());
    s.ZTdoStrictBG = static_cast<std::int16_t>(f("cbxStrictBG").Check());
    Store(s.Highlight, SingleOf(txtHighlight));
    s.ZTdoBGsub = static_cast<std::int16_t>(cbxZTbgsub.Check());
    s.ZTdoSmooth = static_cast<std::int16_t>(cbxZTsmooth.Check());
    s.ZTdoFindPeaks = static_cast<std::int16_t>(f("cbxZTfindpeaks").Check());
    Store(s.ZTpeakThresh, SingleOf(f("txtZTpeakThresh")));
    Store(s.ZTsmoothingFactor, SingleOf(f("txtZTsmoothFactor")));
    // Only 0 or 1 is stored: 0 when the powder button is selected, 1 otherwise, including when
    // neither button is selected.
    s.ZTdataType = f("optFormat", 0).Option() ? 0 : 1;
    s.ZTusingRamanData = static_cast<std::int16_t>(f("chkRamanHack").Check());
    s.ZTuseRamanBGsub = static_cast<std::int16_t>(chkNewBGsub.Check());
    s.ZTextractWellIDs = static_cast<std::int16_t>(f("chkWellIDs").Check());
    // This setting is filled from a Boolean in LoadSettings and goes back through TickedOf, unlike
    // its neighbours, which store the check state as a number.
    s.ZTremoveRamanSpikes = TickedOf(f("chkRemoveRamanSpikes"));
    StoreLabelFormat(f, s.ZToptLabelFormat);
}

}  // namespace trov::app
