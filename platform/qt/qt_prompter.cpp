/*
 * Asks the user through Qt dialogs and turns what they chose back into the program's own plain
 * types. Each method builds a modal dialog from its request over the active window, waits for it
 * to close, and reports a cancel as an empty optional or an unaccepted result. The file and folder
 * dialogs use Qt's own widgets rather than the system's, because extra controls are placed in
 * their layout. A message box also notes whether a button was really pressed, for
 * LastMessageAnswered.
 */
#include "platform/qt/qt_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "platform/message_answered.h"
#include "platform/qt/qt_text.h"

namespace trov {

namespace {

QWidget* Owner() { return QApplication::activeWindow(); }

QMessageBox::StandardButton ToButton(MsgAnswer a) {
    switch (a) {
    case MsgAnswer::OK: return QMessageBox::Ok;
    case MsgAnswer::Cancel: return QMessageBox::Cancel;
    case MsgAnswer::Abort: return QMessageBox::Abort;
    case MsgAnswer::Retry: return QMessageBox::Retry;
    case MsgAnswer::Ignore: return QMessageBox::Ignore;
    case MsgAnswer::Yes: return QMessageBox::Yes;
    case MsgAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToIcon(int icon) {
    // The icon is compared as a whole value, not bit by bit: Exclamation, 48, contains the bits of
    // both Critical (16) and Question (32).
    switch (icon) {
    case MsgStyle::Critical: return QMessageBox::Critical;
    case MsgStyle::Question: return QMessageBox::Question;
    case MsgStyle::Exclamation: return QMessageBox::Warning;
    case MsgStyle::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// A pattern such as "*.par" matching "A.PAR" as well: every letter becomes a class of both cases.
QString CaseFreePattern(const QString& pattern) {
    // As a wildcard "*.*" would pass over names without a dot, yet callers mean all files by it.
    if (pattern == "*.*") return "*";
    QString out;
    for (QChar c : pattern) {
        // "*.par" becomes "*.[pP][aA][rR]"; digits, signs and letters without case stay as they
        // are.
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QString("[%1%2]").arg(c.toLower()).arg(c.toUpper());
        else
            out += c;
    }
    return out;
}

// A text taller than most of the screen (a listing of many groups) goes into a scrolling area
// of the box, so that the box stays within the screen and its buttons can be reached.
void ScrollLongText(QMessageBox& box) {
    // The label is found by the object name Qt gives it inside the box. If the label, the grid or
    // a screen cannot be found, the box is left as it was.
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const QScreen* screen = Owner() ? Owner()->screen() : QGuiApplication::primaryScreen();
    if (!label || !grid || !screen) return;
    const QRect available = screen->availableGeometry();
    // On a screen with 1000 usable pixels in height, a text of up to 600 stays in the plain box.
    const int most = available.height() * 3 / 5;
    if (label->sizeHint().height() <= most) return;
    const int index = grid->indexOf(label);
    if (index < 0) return;
    int row = 0, column = 0, rows = 1, columns = 1;
    // The label's cell is read before the label is removed, so that the scrolling area can take
    // exactly the same place.
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    grid->removeWidget(label);
    auto* area = new QScrollArea(&box);
    area->setObjectName("messageScroll");
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(label);
    // Room for the scroll bar is added so that it does not cover the text or force sideways
    // scrolling; the width is still capped at four fifths of the screen. The height is fixed, as
    // minimum and maximum are the same.
    const int across = label->sizeHint().width() + area->verticalScrollBar()->sizeHint().width() + 4;
    area->setMinimumSize(std::min(across, available.width() * 4 / 5), most);
    area->setMaximumHeight(most);
    grid->addWidget(area, row, column, rows, columns);
}

}  // namespace

QStringList QtNameFilters(std::string_view filter) {
    QStringList parts = ToQString(filter).split('|');
    QStringList filters;
    // Takes the parts two by two, so a description without patterns at the end is dropped and an
    // empty filter gives an empty list. "Archives|*.par;*.zip" gives "Archives (*.[pP][aA][rR]
    // *.[zZ][iI][pP])".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QRegularExpression("[;,]"), Qt::SkipEmptyParts))
            patterns << CaseFreePattern(p.trimmed());
        filters << parts[i].trimmed() + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

MsgAnswer QtPrompter::Message(const MessageRequest& request) {
    QMessageBox box(ToIcon(request.icon()), ToQString(request.title), ToQString(request.text), QMessageBox::NoButton,
                    Owner());
    ScrollLongText(box);
    const auto answers = request.answers();
    for (MsgAnswer a : answers) box.addButton(ToButton(a));
    box.setDefaultButton(ToButton(request.defaultAnswer()));
    // With one button, Escape or closing the window counts as pressing it, so such a box is noted
    // as answered.
    if (answers.size() == 1) box.setEscapeButton(ToButton(answers.front()));
    int pressed = box.exec();
    // Noted after exec, not before: other boxes may open and note their own answers while this one
    // runs its event loop.
    NoteMessageAnswered(false);
    for (MsgAnswer a : answers)
        if (pressed == ToButton(a)) {
            NoteMessageAnswered(true);
            return a;
        }
    // Closed without a button (by the program): Cancel when there is one, else the last button.
    for (MsgAnswer a : answers)
        if (a == MsgAnswer::Cancel) return a;
    // answers() always has at least one entry, so there is a last one; for YesNo it is No.
    return answers.back();
}

std::optional<std::string> QtPrompter::Input(const InputRequest& request) {
    bool ok = false;
    QString text = QInputDialog::getText(Owner(), ToQString(request.title), ToQString(request.prompt),
                                         QLineEdit::Normal, ToQString(request.defaultText), &ok);
    // Cancel gives no value, whereas OK on an empty field gives an empty string.
    if (!ok) return std::nullopt;
    return FromQString(text);
}

FileDialogResult QtPrompter::File(const FileDialogRequest& request) {
    QFileDialog dialog(Owner(), ToQString(request.title));
    // The read-only check box below needs a layout to go into, which the system's own dialog does
    // not offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Keeps the bracketed upper and lower case patterns out of the user's sight.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const bool save = request.mode == FileDialogRequest::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save) {
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting unless told not to.
        if (!request.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else if (request.multiSelect) {
        dialog.setFileMode(QFileDialog::ExistingFiles);
    } else {
        // AnyFile lets the user type the name of a file that does not exist yet; several files at
        // once, above, must always exist.
        dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        int index = request.filterIndex - 1;
        // Converted from 1-based; an index outside the list leaves the dialog's own choice of
        // filter.
        if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
    }
    if (!request.initialFolder.empty()) dialog.setDirectory(ToQString(request.initialFolder));
    if (!request.initialName.empty()) {
        QFileInfo initial(ToQString(request.initialName));
        // Runs after initialFolder, so a folder in the proposed name wins, provided it exists. A
        // bare name has the path "." and leaves the folder alone.
        if (initial.path() != "." && initial.dir().exists()) dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    QCheckBox* readOnly = nullptr;
    if (!save && request.showReadOnly) {
        // The dialog owns the check box, which therefore can still be read after exec.
        readOnly = new QCheckBox(QObject::tr("Open as &read-only"), &dialog);
        readOnly->setObjectName("chkReadOnly");
        readOnly->setChecked(request.readOnlyChecked);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(readOnly, grid->rowCount(), 0, 1, -1);
    }
    FileDialogResult result;
    if (dialog.exec() != QDialog::Accepted) return result;
    result.accepted = true;
    for (const QString& f : dialog.selectedFiles()) result.files.push_back(FromQString(f));
    result.readOnly = readOnly && readOnly->isChecked();
    // With the patterns hidden the dialog reports the description alone.
    const QString selected = dialog.selectedNameFilter();
    // Both forms are compared: the full filter text, or the description followed by " (". Choosing
    // "Archives" thus finds "Archives (*.[pP][aA][rR])"; the first match counts, and without one
    // the index stays 0.
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (filters[i] == selected || filters[i].startsWith(selected + " (")) {
            result.filterIndex = static_cast<int>(i) + 1;
            break;
        }
    return result;
}

std::optional<std::string> QtPrompter::Folder(const FolderRequest& request) {
    QFileDialog dialog(Owner(), ToQString(request.title), ToQString(request.initialFolder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    bool none = false;
    if (request.offerNone) {
        auto* button = new QPushButton(QObject::tr("None"), &dialog);
        button->setObjectName("cmdNone");
        // The button closes the dialog as a cancel does; only the flag tells the two apart
        // afterwards. The captured locals outlive exec, during which the click arrives.
        QObject::connect(button, &QPushButton::clicked, &dialog, [&] {
            none = true;
            dialog.reject();
        });
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(button, grid->rowCount(), grid->columnCount() - 1);
    }
    if (dialog.exec() != QDialog::Accepted) {
        if (none) return std::string();
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    // An empty path must not be returned as text, as that would be taken for "None".
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return FromQString(chosen.front());
}

std::optional<std::uint32_t> QtPrompter::Colour(const ColourRequest& request) {
    // Red is the lowest byte: 0x000080FF is red 255, green 128, blue 0. The result is packed the
    // same way, with the top byte 0.
    QColor initial(request.initial & 0xFF, (request.initial >> 8) & 0xFF, (request.initial >> 16) & 0xFF);
    QColor chosen = QColorDialog::getColor(initial, Owner(), ToQString(request.title));
    if (!chosen.isValid()) return std::nullopt;
    return static_cast<std::uint32_t>(chosen.red()) | (static_cast<std::uint32_t>(chosen.green()) << 8) |
           (static_cast<std::uint32_t>(chosen.blue()) << 16);
}

std::optional<FontChoice> QtPrompter::Font(const FontRequest& request) {
    QFont initial(ToQString(request.initial.family));
    // Qt accepts only sizes above zero; 8 is also the default of FontChoice.
    initial.setPointSizeF(request.initial.pointSize > 0 ? request.initial.pointSize : 8);
    initial.setBold(request.initial.bold);
    initial.setItalic(request.initial.italic);
    initial.setUnderline(request.initial.underline);
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, initial, Owner(), ToQString(request.title));
    if (!ok) return std::nullopt;
    return FontChoice{FromQString(chosen.family()), chosen.pointSizeF(), chosen.bold(), chosen.italic(),
                      chosen.underline()};
}

std::optional<PrintChoice> QtPrompter::Print(const PrintRequest& request) {
    // This printer only carries settings in and out of the dialog; nothing is printed here. The
    // caller can apply the returned choice to its own printer with ApplyPrintChoice.
    QPrinter printer;
    if (!request.initial.printerName.empty()) printer.setPrinterName(ToQString(request.initial.printerName));
    if (!request.initial.outputFile.empty()) printer.setOutputFileName(ToQString(request.initial.outputFile));
    printer.setCopyCount(request.initial.copies);
    printer.setPageOrientation(request.initial.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, Owner());
    if (!request.title.empty()) dialog.setWindowTitle(ToQString(request.title));
    if (request.allowPageRange) {
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        // With the page count unknown, 9999 serves as the upper limit so that a range can still be
        // entered.
        dialog.setMinMax(request.minPage, request.maxPage > 0 ? request.maxPage : 9999);
        if (request.initial.fromPage > 0) dialog.setFromTo(request.initial.fromPage, request.initial.toPage);
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    PrintChoice choice;
    choice.copies = printer.copyCount();
    choice.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    // Otherwise both pages stay 0, which PrintRichText takes as the whole text.
    if (printer.printRange() == QPrinter::PageRange) {
        choice.fromPage = printer.fromPage();
        choice.toPage = printer.toPage();
    }
    choice.printerName = FromQString(printer.printerName());
    // When this is not empty, ApplyPrintChoice writes a PDF and ignores the printer name.
    choice.outputFile = FromQString(printer.outputFileName());
    return choice;
}

}  // namespace trov
