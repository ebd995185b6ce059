#pragma once
// Printing the whole content of a rich-text pane, laid out page by page within margins
// measured in twips (1/1440 inch) from the edge of the paper.

#include "platform/prompter.h"

class QPrinter;
class QTextDocument;
class QTextEdit;

namespace trov {

// Prints the document on the printer (a PDF file when the printer has an output file name).
// Orientation 1 is portrait, 2 landscape. A first or last page below 1 means all pages;
// otherwise every page from the first to the last that the text has is printed.
// Returns the number of pages printed; a printer that cannot be opened gives 0.
// Points the printer at what the print dialog chose: the printer (or PDF file), copies
// and orientation.
void ApplyPrintChoice(QPrinter& printer, const PrintChoice& choice);

int PrintRichText(const QTextDocument& document, QPrinter& printer, double leftMargin, double topMargin,
                  double rightMargin, double bottomMargin, int copies, int orientation, int firstPage, int lastPage);
int PrintRichText(const QTextEdit& box, QPrinter& printer, double leftMargin, double topMargin, double rightMargin,
                  double bottomMargin, int copies, int orientation, int firstPage, int lastPage);

}  // namespace trov
