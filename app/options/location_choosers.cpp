/*
 * Asks the user for a folder or file and puts the answer straight into the label or Prefs(), with
 * no OK step in between. A cancelled question leaves the previous values alone. The label passed
 * in belongs to the calling dialog and is only updated here.
 */
#include "app/options/location_choosers.h"

#include <filesystem>
#include <optional>
#include <string>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/options/folder_choosers.h"
#include "app/options/option_rules.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

bool EndsInSeparator(const std::string& path) { return !path.empty() && (path.back() == '/' || path.back() == '\\'); }

// The error_code overload makes a path that cannot be examined count as no folder instead of
// throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

void ChooseReportFolder(Control& label) { ChooseFolderLabel(label, kReportFolderRule); }

void ChooseSampleInfoFormat(Control& label) {
    const SettingKey* key = FindSettingKey("ZTsampleInfoSetupFile");
    const std::string defaultFile = key ? DefaultText(*key) : std::string();
    // Starts as the default so that a dialog that throws, or a chosen file with another ending,
    // falls back to it: picking list.csv stores the default file, not list.csv.
    std::string file = defaultFile;
    try {
        FileDialogRequest request;
        request.title = "Sample Information Format";
        request.filter = "Sample Info Format Files (*.txt)|*.txt|";
        request.filterIndex = 1;
        request.initialName = defaultFile;
        request.fileMustExist = true;
        const FileDialogResult result = CurrentPrompter().File(request);
        // Leaves the whole function, so neither the label nor the setting changes.
        if (!result.accepted || result.files.empty()) return;
        const std::string& chosen = result.files.front();
        if (chosen.ends_with(".TXT") || chosen.ends_with(".txt")) file = chosen;
    } catch (...) {
        // A failing dialog leaves the default file.
    }
    label.SetCaption(file);
    Prefs().ZTsampleInfoSetupFile = file;
}

void SetFrameViewerLocation() {
    const std::string answer = InputBox("Enter the path to the FrameViewer software script directory:",
                                        "FrameViewer Software Location", Prefs().ZTlocationFrameViewerSoftware);
    // An empty answer counts as a cancel, so the setting cannot be cleared here.
    if (answer.empty()) return;
    if (!IsFolder(answer)) {
        MsgBox("Sorry, the location entered does not exist. Please try again.", MsgStyle::OKOnly, AppTitle());
        return;
    }
    try {
        Prefs().ZTlocationFrameViewerSoftware = answer;
        const std::string folder = EndsInSeparator(answer) ? answer : answer + "/";
        // A script already in the viewer's folder is kept: copy_file refuses an existing file.
        fs::copy_file(ResourceFolder() / "DisplayFrame.slm", fs::path(folder) / "DisplayFrame.slm",
                      fs::copy_options::none);
    } catch (...) {
        MsgBox("Sorry, an error occurred. FrameViewer integration is disabled.", MsgStyle::OKOnly, AppTitle());
    }
}

}  // namespace trov::app
