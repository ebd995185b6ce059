/*
 * Asks for a save path, checks its ending against the accepted ones and writes the caller's text
 * there. The text is requested only once the file is open, so a refused name or failed open never
 * builds it.
 */
#include "app/matching/qt/export_dialog.h"

#include <fstream>

namespace trov::app {

namespace {

// The size test comes first because "a" against ".txt" would make the unsigned 1 - 4 wrap to a
// huge offset, on which compare throws.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

FileDialogRequest ExportRequest(const std::string& filter, int filterIndex) {
    FileDialogRequest r;
    r.mode = FileDialogRequest::Mode::Save;
    r.filter = filter;
    r.filterIndex = filterIndex;
    r.overwritePrompt = true;
    r.pathMustExist = true;
    return r;
}

bool ExportThroughDialog(const FileDialogRequest& request, const std::vector<std::string>& endings,
                         const std::function<std::string(int filterIndex)>& text) {
    constexpr const char* kFailed = "Sorry, the file could not be successfully exported.";
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) {
        MsgBox(kFailed);
        return false;
    }
    const std::string& file = chosen.files.front();
    bool accepted = false;
    for (const std::string& end : endings) accepted = accepted || EndsWith(file, end);
    if (!accepted) {
        MsgBox("Sorry, that file format is unsupported.");
        return false;
    }
    // A dialog that reports no entry (0 or less) falls back to the one requested.
    const int index = chosen.filterIndex > 0 ? chosen.filterIndex : request.filterIndex;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << text(index);
    // Closing flushes the buffer, so a late write failure still shows in the stream test below.
    out.close();
    if (!out) {
        MsgBox(kFailed);
        return false;
    }
    return true;
}

}  // namespace trov::app
