/*
 * Prints documents to PDF files in a temporary folder and checks the page count from two sides:
 * the number PrintRichText returns and the number of page objects found in the file it wrote.
 * FillPages builds a text whose page count is known beforehand, PrintToPdf fixes the printer
 * settings, and PdfPages reads the result back. The last test goes through ApplyPrintChoice first,
 * which has to set up the printer before PrintRichText uses it.
 */
#include "platform/qt/print_rich_text.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace trov;

namespace {

// A text of exactly this many pages: one short paragraph per page, each after a page break.
void FillPages(QTextDocument& doc, int pages) {
    QTextCursor c(&doc);
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) {
            QTextBlockFormat f;
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.insertBlock(f);
        }
        c.insertText(QString("Page %1").arg(p));
    }
}

// Counts the page objects by pattern instead of parsing the PDF. The lookahead rejects "/Type
// /Pages", the page tree node, which would add to the count. Latin-1 turns each byte into one
// character, so binary streams do no harm to the conversion. A file that cannot be opened gives
// -1, which matches no expected count.
int PdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    QString content = QString::fromLatin1(f.readAll());
    return static_cast<int>(content.count(QRegularExpression("/Type\\s*/Page(?![s\\w])")));
}

int PrintToPdf(const QTextDocument& doc, const QString& pdf, int first, int last, int orientation = 1) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return PrintRichText(doc, printer, 1440, 1440, 1440, 1440, 1, orientation, first, last);
}

}  // namespace

TEST(PrintRichText, PrintsEveryPageOfTheRange) {
    QTemporaryDir dir;
    QTextDocument doc;
    FillPages(doc, 60);
    struct Case { int first, last, pages; };
    // A first page of 0 or a last page of 0 means the whole text here, so {0, 5} still gives 60
    // pages. A range past the end is cut: {58, 70} prints 58, 59 and 60, which is 3 pages.
    const Case cases[] = {{0, 0, 60}, {1, 0, 60}, {0, 5, 60}, {2, 3, 2}, {1, 1, 1}, {58, 70, 3}};
    for (const auto& c : cases) {
        QString pdf = dir.filePath(QString("out_%1_%2.pdf").arg(c.first).arg(c.last));
        EXPECT_EQ(PrintToPdf(doc, pdf, c.first, c.last), c.pages) << c.first << "-" << c.last;
        EXPECT_EQ(PdfPages(pdf), c.pages) << c.first << "-" << c.last;
    }
}

TEST(PrintRichText, FlowingTextIsCutIntoPagesAndAShortTextFitsOnOne) {
    QTemporaryDir dir;
    QTextDocument one;
    one.setPlainText("A short report.");
    EXPECT_EQ(PrintToPdf(one, dir.filePath("one.pdf"), 1, 1), 1);
    EXPECT_EQ(PdfPages(dir.filePath("one.pdf")), 1);

    QTextDocument longText;
    QString lines;
    for (int i = 0; i < 4000; ++i) lines += QString("Line %1 of a long run log\n").arg(i);
    longText.setPlainText(lines);
    int portrait = PrintToPdf(longText, dir.filePath("long.pdf"), 0, 0);
    EXPECT_GT(portrait, 51);
    EXPECT_EQ(PdfPages(dir.filePath("long.pdf")), portrait);
    // Landscape pages hold fewer lines.
    EXPECT_GT(PrintToPdf(longText, dir.filePath("wide.pdf"), 0, 0, 2), portrait);
}

TEST(ApplyPrintChoice, APdfFileTakesThePlaceOfThePrinter) {
    QTemporaryDir dir;
    PrintChoice choice;
    choice.outputFile = dir.filePath("log.pdf").toStdString();
    choice.orientation = 2;
    choice.copies = 2;
    QPrinter printer;
    ApplyPrintChoice(printer, choice);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), dir.filePath("log.pdf"));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QTextDocument doc;
    doc.setPlainText("Run log");
    // Two copies are asked for, yet the expected result is 1: the returned number counts the pages
    // of the text, not pages times copies.
    EXPECT_EQ(PrintRichText(doc, printer, 1440, 1440, 1440, 1440, choice.copies, choice.orientation, 0, 0), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("log.pdf")));
}
