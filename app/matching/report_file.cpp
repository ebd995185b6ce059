/*
 * Writes a text report through a ReplacementFile and asks the user where results should go. Open
 * has to succeed before Line or Commit can, and Commit comes last because it puts the file in
 * place.
 */
#include "app/matching/report_file.h"

#include <cstdio>
#include <stdexcept>

#include "platform/prompter.h"

namespace trov::app {

ReportFile::ReportFile(const std::filesystem::path& path) : file_(path) {}

bool ReportFile::Open() {
    open_ = file_.Open() == 0;
    return open_;
}

void ReportFile::Line(const std::string& text) {
    std::FILE* f = open_ ? file_.file() : nullptr;
    // A short write counts as a failure too. An empty text passes, since 0 of 0 bytes are written,
    // and gives a bare CR LF.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fputs("\r\n", f) < 0)
        throw std::runtime_error("write");
}

// Without a successful Open this gives 1 and never calls the replacement's Commit.
std::int16_t ReportFile::Commit() { return open_ && file_.Commit() == 0 ? 0 : 1; }

std::optional<std::string> ChooseResultsFile(const std::string& initialName) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.initialName = initialName;
    request.filter = "Text File (*.txt)|*.txt|Microsoft Excel file (*.xls)|*.xls|All Files (*.*)";
    request.filterIndex = 1;
    request.overwritePrompt = true;
    request.pathMustExist = true;
    request.showReadOnly = false;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    // An accepted dialog that returns no name is treated like a cancelled one.
    if (!chosen.accepted || chosen.files.empty() || chosen.files.front().empty()) return std::nullopt;
    return chosen.files.front();
}

}  // namespace trov::app
