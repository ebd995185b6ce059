/*
 * Runs the report page: a rich-text pane with a toolbar, font and size boxes and a context menu,
 * plus helpers that save and print text panes. Toolbar and menu actions end in the same handlers,
 * and each cursor or selection change passes through SelectionChanged, which sets the controls
 * from the text. Generated text and pictures enter through the sink at the pane's cursor. Whether
 * a save is offered depends on mReportLength and the document's modified flag, which MarkUnchanged
 * resets together. Saving, opening and printing ask through the current prompter, except for the
 * direct print of the whole report.
 */
#include "app/results/report_pane.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QUuid>
#include <QVBoxLayout>

#include <filesystem>
#include <optional>
#include <system_error>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "platform/qt/print_rich_text.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/rtf/rtf.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The selection's characters, one format each; the format at the insertion point when nothing
// is selected.
template <typename Test>
std::optional<bool> Uniform(const QTextCursor& cursor, Test test) {
    // With no selection this is the format that typed text would take, so the result always has a
    // value here.
    if (!cursor.hasSelection()) return test(cursor.charFormat());
    std::optional<bool> value;
    QTextCursor c(cursor.document());
    for (int p = cursor.selectionStart(); p < cursor.selectionEnd(); ++p) {
        // A cursor reports the format of the character before it, so position p + 1 reads
        // character p. A selection from 4 to 7 is read at positions 5, 6 and 7, which are
        // characters 4, 5 and 6.
        c.setPosition(p + 1);
        const bool v = test(c.charFormat());
        // The first difference settles it: an empty result means mixed, which callers must tell
        // apart from false.
        if (value && *value != v) return std::nullopt;
        value = v;
    }
    return value;
}

// The same over the selection's paragraphs.
std::optional<Qt::Alignment> UniformAlignment(const QTextCursor& cursor) {
    QTextBlock block = cursor.document()->findBlock(cursor.selectionStart());
    // A selection that ends at the very start of a paragraph includes that paragraph too.
    const QTextBlock last = cursor.document()->findBlock(cursor.selectionEnd());
    std::optional<Qt::Alignment> value;
    for (; block.isValid(); block = block.next()) {
        // Only the horizontal bits are compared, so a vertical alignment flag cannot make two
        // paragraphs differ.
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (value && *value != a) return std::nullopt;
        value = a;
        if (block == last) break;
    }
    return value;
}

// Works as Uniform does, but for a text value taken from each character's format; an empty result
// means the selection mixes values, while an empty string is a value that get itself returned.
std::optional<QString> UniformText(const QTextCursor& cursor, const std::function<QString(const QTextCharFormat&)>& get) {
    if (!cursor.hasSelection()) return get(cursor.charFormat());
    std::optional<QString> value;
    QTextCursor c(cursor.document());
    for (int p = cursor.selectionStart(); p < cursor.selectionEnd(); ++p) {
        c.setPosition(p + 1);
        const QString v = get(c.charFormat());
        if (value && *value != v) return std::nullopt;
        value = v;
    }
    return value;
}

QString LineEnds(const std::string& text) {
    QString s = QString::fromStdString(text);
    // The pairs must go first: replacing single returns before them would turn one "\r\n" into two
    // line breaks. "a\r\nb\rc" becomes "a\nb\nc".
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    return s;
}

void InsertImage(QTextCursor& cursor, const QImage& image) {
    if (image.isNull()) return;
    // The document finds a picture by its resource name, so each insertion gets a fresh one; a
    // repeated name would make earlier pictures show the later image.
    const QString name = "report-picture-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    cursor.insertImage(format);
}

// Writes report pieces at the pane's text cursor, one after another. QTextEdit hands out a copy of
// its cursor, so each method sets the moved copy back; without that the next piece would not
// follow the last one.
class PaneSink : public ReportSink {
public:
    explicit PaneSink(QTextEdit& pane) : pane_(pane) {}
    void Insert(const std::string& text, const ReportStyle& style) override {
        QTextCursor c = pane_.textCursor();
        QTextBlockFormat block = c.blockFormat();
        // Alignment belongs to the whole paragraph, so a piece inserted into a started paragraph
        // realigns what already stands there.
        block.setAlignment(style.centred ? Qt::AlignHCenter : Qt::AlignLeft);
        c.mergeBlockFormat(block);
        QTextCharFormat format;
        format.setFontFamilies({QString::fromStdString(style.font)});
        format.setFontPointSize(style.size);
        format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(style.italic);
        // Set explicitly, like the other properties, so that the piece does not depend on the text
        // before it.
        format.setFontUnderline(false);
        c.insertText(LineEnds(text), format);
        pane_.setTextCursor(c);
    }
    void MoveToEnd() override {
        QTextCursor c = pane_.textCursor();
        c.movePosition(QTextCursor::End);
        pane_.setTextCursor(c);
    }
    void InsertPicture(const ReportPicture& picture) override {
        QTextCursor c = pane_.textCursor();
        // Data that cannot be decoded as PNG gives a null image, which InsertImage passes over.
        InsertImage(c, QImage::fromData(picture.png.data(), static_cast<int>(picture.png.size()), "PNG"));
        pane_.setTextCursor(c);
    }

private:
    QTextEdit& pane_;
};

bool FolderExists(const std::string& folder) {
    // The error code overload makes an unreachable folder count as absent instead of throwing.
    std::error_code ec;
    return !folder.empty() && fs::is_directory(folder, ec);
}

bool EndsWith(const std::string& name, const char* tail) {
    const std::string t = tail;
    // The length test keeps the subtraction from wrapping for names shorter than the tail. The
    // comparison is case-sensitive.
    return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

// Builds the controls, then connects them, and lays them out last. The buttons_ and items_ maps
// filled here are what Button and Item search, and SelectionChanged uses Button's result without a
// null test, so the keys it names must stay in the table below.
ReportPage::ReportPage(QWidget* parent) : QWidget(parent) {
    setObjectName("ReportPage");
    toolbarReport = new QToolBar(this);
    toolbarReport->setObjectName("toolbarReport");
    struct Key {
        const char* key;
        const char* tip;
        bool toggle;
    };
    // An entry with a null key stands for a separator. The key is the button's caption, its lookup
    // name and the word ToolbarClick compares, so a renamed key has to change in each of these
    // places.
    const Key keys[] = {{"Bold", "Bold", true},          {"Italic", "Italic", true},
                        {"Underline", "Underline", true}, {nullptr, nullptr, false},
                        {"Left", "Align Left", true},    {"Centre", "Align Centre", true},
                        {"Right", "Align Right", true},  {nullptr, nullptr, false},
                        {"Cut", "Cut", false},           {"Copy", "Copy", false},
                        {"Paste", "Paste", false},       {nullptr, nullptr, false},
                        {"Open", "Open...", false},      {"Save", "Save As...", false},
                        {nullptr, nullptr, false},       {"Print", "Print...", false}};
    for (const Key& k : keys) {
        if (!k.key) {
            toolbarReport->addSeparator();
            continue;
        }
        QAction* a = toolbarReport->addAction(k.key);
        a->setObjectName(QString("tb") + k.key);
        a->setToolTip(k.tip);
        a->setCheckable(k.toggle);
        buttons_[k.key] = a;
        // Each connection keeps its own copy of the key, since the lambda runs long after the loop
        // has ended.
        const std::string key = k.key;
        connect(a, &QAction::triggered, this, [this, key] { ToolbarClick(key); });
    }
    cmbFont = new QComboBox(this);
    cmbFont->setObjectName("cmbFont");
    cmbFont->setEditable(true);
    cmbFont->setEditText("Courier New");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(true);
    Combo1->addItems({"8", "10", "12", "14", "16", "18", "20", "22", "24", "36"});
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText("12");
    ReportPane = new QTextEdit(this);
    ReportPane->setObjectName("ReportPane");
    ReportPane->setFontFamily("Courier");
    ReportPane->setContextMenuPolicy(Qt::CustomContextMenu);

    mnuReportClick = new QMenu("ReportClick", this);
    mnuReportClick->setObjectName("mnuReportClick");
    // Adds a menu entry and records it under its object name, so that Item can find it later.
    auto item = [this](const char* name, const char* caption) {
        QAction* a = mnuReportClick->addAction(caption);
        a->setObjectName(name);
        items_[name] = a;
        return a;
    };
    connect(item("mnuCutReport", "Cut"), &QAction::triggered, this, [this] { Cut(ReportPane); });
    connect(item("mnuCopyReport", "Copy"), &QAction::triggered, this, [this] { Copy(ReportPane); });
    connect(item("mnuPasteReport", "Paste"), &QAction::triggered, this, [this] { Paste(ReportPane); });
    mnuReportClick->addSeparator();
    connect(item("mnuOpenReport", "Open..."), &QAction::triggered, this, [this] { mnuOpenReport_Click(); });
    connect(item("mnuSaveReport", "Save As..."), &QAction::triggered, this, [this] { mnuSaveReport_Click(); });
    QAction* all = item("mnuReportPrintAll", "Print");
    // Hidden from the menu but still connected, so it can be triggered or made visible through
    // Item.
    all->setVisible(false);
    connect(all, &QAction::triggered, this, [this] { mnuReportPrintAll_Click(); });
    connect(item("mnuPrintReport", "Print..."), &QAction::triggered, this, [this] { mnuPrintReport_Click(); });

    connect(ReportPane, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuReportClick->popup(ReportPane->viewport()->mapToGlobal(at)); });
    connect(ReportPane, &QTextEdit::textChanged, this, [this] {
        // Moves the length off 0 at the first change to an empty report, because AskToSaveReport
        // in mode 1 asks only when it is above 0. A later MarkUnchanged puts the real length in
        // its place.
        if (mReportLength == 0) mReportLength = 1;
    });
    connect(ReportPane, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChanged(); });
    connect(ReportPane, &QTextEdit::selectionChanged, this, [this] { SelectionChanged(); });
    // The activated signal comes from a user's choice and not from setEditText, so
    // SelectionChanged can update this box and the size box without reformatting the text.
    connect(cmbFont, qOverload<int>(&QComboBox::activated), this,
            [this] { ReportPane->setFontFamily(cmbFont->currentText()); });
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this] {
        bool ok = false;
        const double size = Combo1->currentText().toDouble(&ok);
        // The box is editable, so text that is no number or not above 0 is ignored.
        if (ok && size > 0) ReportPane->setFontPointSize(size);
    });

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    // The toolbar keeps room for all its buttons; the lists take what their texts need.
    cmbFont->setMinimumContentsLength(18);
    cmbFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo1->setMinimumContentsLength(3);
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    top->addWidget(cmbFont);
    top->addWidget(toolbarReport, 1);
    top->addWidget(Combo1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(top);
    column->addWidget(ReportPane, 1);
    // Comes last because it needs the buttons, both boxes and the pane.
    SelectionChanged();
}

QAction* ReportPage::Button(const std::string& key) const {
    const auto it = buttons_.find(key);
    return it == buttons_.end() ? nullptr : it->second;
}

QAction* ReportPage::Item(const std::string& name) const {
    const auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

void ReportPage::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

bool ReportPage::eventFilter(QObject* watched, QEvent* event) { return QWidget::eventFilter(watched, event); }

void ReportPage::InitialiseReportPane() {
    cmbFont->clear();
    cmbFont->addItems(QFontDatabase::families());
    // Filling an empty box selects its first family, so the default name has to be written after
    // the list.
    cmbFont->setEditText("Courier New");
    MarkUnchanged();
}

// Takes the present text as the baseline for AskToSaveReport. Both marks are needed: the flag
// catches an edit that keeps the length, and the length is also what mode 1 tests.
void ReportPage::MarkUnchanged() {
    mReportLength = static_cast<std::int32_t>(ReportPane->toPlainText().size());
    ReportPane->document()->setModified(false);
}

void ReportPage::MoveToReportEnd() {
    QTextCursor c = ReportPane->textCursor();
    c.movePosition(QTextCursor::End);
    ReportPane->setTextCursor(c);
}

// The sink keeps a reference to the pane, so it must not be used after the page is gone.
std::unique_ptr<ReportSink> ReportPage::Sink() { return std::make_unique<PaneSink>(*ReportPane); }

void ReportPage::SelectionChanged() {
    const QTextCursor c = ReportPane->textCursor();
    // A mixed selection shows the button as not pressed. The buttons are connected through
    // triggered, which setChecked does not emit, so no formatting is applied from here.
    auto press = [this](const char* key, std::optional<bool> on) { Button(key)->setChecked(on.value_or(false)); };
    press("Bold", Uniform(c, [](const QTextCharFormat& f) { return f.fontWeight() > QFont::Normal; }));
    press("Italic", Uniform(c, [](const QTextCharFormat& f) { return f.fontItalic(); }));
    press("Underline", Uniform(c, [](const QTextCharFormat& f) { return f.fontUnderline(); }));
    // Mixed families, or a format that names none, leave the box with its former text; the size
    // below is treated the same way.
    if (const auto family = UniformText(c, [](const QTextCharFormat& f) {
            const QStringList families = f.fontFamilies().toStringList();
            return families.isEmpty() ? QString() : families.front();
        });
        family && !family->isEmpty())
        cmbFont->setEditText(*family);
    if (const auto size = UniformText(c, [](const QTextCharFormat& f) {
            return f.fontPointSize() > 0 ? QString::number(f.fontPointSize()) : QString();
        });
        size && !size->isEmpty())
        Combo1->setEditText(*size);
    const bool selected = c.hasSelection();
    Button("Cut")->setEnabled(selected);
    Button("Copy")->setEnabled(selected);
    // Paragraphs with different alignments leave the three buttons as they were.
    if (const auto a = UniformAlignment(c)) {
        const bool centre = *a == Qt::AlignHCenter;
        // No horizontal bits at all also counts as left. Whatever is neither left nor centred
        // shows as Right, justified text included.
        const bool left = *a == Qt::AlignLeft || *a == Qt::AlignLeading || *a == 0;
        Button("Left")->setChecked(left);
        Button("Centre")->setChecked(centre);
        Button("Right")->setChecked(!left && !centre);
    }
}

void ReportPage::ToggleBold() {
    const auto on = Uniform(ReportPane->textCursor(), [](const QTextCharFormat& f) { return f.fontWeight() > QFont::Normal; });
    if (!on) return;  // a partly bold selection has no value to negate
    // The format carries the weight alone, so merging it leaves fonts, sizes and italics in the
    // selection as they are. The other two toggles work in the same way.
    QTextCharFormat f;
    f.setFontWeight(*on ? QFont::Normal : QFont::Bold);
    ReportPane->mergeCurrentCharFormat(f);
}

void ReportPage::ToggleItalic() {
    const auto on = Uniform(ReportPane->textCursor(), [](const QTextCharFormat& f) { return f.fontItalic(); });
    // As with bold, a mixed selection is left alone.
    if (!on) return;
    QTextCharFormat f;
    f.setFontItalic(!*on);
    ReportPane->mergeCurrentCharFormat(f);
}

void ReportPage::ToggleUnderline() {
    const auto on = Uniform(ReportPane->textCursor(), [](const QTextCharFormat& f) { return f.fontUnderline(); });
    if (!on) return;
    QTextCharFormat f;
    f.setFontUnderline(!*on);
    ReportPane->mergeCurrentCharFormat(f);
}

// Passes a button's key to its handler. Cut, Copy and Paste name the report pane as the active
// widget, and Print goes straight to the printer without a dialog, unlike the menu's "Print..."
// entry. An unknown key only refreshes the buttons.
void ReportPage::ToolbarClick(const std::string& key) {
    if (key == "Bold") ToggleBold();
    else if (key == "Italic") ToggleItalic();
    else if (key == "Underline") ToggleUnderline();
    else if (key == "Print") mnuReportPrintAll_Click();
    else if (key == "Save") mnuSaveReport_Click();
    else if (key == "Open") mnuOpenReport_Click();
    else if (key == "Cut") Cut(ReportPane);
    else if (key == "Copy") Copy(ReportPane);
    else if (key == "Paste") Paste(ReportPane);
    else if (key == "Left") ReportPane->setAlignment(Qt::AlignLeft);
    else if (key == "Centre") ReportPane->setAlignment(Qt::AlignHCenter);
    else if (key == "Right") ReportPane->setAlignment(Qt::AlignRight);
    // The pressed states follow the text, not the click.
    SelectionChanged();
}

// Sets the three actions for the widget in focus: anything but a text edit gets none of them,
// another text edit gets only copy, and the report pane gets cut and copy, with paste depending on
// the clipboard holding text or an image.
void ReportPage::UpdateEditMenu(QAction* cut, QAction* copy, QAction* paste, const QWidget* active) const {
    cut->setEnabled(false);
    copy->setEnabled(true);
    paste->setEnabled(false);
    if (!qobject_cast<const QTextEdit*>(active)) {
        copy->setEnabled(false);
        return;
    }
    if (active != ReportPane) return;
    cut->setEnabled(true);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    paste->setEnabled(data && (data->hasText() || data->hasImage()));
}

void ReportPage::Cut(const QWidget* active) {
    // Other panes are not edited from here, so a cut there only copies.
    if (active != ReportPane) {
        Copy(active);
        return;
    }
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    QTextCursor c = ReportPane->textCursor();
    // The fragment's plain text has ordinary line breaks, whereas the cursor's selectedText would
    // give Unicode paragraph separators. Formatting and pictures are not carried over.
    clipboard->setText(c.selection().toPlainText());
    c.removeSelectedText();
    ReportPane->setTextCursor(c);
}

void ReportPage::Copy(const QWidget* active) {
    const auto* pane = qobject_cast<const QTextEdit*>(active);
    if (!pane) return;
    QApplication::clipboard()->setText(pane->textCursor().selection().toPlainText());
}

void ReportPage::Paste(const QWidget* active) {
    if (active != ReportPane) return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return;
    QTextCursor c = ReportPane->textCursor();
    // Text is preferred when the clipboard offers both, and it goes in plain, with the format at
    // the insertion point.
    if (data->hasText()) {
        c.insertText(data->text());
    } else if (data->hasImage()) {
        InsertImage(c, qvariant_cast<QImage>(data->imageData()));
    }
    ReportPane->setTextCursor(c);
}

// Returns false only when the user answered Yes and the save reported failure or was cancelled; a
// No, or nothing to ask about, gives true. Mode 1 asks whenever mReportLength is above 0, changed
// or not, while other modes ask only after a change.
bool ReportPage::AskToSaveReport(int mode) {
    bool kept = true;
    if (mode != 1) {
        // A changed length or an edit that kept it.
        const bool changed = ReportPane->document()->isModified() ||
                             static_cast<std::int32_t>(ReportPane->toPlainText().size()) != mReportLength;
        if (changed &&
            MsgBox("Do you wish to save your changes to the report?", MsgStyle::YesNo) == MsgAnswer::Yes)
            kept = mnuSaveReport_Click();
        MarkUnchanged();
        return kept;
    }
    if (mReportLength > 0 &&
        MsgBox("Do you wish to save your changes to the report?", MsgStyle::YesNo) == MsgAnswer::Yes)
        kept = mnuSaveReport_Click();
    return kept;
}

bool ReportPage::mnuOpenReport_Click() {
    // A Yes whose save is cancelled or fails keeps the report in the pane.
    if (!AskToSaveReport(0)) return false;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = "Open";
    request.filter = "All Files (*.*)|*.*|Rich Text Format Files (*.rtf)|*.rtf|ASCII Text Format Files (*.txt)|*.txt";
    // Filters count from 1, so the dialog starts on the rich text entry.
    request.filterIndex = 2;
    request.fileMustExist = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) return false;
    const std::string& name = chosen.files.front();
    bool loaded = false;
    // The ending of the name picks the reader, not the filter chosen in the dialog. A name with
    // another ending loads nothing and the result is false.
    if (EndsWith(name, ".rtf") || EndsWith(name, ".RTF")) {
        loaded = rtf::LoadRichTextFile(ToQString(name), *ReportPane->document());
    } else if (EndsWith(name, ".txt") || EndsWith(name, ".TXT")) {
        QFile file(ToQString(name));
        if (file.open(QIODevice::ReadOnly)) {
            ReportPane->setPlainText(QString::fromLocal8Bit(file.readAll()));
            loaded = true;
        }
    }
    MarkUnchanged();
    return loaded;
}

// Type 1 writes rich text, 2 HTML and 3 plain text. The result is the name actually written, which
// ReportSaveName derives from the given one, or an empty string on failure or for another type.
std::string ReportPage::SaveReport(const QTextDocument& document, const std::string& name, int type) {
    const std::string written = ReportSaveName(name, type);
    switch (type) {
    case 1: return rtf::SaveRichTextFile(ToQString(written), document) ? written : std::string();
    case 2: {
        // The HTML of the report's rich text read back from a private file, as any reader of
        // the RTF sees it.
        QTemporaryDir folder;
        if (!folder.isValid()) return {};
        const QString temp = folder.filePath("report.rtf");
        if (!rtf::SaveRichTextFile(temp, document)) return {};
        QTextDocument back;
        if (!rtf::LoadRichTextFile(temp, back)) return {};
        QFile out(ToQString(written));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        const QByteArray html = back.toHtml().toUtf8();
        return out.write(html) == html.size() ? written : std::string();
    }
    case 3: {
        QFile out(ToQString(written));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        QString text = document.toPlainText();
        // Qt marks each picture in plain text with this character, which would mean nothing in a
        // text file.
        text.replace(QChar::ObjectReplacementCharacter, QString());
        text.replace("\n", "\r\n");
        const QByteArray bytes = text.toLocal8Bit();
        // A short write counts as a failure, so the byte count is compared with what was to be
        // written.
        return out.write(bytes) == bytes.size() ? written : std::string();
    }
    default: return {};
    }
}

bool ReportPage::mnuSaveReport_Click() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = "Save As";
    request.filter = "RTF Files (*.rtf)|*.rtf|HTML Files (*.html)|*.html|ASCII Text Files (*.txt)|*.txt";
    request.filterIndex = 1;
    // A folder set on the page takes precedence over the last export path in the settings.
    request.initialFolder = exportFolder.empty() ? Prefs().lastExportPath : exportFolder;
    request.initialName = AppTitle() + " Report";
    request.overwritePrompt = true;
    request.pathMustExist = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) return false;
    // The chosen filter decides the format; an index outside 1 to 3 falls back to rich text.
    const int type = chosen.filterIndex >= 1 && chosen.filterIndex <= 3 ? chosen.filterIndex : 1;
    const std::string written = SaveReport(*ReportPane->document(), chosen.files.front(), type);
    if (written.empty()) {
        if (type == 2) {
            MsgBox("Sorry, unable to export this file to HTML.");
        } else {
            MsgBox("Sorry, an error occurred when trying to save the file.");
            return false;
        }
    }
    MarkUnchanged();
    // The backup is rich text whatever type was chosen above, and its own outcome does not alter
    // the result returned here.
    SaveAutomaticCopy("ZT_Autorun_Report.rtf");
    return !written.empty();
}

// Gives an empty string when the option is not ticked, so a caller can tell that no copy is
// wanted.
std::string ReportPage::AutomaticCopyFolder() {
    frmOptions& options = frmOptionsInstance();
    if (options.chkUseReportTemplate.Check() != 1) return {};
    return ReportCopyFolder();
}

bool ReportPage::SaveAutomaticCopy(const std::string& fileName) {
    // With the option off there is nothing to do, which counts as success; false is left for a
    // folder or a write that failed.
    if (frmOptionsInstance().chkUseReportTemplate.Check() != 1) return true;
    const std::string folder = ReportCopyFolder();
    if (!FolderExists(folder)) {
        MsgBox("Warning: location selected for saving backup copy of report was not accessible - backup copy not "
               "saved!");
        return false;
    }
    const fs::path copy = fs::path(folder) / fileName;
    std::error_code ec;
    // Clears away an earlier copy under the same name. The error code is ignored because usually
    // having no such file is no obstacle.
    fs::remove(copy, ec);
    return rtf::SaveRichTextFile(ToQString(copy.string()), *ReportPane->document());
}

// Shows a log file and remembers two things on the pane for SaveLogPaneAs: the raw bytes, and the
// text as the pane gives it back. The second is read from the pane, not from the bytes, because
// the pane changes line ends and a comparison with the file's own text could fail without any
// edit.
void ShowLogFileText(QTextEdit& log, const QByteArray& bytes) {
    log.setPlainText(QString::fromLocal8Bit(bytes));
    log.setProperty("logFileBytes", bytes);
    log.setProperty("logFileShown", log.toPlainText());
}

// Saves a log pane to a file the user picks. A cancelled dialog, a file that cannot be opened and
// an exception all end it without a message.
void SaveLogPaneAs(const QTextEdit& log, const std::string& folder) {
    try {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Save;
        request.title = "Save As";
        request.filter = "Text Files (*.txt)|*.txt";
        request.filterIndex = 1;
        request.initialName = AppTitle() + " Logfile.txt";
        request.initialFolder = folder;
        request.overwritePrompt = true;
        request.pathMustExist = true;
        const FileDialogResult chosen = CurrentPrompter().File(request);
        if (!chosen.accepted || chosen.files.empty()) return;
        // The pane as the plain text its filter and name promise.
        QFile out(ToQString(chosen.files.front()));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        // A pane still showing its log file gives the file back byte for byte: the programs
        // that write the log end their lines differently, which the pane does not keep.
        const QVariant file = log.property("logFileBytes");
        // The bytes go out only if the pane was filled by ShowLogFileText, is not marked as
        // modified and still shows the same text. Text appended since then fails the last test,
        // and the pane's own text is written instead.
        if (file.isValid() && !log.document()->isModified() && log.toPlainText() == log.property("logFileShown").toString()) {
            out.write(file.toByteArray());
            return;
        }
        QString text = log.toPlainText();
        // The pane separates lines with a bare "\n", so the returns are added for a Windows text
        // file.
        text.replace("\n", "\r\n");
        out.write(text.toLocal8Bit());
    } catch (...) {
    }
}

void PrintPaneWithDialog(QTextEdit& pane) {
    PrintRequest request;
    request.title = "Print";
    request.allowPageRange = false;
    const std::optional<PrintChoice> choice = CurrentPrompter().Print(request);
    if (!choice) return;
    QPrinter printer;
    ApplyPrintChoice(printer, *choice);
    const QTextCursor cursor = pane.textCursor();
    // Declared outside the branch because the reference chosen below may point to it until
    // printing ends. It receives a formatted copy of the selection, so the pane itself is not
    // touched.
    QTextDocument selection;
    if (cursor.hasSelection()) {
        QTextCursor into(&selection);
        into.insertFragment(cursor.selection());
    }
    const QTextDocument& printed = cursor.hasSelection() ? selection : *pane.document();
    // The closing zeros ask for every page, as this dialog offers no page range.
    PrintRichText(printed, printer, 1440, 1440, 1440, 1440, choice->copies, choice->orientation, 0, 0);
}

// Prints from the whole pane and ignores a selection, unlike PrintPaneWithDialog; the dialog's
// page range limits the output instead.
void PrintPaneRange(QTextEdit& pane) {
    PrintRequest request;
    request.title = "Print";
    request.allowPageRange = true;
    const std::optional<PrintChoice> choice = CurrentPrompter().Print(request);
    if (!choice) return;
    // Set only after the dialog has closed, so that a cancelled print leaves no override cursor
    // behind.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPrinter printer;
    ApplyPrintChoice(printer, *choice);
    PrintRichText(pane, printer, 1440, 1440, 1440, 1440, choice->copies, choice->orientation, choice->fromPage,
                  choice->toPage);
    QApplication::restoreOverrideCursor();
}

void ReportPage::mnuPrintReport_Click() { PrintPaneWithDialog(*ReportPane); }

void ReportPage::mnuReportPrintAll_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPrinter printer;
    // Uses the program's current printer choice without asking, but the copies and orientation
    // passed below are fixed.
    ApplyPrintChoice(printer, programPrinter);
    // Every page, portrait, one copy.
    PrintRichText(*ReportPane, printer, 1440, 1440, 1440, 1440, 1, 1, 0, 0);
    QApplication::restoreOverrideCursor();
}

}  // namespace trov::app
