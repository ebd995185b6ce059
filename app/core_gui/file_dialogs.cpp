/*
 * Each dialog function fills one FileDialogRequest, puts it to the current prompter and turns the
 * answer into an optional, catching whatever is thrown on the way. The two open dialogs share
 * ChooseFiles and differ in filter, preselected entry and title. SplitFileSelection is plain text
 * work and asks nothing.
 */
#include "app/core_gui/file_dialogs.h"

#include "app/core/user_paths.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

// An empty optional means that something threw. A caller can't tell Cancel from the user choosing
// the initial name again, as both give that name as the one element.
std::optional<std::vector<std::string>> ChooseFiles(const std::string& initialName, const char* filter,
                                                    int filterIndex, const char* title) {
    try {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Open;
        request.title = title;
        request.filter = filter;
        request.filterIndex = filterIndex;
        request.initialName = initialName;
        request.multiSelect = true;
        request.fileMustExist = true;
        FileDialogResult result = CurrentPrompter().File(request);
        // After Cancel the dialog still holds the name it was opened with.
        if (!result.accepted || result.files.empty()) return std::vector<std::string>{initialName};
        return result.files;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> ChooseNewArchiveFile() {
    try {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Save;
        request.filter = kArchiveFilter;
        request.filterIndex = 1;
        // The suggested path is built inside the try, so a failure here also ends as an empty
        // optional.
        request.initialName = (HomeFolder() / "processed.par").string();
        request.overwritePrompt = true;
        request.pathMustExist = true;
        FileDialogResult result = CurrentPrompter().File(request);
        if (!result.accepted || result.files.empty()) return std::nullopt;
        return result.files.front();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::string>> ChoosePatternFiles(const std::string& initialName) {
    // Filter entries count from 1, each a label and its masks, so 2 is the second pair.
    return ChooseFiles(initialName, kPatternFilter, 2, "");
}

std::optional<std::vector<std::string>> ChooseCifFiles(const std::string& initialName) {
    return ChooseFiles(initialName, kCifFilter, 1, "Please select CIFs...");
}

std::vector<std::string> SplitFileSelection(std::string_view selection) {
    if (selection.find('\0') == std::string_view::npos) return {std::string(selection)};
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t nul = selection.find('\0', start);
        // Without a further NUL the length is npos and the piece runs to the end of the text.
        pieces.emplace_back(selection.substr(start, nul == std::string_view::npos ? nul : nul - start));
        if (nul == std::string_view::npos) break;
        start = nul + 1;
    }
    std::string folder = pieces.front();
    // A root such as "/" or "C:\" already ends in a separator and gets no second one, while
    // "/data" becomes "/data/".
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    std::vector<std::string> paths;
    for (std::size_t i = 1; i < pieces.size(); ++i) paths.push_back(folder + pieces[i]);
    return paths;
}

}  // namespace trov::app
