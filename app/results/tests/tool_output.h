#pragma once
// The outside tools the results tests read their files back with (pdfinfo, pdftotext, unrtf,
// python3): a tool's standard output, the page count of a PDF file and the text of an HTML page.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace trov::app::test {

// A tool's standard output, or nothing when the tool is missing; a failed run gives "".
inline std::optional<std::string> RunTool(const QString& tool, const QStringList& arguments) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return std::string();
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

// The words of an HTML file as Python's html.parser finds them, head and style left out, one
// space between words and a final new line; the script is written into scratch.
inline std::optional<std::string> HtmlText(const std::filesystem::path& html, const std::filesystem::path& scratch) {
    const std::filesystem::path script = scratch / "html_text.py";
    std::ofstream(script) << "import sys\nfrom html.parser import HTMLParser\n"
                             "class P(HTMLParser):\n"
                             "    def __init__(self):\n        super().__init__(); self.out=[]; self.skip=0\n"
                             "    def handle_starttag(self, t, a):\n        self.skip += t in ('style','head')\n"
                             "    def handle_endtag(self, t):\n        self.skip -= t in ('style','head')\n"
                             "    def handle_data(self, d):\n        self.out.append('' if self.skip else d)\n"
                             "p=P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
                             "print(' '.join(''.join(p.out).split()))\n";
    return RunTool(TROV_PYTHON, {QString::fromStdString(script.string()), QString::fromStdString(html.string())});
}

}  // namespace trov::app::test
