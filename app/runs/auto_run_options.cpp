/*
 * Asks the user, in one modal dialog, where the sample data, the reference data and the output are
 * and how the run shall process them. Load fills the controls from the preferences and the options
 * dialog, and the click handlers then keep dependent controls in step. Most answers stay in the
 * controls, but the source kind goes to the main window's link, the mask ranges to a shared list
 * and the include-known choice to the preferences as soon as they are made. OK closes the dialog
 * only when the output location passes its check; doneCancel tells the two ways out apart.
 */
#include "app/runs/auto_run_options.h"

#include <optional>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "app/options/frm_options.h"
#include "app/runs/auto_run_output.h"
#include "app/runs/range_dialogs.h"
#include "app/runs/setup_tables.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

using K = ControlKind;

// The names are the keys the constructor and the handlers look controls up by, so a renamed row
// needs the same change there. The last column names the enclosing frame, empty for a control
// directly on the form.
constexpr ControlSpec kControls[] = {
    {K::Frame, "Frame1", -1, "Select folder or database containing Sample data files:", ""},
    {K::Label, "lblDataLocation", -1, "", "Frame1"},
    {K::CommandButton, "cmdBrowseData", -1, "Folder...", "Frame1"},
    {K::CommandButton, "cmdGetDatabase", -1, "File...", "Frame1"},
    {K::Frame, "Frame2", -1, "", ""},
    {K::CheckBox, "chkUseKnown", -1, "Use folder or database containing Known/Reference data files:", "Frame2"},
    {K::Label, "lblKnownLocation", -1, "<None>", "Frame2"},
    {K::CommandButton, "cmdBrowseKnown", -1, "Folder...", "Frame2"},
    {K::CommandButton, "cmdNone", -1, "File...", "Frame2"},
    {K::CheckBox, "chkIncludeKnown", -1, "Include Known/Reference data files in main calculation if present", "Frame2"},
    {K::Frame, "Frame3", -1, "Select folder to save output files:", ""},
    {K::Label, "lblOutputLocation", -1, "", "Frame3"},
    {K::CommandButton, "cmdBrowseOutput", -1, "Folder...", "Frame3"},
    {K::Frame, "Frame4", -1, "Advanced Options", ""},
    {K::CheckBox, "chkBGsub", -1, "Subtract Background", "Frame4"},
    {K::CheckBox, "chkSmooth", -1, "Denoise Patterns", "Frame4"},
    {K::CheckBox, "chkShift", -1, "Allow x-shift calculation (slow!)", "Frame4"},
    {K::CheckBox, "chkAmorph", -1, "Check for amorphous samples", "Frame4"},
    {K::CheckBox, "chkWait", -1, "Wait for                 data files to load before starting analysis.", "Frame4"},
    {K::TextBox, "txtNumFilesToLoad", -1, "96", "Frame4"},
    {K::CheckBox, "chkMask", -1, "Mask selected pattern regions ...", "Frame4"},
    {K::CheckBox, "chkMatchRange", -1, "Only Match within the range              to                  ", "Frame4"},
    {K::TextBox, "txtMinRange", -1, "0", "Frame4"},
    {K::TextBox, "txtMaxRange", -1, "180", "Frame4"},
    {K::CommandButton, "cmdOK", -1, "OK", ""},
    {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
};

// The slash is added only when missing, so "/data/a" and "/data/a/" both give "/data/a/". An empty
// text becomes "/".
std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The parent of a location: a trailing separator dropped, then cut after the last one left.
std::string ParentFolder(std::string location) {
    // Without this step a folder would be its own parent: "/data/a/" is first cut to "/data/a" and
    // then gives "/data/". A file such as "/data/x.par" gives "/data/" too, and a text without a
    // slash gives an empty one.
    if (!location.empty() && location.back() == '/') location.pop_back();
    const auto cut = location.rfind('/');
    return cut == std::string::npos ? std::string() : location.substr(0, cut + 1);
}

// Just the two spellings passed in count: "x.PAR" and "x.par" match, "x.Par" does not.
bool EndsWithEither(const std::string& name, const char* upper, const char* lower) {
    return name.ends_with(upper) || name.ends_with(lower);
}

}  // namespace

// The base builds the controls from the table before the members look them up. The handlers
// capture this object's address, so it has to stay in place while its controls can raise changes.
AutoRunOptions::AutoRunOptions(MainWindowLink main)
    : ModalForm("AutoRunOptions", kControls, ""),
      lblDataLocation((*this)("lblDataLocation")),
      lblKnownLocation((*this)("lblKnownLocation")),
      lblOutputLocation((*this)("lblOutputLocation")),
      chkUseKnown((*this)("chkUseKnown")),
      chkIncludeKnown((*this)("chkIncludeKnown")),
      chkBGsub((*this)("chkBGsub")),
      chkSmooth((*this)("chkSmooth")),
      chkShift((*this)("chkShift")),
      chkAmorph((*this)("chkAmorph")),
      chkWait((*this)("chkWait")),
      txtNumFilesToLoad((*this)("txtNumFilesToLoad")),
      chkMask((*this)("chkMask")),
      chkMatchRange((*this)("chkMatchRange")),
      txtMinRange((*this)("txtMinRange")),
      txtMaxRange((*this)("txtMaxRange")),
      main_(main) {
    chkUseKnown.OnChange([this] { chkUseKnown_Click(); });
    chkWait.OnChange([this] { chkWait_Click(); });
    chkIncludeKnown.OnChange([this] { chkIncludeKnown_Click(); });
    chkMask.OnChange([this] { chkMask_Click(); });
    (*this)("cmdBrowseData").OnChange([this] { cmdBrowseData_Click(); });
    (*this)("cmdBrowseKnown").OnChange([this] { cmdBrowseKnown_Click(); });
    (*this)("cmdBrowseOutput").OnChange([this] { cmdBrowseOutput_Click(); });
    (*this)("cmdGetDatabase").OnChange([this] { cmdGetDatabase_Click(); });
    (*this)("cmdNone").OnChange([this] { cmdNone_Click(); });
    (*this)("cmdOK").OnChange([this] { cmdOK_Click(); });
    (*this)("cmdCancel").OnChange([this] { cmdCancel_Click(); });
}

void AutoRunOptions::Load() {
    // Picking a folder does not set the data type, so a "NUMERIC" left from an earlier dialog
    // would otherwise carry over into this run.
    main_.ZT_DataType.clear();
    // In this edition the user picks folders only: both file buttons go, and the captions no
    // longer speak of databases.
    if (EditionName() == "TROV-1D Pro") {
        (*this)("cmdGetDatabase").SetVisible(false);
        (*this)("cmdNone").SetVisible(false);
        (*this)("Frame1").SetCaption("Select folder containing Sample data files:");
        chkUseKnown.SetCaption("Use folder containing Known/Reference data files:");
    }
    SetCaption("Run " + AppTitle() + " on...");
    const Settings& s = Prefs();
    ResumeNext([&] { chkAmorph.SetCheck(s.ZTignoreNonCryst); });
    // The options dialog shows the background and smoothing settings; it is loaded for this.
    frmOptions& options = frmOptionsInstance();
    // Data type 0 has its background setting in cbxZTbgsub, every other type in chkNewBGsub.
    chkBGsub.SetCheck(s.ZTdataType == 0 ? options.cbxZTbgsub.Check() : options.chkNewBGsub.Check());
    chkSmooth.SetCheck(options.cbxZTsmooth.Check());
    chkWait.SetCheck(0);
    ResumeNext([&] { chkShift.SetCheck(s.ZTuseOffsetsLinear); });
    // Any other shift type keeps the caption from the control table.
    switch (s.ZTnonLinearShiftType) {
    case 0: chkShift.SetCaption("Allow x-shift refinement (sin theta)"); break;
    case 1: chkShift.SetCaption("Allow x-shift refinement (cos theta)"); break;
    case 2: chkShift.SetCaption("Allow x-shift refinement (sin 2theta)"); break;
    default: break;
    }
    chkBGsub.SetCaption(s.ZTdoStrictBG == 1 ? "Subtract Background (Strict)" : "Subtract Background");
    // Called before the stored locations are filled in, because with the box unticked it resets
    // the known location to "<None>" and would wipe the remembered one.
    chkUseKnown_Click();
    chkWait_Click();
    // An empty stored location leaves the table's caption: nothing for the data, "<None>" for the
    // known files.
    if (!s.MT1lastInputLocation.empty()) {
        lblDataLocation.SetCaption(s.MT1lastInputLocation);
        lblDataLocation.SetToolTip(s.MT1lastInputLocation);
    }
    if (!s.MT1lastKnownLocation.empty()) {
        lblKnownLocation.SetCaption(s.MT1lastKnownLocation);
        lblKnownLocation.SetToolTip(s.MT1lastKnownLocation);
    }
}

// "<None>" is the mark for no reference data that cmdOK_Click tests, so the text must be the same
// in both places.
void AutoRunOptions::chkUseKnown_Click() {
    const bool on = chkUseKnown.Check() == 1;
    for (const char* name : {"Frame2", "lblKnownLocation", "cmdBrowseKnown", "cmdNone", "chkIncludeKnown"})
        (*this)(name).SetEnabled(on);
    if (!on) lblKnownLocation.SetCaption("<None>");
}

void AutoRunOptions::chkWait_Click() { txtNumFilesToLoad.SetEnabled(chkWait.Check() == 1); }

// The preference is written at the click, not on OK. cmdOK_Click calls this directly after
// clearing the box, so that the preference follows it.
void AutoRunOptions::chkIncludeKnown_Click() {
    Prefs().ZTincludeKnownsInMainCalculation = chkIncludeKnown.Check() == 1 ? 1 : 0;
}

void AutoRunOptions::chkMask_Click() {
    // Unticking leaves the ranges as they are; cmdOK_Click switches them off. This also ends the
    // call at once if clearing the box below raises the change again.
    if (chkMask.Check() != 1) return;
    auto& ranges = AutoRunMaskRanges();
    frmAutoRunAdvanced masks;
    masks.ShowModal();
    if (masks.canceled) {
        // A flag of -1 marks a range as off. Cancelling the mask dialog drops earlier ranges as
        // well, in line with the box being unticked.
        for (RangeSetting& r : ranges) r.flag = -1.0f;
        chkMask.SetCheck(0);
        return;
    }
    masks.TakeRanges(ranges);
}

void AutoRunOptions::cmdBrowseData_Click() {
    FolderRequest request;
    request.initialFolder = lblDataLocation.Caption();
    // A dismissed prompt gives no folder, and the caption then keeps its earlier value.
    if (auto folder = CurrentPrompter().Folder(request)) lblDataLocation.SetCaption(WithSeparator(*folder));
}

void AutoRunOptions::cmdBrowseOutput_Click() {
    FolderRequest request;
    request.initialFolder = lblOutputLocation.Caption();
    if (auto folder = CurrentPrompter().Folder(request)) lblOutputLocation.SetCaption(WithSeparator(*folder));
}

void AutoRunOptions::cmdBrowseKnown_Click() {
    FolderRequest request;
    // Starts one level above the sample data, so that a reference folder beside it is in view:
    // data in "/runs/a/" opens "/runs/".
    request.initialFolder = ParentFolder(lblDataLocation.Caption());
    if (auto folder = CurrentPrompter().Folder(request)) lblKnownLocation.SetCaption(WithSeparator(*folder));
}

void AutoRunOptions::cmdGetDatabase_Click() {
    FileDialogRequest request;
    request.filter =
        "All Files (*.*)|*.*|Pattern Databses (*.par)|*.par|Correlation Matrix (*.txt)|*.txt|Raw Numeric Data "
        "(*.dat)|*.dat|";
    request.filterIndex = 2;
    request.fileMustExist = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) return;
    const std::string& file = chosen.files.front();
    // Filters count from 1, so 4 is the raw numeric entry. The filter decides, not the ending:
    // "x.dat" chosen under All Files leaves the type empty, under filter 4 it becomes "NUMERIC".
    // Reordering the filter text means changing this number and the preselected 2.
    const bool numericFilter = chosen.filterIndex == 4;
    if (EndsWithEither(file, ".PAR", ".par")) {
        lblDataLocation.SetCaption(file);
        main_.ZT_DataSource = "DATABASE";
    } else if (EndsWithEither(file, ".DAT", ".dat") || EndsWithEither(file, ".TXT", ".txt")) {
        lblDataLocation.SetCaption(file);
        main_.ZT_DataSource = "MATRIX";
        main_.ZT_DataType = numericFilter ? "NUMERIC" : "";
    } else if (EndsWithEither(file, ".PDB", ".pdb")) {
        if (!quietDatabaseRun) return;
        MsgBox("N.B. - All PDB files in the same folder of the selected file will be analysed.");
        lblDataLocation.SetCaption(file);
        main_.ZT_DataSource = "MATRIX";
        main_.ZT_DataType = numericFilter ? "NUMERIC" : "";
    }
}

void AutoRunOptions::cmdNone_Click() {
    FileDialogRequest request;
    request.filter = "All Files (*.*)|*.*|Pattern Databses (*.par)|*.par|";
    request.filterIndex = 2;
    request.fileMustExist = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) return;
    const std::string& file = chosen.files.front();
    // All Files lets other names through the prompt; they are ignored and the earlier location
    // stays.
    if (EndsWithEither(file, ".PAR", ".par")) lblKnownLocation.SetCaption(file);
}

void AutoRunOptions::cmdOK_Click() {
    std::string output = lblOutputLocation.Caption();
    // Any result but Ready leaves the dialog open with nothing changed, so the user can choose
    // again. The check works on a local copy of the location, which reaches the caption only after
    // it has passed.
    if (PrepareAutoRunOutput(lblDataLocation.Caption(), output) != AutoRunOutputCheck::Ready) return;
    lblOutputLocation.SetCaption(output);
    if (chkMask.Check() != 1)
        for (RangeSetting& r : AutoRunMaskRanges()) r.flag = -1.0f;
    if (chkUseKnown.Check() != 1) lblKnownLocation.SetCaption("<None>");
    // Also reached when the box is ticked but no location was chosen: without reference data there
    // is nothing to include in the main calculation.
    if (lblKnownLocation.Caption() == "<None>") {
        chkIncludeKnown.SetCheck(0);
        chkIncludeKnown_Click();
    }
    visible = false;
    // Set before Hide, so that the outcome is in place when the modal call returns.
    doneCancel = false;
    Hide();
}

// Skips the output check and leaves the captions alone; what the handlers already wrote to the
// shared values is not taken back.
void AutoRunOptions::cmdCancel_Click() {
    visible = false;
    doneCancel = true;
    Hide();
}

}  // namespace trov::app
