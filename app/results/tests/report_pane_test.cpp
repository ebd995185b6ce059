// The report page offscreen: the Edit menu's states, the toolbar's toggles and states, pasting
// a picture, the report files in their three types with the automatic copy, the save question
// before an open, and printing to PDF files.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QToolBar>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/options/current_options.h"
#include "app/results/report_pane.h"
#include "app/results/tests/tool_output.h"
#include "app/shell/tests/shell_test_support.h"
#include "platform/qt/rtf/rtf.h"
#include "platform/scripted_prompter.h"

using namespace trov;
using namespace trov::app;
using trov::app::test::ShellTest;
namespace fs = std::filesystem;

namespace {

using trov::app::test::ReadFile;
using trov::app::test::HtmlText;
using trov::app::test::PdfPages;
using trov::app::test::RunTool;

// Each test gets a fresh page and a fresh scripted prompter. Dialog answers are taken from the
// prompter's queue, so a test must queue them before the call that asks, in the order in which
// they will be asked for.
class ReportPageTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        prompter_ = std::make_shared<ScriptedPrompter>();
        // The prompter goes in before the page is built, so questions from the page reach this
        // script from the start.
        SetPrompter(prompter_);
        page_ = std::make_unique<ReportPage>();
        page_->resize(700, 500);
        page_->show();
        page_->activateWindow();
        QApplication::setActiveWindow(page_.get());
        // Focus is requested only after the page is shown and activated, and the pending events
        // are then processed so that the focus change has been delivered before the test body
        // runs.
        page_->ReportPane->setFocus();
        QApplication::processEvents();
        // The options form is one shared instance that outlives the page. The automatic copy is
        // therefore switched off both here and in TearDown, and a test that turns it on cannot
        // affect the next one.
        frmOptionsInstance().chkUseReportTemplate.SetCheck(0);
    }
    void TearDown() override {
        page_.reset();
        frmOptionsInstance().chkUseReportTemplate.SetCheck(0);
        ShellTest::TearDown();
    }
    QTextEdit& pane() { return *page_->ReportPane; }
    // The anchor goes to from and the caret to to; equal values leave a bare caret with no
    // selection. Positions count characters of the whole document, and each paragraph break counts
    // as one.
    void Select(int from, int to) {
        QTextCursor c = pane().textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        pane().setTextCursor(c);
    }
    // A report with a title, bold, italic and a centred line.
    void Fill() {
        // The tests address these lines by block number, 0 for the title to 3 for the plain line.
        // "Run Title" has 9 characters, so with the paragraph break block 1 starts at position 10
        // and, after the 15 of "Results summary", block 2 at 26. Changing the texts or their order
        // moves the selections made further down.
        auto sink = page_->Sink();
        ReportStyle title;
        title.size = 22;
        title.bold = true;
        title.centred = true;
        sink->Insert("Run Title\r\n", title);
        ReportStyle bold;
        bold.bold = true;
        sink->Insert("Results summary\r\n", bold);
        ReportStyle italic;
        italic.italic = true;
        sink->Insert("slanted words\r\n", italic);
        sink->Insert("plain line\r\n", ReportStyle{});
    }
    std::unique_ptr<ReportPage> page_;
};

TEST_F(ReportPageTest, EditMenuStatesFollowTheFocusAndClipboard) {
    QAction cut, copy, paste;
    QTextEdit log;
    QWidget grid;
    struct Case {
        const QWidget* active;
        int clip;  // 0 nothing, 1 text, 2 image
        bool cut, copy, paste;
    };
    // A plain widget allows nothing and a text control other than the pane allows Copy alone. In
    // the pane Cut and Copy stay enabled whatever is on the clipboard, and only Paste depends on
    // its contents.
    const Case cases[] = {{&grid, 1, false, false, false},        {&log, 1, false, true, false},
                          {page_->ReportPane, 1, true, true, true}, {page_->ReportPane, 2, true, true, true},
                          {page_->ReportPane, 0, true, true, false}};
    for (const Case& c : cases) {
        QClipboard* clipboard = QApplication::clipboard();
        // The clipboard is shared by the whole application, so what the previous row left there
        // has to go first; the row with clip 0 depends on this.
        clipboard->clear();
        if (c.clip == 1) clipboard->setText("words");
        if (c.clip == 2) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            clipboard->setImage(image);
        }
        // The active control is passed in, so the log and the grid need neither be shown nor hold
        // the real focus.
        page_->UpdateEditMenu(&cut, &copy, &paste, c.active);
        EXPECT_EQ(cut.isEnabled(), c.cut) << c.clip;
        EXPECT_EQ(copy.isEnabled(), c.copy) << c.clip;
        EXPECT_EQ(paste.isEnabled(), c.paste) << c.clip;
    }
}

TEST_F(ReportPageTest, CutPutsTheSelectionOnTheClipboardAndTheRightButtonShowsThePopUp) {
    pane().setPlainText("alpha beta");
    // Positions 0 to 6 take in the space after "alpha", which is why the clipboard text ends in a
    // blank and "beta" is left without one.
    Select(0, 6);
    page_->Cut(page_->ReportPane);
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha ");
    EXPECT_EQ(pane().toPlainText(), "beta");
    // Nothing selected: the clipboard is emptied all the same.
    Select(0, 0);
    page_->Cut(page_->ReportPane);
    EXPECT_EQ(QApplication::clipboard()->text(), "");
    EXPECT_EQ(pane().toPlainText(), "beta");
    // Another control: Cut copies only.
    QTextEdit log;
    log.setPlainText("log text");
    QTextCursor c = log.textCursor();
    c.select(QTextCursor::Document);
    log.setTextCursor(c);
    page_->Cut(&log);
    EXPECT_EQ(QApplication::clipboard()->text(), "log text");
    EXPECT_EQ(log.toPlainText(), "log text");
    // The signal is emitted directly instead of simulating a right click. The handler has to
    // return while the menu is still open, otherwise the visibility check that follows could not
    // succeed.
    emit pane().customContextMenuRequested(QPoint(10, 10));
    EXPECT_TRUE(page_->mnuReportClick->isVisible());
    EXPECT_FALSE(page_->Item("mnuReportPrintAll")->isVisible());
    page_->mnuReportClick->hide();
}

TEST_F(ReportPageTest, BoldOnAPartlyBoldSelectionChangesNothing) {
    Fill();
    const QString before = pane().toHtml();
    // "Run Title" is bold, "Results" bold, the italic line is not: a mixed selection.
    const int start = pane().document()->findBlockByNumber(1).position();
    // With block 1 at 10 and block 2 at 26 the selection runs from 10 to 30: all of "Results
    // summary", the paragraph break and "slan", which is italic but not bold.
    const int end = pane().document()->findBlockByNumber(2).position() + 4;
    Select(start, end);
    EXPECT_FALSE(page_->Button("Bold")->isChecked());
    page_->Button("Bold")->trigger();
    // Comparing the whole HTML catches a change to any format in the report, not only to the
    // weight of the selected characters.
    EXPECT_EQ(pane().toHtml(), before);
    // Only bold text: the click takes the bold away.
    Select(start, start + 7);
    // The seven characters are "Results", so this selection lies wholly inside the bold line.
    EXPECT_TRUE(page_->Button("Bold")->isChecked());
    page_->Button("Bold")->trigger();
    QTextCursor c(pane().document());
    // A cursor reports the format of the character before it, so start + 3 reads the "s" of
    // "Results", well inside the range just changed.
    c.setPosition(start + 3);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Normal);
}

TEST_F(ReportPageTest, TheSelectionDrivesButtonsAndLists) {
    Fill();
    // Inside the centred 22-point title.
    Select(1, 4);
    EXPECT_TRUE(page_->Button("Bold")->isChecked());
    EXPECT_TRUE(page_->Button("Centre")->isChecked());
    EXPECT_FALSE(page_->Button("Left")->isChecked());
    EXPECT_EQ(page_->Combo1->currentText(), "22");
    // Fill names no font, so "Times" here and the 12 points checked below are what a style has
    // when nothing is set.
    EXPECT_EQ(page_->cmbFont->currentText(), "Times");
    EXPECT_TRUE(page_->Button("Cut")->isEnabled());
    // The italic line, left-aligned, 12 points; nothing selected disables Cut and Copy.
    const int italic = pane().document()->findBlockByNumber(2).position();
    // Equal ends put a caret between the first two letters of "slanted", so the buttons must
    // follow the format at the caret even though nothing is selected.
    Select(italic + 1, italic + 1);
    EXPECT_TRUE(page_->Button("Italic")->isChecked());
    EXPECT_FALSE(page_->Button("Bold")->isChecked());
    EXPECT_TRUE(page_->Button("Left")->isChecked());
    EXPECT_EQ(page_->Combo1->currentText(), "12");
    EXPECT_FALSE(page_->Button("Cut")->isEnabled());
    EXPECT_FALSE(page_->Button("Copy")->isEnabled());
    // The pop-up menu's Cut does not follow the toolbar button: it stays enabled without a
    // selection, where the button is disabled.
    EXPECT_TRUE(page_->Item("mnuCutReport")->isEnabled());
    // Over two sizes the size list keeps what it showed.
    Select(1, italic + 3);
    // The selection begins in the 22-point title, so a list that followed its start would show 22;
    // the 12 is left from the caret in the italic line.
    EXPECT_EQ(page_->Combo1->currentText(), "12");
    EXPECT_FALSE(page_->Button("Italic")->isChecked());
}

TEST_F(ReportPageTest, AClipboardPicturePastesAsAPicture) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QApplication::clipboard()->setImage(image);
    page_->Paste(page_->ReportPane);
    bool found = false;
    // A picture in a document is a fragment whose character format holds only a name; the pixels
    // are a document resource under that name. The search therefore walks every block and
    // fragment, then looks the name up.
    for (QTextBlock b = pane().document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                const QImage back = pane().document()->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
                EXPECT_EQ(back.size(), image.size());
                found = true;
            }
    // The size check runs only when a picture is met, so without this flag a paste that inserted
    // nothing would pass.
    EXPECT_TRUE(found);
    // Nothing pasteable leaves the pane as it was.
    QApplication::clipboard()->clear();
    const QString before = pane().toHtml();
    page_->Paste(page_->ReportPane);
    EXPECT_EQ(pane().toHtml(), before);
    // Another control active: nothing happens.
    QApplication::clipboard()->setText("x");
    QTextEdit other;
    // The clipboard holds text that the pane would accept, so only the other control being active
    // can explain why the pane does not change.
    page_->Paste(&other);
    EXPECT_EQ(pane().toHtml(), before);
}

TEST_F(ReportPageTest, SaveAsRichTextHtmlAndPlainText) {
    Fill();
    const fs::path base = Root() / "report";
    // The last argument picks the type: 1 rich text, 2 HTML, 3 plain text. The base name has no
    // extension, and the returned path is the name with the extension added.
    const std::string rtf = ReportPage::SaveReport(*pane().document(), base.string(), 1);
    EXPECT_EQ(rtf, base.string() + ".rtf");
    // The external converter is an optional check: if RunTool gives no result, the text comparison
    // is skipped and the test goes on.
    if (const auto text = RunTool("unrtf", {"--text", QString::fromStdString(rtf)})) {
        EXPECT_NE(text->find("Run Title"), std::string::npos) << *text;
        EXPECT_NE(text->find("Results summary"), std::string::npos) << *text;
    }
    const std::string html = ReportPage::SaveReport(*pane().document(), base.string(), 2);
    EXPECT_EQ(html, base.string() + ".html");
    // The text an independent HTML parser finds is the pane's.
    if (const auto parsed = HtmlText(html, Root()))
        EXPECT_EQ(*parsed, pane().toPlainText().simplified().toStdString() + "\n");
    const std::string txt = ReportPage::SaveReport(*pane().document(), base.string(), 3);
    EXPECT_EQ(txt, base.string() + ".txt");
    // Plain text is compared byte for byte: each paragraph ends in CR LF, and the file ends after
    // the last line's single line end.
    EXPECT_EQ(ReadFile(txt), "Run Title\r\nResults summary\r\nslanted words\r\nplain line\r\n");
    // For HTML an existing ".htm" is accepted and kept. For rich text the extension is matched
    // with its case, so "r.Rtf" does not count as having one and becomes "r.Rtf.rtf".
    EXPECT_EQ(ReportPage::SaveReport(*pane().document(), (Root() / "r.htm").string(), 2), (Root() / "r.htm").string());
    EXPECT_EQ(ReportPage::SaveReport(*pane().document(), (Root() / "r.Rtf").string(), 1),
              (Root() / "r.Rtf.rtf").string());
}

TEST_F(ReportPageTest, TheAutomaticCopyIsWrittenReplacedOrWarnedAbout) {
    Fill();
    frmOptions& options = frmOptionsInstance();
    const fs::path copies = Root() / "copies";
    fs::create_directories(copies);
    // A file with other contents is already in place, so the check below proves that the copy is
    // replaced and not merely created.
    std::ofstream(copies / "ZT_Autorun_Report.rtf") << "old";
    options.chkUseReportTemplate.SetCheck(1);
    // Caption and tooltip get the same path, so the outcome does not depend on which of the two is
    // read.
    options.lblReportTemplatePath.SetCaption(copies.string() + "/");
    options.lblReportTemplatePath.SetToolTip(copies.string() + "/");
    // Type 3 saves the report as "saved.txt", while the automatic copy is rich text whatever type
    // was chosen.
    prompter_->QueueFile({true, {(Root() / "saved").string()}, false, 3});
    EXPECT_TRUE(page_->mnuSaveReport_Click());
    EXPECT_TRUE(fs::exists(Root() / "saved.txt"));
    const std::string copy = ReadFile(copies / "ZT_Autorun_Report.rtf");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the file begins with the rich text header.
    EXPECT_EQ(copy.rfind("{\\rtf", 0), 0u);
    EXPECT_NE(copy.find("Results summary"), std::string::npos);
    EXPECT_TRUE(prompter_->messages().empty());
    // A folder that is gone: the file is written, then the warning.
    options.lblReportTemplatePath.SetCaption((Root() / "gone").string() + "/");
    options.lblReportTemplatePath.SetToolTip((Root() / "gone").string() + "/");
    // The report itself goes to a folder that exists, so only the copy can fail and exactly one
    // warning is expected.
    prompter_->QueueFile({true, {(Root() / "again").string()}, false, 1});
    page_->mnuSaveReport_Click();
    EXPECT_TRUE(fs::exists(Root() / "again.rtf"));
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0],
              "Warning: location selected for saving backup copy of report was not accessible - backup copy not saved!");
}

TEST_F(ReportPageTest, ARichTextRoundTripKeepsTheFormatsAndAPicture) {
    Fill();
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::green);
    QApplication::clipboard()->setImage(image);
    // The picture is pasted after the last line so that blocks 0 and 2, read back below, keep
    // their numbers.
    page_->MoveToReportEnd();
    page_->Paste(page_->ReportPane);
    const std::string rtf = ReportPage::SaveReport(*pane().document(), (Root() / "trip").string(), 1);
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadRichTextFile(QString::fromStdString(rtf), back));
    const QTextBlock title = back.findBlockByNumber(0);
    EXPECT_EQ(title.text(), "Run Title");
    // The mask drops the vertical alignment bits, which would otherwise spoil the comparison.
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(title.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(title.begin().fragment().charFormat().fontPointSize(), 22.0);
    EXPECT_TRUE(back.findBlockByNumber(2).begin().fragment().charFormat().fontItalic());
    int pictures = 0;
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                // The picture is looked up in the loaded document, not in the pane, so it must
                // have travelled inside the file.
                const QImage got = back.resource(QTextDocument::ImageResource,
                                                 QUrl(it.fragment().charFormat().toImageFormat().name()))
                                       .value<QImage>();
                EXPECT_EQ(got.size(), image.size());
                ++pictures;
            }
    // The exact count shows that the picture was neither lost nor doubled.
    EXPECT_EQ(pictures, 1);
}

TEST_F(ReportPageTest, OpenAsksAfterASameLengthEditAndAFailedSaveKeepsTheReport) {
    const fs::path other = Root() / "other.txt";
    std::ofstream(other) << "another report";
    pane().setPlainText("abc");
    page_->MarkUnchanged();
    // Same length, changed text.
    Select(0, 1);
    // Inserting replaces the selected "a", so the length stays 3 and a comparison of lengths alone
    // would not notice the edit.
    pane().textCursor().insertText("x");
    EXPECT_EQ(pane().toPlainText(), "xbc");
    // The Yes answers the question whether to save; the empty file choice then cancels the Save
    // As, and that has to stop the open as well.
    prompter_->QueueMessage(MsgAnswer::Yes);
    prompter_->QueueFile({});  // the Save As cancelled
    EXPECT_FALSE(page_->mnuOpenReport_Click());
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(pane().toPlainText(), "xbc");
    // Unchanged now: the open goes ahead without a question.
    prompter_->QueueFile({true, {other.string()}, false, 1});
    EXPECT_TRUE(page_->mnuOpenReport_Click());
    EXPECT_EQ(pane().toPlainText(), "another report");
    // The messages add up over the whole test, so a count still at 1 means that the second open
    // asked nothing.
    EXPECT_EQ(prompter_->messages().size(), 1u);
    // Another extension loads nothing.
    const fs::path doc = Root() / "x.doc";
    std::ofstream(doc) << "binary";
    prompter_->QueueFile({true, {doc.string()}, false, 1});
    EXPECT_FALSE(page_->mnuOpenReport_Click());
    EXPECT_EQ(pane().toPlainText(), "another report");
    // "another report" has 14 characters; the refused file must leave the recorded length as the
    // last successful open set it.
    EXPECT_EQ(page_->mReportLength, 14);
}

TEST_F(ReportPageTest, PrintingToPdf) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo (poppler-utils) missing";
    // Three pages of report, each starting on a new page.
    auto threePages = [](QTextEdit& edit) {
        edit.setPlainText("Page one\nPage two\nPage three");
        // The loop starts at block 1 because the first block already begins a page; the breaks
        // before blocks 1 and 2 make three pages.
        for (int b = 1; b <= 2; ++b) {
            QTextCursor c(edit.document()->findBlockByNumber(b));
            QTextBlockFormat f = c.blockFormat();
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.setBlockFormat(f);
        }
    };
    threePages(pane());
    // Nothing is queued for this print: the toolbar button uses the program's own printer, whose
    // output file is set here.
    page_->programPrinter.outputFile = (Root() / "all.pdf").string();
    page_->Button("Print")->trigger();
    EXPECT_EQ(PdfPages(Root() / "all.pdf"), 3);

    // The log from page 2 to 3.
    QTextEdit log;
    threePages(log);
    PrintChoice range;
    // Both ends of the range are printed, so 2 to 3 gives two pages.
    range.fromPage = 2;
    range.toPage = 3;
    range.outputFile = (Root() / "range.pdf").string();
    prompter_->QueuePrint(range);
    PrintPaneRange(log);
    EXPECT_EQ(PdfPages(Root() / "range.pdf"), 2);

    // A selection prints itself only.
    Select(0, 6);
    PrintChoice selection;
    selection.outputFile = (Root() / "selection.pdf").string();
    prompter_->QueuePrint(selection);
    page_->mnuPrintReport_Click();
    EXPECT_EQ(PdfPages(Root() / "selection.pdf"), 1);
    if (const auto words = RunTool("pdftotext", {QString::fromStdString((Root() / "selection.pdf").string()), "-"})) {
        EXPECT_NE(words->find("Page o"), std::string::npos) << *words;
        EXPECT_EQ(words->find("one"), std::string::npos) << *words;
        EXPECT_EQ(words->find("two"), std::string::npos) << *words;
    }
    // Cancel prints nothing.
    prompter_->QueuePrint(std::nullopt);
    page_->mnuPrintReport_Click();
    prompter_->QueuePrint(std::nullopt);
    PrintPaneRange(log);
    std::size_t pdfs = 0;
    for (const auto& e : fs::directory_iterator(Root()))
        if (e.path().extension() == ".pdf") ++pdfs;
    // The three are all.pdf, range.pdf and selection.pdf; counting the folder's files also catches
    // a cancelled print that wrote there under some other name.
    EXPECT_EQ(pdfs, 3u);
}

}  // namespace
