/*
 * Prints a rich-text document by laying out a private copy at the printer's resolution and drawing
 * it one page-high slice at a time. The margins in twips become device dots, what remains of the
 * paper becomes the page size of the copy, and each slice is shifted into that area and clipped to
 * it. Printer settings are made before the painter begins, because they must be in place for the
 * first page.
 */
#include "platform/qt/print_rich_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include "platform/qt/qt_text.h"

#include <algorithm>
#include <memory>

namespace trov {

void ApplyPrintChoice(QPrinter& printer, const PrintChoice& choice) {
    // A file name takes precedence over a printer name; with neither, the printer keeps the output
    // it already had.
    if (!choice.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ToQString(choice.outputFile));
    } else if (!choice.printerName.empty()) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(ToQString(choice.printerName));
    }
    printer.setCopyCount(std::max(1, choice.copies));
    printer.setPageOrientation(choice.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int PrintRichText(const QTextDocument& document, QPrinter& printer, double leftMargin, double topMargin,
                  double rightMargin, double bottomMargin, int copies, int orientation, int firstPage, int lastPage) {
    // These arguments replace the orientation and copies that ApplyPrintChoice may have set on the
    // same printer.
    printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(std::max(1, copies));
    // Coordinates from the paper's corner, so that the margins hold whatever the
    // printer's unprintable border is.
    printer.setFullPage(true);

    QPainter painter;
    if (!painter.begin(&printer)) return 0;

    // At 300 dots per inch a margin of 1440 twips comes to 300 dots.
    const double dotsPerTwip = printer.resolution() / 1440.0;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF area(leftMargin * dotsPerTwip, topMargin * dotsPerTwip,
                      paper.width() - (leftMargin + rightMargin) * dotsPerTwip,
                      paper.height() - (topMargin + bottomMargin) * dotsPerTwip);
    if (area.width() <= 0 || area.height() <= 0) {
        painter.end();
        return 0;
    }

    // Laid out on a copy measured with the printer, so that the pane keeps its own layout.
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->documentLayout()->setPaintDevice(&printer);
    // The document's own margin would otherwise be added to the margins already taken off the
    // paper.
    copy->setDocumentMargin(0);
    copy->setPageSize(area.size());
    const int pageCount = copy->pageCount();

    int from = 1;
    int to = pageCount;
    // With 5 pages, a range of 3 to 9 prints 3 to 5; a first page beyond the last leaves the loop
    // nothing to do and gives 0.
    if (firstPage >= 1 && lastPage >= 1) {
        from = firstPage;
        to = std::min(lastPage, pageCount);
    }

    int printed = 0;
    for (int page = from; page <= to; ++page) {
        // The painter starts on an open page, so a new one is needed only between pages.
        if (printed > 0) printer.newPage();
        painter.save();
        // With a top margin of 300 and an area 3000 high, page 2 is moved by -2700, so document
        // height 3000 lands at 300 on the paper. The clip is set after this shift and is therefore
        // in document coordinates.
        painter.translate(area.left(), area.top() - (page - 1) * area.height());
        QRectF clip(0, (page - 1) * area.height(), area.width(), area.height());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        // Text without a colour of its own would otherwise take the palette's, which may be light
        // on a dark desktop.
        context.palette.setColor(QPalette::Text, Qt::black);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
        ++printed;
    }
    painter.end();
    return printed;
}

int PrintRichText(const QTextEdit& box, QPrinter& printer, double leftMargin, double topMargin, double rightMargin,
                  double bottomMargin, int copies, int orientation, int firstPage, int lastPage) {
    return PrintRichText(*box.document(), printer, leftMargin, topMargin, rightMargin, bottomMargin, copies,
                         orientation, firstPage, lastPage);
}

}  // namespace trov
