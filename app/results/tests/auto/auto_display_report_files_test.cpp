// The automatic-run results window's report files through its own menus and report toolbar:
// the names Save As gives each type, the HTML read by an independent parser, the automatic
// copy into the copy folder, the save question before an Open, the Edit menu on the log and the
// report, and the log saved back as the run's own log file.

#include <QClipboard>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>

#include <cstdio>
#include <iterator>
#include <optional>
#include <set>

#include "app/options/current_options.h"
#include "app/options/option_rules.h"
#include "app/results/report_pane.h"
#include "app/results/tests/tool_output.h"
#include "app/results/tests/auto/auto_display_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

const char* const kCopyWarning =
    "Warning: location selected for saving backup copy of report was not accessible - backup copy not saved!";

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

class AutoReportFilesTest : public AutoWindowTestBase {
protected:
    void SetUp() override {
        AutoWindowTestBase::SetUp();
        if (IsSkipped()) return;
        frmOptionsInstance().chkUseReportTemplate.SetCheck(0);
    }
    void TearDown() override {
        UnloadAll("AutoDisplay", true);
        frmOptionsInstance().chkUseReportTemplate.SetCheck(0);
        AutoWindowTestBase::TearDown();
    }
    AutoDisplay* Hand(const fs::path& folder, int samples) {
        const fixture::RunFixture f = fixture::OneSetRun(folder, samples);
        return HandOverSamples(folder, SampleDatabaseOf(f.description.sampleDatabase[0]), views_);
    }
    // A detailed report without pictures, made through the window's Generate Report.
    AutoDisplay* Reported(const fs::path& folder) {
        AutoDisplay* w = Hand(folder, 5);
        fixture::WriteText(folder / "report_temp1.tmp", "Run summary of the automatic run");
        GenerateReport(*w, true);
        EXPECT_TRUE(w->ReportPane->toPlainText().contains("TROV Autorun Report"));
        return w;
    }
    static void UseCopyFolder(const std::string& folder) {
        frmOptions& options = frmOptionsInstance();
        options.chkUseReportTemplate.SetCheck(1);
        ShowReportTemplate(options.lblReportTemplatePath, folder);
    }
    void Select(QTextEdit& pane, int from, int to) {
        QTextCursor c = pane.textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        pane.setTextCursor(c);
    }
    RecordingViews views_;
};

// The headings of the report that every kind of file must keep.
const char* const kHeadings[] = {"TROV Autorun Report", "Run summary of the automatic run", "Number of samples analysed: 5"};

TEST_F(AutoReportFilesTest, SaveAsNamesEachTypeAndKeepsItsOwnEnding) {
    AutoDisplay* w = Reported(Root() / "run");
    const fs::path saved = Root() / "saved";
    fs::create_directories(saved);
    struct Case {
        const char* typed;
        int type;  // the dialog's filter: 1 RTF, 2 HTML, 3 text
        const char* written;
    };
    const Case cases[] = {{"summary", 1, "summary.rtf"}, {"summary.RTF", 1, "summary.RTF"},
                          {"summary.Rtf", 1, "summary.Rtf.rtf"}, {"x.htm", 2, "x.htm"},
                          {"x.HTML", 2, "x.HTML"},             {"x", 2, "x.html"},
                          {"words", 3, "words.txt"}};
    // The menu's Save As and the toolbar's, taken in turn.
    QAction* saves[] = {w->Menu("mnuSaveReport"), w->reportPage->Button("Save")};
    int k = 0;
    for (const Case& c : cases) {
        const std::set<std::string> before = Names(saved);
        prompter_->QueueFile({true, {(saved / c.typed).string()}, false, c.type});
        saves[k++ % 2]->trigger();
        std::set<std::string> added;
        for (const std::string& name : Names(saved))
            if (!before.count(name)) added.insert(name);
        EXPECT_EQ(added, std::set<std::string>{c.written}) << c.typed;
        const fs::path file = saved / c.written;
        std::optional<std::string> text;
        if (c.type == 1) text = RunTool("unrtf", {"--text", QString::fromStdString(file.string())});
        else if (c.type == 2) text = HtmlText(file, Root());
        else text = ReadFile(file);
        if (!text) continue;  // the reader is not installed
        for (const char* heading : kHeadings) EXPECT_NE(text->find(heading), std::string::npos) << c.written << ": " << *text;
    }
    // The text file is the pane's text with the line ends of the system's text files.
    QString pane = w->ReportPane->toPlainText();
    pane.replace(QChar::ObjectReplacementCharacter, QString());
    pane.replace("\n", "\r\n");
    EXPECT_EQ(ReadFile(saved / "words.txt"), pane.toStdString());
    const auto messages = prompter_->messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kAskSave), 0);

    // A cancelled dialog writes nothing in any type.
    const std::set<std::string> before = Names(saved);
    prompter_->QueueFile({false, {}, false, 2});
    w->Menu("mnuSaveReport")->trigger();
    prompter_->QueueFile({});
    w->reportPage->Button("Save")->trigger();
    EXPECT_EQ(Names(saved), before);
}

TEST_F(AutoReportFilesTest, TheAutomaticCopyGoesIntoTheCopyFolderWithOrWithoutAFinalSlash) {
    AutoDisplay* w = Reported(Root() / "run");
    for (const bool slash : {false, true}) {
        const fs::path copies = Root() / (slash ? "with" : "without");
        fs::create_directories(copies);
        UseCopyFolder(copies.string() + (slash ? "/" : ""));
        const fs::path saved = Root() / (slash ? "saved_with" : "saved_without");
        const std::size_t messages = prompter_->messages().size();
        prompter_->QueueFile({true, {saved.string()}, false, 3});
        w->Menu("mnuSaveReport")->trigger();
        EXPECT_TRUE(fs::exists(saved.string() + ".txt")) << slash;
        // Inside the folder, not beside it under a joined name.
        EXPECT_EQ(Names(copies), std::set<std::string>{"ZT_Autorun_Report.rtf"}) << slash;
        EXPECT_FALSE(fs::exists(Root() / (std::string(slash ? "with" : "without") + "ZT_Autorun_Report.rtf")));
        const std::string copy = ReadFile(copies / "ZT_Autorun_Report.rtf");
        EXPECT_EQ(copy.rfind("{\\rtf", 0), 0u);
        if (const auto text = RunTool("unrtf", {"--text", QString::fromStdString((copies / "ZT_Autorun_Report.rtf").string())}))
            EXPECT_NE(text->find("TROV Autorun Report"), std::string::npos) << *text;
        EXPECT_EQ(prompter_->messages().size(), messages) << slash;
    }
    // A copy folder that is gone: the report is saved all the same, then the warning.
    UseCopyFolder((Root() / "gone").string());
    const std::size_t messages = prompter_->messages().size();
    prompter_->QueueFile({true, {(Root() / "kept").string()}, false, 1});
    w->reportPage->Button("Save")->trigger();
    EXPECT_TRUE(fs::exists(Root() / "kept.rtf"));
    EXPECT_FALSE(fs::exists(Root() / "gone"));
    ASSERT_EQ(prompter_->messages().size(), messages + 1);
    EXPECT_EQ(prompter_->messages().back(), kCopyWarning);
}

TEST_F(AutoReportFilesTest, OpenAsksAfterAnEditThatKeptTheLength) {
    AutoDisplay* w = Reported(Root() / "run");
    const fs::path saved = Root() / "report";
    prompter_->QueueFile({true, {saved.string()}, false, 1});
    w->Menu("mnuSaveReport")->trigger();
    ASSERT_TRUE(fs::exists(saved.string() + ".rtf"));
    const fs::path other = Root() / "other.txt";
    fixture::WriteText(other, "another report");

    // Just saved: the Open asks nothing.
    std::size_t messages = prompter_->messages().size();
    prompter_->QueueFile({true, {other.string()}, false, 1});
    w->reportPage->Button("Open")->trigger();
    EXPECT_EQ(w->ReportPane->toPlainText(), "another report");
    EXPECT_EQ(prompter_->messages().size(), messages);

    // One letter replaced: the length is the same, the question comes all the same.
    Select(*w->ReportPane, 0, 1);
    w->ReportPane->textCursor().insertText("b");
    ASSERT_EQ(w->ReportPane->toPlainText(), "bnother report");
    prompter_->QueueMessage(MsgAnswer::No);
    prompter_->QueueFile({true, {(saved.string() + ".rtf")}, false, 1});
    w->reportPage->Button("Open")->trigger();
    ASSERT_EQ(prompter_->messages().size(), messages + 1);
    EXPECT_EQ(prompter_->messages().back(), kAskSave);
    EXPECT_TRUE(w->ReportPane->toPlainText().contains("TROV Autorun Report"));
}

TEST_F(AutoReportFilesTest, TheEditMenuCutsFromTheLogPastesAPictureAndLeavesAMixedSelectionsBold) {
    AutoDisplay* w = Reported(Root() / "run");
    MDIMain::Instance().show();
    QApplication::setActiveWindow(&MDIMain::Instance());

    // The menu opened on the report offers Cut; its shortcut pressed with the log active then
    // copies the log's selection and leaves the log as it was.
    w->SelectViewTab(9);
    w->ReportPane->setFocus();
    w->mnuEdit_Click();
    EXPECT_TRUE(w->mnuCut->isEnabled());
    fixture::WriteText(Root() / "run" / "TROVlog.txt", "clustering started\r\nclustering ended");
    w->SelectViewTab(8);
    w->AutoLogFile->setFocus();
    const QString log = w->AutoLogFile->toPlainText();
    ASSERT_TRUE(log.startsWith("clustering started"));
    Select(*w->AutoLogFile, 0, 10);
    w->mnuCut->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "clustering");
    EXPECT_EQ(w->AutoLogFile->toPlainText(), log);
    // The menu opened on the log: Copy only.
    w->mnuEdit_Click();
    EXPECT_FALSE(w->mnuCut->isEnabled());
    EXPECT_TRUE(w->Menu("mnuCopy")->isEnabled());
    EXPECT_FALSE(w->mnuPaste->isEnabled());

    // A picture on the clipboard pasted into the report lands as an image of its size.
    w->SelectViewTab(9);
    w->ReportPane->setFocus();
    w->reportPage->MoveToReportEnd();
    QImage image(36, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QApplication::clipboard()->setImage(image);
    w->mnuEdit_Click();
    EXPECT_TRUE(w->mnuPaste->isEnabled());
    w->mnuPaste->trigger();
    int images = 0;
    for (QTextBlock b = w->ReportPane->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                const QImage back =
                    w->ReportPane->document()->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
                EXPECT_EQ(back.size(), image.size());
                ++images;
            }
    EXPECT_EQ(images, 1);

    // The report's bold title and the plain line after it: Bold on both changes nothing.
    QTextDocument* doc = w->ReportPane->document();
    const QTextCursor title = doc->find("TROV Autorun Report");
    const QTextCursor plain = doc->find("Run summary of the automatic run");
    ASSERT_FALSE(title.isNull());
    ASSERT_FALSE(plain.isNull());
    ASSERT_GT(title.charFormat().fontWeight(), QFont::Normal);
    ASSERT_EQ(plain.charFormat().fontWeight(), QFont::Normal);
    Select(*w->ReportPane, title.selectionStart(), plain.selectionEnd());
    const QString before = w->ReportPane->toHtml();
    QAction* bold = w->reportPage->Button("Bold");
    EXPECT_FALSE(bold->isChecked());
    bold->trigger();
    EXPECT_EQ(w->ReportPane->toHtml(), before);
}

TEST_F(AutoReportFilesTest, TheSavedLogIsTheRunsLogFile) {
    const fs::path kept = fs::path(AUTO_RUN_FIXTURE_DIR) / "zentrov" / "out" / "TROVlog.txt";
    if (!fs::exists(kept)) GTEST_SKIP() << "the automatic run's fixture was not made";
    AutoDisplay* w = Hand(Root() / "run", 4);
    fs::copy_file(kept, Root() / "run" / "TROVlog.txt", fs::copy_options::overwrite_existing);
    w->SelectViewTab(8);
    const fs::path file = Root() / "saved log.txt";
    prompter_->QueueFile({true, {file.string()}, false, 1});
    w->Menu("mnuSaveLogfile")->trigger();
    const std::string original = ReadFile(kept);
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(ReadFile(file), original);
}

}  // namespace
