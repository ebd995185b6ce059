#pragma once
// The outside tools the results tests read their files back with (pdfinfo, pdftotext, unrtf,
// python3): a tool's standard output, and the page count of a PDF file.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>

namespace trov::app::test {

// A tool's standard output, or nothing when the tool is missing; a failed run gives "".
inline std::optional<std::string> RunTool(const QString& tool, const QStringList& arguments) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return std::string();
    return p.readAllStandardOutput().toStdString();
}

// The page count pdfinfo reads: -1 without pdfinfo, 0 for a missing or unreadable file.
inline int PdfPages(const std::filesystem::path& pdf) {
    if (!std::filesystem::exists(pdf)) return 0;
    const auto info = RunTool("pdfinfo", {QString::fromStdString(pdf.string())});
    if (!info) return -1;
    const std::size_t at = info->find("Pages:");
    return at == std::string::npos ? 0 : std::stoi(info->substr(at + 6));
}

}  // namespace trov::app::test
