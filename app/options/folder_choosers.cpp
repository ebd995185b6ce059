#include "app/options/folder_choosers.h"

#include <filesystem>
#include <optional>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/search_result_files.h"
#include "app/core/user_paths.h"
#include "app/options/option_rules.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

void ShowBoth(Control& label, const std::string& text) {
    label.SetToolTip(text);
    label.SetCaption(text);
}

// Runs the chooser of the main page for `main`, then shows the same on the twin label.
void ChooseAndCopy(Control& main, Control& twin, const FolderLabelRule& rule) {
    ChooseFolderLabel(main, rule);
    twin.SetToolTip(main.ToolTip());
    twin.SetCaption(main.Caption());
}

}  // namespace

void ChooseFolderLabel(Control& label, const FolderLabelRule& rule) {
    const std::string home = FolderText(HomeFolder());
    const bool namesFolder = !label.Caption().empty() && label.Caption() != kNoFolder && !label.ToolTip().empty();
    const std::string start = namesFolder ? label.ToolTip() : home;
    if (!IsFolder(start)) {
        // The folder has gone since it was shown: the label says so rather than keep a path
        // that the apply step would store.
        ShowBoth(label, rule.offerNone ? std::string(kNoFolder) : home);
        return;
    }
    FolderRequest request;
    request.title = "Select a folder location:";
    request.initialFolder = start;
    request.offerNone = rule.offerNone;
    const std::optional<std::string> chosen = CurrentPrompter().Folder(request);
    if (!chosen) return;
    if (chosen->empty()) {
        if (rule.offerNone) ShowBoth(label, kNoFolder);
        return;
    }
    std::string folder = *chosen;
    if (folder.back() != '/') folder += '/';
    ShowFolderLabel(label, folder, rule.shortenFrom);
}

void ChooseDatabaseInputFile(Control& label) {
    FileDialogRequest request;
    request.title = "Input Data File";
    // Only ConQuest results are taken here, so only they are offered.
    request.filter = "COR or FGD files (*.cor, *.fgd)|*.cor;*.fgd|";
    request.filterIndex = 1;
    request.fileMustExist = true;
    // The dialog opens where the current input lies: the folder it names, or the file's folder.
    const std::string current = !label.ToolTip().empty() ? label.ToolTip() : label.Caption();
    if (IsFolder(current)) request.initialFolder = current;
    else if (IsFolder(GetFolderPart(current))) request.initialFolder = GetFolderPart(current);
    const FileDialogResult result = CurrentPrompter().File(request);
    if (!result.accepted || result.files.empty()) return;
    const std::string& file = result.files.front();
    if (!IsSearchResultName(file)) {
        // A name typed into the dialog; the input stays as it was.
        MsgBox("Sorry, " + GetFileNamePart(file) + " cannot be used as the input data file: " + AppTitle() +
                   " takes ConQuest search results here, COR or FGD files (*.cor, *.fgd).",
               MsgStyle::OKOnly, AppTitle());
        return;
    }
    ShowBoth(label, file);
    MDIMainValues().ZT_DataSource = "MATRIX";
    MDIMainValues().ZT_DataType.clear();
}

void WireFolderChoosers(Form& form, bool inputIsFile) {
    struct Chooser {
        const char* button;
        const char* label;
        const FolderLabelRule* rule;
    };
    static constexpr Chooser kChoosers[] = {
        {"cmdDataBrowse", "lblDataDir", &kDataFolderRule},
        {"cmdOutputBrowse", "lblOutputDir", &kOutputFolderRule},
        {"cmdKnownBrowse", "lblknownDir", &kKnownPhasesRule},
    };
    for (const Chooser& c : kChoosers) {
        Control* button = form.Find(c.button);
        Control* label = form.Find(c.label);
        if (!button || !label) continue;
        const FolderLabelRule& rule = *c.rule;
        if (inputIsFile && std::string_view(c.button) == "cmdDataBrowse")
            button->OnChange([label] { ChooseDatabaseInputFile(*label); });
        else
            button->OnChange([label, &rule] { ChooseFolderLabel(*label, rule); });
        Control* twinButton = form.Find(std::string(c.button) + "_1D");
        Control* twinLabel = form.Find(std::string(c.label) + "_1D");
        if (twinButton && twinLabel)
            twinButton->OnChange([label, twinLabel, &rule] { ChooseAndCopy(*label, *twinLabel, rule); });
    }
}

}  // namespace trov::app
