/*
 * Holds the folder choices of a quality-control run as control captions, with no separate copy of
 * the values. Construction builds the controls from a table, binds references to the four labels,
 * connects the buttons and then fills three captions from the settings. The browse buttons rewrite
 * a caption after a folder request, and OK or Cancel records the outcome and hides the form, so
 * the caller reads the result from captions and flag afterwards. The settings are read here but
 * not written.
 */
#include "app/runs/q_run_options.h"

#include <filesystem>
#include <system_error>

#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

using K = ControlKind;

// The last field names the frame that holds the control and is empty for those directly on the
// form. The constructor looks controls up by these names, so a rename must be made in both places.
constexpr ControlSpec kControls[] = {
    {K::Frame, "Frame1", -1, "Select folder containing new sample data files:", ""},
    {K::Label, "lblDataLocation", -1, "<Select Location>", "Frame1"},
    {K::CommandButton, "cmdBrowseData", -1, "Folder...", "Frame1"},
    {K::Frame, "Frame2", -1, "Select folder containing reference data files:", ""},
    {K::Label, "lblKnownLocation", -1, "<None>", "Frame2"},
    {K::CommandButton, "cmdBrowseKnown", -1, "Folder...", "Frame2"},
    {K::Frame, "Frame3", -1, "Select folder to save output files:", ""},
    {K::Label, "lblOutputLocation", -1, "", "Frame3"},
    {K::CommandButton, "cmdBrowseOutput", -1, "Folder...", "Frame3"},
    {K::Frame, "Frame4", -1, "Current run settings:", ""},
    {K::Label, "Label1", -1, "Highlight patterns with a distance from the reference centroid of more than:", "Frame4"},
    {K::Label, "lblStrict", -1, "", "Frame4"},
    {K::CommandButton, "cmdOK", -1, "OK", ""},
    {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
};

// The data folder's caption without a final separator, cut after its last one.
std::string ParentOf(std::string folder) {
    // One trailing separator is dropped first, or the cut would return the same folder:
    // "/data/run1/" gives "/data/". Text without a separator, such as "<Select Location>", gives
    // an empty string.
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    const auto cut = folder.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
}

}  // namespace

qRunOptions::qRunOptions()
    : ModalForm("qRunOptions", kControls, "Run On..."),
      lblDataLocation((*this)("lblDataLocation")),
      lblKnownLocation((*this)("lblKnownLocation")),
      lblOutputLocation((*this)("lblOutputLocation")),
      lblStrict((*this)("lblStrict")) {
    (*this)("cmdBrowseData").OnChange([this] { cmdBrowseData_Click(); });
    (*this)("cmdBrowseKnown").OnChange([this] { cmdBrowseKnown_Click(); });
    (*this)("cmdBrowseOutput").OnChange([this] { cmdBrowseOutput_Click(); });
    (*this)("cmdOK").OnChange([this] { cmdOK_Click(); });
    (*this)("cmdCancel").OnChange([this] { cmdCancel_Click(); });
    // The data folder is not loaded, so it keeps its placeholder until the caller or the browse
    // button sets it.
    Load();
}

void qRunOptions::Load() {
    const Settings& s = Prefs();
    lblKnownLocation.SetCaption(s.ZTknownPhasesDir);
    lblOutputLocation.SetCaption(s.ZToutputDir);
    lblStrict.SetCaption(RegionalNumberText(s.QTstrictnessLevel));
}

void qRunOptions::Browse(Control& label, const std::string& start) {
    FolderRequest request;
    std::error_code ec;
    // The error code overload keeps an unreadable path from throwing; such a path falls back to
    // the home folder like an empty one.
    request.initialFolder = !start.empty() && fs::is_directory(fs::path(start), ec) ? start : HomeFolder().string();
    const std::optional<std::string> folder = CurrentPrompter().Folder(request);
    if (!folder || folder->empty()) return;
    label.SetCaption(folder->back() == '/' ? *folder : *folder + "/");
}

void qRunOptions::cmdBrowseData_Click() { Browse(lblDataLocation, lblDataLocation.Caption()); }
void qRunOptions::cmdBrowseOutput_Click() { Browse(lblOutputLocation, lblOutputLocation.Caption()); }

void qRunOptions::cmdBrowseKnown_Click() {
    const std::string caption = lblKnownLocation.Caption();
    // With no reference folder chosen, the request opens in the parent of the data folder, where
    // sibling folders are in view.
    Browse(lblKnownLocation, caption == "<None>" ? ParentOf(lblDataLocation.Caption()) : caption);
}

void qRunOptions::cmdOK_Click() {
    // Set before hiding, so the flag is already right when the form disappears. It starts as true,
    // so a form that was never confirmed counts as cancelled.
    doneCancel = false;
    Hide();
}

void qRunOptions::cmdCancel_Click() {
    doneCancel = true;
    Hide();
}

void qRunOptions::Form_KeyDown(int keyCode) {
    if (keyCode == 27) cmdCancel_Click();
    else if (keyCode == 13) cmdOK_Click();
}

}  // namespace trov::app
