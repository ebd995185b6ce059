/*
 * Builds, fills, checks and stores an options dialog. The constructor only lays out the controls
 * and wires their handlers; Load must follow to choose the tabs and copy the settings into the
 * controls. From then on the controls and the two pending paths hold the edits, and ApplySettings
 * writes them to Prefs() and saves only when no check fails. LoadSettings and StoreAll mirror each
 * other, so a setting added to one needs its counterpart in the other.
 */
#include "app/options/db_options.h"

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/options/folder_choosers.h"
#include "app/options/options_commands.h"
#include "app/options/shared_controls.h"
#include "app/shell/program_values.h"

namespace trov::app {

namespace {

using K = ControlKind;

ControlList Design() {
    ControlList c;
    DeclareDialogButtons(c, "Reset Prefs..");
    DeclarePages(c, 4);
    DeclareManualPages(c, false, "0.8");
    // Each row gives kind, name, index, caption and container, then where needed a group and a
    // label text. Index -1 marks a control that stands alone, while optDA, optPies and optPDB are
    // arrays numbered from 0; the code below looks controls up by these names and indexes.
    c.insert(c.end(), {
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
        {K::CommandButton, "cmdZTclusterSettings", -1, "Clustering Options...", "Frame13"},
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
        {K::CommandButton, "cmdCorrColours", -1, "Set Correlation Matrix Colours", "Frame14"},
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
    });
    return c;
}

const ControlList& DesignedControls() {
    // Built on the first call and kept until the program ends, so every dbOptions is made from the
    // same list.
    static const ControlList design = Design();
    return design;
}


}  // namespace

dbOptions::dbOptions() : Form("dbOptions", DesignedControls()) {
    SetDesignLists(*this);
    WireHandlers();
}

void dbOptions::WireHandlers() {
    Form& f = *this;
    WireSharedHandlers(f);
    // Clicking one pie display selects it and clears the other.
    for (int i : {0, 1}) {
        // The handler outlives the loop, so it holds i by value; it refers to this form, which
        // must stay at its address while the handler can run. 1 - i names the partner: clicking 0
        // clears 1.
        f("optPies", i).OnChange([&f, i] {
            f("optPies", i).SetOption(true);
            f("optPies", 1 - i).SetOption(false);
        });
    }
    // The slider here has no handler of its own: its label changes only on loading.
    WireFolderChoosers(f, true);
    WireSubDialogLaunchers(f, OptionsDialogKind::Database);
}

void dbOptions::Load() {
    // Reset before the layout, since DatabaseLayout raises it to 2 and the strip below copies it.
    firstPageIndex = 0;
    const bool database = AppTitle() == "macroTROV" || AppTitle() == "dTROV";
    if (database) DatabaseLayout();
    strip = TabStrip{};
    strip.firstPageIndex = firstPageIndex;
    strip.showsPage = false;
    if (database)
        strip.tabs = {{AppTitle() + ": General", 2}};
    else
        strip.tabs = {{"TROV-1D: General", 0}, {"Advanced", 1}, {"ZenTROV: General", 2}, {"Advanced", 3}};
    // Tab 0 stands for page 2 in the database layout and for page 0 otherwise.
    SelectTab(*this, strip, 0);
    LoadSettings();
}

// Pages 0 and 1 are hidden and page 3 gets no tab, yet LoadSettings and StoreAll still handle
// controls on page 3, such as chkFileDetail. The changes go one way: nothing here shows or enables
// a control again.
void dbOptions::DatabaseLayout() {
    Form& f = *this;
    f("picOptions", 0).SetVisible(false);
    f("picOptions", 1).SetVisible(false);
    firstPageIndex = 2;
    for (const char* name : {"cmdZTmatchSettings", "cmdZTquantSettings", "cmdSetFrameViewer"})
        f(name).SetEnabled(false);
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
    // Kept aside because the label below may show a placeholder; StoreAll saves these members and
    // not the caption.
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
    // Modes count from 1 and the buttons from 0: mode 2 selects optDA(1), Just Distances. When
    // Find gives no control, the buttons stay as they were.
    if (Control* mode = Array("optDA").Find(s.DBTcalculationMode - 1)) mode->SetOption(true);
    // Text other than SSM counts as Theseus, and StoreAll writes it back as that.
    ShowOption(f("optPDB", 0), f("optPDB", 1), s.MTcompareMethod == "SSM");
    // Hidden in every layout, but their state still carries MTcompareMethod from here to StoreAll.
    for (Control* hidden : {&f("lblPDB"), &f("optPDB", 0), &f("optPDB", 1)}) hidden->SetVisible(false);
    f("chkHaveVariableNames").SetVisible(Program().NumericDataMode);
    f("chkWellIDs").SetVisible(Program().NumericDataMode);
}

// Stops at the first failure, so the order of the tests decides which single problem is reported;
// an empty outcome means that all passed. A new number box that StoreAll converts needs a test
// here as well.
CheckOutcome dbOptions::FirstFailedCheck() {
    using namespace option_checks;
    if (auto failed = CheckWavelengthToComponents(*this)) return failed;
    if (auto failed = CheckNumeric((*this)("txtSmoothFactor"), kSmoothFactor)) return failed;
    if (auto failed = CheckZeroedAndLoops(*this)) return failed;
    if (auto failed = CheckBoxesConvert(*this, kXShiftAndQuantitativeNumbers)) return failed;
    if (auto failed = CheckBoxesConvert(*this, kMatchAllWeightNumbers)) return failed;
    if (auto failed = CheckBoxesConvert(*this, kResultsWindowNumbers)) return failed;
    // -1 is the index of a box that stands alone. StoreAll reads this box with IntegerOf, hence
    // the Integer kind.
    const ConvertingBox lambda[] = {{"txtDBLamda", -1, NumberKind::Integer, "Default lambda value"}};
    return CheckBoxesConvert(*this, lambda);
}

void dbOptions::ApplySettings(bool& checkFailed, CheckReport report) {
    // Cleared first, so a true left from an earlier call does not look like a new failure.
    checkFailed = false;
    if (auto failure = FirstFailedCheck()) {
        ReportFailedCheck(*failure, report, (*this)("lblOutputDir").ToolTip());
        checkFailed = true;
        return;
    }
    StoreAll();
    SavePreferences();
}

// Changes the settings in memory only; ApplySettings runs the checks before it and the save after
// it. Hidden and disabled controls are read like the rest.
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
    // The label is the source here, not the slider, which leaves the label alone.
    Store(s.PeakThreshold, SingleOf(f("lblPeakThreshold")));
    s.DefaultDBPath = PendingDefaultDBPath;
    s.dbpath = PendingDBPath;
    // The tooltip carries the whole folder, while a caption can be a shortened form for display.
    s.ZTinputDir = f("lblDataDir").ToolTip();
    s.ZToutputDir = f("lblOutputDir").ToolTip();
    s.FileDetail2 = static_cast<std::int16_t>(f("chkFileDetail").Check());
    s.OGLPiesMode = f("optPies", 0).Option();
    // One box, two settings: the labels of numeric data and of well IDs.
    s.ZTextractWellIDs = static_cast<std::int16_t>(f("chkWellIDs").Check());
    // Must follow the line above, whose new value it copies; LoadSettings fills the box from this
    // second setting.
    s.DBThaveLabels = s.ZTextractWellIDs;
    s.DBTusingWeights = static_cast<std::int16_t>(f("chkWeights").Check());
    // The lambda is kept whole.
    Store(s.DBTlambdaValue, IntegerOf(f("txtDBLamda")));
    s.DBTuseMercury = f("optMercury").Option();
    s.ZTlabelDisplayMethod = static_cast<std::int16_t>(f("chkLabelDisplay").Check());
    s.DBThaveVariableNames = static_cast<std::int16_t>(f("chkHaveVariableNames").Check());
    // Unlike its neighbours this setting is wider than 16 bits, hence no cast here and the range
    // test in LoadSettings.
    s.DBTuseMercuryKeysForGraphics = f("chkUseMercuryKeys").Check();
    s.DBTshowAdvancedSymmetryGUI = static_cast<std::int16_t>(f("chkAdvancedGUI").Check());
    // The reverse of the loading step: optDA(2) gives mode 3. With none selected the previous mode
    // stays.
    for (int i : {0, 1, 2})
        if (f("optDA", i).Option()) s.DBTcalculationMode = static_cast<std::int16_t>(i + 1);
    s.MTcompareMethod = f("optPDB", 0).Option() ? "SSM" : "Theseus";
}

}  // namespace trov::app
