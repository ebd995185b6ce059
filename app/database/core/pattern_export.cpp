/*
 * Writes one pattern to a file the user picks, with the file kind taken from the extension of the
 * chosen name. ExportNameFor proposes the name, ExportRequest sets up the save dialog, and the
 * writers return a status: 0 for success, another number for a failed write, nothing for an
 * unsupported name. ExportPattern goes through WriteMeasuredPatternByExtension, while
 * ExportEditedPattern calls WritePatternByExtension directly and so exports the pattern as it
 * stands in the editor.
 */
#include "app/database/core/pattern_export.h"

#include <filesystem>

#include "app/core/helpers.h"
#include "app/core/kept_folders.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "pattern/reader_exports.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

FileDialogRequest ExportRequest(const std::string& initialName) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.filter = kExportFilter;
    // Filters count from 1, so this selects the .pat entry of kExportFilter, in line with the
    // ending ExportNameFor puts on most names. Reordering the filter text means changing this
    // number.
    request.filterIndex = 2;
    request.initialName = initialName;
    request.overwritePrompt = true;
    request.pathMustExist = true;
    return request;
}

// A write that failed where the folder takes no file was the folder's doing, not the record's:
// the message names the folder.
std::string FailedExportMessage(const std::string& file, const std::string& recordMessage) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    // The folder is tested only after a write has failed. When it can be written, the caller's own
    // message about the record is used.
    if (const std::optional<std::string> why = FolderWriteFailure(folder))
        return "Sorry, the file could not be successfully exported: the folder " + folder + " cannot be written (" +
               *why + ").\r\nPlease choose another folder.";
    return recordMessage;
}

}  // namespace

std::optional<std::int32_t> WritePatternByExtension(const Pattern& pattern, const std::string& name) {
    if (LikeMatch(name, "*.TXT") || LikeMatch(name, "*.txt")) return pattern.SaveToTXTFile(name, true);
    if (LikeMatch(name, "*.PAT") || LikeMatch(name, "*.pat")) return pattern.SaveToPATFile(name);
    // The text writer's other kinds: "x,intensity" lines (2), a powder CIF block (3).
    if (LikeMatch(name, "*.CSV") || LikeMatch(name, "*.csv")) return Pattern_SaveTXT(pattern.mHandle(), name.c_str(), 2);
    if (LikeMatch(name, "*.CIF") || LikeMatch(name, "*.cif")) return Pattern_SaveTXT(pattern.mHandle(), name.c_str(), 3);
    // No value is different from a failed status: callers answer it with the message about
    // unsupported formats. A mixed spelling such as "a.Txt" ends here.
    return std::nullopt;
}

std::string ExportNameFor(const std::string& recordFileName) {
    std::string name = GetFileNamePart(recordFileName);
    // Names already ending in a kind the export writes stay as they are. The size test requires
    // something before the ending, so a bare ".txt" does not count.
    for (const char* written : {".txt", ".TXT", ".pat", ".PAT", ".csv", ".CSV", ".cif", ".CIF"})
        if (name.size() > 4 && name.compare(name.size() - 4, 4, written) == 0) return name;
    const std::size_t dot = name.rfind('.');
    // Only the last ending goes: "scan.v2.raw" gives "scan.v2.pat". A dot in first place is kept,
    // so ".raw" becomes ".raw.pat", and an empty name becomes "pattern.pat".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return (name.empty() ? std::string("pattern") : name) + ".pat";
}

std::optional<std::int32_t> WriteMeasuredPatternByExtension(const Pattern& pattern, const std::string& name) {
    const bool text = !LikeMatch(name, "*.PAT") && !LikeMatch(name, "*.pat");
    // The detour is needed only when both profiles exist. Without a measured profile, clearing the
    // processed one would leave nothing to write.
    if (!text || !IsArray(pattern.profile()) || !IsArray(pattern.ProcessedProfile()))
        return WritePatternByExtension(pattern, name);
    Pattern measured;
    if (!measured.Copy(pattern)) return WritePatternByExtension(pattern, name);
    // Clearing the processed profile makes the text writer use the measured one. It is done on a
    // copy because the caller's pattern must keep both.
    measured.ProcessedProfile(Variant());
    return WritePatternByExtension(measured, name);
}

void ExportPattern(const Pattern* pattern, bool restrictedUser) {
    if (!pattern || restrictedUser) return;
    try {
        FileDialogRequest request = ExportRequest(ExportNameFor(pattern->fileName()));
        // The last export's folder passes through KeptStartFolder before the dialog gets it, and
        // line by line the setting changes only after a file was chosen.
        request.initialFolder = KeptStartFolder(Prefs().lastExportPath);
        const FileDialogResult chosen = CurrentPrompter().File(request);
        if (!chosen.accepted || chosen.files.empty()) return;
        const std::string& name = chosen.files.front();
        const std::optional<std::int32_t> result = WriteMeasuredPatternByExtension(*pattern, name);
        if (!result)
            MsgBox("Sorry, that file format is unsupported. Only text, CIF, CSV or pat files may be exported.");
        // An unsupported name has no status and counts as 0 here, so the user sees one message,
        // not two.
        if (result.value_or(0) != 0)
            MsgBox(FailedExportMessage(name, "Sorry, the file could not be successfully exported. Please delete it from "
                                             "the database, and re-import a fresh copy."));
        Prefs().lastExportPath = GetFolderPart(name);
    } catch (...) {
        // Any failure ends the command without a word, as Cancel does.
    }
}

// Unlike ExportPattern, this neither starts from the last export's folder nor remembers the chosen
// one, and an unsupported name returns at once.
void ExportEditedPattern(const Pattern& pattern, bool restrictedUser) {
    if (restrictedUser) return;
    try {
        const FileDialogResult chosen = CurrentPrompter().File(ExportRequest(ExportNameFor(pattern.fileName())));
        if (!chosen.accepted || chosen.files.empty()) return;
        const std::optional<std::int32_t> result = WritePatternByExtension(pattern, chosen.files.front());
        if (!result) {
            MsgBox("Sorry, that file format is unsupported. Only .cif,.txt,.csv and .pat files may be imported.");
            return;
        }
        if (*result != 0)
            MsgBox(FailedExportMessage(chosen.files.front(),
                                       "Sorry, the file could not be successfully exported. It may be damaged, please "
                                       "delete it from the database and re-import a fresh copy."));
    } catch (...) {
        // A failure while writing ends the command silently.
    }
}

}  // namespace trov::app
