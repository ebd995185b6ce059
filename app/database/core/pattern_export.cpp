#include "app/database/core/pattern_export.h"

#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "platform/prompter.h"

namespace trov::app {

void ExportPattern(const Pattern* pattern, bool restrictedUser) {
    if (!pattern || restrictedUser) return;
    try {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Save;
        request.filter = kExportFilter;
        request.filterIndex = 2;
        request.initialFolder = Prefs().lastExportPath;
        request.initialName = pattern->fileName();
        request.overwritePrompt = true;
        request.pathMustExist = true;
        const FileDialogResult chosen = CurrentPrompter().File(request);
        if (!chosen.accepted || chosen.files.empty()) return;
        const std::string& name = chosen.files.front();
        std::int32_t result = 0;
        if (LikeMatch(name, "*.TXT") || LikeMatch(name, "*.txt")) {
            result = pattern->SaveToTXTFile(name, true);
        } else if (LikeMatch(name, "*.PAT") || LikeMatch(name, "*.pat")) {
            result = pattern->SaveToPATFile(name);
        } else {
            MsgBox("Sorry, that file format is unsupported. Only text, CIF, CSV or pat files may be exported.");
        }
        if (result != 0)
            MsgBox("Sorry, the file could not be successfully exported. Please delete it from the database, and "
                   "re-import a fresh copy.");
        Prefs().lastExportPath = GetFolderPart(name);
    } catch (...) {
        // Any failure ends the command without a word, as Cancel does.
    }
}

}  // namespace trov::app
